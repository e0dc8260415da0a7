// The surface kernel's picks and snap candidates, all on its solid-kernel bodies: the edge
// nearest the pick ray, the tangent lines at the ends of boundary edges, the vertices, the
// edge midpoints with the face centres, and the boundary edges' end tangents.
#include <algorithm>
#include <cmath>

#include "core/kglMatrix44.h"
#include "kits/pk/pk.h"
#include "scene/kglLeaf.h"
#include "scene/kglWorld.h"
#include "leaves/LK_NurbsSurf.h"
#include "leaves/kglNurbsKernel.h"
#include "leaves/kglNurbsKernelEdges.h"

namespace {

// The kernel's answer for a line and an edge: the point on the edge nearest the line, in
// kernel units, and their distance.
struct EdgeHit {
    PK_VECTOR_t point;
    double distance = 0;
};

PK_VECTOR_t Vector(const kglVector4& v) { return {{v.x, v.y, v.z}}; }

// A wire along the line from `origin` (kernel units, unit direction) reaching twice the
// diagonal of the edge's box grown to hold the origin; the range of the edge to it.
bool RangeToRay(int edge, const kglVector4& origin, const kglVector4& direction, EdgeHit* hit)
{
    PK_BOX_t box;
    if (PK_TOPOL_find_box(edge, &box) != PK_ERROR_no_errors)
        return false;
    const double o[3] = {origin.x, origin.y, origin.z};
    double diagonal = 0;
    for (int k = 0; k < 3; k++) {
        const double low = std::min(box.coord[k], o[k]), high = std::max(box.coord[k + 3], o[k]);
        diagonal += (high - low) * (high - low);
    }
    const PK_LINE_sf_t sf{Vector(origin), Vector(direction)};
    PK_LINE_t line = 0;
    if (PK_LINE_create(&sf, &line) != PK_ERROR_no_errors)
        return false;
    const PK_INTERVAL_t reach{{0, 2 * std::sqrt(diagonal)}};
    const PK_CURVE_make_wire_body_o_t wireOptions{2, 0, 0, 0, 0, 0, PK_wire_indices_yes_c};
    PK_BODY_t wire = 0;
    bool found = false;
    if (PK_CURVE_make_wire_body_2(1, &line, &reach, &wireOptions, &wire, nullptr, nullptr, nullptr) ==
        PK_ERROR_no_errors) {
        const PK_TOPOL_range_o_t options{3, PK_range_type_none_c, PK_range_type_none_c, PK_range_opt_level_c,
                                         PK_range_minimum_c, 0};
        PK_TOKEN_t result = 0;
        PK_range_1_r_t range;
        found = PK_TOPOL_range(edge, wire, &options, &result, &range) == PK_ERROR_no_errors &&
                result == PK_range_result_found_c;
        if (found)
            *hit = {range.end[0].vector, range.distance};
    }
    PK_ENTITY_delete(1, wire ? &wire : &line);
    return found;
}

// The face's surface at the middle of the face's parameter box, in kernel units.
bool FaceCentre(int face, PK_VECTOR_t* centre)
{
    PK_SURF_t surf = 0;
    PK_UVBOX_t box;
    return PK_FACE_ask_surf(face, &surf) == PK_ERROR_no_errors && surf &&
           PK_FACE_find_uvbox(face, &box) == PK_ERROR_no_errors &&
           PK_SURF_eval(surf, {{(box.param[0] + box.param[2]) / 2, (box.param[1] + box.param[3]) / 2}}, 0, 0,
                        PK_LOGICAL_false, centre) == PK_ERROR_no_errors;
}

}  // namespace

kglWorld* LK_NurbsSurf::World() { return pLeaf ? pLeaf->GetWorld() : nullptr; }

const int32_t* LK_NurbsSurf::Bodies()
{
    Proc(LK_MSG_ENSURE_PK_BODIES, 1, 0);
    return lkldData.pPKBodies;
}

// The edge passing nearest the ray wins, however far that is.
intptr_t LK_NurbsSurf::PickRay(const kglVector4* ray, kglVector4* out)
{
    if (!ray || !out)
        return 0;
    const kglMatrix44 m = kglLeafGlobalMatrix(pLeaf);
    kglMatrix44 inverse;
    if (!m.Invert(inverse))
        return 0;
    kglVector4 origin = ray[0], direction = ray[1];
    origin.w = 1;
    direction.w = 0;
    inverse.TransformPointsInPlace(&origin, 1);
    inverse.TransformVectorsInPlace(&direction, 1);
    const double xyz[3] = {origin.x, origin.y, origin.z};
    origin = kglScaledPoint(xyz, 1 / kglKernelToModel(World()));
    if (!(direction.Normalize() > 0))
        return 0;
    bool found = false;
    EdgeHit best;
    for (int edge : kglPKBodyItems(Bodies(), PK_BODY_ask_edges)) {
        EdgeHit hit;
        if (RangeToRay(edge, origin, direction, &hit) && (!found || hit.distance < best.distance)) {
            best = hit;
            found = true;
        }
    }
    if (!found)
        return 0;
    *out = kglScaledPoint(best.point.coord, kglKernelToModel(World()));
    m.TransformPointsInPlace(out, 1);
    return 1;
}

intptr_t LK_NurbsSurf::PickTangent(const kglVector4* ray, kglVector4* out)
{
    if (!ray || !out)
        return 0;
    const kglMatrix44 m = kglLeafGlobalMatrix(pLeaf);
    kglNearestLineToRay tangents(ray);
    const std::vector<int> edges = kglPKBodyItems(Bodies(), PK_BODY_ask_edges);
    for (kglEdgeEnd end : kglBoundaryEdgeEnds(edges, kglKernelToModel(World()))) {
        m.TransformPointsInPlace(&end.point, 1);
        m.TransformVectorsInPlace(&end.derivative, 1);
        tangents.Offer(end.point, end.derivative);
    }
    if (tangents.found)
        *out = tangents.nearest;
    return tangents.found;
}

intptr_t LK_NurbsSurf::SnapVertices(kglFastMesh<kglVector4>* out)
{
    if (!lkldData.mshVertexPoints.GetCount()) {
        const double scale = kglKernelToModel(World());
        for (int vertex : kglPKBodyItems(Bodies(), PK_BODY_ask_vertices)) {
            PK_POINT_t point = 0;
            PK_POINT_sf_t sf;
            if (PK_VERTEX_ask_point(vertex, &point) == PK_ERROR_no_errors &&
                PK_POINT_ask(point, &sf) == PK_ERROR_no_errors)
                lkldData.mshVertexPoints.Append(kglScaledPoint(sf.position.coord, scale));
        }
    }
    return kglAppendSnapPoints(lkldData.mshVertexPoints, out);
}

intptr_t LK_NurbsSurf::SnapMidPoints(kglFastMesh<kglVector4>* out)
{
    if (!lkldData.mshEdgePoints.GetCount()) {
        const int32_t* bodies = Bodies();
        kglAppendEdgeMidpoints(World(), kglPKBodyItems(bodies, PK_BODY_ask_edges),
                               lkldData.mshEdgePoints);
        const double scale = kglKernelToModel(World());
        for (int face : kglPKBodyItems(bodies, PK_BODY_ask_faces)) {
            PK_VECTOR_t centre;
            if (FaceCentre(face, &centre))
                lkldData.mshEdgePoints.Append(kglScaledPoint(centre.coord, scale));
        }
    }
    return kglAppendSnapPoints(lkldData.mshEdgePoints, out);
}

// Each end of a boundary edge and one derivative along from it, in world coordinates.
intptr_t LK_NurbsSurf::SnapTangents(kglFastMesh<kglVector4>* out)
{
    if (!out)
        return 0;
    const kglMatrix44 m = kglLeafGlobalMatrix(pLeaf);
    intptr_t appended = 0;
    const std::vector<int> edges = kglPKBodyItems(Bodies(), PK_BODY_ask_edges);
    for (const kglEdgeEnd& end : kglBoundaryEdgeEnds(edges, kglKernelToModel(World()))) {
        kglVector4 pair[2] = {end.point, end.point + end.derivative};
        pair[1].w = 1;
        m.TransformPointsInPlace(pair, 2);
        if (out->InsertN(out->GetCount(), pair, 2))
            appended += 2;
    }
    return appended;
}
