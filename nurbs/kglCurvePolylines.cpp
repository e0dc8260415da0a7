// Relative-tolerance polylines of curves and of curves on surfaces.
#include "nurbs/kglCurvePolylines.h"

#include <cmath>
#include <utility>

#include "nurbs/kglNCurve.h"
#include "nurbs/kglNSurface.h"

namespace {

// Moves a finished point list to the end of the list; 0 when the list cannot grow.
int AppendPolyline(kglFastMesh<kglVector4>& points, kglPolylineList* list)
{
    const uint32_t at = list->GetCount();
    // Appended as an empty entry, then filled by moving the points in.
    if (!list->InsertEmpty(at))
        return 0;
    (*list)[at] = std::move(points);
    return 1;
}

}  // namespace

double kglBoxDiagonal(const double box[6])
{
    // Example: a box 3 by 4 by 0 gives 5.
    const double dx = box[1] - box[0], dy = box[3] - box[2], dz = box[5] - box[4];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

int kglAppendCurvePolyline(kglNCurve* curve, double factor, kglPolylineList* list)
{
    double box[6];
    if (!curve || !curve->IsValid() || N_curbox(curve, box) != gwNLib::NL_OK)
        return 0;
    // The tolerance scales with the curve's size: factor is a fraction of its control-box
    // diagonal.
    const double tol = factor * kglBoxDiagonal(box);
    // Zero tolerance appends nothing, yet is no failure.
    if (tol == 0)
        return 1;
    kglFastMesh<kglVector4> points;
    if (!curve->Tessellate(tol, 0, 0, nullptr, &points))
        return 0;
    return AppendPolyline(points, list);
}

int kglAppendCurveOnSurfacePolyline(kglNCurve* curve, kglNSurface* surface, double factor, kglPolylineList* list)
{
    double box[6];
    if (!curve || !surface || !surface->IsValid() || N_surbox(surface, box) != gwNLib::NL_OK)
        return 0;
    // Taken from the surface's box, since the polyline's points lie on the surface.
    const double tol = factor * kglBoxDiagonal(box);
    if (tol == 0)
        return 1;
    kglFastMesh<kglVector4> points;
    if (!curve->TessellateOnSurface(surface, tol, 0, 0, 0, nullptr, nullptr, &points))
        return 0;
    return AppendPolyline(points, list);
}
