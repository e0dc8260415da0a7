// The workers of the extrusion tools: the plane normal of a curve leaf's points and the draft
// extrusion of its curves into trimmed surfaces.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kits/gs/IwBrep.h"
#include "leaves/kglNurbsKernel.h"
#include "nurbs/kglIwCurveList.h"
#include "scene/kglLeafFilter.h"
#include "scene/kglMain.h"
#include "tools/surfaces/MT_Extrusion.h"
#include "tools/surfaces/kglCurvePlaneNormal.h"
#include "tools/surfaces/kglDraftExtrudeCurves.h"
#include "tools/surfaces/tests/kglSurfaceToolTestWorld.h"

namespace {

// Fixture for the plane-normal and draft-extrude workers. It builds curve and surface leaves, then
// measures the brep the sweep leaves: its total face area and its trim corners at a height.
class ExtrusionWorkerTest : public SurfaceToolTest {
protected:
    // A curve leaf holding one polyline through the points, closed back to the first when asked.
    kglLeaf* Polyline(std::vector<kglVector4> points, bool closed)
    {
        // Closing repeats the first point at the end, so the curve returns to its start without
        // any closed flag.
        if (closed)
            points.push_back(points[0]);
        kglLeaf* leaf = kglNewLeafByKind(0);
        world.GetRootGroup()->AddChild(leaf);
        AddPolyline(leaf, points);
        return leaf;
    }
    // Each call appends a new curve to the leaf, so calling it twice puts two curves in one leaf.
    // The knots are 0, then 0..n−1, then n−1; for 5 points that is 0,0,1,2,3,4,4.
    static void AddPolyline(kglLeaf* leaf, const std::vector<kglVector4>& points)
    {
        auto* desc = reinterpret_cast<kglLKLD_NurbsCurveDesc*>(leaf->SendKernel(LK_MSG_NEW_DESC, nullptr));
        for (const kglVector4& p : points)
            desc->mshPoints.Append(p);
        desc->mshKnots.Append(0);
        for (size_t k = 0; k < points.size(); k++)
            desc->mshKnots.Append(double(k));
        desc->mshKnots.Append(double(points.size() - 1));
        desc->nOrder = 2;
        kglClearPointFlags(*desc);
    }
    static std::vector<kglVector4> Square(double side, double z = 0)
    {
        // The square is centred on (0.5,0.5). Side 1 spans 0..1 and side 3 spans −1..2. The first
        // point is repeated as the fifth to close it.
        const double a = -side / 2 + 0.5, b = side / 2 + 0.5;
        return {{a, a, z, 1}, {b, a, z, 1}, {b, b, z, 1}, {a, b, z, 1}, {a, a, z, 1}};
    }
    static kglLKLD_NurbsCurve* Curves(kglLeaf* leaf)
    {
        return reinterpret_cast<kglLKLD_NurbsCurve*>(leaf->SendKernel(LK_MSG_GET_DATA));
    }
    kglLeaf* SurfaceLeaf()
    {
        kglLeaf* leaf = kglNewLeafByKind(1);
        world.GetRootGroup()->AddChild(leaf);
        return leaf;
    }
    static kglLKLD_NurbsSurf& Surfaces(kglLeaf* leaf)
    {
        return *reinterpret_cast<kglLKLD_NurbsSurf*>(leaf->SendKernel(LK_MSG_GET_DATA));
    }
    // A surface data without an IwBrep gives null here, and Area and CornersAt would then
    // dereference it.
    static IwBrep* Brep(kglLeaf* leaf) { return dynamic_cast<IwBrep*>(Surfaces(leaf).pIwBrep); }
    // Adds up ComputeArea over every face of the brep, checking that each face reports success.
    static double Area(kglLeaf* leaf)
    {
        IwTA<IwFace*> faces;
        Brep(leaf)->GetAll(faces);
        double total = 0;
        for (ULONG i = 0; i < faces.GetSize(); i++) {
            double area = 0;
            EXPECT_EQ(faces[i]->ComputeArea(area), IW_SUCCESS);
            total += area;
        }
        return total;
    }
    // The ends of the faces' boundary curves that lie at the height.
    static std::vector<IwPoint3d> CornersAt(kglLeaf* leaf, double z)
    {
        IwTA<IwFace*> faces;
        Brep(leaf)->GetAll(faces);
        std::vector<IwPoint3d> corners;
        for (ULONG f = 0; f < faces.GetSize(); f++) {
            IwTA<ULONG> sizes;
            kglIwCurveList curves;
            EXPECT_EQ(faces[f]->CreateOrientedTrimBoundary(iwContext(), 0, 0, sizes, curves), IW_SUCCESS);
            for (ULONG i = 0; i < curves.GetSize(); i++) {
                const IwExtent1d span = curves[i]->GetNaturalInterval();
                for (double t : {span.min, span.max}) {
                    IwPoint3d p;
                    curves[i]->EvaluatePoint(t, p);
                    if (std::fabs(p.z - z) < 1e-6)
                        corners.push_back(p);
                }
            }
        }
        return corners;
    }

    // The extrusion direction, +z, used by every sweep here.
    const double up[3] = {0, 0, 1};
};

// The square at z = 5 gives +z. The line answers 0 yet still writes a normal at right angles to it
// in its plane, (−1,−1,0)/√2. In the third case the repeated point and the collinear points (2,0)
// and (4,0) are passed over until (4,3) spans the plane, giving +z.
TEST_F(ExtrusionWorkerTest, ThePlaneNormalComesFromTheFirstThreePointsThatSpanAPlane)
{
    const struct {
        const char* name;
        std::vector<kglVector4> points;
        bool closed;
        int answer;
        kglVector4 normal;
    } cases[] = {
        {"closed square", {{0, 0, 5, 1}, {1, 0, 5, 1}, {1, 1, 5, 1}, {0, 1, 5, 1}}, true, 1, {0, 0, 1, 1}},
        {"straight line", {{0, 0, 0, 1}, {1, -1, 0, 1}}, false, 0, {-0.70710678118654752, -0.70710678118654752, 0, 1}},
        {"repeated and collinear points", {{0, 0, 0, 1}, {0, 0, 0, 1}, {2, 0, 0, 1}, {4, 0, 0, 1}, {4, 3, 0, 1}}, false, 1,
         {0, 0, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kglLeaf* leaf = Polyline(c.points, c.closed);
        kglVector4 base, tip, normal;
        // The tip is placed at base + 2 × normal for every case, including the line that answers
        // 0.
        EXPECT_EQ(kglCurvePlaneNormal(leaf, &base, &tip, 2.0, &normal), c.answer);
        ExpectNear(base, c.points[0]);
        ExpectNear(normal, c.normal);
        ExpectNear(tip, c.points[0] + 2.0 * c.normal);
    }
}

TEST_F(ExtrusionWorkerTest, OnePointWritesOnlyTheBaseAndNoCurvesNothing)
{
    kglVector4 base{9, 9, 9, 1}, tip{7, 7, 7, 1}, normal{8, 8, 8, 1};
    kglLeaf* point = Polyline({{1, 2, 3, 1}, {1, 2, 3, 1}}, false);
    // Two coincident points answer 0 and write only the base; tip and normal keep their sentinel
    // values. A leaf with no curves writes nothing at all and accepts a null normal.
    EXPECT_EQ(kglCurvePlaneNormal(point, &base, &tip, 1.0, &normal), 0);
    ExpectNear(base, {1, 2, 3, 1});
    ExpectNear(tip, {7, 7, 7, 1});
    ExpectNear(normal, {8, 8, 8, 1});

    kglLeaf* empty = kglNewLeafByKind(0);
    world.GetRootGroup()->AddChild(empty);
    EXPECT_EQ(kglCurvePlaneNormal(empty, &base, &tip, 1.0, nullptr), 0);
    ExpectNear(base, {1, 2, 3, 1});
}

TEST_F(ExtrusionWorkerTest, SquaresExtrudeIntoTheirWalls)
{
    const struct {
        const char* name;
        std::vector<double> sides;
        size_t surfaces;
        double area;
    } cases[] = {{"unit square", {1}, 4, 8}, {"square inside a square", {3, 1}, 8, 32}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kglLeaf* curves = kglNewLeafByKind(0);
        world.GetRootGroup()->AddChild(curves);
        for (double side : c.sides)
            AddPolyline(curves, Square(side));
        kglLeaf* target = SurfaceLeaf();
        // The arguments are the curves, the length 2, the direction, a draft of 0 and the target
        // leaf; 1 means the sweep succeeded.
        ASSERT_EQ(kglDraftExtrudeCurves(Curves(curves), 2.0, up, 0, target), 1);
        EXPECT_EQ(Surfaces(target).mshpSurfs.GetCount(), c.surfaces);
        EXPECT_NEAR(Area(target), c.area, 1e-6);
    }
}

TEST_F(ExtrusionWorkerTest, ARationalCircleIsSweptAsItsApproximation)
{
    kglNURBS circle;
    ASSERT_TRUE(circle.SetCircle({0, 0, 0, 1}, 1.0));
    kglLeaf* curves = kglNewLeafByKind(0);
    world.GetRootGroup()->AddChild(curves);
    auto* desc = reinterpret_cast<kglLKLD_NurbsCurveDesc*>(curves->SendKernel(LK_MSG_NEW_DESC, nullptr));
    for (const kglVector4& p : *circle.GetPoints())
        desc->mshPoints.Append(p);
    for (double k : *circle.GetUKnots())
        desc->mshKnots.Append(k);
    desc->nOrder = int32_t(circle.GetUOrder());
    kglLeaf* target = SurfaceLeaf();
    ASSERT_EQ(kglDraftExtrudeCurves(Curves(curves), 2.0, up, 0, target), 1);
    ASSERT_GE(Surfaces(target).mshpSurfs.GetCount(), 1u);
    // Within the model tolerance of the circle: 2 pi r x 2 to a few thousandths.
    EXPECT_NEAR(Area(target), 4 * M_PI, 2 * 2 * M_PI * 0.001);
    for (kglLKLD_NurbsSurfDesc* s : Surfaces(target).mshpSurfs)
        for (const kglVector4& p : s->mshPoints)
            EXPECT_EQ(p.w, 1.0);
}

TEST_F(ExtrusionWorkerTest, APositiveDraftLeansTheWallsOutwardsANegativeOneInwards)
{
    // 0.01745… is π/180, so out is the horizontal lean of a 10° wall over a height of 2, about
    // 0.3527.
    const double out = 2 * std::tan(10 * 0.01745329251994);
    EXPECT_NEAR(out, 0.3526540, 1e-7);
    for (double draft : {10.0, -10.0}) {
        SCOPED_TRACE(draft);
        kglLeaf* curves = Polyline(Square(1), false);
        kglLeaf* target = SurfaceLeaf();
        ASSERT_EQ(kglDraftExtrudeCurves(Curves(curves), 2.0, up, draft, target), 1);
        ASSERT_EQ(Surfaces(target).mshpSurfs.GetCount(), 4u);
        std::vector<IwPoint3d> top = CornersAt(target, 2);
        ASSERT_FALSE(top.empty());
        for (const IwPoint3d& p : top) {
            // Top corners lie 0.5 + out from the centre for a draft of +10 and 0.5 − out for −10.
            // copysign carries the draft's sign onto the lean.
            EXPECT_NEAR(std::fabs(p.x - 0.5), 0.5 + std::copysign(out, draft), 1e-6);
            EXPECT_NEAR(std::fabs(p.y - 0.5), 0.5 + std::copysign(out, draft), 1e-6);
        }
    }
}

TEST_F(ExtrusionWorkerTest, NothingToSweepAnswersOneAndAddsNothing)
{
    kglLeaf* curves = Polyline(Square(1), false);
    kglLeaf* empty = kglNewLeafByKind(0);
    world.GetRootGroup()->AddChild(empty);
    kglLeaf* target = SurfaceLeaf();
    // A zero length, a leaf with no curves and null curves all answer 1 and add no surface. Only a
    // null target answers 0.
    EXPECT_EQ(kglDraftExtrudeCurves(Curves(curves), 0.0, up, 0, target), 1);
    EXPECT_EQ(kglDraftExtrudeCurves(Curves(empty), 2.0, up, 0, target), 1);
    EXPECT_EQ(kglDraftExtrudeCurves(nullptr, 2.0, up, 0, target), 1);
    EXPECT_EQ(Surfaces(target).mshpSurfs.GetCount(), 0u);
    EXPECT_EQ(kglDraftExtrudeCurves(Curves(curves), 2.0, up, 0, nullptr), 0);
}

TEST_F(ExtrusionWorkerTest, AFailedSweepLeavesTheLeafAsItWas)
{
    kglLeaf* curves = Polyline(Square(1), false);
    kglLeaf* target = SurfaceLeaf();
    ASSERT_EQ(kglDraftExtrudeCurves(Curves(curves), 2.0, up, 0, target), 1);
    const double zero[3] = {0, 0, 0};
    // The first sweep leaves 4 walls with area 8. A zero direction, a 95° draft and a NaN draft
    // each answer 0, and those walls and that area must remain untouched.
    for (auto [direction, draft] : {std::pair{zero, 0.0}, std::pair{up, 95.0}, std::pair{up, double(NAN)}}) {
        EXPECT_EQ(kglDraftExtrudeCurves(Curves(curves), 3.0, direction, draft, target), 0);
        EXPECT_EQ(Surfaces(target).mshpSurfs.GetCount(), 4u);
        EXPECT_NEAR(Area(target), 8, 1e-6);
    }
}

TEST_F(ExtrusionWorkerTest, TheLegacySettingGivesTheBrepTheModelTolerance)
{
    kglLeaf* curves = Polyline(Square(1), false);
    for (int legacy : {0, 1}) {
        SCOPED_TRACE(legacy);
        // The legacy setting lives on the shared main object, so it is reset to 0 after the loop
        // for the tests that follow.
        kglGetMain()->legacy = legacy;
        kglLeaf* target = SurfaceLeaf();
        ASSERT_EQ(kglDraftExtrudeCurves(Curves(curves), 2.0, up, 0, target), 1);
        // The box of the unit square is its diagonal across; the length 2 is larger.
        EXPECT_DOUBLE_EQ(Brep(target)->GetTolerance(), legacy ? kglGetMain()->GetTolerance() : 2 * 0.00001);
    }
    kglGetMain()->legacy = 0;
}

}  // namespace

namespace {

TEST_F(ExtrusionWorkerTest, TheExtrusionToolsRecordsPointAtItsMembers)
{
    // A bare tool, not attached to any server, fills its parameter array. Each record's value must
    // point at the tool's own member, and the tool is released at the end.
    auto* tool = new MT_Extrusion;
    kglMTParamArray params;
    ASSERT_EQ(tool->Send(MT_MSG_PARAMETERS, &params), 1);
    ASSERT_EQ(params.count, 14);
    EXPECT_EQ(tool->inputCount, 1u);
    EXPECT_EQ(tool->inputNodes, &tool->input);
    EXPECT_EQ(tool->resultLeaf, nullptr);
    EXPECT_EQ(tool->running, 0);
    const struct {
        int index;
        int32_t type;
        uint32_t flags;
        void* value;
    } records[] = {
        {MT_Extrusion::CURVE, MTP_OBJECT, MTP_FLAG_INPUT, nullptr},
        {MT_Extrusion::BASE, MTP_POINT, 0, &tool->base},
        {MT_Extrusion::TIP, MTP_POINT, MTP_FLAG_HIDDEN | MTP_FLAG_INPUT, &tool->tip},
        {MT_Extrusion::COUNT, MTP_INT, 0, &tool->count},
        {MT_Extrusion::ORDER, MTP_INT, 0, &tool->order},
        {MT_Extrusion::LENGTH, MTP_DOUBLE, 0, &tool->length},
        {MT_Extrusion::DIRECTION, MTP_POINT, MTP_FLAG_HIDDEN, &tool->direction},
        {MT_Extrusion::START_CAP, MTP_CHOICE, 0, tool->startCap},
        {MT_Extrusion::START_CAP_DISTANCE, MTP_DOUBLE, 0, &tool->startCapDistance},
        {MT_Extrusion::END_CAP, MTP_CHOICE, 0, tool->endCap},
        {MT_Extrusion::END_CAP_DISTANCE, MTP_DOUBLE, 0, &tool->endCapDistance},
        {MT_Extrusion::OPTIONS, MTP_FLAGS, 0, tool->options},
        {MT_Extrusion::DRAFT, MTP_DOUBLE, 0, &tool->draft},
        {MT_Extrusion::BUTTON, MTP_BUTTON, 0, nullptr},
    };
    for (const auto& r : records) {
        SCOPED_TRACE(r.index);
        const kglMTParameter& p = params.items[r.index];
        EXPECT_EQ(p.type, r.type);
        EXPECT_EQ(p.flags, r.flags);
        EXPECT_EQ(p.value, r.value);
    }
    // The curve input takes one leaf filter of kind 0. The tip's prompt comes from the length.
    // Only the order has an upper bound. The length's lower bound of 0.001 starts off, and each
    // cap choice has 3 items.
    const kglMTParameter& curve = params.items[MT_Extrusion::CURVE];
    ASSERT_EQ(curve.filterCount, 1);
    EXPECT_EQ(curve.filters[0].kind, 0);
    EXPECT_EQ(params.items[MT_Extrusion::TIP].promptSource, MT_Extrusion::LENGTH);
    EXPECT_EQ(params.items[MT_Extrusion::ORDER].upperOn, 1);
    EXPECT_EQ(params.items[MT_Extrusion::COUNT].upperOn, 0);
    EXPECT_EQ(params.items[MT_Extrusion::LENGTH].lowerOn, 0);
    EXPECT_EQ(params.items[MT_Extrusion::LENGTH].lower, 0.001);
    EXPECT_EQ(params.items[MT_Extrusion::DRAFT].smallStep, 0.1);
    for (int choice : {MT_Extrusion::START_CAP, MT_Extrusion::END_CAP})
        EXPECT_EQ(params.items[choice].itemCount, 3);
    // A new tool starts with entry 0 of the start cap chosen and option 1 off.
    EXPECT_EQ(tool->startCap[0], 1);
    EXPECT_EQ(tool->options[1], 0);
    tool->Release();
}

}  // namespace
namespace {

TEST_F(ExtrusionWorkerTest, APositiveDraftWidensARingTheHoleNarrowing)
{
    kglLeaf* curves = kglNewLeafByKind(0);
    world.GetRootGroup()->AddChild(curves);
    AddPolyline(curves, Square(3));
    AddPolyline(curves, Square(1));
    kglLeaf* target = SurfaceLeaf();
    // Squares of sides 3 and 1 form a ring, swept with a draft of +10. The outer top corners move
    // out to 1.5 + out from the centre, while the hole's corners move in to 0.5 − out. Any corner
    // at another distance fails the test.
    ASSERT_EQ(kglDraftExtrudeCurves(Curves(curves), 2.0, up, 10, target), 1);
    const double out = 2 * std::tan(10 * 0.01745329251994);
    int outer = 0, inner = 0;
    for (const IwPoint3d& p : CornersAt(target, 2)) {
        const double from = std::fabs(p.x - 0.5);
        EXPECT_NEAR(std::fabs(p.y - 0.5), from, 1e-6);
        if (std::fabs(from - (1.5 + out)) < 1e-6)
            outer++;
        else if (std::fabs(from - (0.5 - out)) < 1e-6)
            inner++;
        else
            ADD_FAILURE() << "a top corner " << from << " from the centre";
    }
    EXPECT_GT(outer, 0);
    EXPECT_GT(inner, 0);
}

}  // namespace
