// The engine's arcs of circle from a point, a tangent and a point, for the benchmarks.
#include "kits/gs/bench/arc_anchor.h"

#include <GC_MakeArcOfCircle.hxx>
#include <GeomConvert.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

namespace gs_arc_anchor {

// Each rep makes every arc afresh, so the work timed is reps times count arc constructions, plus
// the conversions when toBSpline is set.
double ArcsFromTangents(const double* starts, const double* tangents, const double* ends, int count, bool toBSpline,
                        int reps) {
    double sum = 0;
    for (int r = 0; r < reps; r++) {
        // The sum restarts at each rep, so only the last run's total is returned.
        sum = 0;
        for (int i = 0; i < count; i++) {
            const double *s = starts + 3 * i, *t = tangents + 3 * i, *e = ends + 3 * i;
            GC_MakeArcOfCircle make(gp_Pnt(s[0], s[1], s[2]), gp_Vec(t[0], t[1], t[2]), gp_Pnt(e[0], e[1], e[2]));
            // An arc the engine fails to make is skipped and adds nothing to the sum.
            if (!make.IsDone())
                continue;
            const Handle(Geom_TrimmedCurve)& arc = make.Value();
            if (toBSpline) {
                // The converted spline's own parameter span is summed, not the trimmed arc's, so
                // the conversion's result stays in use.
                Handle(Geom_BSplineCurve) spline = GeomConvert::CurveToBSplineCurve(arc);
                sum += spline->LastParameter() - spline->FirstParameter();
            } else {
                sum += arc->LastParameter() - arc->FirstParameter();
            }
        }
    }
    return sum;
}

}  // namespace gs_arc_anchor
