// The copy step shared by the instance, combine and mirror tools: curves copied with the joins
// between them pointing at the copies, their points carried through a placement.
#include <gtest/gtest.h>

#include "core/kglMatrix44.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "tools/transform/kglLeafGeometryCopy.h"
#include "tools/transform/tests/kglTransformTestWorld.h"

namespace {

using LeafGeometryCopyTest = TransformToolTest;

kglLKLD_NurbsCurve& Curves(kglLeaf* leaf)
{
    return *reinterpret_cast<kglLKLD_NurbsCurve*>(leaf->SendKernel(LK_MSG_GET_DATA));
}

// The copy of the leaf's curve whose second point, carried, lies at p.
kglLKLD_NurbsCurveDesc* CopyEndingAt(kglLeaf* leaf, const kglVector4& p)
{
    for (kglLKLD_NurbsCurveDesc* curve : Curves(leaf).mshpCurves)
        if (curve->mshPoints[1] == p)
            return curve;
    return nullptr;
}

TEST_F(LeafGeometryCopyTest, PlacedCopiesOfJoinedCurvesAreJoinedToEachOther)
{
    kglLeaf* source = Curve({{0, 0, 0, 1}, {1, 0, 0, 1}});
    kglLKLD_NurbsCurveDesc* first = &Desc(source);
    auto* second = reinterpret_cast<kglLKLD_NurbsCurveDesc*>(source->SendKernel(LK_MSG_NEW_DESC, first));
    ASSERT_NE(second, nullptr);
    second->mshPoints[1] = {1, 1, 0, 1};
    first->rgJoin[1].Set(second, 0, 1);
    second->rgJoin[0].Set(first, 1, 0);
    kglLeaf* target = Curve({{5, 5, 5, 1}, {6, 5, 5, 1}});
    kglMatrix44 placement;
    placement.SetIdentity();
    placement.Translate({0, 0, 2, 1});

    ASSERT_TRUE(kglAppendLeafEntities(*source, *target, &placement, false));

    ASSERT_EQ(Curves(target).mshpCurves.GetCount(), 3u);
    kglLKLD_NurbsCurveDesc* firstCopy = CopyEndingAt(target, {1, 0, 2, 1});
    kglLKLD_NurbsCurveDesc* secondCopy = CopyEndingAt(target, {1, 1, 2, 1});
    ASSERT_NE(firstCopy, nullptr);
    ASSERT_NE(secondCopy, nullptr);
    EXPECT_EQ(firstCopy->rgJoin[1].pCurve, secondCopy);
    EXPECT_EQ(secondCopy->rgJoin[0].pCurve, firstCopy);
    EXPECT_EQ(secondCopy->rgJoin[0].nEnd, 1);
    EXPECT_EQ(first->mshPoints[1], (kglVector4{1, 0, 0, 1}));
}

}  // namespace
