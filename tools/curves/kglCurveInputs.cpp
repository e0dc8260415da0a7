// Curve inputs of construction tools: the linked slots and the line of a picked curve.
#include "tools/curves/kglCurveInputs.h"

#include <algorithm>

#include "leaves/kglNurbsKernel.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "scene/history/kglMTParameter.h"
#include "scene/history/kglModelingServer.h"
#include "scene/history/kglModelingTool.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafFilter.h"
#include "scene/kglTextTable.h"
#include "tools/curves/kglCurveTool.h"

void kglSetCurveParam(kglMTParameter& p, uint32_t labelText, uint32_t flags, int32_t promptLink)
{
    // A function-local static keeps the filter alive as long as any parameter points at it, and
    // every curve parameter shares this one record, which admits only leaves of the curve tool's
    // curve kind.
    static kglLeafFilter curvesOnly = {0, kglCurveToolCurveKind, 0};
    p.label = kglLoadString(labelText);
    p.type = MTP_OBJECT;
    p.flags = flags;
    p.promptSource = promptLink;
    p.filters = &curvesOnly;
    p.filterCount = 1;
}

kglCurveLine kglLeafCurveLine(kglLeaf* curve, kglVector4& l0, kglVector4& l1)
{
    auto* desc = reinterpret_cast<kglLKLD_NurbsCurveDesc*>(curve->SendKernel(LK_MSG_GET_DESC, 0));
    if (!desc)
        return kglCurveLine::NoCurve;
    // A curve with fewer than two control points cannot give a line, so it is reported apart from
    // a leaf that has no description at all.
    if (desc->mshPoints.GetCount() < 2)
        return kglCurveLine::TooFewPoints;
    kglVector4* ends[2] = {&l0, &l1};
    for (int32_t i = 0; i < 2; i++) {
        // The offset starts at zero and asks about point i of the leaf's first curve, so only the
        // first two control points are ever read.
        kglPointOffset offset{0, i, {0, 0, 0, 1}};
        curve->SendKernel(LK_MSG_GET_OFFSET, &offset);
        const kglVector4& p = desc->mshPoints[uint32_t(i)];
        *ends[i] = {p.x + offset.vOffset.x, p.y + offset.vOffset.y, p.z + offset.vOffset.z, 1};
    }
    return kglCurveLine::Found;
}

// Only two slots exist, so any parameter indices past the second are dropped; the tool's input
// array points straight into nodes, so each relink is seen by the tool without a copy.
kglCurveInputs::kglCurveInputs(kglModelingTool& tool, kglMTParameter* params, std::initializer_list<int> curveParams)
    : tool(tool), params(params), count(uint32_t(std::min<size_t>(curveParams.size(), 2)))
{
    std::copy(curveParams.begin(), curveParams.begin() + count, curveParam);
    tool.inputNodes = nodes;
    tool.inputCount = count;
}

kglCurveInputs::~kglCurveInputs()
{
    // Link joins a leaf held in both slots only once, so the second slot's RemoveEvery finds
    // nothing left to remove.
    for (kglNode* node : nodes)
        if (auto* leaf = dynamic_cast<kglLeaf*>(node))
            leaf->consumers.RemoveEvery(&tool, 0);
}

unsigned kglCurveInputs::Link(kglModelingServer& server, int index)
{
    unsigned changed = 0;
    for (uint32_t slot = 0; slot < count; slot++) {
        // An index of -1 relinks every slot; any other index relinks only the slots fed by that
        // parameter.
        if (index != curveParam[slot] && index != -1)
            continue;
        kglMTParameter& p = params[curveParam[slot]];
        auto* picked = dynamic_cast<kglLeaf*>(static_cast<kglNode*>(p.value));
        kglLeaf* result = tool.resultLeaf;
        // A leaf that is the tool's own result, or that depends on it, would make the history
        // recompute the tool from itself, so the pick is dropped.
        if (picked && result && (picked == result || result->DependsOn(picked))) {
            p.value = nullptr;
            picked = nullptr;
        }
        kglNode*& held = nodes[slot];
        if (held == picked)
            continue;
        // When both slots hold one leaf, the tool is on its users list once. For example, if both
        // hold A and slot 0 moves to B, A keeps the tool because slot 1 still holds A.
        const kglNode* other = nodes[1 - slot];
        if (auto* old = dynamic_cast<kglLeaf*>(held); old && old != other)
            old->consumers.RemoveEvery(&tool, 0);
        if (picked && picked != other)
            picked->consumers.Append(&tool);
        held = picked;
        server.RefreshBrowser(0);
        // The answer has one bit per changed slot: a change in slot 1 alone answers 2.
        changed |= 1u << slot;
    }
    return changed;
}

kglLeaf* kglCurveInputs::Curve(uint32_t slot) const
{
    auto* leaf = slot < count ? dynamic_cast<kglLeaf*>(nodes[slot]) : nullptr;
    return leaf && leaf->kindId == kglCurveToolCurveKind ? leaf : nullptr;
}

void kglCurveInputs::Deleted(kglNode* node)
{
    if (!node)
        return;
    // Every slot lets go before any recompute, so none reads the going leaf.
    unsigned cleared = 0;
    // All matching slots are cleared first, so no recompute sent in the second loop can reach the
    // leaf that is going.
    for (uint32_t slot = 0; slot < count; slot++)
        if (params[curveParam[slot]].value == node) {
            nodes[slot] = nullptr;
            params[curveParam[slot]].value = nullptr;
            cleared |= 1u << slot;
        }
    for (uint32_t slot = 0; slot < count; slot++)
        if (cleared & (1u << slot))
            tool.Send(MT_MSG_CHANGED, curveParam[slot]);
}
