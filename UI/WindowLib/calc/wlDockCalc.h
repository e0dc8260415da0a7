// Docking arithmetic: where an inner frame puts its bars and client, how a bar divides its
// length among its views, how splitter and edge drags change shares and thickness, and which
// docking place a dragged view's pointer names.
//
// Sides are numbered 0 left, 1 top, 2 right, 3 bottom; bars of a side are listed outermost first.
#pragma once

#include "UI/WindowLib/calc/wlGeometry.h"

enum { wlSideLeft = 0, wlSideTop = 1, wlSideRight = 2, wlSideBottom = 3 };

// Splitters between views and the sizing edge of a bar are this many pixels thick.
const int wlDockGap = 3;

inline bool wlIsHorizontalBar(int side) {
    return side == wlSideTop || side == wlSideBottom;
}

// Places the bars of each side inside r: left and right bars span the full height, top and
// bottom bars lie between them. thickness[s][i] is the width (left, right) or height (top,
// bottom) that bar i of side s keeps. Bar rectangles go to out[s][i]; answers the client's.
wlRect wlLayoutDockBars(wlRect r, const int* const thickness[4], const int count[4],
                        wlRect* const out[4]);

// A bar's sizing edge (the wlDockGap pixels facing the frame's middle) and the rectangles of its
// n views with the given shares, within the bar's client rectangle.
void wlLayoutDockBar(int side, wlRect client, const double* shares, int n, wlRect* edge,
                     wlRect* views);

// Shares of a view entering a bar of n views at position: with evenShare every present share
// gives up its part of 1 / (n + 1); otherwise the view at position (or the last) gives half of
// its share. Adjusts shares in place and answers the newcomer's share (1 for an empty bar).
double wlInsertShare(double* shares, int n, int position, int evenShare);
// Spreads the share of a view that left evenly over the n views that remain.
void wlSpreadShare(double* shares, int n, double removed);

// What a pointer at p over a bar touches: -1 the sizing edge, i the splitter after view i,
// -2 nothing.
int wlDockHitTest(int side, const wlRect& edge, const wlRect* views, int n, wlPoint p);
// A dragged edge or splitter moved by (dx, dy): the sizing edge of a top or bottom bar and the
// splitters of a left or right bar move vertically, the others horizontally.
wlRect wlMoveDockGhost(int side, int hit, wlRect start, int dx, int dy);
// The bar's thickness after its sizing edge was dropped at ghost (both in screen coordinates).
int wlEdgeDropThickness(int side, const wlRect& bar, const wlRect& ghost);
// New shares of views i and i + 1 after the splitter between them was dropped with its near
// edge at g; a and b are the two views' rectangles, length the bar's client length. The pair
// keeps the sum of its shares.
void wlSplitterDrop(int side, double* shares, int n, int i, int length, const wlRect& a,
                    const wlRect& b, int g);
// Index at which a view dropped at p enters a bar whose views lie at views[0..n).
int wlInsertPosition(int side, const wlRect* views, int n, wlPoint p);

// Where a dragged view would go.
struct wlDockPlace {
    int side;       // -1: floating
    int position;   // a new bar's place in its side's list, or the index of an existing bar
    int newBar;     // 1 a new bar (or floating), 0 into bar `position`
    wlRect ghost;   // the frame drawn for it
    int thickness;  // of that frame: 1 for a docking place, 4 for a floating one
};

// The bars of an inner frame in screen coordinates, per side.
struct wlDockBarRects {
    const wlRect* bars[4];
    int count[4];
};

// The docking place named by pointer p. ghost is the floating frame at p; inner the inner
// frame's client area; dockedWidth and dockedHeight the view's docked size. Places within
// 4 pixels of an edge or bar border, and the middle of a bar, override one another in the order
// left, right, top, bottom.
wlDockPlace wlFindDockPlace(wlPoint p, const wlRect& ghost, const wlRect& inner,
                            const wlDockBarRects& bars, int dockedWidth, int dockedHeight);
