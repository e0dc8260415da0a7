// The 4x4 transform matrix every node carries: stored row by row, points are row vectors
// (p' = p x M), the translation sits in m[12..14], and every builder multiplies its transform
// in front of the present content, so the transform added last acts first on points.
#pragma once

#include "core/kglVector.h"

inline constexpr double kglPi = 3.141592653589793;
// The rounded factors the tools' angle fields and the dimensions' texts are computed with.
inline constexpr double kglDegToRad = 0.01745329251994;
inline constexpr double kglRadToDeg = 57.29577951308;
// Multiplied in this order, as stored files were computed.
inline double kglDegreesToRadians(double a) {
    return a * kglPi * 0.005555555555555556;
}

struct kglMatrix44 {
    double m[16];

    kglMatrix44() : m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {}
    bool operator==(const kglMatrix44&) const = default;

    void SetIdentity() { *this = kglMatrix44(); }
    kglVector4 GetTranslation() const { return {m[12], m[13], m[14], 1}; }
    void PreMultiply(const kglMatrix44& a);  // this = a x this

    void Translate(const kglVector4& t);
    void Scale(const kglVector4& s);
    void RotateXYZ(const kglVector4& angles);
    void RotateXYZDeg(const kglVector4& angles);
    void RotateAxis(const kglVector4& axis, double angle);
    void RotateAxisDeg(const kglVector4& axis, double angle);
    void LookAt(const kglVector4& origin, const kglVector4& target, const kglVector4& up);
    void LookAlong(const kglVector4& direction);
    void AlignToDirection(const kglVector4& direction);
    void PlaceFrame(const kglVector4& origin, const kglVector4& xDir, const kglVector4& inPlane);
    // The frame of an origin, a first direction and a second one in its plane (the view frames
    // new objects are placed in): PlaceFrame under the name the modelling tools know it by.
    void MultiplyFrame(const kglVector4& origin, const kglVector4& xDir, const kglVector4& yDir) {
        PlaceFrame(origin, xDir, yDir);
    }

    void Transpose(kglMatrix44& dst) const;
    // 1 inverted, 0 exactly singular (dst is then the identity); dst may be this matrix.
    int Invert(kglMatrix44& dst) const;
    int InvertGeneral(kglMatrix44& dst) const;
    int InvertInPlace() { return Invert(*this); }
    void Dump() const;

    // Array transforms: n may be 0, NULL arrays are skipped, the matrix is never changed.
    void TransformPoints(const kglVector4* src, kglVector4* dst, unsigned n) const;
    void TransformCorners(const kglVector4* src, kglVector4* dst) const {
        TransformPoints(src, dst, 8);
    }
    // Inline: the most called matrix operation, often for one point at a time.
    void TransformPointsInPlace(kglVector4* pts, unsigned n) const;
    void TransformVectors(const kglVector4* src, kglVector4* dst, unsigned n) const;
    void TransformVectorsInPlace(kglVector4* v, unsigned n) const;
    void TransformHomogeneous(const kglVector4* src, kglVector4* dst, unsigned n) const;
    void TransformHomogeneousInPlace(kglVector4* pts, unsigned n) const;
    // Single-precision points of three floats each (12 bytes), mapped with translation.
    void TransformPoints3(const float* src, float* dst, unsigned n) const;
    void TransformPoints3InPlace(float* pts, unsigned n) const { TransformPoints3(pts, pts, n); }
};

inline void kglMatrix44::TransformPointsInPlace(kglVector4* pts, unsigned n) const {
    if (!pts) return;
    for (unsigned i = 0; i < n; i++) {
        double x = pts[i].x, y = pts[i].y, z = pts[i].z;
        pts[i].x = x * m[0] + y * m[4] + z * m[8] + m[12];
        pts[i].y = x * m[1] + y * m[5] + z * m[9] + m[13];
        pts[i].z = x * m[2] + y * m[6] + z * m[10] + m[14];
    }
}
