// Control points in homogeneous form (w·x, w·y, w·z, w): the form in which knot insertion,
// removal and degree elevation combine points, so rational curves keep their shape.
#pragma once

#include <vector>

#include "core/kglVector.h"

struct kglHPoint {
    double x = 0, y = 0, z = 0, w = 0;

    static kglHPoint From(const kglVector4& p) { return {p.w * p.x, p.w * p.y, p.w * p.z, p.w}; }
    kglVector4 ToCartesian() const { return {x / w, y / w, z / w, w}; }
    double DistanceSquared(const kglHPoint& b) const {
        double dx = b.x - x, dy = b.y - y, dz = b.z - z, dw = b.w - w;
        return dx * dx + dy * dy + dz * dz + dw * dw;
    }
};

inline kglHPoint operator+(const kglHPoint& a, const kglHPoint& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
inline kglHPoint operator-(const kglHPoint& a, const kglHPoint& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
inline kglHPoint operator*(double s, const kglHPoint& a) {
    return {s * a.x, s * a.y, s * a.z, s * a.w};
}
// (1 − a)·p + a·q
inline kglHPoint kglHLerp(const kglHPoint& p, const kglHPoint& q, double a) {
    return (1 - a) * p + a * q;
}
