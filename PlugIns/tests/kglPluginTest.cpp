// The plug-in entry as the host meets it: the version word, the resolver, the messages routed to
// the plug-in's dispatcher, the library entry point and the host-service stubs.
#include <gtest/gtest.h>

#include <vector>

#include "PlugIns/kglPlugin.h"
#include "PlugIns/kglPluginServices.h"

namespace {

struct Dispatched {
    unsigned message;
    intptr_t p1, p2;
};
std::vector<Dispatched> dispatched;
intptr_t attachAnswer = 0;

}  // namespace

intptr_t kglPluginDispatch(unsigned message, intptr_t p1, intptr_t p2)
{
    dispatched.push_back({message, p1, p2});
    return message == PLUGIN_MSG_PROCESS_ATTACH ? attachAnswer : intptr_t(0x7000000000) + message;
}

namespace {

class PluginEntry : public ::testing::Test {
protected:
    void SetUp() override
    {
        kglPluginProc(PLUGIN_MSG_ATTACH, 0, 0);
        dispatched.clear();
        attachAnswer = 0;
    }
    void TearDown() override { kglPluginProc(PLUGIN_MSG_ATTACH, 0, 0); }
};

TEST_F(PluginEntry, VersionAndNegativeMessagesNeverReachTheDispatcher)
{
    EXPECT_EQ(kglPluginProc(-3, 0, 0), 234884993);
    EXPECT_EQ(kglPluginProc(-1, 5, 6), 0);
    EXPECT_EQ(kglPluginProc(-4, 5, 6), 0);
    EXPECT_EQ(kglPluginProc(-2, 0, 0), 0);
    EXPECT_TRUE(dispatched.empty());
}

TEST_F(PluginEntry, PluginMessagesGoToTheDispatcherWithTheirAnswer)
{
    attachAnswer = 9;
    for (int message = 0; message <= 8; message++)
        EXPECT_EQ(kglPluginProc(message, 11, 22), message == 5 ? 9 : 0x7000000000 + message) << message;
    ASSERT_EQ(dispatched.size(), 9u);
    EXPECT_EQ(dispatched[4].message, 4u);
    EXPECT_EQ(dispatched[4].p1, 11);
    EXPECT_EQ(dispatched[4].p2, 22);
}

TEST_F(PluginEntry, EntryPointKeepsTheModuleAndAttachesThroughMessageFive)
{
    struct Case {
        uint32_t reason;
        intptr_t attachAnswer;
        int result;
        std::vector<unsigned> messages;
    };
    const Case cases[] = {
        {1, 0, 1, {5}},    // attach accepted
        {1, 3, 0, {5}},    // attach refused: the library does not load
        {0, 0, 1, {6}},    // detach
        {2, 0, 1, {}},     // thread attach
        {3, 0, 1, {}},     // thread detach
    };
    int n = 0;
    for (const Case& c : cases) {
        dispatched.clear();
        attachAnswer = c.attachAnswer;
        auto* module = reinterpret_cast<kglPluginModuleHandle>(uintptr_t(0x1000 + ++n));
        EXPECT_EQ(kglPluginDllMain(module, c.reason, nullptr), c.result) << c.reason;
        EXPECT_EQ(kglPluginModule(), module);
        std::vector<unsigned> messages;
        for (const Dispatched& d : dispatched)
            messages.push_back(d.message);
        EXPECT_EQ(messages, c.messages) << c.reason;
    }
}

int firstResolverCalls = 0, secondResolverCalls = 0;
bool answerNullOnce = true;

uint32_t FirstFileVersion() { return 111; }
uint32_t SecondFileVersion() { return 222; }
// Answers what reached it whole: the pointers' low bytes and the two steps.
int BuildLoopSegments(kglCurveLoops* loops, double du, double dv, kglLeaf* leaf, kglLKLD_NurbsSurfDesc* desc)
{
    auto low = [](const void* p) { return int(reinterpret_cast<uintptr_t>(p) & 0xff); };
    bool high = reinterpret_cast<uintptr_t>(leaf) >> 32 == 0x12345678;  // nothing cut to 32 bits
    return high ? low(loops) + int(du) + int(dv) + low(leaf) + low(desc) : -1;
}

// Knows the file version (after answering null once) and the loop segments.
void* FirstResolver(int service, int, int)
{
    ++firstResolverCalls;
    if (service == 2 && answerNullOnce) {
        answerNullOnce = false;
        return nullptr;
    }
    if (service == 2)
        return reinterpret_cast<void*>(&FirstFileVersion);
    return service == 20 ? reinterpret_cast<void*>(&BuildLoopSegments) : nullptr;
}

void* SecondResolver(int service, int, int)
{
    ++secondResolverCalls;
    return service == 2 ? reinterpret_cast<void*>(&SecondFileVersion) : nullptr;
}

// The stubs' caches last for the process, so one test walks them through their whole life.
TEST_F(PluginEntry, StubsResolveOnFirstUseAskAgainAfterNullAndKeepWhatTheyFound)
{
    EXPECT_EQ(kglHostGetFileVersion(), 0u);  // no resolver yet
    EXPECT_EQ(kglHostKernelDefaultProc(39, 1, 2), 1);
    EXPECT_EQ(kglHostToolDefaultProc(39, 1, 2), 1);
    EXPECT_EQ(kglHostKernelDefaultProc(40, 1, 2), 0);

    ASSERT_EQ(kglPluginProc(-2, reinterpret_cast<intptr_t>(&FirstResolver), 0), 0);
    EXPECT_EQ(kglHostGetFileVersion(), 0u);  // the resolver answered null
    EXPECT_EQ(firstResolverCalls, 1);
    EXPECT_EQ(kglHostGetFileVersion(), 111u);  // asked again
    EXPECT_EQ(kglHostGetFileVersion(), 111u);
    EXPECT_EQ(firstResolverCalls, 2);

    auto* loops = reinterpret_cast<kglCurveLoops*>(uintptr_t(1));
    auto* leaf = reinterpret_cast<kglLeaf*>(uintptr_t(0x1234567800000004));
    auto* desc = reinterpret_cast<kglLKLD_NurbsSurfDesc*>(uintptr_t(5));
    EXPECT_EQ(kglHostBuildLoopSegments(loops, 2, 3, leaf, desc), 15);
    EXPECT_EQ(kglHostNewGroup(), nullptr);  // a service this host does not know
    EXPECT_EQ(kglHostNewGroup(), nullptr);
    EXPECT_EQ(firstResolverCalls, 5);

    ASSERT_EQ(kglPluginProc(-2, reinterpret_cast<intptr_t>(&SecondResolver), 0), 0);
    EXPECT_EQ(kglHostGetFileVersion(), 111u);  // what was found stays
    EXPECT_EQ(secondResolverCalls, 0);
    EXPECT_EQ(kglHostKernelDefaultProc(39, 0, 0), 1);

    kglPluginProc(-2, 0, 0);
    EXPECT_EQ(kglHostGetFileVersion(), 0u);  // without a resolver nothing is forwarded
}

}  // namespace
