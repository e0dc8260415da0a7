// The image kit's window side under Wine: a PNG resource of a module and a bitmap with text
// drawn by GDI become images.
#include "UI/testing/wine_gtest.h"

#include "UI/App/AppImageHost.h"
#include "UI/App/AppResources.h"
#include "UI/WindowLib/testres/wl_testres.h"
#include "core/kglString.h"
#include "kits/img/kglImage.h"

namespace {

// Installs the image host for the program's own module before each test and sets an empty host
// after it, so no later test reads images through a host left behind.
struct ImageHost : ::testing::Test {
    void SetUp() override { AppInstallImageHost(GetModuleHandleW(nullptr)); }
    void TearDown() override { kglImageSetHost({}); }
};

TEST_F(ImageHost, APngResourceReadsWithItsSizeAndResizes)
{
    // The resource library's path comes from the build as UTF-8 and is converted to UTF-16 for the
    // wide loader.
    HMODULE module = AppLoadLibrary(kglUtf8ToUtf16(ORDALIS_WL_TESTRES).c_str());
    ASSERT_NE(module, nullptr);
    kglImage image;
    // ReadImagePNG returns 1 on success and takes the picture's own size, 40 x 20.
    ASSERT_EQ(image.ReadImagePNG(IDP_TEST, 0, module), 1);
    EXPECT_EQ(image.width, 40);
    EXPECT_EQ(image.height, 20);
    EXPECT_EQ(image.GetPixelPtr(0, 0)[2], 128);  // the picture's constant blue
    EXPECT_EQ(image.ReadImagePNG(IDB_TEST, 0, module), 0);  // a bitmap, no PNG
    EXPECT_EQ(image.ReadImagePNG(IDP_TEST, 0, nullptr), 0);  // not in the program's own file

    // Read anew so the resize starts from a freshly read 40 x 20 picture.
    ASSERT_EQ(image.ReadImagePNG(IDP_TEST, 0, module), 1);
    image.SetSubImageWidth(20);
    ASSERT_EQ(image.ResizeQuality(64, 32), 1);
    EXPECT_EQ(image.width, 64);
    EXPECT_EQ(image.height, 32);
    // A uniform blue channel can only drift by rounding when resampled, so the far corner stays
    // within one of 128.
    EXPECT_NEAR(image.GetPixelPtr(63, 31)[2], 128, 1);
    FreeLibrary(module);
}

TEST_F(ImageHost, TextDrawnOnABitmapDiffersFromItsBackground)
{
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 80, 24);
    ReleaseDC(nullptr, screen);
    // The old bitmap is selected back before the DC goes, so the bitmap is no longer selected in
    // any DC when Set reads it.
    HGDIOBJ old = SelectObject(dc, bitmap);
    RECT all = {0, 0, 80, 24};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetTextColor(dc, RGB(0, 0, 0));
    // Transparent mode paints only the glyphs, so every pixel the text does not touch stays white.
    SetBkMode(dc, TRANSPARENT);
    TextOutW(dc, 2, 2, L"Ordalis", 7);
    SelectObject(dc, old);
    DeleteDC(dc);

    kglImage image;
    // Set returns 1 and takes the bitmap's 80 x 24 size.
    ASSERT_EQ(image.Set(bitmap, 0), 1);
    EXPECT_EQ(image.width, 80);
    EXPECT_EQ(image.height, 24);
    int text = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 80; ++x) {
            const uint8_t* p = image.GetPixelPtr(x, y);
            // Every pixel must come out opaque.
            EXPECT_EQ(p[3], 255);
            // A pixel counts as text when any of its first three channels is not 255; more than 20
            // such pixels shows the text reached the image.
            text += p[0] != 255 || p[1] != 255 || p[2] != 255;
        }
    EXPECT_GT(text, 20);
    EXPECT_EQ(image.GetPixelPtr(79, 0)[0], 255);  // a corner of the background
    DeleteObject(bitmap);

    // A null bitmap fails with 0 and leaves no pixel buffer.
    EXPECT_EQ(image.Set(nullptr, 0), 0);
    EXPECT_EQ(image.pixels, nullptr);
}

}  // namespace
