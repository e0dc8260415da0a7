// The cap builder: the loop's control points, the least-squares plane test, the planar patch in
// the plane's frame with the loop mapped into its parameter square as trims, and the dome rows.
#include "tools/surfaces/kglBuildCapSurfaces.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/kglMatrix44.h"
#include "leaves/kglNurbsKernel.h"
#include "nurbs/kglGeomUtil.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "nurbs/kglNCurve.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglMain.h"
#include "scene/kglNode.h"

namespace {

// kCapDomeRise places the second dome row that share of the way from each curve point to the
// centre when the cap is not pointed. The two pulls set how far the third row sits from the
// centre's axis. kCapMargin widens the planar patch's box by that share of its width and height on
// each side.
constexpr double kCapDomeRise = 0.3, kCapPointedPull = 0.7, kCapFlatPull = 0.3, kCapMargin = 0.1;
// Joins between the planar patch's trims are sought in the patch's unit parameter square, not in
// model units.
constexpr double kCapTrimJoinTolerance = 1e-6;
// A frame axis from a cross product shorter than this (squared) is taken from the next axis.
constexpr double kCapShortAxis = 1e-7;
// Entity added, as the leaf's stream notification carries it.
constexpr int32_t kCapEntityAdded = 2;

// The loop's curves in walking order, each curve as it is stored.
std::vector<kglLKLD_NurbsCurveDesc*> CapLoopCurves(kglLKLD_NurbsCurve& curves, kglLKLD_NurbsCurveLoops& loops,
                                                uint32_t loop)
{
    std::vector<kglLKLD_NurbsCurveDesc*> out;
    const uint32_t first = loops.LoopStart(loop);
    for (uint32_t e = first; e < first + loops.mshLoopSizes[loop]; e++)
        out.push_back(curves.GetDesc(int(loops.mshLoopCurves[e])));
    return out;
}

// Per-loop values shared by the dome and planar builders. The leaf is held by reference, so a
// CapLoop must not outlive it. Mode 2 selects the pointed dome.
struct CapLoop {
    kglLeaf& leaf;
    int mode;
    kglVector4 direction;
    double distance;
    kglVector4 centre;
    double rise;  // 0.3 of the box diagonal
};

bool CapPeriodic(const kglLKLD_NurbsCurveDesc* curve)
{
    return (curve->nFlags & NURBS_DESC_PERIODIC) != 0;
}

// A dome patch per curve: the curve, a row pulled towards the centre, a row about the centre and
// the centre itself. False when an array cannot be sized.
bool CapDomePatch(const CapLoop& cap, const kglLKLD_NurbsCurveDesc& curve, kglLKLD_NurbsSurfDesc& patch)
{
    // The patch is a grid of n columns by 4 rows. Its U direction copies the curve's knots and
    // order, so row 0 reproduces the curve.
    const uint32_t n = curve.mshPoints.GetCount();
    if (!patch.mshPoints.SetCount(4 * n, 0) || !patch.mshPointFlags.SetCount(4 * n, 1) ||
        !patch.mshKnotsU.SetFrom(curve.mshKnots.GetItems(), curve.mshKnots.GetCount()) ||
        !patch.mshKnotsV.SetCount(8, 0))
        return false;
    // The third row is the centre moved back towards the point by pull times the offset across the
    // direction. For example, a point 10 units off the centre's axis gives a third row 7 units off
    // it in mode 2, and 3 units off it otherwise.
    const double pull = cap.mode == 2 ? kCapPointedPull : kCapFlatPull;
    for (uint32_t j = 0; j < n; j++) {
        const kglVector4& q = curve.mshPoints[j];
        const kglVector4 toCentre = cap.centre - q;
        const kglVector4 across = toCentre - cap.direction * kglVec3Dot(toCentre, cap.direction);
        // In mode 2 the second row rises along the direction by half the lift given to the centre
        // (distance plus rise). Row 3 is the centre for every column, so the patch closes to a
        // point at the end of V. Every row keeps the curve point's weight q.w.
        const kglVector4 rows[4] = {
            q, cap.mode == 2 ? q + cap.direction * ((cap.distance + cap.rise) / 2) : q + toCentre * kCapDomeRise,
            cap.centre - across * pull, cap.centre};
        // Points are stored row by row, U fastest: index r * n + j.
        for (uint32_t r = 0; r < 4; r++)
            patch.mshPoints[r * n + j] = {rows[r].x, rows[r].y, rows[r].z, q.w};
    }
    // V knots 0,0,0,0,1,1,1,1 make the four rows one clamped cubic span.
    for (uint32_t k = 0; k < 8; k++)
        patch.mshKnotsV[k] = k < 4 ? 0 : 1;
    patch.nOrderU = curve.nOrder;
    patch.nOrderV = 4;
    patch.nPointsU = n;
    patch.nPointsV = 4;
    // Only U can be periodic; V always runs from curve to centre.
    patch.nFlags = CapPeriodic(&curve) ? NURBS_DESC_PERIODIC_U : 0;
    return true;
}

// The trim appended to the patch and announced to the leaf.
void AddCapTrim(kglLeaf& leaf, kglLKLD_NurbsSurfDesc& patch, std::unique_ptr<kglLKLD_NurbsCurveDesc> trim)
{
    kglLKLD_NurbsCurveDesc* added = trim.get();
    // The trim's ownership passes to the patch only once Append succeeds. On failure the
    // unique_ptr deletes it and nothing is announced.
    if (!patch.lkldTrims.Append(added))
        return;
    trim.release();
    auto* data = reinterpret_cast<kglLKLD_NurbsSurf*>(leaf.SendKernel(LK_MSG_GET_DATA));
    // The entity index comes from the leaf's data, or -1 when the leaf returns no data.
    leaf.Send(NODE_MSG_NOTIFY, kCapEntityAdded, &leaf, added, data ? data->GetEntityIndex(added) : -1);
}

std::unique_ptr<kglLKLD_NurbsCurveDesc> NewCapTrim(const kglVector4* points, uint32_t count, const double* knots,
                                                uint32_t knotCount, int32_t order, int32_t flags)
{
    // A null result means an array could not be sized; the partly filled desc is freed by the
    // unique_ptr.
    auto trim = std::make_unique<kglLKLD_NurbsCurveDesc>();
    if (!trim->mshPoints.SetFrom(points, count) || !trim->mshPointFlags.SetCount(count, 1) ||
        !trim->mshKnots.SetFrom(knots, knotCount))
        return nullptr;
    trim->nOrder = order;
    trim->nFlags = flags;
    return trim;
}

// The flat patch in the plane of normal through the centre; false when the loop has no extent
// there or an array cannot be sized (nothing is left in the leaf then).
bool PlanarCapPatch(const CapLoop& cap, const std::vector<kglLKLD_NurbsCurveDesc*>& loopCurves, bool closed,
                 const std::vector<kglVector4>& points, const kglVector4& normal)
{
    // The frame's in-plane axis is perpendicular to the normal. The world X axis is used unless
    // the normal runs almost along it, in which case Y is used.
    kglVector4 x = kglVec3Cross(normal, {1, 0, 0});
    if (kglVec3LengthSq(x) < kCapShortAxis)
        x = kglVec3Cross(normal, {0, 1, 0});
    kglMatrix44 frame, toFrame;
    frame.MultiplyFrame(cap.centre, kglVec3Cross(x, normal), x);
    frame.Invert(toFrame);
    std::vector<kglVector4> mapped(points);
    // The points are taken into frame coordinates, where the loop lies in x and y; z is dropped
    // below.
    toFrame.TransformPointsInPlace(mapped.data(), unsigned(mapped.size()));
    double x0 = mapped[0].x, x1 = x0, y0 = mapped[0].y, y1 = y0;
    for (const kglVector4& p : mapped) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    const double w = x1 - x0, h = y1 - y0;
    // The negated tests also reject NaN extents.
    if (!(w > kCapShortAxis) || !(h > kCapShortAxis))
        return false;
    // For example, frame x from 2 to 12 gives w = 10, widened to 1..13. The point at 2 maps to
    // 1/12, so the loop sits inside the unit square with a margin.
    x0 -= kCapMargin * w, x1 += kCapMargin * w, y0 -= kCapMargin * h, y1 += kCapMargin * h;
    for (kglVector4& p : mapped)
        p = {(p.x - x0) / (x1 - x0), (p.y - y0) / (y1 - y0), 0, p.w};

    // The patch is created in the leaf first. It is removed again if its arrays fail, so no
    // half-built patch stays behind.
    auto* patch = reinterpret_cast<kglLKLD_NurbsSurfDesc*>(cap.leaf.SendKernel(LK_MSG_NEW_DESC, nullptr));
    if (!patch)
        return false;
    static const double lineKnots[4] = {0, 0, 1, 1};
    // The corners are ordered U fastest, matching the 2x2 bilinear patch. The frame takes them
    // back to world space.
    kglVector4 corners[4] = {{x0, y0, 0, 1}, {x1, y0, 0, 1}, {x0, y1, 0, 1}, {x1, y1, 0, 1}};
    frame.TransformPointsInPlace(corners, 4);
    if (!patch->mshPoints.SetFrom(corners, 4) || !patch->mshPointFlags.SetCount(4, 1) ||
        !patch->mshKnotsU.SetFrom(lineKnots, 4) || !patch->mshKnotsV.SetFrom(lineKnots, 4)) {
        cap.leaf.SendKernel(LK_MSG_REMOVE_DESC, patch);
        return false;
    }
    patch->nOrderU = patch->nOrderV = 2;
    patch->nPointsU = patch->nPointsV = 2;
    bool anyPeriodic = false;
    // The caller concatenated the points curve by curve in loopCurves order, so each curve's n
    // mapped points start at next. The offset advances even when a trim fails, to stay aligned for
    // later curves.
    size_t next = 0;
    for (const kglLKLD_NurbsCurveDesc* curve : loopCurves) {
        const uint32_t n = curve->mshPoints.GetCount();
        anyPeriodic = anyPeriodic || CapPeriodic(curve);
        auto trim = NewCapTrim(&mapped[next], n, curve->mshKnots.GetItems(), curve->mshKnots.GetCount(), curve->nOrder,
                            NURBS_DESC_CLOSING | (curve->nFlags & NURBS_DESC_PERIODIC));
        next += n;
        if (!trim)
            continue;
        kglNCurve form;
        form.SetFromCurveDesc(trim.get());
        form.GetCurveDesc(trim.get());
        AddCapTrim(cap.leaf, *patch, std::move(trim));
    }
    // An open loop with no periodic curve is closed by a straight trim from the last mapped point
    // back to the first.
    if (!closed && !anyPeriodic) {
        const kglVector4 ends[2] = {mapped.back(), mapped.front()};
        if (auto trim = NewCapTrim(ends, 2, lineKnots, 4, 2, NURBS_DESC_CLOSING))
            AddCapTrim(cap.leaf, *patch, std::move(trim));
    }
    patch->lkldTrims.FindJoinsDefault(kCapTrimJoinTolerance);
    return true;
}

}  // namespace

int kglBuildCapSurfaces(kglLKLD_NurbsCurve& curves, kglLKLD_NurbsCurveLoops& loops, int mode, const double* direction,
                        double distance, kglLeaf& leaf)
{
    const double tolerance = kglGetMain()->GetTolerance();
    const kglVector4 up{direction[0], direction[1], direction[2], 1};
    // Domes are held here and handed to the leaf only after all loops, so planar caps reach the
    // leaf before any dome.
    std::vector<std::unique_ptr<kglLKLD_NurbsSurfDesc>> domes;
    for (uint32_t loop = 0; loop < loops.mshLoopSizes.GetCount(); loop++) {
        const std::vector<kglLKLD_NurbsCurveDesc*> loopCurves = CapLoopCurves(curves, loops, loop);
        std::vector<kglVector4> points;
        // The concatenation order is the order PlanarCapPatch relies on when slicing mapped points
        // per curve.
        for (const kglLKLD_NurbsCurveDesc* curve : loopCurves)
            points.insert(points.end(), curve->mshPoints.begin(), curve->mshPoints.end());
        if (points.empty())
            continue;
        kglVector4 low = points[0], high = points[0];
        for (const kglVector4& p : points) {
            low = kglVector4Min(low, p);
            high = kglVector4Max(high, p);
        }
        // For example, a box from (0,0,0) to (4,3,0) has diagonal 5, giving rise 1.5 and a centre
        // at (2,1.5,0) plus distance times the direction.
        CapLoop cap{leaf, mode, up, distance, (low + high) / 2 + up * distance, 0.3 * low.Distance(high)};
        bool dome = mode == 2;
        if (dome) {
            cap.centre += up * cap.rise;
        } else {
            // The fallback plane is z = centre.z. It is used when the least-squares fit reports an
            // error in its low 16 bits.
            double a = 0, b = 0, c = 1, d = -cap.centre.z;
            if ((kgl_G_lsqpln(points.data(), int(points.size()) - 1, &a, &b, &c, &d) & 0xffff) != 0)
                a = 0, b = 0, c = 1, d = -cap.centre.z;
            const kglVector4 normal{a, b, c, 1};
            auto off = [&](const kglVector4& p) { return std::abs(kglVec3Dot(normal, p) + d) > tolerance; };
            // The centre is part of the test, so a distance that lifts the centre off the fitted
            // plane turns even a flat loop into a dome.
            dome = off(cap.centre) || std::any_of(points.begin(), points.end(), off);
            // A flat loop without extent gets no cap, nor a dome.
            if (!dome) {
                // Whether the planar patch was made or not, the loop is done.
                PlanarCapPatch(cap, loopCurves, loops.mshLoopClosed[loop] != 0, points, normal);
                continue;
            }
        }
        // A dome is skipped when all points coincide or the diagonal is NaN.
        if (!(low.Distance(high) > 0))
            continue;
        for (const kglLKLD_NurbsCurveDesc* curve : loopCurves) {
            auto patch = std::make_unique<kglLKLD_NurbsSurfDesc>();
            // Curves without points, and patches whose arrays cannot be sized, add no dome patch.
            if (curve->mshPoints.GetCount() > 0 && CapDomePatch(cap, *curve, *patch))
                domes.push_back(std::move(patch));
        }
    }
    for (const auto& patch : domes)
        leaf.SendKernel(LK_MSG_NEW_DESC, patch.get());
    return 1;
}
