// The scene of the view benchmark.
#include "bench/views/ViewsBenchScene.h"

#include "leaves/kglBuiltInLeaves.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "nurbs/kglNurbsData.h"
#include "nurbs/kglNurbsFactories.h"
#include "scene/kglCameraData.h"
#include "scene/kglGroup.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglWorld.h"

namespace {

// The loop in ViewsBenchScene stops at the smaller of this and side * side, so a side of 40 places
// 1,600 leaves and only a side of 45 or more reaches all 2,000.
constexpr int kLeaves = 2000;

kglLeaf* CurveLeaf(double x, double y)
{
    kglLeaf* leaf = kglNewLeafByKind(0);
    auto* desc = reinterpret_cast<kglLKLD_NurbsCurveDesc*>(leaf->SendKernel(LK_MSG_NEW_DESC, nullptr));
    for (int i = 0; i < 6; ++i)
        desc->mshPoints.Append({x + 0.15 * i, y + 0.3 * (i % 2), 0.1 * i, 1});
    // Six control points at order 4 need 6 + 4 = 10 knots: clamped ends with inner knots 1 and 2,
    // giving three spans over 0..3.
    for (double k : {0.0, 0.0, 0.0, 0.0, 1.0, 2.0, 3.0, 3.0, 3.0, 3.0})
        desc->mshKnots.Append(k);
    desc->nOrder = 4;
    return leaf;
}

kglLeaf* SurfaceLeaf(double x, double y)
{
    kglLeaf* leaf = kglNewLeafByKind(1);
    auto* desc = reinterpret_cast<kglLKLD_NurbsSurfDesc*>(leaf->SendKernel(LK_MSG_NEW_DESC, nullptr));
    for (int v = 0; v < 4; ++v)
        for (int u = 0; u < 4; ++u)
            desc->mshPoints.Append({x + 0.25 * u, y + 0.25 * v, 0.2 * ((u + v) % 2), 1});
    // Four points each way at order 4 with clamped knots 0..1 make one bicubic patch, with z
    // switching between 0 and 0.2 like a checkerboard.
    for (double k : {0.0, 0.0, 0.0, 0.0, 1.0, 1.0, 1.0, 1.0}) {
        desc->mshKnotsU.Append(k);
        desc->mshKnotsV.Append(k);
    }
    desc->nOrderU = desc->nOrderV = 4;
    desc->nPointsU = desc->nPointsV = 4;
    return leaf;
}

}  // namespace

kglLeaf* ViewsBenchScene(kglWorld& world, int side)
{
    // Keeps the kinds' places and the NURBS data services named.
    volatile int named = kglBuiltInLeavesNamed + kglNurbsFactoriesNamed + kglNurbsDataServicesFilled;
    (void)named;
    kglInitLeafKernels(kglBuiltInLeafKernels());
    kglLeaf* camera = kglNewLeafByKind(5);
    world.GetRootGroup()->AddChild(camera);
    auto& data = *reinterpret_cast<kglCameraData*>(camera->SendKernel(LK_MSG_GET_DATA));
    // The eye sits 50 above the middle of the square, looking straight down with y up, and zoom
    // takes the square's side.
    data.eye = {side / 2.0, side / 2.0, 50};
    data.target = {side / 2.0, side / 2.0, 0};
    data.up = {0, 1, 0};
    data.zoom = side;
    camera->SendKernel(LK_MSG_INVALIDATE);
    for (int i = 0; i < kLeaves && i < side * side; ++i) {
        // Cell i sits at column i % side and row i / side; with side 40, i = 45 lands at (5, 1),
        // and odd cells get surfaces.
        const double x = i % side, y = double(i / side);
        world.GetRootGroup()->AddChild(i % 2 ? SurfaceLeaf(x, y) : CurveLeaf(x, y));
    }
    return camera;
}
