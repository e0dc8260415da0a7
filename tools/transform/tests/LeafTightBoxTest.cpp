// The tight box of a leaf: curves and trimmed surfaces measured on their tessellation, meshes by
// their kind's box, kinds without geometry at the origin, and the kind's box when a surface
// leaf has nothing to tessellate.
#include <gtest/gtest.h>

#include "core/kglBBox.h"
#include "core/kglMatrix44.h"
#include "nurbs/testing/kglTestNurbsLeaves.h"
#include "nurbs/tests/kglCurveTestData.h"
#include "nurbs/tests/kglIwBrepTestData.h"
#include "scene/kglGroup.h"
#include "scene/testing/kglTestLeafKinds.h"
#include "tools/transform/kglLeafTightBox.h"

namespace {

void ExpectBox(const kglBBox& box, kglVector4 min, kglVector4 max, double tolerance)
{
    EXPECT_NEAR(box.vMin.x, min.x, tolerance);
    EXPECT_NEAR(box.vMin.y, min.y, tolerance);
    EXPECT_NEAR(box.vMin.z, min.z, tolerance);
    EXPECT_NEAR(box.vMax.x, max.x, tolerance);
    EXPECT_NEAR(box.vMax.y, max.y, tolerance);
    EXPECT_NEAR(box.vMax.z, max.z, tolerance);
}

void ExpectSameBox(const kglBBox& a, const kglBBox& b)
{
    ExpectBox(a, b.vMin, b.vMax, 0);
}

class LeafTightBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kglInitTestNurbsLeafKinds();
        shift.Translate({0, 0, 5, 1});
    }

    kglLeaf* AddLeaf(int32_t kind)
    {
        kglLeaf* leaf = kglNewLeafByKind(kind);
        EXPECT_NE(leaf, nullptr);
        world.GetRootGroup()->AddChild(leaf);
        return leaf;
    }
    static kglTestNurbsKernel& Nurbs(kglLeaf* leaf) { return *static_cast<kglTestNurbsKernel*>(leaf->kernel); }
    // The plane of side 10 at z = 0 trimmed to the middle fifth of its parameter square.
    kglLeaf* AddTrimmedPlane()
    {
        kglLeaf* leaf = AddLeaf(1);
        auto plane = BilinearDesc({0, 0, 0, 1}, {10, 0, 0, 1}, {0, 10, 0, 1}, {10, 10, 0, 1});
        AddTrimLoop(*plane, {{0.4, 0.4}, {0.6, 0.4}, {0.6, 0.6}, {0.4, 0.6}});
        EXPECT_TRUE(Nurbs(leaf).surfaces.mshpSurfs.Append(plane.release()));
        return leaf;
    }

    kglWorld world;
    kglMatrix44 shift;  // up by 5
    kglBBox box, moved;
};

}  // namespace

TEST_F(LeafTightBoxTest, ACurveIsMeasuredOnItselfNotOnItsControlPoints)
{
    kglLeaf* leaf = AddLeaf(0);
    // The arch's control point at height 2 pulls the curve up to height 1 only.
    ASSERT_TRUE(Nurbs(leaf).curves.Append(kglTestCurve({{0, 0, 0, 1}, {1, 2, 0, 1}, {2, 0, 0, 1}}, 3)));
    ASSERT_EQ(kglGetLeafTightBox(&box, &moved, leaf, &shift), 1);
    EXPECT_NEAR(box.vMax.y, 1, 1e-3);
    EXPECT_LE(box.vMax.y, 1 + 1e-12);
    ExpectBox(box, {0, 0, 0, 1}, {2, box.vMax.y, 0, 1}, 1e-12);
    ExpectBox(moved, {0, 0, 5, 1}, {2, box.vMax.y, 5, 1}, 1e-12);

    kglBBox alone;
    ASSERT_EQ(kglGetLeafTightBox(&box, &alone, leaf, nullptr), 1);
    ExpectSameBox(alone, box);
}

TEST_F(LeafTightBoxTest, ATrimmedSurfaceIsMeasuredInsideItsTrimLoops)
{
    kglLeaf* leaf = AddTrimmedPlane();
    ASSERT_EQ(kglGetLeafTightBox(&box, &moved, leaf, &shift), 1);
    ExpectBox(box, {4, 4, 0, 1}, {6, 6, 0, 1}, 1e-9);
    ExpectBox(moved, {4, 4, 5, 1}, {6, 6, 5, 1}, 1e-9);
    // The surface's data is measured on a copy and stays as it was.
    EXPECT_EQ(Nurbs(leaf).surfaces.mshpSurfs.GetCount(), 1u);
}

TEST_F(LeafTightBoxTest, MeshesTakeTheirKindsBoxAndKindsWithoutGeometryThePointAtTheOrigin)
{
    for (int32_t kind : {7, 8}) {
        SCOPED_TRACE(kind);
        kglLeaf* mesh = AddLeaf(kind);
        auto* kernel = dynamic_cast<kglTestKernel*>(mesh->kernel);
        ASSERT_NE(kernel, nullptr);
        kernel->box.Set({1, 2, 3, 1}, {4, 5, 6, 1});
        ASSERT_EQ(kglGetLeafTightBox(&box, &moved, mesh, &shift), 1);
        ExpectBox(box, {1, 2, 3, 1}, {4, 5, 6, 1}, 1e-12);
        ExpectBox(moved, {1, 2, 8, 1}, {4, 5, 11, 1}, 1e-12);
    }
    for (int32_t kind : {2, 6}) {
        SCOPED_TRACE(kind);
        moved.Set({7, 7, 7, 1}, {8, 8, 8, 1});
        ASSERT_EQ(kglGetLeafTightBox(&box, &moved, AddLeaf(kind), &shift), 1);
        ExpectBox(box, {0, 0, 0, 1}, {0, 0, 0, 1}, 0);
        ExpectBox(moved, {7, 7, 7, 1}, {8, 8, 8, 1}, 0);
    }
}

TEST_F(LeafTightBoxTest, ASurfaceLeafWithNothingToTessellateGetsItsKindsBox)
{
    kglLeaf* leaf = AddLeaf(1);
    box.Set({1, 1, 1, 1}, {2, 2, 2, 1});
    moved = box;
    EXPECT_EQ(kglGetLeafTightBox(&box, &moved, leaf, &shift), 0);
    // The test surface kind reports no box of its own.
    EXPECT_TRUE(box.IsEmpty());
    EXPECT_TRUE(moved.IsEmpty());
}

TEST_F(LeafTightBoxTest, WithoutALeafNothingIsWritten)
{
    box.Set({1, 1, 1, 1}, {2, 2, 2, 1});
    moved = box;
    EXPECT_EQ(kglGetLeafTightBox(&box, &moved, nullptr, &shift), 0);
    ExpectBox(box, {1, 1, 1, 1}, {2, 2, 2, 1}, 0);
    ExpectSameBox(moved, box);
}
