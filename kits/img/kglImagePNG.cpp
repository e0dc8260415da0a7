// PNG files and PNG bytes in memory through libpng: any bit depth and colour type, expanded to
// 8-bit RGB or RGBA; and the library's notice.
#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include "kits/img/kglImageReaders.h"

namespace {

// A damaged file is a failed read, reported by the answer; nothing is printed.
[[noreturn]] void Fail(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

// libpng's errors leave through longjmp; so nothing with a destructor lives in this frame.
// withAlpha adds an opaque alpha channel to images without one.
bool ReadRows(png_structp png, png_infop info, kglImage& image, png_bytep** rows, bool withAlpha)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_user_limits(png, kglImage::MaxSide, kglImage::MaxSide);
    png_read_info(png, info);
    png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    int colourType = png_get_color_type(png, info);

    png_set_strip_16(png);
    png_set_packing(png);
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if (withAlpha)
        png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);

    bool alpha = png_get_channels(png, info) == 4;
    if (png_get_bit_depth(png, info) != 8 || png_get_channels(png, info) < 3)
        return false;
    if (!kglImageSizeAllowed(width, height, alpha ? kglImage_RGBA : kglImage_RGB) ||
        !image.Set(int32_t(width), int32_t(height), alpha ? kglImage_RGBA : kglImage_RGB))
        return false;
    *rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
    if (!*rows)
        return false;
    // The file's first row is the top one.
    for (png_uint_32 i = 0; i < height; ++i)
        (*rows)[i] = image.GetPixelPtr(0, int32_t(height - 1 - i));
    png_read_image(png, *rows);
    png_read_end(png, nullptr);
    return true;
}

// The source's reading is set up by setSource before the rows are read.
template <class SetSource>
bool Decode(kglImage& image, bool withAlpha, SetSource setSource)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, IgnoreWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    png_bytep* rows = nullptr;
    bool read = false;
    if (info) {
        setSource(png);
        read = ReadRows(png, info, image, &rows, withAlpha);
    }
    std::free(rows);
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    return read;
}

struct Bytes {
    const uint8_t* next;
    size_t left;
};

// Reading past the end is a damaged file.
void ReadBytes(png_structp png, png_bytep out, size_t n)
{
    Bytes* bytes = static_cast<Bytes*>(png_get_io_ptr(png));
    if (n > bytes->left)
        png_error(png, "truncated");
    std::memcpy(out, bytes->next, n);
    bytes->next += n;
    bytes->left -= n;
}

}  // namespace

bool kglReadPNG(FILE* file, kglImage& image)
{
    return Decode(image, false, [file](png_structp png) { png_init_io(png, file); });
}

bool kglReadPNGBytes(const uint8_t* data, size_t size, kglImage& image)
{
    Bytes bytes{data, size};
    return Decode(image, true, [&bytes](png_structp png) { png_set_read_fn(png, &bytes, ReadBytes); });
}

const char* kglImagePNGNotice()
{
    return png_get_copyright(nullptr);
}
