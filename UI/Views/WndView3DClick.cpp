// The hits of a view's last pick handed to their receiver: the selection (a click or a rubber
// band over objects), the active tool's handles, or the parameter that takes empty clicks; and
// the object under the cursor that a dragged point may snap onto.
#include <algorithm>
#include <vector>

#include "KGL_Lorix/kglLorix.h"
#include "UI/Views/ToolInputHost.h"
#include "UI/Views/ViewHost.h"
#include "UI/Views/WndParam.h"
#include "UI/Views/WndView3D.h"
#include "core/kglMatrix44.h"
#include "scene/draw/kglHitRecord.h"
#include "scene/draw/kglSnap.h"
#include "scene/history/kglEntityLookup.h"
#include "scene/history/kglHotSpot.h"
#include "scene/history/kglMTMessage.h"
#include "scene/history/kglMTParameter.h"
#include "scene/history/kglModelingServer.h"
#include "scene/history/kglModelingTool.h"
#include "scene/kglGroup.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglWorld.h"

namespace {

// Kernel messages of sub-entity selection, and the leaf's answers whether it can be snapped on.
constexpr uint32_t kKernelSelectEntity = 25, kKernelToggleEntity = 26;
// kLeafSnapsOn goes through the leaf's own Send and is asked only under object snap;
// kKernelSnapsOnLine goes through SendKernel and is asked only under line snap. A nonzero answer
// lets FindHoverNode return the leaf.
constexpr uint32_t kLeafSnapsOn = 41, kKernelSnapsOnLine = 43;
// Parameter flags: the handle's pick always adds.
constexpr uint32_t kParamPickAdds = 0x8000;
// The width and height of the pick region that FindHoverNode passes to world.Pick around the
// cursor.
constexpr int kHoverBox = 32;
// OR-ed into world.displayFlags only for the length of a hover pick; the earlier flags are kept
// and written back afterwards.
constexpr uint32_t kHoverPickFlags = 0x10000;
// Bits of the world snap's flags. FindHoverNode returns null unless at least one is set, and each
// bit enables its own test on the nearest leaf.
constexpr int32_t kObjectSnap = 0x20, kLineSnap = 0x40;
// Object parameter flags: a picked object becomes current; the press itself ends the input.
constexpr uint32_t kParamPickMakesCurrent = 0x100, kParamPressEnds = 0x40;
// The reason passed to SetCurrentNode when an accepted pick of an object control makes its node
// current.
constexpr int kCurrentFromControl = 46;

// The active tool's parameter records; empty without a tool.
kglMTParamArray ToolParams(kglModelingTool* tool)
{
    // If the tool leaves the array untouched, or reports null items or a negative count, the
    // result is reset to empty. Callers can then index items from 0 to count-1 without another
    // check.
    kglMTParamArray params;
    if (tool)
        tool->Send(MT_MSG_PARAMETERS, &params);
    if (!params.items || params.count < 0)
        params = {};
    return params;
}

// Either mode counts as object selection for clicks on objects, band selection and clicks on empty
// space.
bool SelectsObjects(const ViewPickState& pick) { return pick.objectSelection || pick.groupSelection; }

// With group selection a click takes the group an object is in, unless that is the root.
kglNode* SelectionTarget(kglNode* node, const ViewPickState& pick, kglWorld& world)
{
    // For example, an object inside group G under the root yields G, while an object directly
    // under the root yields itself. A null node stays null.
    if (pick.groupSelection && node && node->parent && node->parent != world.GetRootGroup())
        return node->parent;
    return node;
}

kglLeaf* LeafWithEntity(const kglHitRecord& hit)
{
    // Only a hit that names an entity gives a leaf. A non-leaf node, or a hit without an entity,
    // gives null, so the callers skip entity selection.
    return hit.GetEntity() ? dynamic_cast<kglLeaf*>(hit.GetNode()) : nullptr;
}

// The object or entity control waiting for a pick, when its tool and parameter are in place.
WndParam* WaitingPickControl()
{
    ToolInputHost& input = GetToolInputHost();
    // The object slot is tried before the entity slot. A control is returned only if it has a
    // parameter and a tool and its parameter type matches its slot.
    for (auto [control, type] : {std::pair{input.WaitingObjectParam, MTP_OBJECT}, {input.WaitingEntityParam, MTP_ENTITY}})
        if (control && control->param && control->tool && control->param->type == type)
            return control;
    return nullptr;
}

// A single value of an object or entity control: the node itself, or the reference the value
// points to.
void SetSingleValue(kglMTParameter& param, kglNode* node, const kglEntityRef* ref)
{
    // An object control's value is the node pointer itself. An entity control's value points to a
    // reference, which is overwritten: a null ref writes an empty reference, and a null value
    // pointer is left as it is.
    if (param.type == MTP_OBJECT)
        param.value = node;
    else if (auto* value = static_cast<kglEntityRef*>(param.value))
        *value = ref ? *ref : kglEntityRef{};
}

bool HasValue(const kglMTParameter& param)
{
    // An array, or an object value, counts as set when the pointer is non-null. A single entity
    // value also needs its reference to name a node.
    if (param.isArray || param.type == MTP_OBJECT)
        return param.value != nullptr;
    return param.value && static_cast<const kglEntityRef*>(param.value)->node;
}

// Stores the value in a control's list at its value index (clamped to the last element); the
// index stored at, or -1 for an empty list.
template <class List, class T>
int32_t StoreInList(kglMTParameter& param, const T& value)
{
    // List must match the parameter's storage. FeedObjectControl uses kglSafeMesh<kglEntityRef>
    // for entities and kglFastMesh<kglNode*> for objects.
    auto* list = static_cast<List*>(param.value);
    if (!list || !list->GetCount())
        return -1;
    // The clamped index is written back to the parameter. For example, with 3 elements an index of
    // 7 becomes 2 and an index of -1 becomes 0.
    param.currentIndex = std::clamp<int32_t>(param.currentIndex, 0, int32_t(list->GetCount()) - 1);
    (*list)[uint32_t(param.currentIndex)] = value;
    return param.currentIndex;
}

// The records of a selection buffer, each checked against the words filled.
std::vector<kglHitRecord> HitsOf(const uint32_t* words, uint32_t size, int count, const kglLorix& display)
{
    // Each record is three header words followed by NameCount names.
    std::vector<kglHitRecord> hits;
    uint32_t at = 0;
    // The loop stops after count records, or when a header or its names would run past size, so a
    // truncated buffer yields only the whole records before the cut. For example, with size 10 and
    // two names per record, two records of 5 words fit and the third stops at word 10.
    for (int i = 0; i < count && at + 3 <= size; ++i) {
        const kglHitRecord hit(words + at, display);
        if (at + 3 + hit.NameCount() > size)
            break;
        hits.push_back(hit);
        at += 3 + hit.NameCount();
    }
    return hits;
}

}  // namespace

// Resets the previous click's state first, so a pending click, an edit-tool start or a grab offset
// cannot carry over into this pick.
int WndView3D::HandleClickHits(uint32_t flags, int band)
{
    ViewHost& host = GetViewHost();
    kglApplication* app = kglGetApplication();
    clickNode = nullptr;
    startEditTool = 0;
    dragMoved = 0;
    host.pick.grabOffset = {0, 0, 0, 0};
    // The selection mode handed to SetPickedValue in ClickHandle: 4 for a band, 3 for a click, 2
    // with Shift, 1 with Ctrl. Shift wins when both keys are held.
    int op = band ? 4 : 3;
    if (flags & ViewInputShift)
        op = 2;
    else if (flags & ViewInputCtrl)
        op = 1;
    kglModelingServer* server = app->GetModelingServer();
    // The hot spot is cleared before any branch, so it is set only while this click's hits are
    // checked.
    kglHotSpotFromHit(server, nullptr);
    // A waiting object or entity control takes the click before band selection and before any hit
    // handling.
    if (WndParam* control = WaitingPickControl())
        return FeedObjectControl(*control);
    if (band)
        return BandSelect(flags);

    // With no hit array the count is 0, even if lastHitCount says otherwise.
    const int n = app->lastHits ? app->lastHitCount : 0;
    // The first hit is the candidate, and its type decides which of the other hits are compared.
    kglHitRecord* candidate = n > 0 ? &app->lastHits[0] : nullptr;
    if (candidate && candidate->IsValid()) {
        // A handle hit becomes the hot spot while the tool is asked about its items, and the hot
        // spot is cleared again after the loop.
        if (candidate->HitType() == HIT_MT_HOTSPOT)
            kglHotSpotFromHit(server, candidate);
        bool choose = false;
        // choose becomes true as soon as any hit of the candidate's type is not already selected.
        // When every such hit is selected, the first hit is used without calling ChooseHit.
        for (int i = 0; i < n; ++i) {
            const kglHitRecord& hit = app->lastHits[i];
            if (!hit.IsValid() || hit.HitType() != candidate->HitType())
                continue;
            if (hit.HitType() == HIT_OBJECT)
                choose |= hit.GetNode() && !hit.GetNode()->Send(NODE_MSG_SELECTED_IN_PATH);
            else if (hit.NameCount() >= 5)
                choose |= !hit.GetTool()->Send(MT_MSG_IS_ITEM_SELECTED, hit.GetParam(), hit.GetItem());
        }
        kglHotSpotFromHit(server, nullptr);
        if (choose && !(candidate = app->ChooseHit(app->lastHits, n)))
            return 0;  // the choice was cancelled
    }
    // With no hit at all, the click counts as empty unless tool input is busy.
    if (!candidate)
        return host.ToolInputBusy() ? 0 : ClickNothing(flags);
    if (!candidate->IsValid())
        return 0;

    RECT c;
    GetClientRect(window, &c);
    // The picked point lies under the pick centre, with the window y turned to count from the
    // bottom. The hit's nearest depth is divided by 2^32 to give the depth passed to Unproject.
    host.pick.pickedPoint = Unproject(app->pickXform, app->pickCentre[0], c.bottom - app->pickCentre[1],
                                      candidate->ZMin() / 4294967296.0);
    if (candidate->HitType() == HIT_MT_HOTSPOT)
        return ClickHandle(*candidate, op);
    // Object hits are used only in a selection mode and while tool input is idle.
    if (!SelectsObjects(host.pick) || host.ToolInputBusy())
        return 0;
    // With clicksAsEmpty set, a hit object is handled as a click on empty space.
    return host.pick.clicksAsEmpty ? ClickNothing(flags) : ClickObject(*candidate, flags);
}

// The object (or the entity of a solid) under the click for the object or entity control that
// waits: its tool may refuse it; a single value that got none is cleared.
int WndView3D::FeedObjectControl(WndParam& control)
{
    ViewHost& host = GetViewHost();
    kglApplication* app = kglGetApplication();
    kglMTParameter& param = *control.param;
    kglModelingTool& tool = *control.tool;
    const int index = control.paramIndex;
    const bool entity = param.type == MTP_ENTITY;
    // The single value is cleared before the hit is looked at; only an accepted pick sets it again
    // further down.
    if (!param.isArray)
        SetSingleValue(param, nullptr, nullptr);
    const int n = app->lastHits ? app->lastHitCount : 0;
    // Unlike HandleClickHits, ChooseHit is consulted whenever there is any hit.
    const kglHitRecord* hit = n > 0 ? app->ChooseHit(app->lastHits, n) : nullptr;
    // A handle hit or an invalid hit yields no node, so the pick is not accepted.
    kglNode* node = hit && hit->IsValid() && hit->HitType() == HIT_OBJECT ? hit->GetNode() : nullptr;
    kglEntityRef ref;
    if (entity && node)
        kglEntityRefFromPick(node, hit->GetEntityPS(), &ref);
    kglVector4 picked{0, 0, 0, 1};
    // The tool receives the reference's address for an entity control, or the node for an object
    // control. A zero answer accepts the pick.
    const bool accepted = node && tool.Send(MT_MSG_REJECT_PICK, index, entity ? intptr_t(&ref) : intptr_t(node)) == 0;
    if (accepted) {
        RECT c;
        GetClientRect(window, &c);
        picked = Unproject(app->pickXform, app->pickCentre[0], c.bottom - app->pickCentre[1], hit->ZMin() / 4294967296.0);
        host.pick.pickedPoint = picked;
        if (param.flags & kParamPickMakesCurrent)
            app->SetCurrentNode(node, kCurrentFromControl);
        if (param.isArray) {
            // The item is inserted first, so the list has an element at currentIndex. If the list
            // is still empty, at is -1 and the tool is not told of a pick.
            tool.Send(MT_MSG_INSERT_ITEM, index, 0);
            const int32_t at = entity ? StoreInList<kglSafeMesh<kglEntityRef>>(param, ref)
                                      : StoreInList<kglFastMesh<kglNode*>>(param, node);
            if (at >= 0) {
                kglMTPickRecord record{at, &picked, node};
                tool.Send(MT_MSG_OBJECT_PICKED, index, &record);
                // The index advances, so the next pick fills the following slot.
                ++param.currentIndex;
            }
        } else {
            SetSingleValue(param, node, &ref);
            kglMTPickRecord record{-1, &picked, node};
            tool.Send(MT_MSG_OBJECT_PICKED, index, &record);
        }
    } else if (param.isArray) {
        // A refused pick on a list returns without a refresh, change message or done message.
        return 0;  // the list keeps waiting
    }
    control.Refresh(0);
    // The tool gets the picked point only for an accepted pick; otherwise it gets null.
    tool.Send(MT_MSG_CHANGED, index, accepted ? &picked : nullptr);
    // The press ends the input only once the parameter holds a value. Otherwise the click is
    // marked consumed and the control is told its input is done.
    if ((param.flags & kParamPressEnds) && HasValue(param)) {
        EndPressInput(control);
    } else {
        clickConsumed = 1;
        SendMessageW(control.window, WM_PARAM_INPUT_DONE, 0, 0);
    }
    redrawLevel = 2;
    app->RedrawViews(0, 0, 0);
    return 1;
}

int WndView3D::ClickObject(const kglHitRecord& hit, uint32_t flags)
{
    ViewHost& host = GetViewHost();
    kglApplication* app = kglGetApplication();
    ViewPickState& pick = host.pick;
    const bool ctrl = (flags & ViewInputCtrl) != 0;
    // Marks that an edit tool should start after this click.
    startEditTool = 1;
    kglNode* node = SelectionTarget(hit.GetNode(), pick, world);
    if (!node)
        return 0;
    kglMatrix44 global;
    node->GetGlobalMatrix(&global, 1);
    // The offset brings a dragged point from under the cursor back to the object's origin: the
    // origin is what snaps, and what a drag's default tool starts from.
    pick.grabOffset = kglVector4{global.m[12], global.m[13], global.m[14], 1} - pick.pickedPoint;
    pick.grabOffset.w = 0;
    kglLeaf* leaf = LeafWithEntity(hit);
    // With Alt in object selection, the click selects within the hit leaf. Ctrl toggles the hit
    // entity; without Ctrl, LK_MSG_SELECT_ALL is sent with 0 before the hit entity is selected.
    if ((flags & ViewInputAlt) && pick.objectSelection) {
        app->SetCurrentNode(node, 0x40);
        if (leaf && ctrl) {
            leaf->SendKernel(kKernelToggleEntity, hit.GetEntity(), 0);
        } else if (leaf) {
            leaf->SendKernel(LK_MSG_SELECT_ALL, 0, 0);
            leaf->SendKernel(kKernelSelectEntity, hit.GetEntity(), 1);
        }
    } else if (!ctrl && node->Send(NODE_MSG_SELECTED_IN_PATH)) {
        clickPending = 1;
        clickNode = node;
    } else {
        // Otherwise the node becomes current, with mode 1 under Ctrl and 0 without it, and a hit
        // leaf gets LK_MSG_SELECT_ALL with 1.
        app->SetCurrentNode(node, ctrl ? 1 : 0);
        if (leaf)
            leaf->SendKernel(LK_MSG_SELECT_ALL, 1, 0);
    }
    dragMoved = 0;
    // With dragAndTranslate on, a later drag past the threshold starts the default tool, because
    // DragStep checks handleGrabbed.
    if (pick.objectSelection && host.Settings().dragAndTranslate)
        handleGrabbed = 1;
    return 1;
}

int WndView3D::ClickHandle(const kglHitRecord& hit, int op)
{
    ViewHost& host = GetViewHost();
    kglModelingServer* server = kglGetApplication()->GetModelingServer();
    const kglMTParamArray params = ToolParams(host.ActiveTool());
    const int index = hit.GetParam();
    // The handle's parameter index must exist in the active tool's parameter list.
    if (index < 0 || index >= params.count)
        return 0;  // a handle of a parameter the active tool does not have
    const kglMTParameter& param = params.items[index];
    const int item = hit.GetItem();
    // Only handle hits carrying item names become the hot spot, and this method does not clear it.
    if (hit.NameCount() >= 5)
        kglHotSpotFromHit(server, &hit);
    kglMatrix44 plane, inverse;
    if (server) {
        server->GetWorkPlane(&plane, 0);
        server->GetWorkPlaneInverse(&inverse, 0);
    }
    // The picked point is moved into work-plane coordinates through the plane's inverse before the
    // tool sees it.
    kglVector4 p = host.pick.pickedPoint;
    inverse.TransformPointsInPlace(&p, 1);
    kglMTHandlePickRecord record{item, &p};
    host.SendToTool(MT_MSG_HANDLE_PICKED, index, intptr_t(&record));
    // Parameters flagged kParamPickAdds always use mode 1, whatever keys are held.
    if (param.flags & kParamPickAdds)
        op = 1;
    // Bit 0 of the result defers the click: the parameter and item are remembered with
    // clickPending.
    if (host.SetPickedValue(index, item, op, 1, intptr_t(&p)) & 1) {
        clickPending = 1;
        clickParam = index;
        clickItem = item;
    }
    // A fresh copy is used, because p's address has already gone to the tool and to
    // SetPickedValue.
    kglVector4 point = host.pick.pickedPoint;
    inverse.TransformPointsInPlace(&point, 1);
    host.SendToTool(MT_MSG_GET_POINT, intptr_t(&hit), intptr_t(&point));
    dragMoved = 0;
    // Dragging is allowed when the tool says the handle can drag. It is forced for point lists
    // with more than one selected item and for list parameters.
    handleGrabbed = host.SendToTool(MT_MSG_CAN_DRAG_HANDLE, index, 0) != 0;
    const bool pointList = (param.type == MTP_POINT && param.isArray) || param.type == MTP_POINT_REFS;
    if ((pointList && host.SendToTool(MT_MSG_SELECTED_ITEM_COUNT, 0, 0) > 1) || param.type == MTP_LIST)
        handleGrabbed = 1;
    return 1;
}

int WndView3D::ClickNothing(uint32_t flags)
{
    ViewHost& host = GetViewHost();
    kglApplication* app = kglGetApplication();
    if (host.ToolInputBusy())
        return 0;
    int result = 0;
    if (kglModelingTool* tool = host.ActiveTool()) {
        // The tool names the parameter that takes empty clicks; -1 or an index outside its
        // parameters means none.
        const intptr_t k = host.SendToTool(MT_MSG_SELECTION_LIST, 0, 0);
        if (k != -1 && k >= 0 && k < ToolParams(tool).count) {
            result = 1;
            // Item -1 with mode 0 hands the empty click to that parameter.
            host.SetPickedValue(int(k), -1, 0, 1, 0);
            // A synthesized click reposts one button press at the pick centre, and the flag is
            // cleared so it is reposted only once.
            if (host.pick.synthesizedClick) {
                SendMessageW(window, WM_LBUTTONDOWN, flags, MAKELPARAM(app->pickCentre[0], app->pickCentre[1]));
                host.pick.synthesizedClick = 0;
            }
        }
    }
    // When no parameter took the click, the current node is cleared in selection modes, with mode
    // 1 under Ctrl.
    if (!result && SelectsObjects(host.pick))
        app->SetCurrentNode(nullptr, (flags & ViewInputCtrl) ? 1 : 0);
    return result;
}

int WndView3D::BandSelect(uint32_t flags)
{
    ViewHost& host = GetViewHost();
    kglApplication* app = kglGetApplication();
    ViewPickState& pick = host.pick;
    const bool ctrl = (flags & ViewInputCtrl) != 0;
    const int n = app->lastHits ? app->lastHitCount : 0;
    int result = 0;
    if (SelectsObjects(pick) && !host.ToolInputBusy()) {
        // With Alt in object selection, each hit selects within its leaf instead of selecting the
        // node.
        const bool add = (flags & ViewInputAlt) && pick.objectSelection;
        // Without Ctrl, the current node is cleared first, so the band replaces the selection
        // rather than adding to it.
        if (!ctrl)
            app->SetCurrentNode(nullptr, 0);
        // batchSelection stays set only for the loop's SetCurrentNode calls.
        pick.batchSelection = 1;
        for (int i = 0; i < n; ++i) {
            const kglHitRecord& hit = app->lastHits[i];
            if (!hit.IsValid() || hit.HitType() != HIT_OBJECT)
                continue;
            result = 1;
            startEditTool = 1;
            kglLeaf* leaf = LeafWithEntity(hit);
            if (add) {
                app->SetCurrentNode(hit.GetNode(), 0x1C0);
                if (leaf && ctrl) {
                    leaf->SendKernel(kKernelToggleEntity, hit.GetEntity(), 0);
                } else if (leaf) {
                    leaf->SendKernel(LK_MSG_SELECT_ALL, 0, 1);
                    leaf->SendKernel(kKernelSelectEntity, hit.GetEntity(), 1);
                }
                continue;
            }
            kglNode* node = SelectionTarget(hit.GetNode(), pick, world);
            // A node already selected is not set again. For example, two objects of one group
            // under group selection make the group current once.
            if (!(node->flags & NODE_FLAG_SELECTED))
                app->SetCurrentNode(node, 0x181);
            if (leaf)
                leaf->SendKernel(LK_MSG_SELECT_ALL, 1, 1);
        }
        pick.batchSelection = 0;
        GetToolInputHost().StartEditTool();
        app->RedrawViews(0, 2, 0);
        return result;
    }
    // Outside object selection, a band picks handles, and only while there is an edit tool.
    if (!host.EditTool())
        return 0;
    const kglMTParamArray params = ToolParams(host.ActiveTool());
    host.SendToTool(MT_MSG_AREA_SELECT_BEGIN, 0, 0);
    // Hits are grouped with one list per tool parameter, indexed by the hit's parameter.
    std::vector<std::vector<std::pair<int, const kglHitRecord*>>> items(size_t(params.count));
    for (int i = 0; i < n; ++i) {
        const kglHitRecord& hit = app->lastHits[i];
        if (!hit.IsValid() || hit.HitType() != HIT_MT_HOTSPOT || hit.NameCount() < 5)
            continue;
        if (hit.GetParam() < 0 || hit.GetParam() >= params.count)
            continue;
        items[size_t(hit.GetParam())].push_back({hit.GetItem(), &hit});
        result = 1;
    }
    // Without Ctrl, items are deselected first, except on parameters flagged kParamPickAdds.
    if (!ctrl)
        for (int j = 0; j < params.count; ++j)
            if (!(params.items[j].flags & kParamPickAdds))
                host.SendToTool(MT_MSG_DESELECT_ALL_ITEMS, j, 0);
    kglModelingServer* server = app->GetModelingServer();
    for (int k = 0; k < params.count; ++k)
        for (size_t r = 0; r < items[size_t(k)].size(); ++r) {
            kglHotSpotFromHit(server, items[size_t(k)][r].second);
            // Each item is set with mode 4. The flag is 2 for every item of a parameter but the
            // last and 0 for the last, so three items get 2, 2, 0.
            host.SetPickedValue(k, items[size_t(k)][r].first, 4, r + 1 < items[size_t(k)].size() ? 2 : 0, 0);
        }
    kglHotSpotFromHit(server, nullptr);
    host.SendToTool(MT_MSG_AREA_SELECT_END, 0, 0);
    // The views are redrawn here only when the band hit nothing.
    if (!n)
        app->RedrawViews(0, 0, 0);
    return result;
}

kglNode* WndView3D::FindHoverNode(wlPoint p, int flip)
{
    ViewHost& host = GetViewHost();
    kglApplication* app = kglGetApplication();
    const int32_t snapFlags = world.GetSnap()->flags;
    // Returns null when snaps are suspended, neither snap bit is set, or the view has no camera.
    if (host.pick.snapsSuspended || !(snapFlags & (kObjectSnap | kLineSnap)) || !camera)
        return nullptr;
    RECT c;
    GetClientRect(window, &c);
    display.SetCurrentView(this);
    // A zero client height gives an aspect of 1.0 instead of a division by zero.
    world.drawState.viewAspect = c.bottom > 0 ? double(c.right) / c.bottom : 1.0;
    // With flip set, the caller's y already counts from the bottom; otherwise it is turned over.
    const int y = flip ? p.y : c.bottom - p.y;
    std::vector<uint32_t> buffer(4096);
    const uint32_t keptFlags = world.displayFlags;
    world.displayFlags |= kHoverPickFlags;
    kglNode* result = nullptr;
    // With a hover node already known, only that node is picked, and it is kept only while the
    // cursor still hits it.
    if (hoverNode) {
        const int count = world.Pick(camera, hoverNode, p.x, y, kHoverBox, kHoverBox, buffer.data(),
                                     uint32_t(buffer.size()), 0, nullptr, nullptr);
        for (const kglHitRecord& hit : HitsOf(buffer.data(), uint32_t(buffer.size()), count, display))
            if (hit.IsValid() && hit.HitType() == HIT_OBJECT && hit.GetNode() == hoverNode)
                result = hoverNode;
    } else {
        // The selected objects are being dragged: never snap onto them.
        kglFastMesh<kglNode*> under;
        // Every node under each selected node is collected, so that none of them can be picked.
        for (uint32_t i = 0; i < app->selection.GetCount(); ++i)
            app->selection[i]->Collect(&under, 0);
        std::vector<std::pair<kglLeaf*, uint32_t>> kept;
        for (uint32_t i = 0; i < under.GetCount(); ++i) {
            auto* leaf = dynamic_cast<kglLeaf*>(under[i]);
            // Each leaf is saved once. Saving a duplicate would keep flags that were already
            // changed, and the restore would then leave it unpickable.
            if (!leaf || std::find_if(kept.begin(), kept.end(), [leaf](auto& k) { return k.first == leaf; }) != kept.end())
                continue;
            kept.push_back({leaf, leaf->leafFlags});
            leaf->leafFlags |= LEAF_FLAG_NOT_PICKABLE;
        }
        const int count = world.Pick(camera, nullptr, p.x, y, kHoverBox, kHoverBox, buffer.data(),
                                     uint32_t(buffer.size()), 0, nullptr, nullptr);
        // The saved flags are written back right after the pick, before the hits are read.
        for (auto& k : kept)
            k.first->leafFlags = k.second;
        const kglHitRecord* nearest = nullptr;
        const std::vector<kglHitRecord> hits = HitsOf(buffer.data(), uint32_t(buffer.size()), count, display);
        // The nearest hit is the object hit with the smallest ZMin.
        for (const kglHitRecord& hit : hits)
            if (hit.IsValid() && hit.HitType() == HIT_OBJECT && (!nearest || hit.ZMin() < nearest->ZMin()))
                nearest = &hit;
        auto* leaf = nearest ? dynamic_cast<kglLeaf*>(nearest->GetNode()) : nullptr;
        // The leaf is returned only if it answers yes for a snap kind that is enabled.
        if (leaf && (((snapFlags & kObjectSnap) && leaf->Send(kLeafSnapsOn)) ||
                     ((snapFlags & kLineSnap) && leaf->SendKernel(kKernelSnapsOnLine))))
            result = leaf;
    }
    // Display flags are restored and drawing is flushed, and the active view is made current again
    // after SetCurrentView switched to this one.
    world.displayFlags = keptFlags;
    display.FlushDrawing();
    MakeActiveViewCurrent();
    return result;
}

kglNode* WndView3D::UpdateHoverNode(wlPoint p)
{
    // The result is stored, and the next FindHoverNode uses it to restrict its pick.
    hoverNode = FindHoverNode(p, 0);
    return hoverNode;
}
