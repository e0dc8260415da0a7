// Arithmetic of the axis triad in a view's lower-left corner: the axis directions as the camera
// sees them, the highlighted axis, the plane quad, the corner and lock-sign rectangles and the
// window pixels of the axis ends.
#pragma once

#include "UI/WindowLib/calc/wlGeometry.h"
#include "core/kglMatrix44.h"
#include "core/kglVector.h"

// Pixels from the client's left and bottom edges to the triad's origin; axis length and the
// distance of the letters from the origin.
inline constexpr int kViewTriadOffset = 30;
inline constexpr double kViewTriadAxisLength = 20;
inline constexpr double kViewTriadLetterDistance = 25;

struct ViewTriadAxes {
    kglVector4 point[4];  // origin, then the unit directions of x, y and z in eye space
    double len2[3];       // squared length of each direction on the screen plane
    kglVector2 end2D[3];  // axis ends in triad pixels
};

// The axes of the frame (the identity, or the work plane of a perspective view) under the
// model-view matrix.
ViewTriadAxes ViewComputeTriadAxes(const kglMatrix44& frame, const kglMatrix44& modelView);

// The axis pointing most towards or away from the viewer.
int ViewTriadAxis(const double len2[3]);

// An axis's letter is drawn only when its direction shows on the screen.
bool ViewTriadLetterShown(const kglVector4& direction);

// The triad corner and the lock sign in client pixels.
wlRect ViewTriadInnerRect(const wlRect& client);
wlRect ViewTriadLockRect(const wlRect& client);

// The triad axis (0-2) whose line from the triad's origin (pixels[0]) through its end
// (pixels[1 + axis]) passes within 4 pixels of the cursor ahead of the origin, the nearest
// (the first on ties); -1 none.
int ViewTriadAxisUnder(const wlPoint pixels[4], wlPoint cursor);

// A point of triad space (origin at the triad's, y up) in client pixels with y down.
wlPoint ViewTriadPixel(const kglVector2& p, const wlRect& client);

// The corners of the quad spanned by the two axes other than the given one: u + v, u - v,
// -u - v, -u + v.
void ViewBuildPlaneQuad(const kglVector2 end2D[3], int axis, kglVector2 corners[4]);

// The highlight of a hovered triad plane fades in over this many milliseconds.
inline constexpr double kViewTriadFadeMs = 200;

struct ViewTriadFade {
    float outline, fill;  // alphas of the plane's outline and fill
};

// The alphas of the highlight the given milliseconds after it started fading in: rising in
// proportion up to full strength (outline 0.8, fill 0.3) and held there; before the start, none.
ViewTriadFade ViewTriadFadeAt(double elapsedMs);
