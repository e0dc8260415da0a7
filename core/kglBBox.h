// Axis-aligned bounding boxes. An empty box is inverted (min at +3.4e38, max at -3.4e38) so
// that the first point added sets both corners; only x, y and z of the corners take part.
#pragma once

#include "core/kglMatrix44.h"

template <class T>
class kglFastMesh;

inline constexpr double kglBBoxEmptyBound = 3.4e38;

// The eight corners of a box, filled by kglBBox::GetCorners; left unset on construction.
struct kglBBoxCorners {
    kglVector4 p[8];
    operator kglVector4*() { return p; }
    operator const kglVector4*() const { return p; }
};

struct kglBBox {
    kglVector4 vMin, vMax;

    kglBBox() { Reset(); }
    kglBBox& Reset();
    void Set(const kglVector4& min, const kglVector4& max) {
        vMin = min;
        vMax = max;
    }

    // The threshold is -1, not 0: a box inverted by less than one unit on every axis is not
    // empty. Callers rely on this.
    int IsEmpty() const;
    kglVector4 GetSize() const;
    kglVector4 GetCenter() const;
    double GetDiagonal() const;
    // x varies fastest, then y, then z.
    void GetCorners(kglVector4* dst) const;
    void SetFromCorners(const kglVector4* corners);
    void SetFromPoints(const kglFastMesh<kglVector4>& points, const kglMatrix44* m);

    void AddPoint(const kglVector4& p);
    void AddPoints(const kglFastMesh<kglVector4>& points, const kglMatrix44* m);
    void AddPointArray(const kglVector4* points, unsigned n, const kglMatrix44* m);
    void Union(const kglBBox& other);
    // 0, with both corners (0, 0, 0, 1), when the boxes do not overlap (touching counts as not).
    int Intersect(const kglBBox& other);
    void Normalize();
    int Contains(const kglVector4& p) const {
        return kglVectorAllLess(vMin, p) && kglVectorAllLess(p, vMax);
    }
    void Inflate(const kglVector4& v) {
        vMin = vMin - v;
        vMax = vMax + v;
    }
    void Offset(const kglVector4& v) {
        vMin = vMin + v;
        vMax = vMax + v;
    }
    // line[0] is the origin and line[1] the direction.
    void GetRangeAlongLine(const kglVector4* line, double* tMin, double* tMax) const;
};
