// The split run tests' model: one surface object of patches far apart.
#include "UI/App/tests/run/OrdalisSplitModel.h"

#include "core/kglString.h"
#include "leaves/kglNurbsKernel.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "scene/kglGroup.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglWorld.h"
#include "scene/kglWorldSave.h"

namespace {

// A flat unit square of one patch at x.
bool AddPatch(kglLeaf* leaf, double x)
{
    // Each call asks the leaf's kernel for a fresh surface description, so calling AddPatch again
    // on the same leaf adds one more patch to that leaf.
    auto* desc = reinterpret_cast<kglLKLD_NurbsSurfDesc*>(leaf->SendKernel(LK_MSG_NEW_DESC, nullptr));
    if (!desc || !desc->mshPoints.SetCount(4, 0) || !desc->mshPointFlags.SetCount(4, 0) ||
        !desc->mshKnotsU.SetCount(4, 0) || !desc->mshKnotsV.SetCount(4, 0))
        return false;
    // Point i is placed at x + i % 2 and y = i / 2, so i = 0..3 gives (x,0), (x+1,0), (x,1),
    // (x+1,1): a 2 by 2 net, row by row, lying flat in z = 0.
    for (uint32_t i = 0; i < 4; i++) {
        desc->mshPoints[i] = kglVector4{x + double(i % 2), double(i / 2), 0, 1};
        desc->mshPointFlags[i] = 0;
        // Knots 0,0,1,1 with order 2 and 2 points in each direction make a bilinear patch over the
        // parameters 0 to 1.
        desc->mshKnotsU[i] = desc->mshKnotsV[i] = i < 2 ? 0 : 1;
    }
    desc->nOrderU = desc->nOrderV = 2;
    desc->nPointsU = desc->nPointsV = 2;
    return true;
}

}  // namespace

bool OrdalisWritePatchModel(const char* unixPath, int patches)
{
    kglString path;
    path.SetUtf8(unixPath);
    kglInitBuiltInLeafKernels();
    kglWorld world;
    world.Reset();
    kglLeaf* leaf = kglNewLeafByKind(kglNurbsSurfaceKind);
    bool made = leaf != nullptr;
    // Patch i starts at x = 10 i, so unit patches at 0, 10, 20 leave gaps of 9 units. The loop
    // stops at the first failure.
    for (int i = 0; made && i < patches; i++)
        made = AddPatch(leaf, 10.0 * i);
    // The leaf is attached even after a failed patch, but then the save below is skipped by the
    // short circuit.
    if (leaf)
        static_cast<kglGroup*>(world.root)->AddChild(leaf);
    made = made && kglSaveWorldFile(&world, path.GetBuffer(), 0);
    world.Reset();
    return made;
}
