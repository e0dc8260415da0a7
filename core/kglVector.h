// Double-precision points and vectors in two, three and four components.
// Plain values with fixed layouts: other deliverables exchange them by value and by pointer,
// and they live in growable arrays that copy them bytewise.
#pragma once

#include <cmath>

// Below this length a vector counts as null and is left as it is.
inline constexpr double kglVectorTolerance = 1e-7;

struct kglVector2 {
    double x, y;

    kglVector2() = default;  // unset, as in every hot loop that fills it right away
    constexpr kglVector2(double ax, double ay) : x(ax), y(ay) {}

    kglVector2& Set(double ax, double ay) {
        x = ax;
        y = ay;
        return *this;
    }
    kglVector2& operator/=(double s) {
        double r = 1.0 / s;
        x *= r;
        y *= r;
        return *this;
    }
    bool operator==(const kglVector2&) const = default;

    static kglVector2 Add(kglVector2 a, kglVector2 b) { return {a.x + b.x, a.y + b.y}; }
    static kglVector2 Subtract(kglVector2 a, kglVector2 b) { return {a.x - b.x, a.y - b.y}; }

    double Normalize();
    double DistanceSquared(kglVector2 b) const {
        double dx = b.x - x, dy = b.y - y;
        return dx * dx + dy * dy;
    }
    double Distance(kglVector2 b) const { return std::sqrt(DistanceSquared(b)); }
};

inline kglVector2 operator+(kglVector2 a, kglVector2 b) {
    return kglVector2::Add(a, b);
}
inline kglVector2 operator-(kglVector2 a, kglVector2 b) {
    return kglVector2::Subtract(a, b);
}
inline kglVector2 operator-(kglVector2 a) {
    return {-a.x, -a.y};
}
inline kglVector2 kglVector2Scale(double s, kglVector2 a) {
    return {s * a.x, s * a.y};
}
inline double kglVector2LengthSq(kglVector2 a) {
    return a.x * a.x + a.y * a.y;
}
// Per axis; a tie gives the second argument.
inline kglVector2 kglVector2Min(kglVector2 a, kglVector2 b) {
    return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y};
}
inline kglVector2 kglVector2Max(kglVector2 a, kglVector2 b) {
    return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y};
}

inline double kglVector2::Normalize() {
    double len = std::sqrt(kglVector2LengthSq(*this));
    if (len > kglVectorTolerance) *this /= len;
    return len;
}

struct kglVector3 {
    double x, y, z;

    kglVector3() = default;
    constexpr kglVector3(double ax, double ay, double az) : x(ax), y(ay), z(az) {}
    bool operator==(const kglVector3&) const = default;

    double Normalize();
    double DistanceSquared(kglVector3 b) const {
        double dx = b.x - x, dy = b.y - y, dz = b.z - z;
        return dx * dx + dy * dy + dz * dz;
    }
    double Distance(kglVector3 b) const { return std::sqrt(DistanceSquared(b)); }
};

inline kglVector3 kglVector3Min(kglVector3 a, kglVector3 b) {
    return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z};
}
inline kglVector3 kglVector3Max(kglVector3 a, kglVector3 b) {
    return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z};
}

inline double kglVector3::Normalize() {
    double len = std::sqrt(x * x + y * y + z * z);
    if (len > kglVectorTolerance) {
        double r = 1.0 / len;
        x *= r;
        y *= r;
        z *= r;
    }
    return len;
}

// A point or direction with a weight: 1 for a plain point, the weight of a rational control
// point otherwise. Sums, differences and Set give w = 1; scaling and negation carry w along.
struct kglVector4 {
    double x, y, z, w;

    kglVector4() = default;
    constexpr kglVector4(double ax, double ay, double az, double aw = 1.0)
        : x(ax), y(ay), z(az), w(aw) {}

    kglVector4& Set(double ax, double ay, double az) {
        x = ax;
        y = ay;
        z = az;
        w = 1.0;
        return *this;
    }
    kglVector4& operator/=(double s) {
        double r = 1.0 / s;
        x *= r;
        y *= r;
        z *= r;
        return *this;
    }
    kglVector4& operator+=(kglVector4 b) {
        x += b.x;
        y += b.y;
        z += b.z;
        return *this;
    }
    bool operator==(const kglVector4&) const = default;
    double GetAt(int i) const { return (&x)[i]; }

    double Normalize();
    double DistanceSquared(const kglVector4& b) const {
        double dx = b.x - x, dy = b.y - y, dz = b.z - z;
        return dx * dx + dy * dy + dz * dz;
    }
    double Distance(const kglVector4& b) const { return std::sqrt(DistanceSquared(b)); }
};

inline kglVector4 operator+(kglVector4 a, kglVector4 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z, 1.0};
}
inline kglVector4 operator-(kglVector4 a, kglVector4 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z, 1.0};
}
inline kglVector4 operator-(kglVector4 a) {
    return {-a.x, -a.y, -a.z, a.w};
}
inline kglVector4 operator*(kglVector4 a, double s) {
    return {s * a.x, s * a.y, s * a.z, a.w};
}
inline kglVector4 operator*(double s, kglVector4 a) {
    return a * s;
}
inline kglVector4 operator/(kglVector4 a, double s) {
    return a * (1.0 / s);
}

// The second argument crossed with the first (b x a), with w = 1; callers throughout the
// system are written against this order.
inline kglVector4 kglVector4Cross(const kglVector4& a, const kglVector4& b) {
    return {a.z * b.y - a.y * b.z, a.x * b.z - a.z * b.x, a.y * b.x - a.x * b.y, 1.0};
}
// a x b in the usual order, with w = 1.
inline kglVector4 kglVec3Cross(const kglVector4& a, const kglVector4& b) {
    return kglVector4Cross(b, a);
}
inline double kglVec3Dot(const kglVector4& a, const kglVector4& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline double kglVec3LengthSq(const kglVector4& a) {
    return kglVec3Dot(a, a);
}
inline double kglLength3(const kglVector4& a) {
    return std::sqrt(kglVec3LengthSq(a));
}

// Per axis; a tie gives the second argument. The weight of the result is 1.
inline kglVector4 kglVector4Min(const kglVector4& a, const kglVector4& b) {
    return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z, 1.0};
}
inline kglVector4 kglVector4Max(const kglVector4& a, const kglVector4& b) {
    return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z, 1.0};
}
inline int kglVectorAllLess(const kglVector4& a, const kglVector4& b) {
    return a.x < b.x && a.y < b.y && a.z < b.z;
}
inline int kglVectorAllGreater(const kglVector4& a, const kglVector4& b) {
    return a.x > b.x && a.y > b.y && a.z > b.z;
}

inline double kglVector4::Normalize() {
    double len = kglLength3(*this);
    if (len > kglVectorTolerance) *this /= len;
    return len;
}

// The vector scaled to length 1; one shorter than the tolerance comes back as it is.
inline kglVector4 kglUnitVector(kglVector4 v) {
    v.Normalize();
    return v;
}
