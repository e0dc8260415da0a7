// kglImage: an image in memory, as the display library and the leaf kinds use it. Pixels are
// stored bottom row first, each row padded to a multiple of 4 bytes (OpenGL's default unpack
// alignment), in one of three layouts: 0 RGBA (4 bytes), 1 RGB (3 bytes), 2 BGR (3 bytes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

enum kglImageFormat : int32_t {
    kglImage_RGBA = 0,
    kglImage_RGB = 1,
    kglImage_BGR = 2,
};

// Where the pictures of the program's windows come from: the user interface fills these at start,
// since the kit itself knows no windows.
struct kglImageHost
{
    // The bytes of a PNG resource of a module (null: the program's own); false when there is none.
    bool (*resourceBytes)(int32_t id, const void* module, std::vector<uint8_t>& bytes) = nullptr;
    // The pixels of a bitmap, 4 bytes each (blue, green, red, unused), bottom row first; false
    // when it is no bitmap.
    bool (*bitmapPixels)(const void* bitmap, int32_t& width, int32_t& height, std::vector<uint8_t>& bgrx) = nullptr;
};
void kglImageSetHost(const kglImageHost& host);

class kglImage
{
public:
    // Largest side and largest pixel block an image may have; larger sizes in a file fail it.
    static constexpr int32_t MaxSide = 32768;
    static constexpr size_t MaxBytes = size_t(1) << 30;

    kglImage() = default;
    kglImage(const kglImage& other);
    kglImage& operator=(const kglImage& other);
    ~kglImage();

    // Gives the image that size and fresh pixel storage (zeroed); format -1 keeps the stored
    // format. 0, with the image left empty, for a bad size or format or no memory.
    int Set(int32_t width, int32_t height, int32_t format);
    // Releases the pixels; the format stays.
    void New();

    // Bracket direct access to the pixels; the pixels stay where they are in between.
    int LockPixels() { return pixels != nullptr; }
    void UnlockPixels() {}
    // The first byte of the pixel at a column and row (rows from the bottom); null outside.
    uint8_t* GetPixelPtr(int32_t column, int32_t row);
    const uint8_t* GetPixelPtr(int32_t column, int32_t row) const;

    // A copy of another size into dst, each pixel the nearest of this image; dst takes this
    // image's format and frame width. 0 for an empty image or a bad size.
    int ResizeFast(int32_t newWidth, int32_t newHeight, kglImage& dst) const;

    // Reads a PNG, JPEG or BMP file (told by its first bytes). PNG gives RGBA when it has
    // alpha, else RGB; JPEG RGB; 24-bit BMP BGR, 32-bit BMP RGBA. The flags are accepted for
    // the callers' sake and not used. 0, with the image left empty, on any failure.
    int ReadImage(const char* path, uint32_t flags);

    // A PNG resource of a module (null: the program's own), always as RGBA. The flags are
    // accepted for the callers' sake and not used. 0, with the image left empty, when the
    // resource is missing or damaged.
    int ReadImagePNG(int32_t resourceId, uint32_t flags, const void* module);
    // The pixels of a GDI bitmap as opaque RGBA (the flags are not used); 0, with the image left
    // empty, when it is no bitmap.
    int Set(const void* bitmap, uint32_t flags);
    // Resamples the image in place to that size, each new pixel the area-weighted mean of the old
    // pixels it covers (upward a pixel stretches over several). 0, the image unchanged, for an
    // empty image or a bad size.
    int ResizeQuality(int32_t newWidth, int32_t newHeight);
    // Divides a picture strip into sub-images of that many columns.
    void SetSubImageWidth(int32_t columns) { frameWidth = columns; }

    int32_t BytesPerPixel() const { return format == kglImage_RGBA ? 4 : 3; }
    // Bytes of one row with its padding.
    size_t RowBytes() const { return (size_t(width) * size_t(BytesPerPixel()) + 3) & ~size_t(3); }

    int32_t width = 0, height = 0;
    int32_t format = kglImage_RGBA;
    int32_t frameWidth = 0;  // columns of one frame of an image strip; 0 for a single image
    uint8_t* pixels = nullptr;
};

int kglImageRead(kglImage& image, const char* path, uint32_t flags);

// Writes the image as an uncompressed 24-bit bitmap file (alpha dropped), through a temporary
// file renamed over the path only once complete. false on an empty image or any failure, the
// file at the path then as it was.
bool kglImageWriteBMP(const kglImage& image, const char* path);

// The PNG library's notice (its copyright text), for the program's About text.
const char* kglImagePNGNotice();
