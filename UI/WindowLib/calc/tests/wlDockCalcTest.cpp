// Docking arithmetic: inner-frame layout, bar layout and shares, drags and docking places.
#include <gtest/gtest.h>

#include "UI/WindowLib/calc/wlDockCalc.h"

namespace {

// Holds up to four bars per side; Add appends a thickness to a side and Layout passes the arrays
// on as per-side pointers, filling rects.
struct SideBars {
    int thickness[4][4] = {};
    int count[4] = {};
    wlRect rects[4][4] = {};
    wlRect Layout(wlRect r) {
        const int* t[4] = {thickness[0], thickness[1], thickness[2], thickness[3]};
        wlRect* out[4] = {rects[0], rects[1], rects[2], rects[3]};
        return wlLayoutDockBars(r, t, count, out);
    }
    void Add(int side, int t) { thickness[side][count[side]++] = t; }
};

TEST(wlDockLayout, BarsOnFourSidesAroundTheClient) {
    SideBars s;
    s.Add(wlSideLeft, 100);
    s.Add(wlSideRight, 80);
    s.Add(wlSideTop, 50);
    s.Add(wlSideBottom, 40);
    // Left and right bars take the full height; top and bottom bars are placed between them, from
    // 100 to 720.
    wlRect client = s.Layout(wlRect(0, 0, 800, 600));
    EXPECT_EQ(s.rects[wlSideLeft][0], wlRect(0, 0, 100, 600));
    EXPECT_EQ(s.rects[wlSideRight][0], wlRect(720, 0, 800, 600));
    EXPECT_EQ(s.rects[wlSideTop][0], wlRect(100, 0, 720, 50));
    EXPECT_EQ(s.rects[wlSideBottom][0], wlRect(100, 560, 720, 600));
    EXPECT_EQ(client, wlRect(100, 50, 720, 560));

    // 36 pixels reserved at the bottom before the bars are placed.
    client = s.Layout(wlRect(0, 0, 800, 564));
    // The bottom bar moves up with the reduced bottom, to 564 - 40 = 524.
    EXPECT_EQ(s.rects[wlSideBottom][0], wlRect(100, 524, 720, 564));
    EXPECT_EQ(client, wlRect(100, 50, 720, 524));
}

TEST(wlDockLayout, FirstBarOfASideIsOutermost) {
    SideBars s;
    s.Add(wlSideLeft, 30);
    s.Add(wlSideLeft, 20);
    s.Add(wlSideBottom, 10);
    s.Add(wlSideBottom, 15);
    // Each bar cuts its thickness from what remains, so the second left bar starts at 30 and the
    // second bottom bar sits above the first, at 90 - 15 = 75.
    wlRect client = s.Layout(wlRect(0, 0, 200, 100));
    EXPECT_EQ(s.rects[wlSideLeft][0], wlRect(0, 0, 30, 100));
    EXPECT_EQ(s.rects[wlSideLeft][1], wlRect(30, 0, 50, 100));
    EXPECT_EQ(s.rects[wlSideBottom][0], wlRect(50, 90, 200, 100));
    EXPECT_EQ(s.rects[wlSideBottom][1], wlRect(50, 75, 200, 90));
    EXPECT_EQ(client, wlRect(50, 0, 200, 75));
}

TEST(wlDockBarLayout, TopBarTwoHalvesAndSplitterDrag) {
    double shares[2] = {0.5, 0.5};
    wlRect edge, views[2];
    // The edge takes the bar's 3 inner pixels; the views share 600 - 2 x 3 = 594, the first ending
    // at 594 x 0.5 = 297 and the second running from 300 to the end.
    wlLayoutDockBar(wlSideTop, wlRect(0, 0, 600, 100), shares, 2, &edge, views);
    EXPECT_EQ(edge, wlRect(0, 97, 600, 100));
    EXPECT_EQ(views[0], wlRect(0, 0, 297, 97));
    EXPECT_EQ(views[1], wlRect(300, 0, 600, 97));

    // The splitter's ghost starts at the gap (297) and is dropped 40 pixels further.
    EXPECT_EQ(wlDockHitTest(wlSideTop, edge, views, 2, {298, 50}), 0);
    // Splitter 0 of a top bar moves only in x, so dy is dropped.
    wlRect ghost = wlMoveDockGhost(wlSideTop, 0, wlRect(297, 0, 300, 97), 40, 13);
    EXPECT_EQ(ghost, wlRect(337, 0, 340, 97));
    // The new first share is 337 / 594, and the second view takes what the first gave up.
    wlSplitterDrop(wlSideTop, shares, 2, 0, 600, views[0], views[1], ghost.left);
    EXPECT_DOUBLE_EQ(shares[0] + shares[1], 1.0);
    wlLayoutDockBar(wlSideTop, wlRect(0, 0, 600, 100), shares, 2, &edge, views);
    EXPECT_EQ(views[0], wlRect(0, 0, 337, 97));
    EXPECT_EQ(views[1], wlRect(340, 0, 600, 97));
}

TEST(wlDockBarLayout, EdgeFacesTheMiddleOnEverySide) {
    double share = 1.0;
    wlRect edge, view;
    struct Case {
        int side;
        wlRect edge, view;
    } cases[] = {
        {wlSideLeft, {97, 0, 100, 50}, {0, 0, 97, 50}},
        {wlSideRight, {0, 0, 3, 50}, {3, 0, 100, 50}},
        {wlSideTop, {0, 47, 100, 50}, {0, 0, 100, 47}},
        {wlSideBottom, {0, 0, 100, 3}, {0, 3, 100, 50}},
    };
    // The edge faces the middle: the right side of a left bar, the top of a bottom bar.
    for (const Case& c : cases) {
        wlLayoutDockBar(c.side, wlRect(0, 0, 100, 50), &share, 1, &edge, &view);
        EXPECT_EQ(edge, c.edge) << c.side;
        EXPECT_EQ(view, c.view) << c.side;
        // One view: only the edge is hit.
        EXPECT_EQ(wlDockHitTest(c.side, edge, &view, 1, {edge.left, edge.top}), -1);
        EXPECT_EQ(wlDockHitTest(c.side, edge, &view, 1, {view.right - 1, view.bottom - 1}), -2);
    }
}

TEST(wlDockShares, InsertAndRemove) {
    double shares[4] = {1.0};
    // A second view at position 1 without even shares: the first gives half.
    double added = wlInsertShare(shares, 1, 1, 0);
    // Position 1 is clamped to the last view, 0, which is halved.
    EXPECT_DOUBLE_EQ(shares[0], 0.5);
    EXPECT_DOUBLE_EQ(added, 0.5);

    double three[4] = {1 / 3.0, 1 / 3.0, 1 / 3.0};
    // With even shares each third is scaled by 3/4 and the new view gets the rest, 0.25.
    three[3] = wlInsertShare(three, 3, 3, 1);
    for (double s : three) EXPECT_NEAR(s, 0.25, 1e-12);

    // The first of (0.5, 0.25, 0.25) leaves.
    double rest[2] = {0.25, 0.25};
    // Each remaining view gains half of the 0.5.
    wlSpreadShare(rest, 2, 0.5);
    EXPECT_DOUBLE_EQ(rest[0], 0.5);
    EXPECT_DOUBLE_EQ(rest[1], 0.5);

    // With no views the new one gets the whole bar and the shares are not read.
    EXPECT_DOUBLE_EQ(wlInsertShare(nullptr, 0, 0, 1), 1.0);
}

TEST(wlDockShares, SplitterDropLimits) {
    wlRect a(0, 0, 297, 97), b(300, 0, 600, 97);
    double shares[2] = {0.5, 0.5};
    wlSplitterDrop(wlSideTop, shares, 2, 0, 600, a, b, 900);  // past the next view's far edge
    // The drop is held at 600 - 3 = 597, so the first share becomes 597 / 594, above 1, and the
    // second takes the negative rest.
    EXPECT_DOUBLE_EQ(shares[0], 597 / 594.0);
    EXPECT_DOUBLE_EQ(shares[0] + shares[1], 1.0);

    double before[2] = {0.5, 0.5};
    // A drop before the first view's near side gives it 0, and the next view takes all.
    wlSplitterDrop(wlSideTop, before, 2, 0, 600, a, b, -5);
    EXPECT_EQ(before[0], 0.0);
    EXPECT_EQ(before[1], 1.0);

    double none[2] = {0.5, 0.5};
    wlSplitterDrop(wlSideTop, none, 2, 0, 6, a, b, 3);  // no length left for shares
    EXPECT_EQ(none[0], 0.0);
}

TEST(wlDockDrags, EdgeOfALeftBarWidens) {
    wlRect bar(100, 100, 270, 700);
    // The edge of a left bar moves in x: 40 pixels carry it from 267 to 307.
    wlRect ghost = wlMoveDockGhost(wlSideLeft, -1, wlRect(267, 100, 270, 700), 40, 9);
    EXPECT_EQ(ghost, wlRect(307, 100, 310, 700));
    // The thickness runs from the bar's outer side to the ghost's far side, 310 - 100 = 210; the
    // other sides give 600 - 480, 63 - 0 and 600 - 450.
    EXPECT_EQ(wlEdgeDropThickness(wlSideLeft, bar, ghost), 210);
    EXPECT_EQ(wlEdgeDropThickness(wlSideRight, wlRect(500, 0, 600, 10), wlRect(480, 0, 483, 10)),
              120);
    EXPECT_EQ(wlEdgeDropThickness(wlSideTop, wlRect(0, 0, 10, 50), wlRect(0, 60, 10, 63)), 63);
    EXPECT_EQ(wlEdgeDropThickness(wlSideBottom, wlRect(0, 500, 10, 600), wlRect(0, 450, 10, 453)),
              150);
    // Splitters of a left bar move vertically.
    EXPECT_EQ(wlMoveDockGhost(wlSideLeft, 0, wlRect(0, 50, 97, 53), 7, 9), wlRect(0, 59, 97, 62));
}

TEST(wlDockDrags, InsertPositionByTheViewCentre) {
    wlRect views[2] = {{0, 0, 100, 50}, {103, 0, 200, 50}};
    // Top bars compare x with the view's centre, 50 for the first: 40 inserts before it and 60
    // after; 190 lies past the second view's centre, and a point in no view appends.
    EXPECT_EQ(wlInsertPosition(wlSideTop, views, 2, {40, 10}), 0);
    EXPECT_EQ(wlInsertPosition(wlSideTop, views, 2, {60, 10}), 1);
    EXPECT_EQ(wlInsertPosition(wlSideTop, views, 2, {190, 10}), 2);
    EXPECT_EQ(wlInsertPosition(wlSideTop, views, 2, {500, 10}), 2);
    // Left bars compare y instead, and 10 lies above the first view's centre of 25.
    EXPECT_EQ(wlInsertPosition(wlSideLeft, views, 2, {60, 10}), 0);
}

TEST(wlDockPlaces, PointerNamesThePlace) {
    wlRect inner(100, 100, 900, 700);
    wlRect left(100, 100, 270, 700);
    wlDockBarRects bars = {{&left, nullptr, nullptr, nullptr}, {1, 0, 0, 0}};
    wlRect ghost(0, 0, 200, 150);
    struct Case {
        int x, y, side, position, newBar;
    } cases[] = {
        {103, 400, wlSideLeft, 0, 1},  // the frame's left edge: a new outermost bar
        {104, 400, -1, 0, 1},          // neither edge nor the bar's middle: floating
        {272, 400, wlSideLeft, 1, 1},  // the bar's inner border: a new bar inside it
        {200, 400, wlSideLeft, 0, 0},  // the bar's middle: into it
        {102, 102, wlSideTop, 0, 1},   // the top edge overrides the left edge
        {500, 697, wlSideBottom, 0, 1}, {898, 400, wlSideRight, 0, 1},
    };
    // Near needs a distance below 4, so 103 snaps to the edge at 100 but 104 does not, and the
    // bar's middle needs x from 105 to 265.
    for (const Case& c : cases) {
        wlDockPlace p = wlFindDockPlace({c.x, c.y}, ghost, inner, bars, 213, 128);
        EXPECT_EQ(p.side, c.side) << c.x << "," << c.y;
        EXPECT_EQ(p.position, c.position) << c.x << "," << c.y;
        EXPECT_EQ(p.newBar, c.newBar) << c.x << "," << c.y;
        // Docked places report thickness 1, floating ones 4.
        EXPECT_EQ(p.thickness, c.side < 0 ? 4 : 1);
    }
    wlDockPlace edge = wlFindDockPlace({103, 400}, ghost, inner, bars, 213, 128);
    // A new bar at the frame edge: the ghost keeps its left and becomes 213 wide over the inner
    // height.
    EXPECT_EQ(edge.ghost, wlRect(0, 100, 213, 700));
    wlDockPlace into = wlFindDockPlace({200, 400}, ghost, inner, bars, 213, 128);
    // Into a bar: the bar's width and 128 high, at the ghost's top.
    EXPECT_EQ(into.ghost, wlRect(100, 0, 270, 128));
}

}  // namespace
