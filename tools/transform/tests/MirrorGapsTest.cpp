// The two mirrors side by side: a curve mirrored by the solid mirror has the geometry the object
// mirror gives it, and the solid mirror's live move answers and recomputes only when it should.
#include <gtest/gtest.h>

#include "nurbs/kglLKLD_NurbsSurf.h"
#include "tools/transform/MT_ObjMirror.h"
#include "tools/transform/MT_PSMirror.h"
#include "tools/transform/tests/kglSolidMirrorTestWorld.h"

namespace {

class MirrorGapsTest : public SolidMirrorTest {
protected:
    // A mirror of the leaves across the plane through the origin given by the preset (counted
    // from 1), in the first leaf's frame, started as the page starts it.
    template <class Tool>
    Tool* Mirrored(std::initializer_list<kglLeaf*> leaves, const kglVector4& origin, int preset)
    {
        // Each tool is kept in `started`, which the ordering test reads back by index.
        auto* tool = new Tool;
        started.push_back(tool);
        // The change messages follow the page's order: the objects, then the origin, then the
        // preset. The preset array is set so that only entry `preset - 1` is true.
        EXPECT_EQ(tool->Send(MT_MSG_ATTACH, &server, 0), 1);
        for (kglLeaf* leaf : leaves)
            tool->list.Append(leaf);
        tool->Send(MT_MSG_CHANGED, Tool::OBJECTS);
        tool->plane.origin = origin;
        tool->Send(MT_MSG_CHANGED, Tool::ORIGIN);
        for (int i = 0; i < 4; i++)
            tool->preset[i] = i + 1 == preset;
        tool->Send(MT_MSG_CHANGED, Tool::PRESET);
        return tool;
    }
    template <class Tool>
    Tool* AcrossXIsOne(std::initializer_list<kglLeaf*> leaves)
    {
        // Origin (1, 0, 0) with preset 2, the mirror across x = 1 in the first leaf's frame.
        return Mirrored<Tool>(leaves, {1, 0, 0, 1}, 2);
    }
    static kglVector4 WorldPointOf(kglLeaf* leaf, uint32_t index)
    {
        kglMatrix44 global;
        // The stored point is carried through the leaf's global matrix, so results of both mirrors
        // are compared in world space whatever their own placement.
        leaf->GetGlobalMatrix(&global, 0);
        kglVector4 p = Desc(leaf).mshPoints[index];
        global.TransformPointsInPlace(&p, 1);
        return p;
    }
    static uint32_t ControlPoints(kglLeaf* leaf)
    {
        auto* data = reinterpret_cast<kglLKLD_NurbsSurf*>(leaf->SendKernel(LK_MSG_GET_DATA));
        uint32_t n = 0;
        // Sums the control points of every surface and gives 0 when the leaf has no surface data.
        for (uint32_t i = 0; data && i < data->mshpSurfs.GetCount(); i++)
            n += data->mshpSurfs[i]->mshPoints.GetCount();
        return n;
    }
    static kglVector4 ResultPoint(kglModelingTool* tool, uint32_t index)
    {
        return WorldPointOf(tool->resultLeaf, index);
    }
};

TEST_F(MirrorGapsTest, TheSolidMirrorOfACurveEqualsTheObjectMirrorOfIt)
{
    kglLeaf* curve = Curve({{2, 0, 0, 1}, {3, 1, 0, 1}, {4, -2, 5, 1}}, {0.5, 1, -1, 1});
    // The rotation and the non-zero origin make the curve's frame differ from the world frame, so
    // the two mirrors have to agree about which frame the plane is in.
    curve->matrix.RotateXYZDeg({10, 20, 30, 1});
    auto* object = AcrossXIsOne<MT_ObjMirror>({curve});
    auto* solid = AcrossXIsOne<MT_PSMirror>({curve});
    ASSERT_TRUE(object->resultLeaf && solid->resultLeaf);
    ASSERT_EQ(solid->resultLeaf->kindId, object->resultLeaf->kindId);
    ASSERT_NE(solid->resultLeaf->SendKernel(LK_MSG_GET_DESC, 0), 0);
    ASSERT_EQ(Desc(solid->resultLeaf).mshPoints.GetCount(), 3u);
    ASSERT_EQ(Desc(object->resultLeaf).mshPoints.GetCount(), 3u);
    for (uint32_t i = 0; i < 3; i++) {
        SCOPED_TRACE(i);
        ExpectNear(ResultPoint(solid, i), ResultPoint(object, i), 1e-7);
    }
}

TEST_F(MirrorGapsTest, TheSolidMirrorOfABlocksFacesEqualsTheObjectMirrorOfThem)
{
    kglLeaf* block = BoxLeaf();
    block->matrix.RotateXYZDeg({0, 0, 90, 1});
    auto* object = AcrossXIsOne<MT_ObjMirror>({block});
    auto* solid = AcrossXIsOne<MT_PSMirror>({block});
    ASSERT_TRUE(object->resultLeaf && solid->resultLeaf);
    EXPECT_EQ(solid->resultLeaf->kindId, object->resultLeaf->kindId);
    EXPECT_EQ(ControlPoints(solid->resultLeaf), ControlPoints(object->resultLeaf));
    // A non-zero count rules out two empty results matching.
    EXPECT_GT(ControlPoints(solid->resultLeaf), 0u);
    const kglBBox a = WorldBox(solid->resultLeaf), b = WorldBox(object->resultLeaf);
    ExpectNear(a.vMin, b.vMin, 1e-7);
    ExpectNear(a.vMax, b.vMax, 1e-7);
    // The block turned a quarter about z spans y -1 .. 0; its mirror across its own x = 1, y -2 .. -1.
    ExpectNear(a.vMin, {0, -2, 0, a.vMin.w}, 1e-7);
    ExpectNear(a.vMax, {2, -1, 3, a.vMax.w}, 1e-7);
}

TEST_F(MirrorGapsTest, TheObjectMirrorOfAStraightCurveByPresetAndOrigin)
{
    const struct {
        kglVector4 from, to, origin;
        int preset;
        kglVector4 mirroredFrom, mirroredTo;
    } cases[] = {
        {{3, 0, 0, 1}, {3, 5, 0, 1}, {1, 2, 3, 1}, 2, {-1, 0, 0, 1}, {-1, 5, 0, 1}},
        {{1, 1, 5, 1}, {2, 1, 5, 1}, {0, 0, 2, 1}, 1, {1, 1, -1, 1}, {2, 1, -1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.preset);
        kglLeaf* curve = Curve({c.from, c.to});
        auto* tool = Mirrored<MT_ObjMirror>({curve}, c.origin, c.preset);
        ExpectNear(ResultPoint(tool, 0), c.mirroredFrom);
        ExpectNear(ResultPoint(tool, 1), c.mirroredTo);
    }
    // The handles end 0.8 of the inputs' size (5) from the origin.
    ExpectNear(static_cast<MT_ObjMirror*>(started[0])->plane.normalPoint, {5, 2, 3, 1});
    ExpectNear(static_cast<MT_ObjMirror*>(started[0])->plane.planePoint, {1, 6, 3, 1});
}

TEST_F(MirrorGapsTest, TheObjectMirrorWithoutAPlaneIsEmptyAndTheSameListAgainRecomputesNothing)
{
    kglLeaf* curve = Curve({{3, 0, 0, 1}, {3, 5, 0, 1}});
    auto* tool = Mirrored<MT_ObjMirror>({curve}, {1, 2, 3, 1}, 2);
    // A result edited by hand shows whether the list was taken again.
    Desc(tool->resultLeaf).mshPoints[0] = {50, 50, 50, 1};
    // Sending the unchanged list again returns 1 but leaves the hand edit in place.
    EXPECT_EQ(tool->Send(MT_MSG_CHANGED, MT_ObjMirror::OBJECTS), 1);
    EXPECT_EQ(Desc(tool->resultLeaf).mshPoints[0], (kglVector4{50, 50, 50, 1}));

    // A normal handle on the origin gives no plane, and the result is left with no description.
    tool->plane.normalPoint = tool->plane.origin;
    EXPECT_EQ(tool->Send(MT_MSG_CHANGED, MT_ObjMirror::NORMAL_POINT), 1);
    EXPECT_EQ(tool->resultLeaf->SendKernel(LK_MSG_GET_DESC, 0), 0);
}

TEST_F(MirrorGapsTest, ALiveMoveOfTheSolidMirrorNeedsInputsAndEndsWithARecomputeOnlyWhenMoved)
{
    auto* empty = new MT_PSMirror;
    started.push_back(empty);
    ASSERT_EQ(empty->Send(MT_MSG_ATTACH, &server, 0), 1);
    // Without inputs, a live move does not begin.
    EXPECT_EQ(empty->Send(MT_MSG_TRANSFORM_BEGIN), 0);
    EXPECT_FALSE(empty->liveActive);

    kglLeaf* curve = Curve({{2, 0, 0, 1}, {3, 1, 0, 1}});
    auto* tool = AcrossXIsOne<MT_PSMirror>({curve});
    const kglVector4 before = ResultPoint(tool, 1);
    // A result edited by hand shows whether the end of the move computed it again.
    Desc(tool->resultLeaf).mshPoints[1] = {50, 50, 50, 1};
    ASSERT_EQ(tool->Send(MT_MSG_TRANSFORM_BEGIN), 1);
    kglMatrix44 identity;
    // An identity move ends with `liveMoved` false and the hand edit kept, so no recompute ran.
    tool->Send(MT_MSG_TRANSFORM_MATRIX, &identity);
    tool->Send(MT_MSG_TRANSFORM_END);
    EXPECT_FALSE(tool->liveMoved);
    EXPECT_EQ(Desc(tool->resultLeaf).mshPoints[1], (kglVector4{50, 50, 50, 1}));
    ASSERT_EQ(tool->Send(MT_MSG_TRANSFORM_BEGIN), 1);
    kglMatrix44 shift;
    shift.Translate({5, 0, 0, 1});
    tool->Send(MT_MSG_TRANSFORM_MATRIX, &shift);
    // After a real move, the end recomputes the result: the hand edit is gone, and point 1 equals
    // its value from before the move.
    tool->Send(MT_MSG_TRANSFORM_END);
    ExpectNear(ResultPoint(tool, 1), before, 1e-7);
}

}  // namespace
