// The point-cloud surface as the program starts it: its registry place, fits of clouds that a
// bicubic holds, boundaries that dictate a count, frames that cannot work, and a cloud that
// moves or goes away under the tool.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>

#include "KGL_Lorix/kglRecordingLorix.h"
#include "mesh/kglLKLD_PointMesh.h"
#include "mesh/kinds/kglBuiltInMeshKinds.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "nurbs/kglNSurface.h"
#include "nurbs/kglNURBS.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/draw/kglHitRecord.h"
#include "scene/history/kglHistory.h"
#include "scene/kglGroup.h"
#include "leaves/kglNurbsKernel.h"
#include "scene/kglLeafFilter.h"
#include "scene/kglLeafKernel.h"
#include "tools/curves/tests/kglCurveToolTestWorld.h"
#include "tools/surfaces/MT_SurfFitPointsCloud.h"
#include "tools/surfaces/kglSurfaceTools.h"

namespace {

using Tool = MT_SurfFitPointsCloud;
using Height = std::function<double(double, double)>;

// Builds point clouds z = f(x, y) and cubic curves as leaves of the test world, starts the fitting
// tool on a cloud as the page does, and judges the fit by how far the cloud lies from the surface.
// StartWith comes first: Surface and Farthest read the tool's result leaf, and Farthest re-derives
// each point's parameters from the tool's origin, uDirection and vDirection, so a fit is measured
// in the frame the tool kept. picked holds the tool's answer to the cloud being set. The tests
// cover exact fits, counts set by boundaries, frames that fail, history, handles, reading back,
// class answers and frames from boundaries.
class SurfFitTest : public CurveToolTest {
protected:
    void SetUp() override
    {
        // ASSERT_TRUE returns from SetUp on failure, so neither the surface tool factories nor the
        // base setup run when the built-in mesh kinds were not named; the factories are set before
        // the base setup starts the world.
        ASSERT_TRUE(kglBuiltInMeshKindsNamed);
        kglSetSurfaceToolFactories();
        CurveToolTest::SetUp();
    }

    // A point-mesh leaf in the world: side x side points z = f(x, y) over [a, b]².
    kglLeaf* Cloud(int side, double a, double b, const Height& f)
    {
        kglLeaf* leaf = kglNewLeafByKind(9);
        EXPECT_NE(leaf, nullptr);
        auto* mesh = reinterpret_cast<kglLKLD_PointMesh*>(leaf->SendKernel(LK_MSG_GET_DATA));
        for (int j = 0; j < side; j++)
            for (int i = 0; i < side; i++) {
                // x steps fastest, so points run in rows of constant y; i = 0 and i = side - 1
                // land exactly on a and b, so side 11 over [0, 1] steps by 0.1. side must be at
                // least 2, since side 1 divides zero by zero. Every point gets weight 1.
                const double x = a + (b - a) * i / (side - 1), y = a + (b - a) * j / (side - 1);
                mesh->mshPointList.Append({x, y, f(x, y), 1});
            }
        world.GetRootGroup()->AddChild(leaf);
        return leaf;
    }

    // A curve leaf holding one cubic through the control points, uniform knots.
    kglLeaf* Curve(const std::vector<kglVector4>& points)
    {
        kglLeaf* leaf = kglNewLeafByKind(0);
        auto* desc = reinterpret_cast<kglLKLD_NurbsCurveDesc*>(leaf->SendKernel(LK_MSG_NEW_DESC, nullptr));
        const int n = int(points.size());
        for (const kglVector4& p : points)
            desc->mshPoints.Append(p);
        // n + 4 knots for order 4, clamped to [0, 1]: for n = 5, (k - 3) / 2 gives {0, 0, 0, 0,
        // 0.5, 1, 1, 1, 1}, one inner knot at 0.5; for n = 4 there is none and the curve is a
        // single Bézier span. n must be at least 4, as n = 3 divides by zero.
        for (int k = 0; k < n + 4; k++)
            desc->mshKnots.Append(std::clamp(double(k - 3) / (n - 3), 0.0, 1.0));
        desc->nOrder = 4;
        kglClearPointFlags(*desc);
        world.GetRootGroup()->AddChild(leaf);
        return leaf;
    }

    Tool* StartWith(kglLeaf* cloud)
    {
        Tool* tool = Start<Tool>();
        // Set the cloud, then send the change naming that parameter, as picking it on the page
        // does; the tests read an answer of 1 as a fit that succeeded.
        tool->params[Tool::CLOUD].value = cloud;
        picked = tool->Send(MT_MSG_CHANGED, Tool::CLOUD);
        return tool;
    }

    static kglLKLD_NurbsSurfDesc* Surface(Tool* tool)
    {
        // Null when the result holds no surface, which is how the failure tests see an emptied
        // result.
        return reinterpret_cast<kglLKLD_NurbsSurfDesc*>(tool->resultLeaf->SendKernel(LK_MSG_GET_DESC, 0));
    }

    // The farthest any cloud point lies from the surface at the parameters the tool's frame
    // gives it, in world coordinates.
    static double Farthest(Tool* tool, kglLeaf* cloud)
    {
        kglNSurface surface;
        EXPECT_TRUE(surface.SetFromSurfDesc(Surface(tool)));
        auto* mesh = reinterpret_cast<kglLKLD_PointMesh*>(cloud->SendKernel(LK_MSG_GET_DATA));
        std::vector<gwNLib::point> points;
        for (const kglVector4& p : mesh->mshPointList)
            points.push_back({p.x, p.y, p.z});
        // One parameter pair per point, filled by kglFitParameters from the tool's frame, with the
        // normal taken as the unit cross product of the two axes; an empty cloud leaves far at 0.
        std::vector<double> u(points.size()), v(points.size());
        kglVector4 origin = tool->origin, uAxis = tool->uDirection, vAxis = tool->vDirection;
        kglVector4 normal = kglUnitOrSame(kglVec3Cross(uAxis, vAxis));
        EXPECT_TRUE(kglFitParameters(points, true, origin, uAxis, vAxis, normal, u.data(), v.data()));
        double far = 0;
        for (size_t i = 0; i < points.size(); i++) {
            double at[3];
            surface.Evaluate(u[i], v[i], at, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
            far = std::max(far, std::hypot(at[0] - points[i].x, at[1] - points[i].y, at[2] - points[i].z));
        }
        return far;
    }

    intptr_t picked = -1;
};

// Each cloud's height is at most quadratic in x and y, so a bicubic net holds it and the fit must
// pass within 1e-6 of every point; the flat cloud also checks that the frame lies in its plane.
TEST_F(SurfFitTest, CloudsABicubicHoldsAreFittedExactlyOnAFiveByFiveCubicNet)
{
    const struct {
        const char* name;
        int side;
        double a, b;
        Height f;
        bool flat;
    } clouds[] = {{"tilted plane", 11, 0, 1, [](double x, double y) { return 0.5 * x + 0.25 * y + 1; }, false},
                  {"paraboloid", 21, -1, 1, [](double x, double y) { return x * x + y * y; }, false},
                  {"plane z = 5", 11, -2, 3, [](double, double) { return 5.0; }, true}};
    for (const auto& c : clouds) {
        SCOPED_TRACE(c.name);
        kglLeaf* cloud = Cloud(c.side, c.a, c.b, c.f);
        Tool* tool = StartWith(cloud);
        EXPECT_EQ(picked, 1);
        kglLKLD_NurbsSurfDesc* surface = Surface(tool);
        ASSERT_NE(surface, nullptr);
        // uCount and vCount are one less than the points along each direction: 4 gives this 5 × 5
        // net and its 25 point flags, one per control point.
        EXPECT_EQ(surface->nPointsU, 5u);
        EXPECT_EQ(surface->nPointsV, 5u);
        EXPECT_EQ(surface->nOrderU, 4);
        EXPECT_EQ(surface->nOrderV, 4);
        EXPECT_EQ(surface->mshPointFlags.GetCount(), 25u);
        EXPECT_EQ(tool->uCount, 4);
        EXPECT_EQ(tool->vCount, 4);
        EXPECT_LT(Farthest(tool, cloud), 1e-6);
        if (c.flat) {
            // For z = 5 the frame's unit normal must be ±z, whichever way the axes turn.
            EXPECT_NEAR(std::fabs(kglUnitOrSame(kglVec3Cross(tool->uDirection, tool->vDirection)).z), 1, 1e-9);
        }
        // The frame went into the handles, which a full recompute reads back.
        EXPECT_NEAR(tool->uHandle.Distance(tool->origin), tool->handleLength, 1e-9);
        // The recompute from the handles must fit as closely as the first pick did.
        EXPECT_EQ(tool->Send(MT_MSG_CHANGED, -1), 1);
        EXPECT_LT(Farthest(tool, cloud), 1e-6);
    }
}

TEST_F(SurfFitTest, ABoundaryDictatesItsCountDuringTheFitAndTheUsersCountComesBack)
{
    kglLeaf* cloud = Cloud(11, 0, 1, [](double x, double y) { return 0.5 * x + 0.25 * y + 1; });
    Tool* tool = StartWith(cloud);
    // uCount is set without a change message, so it takes effect only with the next recompute,
    // here the one B0 triggers.
    tool->uCount = 7;
    std::vector<kglVector4> bottom;
    // A bend in the middle keeps its inner knot through the knot removal.
    for (double x : {0.0, 1 / 6.0, 0.5, 5 / 6.0, 1.0})
        bottom.push_back({x, 0, 0.5 * x + 1 + (x == 0.5 ? 0.2 : 0.0), 1});
    tool->params[Tool::B0].value = Curve(bottom);
    ASSERT_EQ(tool->Send(MT_MSG_CHANGED, Tool::B0), 1);
    // The boundary's 5 points set the U count instead of the user's 7 + 1 = 8; the count's state
    // goes to 0 and its parameter is flagged disabled, while uCount keeps 7 and the V count stays
    // available.
    EXPECT_EQ(Surface(tool)->nPointsU, 5u);
    EXPECT_EQ(server.states[Tool::U_COUNT], 0);
    EXPECT_NE(tool->params[Tool::U_COUNT].flags & MTP_FLAG_DISABLED, 0u);
    EXPECT_EQ(tool->uCount, 7);
    EXPECT_EQ(server.states[Tool::V_COUNT], 1);

    tool->params[Tool::B0].value = nullptr;
    ASSERT_EQ(tool->Send(MT_MSG_CHANGED, Tool::B0), 1);
    // With no boundary the stored 7 comes back as 8 points, and the U count is enabled again.
    EXPECT_EQ(Surface(tool)->nPointsU, 8u);
    EXPECT_EQ(tool->params[Tool::U_COUNT].flags & MTP_FLAG_DISABLED, 0u);
    EXPECT_EQ(server.states[Tool::U_COUNT], 1);
}

// Moves every point of the tool's cloud onto the x axis and recomputes.
intptr_t OnOneLine(Tool* t, int index)
{
    auto* mesh = reinterpret_cast<kglLKLD_PointMesh*>(static_cast<kglLeaf*>(t->params[Tool::CLOUD].value)->SendKernel(LK_MSG_GET_DATA));
    for (kglVector4& p : mesh->mshPointList)
        p.y = p.z = 0;
    return t->Send(MT_MSG_CHANGED, index);
}

// Every case starts from a 6 × 6 cloud of z = x·y whose fit succeeds, so a null surface afterwards
// shows the change itself emptied the result, and the change must answer 0.
TEST_F(SurfFitTest, FramesAndCloudsThatGiveNoParametersLeaveTheResultEmpty)
{
    const struct {
        const char* name;
        std::function<intptr_t(Tool*)> change;
    } cases[] = {
        {"V handle along U",
         [](Tool* t) {
             // The V handle sits on the U axis at twice the handle length, so the two axes are
             // parallel and span no plane.
             t->vHandle = t->origin + 2 * t->handleLength * t->uDirection;
             return t->Send(MT_MSG_CHANGED, Tool::V_HANDLE);
         }},
        {"a cloud without points",
         [](Tool* t) {
             reinterpret_cast<kglLKLD_PointMesh*>(static_cast<kglLeaf*>(t->params[Tool::CLOUD].value)->SendKernel(LK_MSG_GET_DATA))
                 ->mshPointList.Clear();
             return t->Send(MT_MSG_CHANGED, Tool::CLOUD);
         }},
        {"a cloud on one line, in a frame of its own", [](Tool* t) { return OnOneLine(t, Tool::CLOUD); }},
        {"a cloud on one line, in the frame kept", [](Tool* t) { return OnOneLine(t, -1); }},
        {"a count no net can have",
         [](Tool* t) {
             // Far above the record's upper value of 100, which it leaves unenforced (upperOn is
             // 0), so the refusal has to come from the fit.
             t->uCount = 2000000000;
             return t->Send(MT_MSG_CHANGED, Tool::U_COUNT);
         }},
        {"a boundary that is not a curve",
         [this](Tool* t) {
             // A 3 × 3 point cloud put where a curve boundary is expected.
             t->params[Tool::B1].value = Cloud(3, 0, 1, [](double, double) { return 0.0; });
             return t->Send(MT_MSG_CHANGED, Tool::B1);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Tool* tool = StartWith(Cloud(6, 0, 1, [](double x, double y) { return x * y; }));
        ASSERT_NE(Surface(tool), nullptr);
        EXPECT_EQ(c.change(tool), 0);
        EXPECT_EQ(Surface(tool), nullptr);
    }
}

TEST_F(SurfFitTest, TheSurfaceFollowsItsCloudThroughTheHistoryAndEmptiesWhenItGoes)
{
    kglLeaf* cloud = Cloud(11, 0, 1, [](double x, double y) { return x * y; });
    Tool* tool = StartWith(cloud);
    kglNSurface before;
    ASSERT_TRUE(before.SetFromSurfDesc(Surface(tool)));
    double start[3];
    before.Evaluate(0.3, 0.6, start, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);

    // Only the cloud's matrix moves, by 2 along z; kglPropagateUpdate passes the change on to the
    // tool, which refits.
    cloud->matrix.Translate({0, 0, 2, 1});
    kglPropagateUpdate(cloud, MT_MSG_CHANGED);
    kglMatrix44 global;
    // The surface is mapped through the result leaf's global matrix, so the check holds whether
    // the move lands in the net or in the leaf's placement: the point at (0.3, 0.6) must rise by
    // exactly 2 and keep its x and y.
    tool->resultLeaf->GetGlobalMatrix(&global, 0);
    kglNSurface after;
    ASSERT_TRUE(after.SetFromSurfDesc(Surface(tool)));
    kglVector4 moved{0, 0, 0, 1};
    after.Evaluate(0.3, 0.6, &moved.x, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    global.TransformPointsInPlace(&moved, 1);
    EXPECT_NEAR(moved.x, start[0], 1e-9);
    EXPECT_NEAR(moved.y, start[1], 1e-9);
    EXPECT_NEAR(moved.z, start[2] + 2, 1e-9);

    // Deleting the cloud leaf itself clears the tool's cloud parameter, its first slot and its
    // result.
    delete cloud;
    EXPECT_EQ(tool->params[Tool::CLOUD].value, nullptr);
    EXPECT_EQ(tool->slots[0], nullptr);
    EXPECT_EQ(Surface(tool), nullptr);
}

TEST_F(SurfFitTest, FourBoundariesHoldTheEdgesAndThePointsBeyondThemAreDropped)
{
    auto plane = [](double x, double y) { return 0.5 * x + 0.25 * y + 1; };
    // The cloud runs from -0.2 to 1.2, past the unit square the boundaries enclose, so the points
    // outside must be dropped for the edges to hold.
    kglLeaf* cloud = Cloud(11, -0.2, 1.2, plane);
    Tool* tool = StartWith(cloud);
    // Straight cubics along the unit square's sides; the top one runs backwards.
    auto side = [&](double x0, double y0, double x1, double y1) {
        std::vector<kglVector4> points;
        // Four evenly spaced control points make Curve a single Bézier span with knots {0, 0, 0,
        // 0, 1, 1, 1, 1}, so the parameter runs linearly along each straight side.
        for (int k = 0; k <= 3; k++) {
            const double x = x0 + (x1 - x0) * k / 3, y = y0 + (y1 - y0) * k / 3;
            points.push_back({x, y, plane(x, y), 1});
        }
        return Curve(points);
    };
    tool->params[Tool::B0].value = side(0, 0, 1, 0);
    tool->params[Tool::B1].value = side(1, 0, 1, 1);
    tool->params[Tool::B2].value = side(1, 1, 0, 1);
    kglLeaf* left = side(0, 0, 0, 1);
    tool->params[Tool::B3].value = left;
    ASSERT_EQ(tool->Send(MT_MSG_CHANGED, -1), 1);
    EXPECT_EQ(tool->allFour, 1);
    kglNSurface surface;
    ASSERT_TRUE(surface.SetFromSurfDesc(Surface(tool)));
    EXPECT_EQ(surface.net->n, 3);
    // Each row is (u, v, x, y): the surface must map (u, v) onto the plane over (x = u, y = v) at
    // the four corners, the bottom edge's middle and an inner point.
    const double corners[][4] = {{0, 0, 0, 0}, {1, 0, 1, 0}, {0, 1, 0, 1}, {1, 1, 1, 1}, {0.5, 0, 0.5, 0}, {0.3, 0.7, 0.3, 0.7}};
    for (const auto& c : corners) {
        double at[3];
        surface.Evaluate(c[0], c[1], at, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        ExpectNear({at[0], at[1], at[2], 1}, {c[2], c[3], plane(c[2], c[3]), 1});
    }

    // Losing one of four boundaries clears its parameter and allFour but still leaves a surface
    // from the cloud and the other three.
    delete left;
    EXPECT_EQ(tool->params[Tool::B3].value, nullptr);
    EXPECT_EQ(tool->allFour, 0);
    EXPECT_NE(Surface(tool), nullptr);
}

TEST_F(SurfFitTest, TheFrameHandlesAreDrawnNamedAndAnsweredWhileThePageRunsTheTool)
{
    kglRecordingLorix display;
    kglSetLorix(&display);
    Tool* tool = StartWith(Cloud(6, 0, 1, [](double x, double y) { return x * y; }));
    // Marks the handles as due.
    server.handles = 1;
    EXPECT_EQ(tool->Send(MT_MSG_DRAW), 0);
    std::vector<std::vector<uintptr_t>> names;
    for (const auto& p : display.Primitives())
        names.push_back(p.names);
    auto handle = [tool](uintptr_t param) {
        return std::vector<uintptr_t>{1, reinterpret_cast<uintptr_t>(tool), reinterpret_cast<uintptr_t>(tool->resultLeaf), param, 0};
    };
    // The first two primitives carry no names; the last three are the origin, U and V handles,
    // each named {1, tool, result leaf, parameter, 0} so that a hit leads back to its parameter.
    const std::vector<std::vector<uintptr_t>> expected{{}, {}, handle(Tool::ORIGIN), handle(Tool::U_HANDLE), handle(Tool::V_HANDLE)};
    EXPECT_EQ(names, expected);
    for (const auto& [param, answer, position] :
         {std::tuple{Tool::U_HANDLE, 1, tool->uHandle}, {Tool::V_HANDLE, 1, tool->vHandle}, {Tool::ORIGIN, 0, kglVector4{9, 9, 9, 1}}}) {
        // A hit naming each handle's parameter: the U and V handles answer 1 and write their
        // positions into at, while the origin answers 0 and leaves the (9, 9, 9) sentinel.
        const uint32_t words[] = {4, 0, 0, 1, 0, 0, uint32_t(param)};
        kglHitRecord hit(words, display);
        kglVector4 at{9, 9, 9, 1};
        EXPECT_EQ(tool->Send(MT_MSG_GET_POINT, &hit, &at), answer) << param;
        ExpectNear(at, position);
    }
    // With four boundaries the frame is theirs: the handles are due but not drawn.
    tool->allFour = 1;
    display.ClearRecords();
    // With allFour set, drawing answers 1 while handles are due and 0 once they are off, drawing
    // nothing either way.
    EXPECT_EQ(tool->Send(MT_MSG_DRAW), 1);
    EXPECT_TRUE(display.Primitives().empty());
    server.handles = 0;
    EXPECT_EQ(tool->Send(MT_MSG_DRAW), 0);
    EXPECT_TRUE(display.Primitives().empty());
    // display is local to this test, so the recorder is unset before it is destroyed.
    kglSetLorix(nullptr);
}

TEST_F(SurfFitTest, AModelReadBackFitsTheSameSurfaceInTheFrameItKept)
{
    Tool* tool = StartWith(Cloud(9, 0, 2, [](double x, double y) { return std::sin(x) * y; }));
    // A count other than the starting 4, so the read tool has to have kept it.
    tool->uCount = 5;
    ASSERT_EQ(tool->Send(MT_MSG_CHANGED, Tool::U_COUNT), 1);
    ASSERT_EQ(SaveAndLoad(), 1);
    ASSERT_EQ(back.history.GetCount(), 1u);
    auto* read = dynamic_cast<Tool*>(back.history[0]);
    ASSERT_NE(read, nullptr);
    ASSERT_NE(read->params[Tool::CLOUD].value, nullptr);
    // The read tool is recomputed in full with the frame it was saved with, and must keep uCount
    // 5.
    EXPECT_EQ(read->Send(MT_MSG_CHANGED, -1), 1);
    EXPECT_EQ(read->uCount, 5);
    ASSERT_NE(Surface(read), nullptr);
    kglNSurface mine, theirs;
    ASSERT_TRUE(mine.SetFromSurfDesc(Surface(tool)));
    ASSERT_TRUE(theirs.SetFromSurfDesc(Surface(read)));
    // The file keeps a cloud's coordinates as floats, which the fit carries on a little (the
    // more where the frame's rectangle holds no points).
    for (double u : {0.25, 0.5, 0.75})
        for (double v : {0.25, 0.5, 0.75}) {
            kglVector4 a{0, 0, 0, 1}, b{0, 0, 0, 1};
            mine.Evaluate(u, v, &a.x, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
            theirs.Evaluate(u, v, &b.x, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
            ExpectNear(a, b, 1e-5);
        }
}

TEST_F(SurfFitTest, TheToolsAnswersAndParameterRecordsAreThoseOfItsClass)
{
    kglLeaf* cloud = Cloud(5, 0, 1, [](double x, double y) { return x - y; });
    // The cloud is placed off the origin so its copied matrix can be told from an identity.
    cloud->matrix.Translate({1, 2, 3, 1});
    Tool* tool = StartWith(cloud);
    const struct {
        uint32_t message;
        intptr_t answer;
    } answers[] = {{MT_MSG_KIND, 1},
                   {MT_MSG_CODE_21, 1},
                   {MT_MSG_NAME, kglMsgArg(kglLoadString(15471))},
                   {MT_MSG_GROUP, kglMsgArg(kglLoadString(8006))},
                   {MT_MSG_START_MODE, 2},
                   {MT_MSG_TOOL_ID, 113},
                   {MT_MSG_COPY_MATRIX, 1}};
    for (const auto& a : answers)
        EXPECT_EQ(tool->Send(a.message), a.answer) << a.message;
    EXPECT_EQ(*world.GetAuxMatrix(), cloud->matrix);
    kglMTParamArray records;
    ASSERT_EQ(tool->Send(MT_MSG_PARAMETERS, &records), 1);
    ASSERT_EQ(records.count, 14);
    EXPECT_EQ(records.items[Tool::CLOUD].flags, uint32_t(MTP_FLAG_INPUT));
    // These kinds match those the fixture makes clouds and curves with.
    EXPECT_EQ(records.items[Tool::CLOUD].filters[0].kind, 9);
    for (int k = Tool::B0; k <= Tool::B3; k++)
        EXPECT_EQ(records.items[k].filters[0].kind, 0) << k;
    for (int k = Tool::ORIGIN; k <= Tool::V_HANDLE; k++)
        EXPECT_EQ(records.items[k].flags, uint32_t(MTP_FLAG_HIDDEN)) << k;
    // U_COUNT's lower bound of 2 is switched on; its upper value of 100 is recorded but off.
    EXPECT_EQ(records.items[Tool::U_COUNT].lowerOn, 1);
    EXPECT_EQ(records.items[Tool::U_COUNT].lowerInt, 2);
    EXPECT_EQ(records.items[Tool::U_COUNT].upperOn, 0);
    EXPECT_EQ(records.items[Tool::U_COUNT].upperInt, 100);
    EXPECT_EQ(tool->inputCount, 5u);
    EXPECT_EQ(tool->inputNodes[0], cloud);
    // MT_MSG_END answers 1 and stops the tool.
    EXPECT_EQ(tool->Send(MT_MSG_END), 1);
    EXPECT_EQ(tool->running, 0);
}

// A straight boundary from a to b.
std::unique_ptr<kglNURBS> Straight(kglVector4 a, kglVector4 b)
{
    // An order-2 line with knots {0, 0, 1, 1}, running from a to b.
    auto line = std::make_unique<kglNURBS>();
    const kglVector4 points[2] = {a, b};
    const double knots[4] = {0, 0, 1, 1};
    EXPECT_TRUE(line->Set(points, knots, 2, 2, 1, nullptr, 0));
    return line;
}

TEST_F(SurfFitTest, BoundariesFixTheFrameTheyAgreeOnAndRunAlongIt)
{
    const kglVector4 o{0, 0, 0, 1}, x{1, 0, 0, 1}, y{0, 1, 0, 1}, xy{1, 1, 0, 1};
    const struct {
        const char* name;
        std::array<std::pair<kglVector4, kglVector4>, 4> given;  // a missing boundary from o to o
        bool fixed;
        kglVector4 origin, u, v;
    } cases[] = {
        // B0 drawn backwards meets B1 at its start: B0 is turned, and the frame with it.
        {"B0 backwards and B1", {{{x, o}, {x, xy}, {o, o}, {o, o}}}, true, o, x, xy},
        {"B1 and B2 backwards", {{{o, o}, {x, xy}, {xy, y}, {o, o}}}, true, o, x, {0, 1, 0, 1}},
        {"B3 alone", {{{o, o}, {o, o}, {o, o}, {o, y}}}, false, {5, 5, 5, 1}, {0, 0, 0, 1}, y},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::array<std::unique_ptr<kglNURBS>, 4> made;
        std::array<kglNURBS*, 4> b{};
        for (size_t k = 0; k < 4; k++)
            if (!(c.given[k].first == o && c.given[k].second == o))
                made[k] = Straight(c.given[k].first, c.given[k].second), b[k] = made[k].get();
        // Sentinel starting values: in the third case nothing fixes the frame, and origin and u
        // keep them while v is still written.
        kglVector4 origin{5, 5, 5, 1}, u{0, 0, 0, 1}, v{0, 0, 0, 1};
        EXPECT_EQ(kglFitFrameFromBoundaries(b.data(), origin, u, v), c.fixed);
        ExpectNear(origin, c.origin);
        ExpectNear(u, c.u);
        ExpectNear(v, c.v);
        // When B0 is given its first point must end at the origin, so a B0 drawn backwards has
        // been reversed in place by the call.
        if (b[0]) {
            ExpectNear((*b[0]->GetPoints())[0], origin);
        }
    }
}

}  // namespace
