// The image itself: storage, copies, pixel access, resizing, the choice of reader for a file,
// and the pictures the user interface hands over.
#include "kits/img/kglImage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "kits/img/kglImageReaders.h"

namespace {

// One set of host callbacks is shared by every image; it is read by ReadImagePNG and the bitmap
// Set, and replaced by kglImageSetHost.
kglImageHost host;

}  // namespace

void kglImageSetHost(const kglImageHost& newHost)
{
    host = newHost;
}

// Refuses non-positive or oversized sides, formats outside RGBA..BGR, and totals above MaxBytes.
// Rows are padded to a multiple of 4 bytes: width 5 in BGR gives 15 bytes, which (15 + 3) & ~3
// rounds to 16.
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
    // Without this guard, New would free the source's pixels before they were copied.
    if (this == &other)
        return *this;
    // The target is emptied first. Format and frameWidth are copied even when the source has no
    // pixels or Set fails, in which case the target stays empty.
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

// A format of -1 keeps the current one. New runs before the size check, so a refused size still
// leaves the image empty. calloc zero-fills the new pixels.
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

// Frees the pixels and zeroes the size, but leaves format and frameWidth as they were.
void kglImage::New()
{
    std::free(pixels);
    pixels = nullptr;
    width = height = 0;
}

const uint8_t* kglImage::GetPixelPtr(int32_t column, int32_t row) const
{
    // Returns null for any pixel outside the image or when there are no pixels, so callers can
    // test the result.
    if (!pixels || column < 0 || row < 0 || column >= width || row >= height)
        return nullptr;
    return pixels + RowBytes() * size_t(row) + size_t(column) * size_t(BytesPerPixel());
}

uint8_t* kglImage::GetPixelPtr(int32_t column, int32_t row)
{
    // The non-const overload forwards to the const one so both share the same bounds check.
    return const_cast<uint8_t*>(static_cast<const kglImage*>(this)->GetPixelPtr(column, row));
}

int kglImage::ResizeFast(int32_t newWidth, int32_t newHeight, kglImage& dst) const
{
    // dst must differ from this, because dst.Set frees its own pixels first.
    if (!pixels || &dst == this || !dst.Set(newWidth, newHeight, format))
        return 0;
    dst.frameWidth = frameWidth;
    size_t bpp = size_t(BytesPerPixel());
    for (int32_t row = 0; row < newHeight; ++row) {
        // Nearest-neighbour sampling in 64-bit arithmetic: going from height 3 to 2, new row 1
        // reads old row 1 * 3 / 2 = 1.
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
    // magic is zeroed and rewind follows, so the chosen reader sees the file from its first byte.
    unsigned char magic[8] = {};
    size_t got = std::fread(magic, 1, sizeof magic, file);
    std::rewind(file);
    bool read = false;
    // The 8-byte PNG signature, FF D8 FF for JPEG, or "BM" for BMP picks the reader. Any other
    // start leaves read false.
    if (got >= 8 && std::memcmp(magic, "\x89PNG\r\n\x1a\n", 8) == 0)
        read = kglReadPNG(file, *this);
    else if (got >= 3 && magic[0] == 0xFF && magic[1] == 0xD8 && magic[2] == 0xFF)
        read = kglReadJPEG(file, *this);
    else if (got >= 2 && magic[0] == 'B' && magic[1] == 'M')
        read = kglReadBMP(file, *this);
    std::fclose(file);
    // Clears whatever a failed reader left partly filled.
    if (!read)
        New();
    return read ? 1 : 0;
}

int kglImageRead(kglImage& image, const char* path, uint32_t flags)
{
    return image.ReadImage(path, flags);
}

int kglImage::ReadImagePNG(int32_t resourceId, uint32_t, const void* module)
{
    New();
    std::vector<uint8_t> bytes;
    // A missing callback, a failed fetch, or undecodable bytes all end with an empty image and 0.
    if (!host.resourceBytes || !host.resourceBytes(resourceId, module, bytes) ||
        !kglReadPNGBytes(bytes.data(), bytes.size(), *this)) {
        New();
        return 0;
    }
    return 1;
}

int kglImage::Set(const void* bitmap, uint32_t)
{
    New();
    int32_t w = 0, h = 0;
    std::vector<uint8_t> bgrx;
    if (!host.bitmapPixels || !host.bitmapPixels(bitmap, w, h, bgrx) ||
        bgrx.size() != size_t(w) * size_t(h) * 4 || !Set(w, h, kglImage_RGBA))
        return 0;
    const uint8_t* from = bgrx.data();
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x, from += 4) {
            uint8_t* to = GetPixelPtr(x, y);
            // Bytes 2, 1 and 0 of each source pixel become R, G, B, with alpha set opaque.
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
            to[3] = 0xFF;
        }
    return 1;
}

namespace {

// One axis of an area-weighted resampling: for each new cell the old cells it covers with
// their weights, which sum to 1.
struct Cover {
    int32_t first;
    std::vector<double> weights;
};

// Going from 3 cells to 2, scale is 1.5. New cell 0 covers [0, 1.5), giving weights 2/3 and 1/3
// for old cells 0 and 1; new cell 1 covers [1.5, 3), giving 1/3 and 2/3 for old cells 1 and 2.
std::vector<Cover> Covers(int32_t from, int32_t to)
{
    auto covers = std::vector<Cover>(size_t(to));
    const double scale = double(from) / to;
    for (int32_t i = 0; i < to; ++i) {
        const double a = i * scale, b = (i + 1) * scale;
        Cover& c = covers[size_t(i)];
        // The clamp keeps first inside the old range when a rounds to from.
        c.first = std::min(int32_t(a), from - 1);
        for (int32_t k = c.first; k < from && k < b; ++k)
            c.weights.push_back((std::min(b, k + 1.0) - std::max(a, double(k))) / scale);
    }
    return covers;
}

}  // namespace

int kglImage::ResizeQuality(int32_t newWidth, int32_t newHeight)
{
    kglImage resized;
    if (!pixels || !resized.Set(newWidth, newHeight, format))
        return 0;
    resized.frameWidth = frameWidth;
    const std::vector<Cover> columns = Covers(width, newWidth), rows = Covers(height, newHeight);
    const int32_t channels = BytesPerPixel();
    // Each new row: the old rows it covers into one row of doubles, then its columns from that.
    const size_t rowValues = size_t(width) * size_t(channels);
    std::vector<double> row(rowValues);
    for (int32_t y = 0; y < newHeight; ++y) {
        // The reused row of doubles is cleared before each new row is accumulated.
        std::fill(row.begin(), row.end(), 0.0);
        const Cover& r = rows[size_t(y)];
        for (size_t k = 0; k < r.weights.size(); ++k) {
            // Each old row is read as width * channels contiguous bytes starting at its first
            // pixel.
            const uint8_t* from = GetPixelPtr(0, r.first + int32_t(k));
            for (size_t i = 0; i < rowValues; ++i)
                row[i] += r.weights[k] * from[i];
        }
        for (int32_t x = 0; x < newWidth; ++x) {
            const Cover& c = columns[size_t(x)];
            uint8_t* to = resized.GetPixelPtr(x, y);
            for (int32_t ch = 0; ch < channels; ++ch) {
                double v = 0;
                for (size_t k = 0; k < c.weights.size(); ++k)
                    v += c.weights[k] * row[(size_t(c.first) + k) * size_t(channels) + size_t(ch)];
                // Adding 0.5 rounds to nearest, and the clamp keeps the result within a byte.
                to[ch] = uint8_t(std::clamp(v + 0.5, 0.0, 255.0));
            }
        }
    }
    // The old pixels go to resized, which frees them when it is destroyed. The format is
    // unchanged.
    std::swap(pixels, resized.pixels);
    std::swap(width, resized.width);
    std::swap(height, resized.height);
    return 1;
}
