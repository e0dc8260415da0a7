// The placement inspector: which nodes carry the inspected object's placement, how the first
// one's matrix reads as position, angles and scale, and how edited values are written back
// into every one of them.
#include "tools/transform/MT_Inspector.h"

#include <algorithm>
#include <cmath>

#include "core/kglMatrix44.h"
#include "scene/history/kglHistory.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafFilter.h"
#include "scene/kglTextTable.h"
#include "scene/kglWorld.h"

namespace {

// The kinds whose objects the inspector takes when one is picked into its object parameter.
kglLeafFilter acceptedKinds[] = {{0, 1, 0}, {0, 0, 0}, {0, 7, 0}, {0, 8, 0}, {0, 16, 0}};

constexpr uint32_t kNothingToInspectText = 9502;
constexpr int kPlacementChangedEvent = 2;

bool IsDimension(kglNode* node)
{
    auto* leaf = dynamic_cast<kglLeaf*>(node);
    return leaf && leaf->kindId >= 11 && leaf->kindId <= 14;
}

// A node inside a selected group moves with that group, so it is no object of its own here.
bool InSelectedGroup(kglNode* node)
{
    for (kglNode* up = node->GetParent(); up; up = up->GetParent())
        if (*up->GetFlagsPtr() & NODE_FLAG_SELECTED)
            return true;
    return false;
}

// The producing tool of a leaf when that tool rebuilds its result from its inputs rather than
// following the result's own placement; null otherwise.
kglModelingTool* PlacedByInputs(kglNode* node)
{
    auto* leaf = dynamic_cast<kglLeaf*>(node);
    kglModelingTool* tool = leaf ? leaf->producer : nullptr;
    return tool && tool->inputNodes && tool->Send(MT_MSG_POINTS_MOVABLE) == 0 ? tool : nullptr;
}

// The nodes whose matrices carry the node's placement, in input order. Each producing tool is
// opened once, so a history that joins again, or a link loop read from a damaged file, ends.
bool CollectWorkingNodes(kglNode* node, kglFastMesh<kglNode*>& nodes, kglFastMesh<kglModelingTool*>& opened)
{
    kglModelingTool* tool = PlacedByInputs(node);
    if (!tool)
        return nodes.Append(node);
    if (opened.IndexOf(tool, 0) >= 0)
        return true;
    if (!opened.Append(tool))
        return false;
    for (uint32_t i = 0; i < tool->inputCount; i++)
        if (tool->inputNodes[i] && !CollectWorkingNodes(tool->inputNodes[i], nodes, opened))
            return false;
    return true;
}

bool Finite(const kglVector4& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Scale by s, then turn about X, Y and Z by the angles (degrees, right-hand rule), then move.
kglMatrix44 Placement(const kglVector4& position, const kglVector4& degrees, double s)
{
    kglMatrix44 p;
    p.Translate(position);
    p.RotateXYZDeg({0, 0, -degrees.z, 1});
    p.RotateXYZDeg({0, -degrees.y, 0, 1});
    p.RotateXYZDeg({-degrees.x, 0, 0, 1});
    p.Scale({s, s, s, 1});
    return p;
}

}  // namespace

MT_Inspector::MT_Inspector()
{
    kglSetObjectParam(params[OBJECT], 16080, MTP_FLAG_MAKE_CURRENT, acceptedKinds);
    params[OBJECT].filterCount = int32_t(std::size(acceptedKinds));
    params[OBJECT].prompt = kglLoadString(16081);
    kglSetPointParam(params[POSITION], 16082, 0, &position);
    kglSetPointParam(params[ROTATION], 16083, 0, &rotation);
    kglSetDoubleParam(params[SCALE], 16084, 0, &scale, 0.1, 1.0);
    kglSetBounds(params[SCALE], true, 0.001, false, 10.0);
}

intptr_t MT_Inspector::MessageProc(uint32_t message, intptr_t a, intptr_t b)
{
    MessageHook(this, message, a, b);
    switch (message) {
        case MT_MSG_KIND: return MT_KIND_NONE;
        case MT_MSG_NAME: return kglMsgArg(kglLoadString(16085));
        case MT_MSG_GROUP: return kglMsgArg(kglLoadString(8000));
        case MT_MSG_ICON: return intptr_t(kglLoadToolBitmap("icoInspector"));
        case MT_MSG_TOOL_ID: return kToolId;
        case MT_MSG_START_MODE: return 3;
        case MT_MSG_CODE_21: return 0;
        case MT_MSG_CLONE: return kglMsgArg(static_cast<kglModelingTool*>(new MT_Inspector));
        case MT_MSG_ATTACH: return Attach(reinterpret_cast<kglModelingServer*>(a));
        case MT_MSG_END:
            running = 0;
            return 1;
        case MT_MSG_PARAMETERS: return kglAnswerParameters(a, params, PARAM_COUNT);
        case MT_MSG_CHANGING:
        case MT_MSG_CHANGED: return Update(message, int(a));
        default: return DefaultProc(message, a, b);
    }
}

intptr_t MT_Inspector::Attach(kglModelingServer* attachServer)
{
    server = attachServer;
    inspected = nullptr;
    params[OBJECT].value = nullptr;
    if (!server)
        return 0;
    kglNode* only = nullptr;
    uint32_t count = 0;
    if (kglFastMesh<kglNode*>* selection = server->GetSelection())
        for (kglNode* node : *selection)
            if (node && !IsDimension(node) && !InSelectedGroup(node)) {
                only = node;
                count++;
            }
    if (count != 1) {
        server->MessageBox(int(kToolId), kglLoadString(kNothingToInspectText),
                           int(0x80000000u | MS_BOX_INFORMATION | MS_BOX_OK));
        return 0;
    }
    inspected = only;
    if (!CollectRecords()) {
        inspected = nullptr;
        return 0;
    }
    params[OBJECT].value = only;
    Send(MT_MSG_CHANGED, -1);
    running = 1;
    return 1;
}

intptr_t MT_Inspector::Update(uint32_t message, int index)
{
    if (!inspected)
        return 1;
    if (!CollectRecords())
        return 0;
    return index >= POSITION && index <= SCALE ? Recompose(message) : Decompose();
}

kglWorld* MT_Inspector::World() const
{
    return server ? server->GetWorld() : nullptr;
}

int MT_Inspector::CollectRecords()
{
    kglFastMesh<kglNode*> nodes;
    kglFastMesh<kglModelingTool*> opened;
    records.Clear();
    if (!CollectWorkingNodes(inspected, nodes, opened))
        return 0;
    nodes.RemoveDuplicates();
    if (!nodes.GetCount() || !records.SetCount(nodes.GetCount(), 0))
        return 0;
    kglWorld* world = World();
    const bool animated = world && world->GetAnimationMode();
    for (uint32_t i = 0; i < nodes.GetCount(); i++) {
        MatrixInfo& r = records[i];
        r.pnode = nodes[i];
        r.pleaf = dynamic_cast<kglLeaf*>(nodes[i]);
        r.pmtxTarget = animated ? &nodes[i]->animMatrix : &nodes[i]->matrix;
        kglModelingTool* producer = r.pleaf ? r.pleaf->producer : nullptr;
        r.pFollowTool = producer && producer->Send(MT_MSG_POINTS_MOVABLE) ? producer : nullptr;
    }
    return 1;
}

intptr_t MT_Inspector::Decompose()
{
    const double* m = records[0].pmtxTarget->m;
    position.Set(m[12], m[13], m[14]);
    kglVector4 x{m[0], m[1], m[2], 1}, y{m[4], m[5], m[6], 1}, z{m[8], m[9], m[10], 1};
    scale = kglLength3(x);
    x.Normalize();
    y.Normalize();
    z.Normalize();
    // Rounding can carry a unit component past 1, where asin has no value.
    const double b = std::asin(std::clamp(-x.z, -1.0, 1.0));
    if (std::cos(b) != 0)
        rotation.Set(std::atan2(y.z, z.z) * kglRadToDeg, b * kglRadToDeg, std::atan2(x.y, x.x) * kglRadToDeg);
    else
        rotation.Set(std::atan2(y.x, y.y) * kglRadToDeg, b * kglRadToDeg, 0);
    server->RefreshParams(0, 0);
    return 1;
}

intptr_t MT_Inspector::Recompose(uint32_t message)
{
    // A value typed as not-a-number or infinite would spoil every matrix: the fields show the
    // placement as it stands again.
    if (!Finite(position) || !Finite(rotation) || !std::isfinite(scale)) {
        Decompose();
        return 0;
    }
    if (params[SCALE].ClampDouble())
        server->RefreshParams(0, 0);
    const kglMatrix44 placement = Placement(position, rotation, scale);
    // Each node keeps its placement relative to the first, which takes the new one.
    kglMatrix44 relative = placement;
    kglMatrix44 firstInverse;
    records[0].pmtxTarget->Invert(firstInverse);
    relative.PreMultiply(firstInverse);
    *records[0].pmtxTarget = placement;
    for (uint32_t i = 1; i < records.GetCount(); i++) {
        kglMatrix44 moved = relative;
        moved.PreMultiply(*records[i].pmtxTarget);
        *records[i].pmtxTarget = moved;
    }
    kglWorld* world = World();
    for (MatrixInfo& r : records) {
        if (r.pFollowTool)
            r.pFollowTool->Send(MT_MSG_CHANGED, -1);
        if (world)
            world->NotifyAnimatedTools(kPlacementChangedEvent, r.pnode);
        if (r.pleaf)
            kglPropagateUpdate(r.pleaf, message);
    }
    server->RedrawViews();
    return 1;
}
