// Import post-processing on leaves of the real model: scaling to a size, swapping and mirroring
// axes, and re-centring that leaves every object where it was in the world.
#include <gtest/gtest.h>

#include <limits>

#include "PlugIns/kglPluginImportPost.h"
#include "core/kglBBox.h"
#include "mesh/kglLKLD_PolyMesh.h"
#include "mesh/testing/kglTestPolyMeshes.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "nurbs/kglNCurve.h"
#include "scene/kglGroup.h"
#include "scene/kglHostService.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglWorld.h"

namespace {

// These are the leaf kinds handed to kglNewLeafByKind by Add in the tests below.
constexpr int kCurveKind = 0, kPolyMeshKind = 8, kLinearDimensionKind = 11;

class ImportPost : public ::testing::Test {
protected:
    // The built-in kernels must be registered before any leaf is created. The global import
    // settings are reset so each test starts from defaults, and the group is hung under the
    // world's root so its leaves have global matrices.
    void SetUp() override
    {
        kglInitBuiltInLeafKernels();
        kglImportSettings = kglImportTransform();
        world.GetRootGroup()->Send(NODE_MSG_ADD_CHILD, &group);
    }
    // kglImportSettings is process-wide; resetting it keeps one test's modes out of the next.
    void TearDown() override { kglImportSettings = kglImportTransform(); }

    // Every leaf goes into the fixture group, which is what kglPluginImportPost is run on.
    kglLeaf* Add(int kind)
    {
        kglLeaf* leaf = kglNewLeafByKind(kind);
        group.Send(NODE_MSG_ADD_CHILD, leaf);
        return leaf;
    }
    // Builds a single face over all points in order; for example, three points give the face {0,
    // 1, 2}.
    kglLeaf* AddMesh(const std::vector<kglVector4>& points)
    {
        kglLeaf* leaf = Add(kPolyMeshKind);
        std::vector<int> face;
        for (int i = 0; i < int(points.size()); i++)
            face.push_back(i);
        kglTestBuildPolyMesh(*Mesh(leaf), points, {face});
        return leaf;
    }
    static kglLKLD_PolyMesh* Mesh(kglLeaf* leaf)
    {
        // The kernel's data is reinterpreted as a poly mesh, so this is only meaningful for leaves
        // of kPolyMeshKind.
        return reinterpret_cast<kglLKLD_PolyMesh*>(leaf->SendKernel(LK_MSG_GET_DATA));
    }
    // The mesh's points in the world.
    static std::vector<kglVector4> WorldPoints(kglLeaf* leaf)
    {
        kglMatrix44 global;
        // The global matrix is applied so a test sees where points are in the world. Re-centring
        // moves the local points but should leave these unchanged.
        leaf->GetGlobalMatrix(&global, 0);
        std::vector<kglVector4> points;
        for (kglLKLD_PM_WVert* v : kglTestVerts(*Mesh(leaf))) {
            kglVector4 p, q;
            v->GetPos(&p);
            global.TransformPoints(&p, &q, 1);
            points.push_back(q);
        }
        return points;
    }
    static kglBBox Box(kglLeaf* leaf)
    {
        kglBBox box;
        // The box comes from the leaf's kernel, in the leaf's own coordinates. After re-centring
        // it surrounds the origin.
        leaf->SendKernel(LK_MSG_BOUNDING_BOX, &box, nullptr);
        return box;
    }

    kglWorld world;
    // The group comes from kglNewGroup and is attached to the world's root in SetUp.
    kglGroup& group = *kglNewGroup();
};

// Compares x, y and z only, with a tolerance of 1e-9; w is not checked.
void ExpectNear(const kglVector4& a, const kglVector4& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
    EXPECT_NEAR(a.z, b.z, 1e-9);
}

// The extents are 2, 4 and 1, so the largest is 4 and value 10 gives a factor of 10 / 4 = 2.5,
// written back into value. The point (2, 4, 1) goes to (5, 10, 2.5). The scaled box, 5 by 10 by
// 2.5, is centred, so its minimum is (-2.5, -5, -1.25).
TEST_F(ImportPost, SizeModeScalesTheLargestExtentToTheValue)
{
    kglLeaf* leaf = AddMesh({{0, 0, 0}, {2, 0, 0}, {2, 4, 1}, {0, 4, 1}});
    kglImportSettings.sizeMode = 1;
    kglImportSettings.value = 10;
    ASSERT_EQ(kglPluginImportPost(&group), 1);
    EXPECT_FLOAT_EQ(kglImportSettings.value, 2.5f);
    const std::vector<kglVector4> points = WorldPoints(leaf);
    ExpectNear(points[2], {5, 10, 2.5});
    const kglBBox box = Box(leaf);  // re-centred on its own origin
    ExpectNear(box.vMin, {-2.5, -5, -1.25});
}

// A value of 0 is taken as 1. With a largest extent of 4 the factor is 1 / 4 = 0.25.
TEST_F(ImportPost, SizeModeWithoutAValueTakesOne)
{
    AddMesh({{0, 0, 0}, {4, 0, 0}, {4, 2, 0}});
    kglImportSettings.sizeMode = 1;
    kglImportSettings.value = 0;
    ASSERT_EQ(kglPluginImportPost(&group), 1);
    EXPECT_FLOAT_EQ(kglImportSettings.value, 0.25f);
}

// Three coincident points have no extent, so there is nothing to divide by. The factor stays 1 and
// the points stay put, and the same holds for a group with no leaves.
TEST_F(ImportPost, SizeModeOfAGroupWithoutExtentKeepsScaleOne)
{
    kglLeaf* leaf = AddMesh({{3, 3, 3}, {3, 3, 3}, {3, 3, 3}});
    kglImportSettings.sizeMode = 1;
    kglImportSettings.value = 10;
    ASSERT_EQ(kglPluginImportPost(&group), 1);
    EXPECT_EQ(kglImportSettings.value, 1.0f);
    ExpectNear(WorldPoints(leaf)[0], {3, 3, 3});

    kglGroup* empty = kglNewGroup();
    group.Send(NODE_MSG_ADD_CHILD, empty);
    kglImportSettings.value = 10;
    EXPECT_EQ(kglPluginImportPost(empty), 1);
    EXPECT_EQ(kglImportSettings.value, 1.0f);
}

// Infinity, NaN and a negative factor are each replaced by 1, so the second point stays at (2, 1,
// 1). A new leaf is added on each pass.
TEST_F(ImportPost, AFactorThatIsNoFiniteNumberKeepsScaleOne)
{
    for (float value : {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(), -2.0f}) {
        kglLeaf* leaf = AddMesh({{1, 1, 1}, {2, 1, 1}, {2, 2, 1}});
        kglImportSettings.scaleMode = 1;
        kglImportSettings.value = value;
        ASSERT_EQ(kglPluginImportPost(&group), 1);
        EXPECT_EQ(kglImportSettings.value, 1.0f);
        ExpectNear(WorldPoints(leaf)[1], {2, 1, 1});
    }
}

// The swap is applied before the mirrors. For example, (1, 2, 3) swapped becomes (1, 3, 2), and
// mirroring z then gives (1, 3, -2), while mirroring y instead gives (1, -3, 2).
TEST_F(ImportPost, SwapsAndMirrorsAxesInOrder)
{
    struct Case {
        int swapYZ, invertX, invertY, invertZ;
        kglVector4 expected;
    };
    const Case cases[] = {
        {1, 0, 0, 1, {1, 3, -2}},
        {0, 1, 0, 0, {-1, 2, 3}},
        {1, 0, 1, 0, {1, -3, 2}},
        {0, 0, 0, 0, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        kglLeaf* leaf = AddMesh({{1, 2, 3}, {1, 2, 3}, {1, 2, 3}});
        kglImportSettings.swapYZ = c.swapYZ;
        kglImportSettings.invertX = c.invertX;
        kglImportSettings.invertY = c.invertY;
        kglImportSettings.invertZ = c.invertZ;
        // kglPluginTransformPoints rewrites the leaf's own points, so the expected values are read
        // from the local vertex rather than through the global matrix.
        ASSERT_EQ(kglPluginTransformPoints(leaf), 1);
        kglVector4 p;
        kglTestVerts(*Mesh(leaf))[0]->GetPos(&p);
        ExpectNear(p, c.expected);
    }
}

// The circle is centred at (5, 5, 0) with radius 2. After the post step its box is centred on the
// origin and that centre has moved into the leaf's global translation.
TEST_F(ImportPost, RecentringKeepsTheCircleInPlace)
{
    kglLeaf* leaf = Add(kCurveKind);
    auto* desc = reinterpret_cast<kglLKLD_NurbsCurveDesc*>(leaf->SendKernel(LK_MSG_NEW_DESC, nullptr));
    ASSERT_NE(desc, nullptr);
    kglNCurve circle;
    ASSERT_EQ(circle.SetCircle({5, 5, 0, 1}, 2), 1);
    ASSERT_EQ(circle.GetCurveDesc(desc), 1);
    // The first control point is kept so its world position and its weight w can be compared after
    // re-centring.
    const kglVector4 before = (*desc->GetPoints())[0];

    ASSERT_EQ(kglPluginImportPost(&group), 1);
    const kglBBox box = Box(leaf);
    ExpectNear({(box.vMin.x + box.vMax.x) / 2, (box.vMin.y + box.vMax.y) / 2, 0}, {0, 0, 0});
    kglMatrix44 global;
    leaf->GetGlobalMatrix(&global, 0);
    // Elements 12 to 14 of the global matrix must carry the circle's former centre (5, 5, 0).
    EXPECT_NEAR(global.m[12], 5, 1e-9);
    EXPECT_NEAR(global.m[13], 5, 1e-9);
    EXPECT_NEAR(global.m[14], 0, 1e-9);
    kglVector4 after;
    global.TransformPoints(&(*desc->GetPoints())[0], &after, 1);
    ExpectNear(after, before);
    // The weight must be exactly equal, because re-centring shifts only x, y and z.
    EXPECT_EQ((*desc->GetPoints())[0].w, before.w);
}

// A scale of 3 is applied to the group, yet the dimension's global matrix keeps a zero translation
// and a unit x scale in the elements checked.
TEST_F(ImportPost, DimensionsAreLeftAsRead)
{
    kglLeaf* dimension = Add(kLinearDimensionKind);
    ASSERT_NE(dimension, nullptr);
    kglImportSettings.scaleMode = 1;
    kglImportSettings.value = 3;
    AddMesh({{2, 2, 2}, {4, 2, 2}, {4, 4, 2}});
    ASSERT_EQ(kglPluginImportPost(&group), 1);
    kglMatrix44 global;
    dimension->GetGlobalMatrix(&global, 0);
    EXPECT_EQ(global.m[12], 0);
    EXPECT_EQ(global.m[0], 1);
}

}  // namespace
