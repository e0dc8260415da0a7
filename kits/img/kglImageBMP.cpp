// Uncompressed Windows bitmaps of 24 bits (kept as BGR) and 32 bits (turned into RGBA), read
// by hand. Bottom-up files map row for row; a negative height marks a top-down file.
#include <cstring>
#include <utility>

#include "kits/img/kglImageReaders.h"

namespace {

uint32_t U32(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t U16(const unsigned char* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

constexpr uint32_t UncompressedRGB = 0, BitFields = 3;

}  // namespace

bool kglReadBMP(FILE* file, kglImage& image)
{
    unsigned char header[54];
    if (std::fread(header, 1, sizeof header, file) != sizeof header || header[0] != 'B' || header[1] != 'M')
        return false;
    uint32_t dataOffset = U32(header + 10), infoSize = U32(header + 14);
    int64_t width = int32_t(U32(header + 18)), height = int32_t(U32(header + 22));
    uint16_t bits = U16(header + 28);
    uint32_t compression = U32(header + 30);
    if (infoSize < 40 || U16(header + 26) != 1)
        return false;
    if (!(compression == UncompressedRGB || (compression == BitFields && bits == 32)))
        return false;
    if (bits != 24 && bits != 32)
        return false;
    bool topDown = height < 0;
    if (topDown)
        height = -height;
    int32_t format = bits == 24 ? kglImage_BGR : kglImage_RGBA;
    if (!kglImageSizeAllowed(width, height, format) || std::fseek(file, long(dataOffset), SEEK_SET) != 0)
        return false;
    if (!image.Set(int32_t(width), int32_t(height), format))
        return false;

    // Both layouts pad rows to 4 bytes, so rows are read straight into place.
    size_t rowBytes = image.RowBytes();
    for (int32_t i = 0; i < image.height; ++i) {
        uint8_t* row = image.GetPixelPtr(0, topDown ? image.height - 1 - i : i);
        if (std::fread(row, 1, rowBytes, file) != rowBytes)
            return false;
        if (bits == 32)
            for (int32_t x = 0; x < image.width; ++x)
                std::swap(row[4 * x], row[4 * x + 2]);
    }
    return true;
}
