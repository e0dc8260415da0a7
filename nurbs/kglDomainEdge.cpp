// Parameter-domain border tests of parameter-space curves, on their Cartesian control points.
#include "nurbs/kglDomainEdge.h"

#include "kits/nl/gwNLib.h"
#include "nurbs/kglNCurve.h"
#include "nurbs/kglNSurface.h"
#include "scene/kglMain.h"

namespace {

// The Cartesian (u, v) of a stored control point.
void UV(const gwNLib::hpoint& p, double& u, double& v) {
    // The stored point is homogeneous; its Cartesian x and y are u and v.
    gwNLib::point c = U_hpocar(p);
    u = c.x;
    v = c.y;
}

}  // namespace

int kglPointOnBoxEdge(double u, double v, const kglDomainEdgeBox& box, int edge) {
    const double width = box.uMax - box.uMin, height = box.vMax - box.vMin;
    // A collapsed domain has no sides to measure along.
    if (!(width > 0) || !(height > 0)) return 0;
    // ru and rv place the point along the rectangle, 0 at uMin or vMin and 1 at uMax or vMax.
    const double ru = (u - box.uMin) / width, rv = (v - box.vMin) / height;
    double along;
    switch (edge) {
    case kglDE_Bottom:
        // The point must first lie beyond the side's inner line, here below vLow.
        if (!(v < box.vLow)) return 0;
        along = ru;
        break;
    case kglDE_Right:
        if (!(u > box.uHigh)) return 0;
        along = rv;
        break;
    case kglDE_Top:
        if (!(v > box.vHigh)) return 0;
        along = ru;
        break;
    case kglDE_Left:
        if (!(u < box.uLow)) return 0;
        along = rv;
        break;
    default:
        return 0;
    }
    // Example: u from 0 to 10 and u = 10.00005 give ru = 1.000005, still within the 0.00001
    // allowance past each corner.
    return along > -0.00001 && along < 1.00001;
}

int kglBoxEdgeOfCorners(double u0, double v0, double u1, double v1, const kglDomainEdgeBox& box) {
    enum Zone { None, BottomLeft, BottomRight, TopRight, TopLeft };
    auto zone = [&](double u, double v) {
        // Only a point beyond two inner lines at once, in a corner, has a zone.
        bool low = u < box.uLow, high = u > box.uHigh, bottom = v < box.vLow, top = v > box.vHigh;
        if (low && bottom) return BottomLeft;
        if (high && bottom) return BottomRight;
        if (high && top) return TopRight;
        if (low && top) return TopLeft;
        return None;
    };
    static constexpr struct {
        Zone from, to;
        int edge;
    } kRows[] = {
        {BottomLeft, BottomRight, kglDE_Bottom}, {BottomLeft, TopLeft, kglDE_Left},
        {BottomRight, TopRight, kglDE_Right},    {BottomRight, BottomLeft, kglDE_Bottom},
        {TopRight, TopLeft, kglDE_Top},          {TopRight, BottomRight, kglDE_Right},
        {TopLeft, BottomLeft, kglDE_Left},       {TopLeft, TopRight, kglDE_Top},
    };
    // Ends in neighbouring corners mean a curve along the side between them, in either direction;
    // same or opposite corners give kglDE_None. Example: BottomLeft to TopLeft is the left side.
    const Zone a = zone(u0, v0), b = zone(u1, v1);
    for (const auto& row : kRows)
        if (row.from == a && row.to == b) return row.edge;
    return kglDE_None;
}

int kglNCurveOnDomainEdge(kglNCurve* curve, kglNSurface* surface) {
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    surface->GetDomain(&u0, &u1, &v0, &v1);
    const kglDomainEdgeBox box(u0, v0, u1, v1, kglGetMain()->GetTolerance());
    const gwNLib::polygon* pol = nullptr;
    // pol->n is the last control point's index, so n + 1 points are tested.
    if (U_curpol(curve, &pol) != gwNLib::NL_OK || pol->n < 0) return kglDE_None;
    int onEdge[5] = {};
    for (int32_t i = 0; i <= pol->n; i++) {
        double u, v;
        UV(pol->Pw[i], u, v);
        for (int edge = kglDE_Bottom; edge <= kglDE_Left; edge++) onEdge[edge] += kglPointOnBoxEdge(u, v, box, edge);
    }
    // The first side every control point lies on, tried bottom, right, top, left.
    for (int edge = kglDE_Bottom; edge <= kglDE_Left; edge++)
        if (onEdge[edge] == pol->n + 1) return edge;
    return kglDE_None;
}

int kglNCurvesOnBoxEdges(kglPtrMesh<kglNCurve*>* curves, double uMin, double vMin, double uMax,
                         double vMax) {
    const kglDomainEdgeBox box(uMin, vMin, uMax, vMax, 0.00001);
    for (uint32_t k = 0; k < curves->GetCount(); k++) {
        const gwNLib::polygon* pol = nullptr;
        // Curves without a polygon or with fewer than two points are passed over, not failed.
        if (U_curpol((*curves)[k], &pol) != gwNLib::NL_OK || pol->n < 1) continue;
        double us, vs, ue, ve;
        UV(pol->Pw[0], us, vs);
        UV(pol->Pw[pol->n], ue, ve);
        const int edge = kglBoxEdgeOfCorners(us, vs, ue, ve, box);
        // Ends outside neighbouring corners make the answer 0 at once.
        if (edge == kglDE_None) return 0;
        // The inner control points must all lie on that same side.
        for (int32_t i = 1; i < pol->n; i++) {
            double u, v;
            UV(pol->Pw[i], u, v);
            if (!kglPointOnBoxEdge(u, v, box, edge)) return 0;
        }
    }
    // Every curve passed; an empty list gives 1 too.
    return 1;
}
