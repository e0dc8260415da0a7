// The older planar fill: the plane is the closer of the least-squares fit and the centroid fit.
#include "tools/surfaces/MT_FillPath.h"

#include "core/kglFastMesh.h"
#include "nurbs/kglGeomUtil.h"

namespace {

const kglSurfaceListToolClass olderFillClass = {MT_FillPath::kToolId, 15624, "icoFillPath", true, false, 1};

// The sum of squared values of n·p + d over the points, the measure by which PlaneNormal ranks its
// two fits.
double SquaredDistances(const std::vector<kglVector4>& points, const kglVector4& n, double d)
{
    double sum = 0;
    for (const kglVector4& p : points) {
        const double off = kglVec3Dot(n, p) + d;
        sum += off * off;
    }
    return sum;
}

}  // namespace

MT_FillPath::MT_FillPath() : kglPlanarFillTool(olderFillClass) {}

kglVector4 MT_FillPath::PlaneNormal(const std::vector<kglVector4>& points)
{
    kglVector4 a{0, 0, 1};
    double da = 0;
    const bool fitted = kglLeastSquaresNormal(points, a, da);
    kglFastMesh<kglVector4> list;
    list.SetFrom(points.data(), uint32_t(points.size()));
    kglVector4 b;
    double db = 0;
    if (!kglFitPlaneToPoints(&list, &b.x, &b.y, &b.z, &db))
        return a;
    // The centroid fit is turned to the side of the least-squares normal, its offset negated with
    // it, so that either choice faces the same way.
    if (kglVec3Dot(a, b) < 0) {
        b = -b;
        db = -db;
    }
    // A failed least-squares fit yields the centroid fit; otherwise the fit with the smaller sum
    // wins, and a tie keeps the least-squares one.
    return !fitted || SquaredDistances(points, a, da) > SquaredDistances(points, b, db) ? b : a;
}
