// Plug-in folders: which files are tried, what is skipped and logged, the About texts, and the
// renderer chosen afterwards.
#include "UI/App/shell/kglPluginFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "UI/App/shell/testing/AppFolders.h"
#include "scene/kglRenderer.h"
#include "scene/kglWorldServer.h"
#include "scene/tests/FreshProcess.h"
#include "scene/tests/kglTestRenderer.h"

namespace {

// One library of the folder: its answers, and the messages it was sent.
struct FakeLibrary {
    // Handed back in the kglPluginList for PLUGIN_MSG_HOSTS.
    std::vector<int32_t> hosts;
    // The answer to PLUGIN_MSG_VERSION. One test sets its top byte, which takes message 0 out of
    // the exchange.
    uint32_t version = 298;
    // Returned for PLUGIN_MSG_ABOUT; null gives no About text.
    const char16_t* about = nullptr;
    // Every message the library receives, in the order it arrives.
    std::vector<int> log;
};

// These are globals, because the fake entry points have no state of their own; SetUp resets them
// before each test.
FakeLibrary libraries[3];

// FakeProc<N> is library N's entry point. It logs each message before answering it, so the logs
// show the loader's full exchange.
template <int N>
intptr_t FakeProc(int message, intptr_t p1, intptr_t) {
    FakeLibrary& library = libraries[N];
    library.log.push_back(message);
    if (message == PLUGIN_MSG_HOSTS) {
        auto* list = reinterpret_cast<kglPluginList*>(p1);
        list->count = int32_t(library.hosts.size());
        // An empty host list is given back as a count of 0 with null items.
        list->items = library.hosts.empty() ? nullptr : reinterpret_cast<void**>(library.hosts.data());
    }
    if (message == PLUGIN_MSG_VERSION) return library.version;
    if (message == PLUGIN_MSG_ABOUT) return reinterpret_cast<intptr_t>(library.about);
    return 0;
}

// Files named a.dll, b.dll.so and c.dll are the three libraries; anything else is no library.
kglPluginProcFn FakeOpen(const char16_t* path, const char** why) {
    // Matching is on the file name after the last '/' and is exact, case included, so only a file
    // named c.DLL reaches the third library.
    static const std::map<std::string, kglPluginProcFn> procs = {
        {"a.dll", &FakeProc<0>}, {"b.dll.so", &FakeProc<1>}, {"c.DLL", &FakeProc<2>}};
    std::string name = kglString(path).ToUtf8();
    // With no '/', rfind gives npos, and npos + 1 wraps to 0, which keeps the whole name.
    name = name.substr(name.rfind('/') + 1);
    auto it = procs.find(name);
    if (it != procs.end()) return it->second;
    *why = "not a library";
    return nullptr;
}

// Every path given to RecordingOpen; SetUp clears it.
std::vector<std::string> opened;

// Refuses every file but gives a reason, which the loader writes into the debug log.
kglPluginProcFn RecordingOpen(const char16_t* path, const char** why) {
    opened.push_back(kglString(path).ToUtf8());
    *why = "no kglPluginProc";
    return nullptr;
}

class PluginFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (FakeLibrary& library : libraries) library = FakeLibrary();
        opened.clear();
    }
    std::string Plugins() const { return AppFolders::Folder(KGL_FOLDER_PLUGINS); }

    AppFolders folders;
    // Zero-initialised render settings handed to the loader.
    kglRenderSettings settings{};
    // Collects the About texts gathered while loading.
    kglString about;
};

}  // namespace

// The trailing line break of A is dropped. The null text and the whitespace-only text add nothing.
// What remains is joined by one empty line.
TEST(AboutText, TextsAreSeparatedByOneEmptyLineWithoutTheirTrailingBreaks) {
    kglString about;
    kglAddAboutText(about, u"A\r\n");
    kglAddAboutText(about, nullptr);
    kglAddAboutText(about, u" \t\r\n");
    kglAddAboutText(about, u"B");
    EXPECT_TRUE(about.EqualsText(u"A\r\n\r\nB"));
}

// A host list of {2} ends library b's exchange after message 4. The list {3, 2, 1} and the empty
// list both get the full sequence, yet all three libraries count as loaded.
TEST_F(PluginFolderTest, HostListsDecideWhichLibrariesContribute) {
    libraries[0].hosts = {3, 2, 1};
    libraries[1].hosts = {2};
    libraries[2].hosts = {};
    for (const char* name : {"a.dll", "b.dll.so", "c.DLL"}) AppFolders::Put(Plugins() + name, "");
    EXPECT_EQ(kglLoadPluginFolder(kglGetFolder(KGL_FOLDER_PLUGINS), &FakeOpen, &settings, about), 3);
    std::vector<int> everything{-2, 4, 7, -3, 0, 1, 3, 2};
    EXPECT_EQ(libraries[0].log, everything);
    EXPECT_EQ(libraries[1].log, (std::vector<int>{-2, 4}));
    EXPECT_EQ(libraries[2].log, everything);
}

// A version with the top byte 0x0E and build 297 gets the same sequence as before, but without
// message 0.
TEST_F(PluginFolderTest, AnOldBuildGivesFiltersButNoTools) {
    libraries[0].version = 0x0E000000 | 297;
    AppFolders::Put(Plugins() + "a.dll", "");
    kglLoadPluginFolder(kglGetFolder(KGL_FOLDER_PLUGINS), &FakeOpen, &settings, about);
    EXPECT_EQ(libraries[0].log, (std::vector<int>{-2, 4, 7, -3, 1, 3, 2}));
}

// The host's existing text stays first, and the library's text follows after one empty line,
// without its own trailing break.
TEST_F(PluginFolderTest, AboutTextsFollowInLoadOrder) {
    libraries[0].about = u"First\r\n";
    AppFolders::Put(Plugins() + "a.dll", "");
    about = u"Host";
    kglLoadPluginFolder(kglGetFolder(KGL_FOLDER_PLUGINS), &FakeOpen, &settings, about);
    EXPECT_TRUE(about.EqualsText(u"Host\r\n\r\nFirst"));
}

// The .txt file and the directory named folder.dll are never opened; only the .dll file is. Its
// refusal is logged as "<name> skipped: <reason>".
TEST_F(PluginFolderTest, OnlyLibraryFilesAreTriedAndFailuresAreLoggedAndSkipped) {
    AppFolders::Put(Plugins() + "readme.txt", "");
    AppFolders::Put(Plugins() + "garbage.dll", "not a library");
    AppFolders::MakeFolder(Plugins() + "folder.dll");
    EXPECT_EQ(kglLoadPluginFolder(kglGetFolder(KGL_FOLDER_PLUGINS), &RecordingOpen, &settings, about), 0);
    EXPECT_EQ(opened, std::vector<std::string>{Plugins() + "garbage.dll"});
    EXPECT_NE(AppFolders::DebugLog().find("garbage.dll skipped: no kglPluginProc"), std::string::npos);
    EXPECT_TRUE(about.IsEmpty());
}

// The test's folders have no plug-in folder, so nothing is opened and the count is 0.
TEST_F(PluginFolderTest, AMissingFolderLoadsNothing) {
    EXPECT_EQ(kglLoadPluginFolder(kglGetFolder(KGL_FOLDER_PLUGINS), &FakeOpen, &settings, about), 0);
}

// The bridge is opened by the name kgl_ps.dll.so and receives only message -2. If it cannot be
// opened, the call returns false.
TEST(PsPlugin, TheBridgeIsOpenedByNameAndOnlyGetsTheResolver) {
    for (FakeLibrary& library : libraries) library = FakeLibrary();
    EXPECT_TRUE(kglLoadPsPlugin([](const char16_t* path, const char**) -> kglPluginProcFn {
        return kglString(path).EqualsText(u"kgl_ps.dll.so") ? &FakeProc<0> : nullptr;
    }));
    EXPECT_EQ(libraries[0].log, std::vector<int>{-2});
    EXPECT_FALSE(kglLoadPsPlugin(&RecordingOpen));
}

TEST(ChooseRenderer, TheSettingsRendererIsKeptWhenItAcceptsTheSettings) {
    // Run in a fresh process, so that the registered renderers do not stay registered for later
    // tests.
    kglInFreshProcess([] {
        static kglTestRenderer zero(0), accepting(5), refusing(6, 0);
        for (kglRenderer* r : {static_cast<kglRenderer*>(&zero), static_cast<kglRenderer*>(&accepting),
                               static_cast<kglRenderer*>(&refusing)})
            kglRendererRegister(r);
        kglRenderSettings settings{};
        struct Case {
            int id;
            kglRenderer* chosen;
            int idAfter;
        } cases[] = {{5, &accepting, 5}, {6, &zero, 0}, {9, nullptr, 9}, {0, &zero, 0}};
        for (const Case& c : cases) {
            int id = c.id;
            EXPECT_EQ(kglChooseRenderer(id, &settings), c.chosen) << c.id;
            EXPECT_EQ(id, c.idAfter) << c.id;
        }
        // The zero renderer receives nothing, even in the cases where it is chosen.
        EXPECT_TRUE(zero.Received().empty());
    });
}
