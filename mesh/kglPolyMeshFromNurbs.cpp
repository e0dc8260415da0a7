// Polygon meshes from the surfaces of a NURBS surface leaf: each control net as a quad mesh, each
// trimmed surface tessellated by the NURBS record at a step resolution, or meshed to a tolerance
// by the numerics library.
#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "mesh/kglLKLD_PolyMesh.h"
#include "nurbs/kglIwFaceBuilders.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "nurbs/kglNSurface.h"
#include "nurbs/kglNURBS.h"
#include "nurbs/kglSurfDescTrimData.h"
#include "scene/kglTessInfo.h"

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

// The record's texture coordinates per triangle corner made one per point, each point taking its
// first corner's; none when the corners have none. False when memory runs out.
bool PointTexCoords(const kglFastMesh<unsigned int>& indices, const kglFastMesh<kglVector2>& corners, uint32_t n,
                    kglFastMesh<kglVector2>& out)
{
    if (corners.GetCount() != indices.GetCount())
        return true;
    kglFastMesh<unsigned char> set;
    if (!out.SetCount(n, 1) || !set.SetCount(n, 1))
        return false;
    for (uint32_t k = 0; k < indices.GetCount(); ++k)
        if (const uint32_t i = indices[k]; i < n && !set[i]) {
            out[i] = corners[k];
            set[i] = 1;
        }
    return true;
}

// The surface's trimmed tessellation by the NURBS record: points, triangles and the texture
// coordinates of the projection (or of the parameters), one per point; false when it cannot be
// tessellated.
bool TessellateSurface(kglLKLD_NurbsSurfDesc* desc, kglTexInverseMap* projection, const kglTessInfo& rule,
                       uint32_t trimSteps, kglFastMesh<kglVector4>& points, kglFastMesh<kglVector2>& tex,
                       kglFastMesh<unsigned int>& indices, bool& outOfMemory)
{
    kglNURBS surface;
    if (!surface.SetFromSurfDesc(desc, 1))
        return false;
    kglSurfDescTrimData trims;
    if (!trims.Install(*desc, surface, 1, [=](const kglLKLD_NurbsCurveDesc&) { return trimSteps; })) {
        outOfMemory = true;
        return false;
    }
    surface.SetUSegments(rule.StepCount(desc->nPointsU));
    surface.SetVSegments(rule.StepCount(desc->nPointsV));
    surface.SetDrawFlags(0x30);
    surface.pTexMapping = projection;
    kglFastMesh<kglVector4> normals;
    kglFastMesh<kglVector2> cornerTex;
    surface.Prepare();
    const int done = surface.TessellateTrimmed(&points, &indices, &normals, &cornerTex);
    surface.Unprepare();
    if (!done)
        return false;
    if (!PointTexCoords(indices, cornerTex, points.GetCount(), tex)) {
        outOfMemory = true;
        return false;
    }
    return true;
}

// The triangles built into the piece and moved into the mesh; false when they make no mesh.
bool AddTrianglePiece(kglLKLD_PolyMesh& mesh, kglLKLD_PolyMesh& piece, kglFastMesh<kglVector4>& points,
                      kglFastMesh<unsigned int>& indices, kglFastMesh<kglVector2>& tex, const kglMatrix44* matrix)
{
    if (!piece.BuildFromTriangles(&points, &indices, &tex, matrix))
        return false;
    mesh.bTexCoords |= piece.bTexCoords;
    return mesh.Merge(&piece, 0, 1, nullptr) != 0;
}

// Whether a marked trim loop bounds the surface.
bool HasMarkedTrims(kglLKLD_NurbsSurfDesc& desc)
{
    for (kglLKLD_NurbsCurveDesc* trim : *desc.lkldTrims.GetList())
        if (trim && (trim->nFlags & NURBS_DESC_CLOSING))
            return true;
    return false;
}

// The parameters of a grid direction: every distinct span of the knots inside the domain cut
// into steps; false when memory runs out.
bool GridParameters(const kglFastMesh<double>& knots, double start, double end, uint32_t steps,
                    kglFastMesh<double>& out)
{
    if (!out.Append(start))
        return false;
    double from = start;
    for (double k : knots) {
        const double to = std::min(k, end);
        if (!(to > from))
            continue;
        for (uint32_t s = 1; s <= steps; ++s)
            if (!out.Append(s == steps ? to : from + (to - from) * s / steps))
                return false;
        from = to;
    }
    return true;
}

// The untrimmed surface as quads over its grid of parameters, added to the indexed polygons;
// false when it cannot be evaluated or memory runs out.
bool AppendSurfaceGrid(kglLKLD_NurbsSurfDesc* desc, uint32_t steps, kglFastMesh<kglVector4>& points,
                       kglFastMesh<unsigned int>& indices, kglFastMesh<unsigned int>& sizes)
{
    kglNSurface surface;
    if (!surface.SetFromSurfDesc(desc))
        return false;
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    surface.GetDomain(&u0, &u1, &v0, &v1);
    kglFastMesh<double> us, vs;
    if (!(u1 > u0) || !(v1 > v0) || !GridParameters(desc->mshKnotsU, u0, u1, steps, us) ||
        !GridParameters(desc->mshKnotsV, v0, v1, steps, vs))
        return false;
    const uint32_t base = points.GetCount(), nu = us.GetCount();
    for (double v : vs)
        for (double u : us) {
            double p[3];
            if (!surface.Evaluate(u, v, p, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) ||
                !points.Append({p[0], p[1], p[2], 1.0}))
                return false;
        }
    for (uint32_t j = 0; j + 1 < vs.GetCount(); ++j)
        for (uint32_t i = 0; i + 1 < nu; ++i) {
            const uint32_t at = base + j * nu + i;
            if (!sizes.Append(4) || !indices.Append(at) || !indices.Append(at + 1) || !indices.Append(at + 1 + nu) ||
                !indices.Append(at + nu))
                return false;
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
        if (MeshSurface(desc, tol, points, tex, indices))
            AddTrianglePiece(*this, piece, points, indices, tex, matrix);
    }
    MarkBuiltEdges();
    return 1;
}

int kglLKLD_PolyMesh::BuildFromNurbsTess(kglLKLD_NurbsSurf* surf, uint32_t steps, uint32_t trimSteps,
                                         const kglMatrix44* matrix)
{
    std::unique_ptr<kglLKLD_PolyMesh> scratch(new (std::nothrow) kglLKLD_PolyMesh);
    if (!surf || !scratch)
        return 0;
    // Each span of the net gets the steps, with no upper bound.
    const kglTessInfo rule(TESS_MODE_LINEAR, steps, 1, 0xFFFFFFFFu, 0.0);
    bool outOfMemory = false;
    for (kglLKLD_NurbsSurfDesc* desc : surf->mshpSurfs) {
        // Points no triangle uses are left to the builder, which drops vertices without edges.
        kglFastMesh<kglVector4> points;
        kglFastMesh<kglVector2> tex;
        kglFastMesh<unsigned int> indices;
        if (TessellateSurface(desc, &surf->texInverseMap, rule, trimSteps, points, tex, indices, outOfMemory))
            AddTrianglePiece(*this, *scratch, points, indices, tex, matrix);
        if (outOfMemory)
            return 0;
    }
    MarkBuiltEdges();
    return 1;
}

int kglLKLD_PolyMesh::BuildFromSurfaceCounts(kglLKLD_NurbsSurf* surf, uint32_t steps, uint32_t trimSteps,
                                             const kglMatrix44* matrix)
{
    if (!surf || steps == 0)
        return 0;
    kglLKLD_NurbsSurf trimmed;
    kglFastMesh<kglVector4> points;
    kglFastMesh<unsigned int> indices, sizes;
    for (kglLKLD_NurbsSurfDesc* desc : surf->mshpSurfs) {
        if (!desc || !HasMarkedTrims(*desc)) {
            // Surfaces that cannot be evaluated are left out; their points stay unused.
            if (desc)
                AppendSurfaceGrid(desc, steps, points, indices, sizes);
            continue;
        }
        auto* copy = new (std::nothrow) kglLKLD_NurbsSurfDesc;
        if (!copy || !copy->Copy(*desc, nullptr) || !trimmed.mshpSurfs.Append(copy)) {
            delete copy;
            return 0;
        }
    }
    kglLKLD_PolyMesh grid;
    if (!grid.BuildFromPolygons(&points, &indices, &sizes, nullptr, matrix) || !Merge(&grid, 0, 1, nullptr))
        return 0;
    return trimmed.mshpSurfs.GetCount() ? BuildFromNurbsTess(&trimmed, steps, trimSteps, matrix) : 1;
}
