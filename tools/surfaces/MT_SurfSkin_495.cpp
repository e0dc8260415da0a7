// The skin through prepared sections: the flip and seam edits of the current section, the
// section set, its chains aligned loop by loop and skinned segment by segment, the caps, and the
// sections and seams drawn while the tool runs.
#include "tools/surfaces/MT_SurfSkin_495.h"

#include <vector>

#include "KGL_Lorix/kglLorix.h"
#include "core/kglMatrix44.h"
#include "nurbs/kglCompatible.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "nurbs/kglNCurve.h"
#include "nurbs/kglNURBS.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/history/kglHistory.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglTextTable.h"
#include "scene/kglWorld.h"
#include "tools/curves/kglCurveTool.h"
#include "tools/surfaces/kglAlignSkinSections.h"
#include "tools/surfaces/kglBuildCapSurfaces.h"
#include "tools/surfaces/kglSeamMarkers.h"
#include "tools/surfaces/kglSkinSections.h"

namespace {

constexpr uint32_t kSectionSkinPrompt = 17507, kSkinOptionsText = 17509, kSkinSeamText = 17510;
// One text per option, in option order.
constexpr uint32_t kSkinOptionTexts[MT_SurfSkin_495::OPTION_COUNT] = {17508, 17511, 17512, 17518, 17520};
// Small and large steps for the seam value, which runs from 0 to 1.
constexpr double kSkinSeamStep = 0.001, kSkinSeamLargeStep = 0.1;
// Section curves are drawn with this many steps per control point.
constexpr uint32_t kSkinSectionSteps = 4;
const double kSkinCapDirection[3] = {0, 0, 1};
const kglSurfaceListToolClass sectionSkinClass = {MT_SurfSkin_495::kToolId, 15513, "icoSurfSkin", true, false, 2};

// The curve through its prepared steps as one line strip.
void DrawSectionCurve(kglLorix& d, kglNURBS& curve)
{
    // Four steps per control point. For example, 6 points give 24 steps and 25 vertices.
    const uint32_t steps = kSkinSectionSteps * curve.GetNumU();
    curve.Prepare();
    double t0 = 0, t1 = 0;
    curve.GetUDomain(&t0, &t1);
    d.BeginPrimitive(kglLX_LineStrip, steps + 1);
    for (uint32_t i = 0; i <= steps; i++) {
        kglVector4 p;
        // A point that fails to evaluate is left out of the strip.
        if (curve.EvaluateCurvePoint(t0 + (t1 - t0) * i / steps, &p))
            d.AddVertex(p);
    }
    d.EndPrimitive();
    curve.Unprepare();
}

}  // namespace

MT_SurfSkin_495::MT_SurfSkin_495() : MT_SurfSkin_495(sectionSkinClass) {}

MT_SurfSkin_495::MT_SurfSkin_495(const kglSurfaceListToolClass& cls) : kglSkinTool(cls, PARAM_COUNT, kSectionSkinPrompt, true)
{
    for (int k = 0; k < OPTION_COUNT; k++)
        optionTexts[k] = kglLoadString(kSkinOptionTexts[k]);
    kglSetFlagsParam(params[OPTIONS], kSkinOptionsText, options, optionTexts, optionStates,
                     OPTION_COUNT);
    kglSetDoubleParam(params[SEAM], kSkinSeamText, 0, &seam, kSkinSeamStep, kSkinSeamLargeStep);
    // The seam is bounded to 0 to 1 inclusive.
    kglSetBounds(params[SEAM], true, 0, true, 1);
}

intptr_t MT_SurfSkin_495::Answer(uint32_t message, intptr_t a, intptr_t b)
{
    switch (message) {
        // Selecting an item loads that section's edits into the page.
        case MT_MSG_SELECT_ITEM: SelectSection(); return 1;
        case MT_MSG_DRAW: Draw(); return 0;
        default: return kglSkinTool::Answer(message, a, b);
    }
}

void MT_SurfSkin_495::SelectSection()
{
    const int at = Current();
    if (at < 0 || uint32_t(at) >= marks.GetCount())
        return;
    // The page shows the stored values of the current section. A missing seam shows as 0.
    options[FLIP] = marks[uint32_t(at)] != 0;
    seam = uint32_t(at) < seams.GetCount() ? seams[uint32_t(at)] : 0;
    if (server)
        server->RefreshParams(0, 0);
    Redraw();
}

bool MT_SurfSkin_495::TakeSectionEdits(uint32_t message, int index)
{
    const int at = Current();
    // The flip option is stored as the current section's flags, 1 or 0.
    if (index == OPTIONS && at >= 0)
        marks[uint32_t(at)] = options[FLIP] != 0;
    if (index == SEAM) {
        if (at >= 0)
            seams[uint32_t(at)] = seam;
        // Editing a seam switches to manual seams, so Build stops overwriting the stored values.
        options[MANUAL_SEAMS] = 1;
        server->RefreshParam(this, OPTIONS, 0);
        // While the seam is still being dragged, the recompute is skipped.
        if (message == MT_MSG_CHANGING)
            return false;
    }
    return true;
}

intptr_t MT_SurfSkin_495::Recompute(uint32_t message, int index)
{
    if (!server || !resultLeaf || !data)
        return 0;
    if (!Prepare(index) || !TakeSectionEdits(message, index))
        return 1;
    ShowCrossOrder();
    // Unlike the older skin, every recompute starts from an empty leaf and no seam curves. Fewer
    // than two sections leave it empty.
    EmptyLeaf();
    seamCurves.Clear();
    if (list.GetCount() < 2)
        return 1;
    if (!Build()) {
        EmptyLeaf();
        return 0;
    }
    resultLeaf->SendKernel(LK_MSG_INVALIDATE);
    kglPropagateUpdate(resultLeaf, message);
    return 1;
}

bool MT_SurfSkin_495::Build()
{
    kglMatrix44 toResult;
    resultLeaf->GetGlobalMatrix(&toResult, 0);
    toResult.InvertInPlace();
    const uint32_t n = list.GetCount();
    kglSkinSectionSet set;
    kglSkinSectionChains chains;
    if (!closed.SetCount(n, 1) ||
        !set.Build(list.GetItems(), n, toResult, marks.GetItems(), seams.GetItems(), nullptr, closed.GetItems()) ||
        set.count < 2 || !chains.Init(set))
        return false;
    const bool automatic = !options[MANUAL_SEAMS];
    // Loop by loop, up to the fewest loops any section has, and each loop's segments are added as
    // new descriptions.
    for (uint32_t m = 0; m < set.minLoops; m++) {
        if (!kglAlignSkinSections(chains, m, seamCurves, automatic))
            return false;
        if (options[JOIN])
            chains.JoinEach();
        // On the first loop with automatic seams, the seams just found are copied back, and the
        // current section's seam is shown on the page.
        if (m == 0 && automatic) {
            for (uint32_t s = 0; s < set.count && s < seams.GetCount(); s++)
                seams[s] = set.seams[s];
            const int at = Current();
            seam = at >= 0 ? seams[uint32_t(at)] : 0;
            server->RefreshParam(this, SEAM, 0);
        }
        if (!kglNurbsUnifyChainParams(chains.chains.get(), chains.count))
            return false;
        std::vector<kglNURBS> across(chains.count);
        // One surface per segment of the first chain, skinned through that segment of every chain.
        for (uint32_t s = 0; s < chains.chains[0].GetCount(); s++) {
            auto* surface = reinterpret_cast<kglLKLD_NurbsSurfDesc*>(resultLeaf->SendKernel(LK_MSG_NEW_DESC, nullptr));
            if (!surface)
                return false;
            for (uint32_t c = 0; c < chains.count; c++)
                across[c] = chains.chains[c][s];
            if (!SkinSegment(*surface, across.data(), chains.count))
                return false;
        }
    }
    // Caps are built on the first and last section's curves and loops when their options are set.
    if (options[CAP_FIRST])
        kglBuildCapSurfaces(set.curves[0], set.loops[0], 1, kSkinCapDirection, 0, *resultLeaf);
    if (options[CAP_LAST])
        kglBuildCapSurfaces(set.curves[set.count - 1], set.loops[set.count - 1], 1, kSkinCapDirection, 0, *resultLeaf);
    return true;
}

void MT_SurfSkin_495::Draw()
{
    kglLorix* display = kglGetLorix();
    kglWorld* world = server ? server->GetWorld() : nullptr;
    // Sections are drawn only while the tool is interactive.
    if (!display || !world || !resultLeaf || !server->IsToolInteractive(this))
        return;
    kglLorix& d = *display;
    d.PushAndEnableService(kglLX_Lighting, 0);
    world->PushDepthOffset(1);
    world->BeginHighlight(4);
    d.PushName(1);
    d.PushNamePtr(this);
    d.PushNamePtr(resultLeaf);
    d.PushName(0);
    // Five names are pushed here and popped after the loop. The last of them is replaced by each
    // section's index.
    d.PushName(0);
    const int current = Current();
    for (uint32_t i = 0; i < list.GetCount(); i++) {
        auto* leaf = dynamic_cast<kglLeaf*>(list[i]);
        auto* curves = leaf && leaf->kindId == kglCurveToolCurveKind
                           ? reinterpret_cast<kglLKLD_NurbsCurve*>(leaf->SendKernel(LK_MSG_GET_DATA))
                           : nullptr;
        if (!curves)
            continue;
        d.LoadName(i);
        kglMatrix44 global;
        leaf->GetGlobalMatrix(&global, 1);
        d.PushMatrix();
        d.MultMatrix(global);
        // The current section is drawn in a different world color from the others.
        d.VertexColor(int(i) == current ? *world->GetColor6() : *world->GetColor5());
        for (kglLKLD_NurbsCurveDesc* desc : curves->mshpCurves) {
            kglNURBS curve;
            if (desc && curve.SetFromCurveDesc(desc, 0))
                DrawSectionCurve(d, curve);
        }
        d.PopMatrix();
    }
    for (int k = 0; k < 5; k++)
        d.PopName();
    world->EndHighlight();
    // The seam of every closed section on the curve it was found on.
    std::vector<kglVector4> points;
    // Stops at the shortest of the seam curves, closed flags and seams lists.
    for (uint32_t i = 0; i < seamCurves.GetCount() && i < closed.GetCount() && i < seams.GetCount(); i++) {
        double p[3];
        // Only closed sections with a valid seam curve that evaluates at the stored seam get a
        // marker.
        if (closed[i] && seamCurves[i]->IsValid() && seamCurves[i]->Evaluate(seams[i], p, nullptr, nullptr))
            points.push_back({p[0], p[1], p[2], 1});
    }
    kglDrawSeamMarkers(d, *world, *resultLeaf, points);
    world->PushDepthOffset(0);
    d.PopService(kglLX_Lighting);
}
