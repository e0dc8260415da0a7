// Building, inverting and applying 4x4 transforms. Builders assemble a small matrix and
// multiply it in front; the array transforms read the elements directly in one pass.
#include "core/kglMatrix44.h"

#include "core/kglDebug.h"

namespace {

// The frame whose rows are the three axes and the origin: local (p, q, r) goes to
// origin + p x + q y + r z.
kglMatrix44 FrameMatrix(const kglVector4& x, const kglVector4& y, const kglVector4& z,
                        const kglVector4& origin) {
    kglMatrix44 f;
    const kglVector4* rows[4] = {&x, &y, &z, &origin};
    for (int r = 0; r < 4; r++) {
        f.m[4 * r + 0] = rows[r]->x;
        f.m[4 * r + 1] = rows[r]->y;
        f.m[4 * r + 2] = rows[r]->z;
    }
    return f;
}

}  // namespace

void kglMatrix44::PreMultiply(const kglMatrix44& a) {
    double out[16];
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
            out[4 * r + c] = a.m[4 * r + 0] * m[c] + a.m[4 * r + 1] * m[4 + c] +
                             a.m[4 * r + 2] * m[8 + c] + a.m[4 * r + 3] * m[12 + c];
    for (int i = 0; i < 16; i++) m[i] = out[i];
}

void kglMatrix44::Translate(const kglVector4& t) {
    kglMatrix44 a;
    a.m[12] = t.x;
    a.m[13] = t.y;
    a.m[14] = t.z;
    PreMultiply(a);
}

void kglMatrix44::Scale(const kglVector4& s) {
    kglMatrix44 a;
    a.m[0] = s.x;
    a.m[5] = s.y;
    a.m[10] = s.z;
    PreMultiply(a);
}

// The rotation in the plane of axes i and j, with j following i cyclically. It turns points
// by -angle in the right-handed sense (row vectors): the opposite of RotateAxis, which stored
// files and tools depend on.
static kglMatrix44 AxisRotation(int i, int j, double angle) {
    double c = std::cos(angle), s = std::sin(angle);
    kglMatrix44 a;
    a.m[5 * i] = c;
    a.m[5 * j] = c;
    a.m[4 * i + j] = -s;
    a.m[4 * j + i] = s;
    return a;
}

void kglMatrix44::RotateXYZ(const kglVector4& angles) {
    PreMultiply(AxisRotation(1, 2, angles.x));
    PreMultiply(AxisRotation(2, 0, angles.y));
    PreMultiply(AxisRotation(0, 1, angles.z));
}

void kglMatrix44::RotateXYZDeg(const kglVector4& angles) {
    RotateXYZ(kglVector4(kglDegreesToRadians(angles.x), kglDegreesToRadians(angles.y),
                         kglDegreesToRadians(angles.z), angles.w));
}

void kglMatrix44::RotateAxis(const kglVector4& axis, double angle) {
    double len = kglLength3(axis);
    if (std::fabs(len) < kglVectorTolerance) return;
    double nx = axis.x / len, ny = axis.y / len, nz = axis.z / len;
    double s = std::sin(angle), c = std::cos(angle), t = 1.0 - c;
    kglMatrix44 a;
    a.m[0] = t * nx * nx + c;
    a.m[1] = t * nx * ny + nz * s;
    a.m[2] = t * nx * nz - ny * s;
    a.m[4] = t * nx * ny - nz * s;
    a.m[5] = t * ny * ny + c;
    a.m[6] = t * ny * nz + nx * s;
    a.m[8] = t * nx * nz + ny * s;
    a.m[9] = t * ny * nz - nx * s;
    a.m[10] = t * nz * nz + c;
    PreMultiply(a);
}

void kglMatrix44::RotateAxisDeg(const kglVector4& axis, double angle) {
    RotateAxis(axis, kglDegreesToRadians(angle));
}

// A left-handed frame (x x y = -z) whose local +Z runs from origin towards target; cameras
// and stored views are built on this handedness.
void kglMatrix44::LookAt(const kglVector4& origin, const kglVector4& target, const kglVector4& up) {
    kglVector4 z = target - origin;
    if (kglLength3(z) < kglVectorTolerance) return;
    kglVector4 x = kglVector4Cross(up, z);
    if (kglLength3(x) < kglVectorTolerance) return;
    kglVector4 y = kglVector4Cross(z, x);
    x.Normalize();
    y.Normalize();
    z.Normalize();
    PreMultiply(FrameMatrix(x, y, z, origin));
}

void kglMatrix44::LookAlong(const kglVector4& d) {
    kglVector4 up = std::fabs(d.x) < std::fabs(d.z) ? kglVector4(1, 0, 0) : kglVector4(0, 0, 1);
    LookAt(kglVector4(0, 0, 0), d, up);
}

void kglMatrix44::AlignToDirection(const kglVector4& d) {
    kglMatrix44 f;
    f.LookAlong(d);
    f.InvertInPlace();
    PreMultiply(f);
}

void kglMatrix44::PlaceFrame(const kglVector4& origin, const kglVector4& xDir,
                             const kglVector4& inPlane) {
    double lx = kglLength3(xDir), lb = kglLength3(inPlane);
    if (lx < kglVectorTolerance || lb < kglVectorTolerance) return;
    kglVector4 x = xDir / lx, b = inPlane / lb;
    kglVector4 z = kglVector4Cross(b, x);  // x cross b
    if (z.Normalize() < kglVectorTolerance) return;
    kglVector4 y = kglVector4Cross(x, z);  // z cross x
    PreMultiply(FrameMatrix(x, y, z, origin));
}

void kglMatrix44::Transpose(kglMatrix44& dst) const {
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++) dst.m[4 * c + r] = m[4 * r + c];
}

int kglMatrix44::Invert(kglMatrix44& dst) const {
    if (m[3] != 0.0 || m[7] != 0.0 || m[11] != 0.0 || m[15] != 1.0) return InvertGeneral(dst);

    // Cofactors of the upper 3x3 block; the determinant is expanded along its first column.
    double a = m[5] * m[10] - m[9] * m[6];
    double b = m[9] * m[2] - m[1] * m[10];
    double c = m[1] * m[6] - m[5] * m[2];
    double det = m[0] * a + m[4] * b + m[8] * c;
    if (det == 0.0) {
        dst.SetIdentity();
        return 0;
    }
    double r = 1.0 / det;
    kglMatrix44 inv;
    inv.m[0] = a * r;
    inv.m[1] = b * r;
    inv.m[2] = c * r;
    inv.m[4] = (m[6] * m[8] - m[4] * m[10]) * r;
    inv.m[5] = (m[0] * m[10] - m[2] * m[8]) * r;
    inv.m[6] = (m[2] * m[4] - m[0] * m[6]) * r;
    inv.m[8] = (m[4] * m[9] - m[5] * m[8]) * r;
    inv.m[9] = (m[1] * m[8] - m[0] * m[9]) * r;
    inv.m[10] = (m[0] * m[5] - m[1] * m[4]) * r;
    for (int col = 0; col < 3; col++)
        inv.m[12 + col] = -(m[12] * inv.m[col] + m[13] * inv.m[4 + col] + m[14] * inv.m[8 + col]);
    dst = inv;
    return 1;
}

int kglMatrix44::InvertGeneral(kglMatrix44& dst) const {
    const double* a = m;
    // 2x2 minors of the upper two rows (s) and of the lower two rows (c).
    double s0 = a[0] * a[5] - a[4] * a[1], s1 = a[0] * a[6] - a[4] * a[2],
           s2 = a[0] * a[7] - a[4] * a[3];
    double s3 = a[1] * a[6] - a[5] * a[2], s4 = a[1] * a[7] - a[5] * a[3],
           s5 = a[2] * a[7] - a[6] * a[3];
    double c5 = a[10] * a[15] - a[14] * a[11], c4 = a[9] * a[15] - a[13] * a[11],
           c3 = a[9] * a[14] - a[13] * a[10];
    double c2 = a[8] * a[15] - a[12] * a[11], c1 = a[8] * a[14] - a[12] * a[10],
           c0 = a[8] * a[13] - a[12] * a[9];

    double adj[16] = {
        a[5] * c5 - a[6] * c4 + a[7] * c3,     -a[1] * c5 + a[2] * c4 - a[3] * c3,
        a[13] * s5 - a[14] * s4 + a[15] * s3,  -a[9] * s5 + a[10] * s4 - a[11] * s3,
        -a[4] * c5 + a[6] * c2 - a[7] * c1,    a[0] * c5 - a[2] * c2 + a[3] * c1,
        -a[12] * s5 + a[14] * s2 - a[15] * s1, a[8] * s5 - a[10] * s2 + a[11] * s1,
        a[4] * c4 - a[5] * c2 + a[7] * c0,     -a[0] * c4 + a[1] * c2 - a[3] * c0,
        a[12] * s4 - a[13] * s2 + a[15] * s0,  -a[8] * s4 + a[9] * s2 - a[11] * s0,
        -a[4] * c3 + a[5] * c1 - a[6] * c0,    a[0] * c3 - a[1] * c1 + a[2] * c0,
        -a[12] * s3 + a[13] * s1 - a[14] * s0, a[8] * s3 - a[9] * s1 + a[10] * s0,
    };
    // Expanded along the first column: adj[0..3] are the cofactors of m0, m4, m8, m12.
    double det = a[0] * adj[0] + a[4] * adj[1] + a[8] * adj[2] + a[12] * adj[3];
    if (det == 0.0) {
        dst.SetIdentity();
        return 0;
    }
    double r = 1.0 / det;
    for (int i = 0; i < 16; i++) dst.m[i] = adj[i] * r;
    return 1;
}

void kglMatrix44::Dump() const {
    kglDebugPrintf(
        "  %.3f %.3f %.3f %.3f\n  %.3f %.3f %.3f %.3f\n  %.3f %.3f %.3f %.3f\n  %.3f %.3f %.3f "
        "%.3f\n",
        m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8], m[9], m[10], m[11], m[12], m[13],
        m[14], m[15]);
}

void kglMatrix44::TransformPoints(const kglVector4* src, kglVector4* dst, unsigned n) const {
    if (!src || !dst) return;
    for (unsigned i = 0; i < n; i++) {
        dst[i] = src[i];
        TransformPointsInPlace(dst + i, 1);
    }
}

void kglMatrix44::TransformVectors(const kglVector4* src, kglVector4* dst, unsigned n) const {
    if (!src || !dst) return;
    for (unsigned i = 0; i < n; i++) {
        dst[i] = src[i];
        TransformVectorsInPlace(dst + i, 1);
    }
}

void kglMatrix44::TransformVectorsInPlace(kglVector4* v, unsigned n) const {
    if (!v) return;
    for (unsigned i = 0; i < n; i++) {
        double x = v[i].x, y = v[i].y, z = v[i].z;
        v[i].x = x * m[0] + y * m[4] + z * m[8];
        v[i].y = x * m[1] + y * m[5] + z * m[9];
        v[i].z = x * m[2] + y * m[6] + z * m[10];
    }
}

// The source weight is taken as 1 and the result is not divided by w'.
void kglMatrix44::TransformHomogeneous(const kglVector4* src, kglVector4* dst, unsigned n) const {
    if (!src || !dst) return;
    for (unsigned i = 0; i < n; i++) {
        kglVector4 p = src[i];
        p.w = p.x * m[3] + p.y * m[7] + p.z * m[11] + m[15];
        TransformPointsInPlace(&p, 1);
        dst[i] = p;
    }
}

void kglMatrix44::TransformHomogeneousInPlace(kglVector4* pts, unsigned n) const {
    TransformHomogeneous(pts, pts, n);
}

void kglMatrix44::TransformPoints3(const float* src, float* dst, unsigned n) const {
    if (!src || !dst) return;
    for (unsigned i = 0; i < n; i++, src += 3, dst += 3) {
        double x = src[0], y = src[1], z = src[2];
        dst[0] = float(x * m[0] + y * m[4] + z * m[8] + m[12]);
        dst[1] = float(x * m[1] + y * m[5] + z * m[9] + m[13]);
        dst[2] = float(x * m[2] + y * m[6] + z * m[10] + m[14]);
    }
}
