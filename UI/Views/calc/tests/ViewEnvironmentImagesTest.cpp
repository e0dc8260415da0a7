// The environment images of the view's menu: which files are taken, their thumbnails, and the
// images that cannot be read or whose thumbnail cannot be written.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "UI/Views/calc/ViewEnvironmentImages.h"

namespace {

std::filesystem::path FreshFolder()
{
    const char* root = std::getenv("ORDALIS_TEST_TMP");
    std::filesystem::path dir = root ? root : std::filesystem::temp_directory_path();
    dir /= "views_envmaps";
    // Clearing the folder first keeps thumbnails from an earlier run out of the scan, which would
    // otherwise read them rather than create them.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

void WriteImage(const std::filesystem::path& path)
{
    kglImage image;
    // The image is 100 x 50, so a 64 x 32 thumbnail shows the 2:1 shape is kept.
    ASSERT_EQ(image.Set(100, 50, kglImage_RGB), 1);
    ASSERT_TRUE(kglImageWriteBMP(image, path.string().c_str()));
}

void WriteText(const std::filesystem::path& path)
{
    std::ofstream(path) << "not an image";
}

TEST(ViewEnvironmentImages, NamesTaken)
{
    for (const char16_t* name : {u"a.jpg", u"b.tif", u"c.tiff", u"d.bmp"})
        EXPECT_TRUE(ViewIsEnvironmentImageName(name));
    // Only lower-case jpg, tif, tiff and bmp endings are taken, and names starting with a dot are
    // refused.
    for (const char16_t* name : {u"a.JPG", u".a.bmp", u"a.png", u"jpg", u"a.jpeg"})
        EXPECT_FALSE(ViewIsEnvironmentImageName(name));
}

TEST(ViewEnvironmentImages, ThumbnailsAndBadFiles)
{
    const std::filesystem::path dir = FreshFolder();
    WriteImage(dir / "b.bmp");
    WriteImage(dir / "a.JPG");
    WriteImage(dir / ".hidden.bmp");
    WriteImage(dir / "d.bmp");
    std::filesystem::create_directories(dir / ".d.bmp");  // its thumbnail cannot be written
    WriteText(dir / "c.bmp");
    WriteText(dir / "e.tiff");
    WriteText(dir / "notes.txt");

    // Dropped are a.JPG by case, .hidden.bmp by its dot, c.bmp and e.tiff as unreadable, and
    // notes.txt by its ending. d.bmp stays, with its thumbnail in memory, even though .d.bmp is a
    // folder.
    const std::vector<ViewEnvironmentImage> images = ViewScanEnvironmentImages(dir.u16string() + u"/");
    ASSERT_EQ(2u, images.size());
    EXPECT_TRUE(images[0].fileName == u"b.bmp");
    EXPECT_TRUE(images[0].name == u"b");
    EXPECT_TRUE(images[1].fileName == u"d.bmp");
    for (const ViewEnvironmentImage& image : images) {
        ASSERT_TRUE(image.thumbnail);
        EXPECT_EQ(64, image.thumbnail->width);
        EXPECT_EQ(32, image.thumbnail->height);
    }
    // Each thumbnail is saved beside its image under the image's name with a leading dot, and none
    // is written for an image that could not be read.
    EXPECT_TRUE(std::filesystem::is_regular_file(dir / ".b.bmp"));
    EXPECT_FALSE(std::filesystem::exists(dir / ".c.bmp"));

    // Next time the thumbnail is read as it was written.
    const std::vector<ViewEnvironmentImage> again = ViewScanEnvironmentImages(dir.u16string() + u"/");
    ASSERT_EQ(2u, again.size());
    // The second scan's thumbnail reports BGR, whereas the images were written as RGB.
    EXPECT_EQ(kglImage_BGR, again[0].thumbnail->format);
}

}  // namespace
