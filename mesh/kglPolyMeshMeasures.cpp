// Whole-mesh measures (area, enclosed volume) and texture coordinates from a projection.
#include <cmath>

#include "mesh/kglLKLD_PolyMesh.h"
#include "render/kglRend_TexMapInfo.h"

namespace {

kglVector4 Position(const kglLKLD_PM_WVert* v) { return {v->vPos[0], v->vPos[1], v->vPos[2], 1.0}; }

// Calls fn(p0, p1, p2) on each triangle of a fan over every face's corners in walking order.
template <class Fn>
void ForEachFanTriangle(kglLKLD_PolyMesh& mesh, Fn fn)
{
    kglFastMesh<kglLKLD_PM_WVert*> verts;
    kglRingForEach(mesh.pFaces, [&](kglLKLD_PM_WFace* f) {
        if (!f->GetVerts(&verts, 0))
            return;
        for (uint32_t i = 1; i + 1 < verts.GetCount(); ++i)
            fn(Position(verts[0]), Position(verts[i]), Position(verts[i + 1]));
    });
}

}  // namespace

double kglLKLD_PolyMesh::GetArea()
{
    // Per face the length of the summed fan cross products: the exact area of a flat polygon,
    // convex or not.
    double area = 0.0;
    kglFastMesh<kglLKLD_PM_WVert*> verts;
    kglRingForEach(pFaces, [&](kglLKLD_PM_WFace* f) {
        if (!f->GetVerts(&verts, 0) || verts.GetCount() < 3)
            return;
        kglVector4 sum{0, 0, 0, 1};
        const kglVector4 c = Position(verts[0]);
        for (uint32_t i = 1; i + 1 < verts.GetCount(); ++i)
            sum += kglVec3Cross(Position(verts[i]) - c, Position(verts[i + 1]) - c);
        area += 0.5 * std::sqrt(kglVec3LengthSq(sum));
    });
    return area;
}

double kglLKLD_PolyMesh::GetVolume()
{
    double volume = 0.0;
    ForEachFanTriangle(*this, [&](const kglVector4& a, const kglVector4& b, const kglVector4& c) {
        volume += kglVec3Dot(a, kglVec3Cross(b, c)) / 6.0;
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
