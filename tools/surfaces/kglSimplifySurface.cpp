// Simplifying a surface by knot removal through the numerics form: the single interior knots
// first, then whatever each direction allows; the result replaces the surface's net only whole.
#include "tools/surfaces/kglSimplifySurface.h"

#include <utility>

#include "nurbs/kglLKLD_NurbsSurf.h"
#include "nurbs/kglNSurface.h"
#include "tools/surfaces/kglSurfaceTool.h"

namespace {

// Knots are snapped to this step before the single ones are tried.
constexpr double kSimplifyKnotStep = 1e-7;

}  // namespace

bool kglSimplifySurface(kglLKLD_NurbsSurfDesc& surface, double tolerance)
{
    kglNSurface form;
    kglLKLD_NurbsSurfDesc simpler;
    bool done = false;
    const bool closed = surface.nFlags & (NURBS_DESC_PERIODIC_U | NURBS_DESC_PERIODIC_V);
    if (!closed && form.SetFromSurfDesc(&surface)) {
        form.RemoveKnots(tolerance, kSimplifyKnotStep);
        done = form.IsValid() && form.RemoveKnotsDir(tolerance, 1, 1) && form.GetSurfDesc(&simpler) &&
               simpler.IsValid(0);
    }
    if (done) {
        surface.mshPoints = std::move(simpler.mshPoints);
        surface.mshKnotsU = std::move(simpler.mshKnotsU);
        surface.mshKnotsV = std::move(simpler.mshKnotsV);
        surface.nOrderU = simpler.nOrderU;
        surface.nOrderV = simpler.nOrderV;
        surface.nPointsU = simpler.nPointsU;
        surface.nPointsV = simpler.nPointsV;
    }
    return kglClearPointFlags(surface) && done;
}
