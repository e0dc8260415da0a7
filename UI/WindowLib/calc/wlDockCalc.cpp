// Docking layout, shares, drags and docking places.
#include "UI/WindowLib/calc/wlDockCalc.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Left bars are placed first and take the whole height, then right bars, then top and bottom bars
// between them; each bar cuts its thickness from r, so the first bar on a side is outermost and
// what is left of r is the client.
wlRect wlLayoutDockBars(wlRect r, const int* const thickness[4], const int count[4],
                        wlRect* const out[4]) {
    for (int i = 0; i < count[wlSideLeft]; i++) {
        int w = thickness[wlSideLeft][i];
        out[wlSideLeft][i] = wlRect(r.left, r.top, r.left + w, r.bottom);
        r.left += w;
    }
    for (int i = 0; i < count[wlSideRight]; i++) {
        int w = thickness[wlSideRight][i];
        out[wlSideRight][i] = wlRect(r.right - w, r.top, r.right, r.bottom);
        r.right -= w;
    }
    for (int i = 0; i < count[wlSideTop]; i++) {
        int h = thickness[wlSideTop][i];
        out[wlSideTop][i] = wlRect(r.left, r.top, r.right, r.top + h);
        r.top += h;
    }
    for (int i = 0; i < count[wlSideBottom]; i++) {
        int h = thickness[wlSideBottom][i];
        out[wlSideBottom][i] = wlRect(r.left, r.bottom - h, r.right, r.bottom);
        r.bottom -= h;
    }
    return r;
}

void wlLayoutDockBar(int side, wlRect r, const double* shares, int n, wlRect* edge, wlRect* views) {
    // The edge, wlDockGap thick, goes on the side of the bar that faces the middle, and the views
    // lose that strip.
    switch (side) {
        case wlSideLeft:
            *edge = wlRect(r.right - wlDockGap, r.top, r.right, r.bottom);
            r.right -= wlDockGap;
            break;
        case wlSideRight:
            *edge = wlRect(r.left, r.top, r.left + wlDockGap, r.bottom);
            r.left += wlDockGap;
            break;
        case wlSideTop:
            *edge = wlRect(r.left, r.bottom - wlDockGap, r.right, r.bottom);
            r.bottom -= wlDockGap;
            break;
        default:
            *edge = wlRect(r.left, r.top, r.right, r.top + wlDockGap);
            r.top += wlDockGap;
            break;
    }
    // Top and bottom bars lay their views out along x, left and right along y.
    bool across = wlIsHorizontalBar(side);
    int start = across ? r.left : r.top;
    int end = across ? r.right : r.bottom;
    // Shares are fractions of the extent less one gap per view; 600 with two views gives 594.
    double length = (end - start) - n * wlDockGap;
    for (int i = 0; i < n; i++) {
        // Each view but the last is length x share long from its start, truncated; the last always
        // runs to end, so rounding leaves no hole. With 594 and 0.5 the first ends at 297 and the
        // second runs from 300 to 600.
        int farEnd = i == n - 1 ? end : int(length * shares[i] + start);
        views[i] = across ? wlRect(start, r.top, farEnd, r.bottom)
                          : wlRect(r.left, start, r.right, farEnd);
        start = farEnd + wlDockGap;
    }
}

// Answers the share of a new view; with evenShare each of the n shares is scaled by n / (n + 1)
// and the new one takes the rest, else the view at position, clamped to the last, is halved and
// its half goes to the new view. With no views it answers 1.0 and leaves shares alone.
double wlInsertShare(double* shares, int n, int position, int evenShare) {
    if (n == 0) return 1.0;
    if (evenShare) {
        double keep = 1.0 - 1.0 / (n + 1), sum = 0.0;
        for (int i = 0; i < n; i++) sum += shares[i] *= keep;
        return 1.0 - sum;
    }
    int giver = std::clamp(position, 0, n - 1);
    shares[giver] /= 2;
    return shares[giver];
}

// The removed share is split equally, so 0.5 over two views adds 0.25 to each.
void wlSpreadShare(double* shares, int n, double removed) {
    for (int i = 0; i < n; i++) shares[i] += removed / n;
}

// Answers -1 on the edge, i for the gap after view i, and -2 elsewhere; the coordinate must lie
// strictly between view i's far end and that plus wlDockGap, so for a view ending at 297 only 298
// and 299 hit.
int wlDockHitTest(int side, const wlRect& edge, const wlRect* views, int n, wlPoint p) {
    if (edge.Contains(p.x, p.y)) return -1;
    bool across = wlIsHorizontalBar(side);
    int c = across ? p.x : p.y;
    for (int i = 0; i + 1 < n; i++) {
        int farEnd = across ? views[i].right : views[i].bottom;
        if (farEnd < c && c < farEnd + wlDockGap) return i;
    }
    return -2;
}

wlRect wlMoveDockGhost(int side, int hit, wlRect start, int dx, int dy) {
    // The edge (-1) of a top or bottom bar and a splitter of a left or right bar move in y; the
    // others move in x.
    bool vertical = (hit == -1) == wlIsHorizontalBar(side);
    start.Offset(vertical ? 0 : dx, vertical ? dy : 0);
    return start;
}

// The new thickness runs from the bar's outer side to the far side of the dropped ghost: for a
// left bar at 100 and a ghost ending at 310, 210.
int wlEdgeDropThickness(int side, const wlRect& bar, const wlRect& ghost) {
    switch (side) {
        case wlSideLeft:
            return ghost.right - bar.left;
        case wlSideRight:
            return bar.right - ghost.left;
        case wlSideTop:
            return ghost.bottom - bar.top;
        default:
            return bar.bottom - ghost.top;
    }
}

// g is the ghost's leading coordinate; view i's new share is its distance from a's near side over
// the available length, with g held at b's far side less a gap, and view i + 1 absorbs the change
// so their sum stays. g before a, or no available length, gives share 0; g 337 over 594 gives 337
// / 594.
void wlSplitterDrop(int side, double* shares, int n, int i, int length, const wlRect& a,
                    const wlRect& b, int g) {
    bool across = wlIsHorizontalBar(side);
    double available = length - n * wlDockGap;
    int nearA = across ? a.left : a.top;
    int farB = across ? b.right : b.bottom;
    double share = 0.0;
    if (std::fabs(available) >= 0.00001 && g >= nearA)
        share = (std::min(g, farB - wlDockGap) - nearA) / available;
    // Must come before shares[i] is overwritten, since it reads the old value.
    shares[i + 1] += shares[i] - share;
    shares[i] = share;
}

int wlInsertPosition(int side, const wlRect* views, int n, wlPoint p) {
    bool across = wlIsHorizontalBar(side);
    for (int i = 0; i < n; i++) {
        if (!views[i].Contains(p.x, p.y)) continue;
        // Doubling the coordinate compares it with the centre without halving; a point left of or
        // above the centre inserts before view i.
        bool before = across ? 2 * p.x < views[i].left + views[i].right
                             : 2 * p.y < views[i].top + views[i].bottom;
        return before ? i : i + 1;
    }
    // A point in no view appends.
    return n;
}

namespace {

// Snap distance; Near needs a difference below it, so at most 3 pixels.
const int kSnap = 4;

bool Near(int a, int b) {
    return std::abs(a - b) < kSnap;
}

// Both helpers mark a docked place with thickness 1; NewBar asks for a new bar at position,
// IntoBar adds to bar index.
void NewBar(wlDockPlace& place, int side, int position, const wlRect& ghost) {
    place = {side, position, 1, ghost, 1};
}
void IntoBar(wlDockPlace& place, int side, int index, const wlRect& ghost) {
    place = {side, index, 0, ghost, 1};
}

}  // namespace

wlDockPlace wlFindDockPlace(wlPoint p, const wlRect& g, const wlRect& inner,
                            const wlDockBarRects& bars, int dockedWidth, int dockedHeight) {
    // Floating unless a test below matches: the ghost stays g and the thickness is 4.
    wlDockPlace place = {-1, 0, 1, g, 4};

    // Sides are tried left, right, top, bottom and each match overwrites the last, so a point near
    // both the left and top edges docks on top.
    if (Near(p.x, inner.left))
        NewBar(place, wlSideLeft, 0, wlRect(g.left, inner.top, g.left + dockedWidth, inner.bottom));
    // Near a bar's inner border a new bar goes just inside it with that bar's extent, and the loop
    // stops; inside the bar's middle, kSnap clear of its left and right borders, the view goes
    // into it, which for 100 to 270 means x from 105 to 265.
    for (int i = 0; i < bars.count[wlSideLeft]; i++) {
        const wlRect& b = bars.bars[wlSideLeft][i];
        if (Near(p.x, b.right)) {
            NewBar(place, wlSideLeft, i + 1, wlRect(g.left, b.top, g.left + b.Width(), b.bottom));
            break;
        }
        if (b.left + kSnap < p.x && p.x < b.right - kSnap && b.top < p.y && p.y < b.bottom)
            IntoBar(place, wlSideLeft, i, wlRect(b.left, g.top, b.right, g.top + dockedHeight));
    }

    if (Near(p.x, inner.right))
        NewBar(place, wlSideRight, 0,
               wlRect(g.left, inner.top, g.left + dockedWidth, inner.bottom));
    for (int i = 0; i < bars.count[wlSideRight]; i++) {
        const wlRect& b = bars.bars[wlSideRight][i];
        if (Near(p.x, b.left)) {
            NewBar(place, wlSideRight, i + 1, wlRect(g.left, b.top, g.left + b.Width(), b.bottom));
            break;
        }
        if (b.left + kSnap < p.x && p.x < b.right - kSnap && b.top < p.y && p.y < b.bottom)
            IntoBar(place, wlSideRight, i, wlRect(b.left, g.top, b.right, g.top + dockedHeight));
    }

    // Top and bottom bars mirror the left case with x and y swapped: the inner width and
    // dockedHeight for a new outermost bar, dockedWidth and the bar's height when going into one.
    if (Near(p.y, inner.top))
        NewBar(place, wlSideTop, 0, wlRect(inner.left, g.top, inner.right, g.top + dockedHeight));
    for (int i = 0; i < bars.count[wlSideTop]; i++) {
        const wlRect& b = bars.bars[wlSideTop][i];
        if (Near(p.y, b.bottom)) {
            NewBar(place, wlSideTop, i + 1, wlRect(b.left, g.top, b.right, g.top + b.Height()));
            break;
        }
        if (b.left < p.x && p.x < b.right && b.top + kSnap < p.y && p.y < b.bottom - kSnap)
            IntoBar(place, wlSideTop, i, wlRect(g.left, b.top, g.left + dockedWidth, b.bottom));
    }

    if (Near(p.y, inner.bottom))
        NewBar(place, wlSideBottom, 0,
               wlRect(inner.left, g.top, inner.right, g.top + dockedHeight));
    for (int i = 0; i < bars.count[wlSideBottom]; i++) {
        const wlRect& b = bars.bars[wlSideBottom][i];
        if (Near(p.y, b.top)) {
            NewBar(place, wlSideBottom, i + 1, wlRect(b.left, g.top, b.right, g.top + b.Height()));
            break;
        }
        if (b.left < p.x && p.x < b.right && b.top + kSnap < p.y && p.y < b.bottom - kSnap)
            IntoBar(place, wlSideBottom, i, wlRect(g.left, b.top, g.left + dockedWidth, b.bottom));
    }
    return place;
}
