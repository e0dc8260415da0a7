// The host side of the plug-in protocol: the order of the questions, the rules that skip a
// library or its tools, what the answers are registered as, and malformed lists.
#include "scene/kglPluginHost.h"

#include <gtest/gtest.h>

#include <vector>

#include "scene/kglHostService.h"
#include "scene/kglRenderer.h"
#include "scene/kglWorldServer.h"
#include "scene/tests/FreshProcess.h"
#include "scene/tests/kglTestRenderer.h"

namespace {

// A plug-in library: what it answers to each message, and the log of what it was asked.
struct FakePlugin {
    // The message codes in the order the host sent them.
    std::vector<int> log;
    // Handed back to the host-list question as 32-bit values.
    std::vector<int32_t> hosts;
    uint32_t version = 0x0E000F81;
    std::vector<void*> renderers;
    int32_t badCount = 0;  // non-zero: the renderer list comes back with this count and no items
    // The p1 of the attach message, kept so a test can compare it.
    intptr_t resolver = 0;
    const char16_t* about = u"About the fake";
    std::vector<std::vector<int>> renderersAtRegistration;
};

// FakeProc is a plain function pointer with no context, so it reaches the fake through this
// global, which SetUp sets and TearDown clears.
FakePlugin* plugin = nullptr;

// Checks that the host hands over a zeroed list, then points the list at the vector's own storage,
// which must stay alive while the host reads it.
void FillList(intptr_t p1, std::vector<void*>& items) {
    auto* list = reinterpret_cast<kglPluginList*>(p1);
    EXPECT_EQ(list->count, 0);
    EXPECT_EQ(list->items, nullptr);
    list->count = int32_t(items.size());
    list->items = items.empty() ? nullptr : items.data();
}

// Logs every message, requires p2 to be 0, and answers any other message with an empty list in p1.
intptr_t FakeProc(int message, intptr_t p1, intptr_t p2) {
    static std::vector<void*> hostItems;
    plugin->log.push_back(message);
    EXPECT_EQ(p2, 0);
    switch (message) {
    case PLUGIN_MSG_ATTACH:
        plugin->resolver = p1;
        return 1;
    case PLUGIN_MSG_HOSTS: {
        // 32-bit values, not pointers.
        auto* list = reinterpret_cast<kglPluginList*>(p1);
        list->count = int32_t(plugin->hosts.size());
        list->items = plugin->hosts.empty() ? nullptr : reinterpret_cast<void**>(plugin->hosts.data());
        return 1;
    }
    case PLUGIN_MSG_VERSION:
        return plugin->version;
    case PLUGIN_MSG_RENDERERS:
        // The count is set but items is left null, which makes the list malformed.
        if (plugin->badCount) {
            auto* list = reinterpret_cast<kglPluginList*>(p1);
            list->count = plugin->badCount;
            return 1;
        }
        FillList(p1, plugin->renderers);
        return 1;
    case PLUGIN_MSG_ABOUT:
        return reinterpret_cast<intptr_t>(plugin->about);
    default: {
        std::vector<void*> none;
        FillList(p1, none);
        return 1;
    }
    }
}

class PluginHostTest : public ::testing::Test {
protected:
    void SetUp() override { plugin = &fake; }
    void TearDown() override { plugin = nullptr; }

    std::vector<int> Load(int isBridge = 0) {
        kglPluginHostLoad(&FakeProc, isBridge, &settings, &about);
        return fake.log;
    }

    FakePlugin fake;
    kglRenderSettings settings{};
    kglString about;
};

}  // namespace

// The resolver passed to the plug-in is the address of kglHostService, and the about text is
// copied into the caller's string.
TEST_F(PluginHostTest, APluginIsAskedEverythingInOrder) {
    EXPECT_EQ(Load(), (std::vector<int>{-2, 4, 7, -3, 0, 1, 3, 2}));
    EXPECT_EQ(fake.resolver, reinterpret_cast<intptr_t>(&kglHostService));
    EXPECT_TRUE(about.EqualsText(u"About the fake"));
}

// With hosts {1, 2} the library is dropped after the second question, while an empty list or {1,
// 3} lets it answer everything.
TEST_F(PluginHostTest, HostListsDecideWhetherTheLibraryGoesOn) {
    struct Case {
        std::vector<int32_t> hosts;
        std::vector<int> log;
    } cases[] = {
        {{1, 2}, {-2, 4}},
        {{}, {-2, 4, 7, -3, 0, 1, 3, 2}},
        {{1, 3}, {-2, 4, 7, -3, 0, 1, 3, 2}},
    };
    for (const Case& c : cases) {
        fake = FakePlugin();
        fake.hosts = c.hosts;
        EXPECT_EQ(Load(), c.log) << c.hosts.size();
    }
}

// With 0x0E000000 | 297 message 0 is left out of the log, and with 298 it is asked.
TEST_F(PluginHostTest, ToolsComeOnlyFromBuildsAbove297) {
    fake.version = 0x0E000000 | 297;
    EXPECT_EQ(Load(), (std::vector<int>{-2, 4, 7, -3, 1, 3, 2}));
    fake = FakePlugin();
    fake.version = 298;
    EXPECT_EQ(Load(), (std::vector<int>{-2, 4, 7, -3, 0, 1, 3, 2}));
}

TEST_F(PluginHostTest, TheBridgeOnlyGetsTheResolver) {
    // A bridge is asked only the first message, and the about text stays empty.
    EXPECT_EQ(Load(1), (std::vector<int>{-2}));
    EXPECT_TRUE(about.IsEmpty());
}

TEST_F(PluginHostTest, ARendererWithIdZeroIsStartedBeforeItIsRegistered) {
    kglInFreshProcess([this] {
        // Static, because the host keeps these addresses: kglGetRenderer must hand the same
        // objects back after Load returns.
        static kglTestRenderer zero(0), seven(7);
        fake.renderers = {&zero, &seven};
        Load();
        ASSERT_EQ(kglRendererCount(), 2);
        EXPECT_EQ(kglGetRenderer(0), &zero);
        EXPECT_EQ(kglGetRenderer(1), &seven);
        auto received = zero.Received();
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received[0].code, RENDERER_MSG_START);
        // The START message carries the address of the settings passed to Load, and the renderer
        // with id 7 receives no message at all.
        EXPECT_EQ(received[0].a, reinterpret_cast<intptr_t>(&settings));
        EXPECT_TRUE(seven.Received().empty());
    });
}

TEST_F(PluginHostTest, MalformedListsAreIgnored) {
    kglInFreshProcess([this] {
        // A negative count, and a count of 3 with null items, leave the log unchanged and register
        // nothing.
        for (int32_t count : {-1, 3}) {
            fake = FakePlugin();
            fake.badCount = count;
            EXPECT_EQ(Load(), (std::vector<int>{-2, 4, 7, -3, 0, 1, 3, 2}));
            EXPECT_EQ(kglRendererCount(), 0);
        }
    });
}
