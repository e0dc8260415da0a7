// The SPLINE entity: a NURBS curve from its knots and weighted control points, or fitted
// through its fit points with the end tangents.
#include "PlugIns/Dwg/DwgBuild.h"

#include <vector>

#include "PlugIns/Dxf/DxfBuild.h"
#include "PlugIns/kglPluginServices.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "nurbs/kglNCurve.h"
#include "scene/kglLeaf.h"
#include "scene/kglMain.h"

namespace {

// A fitted curve of the object factory, deleted with the holder.
struct FittedCurve {
    // The curve comes from the host's main object and is null when there is none, which
    // BuildSpline treats as failure.
    kglNCurve* curve = kglHostGetMain() ? kglHostGetMain()->NewNCurve() : nullptr;
    FittedCurve() = default;
    ~FittedCurve()
    {
        if (curve)
            curve->Delete();
    }
    FittedCurve(const FittedCurve&) = delete;
    FittedCurve& operator=(const FittedCurve&) = delete;
};

}  // namespace

int DwgReader::BuildSpline(kglGroup* group)
{
    uint64_t handle;
    int16_t colour, scenario, degree;
    if (!BeginEntity(group, &handle, &colour) || !ReadBitShort(&scenario) || !ReadBitShort(&degree))
        return 0;
    std::vector<kglVector4> points;
    std::vector<double> knots;
    // The order follows the stored degree for control points; a fitted curve replaces it with the
    // fit's own order.
    int order = degree + 1;
    kglLKLD_NurbsCurveDesc fit;
    // Scenarios other than 1 and 2 read nothing more and leave no points, so the size check below
    // rejects them.
    if (scenario == 1) {
        int rational, closed, periodic, weighted;
        double tolerance;
        int32_t knotCount, pointCount;
        // Rational, closed and periodic bits, two tolerances read past, the knot and point counts,
        // and a bit telling whether each point is followed by its weight.
        if (!ReadBit(&rational) || !ReadBit(&closed) || !ReadBit(&periodic) || !ReadBitDouble(&tolerance) ||
            !ReadBitDouble(&tolerance) || !ReadBitLong(&knotCount) || !ReadBitLong(&pointCount) ||
            !ReadBit(&weighted) || !Fits(knotCount, 2) || !Fits(pointCount, 6))
            return 0;
        knots.resize(size_t(knotCount));
        for (double& k : knots)
            if (!ReadBitDouble(&k))
                return 0;
        points.resize(size_t(pointCount));
        for (kglVector4& p : points)
            if (!ReadPoint(&p) || (weighted && !ReadBitDouble(&p.w)))
                return 0;
    } else if (scenario == 2) {
        double tolerance;
        kglVector4 start, end;
        int16_t count;
        if (!ReadBitDouble(&tolerance) || !ReadPoint(&start) || !ReadPoint(&end) || !ReadBitShort(&count) ||
            !Fits(count, 6))
            return 0;
        points.resize(size_t(count));
        // The end tangents are scaled by the summed chord length of the fit points: (0,0,0),
        // (3,4,0), (3,4,12) give 5 + 12 = 17, so a start tangent (1,0,0) becomes (17,0,0).
        double length = 0;
        for (size_t i = 0; i < points.size(); i++) {
            if (!ReadPoint(&points[i]))
                return 0;
            if (i)
                length += kglLength3(points[i] - points[i - 1]);
        }
        start = start * length;
        end = end * length;
        // The scaling also scaled w, so it is reset to 1.
        start.w = end.w = 1;
        FittedCurve fitted;
        if (points.size() < 2 || !fitted.curve ||
            !fitted.curve->FitSpline(points.data(), uint32_t(points.size()), &start, &end, 0, 0, 1, 1.0) ||
            !fitted.curve->GetCurveDesc(&fit))
            return 0;
        points.assign(fit.mshPoints.begin(), fit.mshPoints.end());
        knots.assign(fit.mshKnots.begin(), fit.mshKnots.end());
        // The fit makes a curve of its own degree; its knots match that one.
        order = fit.nOrder;
    }
    if (!ReadEntityHandles())
        return 0;
    // Knots that do not match the points and the order make no curve.
    if (order < 2 || points.size() < size_t(order) || knots.size() != points.size() + size_t(order))
        return 0;
    // Passing the check means, for degree 3 and 5 points, exactly 9 knots.
    kglLeaf* leaf = NewLeaf(0, "SPLINE");
    if (!leaf)
        return 0;
    if (!DxfAddCurve(leaf, points.data(), uint32_t(points.size()), knots.data(), order, 0))
        return DropLeaf(leaf);
    return AddLeaf(leaf, handle, colour, group);
}
