// Arcs placed by a frame and straight segments, written into curve descriptions.
#include "tools/curves/kglArcCurves.h"

#include <algorithm>
#include <cmath>

#include "core/kglMatrix44.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "nurbs/kglNURBS.h"
#include "tools/curves/kglCurveTool.h"

namespace {

constexpr int32_t kArcPointLimit = 1000;

}  // namespace

uint32_t kglArcPointCount(const int32_t (&representation)[2], int32_t count)
{
    // A nonzero first item asks for 0, the exact form. Otherwise the count is clamped to 0..1000,
    // so 1500 gives 1000 and -3 gives 0.
    return representation[0] ? 0 : uint32_t(std::clamp(count, 0, kArcPointLimit));
}

bool kglArcIntoDesc(kglLKLD_NurbsCurveDesc& desc, double start, double end, double radius, uint32_t count,
                    bool closed, const kglMatrix44& place)
{
    desc.Clear();
    // Equal angles that close the curve mean the whole circle from the start, never a curve
    // collapsed onto one point.
    if (closed)
        end = start + 360;
    kglNURBS arc;
    arc.Attach(&desc.mshPoints, &desc.mshKnots, 3, 1, nullptr, 0);
    // All 16 entries of place are checked, so a frame that is not finite empties desc instead of
    // producing points that are not finite.
    const bool finite = std::isfinite(start) && std::isfinite(end) && std::isfinite(radius) &&
                        std::all_of(place.m, place.m + 16, [](double v) { return std::isfinite(v); });
    if (!finite || !arc.SetArc(start, end, radius, count, closed) || !kglClearPointFlags(desc)) {
        desc.Clear();
        return false;
    }
    // SetArc builds the points about the origin; they are carried into place only afterwards.
    place.TransformPointsInPlace(desc.mshPoints.GetItems(), desc.mshPoints.GetCount());
    desc.nOrder = int32_t(arc.GetUOrder());
    desc.nFlags = closed ? NURBS_DESC_PERIODIC : 0;
    return true;
}

bool kglLineIntoDesc(kglLKLD_NurbsCurveDesc& desc, const kglVector4& a, const kglVector4& b)
{
    desc.Clear();
    // With two points and order 2, these knots give a single linear span from a to b.
    const double knots[4] = {0, 0, 1, 1};
    if (!desc.mshPoints.Append({a.x, a.y, a.z, 1}) || !desc.mshPoints.Append({b.x, b.y, b.z, 1}) ||
        !desc.mshKnots.SetFrom(knots, 4) || !kglClearPointFlags(desc)) {
        desc.Clear();
        return false;
    }
    desc.nOrder = 2;
    desc.nFlags = 0;
    return true;
}
