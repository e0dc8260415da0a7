// PNG files through libpng: any bit depth and colour type, expanded to 8-bit RGB or RGBA.
#include <png.h>

#include <csetjmp>
#include <cstdlib>

#include "kits/img/kglImageReaders.h"

namespace {

// A damaged file is a failed read, reported by the answer; nothing is printed.
[[noreturn]] void Fail(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

// libpng's errors leave through longjmp; so nothing with a destructor lives in this frame.
bool ReadRows(png_structp png, png_infop info, kglImage& image, png_bytep** rows)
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

}  // namespace

bool kglReadPNG(FILE* file, kglImage& image)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, IgnoreWarning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    png_bytep* rows = nullptr;
    bool read = false;
    if (info) {
        png_init_io(png, file);
        read = ReadRows(png, info, image, &rows);
    }
    std::free(rows);
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    return read;
}
