// Screen-aligned drawing at 3D points: how much world a number of pixels covers, the screen's
// axes in the world, point markers (cross, square, circle) of a fixed size in pixels and texts
// at the window position of a point. All work through the display's current view transform.
#pragma once

#include "KGL_Lorix/kglLorix.h"
#include "core/kglVector.h"

// The world length that the pixels cover along the window's x at the point; 0 when the view
// cannot be inverted.
double kglPixelsToWorld(kglLorix& display, const kglVector4& point, unsigned pixels);
// Unit world directions of the screen's up and right at the view centre, and right x up.
void kglGetScreenAxes(kglLorix& display, kglVector4& up, kglVector4& right, kglVector4& normal);
// The screen's x and y directions in the world, each as long as the pixels cover at the point.
void kglScreenAxesForPixels(kglLorix& display, const kglVector4& point, kglVector4& x, kglVector4& y,
                            unsigned pixels);

// A cross of arms from inner to outer pixels out from the point (inner 0: arms meet).
void kglDrawCrossMarker(kglLorix& display, const kglVector4& point, unsigned outerPixels, unsigned innerPixels);
// A square outline reaching the pixels out from the point along each screen axis.
void kglDrawSquareMarker(kglLorix& display, const kglVector4& point, unsigned pixels);
// A circle outline of 24 points with a radius of the pixels.
void kglDrawCircleMarker(kglLorix& display, const kglVector4& point, unsigned pixels);

// A Windows-1252 text at the window position of the point, upright on the screen; the view
// transform is restored afterwards. A null text draws nothing.
void kglDrawText3D(kglLorix& display, const kglVector4& point, const char* text);
