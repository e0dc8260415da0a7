// Node messages every group and leaf shares: unknown codes, type codes, global and animated
// matrices, cached records, the selection along the path.
#include "scene/kglNode.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/kglBBox.h"
#include "core/kglMem.h"
#include "scene/kglGroup.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglWorld.h"
#include "scene/testing/kglTestLeafKinds.h"

namespace {

kglMatrix44 Translation(double x, double y, double z)
{
    kglMatrix44 m;
    m.Translate(kglVector4(x, y, z));
    return m;
}

kglNode_CachedData* NewRecord(int32_t id)
{
    auto* record = static_cast<kglNode_CachedData*>(kglMemAlloc(sizeof(kglNode_CachedData) + 8));
    record->id = id;
    return record;
}

}  // namespace

TEST(Node, UnknownCodesAnswerZeroAndTypeCodesNameTheChunks)
{
    kglNode node;
    kglGroup group;
    kglLeaf leaf;
    struct Case {
        kglNode* node;
        const char* what;
        intptr_t typeCode;
    };
    // The base node answers 0 for its type code, while group and leaf each answer their own fixed
    // constant.
    const Case cases[] = {{&node, "node", 0}, {&group, "group", 0x20707267}, {&leaf, "leaf", 0x6661656C}};
    for (const Case& c : cases) {
        // Codes from several ranges are sent with non-zero parameters, and every node kind must
        // still answer 0 to each of them.
        for (uint32_t code : {29u, 500u, 999u, 1008u, 1500u, 1999u, 2013u, 2025u, 2031u, 5000u})
            EXPECT_EQ(c.node->Send(code, 1, 2, 3, 4), 0) << c.what << " code " << code;
        EXPECT_EQ(c.node->Send(NODE_MSG_TYPE_CODE), c.typeCode) << c.what;
    }
    EXPECT_EQ(group.Send(NODE_MSG_KERNEL, LK_MSG_GET_KIND, 0, 0), 0);  // leaf messages in a group
    EXPECT_EQ(leaf.GetChildCount(), 0);                                // group messages in a leaf
    EXPECT_EQ(group.IsGroup(), 1);
    EXPECT_EQ(leaf.IsGroup(), 0);
    EXPECT_EQ(node.IsGroup(), 0);
}

// Each of these messages answers the address of a field inside the node itself, cast to intptr_t,
// rather than a copy of its value.
TEST(Node, AddressMessagesPointIntoTheNode)
{
    kglLeaf leaf;
    EXPECT_EQ(reinterpret_cast<void*>(leaf.Send(NODE_MSG_GET_PROPERTIES)), &leaf.properties);
    EXPECT_EQ(reinterpret_cast<void*>(leaf.Send(NODE_MSG_GET_NAME)), &leaf.name);
    EXPECT_EQ(reinterpret_cast<void*>(leaf.Send(NODE_MSG_GET_MATRIX)), &leaf.matrix);
    EXPECT_EQ(leaf.GetFlagsPtr(), &leaf.flags);
    EXPECT_EQ(leaf.GetAnimChannel(), &leaf.anim);
    EXPECT_EQ(reinterpret_cast<void*>(leaf.Send(NODE_MSG_GET_ANIM_MATRIX)), &leaf.animMatrix);
    EXPECT_EQ(leaf.GetClassPtr(), &leaf.leafClass);
    EXPECT_EQ(leaf.GetLayerPtr(), &leaf.layer);
    EXPECT_EQ(reinterpret_cast<void*>(leaf.Send(NODE_MSG_GUID_PTR)), &leaf.guid);
}

// Root, group and leaf translate along different axes, so the leaf's global offset (1, 2, 3) shows
// that all three matrices are composed.
TEST(Node, GlobalMatrixComposesDownTheTree)
{
    kglWorld world;
    kglGroup* g = new kglGroup;
    kglLeaf* l = new kglLeaf;
    world.root->matrix = Translation(1, 0, 0);
    g->matrix = Translation(0, 2, 0);
    l->matrix = Translation(0, 0, 3);
    world.root->AddChild(g);
    static_cast<kglGroup*>(g)->AddChild(l);

    kglMatrix44 m;
    l->GetGlobalMatrix(&m, 0);
    EXPECT_EQ(m.m[12], 1);
    EXPECT_EQ(m.m[13], 2);
    EXPECT_EQ(m.m[14], 3);

    // The animated part counts only when asked and while the world animates.
    g->animMatrix = Translation(10, 0, 0);
    // With animationMode still 0, asking for the animated matrix gives the same result as the
    // plain one.
    kglMatrix44 animated;
    l->GetGlobalMatrix(&animated, 1);
    EXPECT_EQ(animated, m);
    world.animationMode = 1;
    l->GetGlobalMatrix(&animated, 1);
    // Once the world animates, the group's animated x of 10 adds to the root's 1, giving 11.
    EXPECT_EQ(animated.m[12], 11);
    l->GetGlobalMatrix(&animated, 0);
    EXPECT_EQ(animated, m);

    // A node with no parent and no world gets its own matrix as its global matrix, even when the
    // animated one is asked for.
    kglNode lone;
    lone.matrix = Translation(4, 5, 6);
    lone.GetGlobalMatrix(&m, 1);
    EXPECT_EQ(m, lone.matrix);
}

TEST(Node, GlobalMatrixRotatesChildFramesInOrder)
{
    // The child's local transform acts first, then the parent's.
    kglGroup parent;
    kglNode* child = new kglLeaf;
    parent.matrix.RotateXYZDeg(kglVector4(0, 0, 90));
    child->matrix = Translation(1, 0, 0);
    parent.AddChild(child);
    kglMatrix44 m;
    // If the order were reversed, the child's origin would stay at (1, 0, 0) instead of landing
    // where the parent's rotation sends (1, 0, 0).
    child->GetGlobalMatrix(&m, 0);
    kglVector4 origin(0, 0, 0), p, one(1, 0, 0), expected;
    m.TransformPoints(&origin, &p, 1);
    parent.matrix.TransformPoints(&one, &expected, 1);
    // Only the size of y is checked, so the test holds whichever way RotateXYZDeg turns.
    EXPECT_NEAR(std::fabs(expected.y), 1, 1e-12);
    EXPECT_NEAR(p.x, expected.x, 1e-12);
    EXPECT_NEAR(p.y, expected.y, 1e-12);
}

TEST(Node, CachedRecordsAreKeyedByIdAndFreed)
{
    kglNode node;
    kglNode_CachedData* a = NewRecord(7);
    // The first add answers non-zero, and adding the same pointer again answers 1 and still leaves
    // one entry.
    EXPECT_NE(node.Send(NODE_MSG_SET_CACHED, a), 0);
    EXPECT_EQ(node.Send(NODE_MSG_SET_CACHED, a), 1);  // the same record twice: one entry
    EXPECT_EQ(node.cached.GetCount(), 1u);
    kglNode_CachedData* b = NewRecord(7);
    EXPECT_EQ(node.Send(NODE_MSG_SET_CACHED, b), 1);  // replaces and frees a
    EXPECT_EQ(node.cached.GetCount(), 1u);
    EXPECT_EQ(reinterpret_cast<kglNode_CachedData*>(node.Send(NODE_MSG_FIND_CACHED, 7)), b);
    node.Send(NODE_MSG_SET_CACHED, NewRecord(9));
    // Id 8 was never added, so find and remove both answer 0, and ids 7 and 9 stay.
    EXPECT_EQ(node.Send(NODE_MSG_FIND_CACHED, 8), 0);
    EXPECT_EQ(node.Send(NODE_MSG_REMOVE_CACHED, 8), 0);
    EXPECT_EQ(node.cached.GetCount(), 2u);
    EXPECT_EQ(node.Send(NODE_MSG_REMOVE_CACHED, 7), 1);
    EXPECT_EQ(node.Send(NODE_MSG_FIND_CACHED, 7), 0);
    node.Send(NODE_MSG_SET_CACHED, NewRecord(1));
    // Clearing answers 1 and frees every record it held.
    EXPECT_EQ(node.Send(NODE_MSG_CLEAR_CACHED), 1);
    EXPECT_EQ(node.cached.GetCount(), 0u);
    node.Send(NODE_MSG_SET_CACHED, NewRecord(2));  // freed by the destructor
}

// GetMsg28 answers 1 when the node or any of its ancestors carries NODE_FLAG_SELECTED.
TEST(Node, SelectionIsFoundAlongTheParents)
{
    kglGroup top;
    auto* middle = new kglGroup;
    auto* leaf = new kglLeaf;
    top.AddChild(middle);
    middle->AddChild(leaf);
    EXPECT_EQ(leaf->GetMsg28(), 0);
    top.flags |= NODE_FLAG_SELECTED;
    EXPECT_EQ(leaf->GetMsg28(), 1);
    EXPECT_EQ(top.GetMsg28(), 1);
    top.flags = 0;
    leaf->flags = NODE_FLAG_HIGHLIGHTED;
    // NODE_FLAG_HIGHLIGHTED on the leaf does not count as selected.
    EXPECT_EQ(leaf->GetMsg28(), 0);
}

// The box already holds a point, so its ending empty shows that the base node clears the box
// rather than leaving it untouched.
TEST(Node, BaseBoundingBoxIsEmpty)
{
    kglNode node;
    kglBBox box;
    box.AddPoint(kglVector4(1, 2, 3));
    node.Send(NODE_MSG_BOUNDING_BOX, &box);
    EXPECT_TRUE(box.IsEmpty());
}

TEST(NodeAnimation, RotationAboutThePivotKeepsThePivotFixed)
{
    kglWorld world;
    auto* leaf = new kglLeaf;
    world.root->AddChild(leaf);
    // The pivot field holds the pivot point negated.
    leaf->pivot = kglVector4(-3, -1, 0);
    // Keys of 0 at frame 1 and 90 at frame 11, so evaluating at frame 11 gives the full quarter
    // turn.
    leaf->anim.FindTrack(u"Rotation\\Z", 0)->AddKeyDefault(1, 0.0);
    leaf->anim.FindTrack(u"Rotation\\Z", 0)->AddKeyDefault(11, 90.0);
    world.currentFrame = 11;
    leaf->Send(NODE_MSG_EVAL_ANIM);
    EXPECT_NEAR(leaf->animRotation.z, 90, 1e-12);

    kglVector4 pivot(3, 1, 0), moved, other(4, 1, 0), turned;
    leaf->animMatrix.TransformPoints(&pivot, &moved, 1);
    EXPECT_NEAR(moved.x, 3, 1e-12);
    EXPECT_NEAR(moved.y, 1, 1e-12);
    EXPECT_NEAR(moved.z, 0, 1e-12);
    // A point one unit off the pivot turns a quarter about it.
    leaf->animMatrix.TransformPoints(&other, &turned, 1);
    // The point (4, 1, 0) stays one unit from the pivot, and its y moves by 1, which is what a
    // quarter turn about (3, 1, 0) does.
    EXPECT_NEAR(turned.DistanceSquared(pivot), 1, 1e-12);
    EXPECT_NEAR(std::fabs(turned.y - 1), 1, 1e-12);

    // Halfway, the translation and scale tracks join in.
    leaf->anim.FindTrack(u"Translation\\X", 0)->AddKeyDefault(11, 5.0);
    leaf->anim.FindTrack(u"Scale\\X", 0)->AddKeyDefault(11, 2.0);
    leaf->Send(NODE_MSG_EVAL_ANIM);
    EXPECT_EQ(leaf->animTranslation, kglVector4(5, 0, 0, 1));
    EXPECT_EQ(leaf->animScale, kglVector4(2, 1, 1, 1));
    leaf->animMatrix.TransformPoints(&pivot, &moved, 1);
    // Rotating and scaling about the pivot leave it in place, so only the translation moves it: 3
    // + 5 = 8.
    EXPECT_NEAR(moved.x, 8, 1e-12);
}

TEST(NodeAnimation, CameraFollowsItsTracksAndKeepsItsOwnValues)
{
    kglInitTestLeafKinds();
    kglWorld world;
    kglLeaf* camera = kglNewLeafByKind(6);
    ASSERT_NE(camera, nullptr);
    world.root->AddChild(camera);
    auto* data = reinterpret_cast<kglCameraData*>(camera->SendKernel(LK_MSG_GET_DATA));
    data->baseEye = kglVector4(10, 20, 30);
    data->baseTarget = kglVector4(1, 2, 3);

    // Without keys the camera is left alone.
    camera->Send(NODE_MSG_EVAL_ANIM);
    // (0, 0, 1) is the leaf's own eye; baseEye is not copied in while there are no keys.
    EXPECT_EQ(data->eye, kglVector4(0, 0, 1));

    // A key on the eye's x only: the other coordinates keep the camera's stored values.
    camera->anim.FindTrack(u"CamFrom\\X", 1)->AddKeyDefault(1, -5.0);
    world.currentFrame = 4;
    camera->Send(NODE_MSG_EVAL_ANIM);
    // The single key at frame 1 holds its value of -5 at frame 4, and y and z come from baseEye.
    EXPECT_EQ(data->eye, kglVector4(-5, 20, 30));
    EXPECT_EQ(data->target, kglVector4(1, 2, 3));
    EXPECT_EQ(data->up, kglVector4(0, 0, 1, 1));
    // The tracks made on the way keep those values at later frames too.
    world.currentFrame = 9;
    // Zeroing the stored eye shows that the later values come from the tracks made at frame 4, not
    // from baseEye.
    data->baseEye = kglVector4(0, 0, 0);
    camera->Send(NODE_MSG_EVAL_ANIM);
    EXPECT_EQ(data->eye, kglVector4(-5, 20, 30));
}
