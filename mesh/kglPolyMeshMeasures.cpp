// Whole-mesh measures (area, enclosed volume) and texture coordinates from a projection.
#include <cmath>

#include "mesh/kglLKLD_PolyMesh.h"
#include "mesh/kglPolyMeshEdit.h"
#include "render/kglRend_TexMapInfo.h"

namespace {

kglVector4 Position(const kglLKLD_PM_WVert* v) { return {v->vPos[0], v->vPos[1], v->vPos[2], 1.0}; }

// Calls fn(c, p, n) on every triangle: c the vertex where the edge of its first link meets the
// next edge of the walk in direction 0, p and n their other ends. Triangles missing an edge or a
// vertex are passed over.
template <class Fn>
void ForEachTriangle(kglLKLD_PolyMesh& mesh, Fn fn)
{
    kglRingForEach(mesh.pFaces, [&](kglLKLD_PM_WFace* f) {
        kglLKLD_PM_WEdge* e = f->nLinks == 3 && f->pLinks ? f->pLinks->pEdge : nullptr;
        kglLKLD_PM_WEdge* next = e ? f->NextEdge(e, 0) : nullptr;
        kglLKLD_PM_WVert* c = next ? e->CommonVert(next) : nullptr;
        if (!c || !e->OtherVert(c) || !next->OtherVert(c))
            return;
        fn(Position(c), Position(e->OtherVert(c)), Position(next->OtherVert(c)));
    });
}

}  // namespace

bool kglPMTriangulatedCopy(kglLKLD_PolyMesh& mesh, kglLKLD_PolyMesh& copy)
{
    if (!copy.Copy(&mesh, nullptr))
        return false;
    kglFastMesh<kglLKLD_PM_WFace*> faces;
    faces.nGrow = 8192;
    bool listed = true;
    kglRingForEach(copy.pFaces, [&](kglLKLD_PM_WFace* f) {
        if (listed && f->nLinks > 3)
            listed = faces.Append(f);
    });
    return listed && copy.SplitFaces(1, &faces);
}

double kglLKLD_PolyMesh::GetArea()
{
    kglLKLD_PolyMesh triangles;
    kglPMTriangulatedCopy(*this, triangles);
    double area = 0.0;
    ForEachTriangle(triangles, [&](const kglVector4& c, const kglVector4& a, const kglVector4& b) {
        area += 0.5 * std::sqrt(kglVec3LengthSq(kglVec3Cross(a - c, b - c)));
    });
    return area;
}

double kglLKLD_PolyMesh::GetVolume()
{
    // Welded and oriented alike, the triangles of a closed surface each add the tetrahedron they
    // span with the origin with the same sign.
    kglLKLD_PolyMesh triangles;
    kglPMTriangulatedCopy(*this, triangles);
    triangles.WeldVerts(0.001, 1, nullptr);
    triangles.UnifyOrientation();
    double volume = 0.0;
    ForEachTriangle(triangles, [&](const kglVector4& c, const kglVector4& p, const kglVector4& n) {
        volume += kglVec3Dot(c, kglVec3Cross(n - c, p - c)) / 6.0;
    });
    return std::fabs(volume);
}

void kglLKLD_PolyMesh::AssignTexCoords(const kglRend_TexMapInfo& space)
{
    kglTexInverseMap map;
    map.Setup(space);
    kglFastMesh<kglLKLD_PM_WVert*> verts;
    kglRingForEach(pFaces, [&](kglLKLD_PM_WFace* f) {
        if (!f->GetVerts(&verts, 0) || verts.GetCount() < 3 || verts.GetCount() > 4)
            return;
        kglVector4 points[3], normals[3];
        // A projection that computes nothing leaves the coordinates the vertices had.
        double uv[6];
        for (int k = 0; k < 3; ++k) {
            verts[k]->GetPos(&points[k]);
            verts[k]->GetNormal(&normals[k]);
            uv[2 * k] = verts[k]->rgAttr[0];
            uv[2 * k + 1] = verts[k]->rgAttr[1];
        }
        map.MapPoints(points, normals, 3, uv);
        for (int k = 0; k < 3; ++k) {
            verts[k]->rgAttr[0] = uv[2 * k];
            verts[k]->rgAttr[1] = uv[2 * k + 1];
        }
    });
    bTexCoords = 1;
}
