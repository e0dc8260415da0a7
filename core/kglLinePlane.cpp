// Line and plane queries shared by snapping, picking, trimming and the view code. Degenerate
// input gets fixed substitutes (parameter 0, half projections, midpoints), never an error.
#include "core/kglLinePlane.h"

#include <cmath>

#include "core/kglFastMesh.h"
#include "core/kglMatrix44.h"

void kglProjectPointOnLine(const kglVector4* origin, const kglVector4* dir, const kglVector4* p,
                           kglVector4* foot, double* t) {
    double lenSq = kglVec3LengthSq(*dir);
    // t = (p - origin)·dir / |dir|². Example: origin 0, dir (2,0,0) and p (3,1,0) give t = 6/4 =
    // 1.5 and foot (3,0,0). A near-zero dir gives t 0 and the origin as foot.
    double param = lenSq < kglVectorTolerance ? 0.0 : kglVec3Dot(*p - *origin, *dir) / lenSq;
    if (foot) *foot = *origin + *dir * param;
    if (t) *t = param;
}

void kglProjectPointOnLine2D(const kglVector2* origin, const kglVector2* dir, const kglVector2* p,
                             kglVector2* foot, double* t) {
    double lenSq = kglVector2LengthSq(*dir);
    kglVector2 e = *p - *origin;
    // The same projection in 2D, with t 0 when dir is shorter than the tolerance allows.
    double param = lenSq < kglVectorTolerance ? 0.0 : (e.x * dir->x + e.y * dir->y) / lenSq;
    if (foot) *foot = *origin + kglVector2Scale(param, *dir);
    if (t) *t = param;
}

int kglProjectPointOnPlane(const kglVector4* p, const kglVector4* planePoint,
                           const kglVector4* normal, kglVector4* out) {
    kglVector4 u = *p - *planePoint;
    // The part of u across the normal: n x (u x n).
    kglVector4 v = kglVector4Cross(kglVector4Cross(*normal, u), *normal);
    // A u along the normal, or zero, has no in-plane part, so the plane point itself is the foot.
    if (kglLength3(v) < kglVectorTolerance) {
        *out = *planePoint;
        return 1;
    }
    v.Normalize();
    *out = *planePoint + v * kglVec3Dot(u, v);
    return 1;
}

int kglIntersectLinePlane(const kglVector4* origin, const kglVector4* dir, const kglVector4* plane,
                          double* t, kglVector4* point) {
    double along = kglVec3Dot(*plane, *dir);
    if (std::fabs(along) < kglVectorTolerance) return 0;
    // plane holds (a,b,c,d) for ax+by+cz+d = 0. Example: z = 1 is (0,0,1,-1); with origin 0 and
    // dir (0,0,2), along is 2 and t = -1/-2 = 0.5, giving point (0,0,1). Near-parallel input
    // answers 0 and leaves t and point untouched, and point->w is never written.
    double param = (kglVec3Dot(*plane, *origin) + plane->w) / -along;
    if (t) *t = param;
    if (point) {
        point->x = origin->x + param * dir->x;
        point->y = origin->y + param * dir->y;
        point->z = origin->z + param * dir->z;
    }
    return 1;
}

int kglIntersectLinePlanePN(const kglVector4* origin, const kglVector4* dir,
                            const kglVector4* planePoint, const kglVector4* normal, double* t,
                            kglVector4* point) {
    // d = -normal·planePoint puts planePoint on the plane.
    kglVector4 plane(normal->x, normal->y, normal->z, -kglVec3Dot(*normal, *planePoint));
    return kglIntersectLinePlane(origin, dir, &plane, t, point);
}

int kglIntersectLines2D(const kglVector2* p1, const kglVector2* d1, const kglVector2* p2,
                        const kglVector2* d2, double* t1, double* t2, kglVector2* point) {
    // det = d1.x·d2.y - d1.y·d2.x, and Cramer's rule solves p1 + s1·d1 = p2 + s2·d2. Example: p1
    // 0, d1 (1,0), p2 (2,-3) and d2 (0,1) give det 1, s1 2 and s2 3, both meeting at (2,0).
    double det = d2->x * -d1->y - d2->y * -d1->x;
    double s1, s2;
    // The threshold is absolute, not scaled by the directions' lengths. When the lines are
    // parallel, each parameter is half the projection of the other line's origin. point is written
    // unchecked, so it must not be null.
    if (std::fabs(det) < 1e-6) {
        kglProjectPointOnLine2D(p1, d1, p2, nullptr, &s1);
        kglProjectPointOnLine2D(p2, d2, p1, nullptr, &s2);
        s1 *= 0.5;
        s2 *= 0.5;
    } else {
        kglVector2 e = *p2 - *p1;
        s1 = (d2->y * e.x - d2->x * e.y) / det;
        s2 = (d1->y * e.x - d1->x * e.y) / det;
    }
    if (t1) *t1 = s1;
    if (t2) *t2 = s2;
    *point = *p1 + kglVector2Scale(s1, *d1);
    return 1;
}

int kglIntersectLines3D(const kglVector4* line1, const kglVector4* line2, kglVector4* pt1,
                        kglVector4* pt2, double* t1, double* t2) {
    kglMatrix44 toNormal;
    // line1 and line2 are two-element arrays: an origin, then a direction.
    toNormal.AlignToDirection(kglVector4Cross(line1[1], line2[1]));
    kglVector4 ends[4] = {line1[0], line1[0] + line1[1], line2[0], line2[0] + line2[1]};
    toNormal.TransformPointsInPlace(ends, 4);
    kglVector2 p1(ends[0].x, ends[0].y), d1(ends[1].x - ends[0].x, ends[1].y - ends[0].y);
    kglVector2 p2(ends[2].x, ends[2].y), d2(ends[3].x - ends[2].x, ends[3].y - ends[2].y);
    double s1, s2;
    kglVector2 crossing;
    kglIntersectLines2D(&p1, &d1, &p2, &d2, &s1, &s2, &crossing);
    // The parameters from the plane solve are applied to the original 3D lines.
    if (pt1) *pt1 = line1[0] + line1[1] * s1;
    if (pt2) *pt2 = line2[0] + line2[1] * s2;
    if (t1) *t1 = s1;
    if (t2) *t2 = s2;
    return 1;
}

namespace {

bool IsNullDirection(const kglVector4& d) {
    return std::fabs(d.x) < kglVectorTolerance && std::fabs(d.y) < kglVectorTolerance &&
           std::fabs(d.z) < kglVectorTolerance;
}

}  // namespace

int kglLineLineClosest(const kglVector4* p1, const kglVector4* d1, const kglVector4* p2,
                       const kglVector4* d2, double* t1, double* t2, kglVector4* mid) {
    double s1 = 0.0, s2 = 0.0;
    kglVector4 m;
    if (IsNullDirection(*d2)) {
        kglVector4 foot;
        kglProjectPointOnLine(p1, d1, p2, &foot, &s1);
        m = (foot + *p2) * 0.5;
    } else if (IsNullDirection(*d1)) {
        kglVector4 foot;
        kglProjectPointOnLine(p2, d2, p1, &foot, &s2);
        m = (*p1 + foot) * 0.5;
    } else {
        kglVector4 r = *p1 - *p2;
        double d1343 = kglVec3Dot(r, *d2), d4321 = kglVec3Dot(*d2, *d1), d1321 = kglVec3Dot(r, *d1);
        double d4343 = kglVec3Dot(*d2, *d2), d2121 = kglVec3Dot(*d1, *d1);
        // denom = |d1|²|d2|² - (d1·d2)², the squared length of d1 × d2, which is zero for parallel
        // lines.
        double denom = d2121 * d4343 - d4321 * d4321;
        double numer = d1343 * d4321 - d1321 * d4343;
        // Parallel when the quotient would be more than about 2^30 times too large to trust.
        int expNumer, expDenom;
        std::frexp(numer, &expNumer);
        std::frexp(denom, &expDenom);
        // For parallel lines both parameters stay 0 and mid lies halfway between the origins.
        if (denom == 0.0 || expNumer - expDenom > 30) {
            m = (*p1 + *p2) * 0.5;
        } else {
            s1 = numer / denom;
            // Example: p1 0, d1 (1,0,0), p2 (0,1,0) and d2 (0,0,1) give denom 1 and numer 0, so s1
            // = s2 = 0 and mid is (0,0.5,0).
            s2 = (d1343 + d4321 * s1) / d4343;
            m = ((*p1 + *d1 * s1) + (*p2 + *d2 * s2)) * 0.5;
        }
    }
    if (t1) *t1 = s1;
    if (t2) *t2 = s2;
    // mid is rebuilt from x, y and z only.
    if (mid) *mid = kglVector4(m.x, m.y, m.z);
    return 1;
}

void kglLineDirectionCosines(const kglVector4* a, const kglVector4* b, const kglVector4* p,
                             double* u, double* v) {
    const kglVector4 origin(0, 0, 0);
    double along, across;
    // Writes p as along·a + across·b when p lies in their plane. Example: a (1,0,0), b (0,1,0) and
    // p (3,4,0) give 3 and 4, hence u 0.6 and v 0.8.
    kglLineLineClosest(p, b, &origin, a, nullptr, &along, nullptr);
    kglLineLineClosest(p, a, &origin, b, nullptr, &across, nullptr);
    double len = std::sqrt(along * along + across * across);
    // The negated test catches a NaN length as well as zero.
    if (!(len > 0.0)) {
        *u = *v = 0.0;
        return;
    }
    *u = along / len;
    *v = across / len;
}

int kglFindPointAtDistance(const kglFastMesh<kglVector4>& points, int start, double dist, int flags,
                           kglVector4* offset) {
    int n = int(points.GetCount());
    if (start < 0 || start >= n) return 0;
    const kglVector4* items = points.GetItems();
    double distSq = dist * dist;
    // Bit 1 of flags scans backwards and bit 2 wraps around the ends.
    int step = flags & 1 ? -1 : 1;
    bool wrap = flags & 2;
    for (int j = start + step;; j += step) {
        if (j < 0 || j >= n) {
            if (!wrap) return 0;
            j = j < 0 ? n - 1 : 0;
        }
        // Coming back to start answers 0. offset then holds the last point tried, and it must not
        // be null.
        if (j == start) return 0;
        *offset = items[j] - items[start];
        // The point must be strictly farther than dist. Example: points at x = 0, 1, 2, 3 with
        // start 0 and dist 1.5 skip x = 1 (1 ≤ 2.25) and stop at x = 2 (4 > 2.25) with offset
        // (2,0,0).
        if (kglVec3LengthSq(*offset) > distSq) return 1;
    }
}

void kglPickAxesAcrossNormal(const kglVector4* n, kglVector4* a, kglVector4* b) {
    kglVector4 third = kglVector4Cross(*b, *a);  // a x b
    double s0 = std::fabs(kglVec3Dot(*a, *n));
    double s1 = std::fabs(kglVec3Dot(*b, *n));
    double s2 = std::fabs(kglVec3Dot(third, *n));
    // Keeps the two of a, b and third that lie most across n. If a is most aligned, a and b become
    // b and third; if b is most aligned, b becomes third; otherwise nothing changes.
    if (s1 < s0 && s0 >= s2) {
        *a = *b;
        *b = third;
    } else if (s1 >= s0 && s1 >= s2) {
        *b = third;
    }
}

int kglCountRayCrossings(double x, double y, const kglVector2* pts, unsigned n) {
    if (n == 0) return 0;
    int crossings = 0;
    // Starting from the last point closes the polygon with the edge back to the first point.
    double px = pts[n - 1].x - x, py = pts[n - 1].y - y;
    for (unsigned i = 0; i < n; i++) {
        double cx = pts[i].x - x, cy = pts[i].y - y;
        // Only edges that straddle the horizontal line through the point are considered. The
        // half-open test (below zero or not) counts a vertex that lies exactly on that line once
        // for the two edges meeting there.
        if ((py < 0) != (cy < 0)) {
            if (px > 0 && cx > 0)
                crossings++;
            else if ((px > 0 || cx > 0) && px - (cx - px) * py / (cy - py) > 0)
                crossings++;
        }
        px = cx;
        py = cy;
    }
    return crossings;
}
