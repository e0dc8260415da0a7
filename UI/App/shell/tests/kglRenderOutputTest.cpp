// The images folder's checks, the renders kept in it and the output names of the render commands.
#include "UI/App/shell/kglRenderOutput.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <vector>

#include "UI/App/shell/testing/AppFolders.h"
#include "core/kglString.h"

namespace {

class RenderOutputTest : public ::testing::Test {
protected:
    // The images folder in UTF-16, as the functions under test take it.
    std::u16string Images() const { return kglUtf8ToUtf16(images); }
    // Writes a file of one character into the images folder.
    void Put(const std::string& name) { AppFolders::Put(images + name, "x"); }

    AppFolders folders;
    std::string images = AppFolders::Folder(KGL_FOLDER_IMAGES);
};

std::u16string Wide(const char* text) { return kglUtf8ToUtf16(text); }

}  // namespace

// The callback gets the reason for asking and returns kglImageFolderRetry to have the folder
// checked again; any other answer makes the check fail.
TEST_F(RenderOutputTest, TheFolderIsAskedForOnlyWhileTheAnswerIsRetry)
{
    // Removes the folder so that the first check finds it missing.
    std::filesystem::remove_all(images);
    std::vector<int> modes;
    // The first answer makes the folder and retries: the check passes without asking again.
    EXPECT_TRUE(kglEnsureImageFolder(Images(), [&](int mode) {
        modes.push_back(mode);
        AppFolders::MakeFolder(images);
        return kglImageFolderRetry;
    }));
    EXPECT_EQ(modes, std::vector<int>{IMAGE_FOLDER_MISSING});

    // A folder that never appears is asked for as long as the user retries, then given up.
    std::filesystem::remove_all(images);
    modes.clear();
    EXPECT_FALSE(kglEnsureImageFolder(Images(), [&](int mode) {
        modes.push_back(mode);
        // The third answer is 1 rather than retry, so the check gives up after asking three times.
        return modes.size() < 3 ? kglImageFolderRetry : 1;
    }));
    EXPECT_EQ(modes, (std::vector<int>{IMAGE_FOLDER_MISSING, IMAGE_FOLDER_MISSING, IMAGE_FOLDER_MISSING}));
}

TEST_F(RenderOutputTest, AWritableFolderKeepsNoProbeFileAndAReadOnlyOneIsNamed)
{
    AppFolders::MakeFolder(images);
    // The probe writes into the folder and removes what it wrote; the folder being empty
    // afterwards shows that.
    EXPECT_EQ(kglProbeImageFolder(Images()), IMAGE_FOLDER_OK);
    EXPECT_TRUE(std::filesystem::is_empty(images));
    // The superuser is not stopped by mode bits, so the read-only check could not fail.
    if (geteuid() == 0)
        GTEST_SKIP() << "the superuser writes into read-only folders";
    chmod(images.c_str(), 0555);
    EXPECT_EQ(kglProbeImageFolder(Images()), IMAGE_FOLDER_ACCESS_DENIED);
    // Restores write access so that the test's folders can be removed afterwards.
    chmod(images.c_str(), 0755);
}

// The name is matched without regard to case and with any extension, or none. A prefix such as
// rend does not match.
TEST_F(RenderOutputTest, ANameMatchesWithOrWithoutAnExtension)
{
    Put("render.png");
    Put("plain");
    Put("render2.png");
    EXPECT_TRUE(kglFileExistsAnyExtension(Images() + u"render"));
    EXPECT_TRUE(kglFileExistsAnyExtension(Images() + u"RENDER"));
    EXPECT_TRUE(kglFileExistsAnyExtension(Images() + u"plain"));
    EXPECT_FALSE(kglFileExistsAnyExtension(Images() + u"rend"));
    EXPECT_FALSE(kglFileExistsAnyExtension(Images() + u"other"));
}

// r0 to r3 are 10, 9, 8 and 7 hours old. Keeping 2 deletes r0 and r1 and leaves the subfolder
// alone; keeping 0 deletes every file.
TEST_F(RenderOutputTest, TrimmingDeletesTheOldestFilesAndLeavesFolders)
{
    const auto now = std::filesystem::file_time_type::clock::now();
    for (int i = 0; i < 4; ++i) {
        Put("r" + std::to_string(i) + ".png");
        std::filesystem::last_write_time(images + "r" + std::to_string(i) + ".png", now - std::chrono::hours(10 - i));
    }
    AppFolders::MakeFolder(images + "sub");
    kglTrimImageFolder(Images(), 2);
    std::set<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(images))
        left.insert(entry.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"r2.png", "r3.png", "sub"}));
    kglTrimImageFolder(Images(), 0);
    EXPECT_FALSE(AppFolders::Exists(images + "r3.png"));
}

// S and S~1 are taken, so S~2 is the first free name. T takes ~1, and the free U is used as it is.
TEST(RenderOutputName, TheFirstFreeNumberFollowsATakenName)
{
    const std::set<std::u16string> taken = {u"/i/S", u"/i/S~1", u"/i/T"};
    const auto exists = [&](const std::u16string& path) { return taken.count(path) > 0; };
    EXPECT_EQ(kglRenderOutputName(u"/i/", u"S", exists), u"/i/S~2");
    EXPECT_EQ(kglRenderOutputName(u"/i/", u"T", exists), u"/i/T~1");
    EXPECT_EQ(kglRenderOutputName(u"/i/", u"U", exists), u"/i/U");
}

// The 300-character name is cut to kglRenderNameMax. The suffix ~1 replaces its last two
// characters, so the name stays at that length.
TEST(RenderOutputName, LongNamesAreCutAndTheSuffixOverwritesTheirEnd)
{
    const std::u16string name(300, u'n');
    const std::u16string cut(kglRenderNameMax, u'n');
    EXPECT_EQ(kglRenderOutputName(u"/i/", name, [](const std::u16string&) { return false; }), u"/i/" + cut);
    const auto firstTaken = [&](const std::u16string& path) { return path == u"/i/" + cut; };
    EXPECT_EQ(kglRenderOutputName(u"/i/", name, firstTaken), u"/i/" + cut.substr(0, kglRenderNameMax - 2) + u"~1");
    // Every number taken: the last one tried stays.
    const std::u16string last = kglRenderOutputName(u"/i/", u"S", [](const std::u16string&) { return true; });
    // When every name is taken, the loop stops at ~9999 and returns that name, even though it is
    // taken.
    EXPECT_EQ(last, u"/i/S~9999");
}

TEST_F(RenderOutputTest, KeepingTwentyFourOfTwentyFiveDeletesOnlyTheOldest)
{
    const auto now = std::filesystem::file_time_type::clock::now();
    // Written newest first, so that the listing order is not the age order.
    for (int i = 0; i < 25; ++i) {
        const std::string name = images + "r" + std::to_string(i) + ".png";
        Put("r" + std::to_string(i) + ".png");
        std::filesystem::last_write_time(name, now - std::chrono::minutes(i));
    }
    // r24 is 24 minutes old, the oldest, so keeping 24 deletes only that file.
    kglTrimImageFolder(Images(), 24);
    EXPECT_FALSE(AppFolders::Exists(images + "r24.png"));
    for (int i = 0; i < 24; ++i)
        EXPECT_TRUE(AppFolders::Exists(images + "r" + std::to_string(i) + ".png")) << i;
}

TEST_F(RenderOutputTest, ALongerNameIsNoMatch)
{
    Put("render2.png");
    // render2.png does not match render; only a file whose name without extension is exactly
    // render does.
    EXPECT_FALSE(kglFileExistsAnyExtension(Images() + u"render"));
    Put("render");
    EXPECT_TRUE(kglFileExistsAnyExtension(Images() + u"render"));
}
