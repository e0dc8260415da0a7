// Corner points, normals and texture coordinates of the triangulator's triangles, and their way
// out to the caller's lists and draw callback.
#include "nurbs/tess/kglTriShading.h"

#include <cmath>

#include "nurbs/kglNURBS.h"
#include "render/kglTexInverseMap.h"

kglTriShading::kglTriShading(kglTriWork& work)
    : w(work), r(*work.region), surface(work.region->pSurface),
      texture(surface && (surface->nDrawFlags & 0x20)), projection(surface ? surface->ProjectedTexture() : nullptr) {}

kglVector4 kglTriShading::At(kglVector2 uv) const {
    kglVector4 p{0, 0, 0, 1};
    surface->EvaluateSurfacePoint(r.umin + uv.x * r.du, r.vmin + uv.y * r.dv, &p);
    return p;
}

bool kglTriShading::Locate(kglTriCorner* c, int m) {
    const kglFastMesh<kglVector4>* list = r.pPoints3D;
    bool listed = list != nullptr;
    for (int k = 0; k < m; k++) listed = listed && c[k].index < list->GetCount();
    if (!listed && !surface) return false;
    for (int k = 0; k < m; k++) c[k].p = listed ? (*list)[c[k].index] : At(c[k].uv);
    return true;
}

void kglTriShading::Shade(kglTriCorner* c, int m, double h) {
    if (!surface) return;
    kglVector4 toNext[4], toPrev[4];
    for (int k = 0; k < m; k++) {
        const kglVector2 p = c[k].uv, next = c[(k + 1) % m].uv, prev = c[(k + m - 1) % m].uv;
        toNext[k] = At({p.x + h * (next.x - p.x), p.y + h * (next.y - p.y)}) - c[k].p;
        toPrev[k] = At({p.x + h * (prev.x - p.x), p.y + h * (prev.y - p.y)}) - c[k].p;
        c[k].n = kglVec3Cross(toNext[k], toPrev[k]);
    }
    // Two neighbouring corners without a normal sit on a pole: both take the normal spanned by
    // the directions leaving the pole towards the other corners.
    for (int k = 0; k < m; k++) {
        const int k1 = (k + 1) % m;
        if (kglLength3(c[k].n) <= 1e-7 && kglLength3(c[k1].n) <= 1e-7) {
            c[k].n = c[k1].n = kglVec3Cross(toNext[k1], toPrev[k]);
            break;
        }
    }
    for (int k = 0; k < m; k++) {
        c[k].n.Normalize();
        c[k].n.w = 1;
    }
    if (!texture) return;
    if (projection) return Project(c, m);
    for (int k = 0; k < m; k++) {
        const double s = r.au * c[k].uv.x + r.bu, t = r.av * c[k].uv.y + r.bv;
        c[k].tex = {s * r.cosA + t * r.sinA, -s * r.sinA + t * r.cosA};
    }
}

// The surface's mapping takes the corners' 3D points and normals, all of a cell or triangle at
// once so that it can keep them on one side of its seam. A mapping that writes nothing (a
// reflection without a view) leaves (0, 0).
void kglTriShading::Project(kglTriCorner* c, int m) {
    kglVector4 points[4] = {}, normals[4] = {};
    double uv[8] = {};
    for (int k = 0; k < m; k++) {
        points[k] = c[k].p;
        normals[k] = c[k].n;
    }
    projection->MapPoints(points, normals, m, uv);
    for (int k = 0; k < m; k++) c[k].tex = {uv[2 * k], uv[2 * k + 1]};
}

void kglTriShading::Send(const kglTriCorner& c) {
    if (texture) w.draw->TexCoords(c.tex);
    w.draw->Normal(c.n);
    w.draw->Vertex(&c.p.x);
}

int kglTriShading::Append(const kglTriCorner& a, const kglTriCorner& b, const kglTriCorner& c) {
    for (const kglTriCorner* k : {&a, &b, &c}) {
        if (r.pIndices && !r.pIndices->Append(k->index)) return 0;
        if (!surface) continue;
        if (r.pNormals && !r.pNormals->Append(k->n)) return 0;
        if (texture && r.pTexCoords && !r.pTexCoords->Append(k->tex)) return 0;
    }
    return 1;
}

void kglTriShading::DrawTriangle(const kglTriCorner& a, const kglTriCorner& b, const kglTriCorner& c) {
    if (!Drawing()) return;
    w.draw->BeginPrimitive(KGL_NURBS_TRIANGLES);
    for (const kglTriCorner* k : {&a, &b, &c}) Send(*k);
    w.draw->EndPrimitive();
}

void kglTriShading::DrawFan(const kglTriCorner* c) {
    if (!Drawing()) return;
    w.draw->BeginPrimitive(KGL_NURBS_TRIANGLE_FAN);
    for (int k = 0; k < 4; k++) Send(c[k]);
    w.draw->EndPrimitive();
}
