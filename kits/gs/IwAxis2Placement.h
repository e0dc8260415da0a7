// Placements of the geometry kit: an origin and a right-handed frame of unit axes, the frame that
// kit objects are moved into (IwBrep::Transform) and that arcs are drawn in.
#pragma once

#include "kits/gs/IwKit.h"

class IwAxis2Placement {
public:
    // The world frame: origin 0, axes x, y and z.
    IwAxis2Placement() = default;

    // Origin, x axis along xAxis, y axis the part of yAxis across it, z = x cross y. Axes
    // shorter than 1e-12, parallel axes or values that are not finite answer IW_ERR_BAD_DATA
    // and leave the placement as it was.
    IwStatus SetCanonical(const IwPoint3d& origin, const IwVector3d& xAxis, const IwVector3d& yAxis);

    const IwPoint3d& GetOrigin() const { return origin; }
    const IwVector3d& GetXAxis() const { return x; }
    const IwVector3d& GetYAxis() const { return y; }
    const IwVector3d& GetZAxis() const { return z; }

private:
    IwPoint3d origin;
    IwVector3d x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
};
