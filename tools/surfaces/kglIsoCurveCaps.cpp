// The caps over the ends of swept surfaces, from the iso-curves that edge them there.
#include "tools/surfaces/kglIsoCurveCaps.h"

#include <memory>

#include "nurbs/kglLKLD_NurbsCurve.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "nurbs/kglNCurve.h"
#include "nurbs/kglNSurface.h"
#include "tools/surfaces/kglBuildCapSurfaces.h"

namespace {

constexpr double kIsoCapJoinTolerance = 0.001;
// Flat caps, lying in whatever plane their loop spans.
constexpr int kIsoCapFlat = 1;
constexpr double kIsoCapDirection[3] = {0, 0, 1};

// The iso-curve at the end of the surface's v range into the list; false when there is none.
bool AppendIsoCurve(kglLKLD_NurbsSurfDesc* surface, int end, kglLKLD_NurbsCurve& ends)
{
    kglNSurface form;
    if (!surface || !surface->IsValid(0) || !form.SetFromSurfDesc(surface) || !form.IsValid())
        return false;
    double v0 = 0, v1 = 0;
    form.GetDomain(nullptr, nullptr, &v0, &v1);
    kglNCurve iso;
    auto desc = std::make_unique<kglLKLD_NurbsCurveDesc>();
    if (!form.ExtractIsoCurve(end ? v1 : v0, 0, &iso) || !iso.GetCurveDesc(desc.get()) ||
        desc->mshPoints.GetCount() == 0 || !ends.Append(desc.get()))
        return false;
    desc.release();
    return true;
}

}  // namespace

void kglCapSurfaceEnds(const std::vector<kglLKLD_NurbsSurfDesc*>& surfaces, int end, kglLeaf& leaf)
{
    kglLKLD_NurbsCurve ends;
    for (kglLKLD_NurbsSurfDesc* surface : surfaces)
        if (!AppendIsoCurve(surface, end, ends))
            return;
    ends.FindJoins(kIsoCapJoinTolerance, 1);
    kglLKLD_NurbsCurveLoops loops;
    if (ends.BuildLoops(&loops, 0))
        kglBuildCapSurfaces(ends, loops, kIsoCapFlat, kIsoCapDirection, 0, leaf);
}
