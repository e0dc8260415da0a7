// JPEG files through libjpeg, decoded to RGB. Every warning of the decoder (a file cut short,
// damaged data) fails the read rather than leaving grey or broken rows in the image.
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

#include "kits/img/kglImageReaders.h"

namespace {

struct ErrorManager {
    jpeg_error_mgr base;
    jmp_buf escape;
};

[[noreturn]] void Fail(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->escape, 1);
}

void Message(j_common_ptr info, int level)
{
    if (level < 0)
        Fail(info);
}

// The decoder's errors leave through longjmp; so nothing with a destructor lives in this frame.
bool Decode(jpeg_decompress_struct& jpeg, ErrorManager& errors, FILE* file, kglImage& image)
{
    if (setjmp(errors.escape))
        return false;
    jpeg_create_decompress(&jpeg);
    jpeg_stdio_src(&jpeg, file);
    jpeg_read_header(&jpeg, TRUE);
    jpeg.out_color_space = JCS_RGB;
    if (!kglImageSizeAllowed(jpeg.image_width, jpeg.image_height, kglImage_RGB))
        return false;
    jpeg_start_decompress(&jpeg);
    if (jpeg.output_components != 3 ||
        !image.Set(int32_t(jpeg.output_width), int32_t(jpeg.output_height), kglImage_RGB))
        return false;
    while (jpeg.output_scanline < jpeg.output_height) {
        JSAMPROW row = image.GetPixelPtr(0, int32_t(jpeg.output_height - 1 - jpeg.output_scanline));
        jpeg_read_scanlines(&jpeg, &row, 1);
    }
    jpeg_finish_decompress(&jpeg);
    return true;
}

}  // namespace

bool kglReadJPEG(FILE* file, kglImage& image)
{
    jpeg_decompress_struct jpeg{};
    ErrorManager errors;
    jpeg.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = Fail;
    errors.base.emit_message = Message;
    bool read = Decode(jpeg, errors, file, image);
    jpeg_destroy_decompress(&jpeg);
    return read;
}
