// A closed curve started anew at another parameter: the engine's pieces after and before the
// new start joined into one curve over the old interval.
#include <GeomConvert_CompCurveToBSplineCurve.hxx>
#include <Geom_TrimmedCurve.hxx>

#include <cmath>
#include <memory>

#include "kits/gs/IwEngineCurve.h"

namespace {

// How far apart the ends of a curve may lie for it to count as closed, and the gap the join
// bridges.
constexpr double kClosedGap = 1e-6;

}  // namespace

IwStatus IwBSplineCurve::CreateBySplitAndJoinClosed(IwContext& ctx, double t, IwCurve*& out) const {
    out = nullptr;
    Engine* e = GetEngine();
    const IwExtent1d iv = GetNaturalInterval();
    if (!e || !e->c3 || !std::isfinite(t) || !(t > iv.min && t < iv.max) || !IsClosed(iv, kClosedGap))
        return IW_ERR_BAD_DATA;
    Handle(Geom_BSplineCurve) joined;
    IwStatus status = Guarded([&] {
        GeomConvert_CompCurveToBSplineCurve join(new Geom_TrimmedCurve(e->c3, t, iv.max));
        if (!join.Add(new Geom_TrimmedCurve(e->c3, iv.min, t), kClosedGap, Standard_True))
            return IW_ERR_KERNEL;
        joined = join.BSplineCurve();
        return IW_SUCCESS;
    });
    IwBSplineCurve* made = nullptr;
    if (status == IW_SUCCESS) status = NewCurveFrom(ctx, joined, made);
    std::unique_ptr<IwBSplineCurve> curve(made);
    if (status == IW_SUCCESS) status = curve->EditParameterization(iv);
    if (status == IW_SUCCESS) out = curve.release();
    return status;
}
