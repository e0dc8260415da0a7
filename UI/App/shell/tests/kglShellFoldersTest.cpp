// The sibling product's folder and the security folder, found in a test installation placed deep
// enough that the folders above the program stay inside the test's own folder.
#include "UI/App/shell/kglShellFolders.h"

#include <gtest/gtest.h>

#include "UI/App/shell/testing/AppFolders.h"
#include "core/kglString.h"

namespace {

class ShellFoldersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test folder less "install/a/bin/".
        const std::string program = AppFolders::Folder(KGL_FOLDER_PROGRAM);
        base = program.substr(0, program.size() - std::string("install/a/bin/").size());
        kglEnvironment env = kglGetEnvironment();
        env.programPath.SetUtf8((base + "p/q/r/install/a/bin/Ordalis.exe").c_str());
        kglSetEnvironment(env);
    }

    AppFolders folders;
    std::string base;
};

std::string Narrow(const std::u16string& text) { return kglUtf16ToUtf8(text); }

}  // namespace

// Folder 7 is never set by this installation: the folder beside it counts, once it exists.
TEST_F(ShellFoldersTest, PellarLiesBesideTheInstallationOrIsNone)
{
    EXPECT_EQ(kglPellarFolder(), u"");
    // Folder 20 is base/p/q/r/install/: two components up, then "Pellar/".
    AppFolders::MakeFolder(base + "p/q/Pellar/");
    EXPECT_EQ(Narrow(kglPellarFolder()), base + "p/q/Pellar/");
}

TEST_F(ShellFoldersTest, TheSecurityFolderCountsOnceItExists)
{
    // Five levels above the program file: base/p/q/security/.
    EXPECT_EQ(AppFolders::Folder(KGL_FOLDER_SECURITY_2), base + "p/q/security/");
    EXPECT_FALSE(kglHasSecurityFolder());
    AppFolders::MakeFolder(base + "p/q/security/");
    EXPECT_TRUE(kglHasSecurityFolder());
}
