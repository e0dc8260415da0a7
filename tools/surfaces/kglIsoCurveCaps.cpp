// The caps over the ends of swept surfaces, from the iso-curves that edge them there.
#include "tools/surfaces/kglIsoCurveCaps.h"

#include <memory>

#include "nurbs/kglLKLD_NurbsCurve.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "nurbs/kglNCurve.h"
#include "nurbs/kglNSurface.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "tools/surfaces/kglBuildCapSurfaces.h"

namespace {

constexpr double kIsoCapJoinTolerance = 0.001;
// Flat caps, lying in whatever plane their loop spans.
constexpr int kIsoCapFlat = 1;
constexpr double kIsoCapDirection[3] = {0, 0, 1};

// The iso-curve at v of the surface's unit domain into the list; false when there is none.
bool AppendIsoCurve(kglLKLD_NurbsSurfDesc* surface, double v, kglLKLD_NurbsCurve& ends)
{
    kglNSurface form;
    if (!surface || !form.SetFromSurfDesc(surface) || !form.IsValid())
        return false;
    const double unit[2] = {0, 1};
    form.ReparametrizeKnots(unit, unit);
    kglNCurve iso;
    auto desc = std::make_unique<kglLKLD_NurbsCurveDesc>();
    if (!form.ExtractIsoCurve(v, 0, &iso) || !iso.GetCurveDesc(desc.get()) || desc->mshPoints.GetCount() == 0 ||
        !ends.Append(desc.get()))
        return false;
    desc.release();
    return true;
}

}  // namespace

void kglCapSurfaceEnds(kglLeaf& leaf, uint32_t first, uint32_t count, double v)
{
    auto* data = reinterpret_cast<kglLKLD_NurbsSurf*>(leaf.SendKernel(LK_MSG_GET_DATA));
    if (!data || uint64_t(first) + count > data->mshpSurfs.GetCount())
        return;
    kglLKLD_NurbsCurve ends;
    for (uint32_t i = first; i < first + count; i++)
        if (!AppendIsoCurve(data->mshpSurfs[i], v, ends))
            return;
    ends.FindJoins(kIsoCapJoinTolerance, 1);
    kglLKLD_NurbsCurveLoops loops;
    if (ends.BuildLoops(&loops, 0))
        kglBuildCapSurfaces(ends, loops, kIsoCapFlat, kIsoCapDirection, 0, leaf);
}
