// Uncompressed Windows bitmaps of 24 bits (kept as BGR) and 32 bits (turned into RGBA), read
// and written (24 bits) by hand. Bottom-up files map row for row; a negative height marks a top-down file.
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "kits/img/kglImageReaders.h"

namespace {

// Assembles a little-endian 32-bit value, lowest byte first; the bytes 36 00 00 00 give 54.
uint32_t U32(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Assembles a little-endian 16-bit value from two bytes, lowest byte first.
uint16_t U16(const unsigned char* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

// The compression codes accepted. Bit fields pass only together with 32 bits, and the masks are
// never read, so the bytes are taken as blue, green, red, alpha.
constexpr uint32_t UncompressedRGB = 0, BitFields = 3;

}  // namespace

bool kglReadBMP(FILE* file, kglImage& image)
{
    // 54 bytes hold the 14-byte file header and a 40-byte info header. A shorter file or a missing
    // "BM" signature fails before anything is allocated.
    unsigned char header[54];
    if (std::fread(header, 1, sizeof header, file) != sizeof header || header[0] != 'B' || header[1] != 'M')
        return false;
    uint32_t dataOffset = U32(header + 10), infoSize = U32(header + 14);
    // The sizes are taken as signed 32-bit values and widened to 64 bits, so negating a height of
    // INT32_MIN cannot overflow; the size check below then refuses it.
    int64_t width = int32_t(U32(header + 18)), height = int32_t(U32(header + 22));
    uint16_t bits = U16(header + 28);
    uint32_t compression = U32(header + 30);
    // An info header shorter than 40 bytes, or a plane count other than 1, is refused.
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
    // The size is checked before Set, so a hostile header never asks for a huge block. The seek to
    // the data offset skips a longer info header or a palette.
    if (!kglImageSizeAllowed(width, height, format) || std::fseek(file, long(dataOffset), SEEK_SET) != 0)
        return false;
    if (!image.Set(int32_t(width), int32_t(height), format))
        return false;

    // Both layouts pad rows to 4 bytes, so rows are read straight into place.
    size_t rowBytes = image.RowBytes();
    for (int32_t i = 0; i < image.height; ++i) {
        // Storage is bottom row first, so a bottom-up file maps straight across. A top-down file's
        // first row goes to the top, height - 1.
        uint8_t* row = image.GetPixelPtr(0, topDown ? image.height - 1 - i : i);
        if (std::fread(row, 1, rowBytes, file) != rowBytes)
            return false;
        // 32-bit rows are stored blue, green, red, alpha; swapping bytes 0 and 2 turns each pixel
        // into RGBA.
        if (bits == 32)
            for (int32_t x = 0; x < image.width; ++x)
                std::swap(row[4 * x], row[4 * x + 2]);
    }
    return true;
}

namespace {

void Put32(unsigned char* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

}  // namespace

bool kglImageWriteBMP(const kglImage& image, const char* path)
{
    if (!image.pixels || image.width <= 0 || image.height <= 0 || !path)
        return false;
    // A 24-bit row padded to 4 bytes: a width of 5 gives 15 bytes, padded to 16.
    const uint32_t row = (uint32_t(image.width) * 3 + 3) & ~3u;
    const uint32_t dataSize = row * uint32_t(image.height);
    // The header bytes not set below stay zero: compression 0 (none) and no palette. The positive
    // height marks a bottom-up file, which matches the storage.
    unsigned char header[54] = {'B', 'M'};
    Put32(header + 2, 54 + dataSize);
    Put32(header + 10, 54);
    Put32(header + 14, 40);
    Put32(header + 18, uint32_t(image.width));
    Put32(header + 22, uint32_t(image.height));
    header[26] = 1;
    header[28] = 24;
    Put32(header + 34, dataSize);
    // The pixels go to the path plus ".tmp", and only a complete file is renamed over the target.
    const std::string temporary = std::string(path) + ".tmp";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file)
        return false;
    bool ok = std::fwrite(header, 1, sizeof header, file) == sizeof header;
    // Only the pixel bytes of the line are rewritten per row, so its padding stays zero.
    std::vector<unsigned char> line(row, 0);
    for (int y = 0; ok && y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const uint8_t* p = image.GetPixelPtr(x, y);
            const bool bgr = image.format == kglImage_BGR;
            // BGR pixels are copied as they are. RGB and RGBA pixels have their first and third
            // bytes swapped, and any alpha byte is dropped.
            line[x * 3] = bgr ? p[0] : p[2];
            line[x * 3 + 1] = p[1];
            line[x * 3 + 2] = bgr ? p[2] : p[0];
        }
        ok = std::fwrite(line.data(), 1, row, file) == row;
    }
    // fclose is checked as well, since buffered data may fail to reach the file only at close.
    ok = std::fclose(file) == 0 && ok;
    if (ok && std::rename(temporary.c_str(), path) == 0)
        return true;
    // On any failure, including a rename blocked by a folder at the path, the temporary file is
    // deleted.
    std::remove(temporary.c_str());
    return false;
}
