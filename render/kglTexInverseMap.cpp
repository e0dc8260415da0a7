// The texture inverse map: its set-up from a renderer's record, the seven mapping kinds and the
// seam repair of faces that straddle u = 0.
#include "render/kglTexInverseMap.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "render/kglRend_TexMapInfo.h"

// Plug-ins fill the view record by these offsets.
static_assert(offsetof(kglTexMapView, hasEye) == 4 && offsetof(kglTexMapView, eye) == 8 &&
              offsetof(kglTexMapView, direction) == 40);

namespace {

constexpr double kTiny = 1e-7;

// Scales about 0, and those that are not numbers or are infinite, leave no usable inverse.
bool UsableScale(double s)
{
    return std::isfinite(s) && std::fabs(s) > kTiny;
}

// The fraction of a turn from +x towards +y of the direction (x, y) of length r.
double Turn(double x, double y, double r)
{
    const double t = std::acos(std::clamp(x / r, -1.0, 1.0)) / (2 * kglPi);
    return y < 0 ? 1 - t : t;
}

}  // namespace

void kglTexInverseMap::Delete()
{
    delete this;
}

void kglTexInverseMap::Setup(const kglRend_TexMapInfo& info)
{
    kind = info.mappingKind;
    origin = info.origin;
    up = info.up;
    axis = info.axis;
    if (UsableScale(info.scale)) {
        su = sv = info.scale;
    } else {
        su = UsableScale(info.uScale) ? info.uScale : 1.0;
        sv = UsableScale(info.vScale) ? info.vScale : 1.0;
    }
    invSu = 1 / su;
    invSv = 1 / sv;
    copied[0] = info.offsets[0];
    copied[1] = info.offsets[1];
    copied[2] = info.extra;
    up.Normalize();
    axis.Normalize();
    frame.SetIdentity();
    if (kind == TEXMAP_SURFACE || kind == TEXMAP_BOX)
        return;
    // Round kinds turn about the up direction with u = 0 along the axis; the others project
    // along the axis with v running up.
    const bool round = kind == TEXMAP_CYLINDRICAL || kind == TEXMAP_SPHERICAL;
    frame.PlaceFrame(origin, axis, round ? kglVec3Cross(up, axis) : up);
    frame.InvertInPlace();
}

kglTexInverseMap::Mapped kglTexInverseMap::Cylindrical(const kglVector4& q) const
{
    const double r = std::sqrt(q.x * q.x + q.y * q.y);
    if (r < kTiny)
        return {0.5, q.z * invSv, true};
    return {Turn(q.x, q.y, r) * invSu, q.z * invSv, false};
}

kglTexInverseMap::Mapped kglTexInverseMap::Spherical(const kglVector4& q) const
{
    const double rxy = std::sqrt(q.x * q.x + q.y * q.y);
    const double r = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
    Mapped m{0.5, 0.5, rxy < kTiny};
    if (!m.degenerate)
        m.u = Turn(q.x, q.y, rxy) * invSu;
    if (r >= kTiny) {
        const double w = std::acos(std::min(rxy / r, 1.0)) / kglPi + 0.5;
        m.v = (q.z < 0 ? 1 - w : w) * invSv;
    }
    return m;
}

bool kglTexInverseMap::Reflected(const kglVector4& p, const kglVector4& n, kglVector4* r) const
{
    if (!view)
        return false;
    kglVector4 d = view->direction;
    if (view->hasEye == 1) {
        d = p - view->eye;
        d.Normalize();
    }
    *r = d - 2 * kglVec3Dot(d, n) * n;
    frame.TransformVectorsInPlace(r, 1);
    return true;
}

bool kglTexInverseMap::Map(const kglVector4& p, const kglVector4& n, Mapped* out) const
{
    kglVector4 q = p;
    frame.TransformPointsInPlace(&q, 1);
    switch (kind) {
        case TEXMAP_PLANAR:
        case TEXMAP_BOX: *out = {q.z * invSu, q.y * invSv, false}; return true;
        case TEXMAP_CYLINDRICAL: *out = Cylindrical(q); return true;
        case TEXMAP_SPHERICAL: *out = Spherical(q); return true;
        case TEXMAP_SPHERICAL_REFLECTION:
        case TEXMAP_CYLINDRICAL_REFLECTION: {
            kglVector4 r;
            if (!Reflected(p, n, &r))
                return false;
            *out = kind == TEXMAP_SPHERICAL_REFLECTION ? Spherical(r) : Cylindrical(r);
            return true;
        }
        default: return false;
    }
}

void kglTexInverseMap::MapPoint(const kglVector4& p, const kglVector4& n, double* u, double* v)
{
    Mapped m;
    if (!Map(p, n, &m))
        return;
    *u = m.u;
    *v = m.v;
}

void kglTexInverseMap::MapBoxFace(const kglVector4* points, int count, double* uv) const
{
    const kglVector4 l = kglVec3Cross(points[2] - points[1], points[0] - points[1]);
    const double ax = std::fabs(l.x), ay = std::fabs(l.y), az = std::fabs(l.z);
    const bool xDominant = ax > ay && ax > az, yDominant = ax <= ay && ay > az;
    for (int i = 0; i < count; i++) {
        const kglVector4& q = points[i];  // the frame is identity for this kind
        const double s = xDominant ? q.y : yDominant ? -q.x : q.x;
        const double t = xDominant || yDominant ? q.z : q.y;
        uv[2 * i] = s * invSu;
        uv[2 * i + 1] = t * invSv;
    }
}

void kglTexInverseMap::RepairSeam(Mapped* m, int count) const
{
    const double lastAsComputed = m[count - 1].u;
    for (int i = 0; i < count; i++) {
        if (m[i].degenerate) {
            const Mapped* regular = std::find_if(m, m + count, [](const Mapped& k) { return !k.degenerate; });
            if (regular != m + count)
                m[i].u = regular->u;
        }
        const double d = m[i].u - (i ? m[i - 1].u : lastAsComputed);
        if (d > 0.5 * invSu)
            m[i].u -= invSu;
        else if (d < -0.5 * invSu)
            m[i].u += invSu;
    }
}

void kglTexInverseMap::MapPoints(const kglVector4* points, const kglVector4* normals, int count, double* uv)
{
    count = std::min(count, 4);
    if (count <= 0 || !points || !uv)
        return;
    // A box face needs three points to tell its plane; fewer are mapped one by one.
    if (kind == TEXMAP_BOX && count >= 3)
        return MapBoxFace(points, count, uv);
    const bool reflection = kind == TEXMAP_SPHERICAL_REFLECTION || kind == TEXMAP_CYLINDRICAL_REFLECTION;
    if (reflection && !normals)
        return;
    const kglVector4 none{0, 0, 0, 1};
    Mapped m[4];
    for (int i = 0; i < count; i++)
        if (!Map(points[i], normals ? normals[i] : none, &m[i]))
            return;
    const bool periodic = kind == TEXMAP_CYLINDRICAL || kind == TEXMAP_SPHERICAL || reflection;
    if (periodic && count >= 2)
        RepairSeam(m, count);
    for (int i = 0; i < count; i++) {
        uv[2 * i] = m[i].u;
        uv[2 * i + 1] = m[i].v;
    }
}
