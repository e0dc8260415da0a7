// The pipe through the world: circles swept along straight and bent paths at each anchor, the
// strip of a single segment, caps, the path rebuilds, the simplification's progress and the
// history that follows the inputs.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/kglMatrix44.h"
#include "leaves/kglNurbsKernel.h"
#include "scene/history/kglHistory.h"
#include "scene/kglMain.h"
#include "scene/testing/kglTestTool.h"
#include "tools/surfaces/MT_SurfPipe.h"
#include "tools/surfaces/kglPipePath.h"
#include "tools/surfaces/tests/kglSurfaceToolTestWorld.h"

namespace {

using Pipe = MT_SurfPipe;

// The progress the world was told of, as (a, b, c) with b as text for the opening report.
struct ProgressEvent {
    // Records the progress the world reports through its callback, builds curve leaves in the test
    // world, picks a profile and a path for the pipe tool as the page does, and samples result
    // surfaces on a grid of their domain. RecordProgress fills the global progress list, which
    // SetUp empties before hooking it to the world. Sweep runs an optional setUp on the new tool
    // before picking the profile and then the path; Data, Surface and Grid read its result leaf
    // afterwards. Tests cover anchors, several-curve profiles, mitres and caps, closed paths per
    // rebuild, refinement, the sample cap, simplification reports, history, reading back and
    // refused or failing inputs.
    int32_t a;
    std::u16string text;
    intptr_t b, c;
};
std::vector<ProgressEvent> progress;

int32_t RecordProgress(int32_t a, intptr_t b, intptr_t c)
{
    // Reports with a = 0 carry a char16_t text pointer in b, kept as text with b stored as 0;
    // other reports keep b as a number and no text. A null b at a = 0 gives empty text.
    progress.push_back({a, a == 0 && b ? reinterpret_cast<const char16_t*>(b) : u"", a == 0 ? 0 : b, c});
    return 0;
}

class SurfPipeTest : public SurfaceToolTest {
protected:
    void SetUp() override
    {
        SurfaceToolTest::SetUp();
        // progress is shared by every test, so it is emptied before the callback starts recording
        // into it.
        progress.clear();
        world.SetCallback(RecordProgress);
    }

    // A curve leaf holding the record's curve.
    kglLeaf* FromRecord(kglNURBS& n, int32_t flags = 0)
    {
        kglLeaf* leaf = Curve({}, {}, int32_t(n.GetUOrder()));
        kglLKLD_NurbsCurveDesc& desc = First(leaf);
        desc.mshPoints.Assign(*n.GetPoints());
        desc.mshKnots.Assign(*n.GetUKnots());
        desc.nFlags = flags;
        return leaf;
    }
    // The exact circle of the radius about the centre, parallel to z = 0.
    kglLeaf* Circle(kglVector4 centre, double radius)
    {
        kglNURBS n;
        n.SetCircle(centre, radius);
        return FromRecord(n);
    }
    // The polyline through the points.
    kglLeaf* Polyline(std::initializer_list<kglVector4> points)
    {
        // Order-2 clamped knots, {0, 0, 1, ..., n - 1, n - 1} for n points, appended after Curve
        // has stored the points.
        std::vector<double> knots{0};
        for (size_t i = 0; i < points.size(); i++)
            knots.push_back(double(i));
        knots.push_back(double(points.size() - 1));
        kglLeaf* leaf = Curve(points, {}, 2);
        for (double k : knots)
            First(leaf).mshKnots.Append(k);
        return leaf;
    }
    static kglLKLD_NurbsCurveDesc& First(kglLeaf* leaf)
    {
        return *reinterpret_cast<kglLKLD_NurbsCurveDesc*>(leaf->SendKernel(LK_MSG_GET_DESC, 0));
    }

    // The tool with the profile and the path picked as the page picks them.
    Pipe* Sweep(kglLeaf* profile, kglLeaf* path, std::function<void(Pipe*)> setUp = nullptr)
    {
        Pipe* tool = Start<Pipe>();
        // setUp runs before anything is picked, so its settings shape the first build; the profile
        // is picked before the path and each pick must answer 1.
        if (setUp)
            setUp(tool);
        tool->params[Pipe::PROFILE].value = profile;
        EXPECT_EQ(tool->Send(MT_MSG_CHANGED, Pipe::PROFILE), 1);
        tool->params[Pipe::PATH].value = path;
        EXPECT_EQ(tool->Send(MT_MSG_CHANGED, Pipe::PATH), 1);
        return tool;
    }

    static kglLKLD_NurbsSurf& Data(Pipe* tool)
    {
        return *reinterpret_cast<kglLKLD_NurbsSurf*>(tool->resultLeaf->SendKernel(LK_MSG_GET_DATA));
    }
    static uint32_t SurfaceCount(Pipe* tool) { return Data(tool).mshpSurfs.GetCount(); }

    // Points of the surface on a grid of its domain, periodic closings applied.
    static std::vector<kglVector4> Grid(kglLKLD_NurbsSurfDesc& s, int n = 24)
    {
        kglNURBS surface;
        EXPECT_TRUE(surface.SetFromSurfDesc(&s, 0));
        // The surface is prepared before any point is evaluated and unprepared once the grid is
        // taken.
        surface.Prepare();
        EXPECT_TRUE(surface.bPrepared);
        std::vector<kglVector4> points;
        for (int i = 0; i <= n; i++)
            for (int j = 0; j <= n; j++) {
                kglVector4 p;
                // i and j take n + 1 values each, so n = 24 gives 625 points, the one at u index i
                // and v index j stored at i·(n + 1) + j.
                const double u = surface.dU0 + (surface.dU1 - surface.dU0) * i / n;
                const double v = surface.dV0 + (surface.dV1 - surface.dV0) * j / n;
                EXPECT_TRUE(surface.EvaluateSurfacePoint(u, v, &p));
                points.push_back(p);
            }
        surface.Unprepare();
        return points;
    }
};

double FromZAxis(const kglVector4& p)
{
    return std::hypot(p.x, p.y);
}

TEST_F(SurfPipeTest, ACircleAlongAStraightPathKeepsItsRadiusAboutTheAnchorsLine)
{
    struct Case {
        int anchor;
        double axisX;  // the pipe's axis runs along z through (axisX, 0)
    };
    for (Case c : {Case{Pipe::BOX_CENTRE, 0}, Case{Pipe::PROFILE_START, -0.5}, Case{Pipe::PROFILE_END, -0.5},
                   Case{Pipe::LEAF_ORIGIN, 0}}) {
        SCOPED_TRACE(c.anchor);
        Pipe* tool = Sweep(Circle({0, 0, 0, 1}, 0.5), Segment({0, 0, 0, 1}, {0, 0, 10, 1}), [&](Pipe* t) {
            // Exactly one anchor is set per case.
            for (int k = 0; k < Pipe::ANCHOR_COUNT; k++)
                t->anchor[k] = k == c.anchor;
        });
        ASSERT_EQ(SurfaceCount(tool), 1u);
        double low = 1e9, high = -1e9;
        for (const kglVector4& p : Grid(Surface(tool))) {
            // Points sit 0.5 from a z-parallel line through (axisX, 0): the box centre and leaf
            // origin keep the circle centred on the path, while the profile's start and end give
            // the same shift of -0.5 in x.
            EXPECT_NEAR(std::hypot(p.x - c.axisX, p.y), 0.5, 1e-7);
            low = std::min(low, p.z), high = std::max(high, p.z);
        }
        EXPECT_NEAR(low, 0, 1e-9);
        EXPECT_NEAR(high, 10, 1e-9);
        EXPECT_EQ(Surface(tool).bSelected, 0);
        // The result leaf is invalidated once built: the surface waits to be drawn afresh.
        EXPECT_TRUE(Surface(tool).nDrawState & 1);
        // The path's span was halved for the sweep; the simplification takes the row back out,
        // and the copy keeps the surface as swept.
        EXPECT_EQ(Surface(tool).nPointsV, 2u);
        ASSERT_EQ(tool->unsimplified->mshpSurfs.GetCount(), 1u);
        EXPECT_EQ(tool->unsimplified->mshpSurfs[0]->nPointsV, 3u);
    }
}

TEST_F(SurfPipeTest, TheEndsOfAProfileOfSeveralCurvesAreThoseOfItsFirstChain)
{
    struct Case {
        int anchor;
        double low, high;  // the pipe's extent in x
        double floor;      // and its lowest y
    };
    for (Case c : {Case{Pipe::PROFILE_START, -2, 0, 0}, Case{Pipe::PROFILE_END, 0, 2, 0},
                   Case{Pipe::BOX_CENTRE, -1, 1, -0.5}}) {
        SCOPED_TRACE(c.anchor);
        // A roof from (1, 0, 0) over (0, 1, 0) down to (-1, 0, 0) in two segments.
        kglLeaf* profile = Segment({1, 0, 0, 1}, {0, 1, 0, 1});
        // The second segment is copied from the first and given new ends, then appended to the
        // same curve data, so the profile is one leaf of two curves meeting at (0, 1, 0).
        auto* second = new kglLKLD_NurbsCurveDesc;
        second->Copy(&First(profile));
        second->mshPoints[0] = {0, 1, 0, 1};
        second->mshPoints[1] = {-1, 0, 0, 1};
        reinterpret_cast<kglLKLD_NurbsCurve*>(profile->SendKernel(LK_MSG_GET_DATA))->Append(second);
        Pipe* tool = Sweep(profile, Segment({0, 0, 0, 1}, {0, 0, 10, 1}), [&](Pipe* t) {
            for (int k = 0; k < Pipe::ANCHOR_COUNT; k++)
                t->anchor[k] = k == c.anchor;
        });
        ASSERT_EQ(SurfaceCount(tool), 2u);
        double low = 1e9, high = -1e9, floor = 1e9;
        for (kglLKLD_NurbsSurfDesc* s : Data(tool).mshpSurfs)
            for (const kglVector4& p : Grid(*s, 8)) {
                low = std::min(low, p.x), high = std::max(high, p.x);
                floor = std::min(floor, p.y);
            }
        // The roof spans x from -1 to 1: anchoring the first chain's start (1, 0, 0) on the path
        // shifts x by -1 to [-2, 0], its end (-1, 0, 0) by +1 to [0, 2], and the box centre (0,
        // 0.5) keeps x and lowers the floor to -0.5.
        EXPECT_NEAR(low, c.low, 1e-9);
        EXPECT_NEAR(high, c.high, 1e-9);
        EXPECT_NEAR(floor, c.floor, 1e-9);
    }
}

TEST_F(SurfPipeTest, ABentPathMitresTheCornerAndBothCapsCloseTheEnds)
{
    kglLeaf* path = Polyline({{0, 0, 0, 1}, {0, 0, 10, 1}, {10, 0, 10, 1}});
    Pipe* tool = Sweep(Circle({0, 0, 0, 1}, 0.5), path, [](Pipe* t) {
        t->options[Pipe::CAP_START] = t->options[Pipe::CAP_END] = 1;
    });
    // The pipe and its two caps make three surfaces.
    ASSERT_EQ(SurfaceCount(tool), 3u);
    for (const kglVector4& p : Grid(*Data(tool).mshpSurfs[0], 40)) {
        // The mitre plane x + z = 10 splits the corner: points on the first leg's side keep 0.5
        // from the z axis, those on the second leg's side 0.5 from the line y = 0, z = 10.
        if (p.x + p.z <= 10)
            EXPECT_NEAR(FromZAxis(p), 0.5, 1.1e-4) << p.x << " " << p.y << " " << p.z;
        if (p.x + p.z >= 10)
            EXPECT_NEAR(std::hypot(p.y, p.z - 10), 0.5, 1.1e-4) << p.x << " " << p.y << " " << p.z;
    }
    // The start cap lies in z = 0 and the end cap in x = 10, where the path begins and ends.
    for (const kglVector4& p : Data(tool).mshpSurfs[1]->mshPoints)
        EXPECT_NEAR(p.z, 0, 1e-9);
    for (const kglVector4& p : Data(tool).mshpSurfs[2]->mshPoints)
        EXPECT_NEAR(p.x, 10, 1e-9);
}

TEST_F(SurfPipeTest, ASingleSegmentSweepsAlongThePathIntoAFlatStrip)
{
    Pipe* tool = Sweep(Segment({-1, 0, 0, 1}, {1, 0, 0, 1}), Segment({0, 0, 0, 1}, {0, 0, 10, 1}));
    ASSERT_EQ(SurfaceCount(tool), 1u);
    double wide = 0;
    // A straight profile along x swept along z stays in y = 0 and reaches |x| = 1, the segment's
    // half length.
    for (const kglVector4& p : Grid(Surface(tool))) {
        EXPECT_NEAR(p.y, 0, 1e-9);
        wide = std::max(wide, std::abs(p.x));
    }
    EXPECT_NEAR(wide, 1, 1e-9);
}

TEST_F(SurfPipeTest, AClosedPathClosesThePipeWithoutAKinkForEveryRebuild)
{
    // The ring of radius 10 in the plane y = 0, as an exact closed curve.
    kglNURBS ring;
    ring.SetCircle({0, 0, 0, 1}, 10);
    kglMatrix44 upright;
    // Rotating by π/2 about x keeps (10, 0, 0) fixed and turns the ring's tangent there to z,
    // square to the profile circle in z = 0 about that point.
    upright.RotateAxis({1, 0, 0, 1}, kglPi / 2);
    upright.TransformPointsInPlace(ring.LockPoints(), ring.GetPointsSize());
    struct Case {
        int rebuild;
        double tolerance;
    };
    for (Case c : {Case{0, 1e-3}, Case{1, 0.05}, Case{2, 0.02}, Case{3, 0.05}}) {
        SCOPED_TRACE(c.rebuild);
        Pipe* tool = Sweep(Circle({10, 0, 0, 1}, 0.5), FromRecord(ring), [&](Pipe* t) {
            // One rebuild is chosen per case, with the sample count, subdivisions and tessellation
            // set for them; each rebuild gets its own tolerance on the tube radius.
            for (int k = 0; k < Pipe::kRebuildCount; k++)
                t->rebuild[k] = k == c.rebuild;
            t->samples = 60;
            t->subdivisions = 4;
            t->tessellation = 0.01;
        });
        ASSERT_EQ(SurfaceCount(tool), 1u);
        const std::vector<kglVector4> grid = Grid(Surface(tool));
        for (const kglVector4& p : grid)
            EXPECT_NEAR(std::hypot(std::hypot(p.x, p.z) - 10, p.y), 0.5, c.tolerance);
        // The first and the last section of the pipe coincide.
        for (int i = 0; i <= 24; i++)
            ExpectNear(grid[size_t(i) * 25], grid[size_t(i) * 25 + 24], 1e-6);
    }
}

TEST_F(SurfPipeTest, TheRefinementGivesEachSpanItsSubdivisionsAndLeavesClosedPathsAlone)
{
    const std::vector<kglVector4> points{{0, 0, 0, 1}, {1, 0, 0, 1}, {2, 1, 0, 1}, {3, 1, 0, 1}, {4, 0, 0, 1}};
    struct Case {
        int32_t subdivisions;
        int32_t flags;
        uint32_t points;
        std::vector<double> knots;
    };
    // The input has two spans; s subdivisions per span add s - 1 inner knots to each, so 5 + 2(s -
    // 1) points: 7 for s = 2 and 9 for s = 3, while the periodic curve keeps its 5 points and
    // knots.
    for (const Case& c : {Case{1, 0, 5, {0, 0, 0, 0, 1, 2, 2, 2, 2}},
                          Case{2, 0, 7, {0, 0, 0, 0, 0.5, 1, 1.5, 2, 2, 2, 2}},
                          Case{3, 0, 9, {0, 0, 0, 0, 1 / 3.0, 2 / 3.0, 1, 4 / 3.0, 5 / 3.0, 2, 2, 2, 2}},
                          Case{2, NURBS_DESC_PERIODIC, 5, {0, 0, 0, 0, 1, 2, 2, 2, 2}}}) {
        SCOPED_TRACE(c.subdivisions);
        kglLKLD_NurbsCurveDesc desc;
        for (const kglVector4& p : points)
            desc.mshPoints.Append(p);
        for (double k : {0.0, 0.0, 0.0, 0.0, 1.0, 2.0, 2.0, 2.0, 2.0})
            desc.mshKnots.Append(k);
        desc.nOrder = 4;
        desc.nFlags = c.flags;
        kglNURBS before;
        ASSERT_TRUE(before.SetFromCurveDesc(&desc, 0));
        kglPathRebuild how;
        how.subdivisions = c.subdivisions;
        ASSERT_TRUE(kglRebuildPathCurve(desc, how));
        ASSERT_EQ(desc.mshPoints.GetCount(), c.points);
        ASSERT_EQ(Knots(desc).size(), c.knots.size());
        for (size_t k = 0; k < c.knots.size(); k++)
            EXPECT_NEAR(Knots(desc)[k], c.knots[k], 1e-12);
        // The refined curve keeps its shape.
        kglNURBS after;
        ASSERT_TRUE(after.SetFromCurveDesc(&desc, 0));
        before.Prepare();
        after.Prepare();
        // The new knots contain the old ones, and 21 points over [0, 2] must agree to 1e-12.
        for (int i = 0; i <= 20; i++) {
            kglVector4 a, b;
            before.EvaluateCurvePoint(0.1 * i, &a);
            after.EvaluateCurvePoint(0.1 * i, &b);
            ExpectNear(a, b, 1e-12);
        }
    }
}

TEST_F(SurfPipeTest, ASampleCountAboveTheCapIsSetBackAndResampledThere)
{
    Pipe* tool = Sweep(Circle({0, 0, 0, 1}, 0.5), Segment({0, 0, 0, 1}, {0, 0, 10, 1}), [](Pipe* t) {
        // rebuild[1] is the choice whose parameter is the sample count, as the states below show.
        t->rebuild[0] = 0, t->rebuild[1] = 1;
        t->simplify = 1;
        t->simplifyTolerance = 1e-8;  // keeps every sample's row
    });
    const int before = server.refreshes;
    // 5000 samples is above the cap, so the tool sets samples back to 1000, has the page refreshed
    // and resamples with at most 1000 rows.
    EXPECT_EQ(Change(tool, tool->samples, 5000, Pipe::SAMPLES), 1);
    EXPECT_EQ(tool->samples, 1000);
    EXPECT_GT(server.refreshes, before);
    ASSERT_EQ(SurfaceCount(tool), 1u);
    EXPECT_LE(Surface(tool).nPointsV, 1000u);
    EXPECT_GE(Surface(tool).nPointsV, 2u);
    // Only the chosen rebuild's parameter can be changed.
    EXPECT_EQ(server.states[Pipe::SAMPLES], 1);
    EXPECT_EQ(server.states[Pipe::SUBDIVISIONS], 0);
    EXPECT_EQ(tool->params[Pipe::SUBDIVISIONS].flags & MTP_FLAG_DISABLED, uint32_t(MTP_FLAG_DISABLED));
    // The simplification tolerance stays enabled because simplify is on.
    EXPECT_EQ(tool->params[Pipe::SIMPLIFY_TOLERANCE].flags & MTP_FLAG_DISABLED, 0u);
}

TEST_F(SurfPipeTest, SimplifyingAgainTellsTheWorldOfEachSurface)
{
    kglLeaf* profile = Circle({0, 0, 0, 1}, 0.5);
    kglLeaf* second = Circle({3, 0, 0, 1}, 0.5);
    auto& curves = *reinterpret_cast<kglLKLD_NurbsCurve*>(profile->SendKernel(LK_MSG_GET_DATA));
    // The second circle's curve is copied into the first leaf, so one profile leaf holds two
    // circles and the pipe makes two surfaces.
    auto* copy = new kglLKLD_NurbsCurveDesc;
    copy->Copy(&First(second));
    curves.Append(copy);
    Pipe* tool = Sweep(profile, Segment({0, 0, 0, 1}, {0, 0, 10, 1}));
    ASSERT_EQ(SurfaceCount(tool), 2u);
    progress.clear();
    EXPECT_EQ(Change(tool, tool->simplify, 1, Pipe::SIMPLIFY), 1);
    // Four reports: an opening one with a = 0, the text Simplify and c = 2, the surface count; one
    // with a = 1 per surface, b being its index 0 and then 1; and a closing one with a = 2.
    ASSERT_EQ(progress.size(), 4u);
    EXPECT_EQ(progress[0].a, 0);
    EXPECT_EQ(progress[0].text, u"Simplify");
    EXPECT_EQ(progress[0].c, 2);
    EXPECT_EQ(progress[1].a, 1);
    EXPECT_EQ(progress[1].b, 0);
    EXPECT_EQ(progress[2].b, 1);
    EXPECT_EQ(progress[3].a, 2);
    EXPECT_EQ(SurfaceCount(tool), 2u);
    // Without the option the world hears nothing.
    progress.clear();
    EXPECT_EQ(Change(tool, tool->simplify, 0, Pipe::SIMPLIFY), 1);
    EXPECT_TRUE(progress.empty());
}

TEST_F(SurfPipeTest, ThePipeFollowsItsPathThroughTheHistoryAndEmptiesWhenAnInputGoes)
{
    kglLeaf* path = Segment({0, 0, 0, 1}, {0, 0, 10, 1});
    kglLeaf* profile = Circle({0, 0, 0, 1}, 0.5);
    Pipe* tool = Sweep(profile, path);
    // The path's end moves to z = 20 in its data, and the propagated update makes the pipe reach
    // it.
    First(path).mshPoints[1] = {0, 0, 20, 1};
    kglPropagateUpdate(path, MT_MSG_CHANGED);
    double high = 0;
    for (const kglVector4& p : Grid(Surface(tool)))
        high = std::max(high, p.z);
    EXPECT_NEAR(high, 20, 1e-9);

    // The input-deleted message for the path clears its parameter and slot and empties both the
    // result and the unsimplified copy.
    tool->Send(MT_MSG_INPUT_DELETED, path);
    EXPECT_EQ(tool->params[Pipe::PATH].value, nullptr);
    EXPECT_EQ(tool->slots[Pipe::PATH], nullptr);
    EXPECT_EQ(SurfaceCount(tool), 0u);
    EXPECT_EQ(tool->unsimplified->mshpSurfs.GetCount(), 0u);
}

TEST_F(SurfPipeTest, AModelReadBackSweepsTheSamePipeWithItsSettings)
{
    // The bent path with an end cap gives two surfaces, and the reversed normal and 3 subdivisions
    // must survive the save.
    Pipe* tool = Sweep(Circle({0, 0, 0, 1}, 0.5), Polyline({{0, 0, 0, 1}, {0, 0, 10, 1}, {10, 0, 10, 1}}),
                       [](Pipe* t) {
                           t->options[Pipe::REVERSE_NORMAL] = t->options[Pipe::CAP_END] = 1;
                           t->subdivisions = 3;
                       });
    ASSERT_EQ(SurfaceCount(tool), 2u);
    ASSERT_EQ(SaveAndLoad(), 1);
    ASSERT_EQ(back.history.GetCount(), 1u);
    auto* read = dynamic_cast<Pipe*>(back.history[0]);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Send(MT_MSG_CHANGED, -1), 1);
    EXPECT_EQ(read->subdivisions, 3);
    EXPECT_EQ(read->options[Pipe::REVERSE_NORMAL], 1);
    ASSERT_EQ(SurfaceCount(read), 2u);
    // Only the first surface is compared, point by point on the 25 × 25 grid.
    const std::vector<kglVector4> mine = Grid(Surface(tool)), theirs = Grid(Surface(read));
    ASSERT_EQ(mine.size(), theirs.size());
    for (size_t k = 0; k < mine.size(); k++)
        ExpectNear(mine[k], theirs[k], 1e-6);
}

TEST_F(SurfPipeTest, ItsOwnResultIsRefusedAsProfileOrPath)
{
    Pipe* tool = Sweep(Circle({0, 0, 0, 1}, 0.5), Segment({0, 0, 0, 1}, {0, 0, 10, 1}));
    for (int param : {Pipe::PROFILE, Pipe::PATH}) {
        // Each pick of the tool's own result is refused: the parameter and slot are cleared, and
        // with an input gone the result is empty.
        tool->params[param].value = tool->resultLeaf;
        tool->Send(MT_MSG_CHANGED, param);
        EXPECT_EQ(tool->params[param].value, nullptr);
        EXPECT_EQ(tool->slots[param], nullptr);
        EXPECT_EQ(SurfaceCount(tool), 0u);
    }
}

TEST_F(SurfPipeTest, APieceThatCannotBeSweptEmptiesTheResultAndTheChangeIsPassedOn)
{
    kglLeaf* path = Polyline({{0, 0, 0, 1}, {0, 0, 10, 1}});
    kglLeaf* profile = Circle({0, 0, 0, 1}, 0.5);
    auto* pathData = reinterpret_cast<kglLKLD_NurbsCurve*>(path->SendKernel(LK_MSG_GET_DATA));
    Pipe* tool = Sweep(profile, path);
    ASSERT_EQ(SurfaceCount(tool), 1u);
    // A dependant of the pipe's result hears of every change.
    auto* user = new kglTestTool;
    user->SetInputs({tool->resultLeaf});
    kglLeaf* userResult = kglNewLeafByKind(1);
    world.GetRootGroup()->AddChild(userResult);
    user->SetResult(userResult);
    world.history.Append(user);

    // A second path piece, apart from the first, of no order.
    auto* bad = new kglLKLD_NurbsCurveDesc;
    for (const kglVector4& p : {kglVector4{5, 0, 0, 1}, kglVector4{5, 0, 3, 1}})
        bad->mshPoints.Append(p);
    for (double k : {0.0, 1.0})
        bad->mshKnots.Append(k);
    bad->nOrder = 0;
    pathData->Append(bad);
    // The change messages the dependant has heard so far, to compare after the failing recompute.
    const int before = user->Count(MT_MSG_CHANGED) + user->Count(MT_MSG_CHANGING);
    EXPECT_EQ(tool->Send(MT_MSG_CHANGED, -1), 0);
    EXPECT_EQ(SurfaceCount(tool), 0u);
    EXPECT_EQ(tool->unsimplified->mshpSurfs.GetCount(), 0u);
    EXPECT_GT(user->Count(MT_MSG_CHANGED) + user->Count(MT_MSG_CHANGING), before);
}

TEST_F(SurfPipeTest, PathCurvesThatAreNotFiniteAreLeftOut)
{
    kglLeaf* path = Segment({0, 0, 0, 1}, {0, 0, 10, 1});
    auto* pathData = reinterpret_cast<kglLKLD_NurbsCurve*>(path->SendKernel(LK_MSG_GET_DATA));
    auto* bad = new kglLKLD_NurbsCurveDesc;
    bad->Copy(&First(path));
    // A copy of the path whose second point has a NaN y, appended as a second path curve.
    bad->mshPoints[1].y = std::nan("");
    pathData->Append(bad);
    Pipe* tool = Sweep(Circle({0, 0, 0, 1}, 0.5), path);
    ASSERT_EQ(SurfaceCount(tool), 1u);
    // The pipe still builds from the finite piece alone, 0.5 about the z axis.
    for (const kglVector4& p : Grid(Surface(tool)))
        EXPECT_NEAR(FromZAxis(p), 0.5, 1e-7);
}

TEST_F(SurfPipeTest, TheToolsAnswersAndParameterRecordsAreThoseOfItsClass)
{
    double& tolerance = *kglGetMain()->TolerancePtr();
    const double was = tolerance;
    // The main tolerance is 0.01 only while the tool is made and is then restored, so
    // simplifyTolerance below shows it was taken at creation, while defaultSimplifyTolerance stays
    // 0.001.
    tolerance = 0.01;
    Pipe* tool = Start<Pipe>();
    tolerance = was;
    EXPECT_EQ(tool->Send(MT_MSG_KIND), 1);
    EXPECT_EQ(tool->Send(MT_MSG_CODE_21), 1);
    EXPECT_EQ(tool->Send(MT_MSG_CODE_51), 1);
    EXPECT_EQ(tool->Send(MT_MSG_TOOL_ID), 20);
    EXPECT_EQ(tool->Send(MT_MSG_START_MODE), 2);
    kglMTParamArray array;
    tool->Send(MT_MSG_PARAMETERS, &array);
    EXPECT_EQ(array.count, 11);
    EXPECT_EQ(tool->params[Pipe::KEPT].flags, uint32_t(MTP_FLAG_HIDDEN));
    EXPECT_EQ(tool->params[Pipe::OPTIONS].type, MTP_FLAGS);
    EXPECT_EQ(tool->params[Pipe::REBUILD].type, MTP_CHOICE);
    EXPECT_EQ(tool->anchor[Pipe::BOX_CENTRE], 1);
    EXPECT_EQ(tool->rebuild[0], 1);
    EXPECT_EQ(tool->subdivisions, 2);
    EXPECT_EQ(tool->samples, 4);
    EXPECT_DOUBLE_EQ(tool->simplifyTolerance, 0.01);
    EXPECT_DOUBLE_EQ(tool->defaultSimplifyTolerance, 0.001);
    EXPECT_DOUBLE_EQ(tool->tessellation, 0.01);
    // Taken when the tool was made, whatever the tolerance is later.
    tool->simplify = 1;
    EXPECT_EQ(tool->Send(MT_MSG_CHANGED, Pipe::SIMPLIFY), 1);
    EXPECT_DOUBLE_EQ(tool->defaultSimplifyTolerance, 0.001);
}

}  // namespace
