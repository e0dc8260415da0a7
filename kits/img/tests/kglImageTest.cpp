// The image kit: storage rules, nearest-pixel resizing and files of each format written here
// and read back; damaged and hostile files fail and leave the image empty.
#include <gtest/gtest.h>

#include <cstdio>

#include <jpeglib.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "kits/img/kglImage.h"

namespace {

// Builds a path in a kgl_img folder, under the directory named by the environment variable or else
// the system's temporary directory. The folder is created first so the tests can write there.
std::string TempPath(const char* name)
{
    const char* root = std::getenv("ORDALIS_TEST_TMP");
    std::filesystem::path dir = root ? root : std::filesystem::temp_directory_path().string();
    dir /= "kgl_img";
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

// A width x height image whose every byte is different enough to catch a row or channel swap.
kglImage Pattern(int32_t width, int32_t height, int32_t format)
{
    // The byte at a column, row and channel is 37x + 91y + 53c + 7, cut to 8 bits. Column 1, row
    // 2, channel 0 gives 37 + 182 + 7 = 226.
    kglImage image;
    EXPECT_EQ(image.Set(width, height, format), 1);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            for (int32_t c = 0; c < image.BytesPerPixel(); ++c)
                image.GetPixelPtr(x, y)[c] = uint8_t(37 * x + 91 * y + 53 * c + 7);
    return image;
}

// Only width times bytes-per-pixel bytes of each row are compared, so row padding never affects
// the result; the format must match too.
bool SamePixels(const kglImage& a, const kglImage& b)
{
    if (a.width != b.width || a.height != b.height || a.format != b.format)
        return false;
    for (int32_t y = 0; y < a.height; ++y)
        if (std::memcmp(a.GetPixelPtr(0, y), b.GetPixelPtr(0, y), size_t(a.width * a.BytesPerPixel())))
            return false;
    return true;
}

// A negative stride tells libpng the rows lie bottom row first.
void WritePNG(const std::string& path, const kglImage& image)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(image.width);
    png.height = png_uint_32(image.height);
    png.format = image.format == kglImage_RGBA ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    // The rows are passed with the padded RowBytes as stride. ASSERT_TRUE in a void helper returns
    // only from this helper, not from the test.
    ASSERT_TRUE(png_image_write_to_file(&png, path.c_str(), 0, image.pixels, -png_int_32(image.RowBytes()), nullptr));
}

void WriteJPEG(const std::string& path, const kglImage& image, int quality)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(file);
    // libjpeg's standard error manager is used, so any encoder error ends the process rather than
    // returning.
    jpeg_compress_struct jpeg;
    jpeg_error_mgr errors;
    jpeg.err = jpeg_std_error(&errors);
    jpeg_create_compress(&jpeg);
    jpeg_stdio_dest(&jpeg, file);
    jpeg.image_width = JDIMENSION(image.width);
    jpeg.image_height = JDIMENSION(image.height);
    jpeg.input_components = 3;
    jpeg.in_color_space = JCS_RGB;
    jpeg_set_defaults(&jpeg);
    jpeg_set_quality(&jpeg, quality, TRUE);
    jpeg_start_compress(&jpeg, TRUE);
    // A JPEG's first scanline is the top of the picture, which is the last stored row, so the rows
    // are written from height - 1 down to 0.
    for (int32_t y = image.height - 1; y >= 0; --y) {
        // libjpeg's row type is not const; the encoder only reads the input rows.
        JSAMPROW row = const_cast<uint8_t*>(image.GetPixelPtr(0, y));
        jpeg_write_scanlines(&jpeg, &row, 1);
    }
    jpeg_finish_compress(&jpeg);
    jpeg_destroy_compress(&jpeg);
    std::fclose(file);
}

// Stores v little-endian at a byte offset, as the BMP header needs.
void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = uint8_t(v >> (8 * i));
}

// A bottom-up BMP of a BGR (24-bit) or RGBA (32-bit, stored BGRA) image; the dimensions in
// the header may be overridden to make hostile files.
std::vector<uint8_t> BMPBytes(const kglImage& image, int32_t width, int32_t height)
{
    int bits = image.format == kglImage_RGBA ? 32 : 24;
    size_t rowBytes = image.RowBytes();
    // The data size always comes from the image itself, while the header sizes come from the
    // arguments. A header can therefore claim more pixels than the file holds.
    std::vector<uint8_t> out(54 + rowBytes * size_t(image.height));
    out[0] = 'B';
    out[1] = 'M';
    Put32(out, 2, uint32_t(out.size()));
    Put32(out, 10, 54);
    Put32(out, 14, 40);
    // Width and height come from the arguments, cast to unsigned, so negative values keep their
    // two's-complement bits in the file.
    Put32(out, 18, uint32_t(width));
    Put32(out, 22, uint32_t(height));
    out[26] = 1;
    out[28] = uint8_t(bits);
    for (int32_t y = 0; y < image.height; ++y) {
        uint8_t* row = out.data() + 54 + rowBytes * size_t(y);
        std::memcpy(row, image.GetPixelPtr(0, y), rowBytes);
        // 32-bit files hold BGRA, so the red and blue bytes of each RGBA pixel are swapped after
        // the copy.
        if (bits == 32)
            for (int32_t x = 0; x < image.width; ++x)
                std::swap(row[4 * x], row[4 * x + 2]);
    }
    return out;
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes, size_t count)
{
    // Writes only the first count bytes, which is how the tests make files that are cut short.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(count));
}

std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file into bytes; a missing file gives an empty vector.
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(kglImage, RowsArePaddedToFourBytes)
{
    kglImage image;
    // Three RGB pixels take 9 bytes, padded to 12.
    ASSERT_EQ(image.Set(3, 1, kglImage_RGB), 1);
    EXPECT_EQ(image.RowBytes(), 12u);
    ASSERT_EQ(image.Set(3, 2, kglImage_RGBA), 1);
    // At 4 bytes a pixel, a row of 3 takes 12 bytes, so pixel (1, 1) starts at 12 + 1 * 4 = 16.
    EXPECT_EQ(image.GetPixelPtr(1, 1) - image.pixels, 12 + 4);
    // Column 3 is one past the last column of a 3-wide image, so no pointer is returned.
    EXPECT_EQ(image.GetPixelPtr(3, 0), nullptr);

    image.format = kglImage_BGR;  // callers store the format first, then size with -1
    ASSERT_EQ(image.Set(5, 5, -1), 1);
    EXPECT_EQ(image.format, kglImage_BGR);
    // 5 BGR pixels take 15 bytes, padded to 16.
    EXPECT_EQ(image.RowBytes(), 16u);

    // A zero, negative or over-large side fails and leaves no pixels; format 3 is none of the
    // three layouts.
    for (int32_t bad : {0, -1, kglImage::MaxSide + 1}) {
        EXPECT_EQ(image.Set(bad, 1, kglImage_RGB), 0);
        EXPECT_EQ(image.pixels, nullptr);
    }
    EXPECT_EQ(image.Set(1, 1, 3), 0);
}

TEST(kglImage, CopiesAndNearestPixelResize)
{
    kglImage source = Pattern(4, 2, kglImage_RGB);
    source.frameWidth = 2;
    // The copy gets its own pixel block and keeps the frame width.
    kglImage copy(source);
    EXPECT_TRUE(SamePixels(copy, source));
    EXPECT_NE(copy.pixels, source.pixels);
    EXPECT_EQ(copy.frameWidth, 2);

    kglImage doubled;
    ASSERT_EQ(source.ResizeFast(8, 4, doubled), 1);
    // Doubling maps each new pixel (x, y) to the source pixel (x / 2, y / 2).
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 8; ++x)
            EXPECT_EQ(std::memcmp(doubled.GetPixelPtr(x, y), source.GetPixelPtr(x / 2, y / 2), 3), 0);
    kglImage empty;
    EXPECT_EQ(empty.ResizeFast(2, 2, doubled), 0);
    EXPECT_EQ(source.ResizeFast(0, 2, doubled), 0);
    source.New();
    EXPECT_EQ(source.pixels, nullptr);
}

TEST(kglImage, FilesReadBackAsWritten)
{
    for (int32_t format : {kglImage_RGB, kglImage_RGBA}) {
        kglImage written = Pattern(5, 3, format);
        std::string path = TempPath("pattern.png");
        WritePNG(path, written);
        kglImage read;
        // The free function reads like ReadImage; all flag bits set give the same pixels, showing
        // the flags are not used.
        ASSERT_EQ(kglImageRead(read, path.c_str(), 0xFFFFFFFF), 1) << format;
        EXPECT_TRUE(SamePixels(read, written)) << format;
    }

    // 24-bit BMPs stay BGR, 32-bit ones become RGBA.
    for (int32_t format : {kglImage_BGR, kglImage_RGBA}) {
        kglImage written = Pattern(5, 3, format);
        std::string path = TempPath("pattern.bmp");
        auto bytes = BMPBytes(written, 5, 3);
        WriteBytes(path, bytes, bytes.size());
        kglImage read;
        ASSERT_EQ(read.ReadImage(path.c_str(), 0), 1) << format;
        EXPECT_TRUE(SamePixels(read, written)) << format;
    }

    kglImage uniform;
    // A single flat colour keeps JPEG's lossy coding close to exact, so each channel may differ by
    // at most 2.
    ASSERT_EQ(uniform.Set(16, 16, kglImage_RGB), 1);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x) {
            uint8_t* p = uniform.GetPixelPtr(x, y);
            p[0] = 200, p[1] = 120, p[2] = 40;
        }
    std::string path = TempPath("uniform.jpg");
    WriteJPEG(path, uniform, 95);
    kglImage read;
    ASSERT_EQ(read.ReadImage(path.c_str(), 0), 1);
    EXPECT_EQ(read.format, kglImage_RGB);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(read.GetPixelPtr(x, y)[c], uniform.GetPixelPtr(x, y)[c], 2);
}

// Cut-off files fail; so do headers claiming sizes larger than an image may be, before any
// block of that size is asked for.
TEST(kglImage, DamagedAndHostileFilesFail)
{
    kglImage written = Pattern(40, 30, kglImage_RGB);
    std::string png = TempPath("whole.png"), cut = TempPath("cut.png");
    WritePNG(png, written);
    auto bytes = ReadBytes(png);
    // Half of a valid PNG, cut in the middle of its data.
    WriteBytes(cut, bytes, bytes.size() / 2);
    // The image starts out filled, so the test shows that a failed read empties it.
    kglImage read = Pattern(2, 2, kglImage_RGB);
    EXPECT_EQ(read.ReadImage(cut.c_str(), 0), 0);
    EXPECT_EQ(read.pixels, nullptr);
    EXPECT_EQ(read.width, 0);

    std::string jpg = TempPath("whole.jpg");
    WriteJPEG(jpg, written, 90);
    bytes = ReadBytes(jpg);
    WriteBytes(cut, bytes, bytes.size() / 2);
    EXPECT_EQ(read.ReadImage(cut.c_str(), 0), 0);
    EXPECT_EQ(read.pixels, nullptr);

    kglImage small = Pattern(2, 2, kglImage_BGR);
    std::string bmp = TempPath("hostile.bmp");
    // 2x3 claims a row more than the data holds. 100000 is wider than MaxSide. 30000 x 30000
    // passes per side but needs about 2.7 GB at 3 bytes a pixel, above MaxBytes (2^30). INT32_MIN
    // becomes 2^31 once negated. A negative width is refused.
    for (auto [w, h] : {std::pair{2, 3}, {100000, 2}, {30000, 30000}, {2, INT32_MIN}, {-2, 2}}) {
        bytes = BMPBytes(small, w, h);
        WriteBytes(bmp, bytes, bytes.size());
        EXPECT_EQ(read.ReadImage(bmp.c_str(), 0), 0) << w << "x" << h;
        EXPECT_EQ(read.pixels, nullptr);
    }
    // A missing file, a null path and three bytes that match no signature all fail.
    EXPECT_EQ(read.ReadImage(TempPath("missing.png").c_str(), 0), 0);
    EXPECT_EQ(read.ReadImage(nullptr, 0), 0);
    WriteBytes(bmp, {'X', 'Y', 'Z'}, 3);
    EXPECT_EQ(read.ReadImage(bmp.c_str(), 0), 0);
}

// Every file cut short fails, whatever the cut; flipped bytes never take the reader out of
// bounds (checked under the sanitizers).
TEST(kglImage, EveryCutAndFlipIsSafe)
{
    kglImage written = Pattern(7, 5, kglImage_RGB);
    std::string png = TempPath("small.png"), jpg = TempPath("small.jpg"), bmp = TempPath("small.bmp");
    WritePNG(png, written);
    WriteJPEG(jpg, written, 90);
    auto bmpBytes = BMPBytes(Pattern(7, 5, kglImage_BGR), 7, 5);
    WriteBytes(bmp, bmpBytes, bmpBytes.size());
    std::string damaged = TempPath("damaged");
    for (const std::string& path : {png, jpg, bmp}) {
        auto bytes = ReadBytes(path);
        kglImage read;
        ASSERT_EQ(read.ReadImage(path.c_str(), 0), 1) << path;
        // Every prefix shorter than the full file, from 0 bytes up to one byte short, must fail.
        for (size_t cut = 0; cut < bytes.size(); ++cut) {
            WriteBytes(damaged, bytes, cut);
            EXPECT_EQ(read.ReadImage(damaged.c_str(), 0), 0) << path << " cut at " << cut;
            EXPECT_EQ(read.pixels, nullptr);
        }
        // Each byte in turn is XORed with 0xA5. The read may succeed when the damage still
        // decodes, but then it must hold a real image; a failure must leave it empty.
        for (size_t at = 0; at < bytes.size(); ++at) {
            auto flipped = bytes;
            flipped[at] ^= 0xA5;
            WriteBytes(damaged, flipped, flipped.size());
            if (read.ReadImage(damaged.c_str(), 0))
                EXPECT_TRUE(read.pixels && read.width > 0 && read.height > 0);
            else
                EXPECT_EQ(read.pixels, nullptr);
        }
    }
}

}  // namespace

namespace {

// The RGBA image is written as 24 bits and read back as BGR. Pixel (4, 2) was red 160, green 160,
// blue 7, so its bytes read 7, 160, 160.
TEST(kglImageWriteBMP, ReadsBackAndNeverLeavesAHalfFile)
{
    kglImage rgba;
    ASSERT_EQ(rgba.Set(5, 3, kglImage_RGBA), 1);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            uint8_t* p = rgba.GetPixelPtr(x, y);
            p[0] = uint8_t(40 * x);
            p[1] = uint8_t(80 * y);
            p[2] = 7;
            p[3] = 255;
        }
    const std::string path = TempPath("written.bmp");
    ASSERT_TRUE(kglImageWriteBMP(rgba, path.c_str()));
    kglImage back;
    ASSERT_EQ(back.ReadImage(path.c_str(), 0), 1);
    ASSERT_EQ(back.format, kglImage_BGR);
    EXPECT_EQ(5, back.width);
    const uint8_t* p = back.GetPixelPtr(4, 2);
    EXPECT_EQ(7, p[0]);
    EXPECT_EQ(160, p[1]);
    EXPECT_EQ(160, p[2]);

    // A folder in the way: the write fails and leaves neither file nor temporary behind.
    const std::string blocked = TempPath("blocked.bmp");
    // A folder at the target path makes the rename fail after the temporary file is complete.
    std::filesystem::create_directories(blocked);
    EXPECT_FALSE(kglImageWriteBMP(rgba, blocked.c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(blocked));
    EXPECT_FALSE(std::filesystem::exists(blocked + ".tmp"));
    // An image with no pixels is refused before any file is opened.
    EXPECT_FALSE(kglImageWriteBMP(kglImage(), path.c_str()));
}

}  // namespace

TEST(kglImage, ThumbnailReadModeReadsTheSame)
{
    kglImage written = Pattern(6, 4, kglImage_BGR);
    std::string path = TempPath("thumb.bmp");
    auto bytes = BMPBytes(written, 6, 4);
    WriteBytes(path, bytes, bytes.size());
    // Flag value 2 reads the same as 0, since ReadImage ignores its flags.
    for (uint32_t mode : {0u, 2u}) {
        kglImage read;
        ASSERT_EQ(read.ReadImage(path.c_str(), mode), 1) << mode;
        EXPECT_TRUE(SamePixels(read, written)) << mode;
    }
}

// The user interface's part stood in for: resources are the files of a table, bitmaps the
// pixel blocks of another.
struct FakeHost : ::testing::Test {
    // Kept static so that the captureless lambdas below, which must convert to plain function
    // pointers, can reach them.
    static inline std::vector<uint8_t> resource;
    static inline std::vector<uint8_t> bitmap;
    static inline int32_t bitmapWidth = 0, bitmapHeight = 0;

    void SetUp() override
    {
        kglImageHost host;
        // Only resource 7 of the program's own module, where module is null, exists.
        host.resourceBytes = [](int32_t id, const void* module, std::vector<uint8_t>& bytes) {
            if (id != 7 || module)
                return false;
            bytes = resource;
            return true;
        };
        // Only the address of the bitmap vector counts as a bitmap; any other handle is refused.
        host.bitmapPixels = [](const void* handle, int32_t& w, int32_t& h, std::vector<uint8_t>& bgrx) {
            if (handle != &bitmap)
                return false;
            w = bitmapWidth, h = bitmapHeight, bgrx = bitmap;
            return true;
        };
        kglImageSetHost(host);
    }
    // Clears the host so that later tests run without one.
    void TearDown() override { kglImageSetHost({}); }
};

TEST_F(FakeHost, PngResourcesReadAsRGBAWithTheirSize)
{
    kglImage written = Pattern(40, 20, kglImage_RGB);
    std::string path = TempPath("resource.png");
    WritePNG(path, written);
    resource = ReadBytes(path);

    kglImage image;
    // An RGB PNG resource is read as RGBA, with its colour bytes kept and alpha set to 0xFF.
    ASSERT_EQ(image.ReadImagePNG(7, 0, nullptr), 1);
    EXPECT_EQ(image.width, 40);
    EXPECT_EQ(image.height, 20);
    EXPECT_EQ(image.format, kglImage_RGBA);
    const uint8_t* p = image.GetPixelPtr(3, 5);
    EXPECT_EQ(std::memcmp(p, written.GetPixelPtr(3, 5), 3), 0);
    EXPECT_EQ(p[3], 0xFF);

    EXPECT_EQ(image.ReadImagePNG(8, 0, nullptr), 0);  // no such resource
    EXPECT_EQ(image.width, 0);
    // The cuts: empty, 8 bytes, 40 bytes, and one byte short of the whole resource. Each must fail
    // and empty the image.
    for (size_t cut : {size_t(0), size_t(8), size_t(40), resource.size() - 1}) {
        resource.resize(cut);
        EXPECT_EQ(image.ReadImagePNG(7, 0, nullptr), 0) << cut;
        EXPECT_EQ(image.pixels, nullptr) << cut;
    }
}

TEST_F(FakeHost, BitmapsBecomeOpaqueRGBA)
{
    bitmapWidth = 3, bitmapHeight = 2;
    bitmap.assign(3 * 2 * 4, 0);
    // The pixel blocks are 4 bytes a pixel, row by row, so column 2 of row 1 starts at (1 * 3 + 2)
    // * 4 = 20.
    bitmap[(1 * 3 + 2) * 4 + 0] = 10;  // blue of column 2, row 1
    bitmap[(1 * 3 + 2) * 4 + 2] = 30;  // its red
    kglImage image;
    ASSERT_EQ(image.Set(&bitmap, 0), 1);
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.height, 2);
    const uint8_t* p = image.GetPixelPtr(2, 1);
    // Blue and red trade places for RGBA order, and alpha becomes opaque whatever the unused byte
    // held.
    EXPECT_EQ(p[0], 30);
    EXPECT_EQ(p[2], 10);
    EXPECT_EQ(p[3], 0xFF);

    int other = 0;
    EXPECT_EQ(image.Set(&other, 0), 0);  // no bitmap
    EXPECT_EQ(image.pixels, nullptr);
    // 23 bytes where 3 * 2 * 4 = 24 are needed.
    bitmap.pop_back();  // pixels that do not fill the size
    EXPECT_EQ(image.Set(&bitmap, 0), 0);
    kglImageSetHost({});
    EXPECT_EQ(image.ReadImagePNG(7, 0, nullptr), 0);  // nothing to read from without a host
}

TEST(kglImage, ResizeQualityAveragesTheCoveredPixels)
{
    // A 2 x 2 checker of 0 and 200 becomes an even grey at half size.
    kglImage image;
    ASSERT_EQ(image.Set(128, 64, kglImage_RGBA), 1);
    image.SetSubImageWidth(16);
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 128; ++x)
            std::memset(image.GetPixelPtr(x, y), (x + y) % 2 ? 200 : 0, 4);
    ASSERT_EQ(image.ResizeQuality(64, 32), 1);
    EXPECT_EQ(image.width, 64);
    EXPECT_EQ(image.height, 32);
    // The frame width is kept as set and is not scaled with the image.
    EXPECT_EQ(image.frameWidth, 16);
    for (int32_t y : {0, 17, 31})
        for (int32_t x : {0, 33, 63})
            EXPECT_EQ(image.GetPixelPtr(x, y)[1], 100) << x << "," << y;

    // Up, each pixel stretches over a block of new ones.
    kglImage small = Pattern(2, 2, kglImage_RGB);
    kglImage big = small;
    // Going from 2 x 2 to 4 x 6, each old pixel covers a 2 x 3 block, so the corner pixels keep
    // the corner colours.
    ASSERT_EQ(big.ResizeQuality(4, 6), 1);
    EXPECT_EQ(std::memcmp(big.GetPixelPtr(3, 5), small.GetPixelPtr(1, 1), 3), 0);
    EXPECT_EQ(std::memcmp(big.GetPixelPtr(0, 0), small.GetPixelPtr(0, 0), 3), 0);

    // Zero, negative and over-large sizes fail and leave the width at 2.
    for (auto size : {std::pair{0, 4}, std::pair{4, -1}, std::pair{kglImage::MaxSide + 1, 1}}) {
        EXPECT_EQ(small.ResizeQuality(size.first, size.second), 0);
        EXPECT_EQ(small.width, 2);
    }
    kglImage empty;
    EXPECT_EQ(empty.ResizeQuality(4, 4), 0);
}

TEST(kglImage, PngNoticeIsTheLibrarysCopyright)
{
    EXPECT_NE(std::string(kglImagePNGNotice()).find("Copyright"), std::string::npos);
}
