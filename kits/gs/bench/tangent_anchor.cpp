// The engine's tangent lines of two qualified plane curves, solved from start parameters.
#include "kits/gs/bench/tangent_anchor.h"

#include <Geom2dAdaptor_Curve.hxx>
#include <Geom2dGcc_Lin2d2Tan.hxx>
#include <Geom2dGcc_QualifiedCurve.hxx>
#include <GeomAPI.hxx>
#include <gp_Pln.hxx>

#include "kits/gs/bench/occt_curve.h"

namespace gs_tangent_anchor {

namespace {

// Builds the space curve and flattens it onto the XOY plane with GeomAPI::To2d, giving the 2D
// adaptor the Gcc solver works on.
Geom2dAdaptor_Curve PlaneCurve(const Curve& c) {
    return Geom2dAdaptor_Curve(
        GeomAPI::To2d(gs_anchor::OcctCurve(c.xyzw, c.count, c.knots, c.order), gp_Pln(gp::XOY())));
}

}  // namespace

int TangentLines(const Curve& first, const Curve& second, double start1, double start2, int reps, double& on1,
                 double& on2) {
    // Both adaptors are made once, outside the loop, so the repetitions time only the
    // qualification and the solve.
    const Geom2dAdaptor_Curve a = PlaneCurve(first), b = PlaneCurve(second);
    int found = 0;
    for (int r = 0; r < reps; r++) {
        const Geom2dGcc_QualifiedCurve qa(a, GccEnt_unqualified), qb(b, GccEnt_unqualified);
        Geom2dGcc_Lin2d2Tan lines(qa, qb, 1e-9, start1, start2);
        // found is overwritten each run, so the count returned is that of the last run; a failed
        // solve gives 0.
        found = lines.IsDone() ? lines.NbSolutions() : 0;
        if (found) {
            gp_Pnt2d at;
            double onLine = 0;
            // Only the first solution is read; its parameter on the line and the touching point
            // are discarded, and on1 and on2 keep their incoming values when nothing is found.
            lines.Tangency1(1, onLine, on1, at);
            lines.Tangency2(1, onLine, on2, at);
        }
    }
    return found;
}

}  // namespace gs_tangent_anchor
