// Decimation of the polygon B-rep on OpenMesh's decimater: the B-rep's polygons become a
// triangle mesh, edge collapses that turn no face too far run in quadric order (under the
// Hausdorff module too for the measured form) away from open borders until the asked fraction of triangles is gone, and the
// B-rep takes the result.
#include <OpenMesh/Core/Mesh/TriMesh_ArrayKernelT.hh>
#include <OpenMesh/Tools/Decimater/DecimaterT.hh>
#include <OpenMesh/Tools/Decimater/ModHausdorffT.hh>
#include <OpenMesh/Tools/Decimater/ModNormalFlippingT.hh>
#include <OpenMesh/Tools/Decimater/ModQuadricT.hh>

#include <cfloat>
#include <unordered_map>

#include "kits/gs/IwPolyBrep.h"

namespace {

struct DecimateTraits : OpenMesh::DefaultTraits {
    using Point = OpenMesh::Vec3d;
    using Normal = OpenMesh::Vec3d;
};
using DecimateMesh = OpenMesh::TriMesh_ArrayKernelT<DecimateTraits>;

// The B-rep's polygons as triangle fans over shared vertices; false when OpenMesh refuses a
// triangle it cannot join to the rest (more than two triangles on an edge, say) and nothing
// else was left to decimate.
bool ToOpenMesh(const IwPolyBrep& brep, DecimateMesh& mesh)
{
    IwTA<IwPolyVertex*> vertices;
    brep.GetPolyVertices(vertices);
    std::unordered_map<const IwPolyVertex*, DecimateMesh::VertexHandle> handles;
    for (ULONG i = 0; i < vertices.GetSize(); ++i) {
        const IwPoint3d& p = vertices[i]->GetPoint();
        handles[vertices[i]] = mesh.add_vertex({p.x, p.y, p.z});
    }
    IwTA<IwPolyFace*> faces;
    IwTA<IwPolyEdge*> edges;
    brep.GetPolyFaces(faces);
    for (ULONG f = 0; f < faces.GetSize(); ++f) {
        faces[f]->GetPolyEdges(edges);
        for (ULONG k = 1; k + 1 < edges.GetSize(); ++k) {
            const auto a = handles[edges[0]->GetStartVertex()], b = handles[edges[k]->GetStartVertex()],
                       c = handles[edges[k + 1]->GetStartVertex()];
            // A triangle over a repeated vertex (corners sewn together) has no place in a
            // manifold and trips OpenMesh's own checks: it is left out.
            if (a != b && b != c && c != a)
                mesh.add_face(a, b, c);
        }
    }
    return mesh.n_faces() > 0;
}

IwStatus FromOpenMesh(DecimateMesh& mesh, IwPolyBrep& brep)
{
    mesh.garbage_collection();
    std::vector<IwPoint3d> points;
    points.reserve(mesh.n_vertices());
    for (auto v : mesh.vertices()) {
        const auto& p = mesh.point(v);
        points.emplace_back(p[0], p[1], p[2]);
    }
    std::vector<ULONG> corners;
    corners.reserve(mesh.n_faces() * 3);
    for (auto f : mesh.faces())
        for (auto v : mesh.fv_range(f))
            corners.push_back(ULONG(v.idx()));
    return brep.ReplaceByTriangles(points, corners);
}

}  // namespace

IwPolyDecimate::IwPolyDecimate(IwPolyBrep* b, double r, double error, int, double angle, double, double)
    : brep(b), ratio(r), maxError(error), maxAngle(angle)
{
}

IwStatus IwPolyDecimate::DoQuadricDecimation(void*, int) { return Run(false); }

IwStatus IwPolyDecimate::DoMeasuredDecimation() { return Run(true); }

IwStatus IwPolyDecimate::Run(bool measured)
{
    if (!brep || !(ratio >= 0.0 && ratio <= 1.0))
        return IW_ERR_BAD_DATA;
    try {
        DecimateMesh mesh;
        if (!ToOpenMesh(*brep, mesh))
            return IW_ERR_BAD_DATA;
        // Quadrics hold a surface, not its outline: on a flat border every collapse along it
        // costs nothing and corners would be cut away. Open borders keep their vertices.
        mesh.request_vertex_status();
        for (auto v : mesh.vertices())
            if (mesh.is_boundary(v))
                mesh.status(v).set_locked(true);
        OpenMesh::Decimater::DecimaterT<DecimateMesh> decimater(mesh);
        OpenMesh::Decimater::ModQuadricT<DecimateMesh>::Handle quadric;
        OpenMesh::Decimater::ModNormalFlippingT<DecimateMesh>::Handle flipping;
        OpenMesh::Decimater::ModHausdorffT<DecimateMesh>::Handle hausdorff;
        // Where the quadrics cost nothing (a flat region) only the flipping test stops a
        // collapse from folding a triangle over its neighbours; it compares each face's normal
        // before and after.
        mesh.request_face_normals();
        mesh.update_face_normals();
        decimater.add(quadric);
        decimater.add(flipping);
        decimater.module(flipping).set_max_normal_deviation(maxAngle);
        if (measured) {
            decimater.add(hausdorff);
            decimater.module(hausdorff).set_tolerance(maxError > 0.0 ? maxError : DBL_MAX);
        }
        if (!decimater.initialize())
            return IW_ERR_KERNEL;
        const size_t keep = size_t(double(mesh.n_faces()) * (1.0 - ratio) + 0.5);
        decimater.decimate_to_faces(0, keep);
        return FromOpenMesh(mesh, *brep);
    } catch (const std::exception&) {
        return IW_ERR_KERNEL;
    }
}
