// The placement's frame from an origin and two axes.
#include "kits/gs/IwAxis2Placement.h"

#include <cmath>

namespace {

IwVector3d Cross(const IwVector3d& a, const IwVector3d& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

}  // namespace

IwStatus IwAxis2Placement::SetCanonical(const IwPoint3d& at, const IwVector3d& xAxis, const IwVector3d& yAxis)
{
    if (!at.IsFinite() || !xAxis.IsFinite() || !yAxis.IsFinite())
        return IW_ERR_BAD_DATA;
    IwVector3d ux = xAxis, uy = yAxis;
    // Both axes must unitize, and their cross product must too, so parallel axes are refused;
    // nothing is stored until every check passes.
    if (ux.Unitize() != IW_SUCCESS || uy.Unitize() != IW_SUCCESS)
        return IW_ERR_BAD_DATA;
    IwVector3d uz = Cross(ux, uy);
    if (uz.Unitize() != IW_SUCCESS)
        return IW_ERR_BAD_DATA;
    origin = at;
    x = ux;
    z = uz;
    // y is rebuilt as z cross x, exactly across x: xAxis (1,0,0) with yAxis (1,1,0) gives z
    // (0,0,1) and y (0,1,0).
    y = Cross(z, x);
    return IW_SUCCESS;
}
