// Parity tests over the loops of a region, with a bounding rectangle per loop so that most
// loops are rejected without counting crossings.
#include "core/kglRegion2D.h"

#include <cmath>

#include "core/kglLinePlane.h"

// Mode goes back to 1 and the loops are forgotten; the caller's arrays are not touched.
void kglRegion2D::Reset() {
    mode = 1;
    nLoops = 0;
    pLoopCounts = nullptr;
    pPoints = nullptr;
    mshRects.SetCount(0, 0);
}

int kglRegion2D::Set(uint32_t loopCount, const uint32_t* pointsPerLoop, const kglVector2* points,
                     int regionMode) {
    Reset();
    // The rectangles need not be zeroed, because each one is assigned below.
    if (!mshRects.SetCount(loopCount, 0)) {
        Reset();
        return 0;
    }
    mode = regionMode;
    nLoops = loopCount;
    pLoopCounts = pointsPerLoop;
    pPoints = points;
    const kglVector2* loop = points;
    // The loop pointer moves on by each loop's count, since the loops lie one after the other.
    for (uint32_t i = 0; i < loopCount; loop += pointsPerLoop[i], i++) {
        Rect& r = mshRects[i];
        if (pointsPerLoop[i] == 0) {
            // Inverted, so that no point lies inside it and the empty loop takes no part.
            r = {1, 1, -1, -1};
            continue;
        }
        r = {loop[0].x, loop[0].y, loop[0].x, loop[0].y};
        // An else is enough here: the rectangle starts at one point, so a value below the minimum
        // cannot also lie above the maximum.
        for (uint32_t j = 1; j < pointsPerLoop[i]; j++) {
            if (loop[j].x < r.xmin)
                r.xmin = loop[j].x;
            else if (loop[j].x > r.xmax)
                r.xmax = loop[j].x;
            if (loop[j].y < r.ymin)
                r.ymin = loop[j].y;
            else if (loop[j].y > r.ymax)
                r.ymax = loop[j].y;
        }
    }
    return 1;
}

int kglRegion2D::Contains(kglVector2 p) const {
    // Mode 0 starts the count at 1, which inverts the parity. With no loops, mode 1 answers 0 and
    // mode 0 answers 1 everywhere.
    int crossings = mode == 0 ? 1 : 0;
    if (!pPoints || mshRects.GetCount() == 0) return crossings & 1;
    const kglVector2* loop = pPoints;
    for (uint32_t i = 0; i < nLoops; loop += pLoopCounts[i], i++) {
        const Rect& r = mshRects[i];
        // The tests are strict: a point on a rectangle's border counts as outside that loop, and
        // the inverted rectangle of an empty loop matches no point.
        if (r.xmin < p.x && p.x < r.xmax && r.ymin < p.y && p.y < r.ymax)
            crossings += kglCountRayCrossings(p.x, p.y, loop, pLoopCounts[i]);
    }
    return crossings & 1;
}

// Each edge, the closing one included, is measured by projecting p onto it. For example, with edge
// (0,0) to (2,0), p = (3, 0.5) and dist 1, t = 3 is within len + dist, so the squared distance to
// b, 1.25, is compared with 1 and the edge is not near.
int kglRegion2D::ContainsNear(const kglVector2* p, double dist) const {
    if (Contains(*p)) return 1;
    double distSq = dist * dist;
    const kglVector2* loop = pPoints;
    for (uint32_t i = 0; i < nLoops; loop += pLoopCounts[i], i++) {
        uint32_t n = pLoopCounts[i];
        for (uint32_t j = 0; j < n; j++) {
            kglVector2 a = loop[j], b = loop[j + 1 < n ? j + 1 : 0];
            kglVector2 e = b - a;
            double len = std::sqrt(kglVector2LengthSq(e));
            // Zero-length edges are skipped, because their direction cannot be normalised.
            if (len == 0.0) continue;
            e /= len;
            kglVector2 ap = *p - a;
            double t = e.x * ap.x + e.y * ap.y;
            if (t < -dist || t > len + dist) continue;
            double sq = t < 0     ? kglVector2LengthSq(ap)
                        : t > len ? p->DistanceSquared(b)
                                  : p->DistanceSquared(a + kglVector2Scale(t, e));
            // The test is strict: a point exactly dist away is not near.
            if (sq < distSq) return 1;
        }
    }
    return 0;
}
