// The tight box of a leaf: tessellation points of its curves or of its trimmed surfaces, the
// kind's own box for meshes and wherever tessellation is not possible.
#include "tools/transform/kglLeafTightBox.h"

#include "core/kglBBox.h"
#include "core/kglMatrix44.h"
#include "core/kglPtrMesh.h"
#include "nurbs/kglIwFaceBuilders.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "nurbs/kglNCurve.h"
#include "nurbs/kglNSurface.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglMain.h"

namespace {

// Trim curves shorter than this in parameter space close no loop.
constexpr double kCollapsedTrimCurve = 1e-6;

// The kind's box of the leaf's geometry, under the matrix when given.
void KindBox(kglLeaf* leaf, kglBBox* out, const kglMatrix44* matrix)
{
    out->Reset();
    leaf->SendKernel(LK_MSG_BOUNDING_BOX, out, matrix);
}

// Both boxes from the kind alone.
void KindBoxes(kglLeaf* leaf, kglBBox* box, kglBBox* transformed, const kglMatrix44* matrix)
{
    KindBox(leaf, box, nullptr);
    if (matrix)
        KindBox(leaf, transformed, matrix);
    else
        transformed->Set(box->vMin, box->vMax);
}

int FallBack(kglLeaf* leaf, kglBBox* box, kglBBox* transformed, const kglMatrix44* matrix)
{
    KindBoxes(leaf, box, transformed, matrix);
    return 0;
}

void AddPoints(const kglFastMesh<kglVector4>& points, kglBBox* box, kglBBox* transformed, const kglMatrix44* matrix)
{
    box->AddPoints(points, nullptr);
    if (matrix)
        transformed->AddPoints(points, matrix);
    else
        transformed->Set(box->vMin, box->vMax);
}

int CurveBox(kglLeaf* leaf, kglBBox* box, kglBBox* transformed, const kglMatrix44* matrix)
{
    auto* data = reinterpret_cast<kglLKLD_NurbsCurve*>(leaf->SendKernel(LK_MSG_GET_DATA));
    if (!data)
        return FallBack(leaf, box, transformed, matrix);
    box->Reset();
    const double tolerance = kglGetMain()->GetTolerance();
    for (kglLKLD_NurbsCurveDesc* desc : *data->GetList()) {
        kglNCurve curve;
        kglFastMesh<kglVector4> points;
        if (desc && curve.SetFromCurveDesc(desc) && curve.Tessellate(tolerance, 0, 0, nullptr, &points))
            AddPoints(points, box, transformed, matrix);
    }
    return 1;
}

// The chord tolerance of a surface's tessellation: the model tolerance relative to the size of
// the geometry. A size of zero would ask for endless refinement, so the surface's own control
// box stands in for an empty kind box, and the model tolerance for a surface of no extent.
double SurfaceTolerance(const kglBBox& kindBox, kglNSurface& surface)
{
    const double model = kglGetMain()->GetTolerance();
    kglBBox own;
    const double size = kindBox.GetDiagonal() > 0 ? kindBox.GetDiagonal()
                        : surface.GetBoundingBox(&own) ? own.GetDiagonal()
                                                       : 0;
    return size > 0 ? size * model : model;
}

// The positions of the vertices the trimmed triangulation uses; false when it cannot be made.
bool TessellationPoints(kglNSurface& surface, double tolerance, kglFastMesh<kglVector4>& points)
{
    if (!surface.Tessellate(tolerance, 1, 0))
        return false;
    const kglNTess& tess = surface.tess;
    if (!tess.pPositions)
        return tess.nCount == 0;
    for (uint32_t j = 0; j < tess.nCount; j++) {
        if (!tess.ppNeighbours[j] || tess.ppNeighbours[j][0] == -1)
            continue;
        const double* p = tess.pPositions + 3 * j;
        if (!points.Append(kglVector4{p[0], p[1], p[2], 1}))
            return false;
    }
    return true;
}

int SurfaceBox(kglLeaf* leaf, kglBBox* box, kglBBox* transformed, const kglMatrix44* matrix)
{
    auto* data = reinterpret_cast<kglLKLD_NurbsSurf*>(leaf->SendKernel(LK_MSG_GET_DATA));
    kglLKLD_NurbsSurf copy;
    kglPtrMesh<kglLKLD_NurbsSurfDesc*> pieces;
    if (!data || !copy.Copy(*data) || !copy.Split(&pieces) || pieces.GetCount() == 0)
        return FallBack(leaf, box, transformed, matrix);
    kglBBox kindBox;
    KindBox(leaf, &kindBox, matrix);
    box->Reset();
    for (kglLKLD_NurbsSurfDesc* piece : pieces) {
        kglNSurface surface;
        kglFastMesh<kglVector4> points;
        if (!piece || !surface.SetFromSurfDesc(piece) || !kglRebuildTrimRegion(piece, &surface, kCollapsedTrimCurve))
            continue;
        if (TessellationPoints(surface, SurfaceTolerance(kindBox, surface), points))
            AddPoints(points, box, transformed, matrix);
    }
    return 1;
}

}  // namespace

int kglGetLeafTightBox(kglBBox* box, kglBBox* transformed, kglLeaf* leaf, const kglMatrix44* matrix)
{
    if (!leaf)
        return 0;
    switch (leaf->kindId) {
        case 0: return CurveBox(leaf, box, transformed, matrix);
        case 1: return SurfaceBox(leaf, box, transformed, matrix);
        case 7:
        case 8:
        case 9:
        case 16: KindBoxes(leaf, box, transformed, matrix); return 1;
        default: box->Set({0, 0, 0, 1}, {0, 0, 0, 1}); return 1;
    }
}
