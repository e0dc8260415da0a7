// Polygon meshes from the surfaces of a NURBS surface leaf: each control net as a quad mesh, or
// each trimmed surface meshed to a tolerance by the numerics library.
#include <cmath>

#include "mesh/kglLKLD_PolyMesh.h"
#include "nurbs/kglIwFaceBuilders.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "nurbs/kglNSurface.h"

namespace {

// The quads of one control net, closed across the seam in each closed direction, each walked
// (i + 1, j), (i, j), (i, j + 1), (i + 1, j + 1) so that every net faces the same way.
bool AppendNetQuads(const kglLKLD_NurbsSurfDesc& desc, uint32_t base, kglFastMesh<unsigned int>& indices,
                    kglFastMesh<unsigned int>& sizes)
{
    const uint32_t nu = desc.nPointsU, nv = desc.nPointsV;
    const uint32_t cellsU = (desc.nFlags & 1) ? nu : nu - 1;
    const uint32_t cellsV = (desc.nFlags & 2) ? nv : nv - 1;
    auto at = [&](uint32_t i, uint32_t j) { return base + (i % nu) + (j % nv) * nu; };
    for (uint32_t j = 0; j < cellsV; ++j)
        for (uint32_t i = 0; i < cellsU; ++i)
            if (!sizes.Append(4) || !indices.Append(at(i + 1, j)) || !indices.Append(at(i, j)) ||
                !indices.Append(at(i, j + 1)) || !indices.Append(at(i + 1, j + 1)))
                return false;
    return true;
}

// The points, parameter-plane texture coordinates and triangles of the surface's trimmed mesh,
// unused vertices dropped; false when the surface cannot be meshed or evaluated.
bool MeshSurface(kglLKLD_NurbsSurfDesc* desc, double tol, kglFastMesh<kglVector4>& points,
                 kglFastMesh<kglVector2>& tex, kglFastMesh<unsigned int>& indices)
{
    kglNSurface surface;
    if (!surface.SetFromSurfDesc(desc) || !kglRebuildTrimRegion(desc, &surface, 1e-6) ||
        !surface.Tessellate(tol, 0, 0))
        return false;
    kglNTess& tess = *surface.GetTess();
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    surface.GetDomain(&u0, &u1, &v0, &v1);
    const double du = u1 > u0 ? u1 - u0 : 1.0, dv = v1 > v0 ? v1 - v0 : 1.0;
    kglFastMesh<unsigned int> renumber;
    if (!renumber.SetCount(tess.GetCount(), 0))
        return false;
    for (uint32_t j = 0; j < tess.GetCount(); ++j) {
        if (!tess.GetNeighbours(int(j), nullptr))
            continue;
        const double u = tess.GetU(j), v = tess.GetV(j);
        double p[3];
        if (!surface.Evaluate(u, v, p, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr))
            return false;
        renumber[j] = points.GetCount();
        if (!points.Append({p[0], p[1], p[2], 1.0}) || !tex.Append({(u - u0) / du, (v - v0) / dv}))
            return false;
    }
    indices.SetCount(0, 0);
    for (uint32_t j = 0; j < tess.GetCount(); ++j) {
        int count = 0;
        const int32_t* ring = tess.GetNeighbours(int(j), &count);
        // Each triangle is in the ring of all three of its vertices: it goes out from its smallest.
        for (int k = 0; ring && k + 1 < count; ++k) {
            const int32_t a = ring[k], b = ring[k + 1];
            if (a < 0 || b < 0 || uint32_t(a) >= tess.GetCount() || uint32_t(b) >= tess.GetCount() ||
                int64_t(j) >= a || int64_t(j) >= b)
                continue;
            if (!indices.Append(renumber[j]) || !indices.Append(renumber[uint32_t(a)]) ||
                !indices.Append(renumber[uint32_t(b)]))
                return false;
        }
    }
    return true;
}

}  // namespace

int kglLKLD_PolyMesh::BuildFromControlNets(kglLKLD_NurbsSurf* surf, const kglMatrix44* matrix)
{
    Clear();
    if (!surf)
        return 1;
    kglFastMesh<kglVector4> points;
    kglFastMesh<unsigned int> indices, sizes;
    for (kglLKLD_NurbsSurfDesc* desc : surf->mshpSurfs) {
        const uint64_t n = uint64_t(desc->nPointsU) * desc->nPointsV;
        if (n <= 3 || n != desc->mshPoints.GetCount() || desc->nPointsU < 2 || desc->nPointsV < 2)
            continue;
        const uint32_t base = points.GetCount();
        for (const kglVector4& p : desc->mshPoints)
            if (!points.Append({p.x, p.y, p.z, 1.0}))
                return 0;
        if (!AppendNetQuads(*desc, base, indices, sizes))
            return 0;
    }
    return BuildFromPolygons(&points, &indices, &sizes, nullptr, matrix);
}

int kglLKLD_PolyMesh::BuildFromNurbsMesher(kglLKLD_NurbsSurf* surf, double tol, const kglMatrix44* matrix)
{
    Clear();
    if (!surf || surf->mshpSurfs.GetCount() == 0 || !(tol > 0.0))
        return 0;
    for (kglLKLD_NurbsSurfDesc* desc : surf->mshpSurfs) {
        kglFastMesh<kglVector4> points;
        kglFastMesh<kglVector2> tex;
        kglFastMesh<unsigned int> indices;
        kglLKLD_PolyMesh piece;
        if (MeshSurface(desc, tol, points, tex, indices) && piece.BuildFromTriangles(&points, &indices, &tex, matrix)) {
            bTexCoords |= piece.bTexCoords;
            Merge(&piece, 0, 1, nullptr);
        }
    }
    MarkBuiltEdges();
    return 1;
}
