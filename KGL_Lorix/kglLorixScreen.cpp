// Drawing in window terms: the drag rectangle, circles and arcs, bitmaps and images at a
// raster position.
#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "KGL_Lorix/kglLorix.h"
#include "KGL_Lorix/kglLorixLibrary.h"
#include "kits/img/kglImage.h"

namespace {

// The same 256 vertices are used whatever the radius.
constexpr int CircleVertices = 256;
// More arc vertices than this show nothing more; the cap keeps absurd angles from hanging.
constexpr double MaxArcVertices = 65536;

// Fills the RGBA copy of the chosen columns of an image; alpha below 1 scales every alpha.
void CopyAsRGBA(const kglImage& image, int32_t firstColumn, int32_t columns, float alpha, uint8_t* out)
{
    // Rows are packed with exactly columns pixels each, 4 bytes per pixel. An alpha of 0.5 turns
    // 255 into 127.
    for (int32_t row = 0; row < image.height; ++row)
        for (int32_t c = 0; c < columns; ++c, out += 4) {
            const uint8_t* p = image.GetPixelPtr(firstColumn + c, row);
            switch (image.format) {
            case kglImage_RGBA: std::copy_n(p, 4, out); break;
            case kglImage_RGB: out[0] = p[0], out[1] = p[1], out[2] = p[2], out[3] = 255; break;
            case kglImage_BGR: out[0] = p[2], out[1] = p[1], out[2] = p[0], out[3] = 255; break;
            }
            if (alpha < 1)
                out[3] = uint8_t(out[3] * alpha);
        }
}

}  // namespace

int kglLorix::DrawDragRect(int x0, int y0, int x1, int y1)
{
    if (!CheckView())
        return 0;
    // The saved matrices and viewport come from OpenGL. After drawing, SetViewXform puts them back
    // in both OpenGL and the tracked copies, which the calls below change too. Neither matrix
    // stack is pushed.
    kglLX_ViewXform saved;
    GetViewXform(saved);
    UnbindShader();
    kglLX_View& view = *lib.current;
    MatrixMode(kglLX_Projection);
    LoadIdentity();
    // Bottom is the height and top is 0, so y grows downward and 0,0 is the window's top-left
    // corner.
    SetOrtho(0, float(view.width), float(view.height), 0, -1, 1);
    MatrixMode(kglLX_ModelView);
    LoadIdentity();

    glPushAttrib(GL_CURRENT_BIT | GL_ENABLE_BIT | GL_LINE_BIT | GL_COLOR_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    if (QueryExtensionsDisabled(kglLX_NoSavedBuffer)) {
        // Without a saved buffer to restore from, drawing it again takes it away.
        glEnable(GL_COLOR_LOGIC_OP);
        // Drawing the same outline a second time restores every pixel it changed.
        glLogicOp(GL_XOR);
        glColor3f(1.0f, 0.75f, 0.5f);
    } else {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glColor4f(0, 0, 0, 0.1f);
        glBegin(GL_TRIANGLE_FAN);
        glVertex2i(x0, y0);
        glVertex2i(x1, y0);
        glVertex2i(x1, y1);
        glVertex2i(x0, y1);
        glEnd();
        glDisable(GL_BLEND);
        glColor3f(0, 0.5f, 1.0f);
    }
    float widthSent = view.lineWidthSent;
    // Width 1 is set directly, bypassing ApplyLineWidth and its record.
    glLineWidth(1);
    glBegin(GL_LINE_LOOP);
    glVertex2i(x0, y0);
    glVertex2i(x1, y0);
    glVertex2i(x1, y1);
    glVertex2i(x0, y1);
    glEnd();
    glPopAttrib();  // OpenGL's line width is back at widthSent
    view.lineWidthSent = widthSent;
    SetViewXform(saved);
    return Error(kglLX_OK);
}

int kglLorix::DrawCircle(double radius, const kglVector4& centre)
{
    if (!CheckView())
        return 0;
    EmitNameMarker();
    ApplyLineWidth();
    glBegin(GL_LINE_LOOP);
    for (int k = 0; k < CircleVertices; ++k) {
        // Each step is 2 pi divided by 256.
        double t = k * 2 * M_PI / CircleVertices;
        glVertex3d(centre.x + radius * std::cos(t), centre.y + radius * std::sin(t), centre.z);
    }
    glEnd();
    return Error(kglLX_OK);
}

int kglLorix::DrawArc(double startDeg, double endDeg, double radius, const kglVector4& centre)
{
    if (!CheckView())
        return 0;
    double sweep = endDeg - startDeg;
    if (!std::isfinite(sweep) || !std::isfinite(radius))
        return Error(kglLX_BadArgument);
    EmitNameMarker();
    ApplyLineWidth();
    // The vertex count is the whole degrees of the sweep times 256/360, truncated and kept between
    // 4 and MaxArcVertices. A 90 degree sweep gives 64, a 1 degree sweep gives 0 and is raised to
    // 4, and a negative sweep gives 4 with a negative step.
    double n = std::clamp(std::trunc(std::trunc(sweep) * 256 / 360), 4.0, MaxArcVertices);
    int count = int(n);
    double step = sweep / (count + 1);
    glBegin(GL_LINE_STRIP);
    // This emits count+2 vertices, and the last one sits exactly at endDeg. For 90 degrees that is
    // 66 vertices, 90/65 degrees apart.
    for (int k = 0; k <= count + 1; ++k) {
        double a = kglDegreesToRadians(k == count + 1 ? endDeg : startDeg + k * step);
        glVertex3d(centre.x + radius * std::cos(a), centre.y + radius * std::sin(a), centre.z);
    }
    glEnd();
    return Error(kglLX_OK);
}

int kglLorix::DrawBitmap(float x, float y, unsigned width, unsigned height, const uint8_t* bits, float xOrigin,
                         float yOrigin)
{
    if (!CheckView())
        return 0;
    // Null bits are accepted only for an empty bitmap.
    if (!bits && width && height)
        return Error(kglLX_BadArgument);
    glPushAttrib(GL_ENABLE_BIT);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glDisable(GL_LIGHTING);
    // Alignment 1 reads bitmap rows as tightly packed bytes. The pushed client state restores the
    // caller's alignment afterwards.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glRasterPos2f(x, y);
    // A zero move leaves the raster position where it was.
    glBitmap(GLsizei(width), GLsizei(height), xOrigin, yOrigin, 0, 0, bits);
    glPopClientAttrib();
    glPopAttrib();
    return Error(kglLX_OK);
}

int kglLorix::DrawImage(float x, float y, const kglImage& image, float alpha, unsigned frame)
{
    if (!CheckView())
        return 0;
    if (!image.pixels || image.width <= 0 || image.height <= 0)
        return Error(kglLX_BadArgument);
    if (image.format < kglImage_RGBA || image.format > kglImage_BGR)
        return Error(kglLX_BadEnum);

    // Frames lie side by side across the image. Frame k covers columns k*frameWidth up to
    // (k+1)*frameWidth, and a frame past the right edge falls back to the whole image. For
    // example, frameWidth 32 in width 128 gives frame 3 at column 96, while frame 4 draws
    // everything. The 64-bit product keeps a large frame number from wrapping.
    int32_t first = 0, columns = image.width;
    if (image.frameWidth > 0) {
        uint64_t from = uint64_t(frame) * uint64_t(image.frameWidth);
        if (from + uint64_t(image.frameWidth) <= uint64_t(image.width)) {
            first = int32_t(from);
            columns = image.frameWidth;
        }
    }
    // Only whole RGBA images at alpha exactly 1 are passed through. Any other alpha forces a copy,
    // although CopyAsRGBA changes alpha only below 1.
    bool direct = image.format == kglImage_RGBA && image.frameWidth <= 0 && alpha == 1;
    std::unique_ptr<uint8_t[]> copy;
    if (!direct) {
        copy.reset(new (std::nothrow) uint8_t[size_t(columns) * size_t(image.height) * 4]);
        if (!copy)
            return Error(kglLX_OutOfMemory);
        CopyAsRGBA(image, first, columns, alpha, copy.get());
    }

    glPushAttrib(GL_ENABLE_BIT);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glDisable(GL_LIGHTING);
    // Blending is enabled with whatever blend function is current.
    glEnable(GL_BLEND);
    // RGBA rows are always a multiple of 4 bytes, so alignment 4 adds no padding.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glRasterPos2f(x, y);
    glDrawPixels(columns, image.height, GL_RGBA, GL_UNSIGNED_BYTE, direct ? image.pixels : copy.get());
    glPopClientAttrib();
    glPopAttrib();
    return Error(kglLX_OK);
}
