// Page drawing of the NURBS leaves: each curve, or each silhouette and edge curve of the
// surfaces' kit B-rep, made non-rational, mapped to device units and tessellated there to one
// device step, then drawn with the page pen; the polylines are kept per page view.
#include "leaves/kglNurbsPageDraw.h"

#include <cmath>
#include <memory>

#include "kits/gs/IwBrep.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "nurbs/kglNCurve.h"
#include "scene/kglDrawGDIInfo.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafPageDraw.h"
#include "scene/kglMain.h"
#include "scene/kglWorld.h"
#include "leaves/kglNurbsKernel.h"
#include "leaves/kglNurbsPointEditing.h"
#include "leaves/kglSilhouettes.h"

namespace {

// Twips of an inch: one device step is this over the device's pixels per inch.
constexpr double kTwips = 1440;

struct DeviceSteps {
    double step;   // the tessellation tolerance in device units
    double model;  // the model length of one device step, for the approximation tolerance
};

DeviceSteps StepsOf(kglDrawGDIInfo& info)
{
    const int dpiX = std::max(1, info.canvas->GetDeviceCaps(KGL_LOGPIXELSX));
    const int dpiY = std::max(1, info.canvas->GetDeviceCaps(KGL_LOGPIXELSY));
    kglVector4 device[2] = {{0, 0, 0, 1}, {kTwips / dpiX, kTwips / dpiY, 0, 1}}, page[2];
    info.UnmapPoints(device, page, 2);
    return {kTwips / std::max(dpiX, dpiY), kglLength3(page[1] - page[0])};
}

// One curve made non-rational, mapped to device units and tessellated there, appended as a
// polyline; nothing for a curve that cannot be.
void AppendPolyline(kglNCurve& curve, kglDrawGDIInfo& info, const DeviceSteps& steps, kglPagePolylines& out)
{
    if (curve.IsRational() && !curve.Approximate(0.1 * steps.model))
        return;
    kglFastMesh<kglVector4> points;
    kglFastMesh<double> knots;
    int order = 0;
    if (!curve.GetArrays(&points, &knots, &order) || !points.GetCount())
        return;
    info.TransformPoints(points.GetItems(), points.GetItems(), points.GetCount());
    for (uint32_t i = 0; i < points.GetCount(); i++)
        points[i].z = 0;
    kglNCurve device;
    kglFastMesh<kglVector4> samples;
    if (!device.Set(points.GetItems(), points.GetCount(), knots.GetItems(), uint32_t(order), 0) ||
        !device.Tessellate(steps.step, 0, 4, nullptr, &samples) || !samples.GetCount())
        return;
    out.push_back(int32_t(samples.GetCount()));
    for (uint32_t i = 0; i < samples.GetCount(); i++) {
        out.push_back(int32_t(samples[i].x));
        out.push_back(int32_t(samples[i].y));
    }
}

double DocumentTolerance()
{
    kglMain* main = kglGetMain();
    return main ? main->GetTolerance() : 0.001;
}

}  // namespace

intptr_t kglDrawCurvesOnPage(kglLeaf* leaf, kglLKLD_NurbsCurve& data, kglDrawGDIInfo* info)
{
    return kglDrawLeafOnPage(leaf, info, true, [&](kglPagePolylines& lines) {
        const DeviceSteps steps = StepsOf(*info);
        for (uint32_t i = 0; i < data.mshpCurves.GetCount(); i++) {
            kglLKLD_NurbsCurveDesc& desc = *data.mshpCurves[i];
            if (!desc.IsValid(0))
                continue;
            kglOffsetPoints effective{int32_t(i)};
            kglFastMesh<kglVector4>* points = kglEffectivePoints(data.mshpCurves, data.smshOffsets, &effective);
            kglNCurve curve;
            if (curve.Set(points->GetItems(), points->GetCount(), desc.mshKnots.GetItems(), uint32_t(desc.nOrder),
                          desc.nFlags & NURBS_DESC_PERIODIC))
                AppendPolyline(curve, *info, steps, lines);
        }
    });
}

intptr_t kglDrawSurfacesOnPage(kglLeaf* leaf, kglDrawGDIInfo* info)
{
    return kglDrawLeafOnPage(leaf, info, false, [&](kglPagePolylines& lines) {
        const DeviceSteps steps = StepsOf(*info);
        std::unique_ptr<IwBrep> brep(reinterpret_cast<IwBrep*>(leaf->SendKernel(LK_MSG_GET_IW_BREP, 0)));
        if (!brep)
            return;
        kglWorld& world = *leaf->GetWorld();
        const kglVector4& d = world.pageOutlineDirections[world.pageOutlineSwitch ? 0 : 1];
        IwTA<IwCurve*> silhouettes, edges;
        const IwStatus status = kglCollectSilhouettes(brep.get(), 100 * DocumentTolerance(), IwVector3d(d.x, d.y, d.z),
                                                      world.pageOutlineSwitch == 1, silhouettes, edges,
                                                      info->silhouetteMode);
        for (const IwTA<IwCurve*>* list : {&silhouettes, &edges})
            for (ULONG i = 0; i < list->GetSize(); i++) {
                auto* spline = (*list)[i] && (*list)[i]->IsKindOf(IwBSplineCurve_TYPE)
                                   ? static_cast<IwBSplineCurve*>((*list)[i]) : nullptr;
                kglNCurve curve;
                if (status == IW_SUCCESS && spline && spline->GetGwNurbPointer() &&
                    curve.SetFromNLibCurve(*spline->GetGwNurbPointer()))
                    AppendPolyline(curve, *info, steps, lines);
            }
        kglDeleteIwTAItems(silhouettes);
        kglDeleteIwTAItems(edges);
    });
}
