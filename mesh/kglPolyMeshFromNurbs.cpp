// Polygon meshes from the surfaces of a NURBS surface leaf: each control net as a quad mesh.
#include "mesh/kglLKLD_PolyMesh.h"
#include "nurbs/kglLKLD_NurbsSurf.h"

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
