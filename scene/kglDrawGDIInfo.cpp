// Page drawing: the matrix stack and the window to viewport mapping onto a page canvas.
#include "scene/kglDrawGDIInfo.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

void kglDrawGDIInfo::PushMatrix()
{
    // The stack holds whole matrices, so callers can multiply into the current one after a push
    // and get it back exactly with PopMatrix. kglGroup::DrawGdiMsg pushes once for each group and
    // once more for each leaf.
    matrixStack.Append(matrix);
}

void kglDrawGDIInfo::PopMatrix()
{
    uint32_t n = matrixStack.GetCount();
    // A pop with nothing saved leaves the current matrix as it is, so an unbalanced pop does no
    // harm.
    if (n == 0)
        return;
    // The last saved matrix becomes current before it is taken off the stack, so pushes and pops
    // nest.
    matrix = matrixStack[n - 1];
    matrixStack.Remove(n - 1, 1);
}

kglMatrix44* kglDrawGDIInfo::GetMatrix()
{
    return &matrix;
}

void kglDrawGDIInfo::TransformPoints(const kglVector4* src, kglVector4* dst, unsigned n)
{
    // The current matrix is applied first, then the window to viewport mapping. Example: window
    // origin 0 and extent 100, viewport origin 10 and extent 200: page x 25 becomes (25 - 0) *
    // (200 / 100) + 10 = 60.
    matrix.TransformPoints(src, dst, n);
    for (unsigned i = 0; i < n; i++) {
        dst[i].x = MapX(dst[i].x);
        dst[i].y = MapY(dst[i].y);
        dst[i].z = 0;
    }
}

namespace {

// Toward zero; a point the mapping throws beyond the int range (or a NaN) is held at its ends.
int Truncate(double v)
{
    // Written as a negated comparison so that a NaN also lands here. Example: -3e9 answers
    // INT32_MIN, and NaN answers 0 because v < 0 is false for it.
    if (!(v > INT32_MIN))
        return v < 0 ? INT32_MIN : 0;
    // Example: 3e9 answers INT32_MAX, and -2.7 answers int(-2.7) = -2.
    return v < INT32_MAX ? int(v) : INT32_MAX;
}

}  // namespace

void kglDrawGDIInfo::DevicePoint(double x, double y, int* dx, int* dy) const
{
    *dx = Truncate(MapX(x));
    *dy = Truncate(MapY(y));
}

// x and y go to single precision before the mapping, as the pages have always been drawn.
void kglDrawGDIInfo::DevicePoint(const float* point, int* x, int* y) const
{
    float p[3];
    // Transformed in float by TransformPoints3, then mapped in double by the other overload.
    matrix.TransformPoints3(point, p, 1);
    DevicePoint(p[0], p[1], x, y);
}

int kglDrawGDIInfo::MoveTo(kglPageCanvas* target, const float* point)
{
    int x, y;
    DevicePoint(point, &x, &y);
    return target->MoveTo(x, y);
}

int kglDrawGDIInfo::LineTo(kglPageCanvas* target, const float* point)
{
    int x, y;
    DevicePoint(point, &x, &y);
    return target->LineTo(x, y);
}

int kglDrawGDIInfo::DrawLine(kglPageCanvas* target, const float* points)
{
    // MoveTo's answer is dropped; only LineTo's answer comes back.
    MoveTo(target, points);
    return LineTo(target, points + 3);
}

int kglDrawGDIInfo::DrawPolyline(kglPageCanvas* target, unsigned n, const float* points)
{
    if (n == 0)
        return 0;
    MoveTo(target, points);
    // One point: the loop is skipped, and 1 is answered whatever MoveTo answered.
    int result = 1;
    for (unsigned i = 1; i < n; i++)
        result = LineTo(target, points + 3 * i);
    return result;
}

int kglDrawGDIInfo::DrawPolyline4(kglPageCanvas* target, unsigned n, const kglVector4* points)
{
    if (n == 0)
        return 0;
    // Keeps each point in double through the matrix, where the three-float path goes through
    // float.
    auto device = [&](const kglVector4& p, int* x, int* y) {
        kglVector4 q;
        matrix.TransformPoints(&p, &q, 1);
        DevicePoint(q.x, q.y, x, y);
    };
    int x, y;
    device(points[0], &x, &y);
    target->MoveTo(x, y);
    int result = 1;
    for (unsigned i = 1; i < n; i++) {
        device(points[i], &x, &y);
        result = target->LineTo(x, y);
    }
    return result;
}

void kglDrawGDIInfo::UnmapPoints(const kglVector4* src, kglVector4* dst, unsigned n)
{
    for (unsigned i = 0; i < n; i++) {
        // Inverts MapX and MapY. With the numbers above, device x 60 gives (60 - 10) * (100 / 200)
        // + 0 = 25.
        double x = (src[i].x - viewportOrgX) * (windowExtX / viewportExtX) + windowOrgX;
        double y = (src[i].y - viewportOrgY) * (windowExtY / viewportExtY) + windowOrgY;
        // Setting w to 1 makes the inverse matrix treat each value as a point.
        dst[i] = kglVector4(x, y, src[i].z, 1.0);
    }
    kglMatrix44 inverse;
    matrix.Invert(inverse);
    // The mapping is undone first and the matrix second, the reverse of TransformPoints' order.
    inverse.TransformPointsInPlace(dst, n);
}

kglFontDesc kglDrawGDIInfo::FontDesc() const
{
    kglFontDesc font;
    font.height = fontHeight;
    font.flags = uint32_t(fontStyle);
    std::copy(std::begin(fontFace), std::end(fontFace), font.face);
    // The copy takes all 32 characters, so a face that fills the array is still cut to 31 and
    // terminated.
    font.face[31] = 0;
    return font;
}
