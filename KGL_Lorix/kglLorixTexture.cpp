// Textures of the display object: textures made from images, their binding with the white
// material, wrap, filter and blend modes, sphere-mapped reflections and the zebra stripes.
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "KGL_Lorix/kglLorix.h"
#include "KGL_Lorix/kglLorixLibrary.h"
#include "kits/img/kglImage.h"

namespace {

// Both zebra textures are 256 by 256 RGBA, a power of two on each side.
constexpr unsigned StripeSize = 256;
constexpr uint8_t Light[4] = {192, 192, 255, 255}, Dark[4] = {0, 0, 0, 255};

GLuint NameOf(kglLX_Texture texture)
{
    // Undoes the handle encoding: a null handle gives name 0, which unbinds when passed to
    // glBindTexture.
    return GLuint(reinterpret_cast<uintptr_t>(texture));
}

unsigned PowerOfTwoAtLeast(unsigned n)
{
    // The smallest power of two not below n: 300 gives 512, 256 stays 256, and 0 or 1 give 1.
    unsigned p = 1;
    while (p < n)
        p <<= 1;
    return p;
}

// A textured surface reflects everything: full specular and emission, front and back.
void WhiteMaterial(float shininess)
{
    const GLfloat white[4] = {1, 1, 1, 1};
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, white);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, shininess);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, white);
}

// The stripes' pixels, rows from the bottom: the row stripes are light below row 128, the
// column stripes left of column 128.
std::vector<uint8_t> StripePixels(bool columns)
{
    std::vector<uint8_t> pixels(size_t(StripeSize) * StripeSize * 4);
    for (unsigned row = 0; row < StripeSize; ++row)
        for (unsigned column = 0; column < StripeSize; ++column) {
            // Only one coordinate decides: for row stripes, row 127 is light and row 128 dark,
            // whatever the column.
            bool light = (columns ? column : row) < StripeSize / 2;
            std::copy_n(light ? Light : Dark, 4, &pixels[(size_t(row) * StripeSize + column) * 4]);
        }
    return pixels;
}

GLuint StripeTexture(bool columns)
{
    // Each kind is built once and then cached in lib.zebra. Empty pixels mark a kind that still
    // needs building, and an older texture name left there is released first.
    kglLX_Library::Stripes& stripes = lib.zebra[columns ? 1 : 0];
    if (stripes.pixels.empty()) {
        stripes.pixels = StripePixels(columns);
        if (stripes.name)
            glDeleteTextures(1, &stripes.name);
        // Only a fresh build binds the texture; a cached one comes back unbound, so the caller
        // binds it.
        glGenTextures(1, &stripes.name);
        glBindTexture(GL_TEXTURE_2D, stripes.name);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, StripeSize, StripeSize, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     stripes.pixels.data());
    }
    return stripes.name;
}

}  // namespace

kglLX_Texture kglLorix::CreateTexture(const kglImage& image, unsigned maxSize, unsigned flags)
{
    // CreateTexture demands a current view; FontCreate calls MakeTexture directly so that a font
    // can be made in the master context.
    if (!CheckView())
        return nullptr;
    return MakeTexture(image, maxSize, flags);
}

kglLX_Texture kglLorix::MakeTexture(const kglImage& image, unsigned maxSize, unsigned flags)
{
    // Both tables are indexed by the image format, whose accepted range runs from RGBA to BGR: 4
    // components for RGBA and 3 each for RGB and BGR.
    static constexpr GLint components[] = {4, 3, 3};
    static constexpr GLenum formats[] = {GL_RGBA, GL_RGB, GL_BGR_EXT};
    if (image.format < kglImage_RGBA || image.format > kglImage_BGR) {
        Error(kglLX_BadEnum);
        return nullptr;
    }
    if (!image.pixels || image.width <= 0 || image.height <= 0) {
        Error(kglLX_BadArgument);
        return nullptr;
    }
    GLenum format = formats[image.format];

    // Before any view is attached the capabilities are not known yet; the context answers.
    GLint largest = GLint(caps.maxTextureSize);
    if (largest == 0)
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    // Worked example: maxSize 0 with a largest size of 4096 gives a limit of 4096, and a 300 by
    // 200 image becomes 512 by 256; maxSize 128 would clamp both sides to 128.
    unsigned limit = maxSize == 0 || maxSize > unsigned(largest) ? unsigned(largest) : maxSize;
    unsigned width = std::min(PowerOfTwoAtLeast(unsigned(image.width)), limit);
    unsigned height = std::min(PowerOfTwoAtLeast(unsigned(image.height)), limit);

    // Rows are taken as 4-byte aligned, both when the source is read and when scaled pixels are
    // written.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);

    // The upload reads width x height pixels, so a copy that could not be resized falls back
    // to filtering, and when that fails too nothing is uploaded.
    const kglImage* upload = &image;
    kglImage resized;
    if (width != unsigned(image.width) || height != unsigned(image.height)) {
        auto scale = [&] {
            return resized.Set(int32_t(width), int32_t(height), image.format) &&
                   gluScaleImage(format, image.width, image.height, GL_UNSIGNED_BYTE, image.pixels, GLint(width),
                                 GLint(height), GL_UNSIGNED_BYTE, resized.pixels) == 0;
        };
        // Flag value 1 insists on gluScaleImage; otherwise the fast resize goes first and
        // filtering is the fallback when it fails.
        bool done = (flags & 1) ? scale() : image.ResizeFast(int32_t(width), int32_t(height), resized) || scale();
        if (!done) {
            Error(kglLX_OutOfMemory);
            return nullptr;
        }
        upload = &resized;
    }

    // Earlier errors are cleared so that glGetError after the upload reports only on this upload.
    kglLX_ClearGLErrors();
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, components[image.format], GLsizei(width), GLsizei(height), 0, format,
                 GL_UNSIGNED_BYTE, upload->pixels);
    // Name 0 means no name was generated; OpenGL ignores a delete of 0, so this cleanup covers
    // both failure cases.
    if (name == 0 || glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &name);
        Error(kglLX_OutOfMemory);
        return nullptr;
    }
    Error(kglLX_OK);
    return reinterpret_cast<kglLX_Texture>(uintptr_t(name));
}

int kglLorix::SetTexture(kglLX_Texture texture)
{
    if (!CheckView())
        return 0;
    // Binding a texture also sets the white material at shininess 128 and makes the view reload
    // its uniforms; binding null only unbinds and leaves the material as it was.
    if (texture) {
        WhiteMaterial(128);
        lib.current->reloadUniforms = true;
    }
    // Each bind resets the environment to modulate, which drops a blend colour set earlier with
    // SetTextureBlend.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glBindTexture(GL_TEXTURE_2D, NameOf(texture));
    return Error(kglLX_OK);
}

int kglLorix::DeleteTexture(kglLX_Texture texture)
{
    if (!CheckView())
        return 0;
    GLuint name = NameOf(texture);
    glDeleteTextures(1, &name);
    return Error(kglLX_OK);
}

int kglLorix::SetTextureAddressMode(kglLX_TexAddr s, kglLX_TexAddr t)
{
    if (!CheckView())
        return 0;
    const std::pair<GLenum, kglLX_TexAddr> axes[] = {{GL_TEXTURE_WRAP_S, s}, {GL_TEXTURE_WRAP_T, t}};
    // The axes are checked in order, so a bad t after a good s leaves the s wrap already applied
    // and still returns BadEnum; the filters below behave the same way.
    for (auto [axis, mode] : axes) {
        if (mode != kglLX_TexRepeat && mode != kglLX_TexClamp)
            return Error(kglLX_BadEnum);
        glTexParameteri(GL_TEXTURE_2D, axis, mode == kglLX_TexRepeat ? GL_REPEAT : GL_CLAMP);
    }
    return Error(kglLX_OK);
}

int kglLorix::SetTextureFiltering(kglLX_TexFilter minification, kglLX_TexFilter magnification)
{
    if (!CheckView())
        return 0;
    const std::pair<GLenum, kglLX_TexFilter> filters[] = {{GL_TEXTURE_MIN_FILTER, minification},
                                                          {GL_TEXTURE_MAG_FILTER, magnification}};
    for (auto [which, filter] : filters) {
        if (filter != kglLX_TexNearest && filter != kglLX_TexLinear)
            return Error(kglLX_BadEnum);
        glTexParameteri(GL_TEXTURE_2D, which, filter == kglLX_TexNearest ? GL_NEAREST : GL_LINEAR);
    }
    return Error(kglLX_OK);
}

int kglLorix::SetTexturePerspective(int on)
{
    if (!CheckView())
        return 0;
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, on ? GL_NICEST : GL_DONT_CARE);
    return Error(kglLX_OK);
}

int kglLorix::SetTextureBlend(const kglVector4* colour)
{
    if (!CheckView())
        return 0;
    // A colour switches to GL_BLEND with that constant colour; null goes back to modulate.
    if (colour) {
        const GLfloat c[4] = {GLfloat(colour->x), GLfloat(colour->y), GLfloat(colour->z), GLfloat(colour->w)};
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_BLEND);
        glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, c);
    } else {
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    }
    return Error(kglLX_OK);
}

void kglLorix::SphereMapping(bool on)
{
    if (on) {
        glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
        glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
        glEnable(GL_TEXTURE_GEN_S);
        glEnable(GL_TEXTURE_GEN_T);
        return;
    }
    // Turning sphere mapping off also loads the identity into the texture matrix, which removes
    // the zebra scale, and ends in model-view mode; lib.current->matrixMode is updated so the
    // tracked mode matches OpenGL.
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    lib.current->matrixMode = kglLX_ModelView;
}

int kglLorix::SetTextureEnvironmentMode(kglLX_EnvMode mode, const kglMatrix44*, const kglVector4*,
                                        const kglVector4*, int, const kglMatrix44*)
{
    // Only the mode is used, and any non-zero mode means sphere mapping; the remaining arguments
    // are ignored.
    return EnableCameraEnvironmentMode(mode != kglLX_EnvOff);
}

int kglLorix::EnableCameraEnvironmentMode(int on)
{
    if (!CheckView())
        return 0;
    SphereMapping(on != 0);
    return Error(kglLX_OK);
}

// Every call with stripes scales the texture matrix again: callers reset it with mode 0
// between frames.
int kglLorix::SetCameraZebraMode(kglLX_Zebra mode)
{
    if (!CheckView())
        return 0;
    if (mode == kglLX_ZebraOff) {
        // Zebra off removes sphere mapping together with the texture scale, unbinds the stripes
        // and disables texturing.
        SphereMapping(false);
        glBindTexture(GL_TEXTURE_2D, 0);
        glDisable(GL_TEXTURE_2D);
        return Error(kglLX_OK);
    }
    GLuint stripes = StripeTexture(mode == kglLX_ZebraColumns);
    // The stripes use shininess 100, against 128 for ordinary textures; the reload flag makes the
    // view pick up the changed material.
    WhiteMaterial(100);
    lib.current->reloadUniforms = true;
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glBindTexture(GL_TEXTURE_2D, stripes);
    // Repeat wrap and linear filtering go to the bound stripes texture, so the scaled coordinates
    // below tile the stripes instead of clamping at the edge.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glEnable(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    SphereMapping(true);
    glMatrixMode(GL_TEXTURE);
    // The sphere-map coordinates are multiplied by 10 in s and t, so the stripes repeat ten times;
    // a second call without mode 0 in between multiplies again, to 100.
    glScalef(10, 10, 1);
    glMatrixMode(GL_MODELVIEW);
    // The tracked matrix mode is brought in line with the glMatrixMode call just made.
    lib.current->matrixMode = kglLX_ModelView;
    return Error(kglLX_OK);
}
