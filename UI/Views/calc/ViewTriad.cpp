// Arithmetic of the axis triad.
#include "UI/Views/calc/ViewTriad.h"

#include <cmath>

#include "core/kglLinePlane.h"

ViewTriadAxes ViewComputeTriadAxes(const kglMatrix44& frame, const kglMatrix44& modelView)
{
    ViewTriadAxes t;
    // The origin and the three unit axis ends go through the frame and then the model-view, so
    // their differences are the axes in eye space.
    t.point[0] = kglVector4(0, 0, 0);
    t.point[1] = kglVector4(1, 0, 0);
    t.point[2] = kglVector4(0, 1, 0);
    t.point[3] = kglVector4(0, 0, 1);
    frame.TransformPointsInPlace(t.point, 4);
    modelView.TransformPointsInPlace(t.point, 4);
    for (int i = 0; i < 3; ++i) {
        kglVector4 d = t.point[i + 1] - t.point[0];
        // Normalizing after the transform drops any scale in the matrices. The x and y parts are
        // the axis's screen projection, near zero for an axis pointing at the viewer.
        d.Normalize();
        t.point[i + 1] = d;
        t.len2[i] = d.x * d.x + d.y * d.y;
        t.end2D[i] = kglVector2(kViewTriadAxisLength * d.x, kViewTriadAxisLength * d.y);
    }
    return t;
}

int ViewTriadAxis(const double len[3])
{
    // Returns the index of the smallest value, the axis closest to the line of sight. {0.9, 0.2,
    // 0.5} gives 1.
    if (len[1] > len[0])
        return len[0] > len[2] ? 2 : 0;
    return len[1] > len[2] ? 2 : 1;
}

bool ViewTriadLetterShown(const kglVector4& d) { return std::fabs(d.x) + std::fabs(d.y) > 1e-7; }

wlRect ViewTriadInnerRect(const wlRect& c) { return {c.left, c.bottom - 60, c.left + 60, c.bottom}; }

wlRect ViewTriadLockRect(const wlRect& c) { return {c.left + 55, c.bottom - 67, c.left + 66, c.bottom - 55}; }

wlPoint ViewTriadPixel(const kglVector2& p, const wlRect& c)
{
    // Adds the 30-pixel offset and flips y. Triad point (20, 10) in a client with left 0 and
    // bottom 300 lands at (50, 260).
    return {int(c.left + kViewTriadOffset + p.x), int(c.bottom - (kViewTriadOffset + p.y))};
}

void ViewBuildPlaneQuad(const kglVector2 end2D[3], int axis, kglVector2 corners[4])
{
    // u and v are the other two axes in ascending order; axis 1, for example, uses 0 and 2.
    const kglVector2 u = end2D[axis == 0 ? 1 : 0];
    const kglVector2 v = end2D[axis == 2 ? 1 : 2];
    corners[0] = u + v;
    corners[1] = u - v;
    corners[2] = -u - v;
    corners[3] = -u + v;
}

int ViewTriadAxisUnder(const wlPoint pixels[4], wlPoint cursor)
{
    int best = -1;
    double bestDistance = 0;
    const kglVector2 origin(pixels[0].x, pixels[0].y), p(cursor.x, cursor.y);
    for (int i = 0; i < 3; ++i) {
        const kglVector2 direction(pixels[i + 1].x - origin.x, pixels[i + 1].y - origin.y);
        kglVector2 foot;
        double t = 0;
        kglProjectPointOnLine2D(&origin, &direction, &p, &foot, &t);
        const double distance = foot.Distance(p);
        // t > 0 keeps the half-line ahead of the origin, and the strict comparison keeps the first
        // of equally near axes.
        if (t > 0 && distance <= 4 && (best == -1 || distance < bestDistance)) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

ViewTriadFade ViewTriadFadeAt(double elapsedMs)
{
    // Written so that NaN gives no highlight rather than passing through the clamp.
    const double k = elapsedMs >= kViewTriadFadeMs ? 1.0 : elapsedMs > 0 ? elapsedMs / kViewTriadFadeMs : 0.0;
    // At 100 ms k is 0.5, giving outline 0.4 and fill 0.15.
    return {float(0.8 * k), float(0.3 * k)};
}
