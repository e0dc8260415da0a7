// Plug-in libraries under Wine: files that are no library or lack the plug-in entry are
// skipped and logged, and loading goes on.
#include "UI/testing/wine_gtest.h"

#include "UI/App/AppPlugins.h"

#include "UI/App/shell/testing/AppFolders.h"

TEST(AppPlugins, LibrariesThatAreNoPluginsAreSkippedAndLogged) {
    AppFolders folders;
    std::string plugins = AppFolders::Folder(KGL_FOLDER_PLUGINS);
    AppFolders::Put(plugins + "broken.dll", "not a library");
    AppFolders::Copy(ORDALIS_WL_TESTRES, plugins + "resources.dll.so");
    kglString about(u"Host");
    int rendererId = 7;
    EXPECT_EQ(AppLoadPlugins(nullptr, rendererId, about), nullptr);
    EXPECT_EQ(rendererId, 7);
    EXPECT_TRUE(about.EqualsText(u"Host"));
    std::string text = AppFolders::DebugLog();
    EXPECT_NE(text.find("broken.dll skipped: not a loadable library"), std::string::npos) << text;
    EXPECT_NE(text.find("resources.dll.so skipped: no kglPluginProc export"), std::string::npos) << text;
}
