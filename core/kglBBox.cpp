// Bounding boxes: growing by points, combining, and the corners and extents that culling and
// picking read.
#include "core/kglBBox.h"

#include "core/kglFastMesh.h"
#include "core/kglLinePlane.h"

kglBBox& kglBBox::Reset() {
    // Inverted bounds: the first AddPoint lowers vMin and raises vMax on every axis, and IsEmpty
    // reports the box empty until then.
    vMin = kglVector4(kglBBoxEmptyBound, kglBBoxEmptyBound, kglBBoxEmptyBound);
    vMax = kglVector4(-kglBBoxEmptyBound, -kglBBoxEmptyBound, -kglBBoxEmptyBound);
    return *this;
}

int kglBBox::IsEmpty() const {
    // The box Reset makes has an extent of -6.8e38 and is empty; vMin.x 0.5 with vMax.x 0 gives
    // -0.5 and is not.
    return vMax.x - vMin.x < -1.0 || vMax.y - vMin.y < -1.0 || vMax.z - vMin.z < -1.0;
}

kglVector4 kglBBox::GetSize() const {
    return vMax - vMin;
}

kglVector4 kglBBox::GetCenter() const {
    return vMin + (vMax - vMin) * 0.5;
}

double kglBBox::GetDiagonal() const {
    // kglLength3 uses x, y and z only; an empty box answers 0 rather than the length of its
    // inverted extent.
    return IsEmpty() ? 0.0 : kglLength3(vMax - vMin);
}

void kglBBox::GetCorners(kglVector4* dst) const {
    if (!dst) return;
    // Bit 0 of i picks x, bit 1 picks y, bit 2 picks z: i = 5 gives (vMax.x, vMin.y, vMax.z).
    for (int i = 0; i < 8; i++)
        dst[i] =
            kglVector4(i & 1 ? vMax.x : vMin.x, i & 2 ? vMax.y : vMin.y, i & 4 ? vMax.z : vMin.z);
}

void kglBBox::SetFromCorners(const kglVector4* corners) {
    // Reads exactly eight points, with no null check, and discards the previous bounds.
    vMin = vMax = corners[0];
    for (int i = 1; i < 8; i++) {
        vMin = kglVector4Min(vMin, corners[i]);
        vMax = kglVector4Max(vMax, corners[i]);
    }
}

void kglBBox::SetFromPoints(const kglFastMesh<kglVector4>& points, const kglMatrix44* m) {
    // With no points the box is left as it was, not reset.
    if (points.GetCount() == 0) return;
    Reset();
    AddPoints(points, m);
}

void kglBBox::AddPoint(const kglVector4& p) {
    // Two separate tests, so the first point added to an empty box sets both corners.
    if (vMin.x > p.x) vMin.x = p.x;
    if (vMax.x < p.x) vMax.x = p.x;
    if (vMin.y > p.y) vMin.y = p.y;
    if (vMax.y < p.y) vMax.y = p.y;
    if (vMin.z > p.z) vMin.z = p.z;
    if (vMax.z < p.z) vMax.z = p.z;
}

void kglBBox::AddPoints(const kglFastMesh<kglVector4>& points, const kglMatrix44* m) {
    AddPointArray(points.GetItems(), points.GetCount(), m);
}

void kglBBox::AddPointArray(const kglVector4* points, unsigned n, const kglMatrix44* m) {
    for (unsigned i = 0; i < n; i++) {
        kglVector4 p = points[i];
        // A copy is transformed, so the caller's points stay unchanged.
        if (m) m->TransformPointsInPlace(&p, 1);
        AddPoint(p);
    }
}

void kglBBox::Union(const kglBBox& other) {
    // An empty other leaves this box unchanged, since its inverted bounds lose every min and max.
    vMin = kglVector4Min(vMin, other.vMin);
    vMax = kglVector4Max(vMax, other.vMax);
}

int kglBBox::Intersect(const kglBBox& other) {
    // x ranges [0, 4] and [1, 6] give [1, 4]; when either box is empty, an inverted axis always
    // fails the test below.
    vMin = kglVector4Max(vMin, other.vMin);
    vMax = kglVector4Min(vMax, other.vMax);
    if (vMax.x <= vMin.x || vMax.y <= vMin.y || vMax.z <= vMin.z) {
        vMin = vMax = kglVector4(0, 0, 0);
        return 0;
    }
    return 1;
}

void kglBBox::Normalize() {
    // Per axis the smaller coordinate goes to vMin: vMin (3, 1, 0) and vMax (1, 4, 2) become (1,
    // 1, 0) and (3, 4, 2).
    kglVector4 lo = kglVector4Min(vMin, vMax);
    vMax = kglVector4Max(vMin, vMax);
    vMin = lo;
}

void kglBBox::GetRangeAlongLine(const kglVector4* line, double* tMin, double* tMax) const {
    kglBBoxCorners corners;
    GetCorners(corners);
    *tMin = kglBBoxEmptyBound;
    *tMax = -kglBBoxEmptyBound;
    // Both outputs must be non-null; the lowest and highest parameter t of the eight projected
    // corners bound the box's extent along the line.
    for (const kglVector4& c : corners.p) {
        double t;
        kglProjectPointOnLine(&line[0], &line[1], &c, nullptr, &t);
        *tMin = std::min(*tMin, t);
        *tMax = std::max(*tMax, t);
    }
}
