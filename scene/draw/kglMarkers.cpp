// Pixel sizes, screen axes, point markers and texts at points.
#include "scene/draw/kglMarkers.h"

#include "core/kglString.h"

#include <cmath>

namespace {

constexpr int kCircleMarkerPoints = 24;
constexpr double kScreenAxisPixels = 300;

void Segment(kglLorix& display, const kglVector4& a, const kglVector4& b)
{
    display.AddVertex(a);
    display.AddVertex(b);
}

}  // namespace

// Projects the point, shifts a copy the given pixels along window x at the same window depth,
// unprojects both and measures the distance; returns 0 if either step fails.
double kglPixelsToWorld(kglLorix& display, const kglVector4& point, unsigned pixels)
{
    kglLX_ViewXform xform;
    display.GetViewXform(xform);
    kglVector4 window[2], world[2];
    if (!display.Project(&xform, &point, window, 1))
        return 0;
    window[1] = window[0];
    window[1].x += pixels;
    if (!display.UnProject(&xform, window, world, 2))
        return 0;
    return world[0].Distance(world[1]);
}

void kglGetScreenAxes(kglLorix& display, kglVector4& up, kglVector4& right, kglVector4& normal)
{
    kglLX_ViewXform xform;
    display.GetViewXform(xform);
    double cx = xform.width / 2.0, cy = xform.height / 2.0;
    // Window points at depth 0.5: the centre, one 300 pixels to the right, and one 300 pixels less
    // in y, so up runs from the last towards the centre.
    const kglVector4 window[3] = {{cx, cy, 0.5, 1}, {cx + kScreenAxisPixels, cy, 0.5, 1}, {cx, cy - kScreenAxisPixels, 0.5, 1}};
    kglVector4 world[3];
    display.UnProject(&xform, window, world, 3);
    up = kglUnitVector(world[0] - world[2]);
    right = kglUnitVector(world[1] - world[0]);
    normal = kglVector4Cross(up, right);  // right x up
}

void kglScreenAxesForPixels(kglLorix& display, const kglVector4& point, kglVector4& x, kglVector4& y,
                            unsigned pixels)
{
    // The length comes from VLenToWLen; the view's x and y axes go back through the inverse
    // model-view as vectors, so translation is ignored, and are then normalised and scaled to that
    // length.
    double length = display.VLenToWLen(point, pixels);
    kglLX_ViewXform xform;
    display.GetViewXform(xform);
    kglMatrix44 inverse;
    xform.modelView.Invert(inverse);
    kglVector4 axes[2] = {{1, 0, 0, 1}, {0, 1, 0, 1}};
    inverse.TransformVectorsInPlace(axes, 2);
    x = kglUnitVector(axes[0]) * length;
    y = kglUnitVector(axes[1]) * length;
}

// Each arm runs from the inner to the outer length along one screen direction, giving four
// separate segments of 8 vertices; an inner of 0 starts every arm at the point.
void kglDrawCrossMarker(kglLorix& display, const kglVector4& p, unsigned outerPixels, unsigned innerPixels)
{
    kglVector4 xa, ya, xb, yb;
    kglScreenAxesForPixels(display, p, xa, ya, outerPixels);
    kglScreenAxesForPixels(display, p, xb, yb, innerPixels);
    display.BeginPrimitive(kglLX_Lines, 8);
    Segment(display, p - xb, p - xa);
    Segment(display, p + xb, p + xa);
    Segment(display, p - yb, p - ya);
    Segment(display, p + yb, p + ya);
    display.EndPrimitive();
}

void kglDrawSquareMarker(kglLorix& display, const kglVector4& p, unsigned pixels)
{
    kglVector4 x, y;
    kglScreenAxesForPixels(display, p, x, y, pixels);
    // The corners lie at p plus or minus x and y, so each side spans twice the pixels.
    display.BeginPrimitive(kglLX_LineLoop, 4);
    display.AddVertex(p + x + y);
    display.AddVertex(p + x - y);
    display.AddVertex(p - x - y);
    display.AddVertex(p - x + y);
    display.EndPrimitive();
}

void kglDrawCircleMarker(kglLorix& display, const kglVector4& p, unsigned pixels)
{
    kglVector4 x, y;
    kglScreenAxesForPixels(display, p, x, y, pixels);
    display.BeginPrimitive(kglLX_LineLoop, kCircleMarkerPoints);
    for (int i = 0; i < kCircleMarkerPoints; ++i) {
        // 24 points, 15 degrees apart, close the full 360 degrees.
        double t = kglDegreesToRadians(15.0 * i);
        display.AddVertex(p + std::cos(t) * x + std::sin(t) * y);
    }
    display.EndPrimitive();
}

void kglDrawText3D(kglLorix& display, const kglVector4& point, const char* text)
{
    // The view is read and the point projected before anything changes, so a point that cannot be
    // projected returns with the view untouched.
    if (!text)
        return;
    kglLX_ViewXform saved;
    display.GetViewXform(saved);
    kglVector4 window;
    if (!display.Project(&saved, &point, &window, 1))
        return;
    // A window-sized orthographic projection with an identity model-view puts the projected
    // position in pixels for the text.
    display.MatrixMode(kglLX_Projection);
    display.LoadIdentity();
    display.SetOrtho(0, float(saved.width), 0, float(saved.height), -1, 1);
    display.MatrixMode(kglLX_ModelView);
    display.LoadIdentity();
    std::u16string wide = kglAnsiToUtf16(text);
    display.Text(window, {1, 0, 0, 1}, {0, 1, 0, 1}, wide.c_str(), 0xFFFFFFFFu);
    display.SetViewXform(saved);
}
