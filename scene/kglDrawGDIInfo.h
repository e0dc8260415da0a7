// Drawing onto a 2D page: the drawing pages, printing and metafile output hand nodes and leaf
// kinds a kglDrawGDIInfo, which maps model points through its current matrix and a window to
// viewport mapping onto a page canvas. The user interface implements the canvas with GDI,
// tests with a recording canvas.
#pragma once

#include <cstdint>

#include "core/kglFastMesh.h"
#include "core/kglMatrix44.h"

// A 2D output target in device units (GDI's MoveToEx and LineTo, and what later drawing needs).
class kglPageCanvas {
public:
    virtual int MoveTo(int x, int y) = 0;
    virtual int LineTo(int x, int y) = 0;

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

private:
    double MapX(double x) const { return (x - windowOrgX) * (viewportExtX / windowExtX) + viewportOrgX; }
    double MapY(double y) const { return (y - windowOrgY) * (viewportExtY / windowExtY) + viewportOrgY; }
    // Through the mapping (and for three floats first through the current matrix), in device
    // units.
    void DevicePoint(double x, double y, int* dx, int* dy) const;
    void DevicePoint(const float* point, int* x, int* y) const;
};
