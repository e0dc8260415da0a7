// The language of the resource module: the setting, then the system's language, then English,
// each only when its module is there.
#include "UI/App/shell/LanguageResources.h"

#include <gtest/gtest.h>

#include "UI/App/shell/testing/AppFolders.h"
#include "core/kglFileHelpers.h"
#include "core/kglSettings.h"

namespace {

// Set by FakeLoad, so each test can check which module file Load picked.
std::string loadedPath;

// Returns a non-zero handle that Load hands back, so the tests can tell a load that took place
// from one that did not.
uintptr_t FakeLoad(const char16_t* path) {
    loadedPath = kglString(path).ToUtf8();
    return 0x1000;
}

// Returns 0 to act as a module that fails to load.
uintptr_t FailingLoad(const char16_t*) { return 0; }

class LanguageTest : public ::testing::Test {
protected:
    // Writes a two-byte placeholder module named Drovane plus the suffix into a subfolder of the
    // resources folder for each language code.
    void Install(std::initializer_list<const char*> codes, const char* suffix = ".dll") {
        for (const char* code : codes)
            AppFolders::Put(AppFolders::Folder(KGL_FOLDER_RESOURCES) + code + "/Drovane" + suffix, "MZ");
    }
    void Configure(const char16_t* code) {
        // The settings folder must exist before the profile write can create the file in it.
        ASSERT_TRUE(kglCreateFolders(kglGetFolder(KGL_FOLDER_SETTINGS), true));
        kglWritePrivateProfileString(u"Misc", u"Language", code, kglGetFolder(KGL_FOLDER_SETTINGS));
    }

    // Declared before resources, so the environment is redirected before LanguageResources is
    // built and restored only after it is destroyed.
    AppFolders folders;
    LanguageResources resources;
};

}  // namespace

// A setting with no module ("xx") falls back to the system code, and then to English. The last
// case uses a setting with a path part and still ends at en.
TEST_F(LanguageTest, TheChoiceFallsFromTheSettingToTheSystemToEnglish) {
    struct Case {
        const char16_t* setting;
        const char16_t* system;
        std::initializer_list<const char*> modules;
        const char* chosen;
    } cases[] = {
        {u"ja", u"de", {"en", "ja", "de"}, "ja"},
        {u"xx", u"de", {"en", "de"}, "de"},
        {u"xx", u"de", {"en"}, "en"},
        {u"", u"fr", {"en", "fr"}, "fr"},
        {u"../en", u"EN", {"en"}, "en"},
    };
    for (const Case& c : cases) {
        // A fresh folder set for each case, so modules and settings from earlier cases are not
        // found. Its destructor restores the fixture's environment.
        AppFolders fresh;
        Install(c.modules);
        Configure(c.setting);
        LanguageResources chooser;
        EXPECT_EQ(chooser.Load(c.system, &FakeLoad), 0x1000u);
        EXPECT_EQ(chooser.GetLanguageCode().ToUtf8(), c.chosen);
        EXPECT_EQ(loadedPath, AppFolders::Folder(KGL_FOLDER_RESOURCES) + c.chosen + "/Drovane.dll");
    }
}

// When only the .dll.so file exists, HasModule still finds the module, and Load passes the full
// .so path to the loader.
TEST_F(LanguageTest, AWinelibModuleIsFoundByItsSoName) {
    Install({"en"}, ".dll.so");
    EXPECT_TRUE(LanguageResources::HasModule(kglGetFolder(KGL_FOLDER_RESOURCES), u"en"));
    EXPECT_EQ(resources.Load(u"en", &FakeLoad), 0x1000u);
    EXPECT_EQ(loadedPath, AppFolders::Folder(KGL_FOLDER_RESOURCES) + "en/Drovane.dll.so");
}

TEST_F(LanguageTest, NoModuleLoadsNothing) {
    // With no module installed, Load returns 0 and no module is kept. A module that is present but
    // fails to load also gives 0.
    EXPECT_EQ(resources.Load(u"de", &FakeLoad), 0u);
    EXPECT_EQ(resources.GetModule(), 0u);
    Install({"en"});
    EXPECT_EQ(resources.Load(u"de", &FailingLoad), 0u);
}

TEST_F(LanguageTest, LocalizedFilesFallBackToEnglish) {
    Install({"en", "de"});
    Configure(u"de");
    // The setting "de" wins over the system code "en", so localised files are looked up for German
    // first.
    resources.Load(u"en", &FakeLoad);
    std::string docs = AppFolders::Folder(KGL_FOLDER_DOCS);
    AppFolders::Put(docs + "de/help.chm", "x");
    AppFolders::Put(docs + "en/intro.pdf", "x");
    kglString path;
    EXPECT_TRUE(resources.FileExists(u"help.chm", true, path));
    EXPECT_EQ(path.ToUtf8(), docs + "de/help.chm");
    EXPECT_TRUE(resources.FileExists(u"intro.pdf", true, path));
    EXPECT_EQ(path.ToUtf8(), docs + "en/intro.pdf");
    // On a miss, the path is still filled in, here with the resources folder's English location.
    EXPECT_FALSE(resources.FileExists(u"none.txt", false, path));
    EXPECT_EQ(path.ToUtf8(), AppFolders::Folder(KGL_FOLDER_RESOURCES) + "en/none.txt");
}
