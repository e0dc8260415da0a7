// The current planar fill: the plane is the solid kernel's least-squares plane, turned to the
// side of the numerics fit.
#include "tools/surfaces/MT_FillPath.h"

#include "kits/pk/pk.h"

namespace {

const kglSurfaceListToolClass currentFillClass = {MT_FillPath_472::kToolId, 15624, "icoFillPath", false, true, 1};

}  // namespace

MT_FillPath_472::MT_FillPath_472() : kglPlanarFillTool(currentFillClass) {}

kglVector4 MT_FillPath_472::PlaneNormal(const std::vector<kglVector4>& points)
{
    kglVector4 side{0, 0, 1};
    double d = 0;
    kglLeastSquaresNormal(points, side, d);
    std::vector<PK_VECTOR_t> vectors;
    for (const kglVector4& p : points)
        vectors.push_back({{p.x, p.y, p.z}});
    PK_VECTOR_make_lsq_plane_o_t options;
    PK_VECTOR_make_lsq_plane_o_m(options);
    PK_PLANE_t plane = PK_ENTITY_null;
    PK_PLANE_sf_t sf;
    // Without the kernel's plane (no session, points on a line) the numerics fit stands.
    if (PK_VECTOR_make_lsq_plane(int(vectors.size()), vectors.data(), &options, &plane) != PK_ERROR_no_errors ||
        PK_PLANE_ask(plane, &sf) != PK_ERROR_no_errors)
        return side;
    const PK_VECTOR_t& n = sf.basis_set.axis;
    const kglVector4 normal{n.coord[0], n.coord[1], n.coord[2]};
    return kglVec3Dot(normal, side) < 0 ? -normal : normal;
}
