// The view-based drivers: curve step lengths and verdicts, the view record's screen mapping,
// the screen deviation of a net and the surface driver's split decisions.
#include <gtest/gtest.h>

#include <vector>

#include "nurbs/tess/kglTessDrivers.h"

namespace {

// A curve driver with only the given criteria on and the identity view of 200 x 100 pixels.
struct CurveDriver {
    kglTessView view;
    My_CurveViewBasedTessDriver driver;
    CurveDriver(ULONG segments, double chord, double maxEdge, double minRatio = 0.001)
        : driver(&view, 0, 0, segments, chord, 0, maxEdge, minRatio) {
        view.width = 200;
        view.height = 100;
    }
};

// A straight step of length d along x taken in parameter length 1 with start speed t0.
int StraightVerdict(My_CurveViewBasedTessDriver& driver, double d, double t0) {
    IwCurveTessRecord start{{0, 0, 0}, {t0, 0, 0}}, end{{d, 0, 0}, {d, 0, 0}};
    int verdict = -1;
    EXPECT_EQ(driver.TestStep(0, 1, start, end, verdict), IW_SUCCESS);
    return verdict;
}

// A control net of rows of Cartesian points (w marked non-rational).
struct Net {
    std::vector<std::vector<gwNLib::hpoint>> points;
    std::vector<gwNLib::hpoint*> rows;
    gwNLib::ctrlnet net{};

    // The record over the points as they are now.
    const gwNLib::ctrlnet* Record() {
        rows.clear();
        for (auto& row : points) rows.push_back(row.data());
        net = {int32_t(points.size() - 1), int32_t(points[0].size() - 1), rows.data()};
        return &net;
    }
};

// A 3 x 3 net over [x0, x0 + 2s] x [0, 2] with its middle raised by h.
Net BumpNet(double x0, double s, double h) {
    std::vector<std::vector<gwNLib::hpoint>> p(3, std::vector<gwNLib::hpoint>(3));
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            p[i][j] = {x0 + s * j, double(i), (i == 1 && j == 1) ? h : 0.0, gwNLib::NL_W0};
    return Net{p, {}, {}};
}

// The surface driver's decision on a Bezier node of the net over rect, the cache's domain the
// unit square.
int Split(My_SurfViewBasedTessDriver& driver, Net& net, const IwExtent2d& rect, int& direction) {
    IwTessSrfCache cache(nullptr, IwExtent2d(0, 0, 1, 1));
    IwTreeNode node;
    node.kind = IW_TREE_BEZIER_PATCH;
    node.rect = rect;
    node.net = net.Record();
    node.box = IwPseudoBox::OfNet(*node.net);
    int split = -1;
    EXPECT_EQ(driver.TestAgainstTolerances(cache, nullptr, node, split, direction), IW_SUCCESS);
    return split;
}

}  // namespace

TEST(kglTessDrivers, InitializeStepsFromTheLeastSegmentCount) {
    const struct {
        ULONG segments;
        double first, least, largest;
    } rows[] = {{8, 0.25, 0.002, 0.25}, {1, 0.5, 0.002, 2}};
    for (const auto& row : rows) {
        CurveDriver c(row.segments, 0, 0);
        double first = 0, least = 0, largest = 0;
        EXPECT_EQ(c.driver.Initialize(IwExtent1d(0, 2), first, least, largest), IW_SUCCESS);
        EXPECT_DOUBLE_EQ(first, row.first) << row.segments;
        EXPECT_DOUBLE_EQ(least, row.least) << row.segments;
        EXPECT_DOUBLE_EQ(largest, row.largest) << row.segments;
    }
}

TEST(kglTessDrivers, LongestEdgeVerdicts) {
    CurveDriver c(0, 0, 10);
    const struct {
        double length, t0;
        int verdict;
    } rows[] = {{4, 4, 2}, {7, 7, 0}, {11, 11, 1}, {4, 0, 1}};
    for (const auto& row : rows)
        EXPECT_EQ(StraightVerdict(c.driver, row.length, row.t0), row.verdict) << row.length << " " << row.t0;
}

TEST(kglTessDrivers, ChordHeightBetweenHalfAndWholeStopsGrowth) {
    CurveDriver c(0, 0.1, 10);
    // A quarter-circle-like bend whose Hermite segment strays about 0.07 from its chord.
    IwCurveTessRecord start{{0, 0, 0}, {1, 0.3, 0}}, end{{1, 0, 0}, {1, -0.3, 0}};
    int verdict = -1;
    c.driver.TestStep(0, 1, start, end, verdict);
    EXPECT_EQ(verdict, 0);
}

TEST(kglTessDrivers, IdentityViewMapsToPixels) {
    kglTessView view;
    view.width = 200;
    view.height = 100;
    kglVector4 p(0.5, 0.5, 0, 1), screen;
    EXPECT_EQ(view.ToScreen(&p, &screen, 1), 0);
    EXPECT_DOUBLE_EQ(screen.x, 150);
    EXPECT_DOUBLE_EQ(screen.y, 75);
    EXPECT_EQ(kglTessSideFlags(screen), 0u);
}

// Points off the viewport on different sides still span it: only a shared side is off screen.
TEST(kglTessDrivers, OffScreenOnlyBeyondOneCommonSide) {
    kglTessView view;
    view.width = 200;
    view.height = 100;
    const struct {
        std::vector<kglVector4> points;
        int off;
    } rows[] = {
        {{{-2, 0, 0, 1}, {-3, 0.5, 0, 1}}, 1},  // both left
        {{{-2, 0, 0, 1}, {2, 0, 0, 1}}, 0},     // left and right
        {{{-2, -2, 0, 1}, {2, -2, 0, 1}}, 1},   // both below, across the width
        {{{-2, 0, 0, 1}, {0, 0, 0, 1}}, 0},     // one inside
        {{}, 1},
    };
    for (const auto& row : rows) {
        std::vector<kglVector4> screen(row.points.size());
        EXPECT_EQ(view.ToScreen(row.points.data(), screen.data(), unsigned(row.points.size())), row.off)
            << row.points.size();
    }
}

TEST(kglTessDrivers, ScreenNetDeviationByRowAndColumn) {
    kglVector4 points[3][3];
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) points[i][j] = kglVector4(10 * j, 10 * i, 0, 0);
    points[1][1] = kglVector4(13, 14, 0, 0);
    kglVector4* rows[3] = {points[0], points[1], points[2]};
    double column = -1, row = -1;
    EXPECT_EQ(kglScreenNetDeviation(rows, 2, 2, &column, &row), IW_SUCCESS);
    EXPECT_NEAR(column, 3, 1e-12);
    EXPECT_NEAR(row, 4, 1e-12);
}

TEST(kglTessDrivers, ChordFailureSplitsOnlyPatchesAboveTheLeastRatio) {
    kglTessView view;
    My_SurfViewBasedTessDriver driver(&view, 0, 0, 0.01, 0, 0, 0, 0, 0);
    Net net = BumpNet(0, 1, 1);
    int direction = -1;
    EXPECT_EQ(Split(driver, net, IwExtent2d(0, 0, 0.5, 0.5), direction), 1);
    EXPECT_EQ(Split(driver, net, IwExtent2d(0, 0, 0.0005, 0.5), direction), 0);
    Net flat = BumpNet(0, 1, 0);
    EXPECT_EQ(Split(driver, flat, IwExtent2d(0, 0, 0.5, 0.5), direction), 0);
}

// Pixel tolerance 1 on a view of 200 x 100 over [-1, 1]²: a bulging net wholly left of the view
// is left alone, the same net reaching across the view from left to right is split.
TEST(kglTessDrivers, PixelCriterionSkipsOnlyNetsBeyondOneSide) {
    kglTessView view;
    view.width = 200;
    view.height = 100;
    My_SurfViewBasedTessDriver driver(&view, 1, 0, 0, 0, 0, 0, 0, 0);
    Net left = BumpNet(-10, 1, 0.0), across = BumpNet(-3, 3, 0.0);
    left.points[1][1].x += 0.5;
    across.points[1][1].x += 0.5;
    int direction = -1;
    EXPECT_EQ(Split(driver, left, IwExtent2d(0, 0, 1, 1), direction), 0);
    EXPECT_EQ(Split(driver, across, IwExtent2d(0, 0, 1, 1), direction), 1);
    EXPECT_EQ(direction, 0);  // the bulge bends the middle column
}

TEST(kglTessDrivers, UnhandledNodesAreRefused) {
    kglTessView view;
    My_SurfViewBasedTessDriver driver(&view, 0, 0, 0.01, 0, 0, 0, 0, 0);
    IwTessSrfCache cache(nullptr, IwExtent2d(0, 0, 1, 1));
    IwTreeNode node;
    int split = 0, direction = 0;
    node.kind = 4;
    EXPECT_EQ(driver.TestAgainstTolerances(cache, nullptr, node, split, direction), IW_ERR_BAD_DATA);
    node.kind = IW_TREE_BSPLINE_PATCH;
    EXPECT_EQ(driver.TestAgainstTolerances(cache, nullptr, node, split, direction), 1006);
}
