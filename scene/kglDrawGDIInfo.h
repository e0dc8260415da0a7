// Drawing onto a 2D page: the drawing pages, printing and metafile output hand nodes and leaf
// kinds a kglDrawGDIInfo, which maps model points through its current matrix and a window to
// viewport mapping onto a page canvas. The user interface implements the canvas with GDI,
// tests with a recording canvas.
#pragma once

#include <cstdint>

#include "core/kglFastMesh.h"
#include "core/kglMatrix44.h"
#include "scene/kglFontDesc.h"

// A pen, brush or font of a page canvas; 0 is none.
using kglGdiObject = uintptr_t;

// GDI's constants as the canvas takes them.
enum : int {
    KGL_AD_COUNTERCLOCKWISE = 1,
    KGL_AD_CLOCKWISE = 2,
    KGL_TA_BOTTOM = 8,
    KGL_BK_TRANSPARENT = 1,
    KGL_LOGPIXELSX = 88,
    KGL_LOGPIXELSY = 90,
};

// A 2D output target in device units: the GDI operations the page drawing of nodes and leaf
// kinds uses, each answering as its GDI namesake does. Colours are GDI colour words
// (red | green << 8 | blue << 16).
class kglPageCanvas {
public:
    virtual int MoveTo(int x, int y) = 0;
    virtual int LineTo(int x, int y) = 0;
    virtual kglGdiObject CreatePen(int width, uint32_t colour) = 0;  // solid
    virtual kglGdiObject CreateSolidBrush(uint32_t colour) = 0;
    virtual kglGdiObject CreateFontIndirect(const kglLogFont& font) = 0;
    // The object of the same sort it replaces; 0 on failure.
    virtual kglGdiObject SelectObject(kglGdiObject object) = 0;
    virtual int DeleteObject(kglGdiObject object) = 0;
    // n points, x and y interleaved; filled with the brush, outlined with the pen.
    virtual int Polygon(const int* points, int n) = 0;
    virtual int Arc(int left, int top, int right, int bottom, int xStart, int yStart, int xEnd, int yEnd) = 0;
    virtual int AngleArc(int x, int y, unsigned radius, float startDeg, float sweepDeg) = 0;
    // The previous direction, 0 on failure.
    virtual int SetArcDirection(int direction) = 0;
    virtual int GetArcDirection() = 0;
    // The previous alignment and mode.
    virtual uint32_t SetTextAlign(uint32_t align) = 0;
    virtual int SetBkMode(int mode) = 0;
    virtual int TextOut(int x, int y, const char16_t* text, int length) = 0;
    // Width and height of the text in the selected font; 0 on failure.
    virtual int GetTextExtentPoint32(const char16_t* text, int length, int* width, int* height) = 0;
    virtual int GetDeviceCaps(int index) = 0;

protected:
    ~kglPageCanvas() = default;
};

// Built on the stack by its user, who sets the canvas, matrix and mapping before drawing.
class kglDrawGDIInfo final {
public:
    // Saves the current matrix; PopMatrix restores the last saved one (nothing when none is).
    virtual void PushMatrix();
    virtual void PopMatrix();
    // Callers multiply their transforms into it with kglMatrix44::PreMultiply.
    virtual kglMatrix44* GetMatrix();
    // Current matrix, then window to viewport mapping of x and y (not truncated); z becomes 0
    // and w is kept. src and dst may be the same array.
    virtual void TransformPoints(const kglVector4* src, kglVector4* dst, unsigned n);
    // Points of three floats; the mapped point is truncated toward zero to device units.
    virtual int MoveTo(kglPageCanvas* canvas, const float* point);
    virtual int LineTo(kglPageCanvas* canvas, const float* point);
    // Two points of three floats; the LineTo answer.
    virtual int DrawLine(kglPageCanvas* canvas, const float* points);
    // n points of three floats: nothing (0) for none, a move alone (1) for one, else the last
    // LineTo answer.
    virtual int DrawPolyline(kglPageCanvas* canvas, unsigned n, const float* points);
    // The same in double precision throughout.
    virtual int DrawPolyline4(kglPageCanvas* canvas, unsigned n, const kglVector4* points);
    // From device units back to model coordinates, with w = 1.
    virtual void UnmapPoints(const kglVector4* src, kglVector4* dst, unsigned n);

    kglFastMesh<kglMatrix44> matrixStack;
    kglPageCanvas* canvas = nullptr;
    int32_t mode = 0;  // read by the leaf kinds
    kglMatrix44 matrix;  // model to page
    double windowOrgX = 0, windowOrgY = 0;
    double windowExtX = 1, windowExtY = 1;
    double viewportOrgX = 0, viewportOrgY = 0;
    double viewportExtX = 1, viewportExtY = 1;
    int32_t item = 0;  // handed on to the leaf kinds
    int32_t useObjectColor = 0;  // non-zero: leaves in their own colour, else in lineColor
    kglVector4 lineColor{0, 0, 0, 1};
    int32_t lineWidth = 0;  // pen width in device units
    kglVector4 fillColor{0, 0, 0, 1};  // arrowheads of dimensions
    int32_t fillLineWidth = 0;
    int32_t fontHeight = 8;
    int32_t fontStyle = 0;
    char16_t fontFace[32] = u"Arial";
    int32_t reserved = 0;
    // Page views let leaves keep what they computed for the view under cacheKey until its
    // viewState (the view's mapping, compared byte for byte) changes; noCache draws afresh.
    int32_t noCache = 0;
    int32_t cacheKey = 0;
    uint8_t viewState[192] = {};
    int32_t silhouetteMode = 0;  // surfaces: non-zero outlines every edge, not only sharp ones

    // The page's text font: fontHeight, fontStyle (kglFontDesc flags) and fontFace.
    kglFontDesc FontDesc() const;

private:
    double MapX(double x) const { return (x - windowOrgX) * (viewportExtX / windowExtX) + viewportOrgX; }
    double MapY(double y) const { return (y - windowOrgY) * (viewportExtY / windowExtY) + viewportOrgY; }
    // Through the mapping (and for three floats first through the current matrix), in device
    // units.
    void DevicePoint(double x, double y, int* dx, int* dy) const;
    void DevicePoint(const float* point, int* x, int* y) const;
};
