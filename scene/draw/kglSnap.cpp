// The snapping engine's defaults and its snapping operations, and the object snap of a leaf.
#include "scene/draw/kglSnap.h"

#include "core/kglLinePlane.h"
#include "scene/kglLeaf.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// The kernel message that snaps a point onto the leaf's object along a line.
constexpr uint32_t kKernelSnapAlongLine = 42;

}  // namespace

void kglSnap::Init()
{
    // Colours are given in 0 to 255; the loop below divides them into 0 to 1 and gives every level
    // alpha 0.2.
    static const struct
    {
        double spacing;
        int32_t style;
        double r, g, b;
    } defaults[kglGridLevels] = {
        {0.1, GRID_STYLE_POINTS, 140, 130, 190},
        {1.0, GRID_STYLE_LINES, 150, 150, 150},
        {5.0, GRID_STYLE_CROSSES, 105, 105, 105},
        {10.0, GRID_STYLE_LINES, 55, 55, 75},
    };
    for (int i = 0; i < kglGridLevels; i++) {
        const auto& d = defaults[i];
        // Resetting the whole level restores origin and the show flag to the header defaults
        // before the other fields are filled.
        levels[i] = kglGridLevel();
        levels[i].spacing = {d.spacing, d.spacing, d.spacing, 1};
        levels[i].style = d.style;
        levels[i].color = {d.r / 255, d.g / 255, d.b / 255, 0.2};
    }
    // These match the header's initialisers, so calling Init again returns the engine to its
    // starting state, with only step A snapping on.
    currentLevel = 0;
    stepC = 0.1;
    stepA = 5.0;
    stepB = 0.1;
    flags = SNAP_STEP_A;
}

double kglSnapToStep(double v, double step, double origin)
{
    // The magnitude is what counts: a negative step snaps like its positive twin.
    double s = std::fabs(step);
    // The negated test also rejects a NaN step. A step under 0.001, or a NaN or infinite value,
    // returns v unchanged.
    if (!(s >= 0.001) || !std::isfinite(v)) return v;
    // fmod keeps the sign of v - origin. With step 5 and origin 0: v 7.3 gives a 2.3, under 2.5,
    // so the result is 5. v 8 gives a 3, so the result is 8 + 5 - 3 = 10. v -8 gives a -3, so the
    // result is -8 - 5 + 3 = -10.
    double a = std::fmod(v - origin, s);
    if (s / 2 > std::fabs(a)) return v - a;
    return a < 0 ? v - s - a : v + s - a;
}

void kglSnap::SnapToGrid(double* x, double* y, double* z)
{
    // Does nothing while grid snapping is off or the level index is outside 0 to 3. A null pointer
    // leaves that axis out.
    if (!(flags & SNAP_GRID) || currentLevel < 0 || currentLevel >= kglGridLevels) return;
    const kglGridLevel& level = levels[currentLevel];
    if (x) *x = kglSnapToStep(*x, level.spacing.x, level.origin.x);
    if (y) *y = kglSnapToStep(*y, level.spacing.y, level.origin.y);
    if (z) *z = kglSnapToStep(*z, level.spacing.z, level.origin.z);
}

void kglSnap::SnapStepA(double* value)
{
    if ((flags & SNAP_STEP_A) && value) *value = kglSnapToStep(*value, stepA, 0);
}

void kglSnap::SnapStepB(double* value)
{
    if ((flags & SNAP_STEP_B) && value) *value = kglSnapToStep(*value, stepB, 0);
}

void kglSnap::SnapStepC(double* value)
{
    if ((flags & SNAP_STEP_C) && value) *value = kglSnapToStep(*value, stepC, 0);
}

int32_t kglSnap::FindPointAtPixel(int32_t x, int32_t y, kglVector4* point)
{
    // The world and screen lists are read in step, and only the shorter length is searched, so
    // neither list is indexed past its end.
    uint32_t n = std::min(points.GetCount(), screenPoints.GetCount());
    for (uint32_t i = 0; i < n; i++) {
        const kglPointInt& s = screenPoints[i];
        // The differences are taken in int64, so pixels clamped to the int32 limits cannot
        // overflow. The test is a 31-pixel square, and the first match in list order wins, not the
        // nearest.
        if (std::abs(int64_t(s.x) - x) < 16 && std::abs(int64_t(s.y) - y) < 16) {
            if (point) point->Set(points[i].x, points[i].y, points[i].z);
            return 1;
        }
    }
    return 0;
}

int32_t kglSnap::SnapToSegment(const kglVector2& screen, const kglVector4* pickLine, kglVector4* point,
                               kglVector4* start)
{
    uint32_t n = std::min(segments.GetCount(), screenSegments.GetCount());
    // At least one pair is needed. An odd trailing entry is never read, because the loop requires
    // i + 1 < n.
    if (!(flags & SNAP_SEGMENTS) || n < 2 || !pickLine || !point) return 0;
    // Screen distances of 1024 pixels or more never qualify.
    double best = 1024;
    uint32_t found = n;
    for (uint32_t i = 0; i + 1 < n; i += 2) {
        kglVector2 origin = screenSegments[i];
        kglVector2 dir = screenSegments[i + 1] - origin;
        kglVector2 foot;
        kglProjectPointOnLine2D(&origin, &dir, &screen, &foot, nullptr);
        double distance = std::sqrt(kglVector2LengthSq(foot - screen));
        if (distance < best) {
            best = distance;
            found = i;
        }
    }
    if (found == n) return 0;
    // The segment as a line: its start point and the direction to its end, the same layout as the
    // pick line.
    const kglVector4 line[2] = {segments[found], segments[found + 1] - segments[found]};
    // A squared cross product below 1e-24 counts as parallel, where no single nearest point
    // exists. In that case the function returns 0 and leaves point untouched.
    if (kglVec3LengthSq(kglVector4Cross(line[1], pickLine[1])) < 1e-24) return 0;
    kglVector4 nearest;
    // nearest receives the point on the segment's line, the first argument, that lies closest to
    // the pick line.
    kglIntersectLines3D(line, pickLine, &nearest, nullptr, nullptr, nullptr);
    point->Set(nearest.x, nearest.y, nearest.z);
    if (start) *start = segments[found];
    return 1;
}

int32_t kglSnapPixel(double v)
{
    // Values beyond int32 clamp to its limits, and NaN maps to the minimum. For example, 3e10
    // gives 2147483647 and -7.9 truncates to -7.
    constexpr double lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
    if (std::isnan(v))
        return std::numeric_limits<int32_t>::min();
    return int32_t(std::clamp(std::trunc(v), lo, hi));
}

bool kglSnapOntoObject(kglLeaf* leaf, const kglVector4 line[2], kglVector4& point)
{
    kglVector4 on;
    // The line and the output's address travel to the kernel as integers. A null leaf or a zero
    // answer returns false before point is written.
    if (!leaf || !leaf->SendKernel(kKernelSnapAlongLine, intptr_t(line), intptr_t(&on)))
        return false;
    point = {on.x, on.y, on.z, 1};
    return true;
}
