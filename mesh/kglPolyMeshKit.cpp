// The hand-off to the geometry kit's polygon B-rep: the mesh as sewn kit polygons, the mesh
// built back from a B-rep, and decimation through the kit.
#include <memory>
#include <new>

#include "kits/gs/IwPolyBrep.h"
#include "mesh/kglLKLD_PolyMesh.h"
#include "mesh/kglPolyMeshEdit.h"

IwPolyBrep* kglLKLD_PolyMesh::ToIwPolyBrep(int* ok, double tolerance, const kglMatrix44* matrix)
{
    *ok = 0;
    auto* brep = new (std::nothrow) IwPolyBrep(iwContext(), tolerance, 50, 50, 30, 20, 30, 10, 10);
    if (!brep)
        return nullptr;
    kglFastMesh<kglLKLD_PM_WVert*> verts;
    IwTA<IwPoint3d> points;
    kglRingForEach(pFaces, [&](kglLKLD_PM_WFace* f) {
        if (!f->GetVerts(&verts, 0))
            return;
        points.RemoveAll();
        for (kglLKLD_PM_WVert* v : verts) {
            kglVector4 p;
            v->GetPos(&p);
            if (matrix)
                matrix->TransformPointsInPlace(&p, 1);
            points.Add({p.x, p.y, p.z});
        }
        IwPolyFace* face = nullptr;
        brep->CreatePoly(nullptr, points, face);
    });
    ULONG welded = 0, free = 0;
    brep->Sew(tolerance, 1, 0, 0, welded, free, 0, 0, nullptr);
    if (free > 1)
        brep->Sew(tolerance, 1, 1, 0, welded, free, 0, 0, nullptr);
    *ok = free == 0 ? 1 : 0;
    return brep;
}

int kglLKLD_PolyMesh::BuildFromPolyBrep(IwPolyBrep* brep)
{
    Clear();
    if (!brep)
        return 0;
    IwTA<IwPolyVertex*> vertices;
    IwTA<IwPolyFace*> faces;
    IwTA<IwPolyEdge*> edges;
    brep->GetPolyVertices(vertices);
    brep->GetPolyFaces(faces);
    kglFastMesh<kglVector4> points;
    kglFastMesh<unsigned int> indices, sizes;
    if (!points.SetCount(vertices.GetSize(), 0) || !sizes.SetCount(faces.GetSize(), 0))
        return 0;
    for (ULONG i = 0; i < vertices.GetSize(); ++i) {
        const IwPoint3d& p = vertices[i]->GetPoint();
        points[i] = {p.x, p.y, p.z, 1.0};
        vertices[i]->SetUserIndex(i);
    }
    for (ULONG f = 0; f < faces.GetSize(); ++f) {
        faces[f]->GetPolyEdges(edges);
        sizes[f] = edges.GetSize();
        for (ULONG k = 0; k < edges.GetSize(); ++k)
            if (!indices.Append(edges[k]->GetStartVertex()->GetUserIndex()))
                return 0;
    }
    return BuildFromPolygons(&points, &indices, &sizes, nullptr, nullptr);
}

IwPolyBrep* kglPMDecimationBrep(kglLKLD_PolyMesh& mesh)
{
    // The kit decimates triangles, cut on a copy of their own.
    kglLKLD_PolyMesh triangles;
    if (!kglPMTriangulatedCopy(mesh, triangles))
        return nullptr;
    int sewn = 0;
    return triangles.ToIwPolyBrep(&sewn, 1e-12, nullptr);
}

bool kglPMDecimateBrep(const IwPolyBrep& prepared, double ratio, int quadric, kglLKLD_PolyMesh& target)
{
    // The kit works on a copy in place and the result is built aside, so that a failure anywhere
    // leaves both the prepared B-rep and the target as they were.
    std::unique_ptr<IwPolyBrep> brep(new (std::nothrow) IwPolyBrep(prepared));
    if (!brep)
        return false;
    IwPolyDecimate decimate(brep.get(), ratio, 0.0, 0, 30.0, 1.0, 1.0);
    const IwStatus status = quadric ? decimate.DoQuadricDecimation(nullptr, 1) : decimate.DoMeasuredDecimation();
    kglLKLD_PolyMesh reduced;
    if (status != IW_SUCCESS || !reduced.BuildFromPolyBrep(brep.get()))
        return false;
    target.Clear();
    return target.Merge(&reduced, 0, 1, nullptr) != 0;
}

int kglLKLD_PolyMesh::Decimate(double ratio, int, int, int, int, int, int, int quadric, kglLKLD_PolyMesh* target)
{
    if (!target)
        return 0;
    if (!target->Copy(this, nullptr) || !(ratio >= 0.001))
        return 1;
    std::unique_ptr<IwPolyBrep> brep(kglPMDecimationBrep(*this));
    if (brep && !kglPMDecimateBrep(*brep, ratio, quadric, *target))
        target->Copy(this, nullptr);
    return 1;
}
