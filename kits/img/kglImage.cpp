// The image itself: storage, copies, pixel access, nearest-pixel resizing and the choice of
// reader for a file.
#include "kits/img/kglImage.h"

#include <cstdlib>
#include <cstring>

#include "kits/img/kglImageReaders.h"

bool kglImageSizeAllowed(int64_t width, int64_t height, int32_t format)
{
    if (width <= 0 || height <= 0 || width > kglImage::MaxSide || height > kglImage::MaxSide)
        return false;
    if (format < kglImage_RGBA || format > kglImage_BGR)
        return false;
    int64_t bpp = format == kglImage_RGBA ? 4 : 3;
    int64_t row = (width * bpp + 3) & ~int64_t(3);
    return uint64_t(row * height) <= kglImage::MaxBytes;
}

kglImage::kglImage(const kglImage& other)
{
    *this = other;
}

kglImage& kglImage::operator=(const kglImage& other)
{
    if (this == &other)
        return *this;
    New();
    format = other.format;
    frameWidth = other.frameWidth;
    if (other.pixels && Set(other.width, other.height, other.format))
        std::memcpy(pixels, other.pixels, RowBytes() * size_t(height));
    return *this;
}

kglImage::~kglImage()
{
    New();
}

int kglImage::Set(int32_t newWidth, int32_t newHeight, int32_t newFormat)
{
    if (newFormat == -1)
        newFormat = format;
    New();
    if (!kglImageSizeAllowed(newWidth, newHeight, newFormat))
        return 0;
    format = newFormat;
    width = newWidth;
    height = newHeight;
    pixels = static_cast<uint8_t*>(std::calloc(RowBytes() * size_t(height), 1));
    if (!pixels) {
        width = height = 0;
        return 0;
    }
    return 1;
}

void kglImage::New()
{
    std::free(pixels);
    pixels = nullptr;
    width = height = 0;
}

const uint8_t* kglImage::GetPixelPtr(int32_t column, int32_t row) const
{
    if (!pixels || column < 0 || row < 0 || column >= width || row >= height)
        return nullptr;
    return pixels + RowBytes() * size_t(row) + size_t(column) * size_t(BytesPerPixel());
}

uint8_t* kglImage::GetPixelPtr(int32_t column, int32_t row)
{
    return const_cast<uint8_t*>(static_cast<const kglImage*>(this)->GetPixelPtr(column, row));
}

int kglImage::ResizeFast(int32_t newWidth, int32_t newHeight, kglImage& dst) const
{
    if (!pixels || &dst == this || !dst.Set(newWidth, newHeight, format))
        return 0;
    dst.frameWidth = frameWidth;
    size_t bpp = size_t(BytesPerPixel());
    for (int32_t row = 0; row < newHeight; ++row) {
        int32_t fromRow = int32_t(int64_t(row) * height / newHeight);
        for (int32_t column = 0; column < newWidth; ++column) {
            int32_t fromColumn = int32_t(int64_t(column) * width / newWidth);
            std::memcpy(dst.GetPixelPtr(column, row), GetPixelPtr(fromColumn, fromRow), bpp);
        }
    }
    return 1;
}

int kglImage::ReadImage(const char* path, uint32_t flags)
{
    New();
    FILE* file = path ? std::fopen(path, "rb") : nullptr;
    if (!file)
        return 0;
    unsigned char magic[8] = {};
    size_t got = std::fread(magic, 1, sizeof magic, file);
    std::rewind(file);
    bool read = false;
    if (got >= 8 && std::memcmp(magic, "\x89PNG\r\n\x1a\n", 8) == 0)
        read = kglReadPNG(file, *this);
    else if (got >= 3 && magic[0] == 0xFF && magic[1] == 0xD8 && magic[2] == 0xFF)
        read = kglReadJPEG(file, *this);
    else if (got >= 2 && magic[0] == 'B' && magic[1] == 'M')
        read = kglReadBMP(file, *this);
    std::fclose(file);
    if (!read)
        New();
    return read ? 1 : 0;
}

int kglImageRead(kglImage& image, const char* path, uint32_t flags)
{
    return image.ReadImage(path, flags);
}
