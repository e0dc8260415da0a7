// The lofts through the world: their parameters when new, the positions given to inserted
// sections, the private data and its hostile counts, sections swept along straight and closed
// paths in the order of their positions, turned and anchored, the knot reduction's progress,
// the path deleted or moved, and the tool's own result refused.
#include <gtest/gtest.h>

#include <cmath>
#include <tuple>
#include <vector>

#include "nurbs/kglNSurface.h"
#include "scene/history/kglHistory.h"
#include "scene/kglMain.h"
#include "tools/curves/tests/kglToolDrawFixture.h"
#include "tools/surfaces/MT_SurfLoft.h"
#include "tools/surfaces/tests/kglSectionTestLeaves.h"

namespace {

using Event = std::tuple<int32_t, std::u16string, intptr_t>;
// The recorder below is a plain function with no captures, so it reaches the fixture's vector
// through this pointer; while the pointer is null, callbacks are counted as handled but nothing is
// kept.
std::vector<Event>* loftEvents = nullptr;

// Keeps each callback as (kind, text, value). For kind 0, b is read as a char16_t string (empty
// when b is 0) and c is the value; for any other kind the text is empty and b is the value. In the
// tests below, kind 0 opens a progress run with a title such as "Simplify", kind 1 steps it and
// kind 2 closes it. The recorder always answers 1.
int32_t RecordLoftEvent(int32_t a, intptr_t b, intptr_t c)
{
    if (loftEvents)
        loftEvents->emplace_back(a, a == 0 && b ? reinterpret_cast<const char16_t*>(b) : u"", a == 0 ? c : b);
    return 1;
}

class LoftToolTest : public SectionTest {
protected:
    // The base set-up runs first so the world exists before its callback is set, and the pointer
    // is set before the callback so that no early event is dropped.
    void SetUp() override
    {
        SectionTest::SetUp();
        loftEvents = &events;
        world.SetCallback(RecordLoftEvent);
    }
    // The steps run in the reverse order of SetUp: the callback is detached before the pointer is
    // cleared and before the base tears the world down, so a late event cannot write into a vector
    // that is gone.
    void TearDown() override
    {
        world.SetCallback(nullptr);
        loftEvents = nullptr;
        SectionTest::TearDown();
    }

    // The tool started with the sections and the path as the page gives them.
    template <class Tool = MT_SurfLoft_576>
    Tool* Loft(const std::vector<kglLeaf*>& sections, kglLeaf* path)
    {
        // The sections go into the list in the order given, which is also their order before any
        // position is changed.
        Tool* tool = Start<Tool>();
        for (kglLeaf* leaf : sections)
            tool->list.Append(leaf);
        tool->params[MT_SurfLoft::PATH].value = path;
        // Index -1 names no single parameter; the tests send it when they want the whole loft
        // built again from the list and the path.
        EXPECT_EQ(tool->Send(MT_MSG_CHANGED, -1), 1);
        return tool;
    }

    kglLeaf* Circle(double radius, double z) { return Arc(0, 0, z, radius, 0, 360); }
    kglLeaf* StraightPath() { return Segment({0, 0, 0}, {0, 0, 10}); }

    // The distance from the point to the nearest surface of the leaf.
    static double Distance(kglLeaf* leaf, const kglVector4& p)
    {
        // HUGE_VAL is left when the leaf has no surfaces or every closest-point search fails, so
        // any distance check that expects a small value then fails instead of passing.
        double nearest = HUGE_VAL;
        for (kglLKLD_NurbsSurfDesc* desc : Surfaces(leaf)) {
            kglNSurface surface;
            double uv[2] = {0, 0}, d = HUGE_VAL;
            // The search runs with a 1e-9 tolerance and starts from (0, 0). d is only taken into
            // account when both the conversion and the search succeed.
            if (surface.SetFromSurfDesc(desc) && surface.FindClosestPoint(p, nullptr, 0, 1e-9, uv, &d))
                nearest = std::min(nearest, d);
        }
        return nearest;
    }
    // Points of the circle of the radius about the z axis at the height.
    static std::vector<kglVector4> CirclePoints(double radius, double z)
    {
        std::vector<kglVector4> points;
        // Gives 24 points 15 degrees apart, starting on the x axis; for example, k = 6 gives (0,
        // radius, z).
        for (int k = 0; k < 24; k++)
            points.push_back({radius * std::cos(k * kglPi / 12), radius * std::sin(k * kglPi / 12), z, 1});
        return points;
    }

    // The values are copied into a std::vector so that EXPECT_EQ can compare them with a literal
    // and print both on failure.
    static std::vector<double> Values(const kglFastMesh<double>& values) { return {values.begin(), values.end()}; }

    std::vector<Event> events;
};

TEST_F(LoftToolTest, TheLaterLoftsStartWithJoinOnAndTheirSimplifyToleranceFromTheModel)
{
    // The model tolerance is 0.01 while both tools start and 0.5 afterwards. The expected
    // simplifyTolerance of 0.01 therefore shows that the value is read when the tool starts, not
    // later.
    const double before = kglGetMain()->tolerance;
    kglGetMain()->tolerance = 0.01;
    auto* older = Start<MT_SurfLoft_499>();
    auto* current = Start<MT_SurfLoft_576>();
    kglGetMain()->tolerance = 0.5;
    // The current tool is handled through an MT_SurfLoft_499 pointer here, so MT_SurfLoft_576
    // derives from it. Both versions must give the same defaults.
    for (MT_SurfLoft_499* tool : std::vector<MT_SurfLoft_499*>{older, current}) {
        SCOPED_TRACE(tool->Send(MT_MSG_TOOL_ID));
        // Five option slots; only the last one starts on.
        EXPECT_EQ(std::vector<int32_t>(std::begin(tool->options), std::end(tool->options)),
                  (std::vector<int32_t>{0, 0, 0, 0, 1}));
        EXPECT_EQ(tool->simplifyTolerance, 0.01);
        EXPECT_NEAR(tool->defaultSimplifyTolerance, 0.001, 1e-15);
        // The order lists all 14 parameters once, with parameter 6 moved to third place.
        const auto* order = reinterpret_cast<const int32_t*>(tool->Send(MT_MSG_PARAM_ORDER));
        EXPECT_EQ(std::vector<int32_t>(order, order + 14),
                  (std::vector<int32_t>{0, 1, 6, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13}));
    }
    // The saved tolerance is put back so that later tests start from the model value they expect.
    kglGetMain()->tolerance = before;
    // Only the current version stays in the menus and deletes list items itself.
    struct Case {
        kglModelingTool* tool;
        intptr_t outOfMenus, deletesItems;
        int32_t paramCount;
    };
    // The first version takes 10 parameters and the later two take 14. Of the three versions, only
    // the current one stays in the menus and deletes list items itself.
    auto* first = Start<MT_SurfLoft>();
    for (const Case& c : {Case{first, 1, 0, 10}, Case{older, 1, 0, 14}, Case{current, 0, 1, 14}}) {
        EXPECT_EQ(c.tool->Send(MT_MSG_NO_MENU), c.outOfMenus);
        EXPECT_EQ(c.tool->Send(MT_MSG_DELETES_ITEMS_ITSELF), c.deletesItems);
        kglMTParamArray params;
        c.tool->Send(MT_MSG_PARAMETERS, &params);
        EXPECT_EQ(params.count, c.paramCount);
    }
}

TEST_F(LoftToolTest, InsertedSectionsStandBetweenTheirNeighboursOrAtTheEnd)
{
    // Two sections take the ends of the path, 0 and 1.
    auto* tool = Loft({Circle(1, 0), Circle(1, 10)}, StraightPath());
    EXPECT_EQ(Values(tool->positions), (std::vector<double>{0, 1}));
    tool->params[0].currentIndex = 2;
    // Inserting at index 2 of a two-item list yields 0.5, the midpoint of 0 and 1.
    EXPECT_EQ(tool->Send(MT_MSG_INSERT_ITEM), 1);
    EXPECT_EQ(Values(tool->positions), (std::vector<double>{0, 0.5, 1}));
    tool->params[0].currentIndex = 1;
    // Inserting at index 1 takes the midpoint of its neighbours: (0 + 0.5) / 2 = 0.25.
    EXPECT_EQ(tool->Send(MT_MSG_INSERT_ITEM), 1);
    EXPECT_EQ(Values(tool->positions), (std::vector<double>{0, 0.25, 0.5, 1}));
    // The angle, flip and seam arrays must grow with the list, one entry per section, so that an
    // index keeps naming the same section in every array.
    for (uint32_t count : {tool->angles.GetCount(), tool->flips.GetCount(), tool->seams.GetCount()})
        EXPECT_EQ(count, tool->list.GetCount());
    tool->params[0].currentIndex = 0;
    // Deleting the first section drops its position without spreading the rest out again, so the
    // positions now start at 0.25.
    EXPECT_EQ(tool->Send(MT_MSG_DELETE_ITEM), 1);
    EXPECT_EQ(Values(tool->positions), (std::vector<double>{0.25, 0.5, 1}));
    for (uint32_t count : {tool->angles.GetCount(), tool->flips.GetCount(), tool->seams.GetCount()})
        EXPECT_EQ(count, 3u);
}

TEST_F(LoftToolTest, TheSelectedSectionIsShownAndASeamGivenByHandTurnsTheSearchOff)
{
    // With three evenly placed sections, the middle one sits at 0.5.
    auto* tool = Loft({Circle(1, 0), Circle(2, 5), Circle(1, 10)}, StraightPath());
    tool->angles[1] = 20;
    tool->flips[1] = 1;
    tool->params[0].currentIndex = 1;
    const int refreshes = server.refreshes;
    // Selecting copies the stored position, angle and flip of that section into the editable
    // fields and asks the server for a redraw.
    ASSERT_EQ(tool->Send(MT_MSG_SELECT_ITEM), 1);
    EXPECT_EQ(tool->position, 0.5);
    EXPECT_EQ(tool->angle, 20);
    EXPECT_EQ(tool->options[MT_SurfLoft_499::FLIP], 1);
    EXPECT_GT(server.refreshes, refreshes);
    ASSERT_EQ(tool->options[MT_SurfLoft_499::MANUAL_SEAMS], 0);
    // Editing the seam by hand writes it into that section's slot and turns manual seams on, yet
    // the loft still builds one surface.
    ASSERT_EQ(Change(tool, tool->seam, 0.25, MT_SurfLoft::SEAM), 1);
    EXPECT_EQ(tool->options[MT_SurfLoft_499::MANUAL_SEAMS], 1);
    EXPECT_EQ(Values(tool->seams)[1], 0.25);
    EXPECT_EQ(Surfaces(tool->resultLeaf).size(), 1u);
}

TEST_F(LoftToolTest, ThePrivateDataHoldsTheSectionListsAndComesBack)
{
    const std::vector<kglLeaf*> sections = {Circle(1, 0), Circle(2, 5), Circle(1, 10)};
    auto* first = Loft<MT_SurfLoft>(sections, StraightPath());
    auto* current = Loft(sections, StraightPath());
    current->angles[1] = 30;
    current->flips[2] = 1;
    current->seams[0] = 0.25;
    // For three sections the first version saves 52 bytes and the current one 79.
    EXPECT_EQ(Saved(first).size(), 52u);
    const std::vector<unsigned char> bytes = Saved(current);
    ASSERT_EQ(bytes.size(), 79u);
    auto* again = Start<MT_SurfLoft_576>();
    // The bytes are loaded into a freshly started tool, so every list that comes back comes from
    // the saved data alone.
    ASSERT_EQ(Load(again, bytes), 1);
    EXPECT_EQ(Values(again->positions), (std::vector<double>{0, 0.5, 1}));
    EXPECT_EQ(Values(again->angles), (std::vector<double>{0, 30, 0}));
    EXPECT_EQ(std::vector<unsigned char>(again->flips.begin(), again->flips.end()),
              (std::vector<unsigned char>{0, 0, 1}));
    EXPECT_EQ(Values(again->seams), (std::vector<double>{0.25, 0, 0}));
}

TEST_F(LoftToolTest, ACountBeyondTheChunkFailsTheLoadAndKeepsTheLists)
{
    auto* tool = Loft({Circle(1, 0), Circle(1, 10)}, StraightPath());
    std::vector<unsigned char> bytes = Saved(tool);
    // Each value is written low byte first over the first four bytes: 3 becomes 03 00 00 00 and -1
    // becomes ff ff ff ff. None of these matches the two sections that were stored.
    for (int32_t count : {3, 0x7fffffff, -1}) {
        SCOPED_TRACE(count);
        std::vector<unsigned char> hostile = bytes;
        for (int k = 0; k < 4; k++)
            hostile[size_t(k)] = (uint32_t(count) >> (8 * k)) & 0xff;
        auto* loaded = Start<MT_SurfLoft_576>();
        // A refused load returns 0 and leaves the fresh tool's positions empty rather than partly
        // filled.
        EXPECT_EQ(Load(loaded, hostile), 0);
        EXPECT_EQ(loaded->positions.GetCount(), 0u);
    }
}

TEST_F(LoftToolTest, TheSurfaceRunsThroughEverySectionAtItsPosition)
{
    kglLeaf* middle = Circle(2, 5);
    auto* tool = Loft({Circle(1, 0), middle, Circle(1, 10)}, StraightPath());
    ASSERT_EQ(Surfaces(tool->resultLeaf).size(), 1u);
    // 0.003 is the closeness allowed between each section's circle and the surface.
    for (auto [radius, z] : {std::pair{1.0, 0.0}, std::pair{2.0, 5.0}, std::pair{1.0, 10.0}})
        for (const kglVector4& p : CirclePoints(radius, z))
            EXPECT_LT(Distance(tool->resultLeaf, p), 0.003) << radius << " " << z;
    kglLKLD_NurbsSurfDesc& surface = *Surfaces(tool->resultLeaf)[0];
    // The row at v = 0 lies on the unit circle at z = 0, so the first section is held at the start
    // of the path.
    for (int k = 0; k <= 8; k++) {
        const kglVector4 p = At(surface, k / 8.0, 0);
        EXPECT_NEAR(std::hypot(p.x, p.y), 1, 0.003);
        EXPECT_NEAR(p.z, 0, 0.003);
    }

    // A square turned by 45 degrees about its centre puts its corners on the axes.
    kglLeaf* square = Polygon({{-1, -1, 5}, {1, -1, 5}, {1, 1, 5}, {-1, 1, 5}}, true);
    tool->list[1] = square;
    tool->params[0].currentIndex = 1;
    // The square replaces the middle circle in place, and its change is announced under the
    // SECTIONS index before the turn is applied.
    ASSERT_EQ(tool->Send(MT_MSG_CHANGED, MT_SurfLoft::SECTIONS), 1);
    // A turn of 45 degrees is stored for section 1 only. The corners at (±1, ±1) then move onto
    // the axes at a distance of √2 ≈ 1.4142136.
    ASSERT_EQ(Change(tool, tool->angle, 45.0, MT_SurfLoft::ANGLE), 1);
    EXPECT_EQ(Values(tool->angles), (std::vector<double>{0, 45, 0}));
    for (const kglVector4& corner : {kglVector4{1.4142136, 0, 5, 1}, kglVector4{0, 1.4142136, 5, 1}})
        EXPECT_LT(Distance(tool->resultLeaf, corner), 0.003);
}

TEST_F(LoftToolTest, WhatCannotBeLoftedLeavesAnEmptyResultAndEndsTheProgress)
{
    struct Case {
        const char* what;
        std::vector<kglLeaf*> sections;
        kglLeaf* path;
    };
    // Each case starts from a loft that works, so the empty result shows that the previous surface
    // was cleared, not just that none was made.
    const Case cases[] = {{"no path", {Circle(1, 0), Circle(1, 10)}, nullptr},
                          {"one section", {Circle(1, 0)}, StraightPath()},
                          {"a point for a path", {Circle(1, 0), Circle(1, 10)}, Segment({1, 1, 1}, {1, 1, 1})},
                          {"a surface for a path", {Circle(1, 0), Circle(1, 10)}, SurfaceLeaf()},
                          {"a surface for a section", {Circle(1, 0), SurfaceLeaf()}, StraightPath()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* tool = Loft({Circle(1, 0), Circle(1, 10)}, StraightPath());
        ASSERT_EQ(Surfaces(tool->resultLeaf).size(), 1u);
        events.clear();
        tool->list.Clear();
        for (kglLeaf* leaf : c.sections)
            tool->list.Append(leaf);
        tool->params[MT_SurfLoft::PATH].value = c.path;
        ASSERT_EQ(tool->Send(MT_MSG_CHANGED, -1), 1);
        EXPECT_TRUE(Surfaces(tool->resultLeaf).empty());
        // A failed build still reports exactly two events: an opening of kind 0 and a closing of
        // kind 2 with no text and value 0.
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(std::get<0>(events[0]), 0);
        EXPECT_EQ(events[1], Event(2, u"", 0));
    }
}

TEST_F(LoftToolTest, SectionsAreSweptInTheOrderOfTheirPositions)
{
    auto* tool = Loft({Circle(1, 0), Circle(2, 5), Circle(3, 10)}, StraightPath());
    // Sorted by position, the order is radius 2 (0.2), radius 3 (0.5), radius 1 (0.7). The
    // radius-2 circle therefore comes first along the path even though it is second in the list.
    tool->positions[0] = 0.7;
    tool->positions[1] = 0.2;
    tool->positions[2] = 0.5;
    // The positions are changed directly in the array, so the whole loft is rebuilt with -1 to
    // apply them.
    ASSERT_EQ(tool->Send(MT_MSG_CHANGED, -1), 1);
    ASSERT_EQ(Surfaces(tool->resultLeaf).size(), 1u);
    kglLKLD_NurbsSurfDesc& surface = *Surfaces(tool->resultLeaf)[0];
    for (int k = 0; k <= 8; k++) {
        const kglVector4 p = At(surface, k / 8.0, 0);
        // The start row follows the lowest position, the circle of radius 2, not the first item in
        // the list.
        EXPECT_NEAR(std::hypot(p.x, p.y), 2, 0.003);
    }
}

TEST_F(LoftToolTest, EveryLoopIndexThatAllSectionsHaveIsLofted)
{
    // A square outline at the height, with a square hole when asked.
    auto outline = [this](double z, bool withHole) {
        // The outer square spans 4 by 4, and the hole is a 2 by 2 square added as four lines
        // forming a second loop.
        kglLeaf* leaf = Polygon({{-2, -2, z}, {2, -2, z}, {2, 2, z}, {-2, 2, z}}, true);
        const std::vector<kglVector4> hole = {{-1, -1, z}, {1, -1, z}, {1, 1, z}, {-1, 1, z}};
        for (size_t k = 0; withHole && k < hole.size(); k++)
            AddLine(leaf, hole[k], hole[(k + 1) % hole.size()]);
        return leaf;
    };
    // Both sections holed gives two surfaces; with only one holed, the inner loop is not shared
    // and only the outer loop is lofted.
    for (auto [bothHoled, surfaces] : {std::pair{true, 2u}, std::pair{false, 1u}}) {
        SCOPED_TRACE(bothHoled);
        auto* tool = Loft({outline(0, true), outline(10, bothHoled)}, StraightPath());
        EXPECT_EQ(Surfaces(tool->resultLeaf).size(), surfaces);
    }
}

TEST_F(LoftToolTest, ARationalPathIsFollowedByItsApproximation)
{
    // A quarter circle of radius 10 in the xz plane from the origin, as exact rational spans.
    kglNURBS quarter;
    // Each point is shifted by 10 along x and its y is moved to z, with the weight kept. The arc's
    // ends (-10, 0) and (0, -10) become (0, 0, 0) and (10, 0, -10).
    ASSERT_TRUE(quarter.SetArc(180, 270, 10, 0, 0));
    kglLeaf* path = kglNewLeafByKind(0);
    // The leaf is added to the world before its curve description is created and filled.
    world.GetRootGroup()->AddChild(path);
    auto* desc = reinterpret_cast<kglLKLD_NurbsCurveDesc*>(path->SendKernel(LK_MSG_NEW_DESC, nullptr));
    for (kglVector4 p : *quarter.GetPoints())
        desc->mshPoints.Append({p.x + 10, 0, p.y, p.w});
    for (double k : *quarter.GetUKnots())
        desc->mshKnots.Append(k);
    desc->nOrder = int32_t(quarter.GetUOrder());
    // Both sections are the same circle at the origin, so any change along the surface comes from
    // the path alone.
    auto* tool = Loft({Circle(1, 0), Circle(1, 0)}, path);
    std::vector<kglLKLD_NurbsSurfDesc*> surfaces = Surfaces(tool->resultLeaf);
    ASSERT_EQ(surfaces.size(), 1u);
    // The end row stands where the path ends, across it about (10, 0, -10).
    kglLKLD_NurbsSurfDesc& surface = *surfaces[0];
    for (int k = 0; k <= 8; k++) {
        const kglVector4 p = At(surface, k / 8.0, 1);
        // At v = 1 the section stands across the path's end, where the path runs along x. It forms
        // a unit circle about (10, 0, -10) in the yz plane; 0.01 allows for the approximation.
        EXPECT_NEAR(std::hypot(p.y, p.z + 10), 1, 0.01);
        EXPECT_NEAR(p.x, 10, 0.01);
    }
}

TEST_F(LoftToolTest, AClosedPathGivesSurfacesClosedAlongIt)
{
    kglNURBS ring;
    ASSERT_TRUE(ring.SetArc(0, 360, 10, 8, 1));
    kglLeaf* path = kglNewLeafByKind(0);
    world.GetRootGroup()->AddChild(path);
    // The ring lies in the xz plane and each weight is set to 1; the description is then marked
    // periodic.
    auto* desc = reinterpret_cast<kglLKLD_NurbsCurveDesc*>(path->SendKernel(LK_MSG_NEW_DESC, nullptr));
    // The ring in the xz plane.
    for (kglVector4 p : *ring.GetPoints())
        desc->mshPoints.Append({p.x, 0, p.y, 1});
    for (double k : *ring.GetUKnots())
        desc->mshKnots.Append(k);
    desc->nOrder = int32_t(ring.GetUOrder());
    desc->nFlags = NURBS_DESC_PERIODIC;
    // The circles are centred at (10, 0, 0), on the ring, with radii 1 and 2.
    auto* tool = Loft({Arc(10, 0, 0, 1, 0, 360), Arc(10, 0, 0, 2, 0, 360)}, path);
    std::vector<kglLKLD_NurbsSurfDesc*> surfaces = Surfaces(tool->resultLeaf);
    ASSERT_EQ(surfaces.size(), 1u);
    // The periodic path must give a surface flagged periodic in v, the direction along the path.
    EXPECT_EQ(surfaces[0]->nFlags, NURBS_DESC_PERIODIC_V);
}

TEST_F(LoftToolTest, SimplifyReducesAgainWithProgressAndTheNextRecomputeFollows)
{
    auto* tool = Loft({Circle(1, 0), Circle(2, 5), Circle(1, 10)}, StraightPath());
    ASSERT_EQ(tool->surfacesMade, 1u);
    // Both the switch and its tolerance must trigger the same reduction.
    for (int index : {MT_SurfLoft::SIMPLIFY, MT_SurfLoft::SIMPLIFY_TOL}) {
        SCOPED_TRACE(index);
        events.clear();
        tool->simplify = 1;
        ASSERT_EQ(tool->Send(MT_MSG_CHANGED, index), 1);
        // The "Simplify" run opens with a count of 1, steps once and closes before the full
        // recompute opens its own run. That is at least five events, and the last one must be a
        // closing.
        ASSERT_GE(events.size(), 5u);
        EXPECT_EQ(events[0], Event(0, u"Simplify", 1));
        EXPECT_EQ(events[1], Event(1, u"", 1));
        EXPECT_EQ(events[2], Event(2, u"", 0));
        // The full recompute reports too, and ends.
        EXPECT_EQ(std::get<0>(events[3]), 0);
        EXPECT_EQ(std::get<0>(events.back()), 2);
        EXPECT_EQ(server.states[MT_SurfLoft::SIMPLIFY_TOL], 1);
    }
    EXPECT_EQ(Surfaces(tool->resultLeaf).size(), 1u);
}

TEST_F(LoftToolTest, ACapClosesTheStartOfThePath)
{
    auto* tool = Loft({Circle(1, 0), Circle(2, 5), Circle(1, 10)}, StraightPath());
    // The option is set through the OPTIONS index. The cap becomes a second surface whose control
    // points, divided by their weights, all lie at z = 0, the plane of the first section.
    ASSERT_EQ(Change(tool, tool->options[MT_SurfLoft_499::CAP_START], 1, MT_SurfLoft::OPTIONS), 1);
    std::vector<kglLKLD_NurbsSurfDesc*> surfaces = Surfaces(tool->resultLeaf);
    ASSERT_EQ(surfaces.size(), 2u);
    for (const kglVector4& p : surfaces[1]->mshPoints)
        EXPECT_NEAR(p.z / p.w, 0, 1e-9);
}

TEST_F(LoftToolTest, DeletingThePathClearsItAndEmptiesTheResult)
{
    kglLeaf* path = StraightPath();
    kglLeaf* middle = Circle(2, 5);
    auto* tool = Loft({Circle(1, 0), middle, Circle(1, 10)}, path);
    // Deleting the middle section removes its position 0.5 and its entries in the other arrays,
    // which leaves two of each.
    middle->Delete();
    EXPECT_EQ(Values(tool->positions), (std::vector<double>{0, 1}));
    for (uint32_t count : {tool->angles.GetCount(), tool->flips.GetCount(), tool->seams.GetCount()})
        EXPECT_EQ(count, 2u);
    ASSERT_EQ(Surfaces(tool->resultLeaf).size(), 1u);
    events.clear();
    // Deleting the path clears the parameter and empties the result. Both sections stay in the
    // list, and the last event recorded is a closing of kind 2.
    path->Delete();
    EXPECT_EQ(tool->params[MT_SurfLoft::PATH].value, nullptr);
    EXPECT_TRUE(Surfaces(tool->resultLeaf).empty());
    EXPECT_EQ(tool->list.GetCount(), 2u);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(std::get<0>(events.back()), 2);
}

TEST_F(LoftToolTest, MovingThePathMovesTheLoftThroughTheHistory)
{
    kglLeaf* path = StraightPath();
    auto* tool = Loft({Circle(1, 0), Circle(1, 10)}, path);
    path->matrix.Translate({5, 0, 0, 1});
    // The path is moved 5 along x and the change is pushed to its users.
    kglPropagateUpdate(path, MT_MSG_CHANGED);
    kglMatrix44 global;
    tool->resultLeaf->GetGlobalMatrix(&global, 0);
    kglVector4 origin{0, 0, 0, 1};
    global.TransformPointsInPlace(&origin, 1);
    // The result's global matrix now carries the origin to (5, 0, 0), and the surface is still
    // there.
    ExpectNear(origin, {5, 0, 0, 1});
    EXPECT_EQ(Surfaces(tool->resultLeaf).size(), 1u);
}

TEST_F(LoftToolTest, TheToolsOwnResultIsRefusedAsPathOrSection)
{
    auto* tool = Loft({Circle(1, 0), Circle(1, 10)}, StraightPath());
    tool->params[MT_SurfLoft::PATH].value = tool->resultLeaf;
    // Taking the tool's own result as the path would make the result depend on itself; the
    // parameter is cleared and the result is left empty.
    ASSERT_EQ(tool->Send(MT_MSG_CHANGED, MT_SurfLoft::PATH), 1);
    EXPECT_EQ(tool->params[MT_SurfLoft::PATH].value, nullptr);
    EXPECT_TRUE(Surfaces(tool->resultLeaf).empty());
    tool->list.Append(tool->resultLeaf);
    ASSERT_EQ(tool->Send(MT_MSG_CHANGED, MT_SurfLoft::SECTIONS), 1);
    // As a section, the result's slot is set to null rather than removed, and the tool does not
    // register as a user of its own result.
    EXPECT_EQ(tool->list[2], nullptr);
    EXPECT_EQ(tool->resultLeaf->consumers.IndexOf(tool, 0), -1);
}

TEST_F(LoftToolTest, ALoftSavedWithTheModelComesBackWithItsPathAndPositions)
{
    auto* tool = Loft({Circle(1, 0), Circle(2, 5), Circle(1, 10)}, StraightPath());
    tool->positions[1] = 0.4;
    ASSERT_EQ(tool->Send(MT_MSG_CHANGED, -1), 1);
    // The control points are kept after the position 0.4 is applied, so they can be compared with
    // the copy read back.
    const std::vector<kglVector4> was(Surfaces(tool->resultLeaf)[0]->mshPoints.begin(),
                                      Surfaces(tool->resultLeaf)[0]->mshPoints.end());
    // The whole model is written and read into back, whose history must hold exactly one tool of
    // the current version.
    ASSERT_EQ(SaveAndLoad(), 1);
    ASSERT_EQ(back.history.GetCount(), 1u);
    auto* read = dynamic_cast<MT_SurfLoft_576*>(back.history[0]);
    ASSERT_NE(read, nullptr);
    EXPECT_NE(read->params[MT_SurfLoft::PATH].value, nullptr);
    // The path comes back set and the edited position 0.4 survives, so the surface rebuilds to
    // within 1e-12 of the saved points.
    EXPECT_EQ(Values(read->positions), (std::vector<double>{0, 0.4, 1}));
    ASSERT_EQ(Surfaces(read->resultLeaf).size(), 1u);
    const std::vector<kglVector4> is(Surfaces(read->resultLeaf)[0]->mshPoints.begin(),
                                     Surfaces(read->resultLeaf)[0]->mshPoints.end());
    ASSERT_EQ(is.size(), was.size());
    for (size_t i = 0; i < is.size(); i++)
        ExpectNear(is[i], was[i], 1e-12);
}

using LoftDrawTest = kglToolDrawFixture<LoftToolTest>;

TEST_F(LoftDrawTest, TheSeamsAreMarkedInYellowOnTheResultWhileTheToolRuns)
{
    auto* tool = Loft({Circle(1, 0), Circle(2, 5), Circle(1, 10)}, StraightPath());
    display.ClearRecords();
    // Drawing with 1 answers 0 and records exactly two primitives: the seam points, then a line
    // through them.
    ASSERT_EQ(tool->Send(MT_MSG_DRAW, 1), 0);
    std::vector<kglRecordingLorix::Primitive> drawn = display.Primitives();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].kind, kglLX_Points);
    EXPECT_EQ(drawn[1].kind, kglLX_LineStrip);
    for (const kglRecordingLorix::Primitive& markers : drawn) {
        // Each primitive holds one vertex per section, three here, all in yellow (1, 1, 0, 1).
        ASSERT_EQ(markers.vertices.size(), 3u);
        EXPECT_EQ(markers.colours[0], (kglVector4{1, 1, 0, 1}));
        // The ends of the path hold the first and last sections exactly.
        for (auto [at, z] : {std::pair{0, 0.0}, std::pair{2, 10.0}}) {
            const kglVector4& p = markers.vertices[size_t(at)];
            EXPECT_NEAR(std::hypot(p.x, p.y), 1, 0.01);
            EXPECT_NEAR(p.z, z, 1e-9);
        }
    }
    // With the server handles cleared, the running tool draws no names.
    server.handles = 0;
    EXPECT_TRUE(DrawnNames(tool).empty());
}

TEST_F(LoftDrawTest, TheFirstVersionShowsItsCompatibleProfiles)
{
    // The first version draws each section's profile instead of seam markers.
    auto* tool = Loft<MT_SurfLoft>({Circle(1, 0), Circle(2, 5), Circle(1, 10)}, StraightPath());
    ASSERT_EQ(Surfaces(tool->resultLeaf).size(), 1u);
    display.ClearRecords();
    ASSERT_EQ(tool->Send(MT_MSG_DRAW, 1), 0);
    std::vector<kglRecordingLorix::Primitive> drawn = display.Primitives();
    ASSERT_EQ(drawn.size(), 3u);
    const double radii[3] = {1, 2, 1};
    for (size_t k = 0; k < drawn.size(); k++) {
        EXPECT_EQ(drawn[k].kind, kglLX_LineStrip);
        // Each profile is a line strip of 33 vertices in yellow, lying on the radius of its own
        // section within 0.003.
        ASSERT_EQ(drawn[k].vertices.size(), 33u);
        EXPECT_EQ(drawn[k].colours[0], (kglVector4{1, 1, 0, 1}));
        for (const kglVector4& p : drawn[k].vertices)
            EXPECT_NEAR(std::hypot(p.x, p.y), radii[k], 0.003);
    }
}

}  // namespace
