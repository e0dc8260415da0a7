// Page drawing of the NURBS leaves: each curve, or each silhouette and edge curve of the
// surfaces' kit B-rep, made non-rational, mapped to device units and tessellated there to one
// device step, then drawn with the page pen; the polylines are kept per page view.
#include "leaves/kglNurbsPageDraw.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "core/kglMem.h"
#include "kits/gs/IwBrep.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "nurbs/kglNCurve.h"
#include "scene/kglDrawGDIInfo.h"
#include "scene/kglLayer.h"
#include "scene/kglLeaf.h"
#include "scene/kglMain.h"
#include "scene/kglWorld.h"
#include "leaves/kglNurbsKernel.h"
#include "leaves/kglNurbsPointEditing.h"
#include "leaves/kglSilhouettes.h"

namespace {

// Twips of an inch: one device step is this over the device's pixels per inch.
constexpr double kTwips = 1440;

using Polylines = std::vector<int32_t>;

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
void AppendPolyline(kglNCurve& curve, kglDrawGDIInfo& info, const DeviceSteps& steps, Polylines& out)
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

void DrawPolylines(kglPageCanvas& canvas, const int32_t* p, size_t n)
{
    for (size_t at = 0; at < n;) {
        const int32_t count = p[at++];
        if (count < 1 || at + 2 * size_t(count) > n)
            return;
        canvas.MoveTo(p[at], p[at + 1]);
        for (int32_t k = 1; k < count; k++)
            canvas.LineTo(p[at + 2 * k], p[at + 2 * k + 1]);
        at += 2 * size_t(count);
    }
}

// The cached polylines of the view, null when there are none or the view's mapping changed
// (the stale record is dropped).
const kglGDIPolylineCache* FindCache(kglLeaf* leaf, const kglDrawGDIInfo& info)
{
    auto* cache = reinterpret_cast<kglGDIPolylineCache*>(leaf->Send(NODE_MSG_FIND_CACHED, info.cacheKey));
    if (cache && std::memcmp(cache->viewState, info.viewState, sizeof info.viewState) != 0) {
        leaf->Send(NODE_MSG_REMOVE_CACHED, info.cacheKey);
        cache = nullptr;
    }
    return cache;
}

void AttachCache(kglLeaf* leaf, const kglDrawGDIInfo& info, const Polylines& lines)
{
    const size_t size = offsetof(kglGDIPolylineCache, polylines) + lines.size() * sizeof(int32_t);
    auto* cache = static_cast<kglGDIPolylineCache*>(kglMemAlloc(size));
    if (!cache)
        return;
    cache->header.id = info.cacheKey;
    std::memcpy(cache->viewState, info.viewState, sizeof cache->viewState);
    cache->nInts = uint32_t(lines.size());
    std::memcpy(cache->polylines, lines.data(), lines.size() * sizeof(int32_t));
    if (!leaf->Send(NODE_MSG_SET_CACHED, &cache->header))
        kglMemRelease(cache);
}

uint32_t Colorref(const kglVector4& c)
{
    auto byte = [](double v) { return uint32_t(int(v * 255)) & 0xFF; };
    return byte(c.x) | byte(c.y) << 8 | byte(c.z) << 16;
}

// The pen, the cache and the drawing around the polylines `compute` appends.
template <class Compute>
intptr_t DrawOnPage(kglLeaf* leaf, kglDrawGDIInfo* info, bool layerNeedsSwitch, Compute compute)
{
    if (!leaf || !leaf->GetWorld() || !info || !info->canvas)
        return 0;
    kglPageCanvas& canvas = *info->canvas;
    const bool byLayer = info->useObjectColor && leaf->layer && (!layerNeedsSwitch || leaf->colorByLayer);
    const kglGdiObject pen = canvas.CreatePen(info->lineWidth, Colorref(byLayer ? leaf->layer->color : info->lineColor));
    const kglGdiObject previous = canvas.SelectObject(pen);
    const kglGDIPolylineCache* cache = info->noCache ? nullptr : FindCache(leaf, *info);
    if (cache) {
        DrawPolylines(canvas, cache->polylines, cache->nInts);
    } else {
        Polylines lines;
        compute(*info, StepsOf(*info), lines);
        DrawPolylines(canvas, lines.data(), lines.size());
        if (!info->noCache)
            AttachCache(leaf, *info, lines);
    }
    canvas.SelectObject(previous);
    canvas.DeleteObject(pen);
    return 1;
}

double DocumentTolerance()
{
    kglMain* main = kglGetMain();
    return main ? main->GetTolerance() : 0.001;
}

}  // namespace

intptr_t kglDrawCurvesOnPage(kglLeaf* leaf, kglLKLD_NurbsCurve& data, kglDrawGDIInfo* info)
{
    return DrawOnPage(leaf, info, true, [&](kglDrawGDIInfo& page, const DeviceSteps& steps, Polylines& lines) {
        for (uint32_t i = 0; i < data.mshpCurves.GetCount(); i++) {
            kglLKLD_NurbsCurveDesc& desc = *data.mshpCurves[i];
            if (!desc.IsValid(0))
                continue;
            kglOffsetPoints effective{int32_t(i)};
            kglFastMesh<kglVector4>* points = kglEffectivePoints(data.mshpCurves, data.smshOffsets, &effective);
            kglNCurve curve;
            if (curve.Set(points->GetItems(), points->GetCount(), desc.mshKnots.GetItems(), uint32_t(desc.nOrder),
                          desc.nFlags & NURBS_DESC_PERIODIC))
                AppendPolyline(curve, page, steps, lines);
        }
    });
}

intptr_t kglDrawSurfacesOnPage(kglLeaf* leaf, kglDrawGDIInfo* info)
{
    return DrawOnPage(leaf, info, false, [&](kglDrawGDIInfo& page, const DeviceSteps& steps, Polylines& lines) {
        std::unique_ptr<IwBrep> brep(reinterpret_cast<IwBrep*>(leaf->SendKernel(LK_MSG_GET_IW_BREP, 0)));
        if (!brep)
            return;
        kglWorld& world = *leaf->GetWorld();
        const kglVector4& d = world.pageOutlineDirections[world.pageOutlineSwitch ? 0 : 1];
        IwTA<IwCurve*> silhouettes, edges;
        const IwStatus status = kglCollectSilhouettes(brep.get(), 100 * DocumentTolerance(), IwVector3d(d.x, d.y, d.z),
                                                      world.pageOutlineSwitch == 1, silhouettes, edges,
                                                      page.silhouetteMode);
        for (const IwTA<IwCurve*>* list : {&silhouettes, &edges})
            for (ULONG i = 0; i < list->GetSize(); i++) {
                auto* spline = (*list)[i] && (*list)[i]->IsKindOf(IwBSplineCurve_TYPE)
                                   ? static_cast<IwBSplineCurve*>((*list)[i]) : nullptr;
                kglNCurve curve;
                if (status == IW_SUCCESS && spline && spline->GetGwNurbPointer() &&
                    curve.SetFromNLibCurve(*spline->GetGwNurbPointer()))
                    AppendPolyline(curve, page, steps, lines);
            }
        kglDeleteIwTAItems(silhouettes);
        kglDeleteIwTAItems(edges);
    });
}
