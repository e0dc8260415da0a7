// Line and plane queries: projections, intersections, closest points of skew, parallel and
// degenerate lines, walking a point list, and the axes chosen across a normal.
#include "core/kglLinePlane.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/kglFastMesh.h"
#include "core/tests/kglTestCompare.h"

namespace {

TEST(LinePlane, ProjectPointOnLine) {
    kglVector4 origin(1, 1, 0), dir(2, 0, 0), p(5, 3, 7), foot;
    double t;
    // dir is not unit length. p - origin = (4,2,7), and (4,2,7)·dir = 8, over |dir|² = 4, gives t
    // = 2. The foot is origin + 2·dir = (5,1,0).
    kglProjectPointOnLine(&origin, &dir, &p, &foot, &t);
    EXPECT_EQ(t, 2);
    ExpectNear(foot, {5, 1, 0, 1}, "foot");
    kglVector4 tiny(1e-4, 0, 0);  // squared length below 1e-7
    // Below that length, t is 0 and the foot is the base point.
    kglProjectPointOnLine(&origin, &tiny, &p, &foot, &t);
    EXPECT_EQ(t, 0);
    ExpectNear(foot, origin, "base point");

    kglVector2 o2(0, 0), d2(0, 2), p2(3, 4), f2;
    kglProjectPointOnLine2D(&o2, &d2, &p2, &f2, &t);
    EXPECT_EQ(t, 2);
    EXPECT_EQ(f2, kglVector2(0, 4));
    // Null outputs are allowed.
    kglProjectPointOnLine2D(&o2, &d2, &p2, nullptr, nullptr);
}

TEST(LinePlane, ProjectPointOnPlane) {
    // The plane passes through q with a normal n that is not unit length. (1,2,5) loses its height
    // above z = 2 and lands at (1,2,2).
    kglVector4 q(0, 0, 2), n(0, 0, 3), out;
    struct Case {
        kglVector4 p, want;
        const char* name;
    } cases[] = {
        {{1, 2, 5}, {1, 2, 2, 1}, "above the plane"},
        {{4, -1, 2}, {4, -1, 2, 1}, "on the plane"},
        {{0, 0, 9}, {0, 0, 2, 1}, "on the normal through the plane point"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kglProjectPointOnPlane(&c.p, &q, &n, &out), 1);
        ExpectNear(out, c.want, c.name);
    }
}

TEST(LinePlane, IntersectLinePlane) {
    kglVector4 origin(0, 0, 5), dir(0, 0, -2), plane(0, 0, 1, -1);  // z = 1
    double t = -7;
    kglVector4 point(9, 9, 9, 4);
    // z starts at 5 and falls 2 per unit of t, so 5 - 2t = 1 gives t = 2. The point's w of 4 is
    // kept.
    ASSERT_EQ(kglIntersectLinePlane(&origin, &dir, &plane, &t, &point), 1);
    EXPECT_EQ(t, 2);
    ExpectNear(point, {0, 0, 1, 4}, "w left as it was");

    kglVector4 along(1, 0, 0), untouched = point;
    // A line parallel to the plane returns 0 and writes neither t nor point.
    EXPECT_EQ(kglIntersectLinePlane(&origin, &along, &plane, &t, &point), 0);
    EXPECT_EQ(t, 2);
    EXPECT_EQ(point, untouched);

    kglVector4 planePoint(3, 3, 1), normal(0, 0, 4);
    // The same plane given as a point and a normal. A null point output is allowed.
    ASSERT_EQ(kglIntersectLinePlanePN(&origin, &dir, &planePoint, &normal, &t, nullptr), 1);
    EXPECT_EQ(t, 2);
}

TEST(LinePlane, IntersectLines2D) {
    kglVector2 p1(0, 0), d1(2, 0), p2(1, -1), d2(0, 1), point;
    double t1, t2;
    // Solving (2t1, 0) = (1, -1 + t2) gives t1 = 0.5 and t2 = 1.
    kglIntersectLines2D(&p1, &d1, &p2, &d2, &t1, &t2, &point);
    EXPECT_EQ(t1, 0.5);
    EXPECT_EQ(t2, 1);
    EXPECT_EQ(point, kglVector2(1, 0));

    // Parallel: half the parameter of each base point projected on the other line.
    kglVector2 q1(0, 0), e1(1, 0), q2(4, 1), e2(2, 0);
    kglIntersectLines2D(&q1, &e1, &q2, &e2, &t1, &t2, &point);
    EXPECT_EQ(t1, 2);
    EXPECT_EQ(t2, -1);
    EXPECT_EQ(point, kglVector2(2, 0));
}

TEST(LinePlane, IntersectLines3D) {
    kglVector4 line1[2] = {{0, 0, 1}, {1, 1, 0}}, line2[2] = {{2, 0, 1}, {-1, 1, 0}};
    kglVector4 pt1, pt2;
    double t1, t2;
    // Each line is a base point followed by a direction. At t = 1, (0,0,1) + (1,1,0) reaches
    // (1,1,1) on both lines.
    kglIntersectLines3D(line1, line2, &pt1, &pt2, &t1, &t2);
    ExpectNear(pt1, {1, 1, 1, 1}, "crossing", 1e-12);
    ExpectNear(pt2, {1, 1, 1, 1}, "crossing", 1e-12);
    EXPECT_NEAR(t1, 1, 1e-12);

    kglVector4 tilted1[2] = {{0, 0, 0}, {1, 0, 1}}, tilted2[2] = {{0, 2, 2}, {0, 1, 1}};
    // The second line reaches the origin at s = -2. The parameter outputs may be null.
    kglIntersectLines3D(tilted1, tilted2, &pt1, &pt2, nullptr, nullptr);
    ExpectNear(pt1, {0, 0, 0, 1}, "crossing off the xy plane", 1e-12);
    ExpectNear(pt2, {0, 0, 0, 1}, "crossing off the xy plane", 1e-12);
}

TEST(LinePlane, ClosestPointsOfTwoLines) {
    struct Case {
        const char* name;
        kglVector4 p1, d1, p2, d2;
        double t1, t2;
        kglVector4 mid;
    } cases[] = {
        {"skew", {0, 0, 0}, {2, 0, 0}, {1, -1, 2}, {0, 1, 0}, 0.5, 1, {1, 0, 1}},
        {"crossing", {0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {-1, 1, 0}, 1, 1, {1, 1, 0}},
        {"parallel", {0, 0, 0}, {1, 0, 0}, {5, 2, 0}, {-3, 0, 0}, 0, 0, {2.5, 1, 0}},
        {"second is a point", {0, 0, 0}, {0, 0, 2}, {3, 0, 4}, {0, 1e-8, 0}, 2, 0, {1.5, 0, 4}},
        {"first is a point", {3, 0, 4}, {0, 0, 0}, {0, 0, 0}, {0, 0, 2}, 0, 2, {1.5, 0, 4}},
    };
    for (const Case& c : cases) {
        double t1 = -1, t2 = -1;
        kglVector4 mid;
        EXPECT_EQ(kglLineLineClosest(&c.p1, &c.d1, &c.p2, &c.d2, &t1, &t2, &mid), 1);
        EXPECT_NEAR(t1, c.t1, 1e-12) << c.name;
        EXPECT_NEAR(t2, c.t2, 1e-12) << c.name;
        ExpectNear(mid, c.mid, c.name);
    }
}

TEST(LinePlane, DirectionCosines) {
    kglVector4 a(2, 0, 0), b(0, 3, 0);
    double u, v;
    kglVector4 p(1, 1, 0);
    kglLineDirectionCosines(&a, &b, &p, &u, &v);
    // Coordinates along the axes are 0.5 and 1/3, normalised.
    double len = std::hypot(0.5, 1.0 / 3);
    EXPECT_NEAR(u, 0.5 / len, 1e-12);
    EXPECT_NEAR(v, 1.0 / 3 / len, 1e-12);

    for (kglVector4 degenerate : {kglVector4(0, 0, 0), kglVector4(0, 0, 5)}) {
        u = v = 7;
        // A zero point, or one off both axes, sets both outputs to 0 over their old 7.
        kglLineDirectionCosines(&a, &b, &degenerate, &u, &v);
        EXPECT_EQ(u, 0);
        EXPECT_EQ(v, 0);
    }
    kglVector4 parallelB(4, 0, 0);
    // Parallel axes also give zeros.
    kglLineDirectionCosines(&a, &parallelB, &p, &u, &v);
    EXPECT_EQ(u, 0);
    EXPECT_EQ(v, 0);
}

TEST(LinePlane, FindPointAtDistance) {
    // Four points along x. Flag bit 1 walks backwards and bit 2 wraps around a closed list. The
    // search stops at the first item at least dist from the start, and offset gets that item minus
    // the start.
    kglFastMesh<kglVector4> pts;
    for (double x : {0.0, 1.0, 2.0, 3.0}) pts.Append({x, 0, 0});
    kglVector4 offset(9, 9, 9);
    struct Case {
        int start;
        double dist;
        int flags;
        int found;
        double offsetX;
    } cases[] = {
        {0, 1.5, 0, 1, 2},   // forwards
        {3, 1.5, 1, 1, -2},  // backwards
        {0, 5, 0, 0, 3},     // not far enough: the last difference stays
        {3, 0.5, 2, 1, -3},  // closed list: wraps past the last item to item 0
        {0, 2.5, 3, 1, 3},   // backwards and wrapping: from item 0 to the last
        {4, 0.5, 0, 0, 9},   // start at the count
        {-1, 0.5, 0, 0, 9},  // start below the first item
        {3, 0.5, 0, 0, 9},   // nothing after the last item
    };
    for (const Case& c : cases) {
        // Reset each time, so a case that fails early shows the untouched 9.
        offset = kglVector4(9, 9, 9);
        EXPECT_EQ(kglFindPointAtDistance(pts, c.start, c.dist, c.flags, &offset), c.found)
            << c.start << "/" << c.flags;
        EXPECT_EQ(offset.x, c.offsetX) << c.start << "/" << c.flags;
    }
}

TEST(LinePlane, PickAxesAcrossNormal) {
    struct Case {
        // In the first case a × b = (1,0,0) × (0,0,1) = (0,-1,0).
        kglVector4 n, a, b, wantA, wantB;
    } cases[] = {
        {{0, 0, 1},
         {1, 0, 0},
         {0, 0, 1},
         {1, 0, 0},
         {0, -1, 0}},  // b most aligned: replaced by a x b
        {{0, 0, 1},
         {0, 0, 1},
         {1, 0, 0},
         {1, 0, 0},
         {0, 1, 0}},  // a most aligned: a = b, b = a x b
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}},  // a x b most aligned: unchanged
    };
    for (const Case& c : cases) {
        kglVector4 a = c.a, b = c.b;
        kglPickAxesAcrossNormal(&c.n, &a, &b);
        ExpectNear(a, c.wantA, "a");
        ExpectNear(b, c.wantB, "b");
    }
}

TEST(LinePlane, RayCrossingsCountVerticesAtTheRaysHeightAsAbove) {
    // The ray runs towards +x, since x = -2 crosses the square twice and x = 2 not at all. On the
    // diamond from (0.5,0), only the edge from (1,-1) to (2,0) counts. The edge from (0,0) to
    // (1,-1) crosses left of the point, and the vertex (0,0) counts as above. The last point joins
    // back to the first, and a count of zero gives 0.
    const kglVector2 diamond[4] = {{1, -1}, {2, 0}, {1, 1}, {0, 0}};
    const kglVector2 spike[3] = {{1, 1}, {2, 0}, {3, 1}};
    const kglVector2 square[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    struct Case {
        const char* name;
        double x, y;
        const kglVector2* pts;
        unsigned n;
        int crossings;
    } cases[] = {
        {"vertex with neighbours on both sides", 0.5, 0, diamond, 4, 1},
        {"vertex whose neighbours are both above", 0, 0, spike, 3, 0},
        {"inside a square", 0, 0, square, 4, 1},
        {"left of a square", -2, 0, square, 4, 2},
        {"right of a square", 2, 0, square, 4, 0},
        {"no points", 0, 0, square, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kglCountRayCrossings(c.x, c.y, c.pts, c.n), c.crossings) << c.name;
}

}  // namespace
