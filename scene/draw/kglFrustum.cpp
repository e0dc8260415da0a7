// View volumes from matrices, and the classifications and projections that cull against them.
#include "scene/draw/kglFrustum.h"

#include <cmath>

void kglNormalizePlane(double plane[4])
{
    double length = std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
    if (length == 0 || !std::isfinite(length)) return;
    for (int i = 0; i < 4; i++) plane[i] /= length;
}

void kglFrustum::SetFromMatrix(const kglMatrix44& m)
{
    auto column = [&](int j, int i) { return m.m[i * 4 + j]; };
    // Planes in pairs around column 3: + column k, then - column k, for k = x, y, z.
    for (int k = 0; k < 3; k++) {
        for (int side = 0; side < 2; side++) {
            double sign = side ? -1.0 : 1.0;
            double* plane = planes[k * 2 + side];
            for (int i = 0; i < 4; i++) plane[i] = column(3, i) + sign * column(k, i);
            kglNormalizePlane(plane);
        }
    }
}

int32_t kglFrustum::ClassifyPoint(double x, double y, double z) const
{
    int32_t code = 0;
    for (int i = 0; i < 6; i++) {
        const double* p = planes[i];
        if (p[0] * x + p[1] * y + p[2] * z + p[3] <= 0) code |= 1 << i;
    }
    return code;
}

int32_t kglFrustum::ClassifySphere(const kglVector4& centre, double radius) const
{
    bool crossing = false;
    for (int i = FRUSTUM_LEFT; i <= FRUSTUM_TOP; i++) {
        const double* p = planes[i];
        double s = p[0] * centre.x + p[1] * centre.y + p[2] * centre.z + p[3];
        if (s < -radius) return -1;
        if (std::fabs(s) < radius) crossing = true;
    }
    return crossing ? 0 : 1;
}

namespace {

void ProjectFloatPoint(float* p, const float* m, float halfWidth, float halfHeight)
{
    float x = p[0], y = p[1], z = p[2];
    float out[4];
    for (int j = 0; j < 4; j++) out[j] = x * m[j] + y * m[4 + j] + z * m[8 + j] + m[12 + j];
    p[0] = halfWidth * (out[0] / out[3] + 1);
    p[1] = halfHeight * (out[1] / out[3] + 1);
    p[2] = out[2] / out[3];
    p[3] = out[3];
}

}  // namespace

void kglProjectFloatPoints(float* points, unsigned n, const float* m, float halfWidth, float halfHeight)
{
    if (!points || !m) return;
    // Four points a round so the compiler can keep the matrix in registers across them.
    unsigned i = 0;
    for (; i + 4 <= n; i += 4)
        for (unsigned k = 0; k < 4; k++) ProjectFloatPoint(points + (i + k) * 4, m, halfWidth, halfHeight);
    for (; i < n; i++) ProjectFloatPoint(points + i * 4, m, halfWidth, halfHeight);
}
