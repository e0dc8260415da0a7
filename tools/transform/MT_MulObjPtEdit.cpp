// The point editor of several objects: its identity and parameters, gathering the points of the
// selection, writing a moved point back into its object, the reset buttons and the point marks.
#include "tools/transform/MT_MulObjPtEdit.h"

#include <algorithm>
#include <cmath>

#include "core/kglMatrix44.h"
#include "mesh/kglLKLD_PolyMesh.h"
#include "mesh/kinds/LK_PolyMesh.h"
#include "scene/draw/kglHitRecord.h"
#include "scene/history/kglHistory.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglTextTable.h"
#include "scene/kglWorld.h"

namespace {

constexpr uint32_t kNameText = 16628;
constexpr uint32_t kGroupText = 8000;
constexpr uint32_t kPointsText = 16627;
constexpr uint32_t kRowText = 16629;
constexpr uint32_t kResetSelectedText = 16716;
constexpr uint32_t kResetAllText = 16717;
constexpr uint32_t kNetLinesText = 19056;
constexpr uint32_t kEmptySelectionText = 9501;
constexpr uint32_t kNoObjectText = 9524;
// Information icon with a beep.
constexpr int kBoxKind = int(0x80040000u);
// Below this a write-back moved nothing.
constexpr double kSamePoint = 1e-9;

// Only x, y and z are tested; w is not checked.
bool AllNumbers(const kglVector4& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool Moved(const kglVector4& a, const kglVector4& b)
{
    // Only a distance above 1e-9 counts as a move, so round-off from the world-to-local round trip
    // is not treated as a change.
    return a.Distance(b) > kSamePoint;
}

// The leaf's placement and its inverse; false for a singular placement.
bool Placement(kglLeaf* leaf, kglMatrix44& global, kglMatrix44* inverse = nullptr)
{
    global.SetIdentity();
    leaf->GetGlobalMatrix(&global, 1);
    // Without an inverse requested, the result is always true. With one, the result is false when
    // Invert returns 0, and the callers then drop the edit.
    return !inverse || global.Invert(*inverse) != 0;
}

// The leaf's control points, handed out between kernel messages 46 and 47.
class PointAccess {
public:
    // ok records whether the kernel handed out the list. The release message goes out in the
    // destructor either way, so each scope holding one ends the access when it leaves.
    explicit PointAccess(kglLeaf* leaf) : leaf(leaf) { ok = leaf->SendKernel(LK_MSG_GET_ALL_POINTS, &list) != 0; }
    ~PointAccess() { leaf->SendKernel(LK_MSG_RELEASE_ALL_POINTS); }
    PointAccess(const PointAccess&) = delete;
    PointAccess& operator=(const PointAccess&) = delete;

    // An index past the list, or a failed hand-out, gives null instead of reading list.
    kglVector4* At(uint32_t i) const { return ok && i < list.GetCount() ? list[i] : nullptr; }

    kglLeaf* leaf;
    kglFastMesh<kglVector4*> list;
    bool ok;
};

}  // namespace

MT_MulObjPtEdit::MT_MulObjPtEdit()
{
    kglSetPointParam(params[POINTS], kPointsText, 0, nullptr);
    params[POINTS].isArray = 1;
    // The parameter's value is the points mesh itself, so the page reads and writes world
    // positions directly in points.
    params[POINTS].value = &points;
    kglSetButtonParam(params[RESET_SELECTED], kResetSelectedText);
    kglSetButtonParam(params[RESET_ALL], kResetAllText);
    params[NET_LINES].label = kglLoadString(kNetLinesText);
    params[NET_LINES].type = MTP_PICK;
    // The net-line parameter is hidden from the page. It exists so a pick in the views can be
    // reported against NET_LINES.
    params[NET_LINES].flags = MTP_FLAG_HIDDEN;
}

intptr_t MT_MulObjPtEdit::MessageProc(uint32_t message, intptr_t a, intptr_t b)
{
    MessageHook(this, message, a, b);
    // For item messages, a carries the parameter index; only the point list's items are handled.
    const bool onPoints = a == POINTS;
    switch (message) {
        case MT_MSG_KIND: return MT_KIND_NONE;
        case MT_MSG_NAME: return kglMsgArg(kglLoadString(kNameText));
        case MT_MSG_GROUP: return kglMsgArg(kglLoadString(kGroupText));
        case MT_MSG_ICON: return intptr_t(kglLoadToolBitmap("icoMulObjPtEdit"));
        case MT_MSG_TOOL_ID: return kToolId;
        case MT_MSG_START_MODE: return 1;
        case MT_MSG_COMMAND_SELECTION_LIST: return 0;
        case MT_MSG_ITEM_TEXT: return kglMsgArg(kglLoadString(kRowText));
        case MT_MSG_CLONE: return kglMsgArg(static_cast<kglModelingTool*>(new MT_MulObjPtEdit));
        case MT_MSG_ATTACH:
            server = reinterpret_cast<kglModelingServer*>(a);
            // Attaching runs Gather. The tool is running only when at least one object was
            // gathered.
            running = server ? int32_t(Gather()) : 0;
            return running;
        case MT_MSG_END:
            Clear();
            running = 0;
            return 1;
        case MT_MSG_INPUT_DELETED: InputDeleted(reinterpret_cast<kglNode*>(a)); return 0;
        case MT_MSG_PARAMETERS: return kglAnswerParameters(a, params, PARAM_COUNT);
        case MT_MSG_CHANGING:
        case MT_MSG_CHANGED:
            // The drag and the final change both route by parameter: the point list writes back,
            // each reset button resets offsets, and anything else does nothing.
            if (a == POINTS)
                return WriteBack(message);
            if (a == RESET_SELECTED || a == RESET_ALL)
                return ResetOffsets(message, a == RESET_SELECTED);
            return 0;
        case MT_MSG_SELECT_ITEM:
        case MT_MSG_DESELECT_ITEM:
        case MT_MSG_TOGGLE_ITEM:
            if (onPoints)
                Mark(message);
            return 0;
        case MT_MSG_SELECT_ALL_ITEMS:
        case MT_MSG_DESELECT_ALL_ITEMS:
            if (onPoints)
                MarkAll(message == MT_MSG_SELECT_ALL_ITEMS);
            return 0;
        case MT_MSG_TOGGLE_ALL_ITEMS:
            // Unlike select-all, this flips only the local marks and neither checks a nor sends
            // point flags to the objects.
            for (unsigned char& mark : marks)
                mark = !mark;
            return 0;
        case MT_MSG_SELECT_ITEM_RANGE:
            if (onPoints)
                MarkRange(b);
            return 0;
        case MT_MSG_IS_ITEM_SELECTED:
            // An item index outside the marks reads as unselected.
            return onPoints && b >= 0 && b < intptr_t(marks.GetCount()) ? marks[uint32_t(b)] : 0;
        // Only marks equal to exactly 1 are counted.
        case MT_MSG_SELECTED_ITEM_COUNT: return std::count(marks.begin(), marks.end(), 1);
        case MT_MSG_IS_ITEM_INDEX: return a >= 0 && a < intptr_t(points.GetCount());
        // Copying the matrix at the start of an edit records the current point's local position as
        // the reference WriteBack compares against.
        case MT_MSG_COPY_MATRIX: return onPoints ? StoreReference() : 0;
        case MT_MSG_GET_POINT: {
            const auto* hit = reinterpret_cast<const kglHitRecord*>(a);
            auto* out = reinterpret_cast<kglVector4*>(b);
            // A hit is answered only when it names the point list and an index inside it. The
            // point given back is in world coordinates.
            if (!hit || !out || hit->GetParam() != POINTS || hit->GetItem() < 0 ||
                uint32_t(hit->GetItem()) >= points.GetCount())
                return 0;
            *out = points[uint32_t(hit->GetItem())];
            return 1;
        }
        case MT_MSG_HANDLE_PICKED:
            if (a == NET_LINES)
                ToggleNetLine();
            return 0;
        case MT_MSG_DRAW: Draw(a); return 0;
        default: return DefaultProc(message, a, b);
    }
}

void MT_MulObjPtEdit::Clear()
{
    // All five lists are emptied together, which keeps ends, points, marks and pointData in step
    // with objects.
    objects.Clear();
    ends.Clear();
    points.Clear();
    marks.Clear();
    pointData.Clear();
}

void MT_MulObjPtEdit::InputDeleted(kglNode* node)
{
    for (uint32_t j = 0; j < objects.GetCount(); j++) {
        if (static_cast<kglNode*>(objects[j]) != node)
            continue;
        // Object j owns points first to first+count-1. For example, ends {4, 10, 13} and j = 1
        // give first 4 and count 6, and ends then becomes {4, 7}.
        const uint32_t first = j ? ends[j - 1] : 0, count = ends[j] - first;
        points.Remove(first, count);
        marks.Remove(first, count);
        pointData.Remove(j, 1);
        objects.Remove(j, 1);
        ends.Remove(j, 1);
        // Later objects' ends shift down by the removed count, so Owner keeps mapping global
        // indexes correctly.
        for (uint32_t k = j; k < ends.GetCount(); k++)
            ends[k] -= count;
        if (server)
            server->RefreshParams(0, 0);
        return;
    }
}

intptr_t MT_MulObjPtEdit::Gather()
{
    Clear();
    // In point-edit mode, leaves made by a history tool take part, and the empty-selection box is
    // not shown.
    pointEditMode = server->IsPointEditing() != 0;
    kglFastMesh<kglNode*>* selection = server->GetSelection();
    if (!selection || !selection->GetCount()) {
        if (!pointEditMode)
            server->MessageBox(kToolId, kglLoadString(kEmptySelectionText), kBoxKind);
        return 0;
    }
    for (kglNode* node : *selection) {
        // Groups are skipped, and every other node is treated as a leaf.
        if (node->IsGroup())
            continue;
        auto* leaf = static_cast<kglLeaf*>(node);
        // A leaf with a producer is gathered only in point-edit mode, where its moves become
        // offsets.
        if (leaf->producer && !pointEditMode)
            continue;
        // One leaf that cannot be gathered drops the whole gathering, so the lists never hold a
        // partly gathered object.
        if (!GatherLeaf(leaf)) {
            Clear();
            return 0;
        }
    }
    if (!objects.GetCount()) {
        server->MessageBox(kToolId, kglLoadString(kNoObjectText), kBoxKind);
        return 0;
    }
    if (kglWorld* world = server->GetWorld())
        world->GetAuxMatrix()->SetIdentity();
    return 1;
}

bool MT_MulObjPtEdit::GatherLeaf(kglLeaf* leaf)
{
    if (!objects.Append(leaf))
        return false;
    // The mesh's selection then works on vertices, the points gathered here.
    if (leaf->kindId == kglPolyMeshKind)
        if (auto* mesh = reinterpret_cast<kglLKLD_PolyMesh*>(leaf->SendKernel(LK_MSG_GET_DATA)))
            mesh->nSelMode = 0;
    kglMatrix44 global;
    Placement(leaf, global);
    // The kernel appends this leaf's flags after the existing marks, so the growth of marks gives
    // the leaf's point count.
    const uint32_t first = marks.GetCount();
    if (!leaf->SendKernel(LK_MSG_GET_POINT_FLAGS, &marks))
        return false;
    const uint32_t count = marks.GetCount() - first;
    // points is grown to match marks before the positions are written.
    if (!points.SetCount(first + count, 1))
        return false;
    PointAccess access(leaf);
    // A record list is added for every object, left empty for a leaf without a producer, so index
    // j in pointData matches index j in objects.
    kglFastMesh<kglPointOffset>* data = pointData.Grow(1, 0);
    if (!access.ok || !data || (leaf->producer && !leaf->SendKernel(LK_MSG_GET_ALL_OFFSETS, data)))
        return false;
    // A kind that lists other points than it marks cannot be edited point by point.
    if (access.list.GetCount() != count || (leaf->producer && data->GetCount() != count))
        return false;
    for (uint32_t k = 0; k < count; k++) {
        // For a history leaf the stored offset is added and w set to 1 before the world transform.
        // For example, point (1,0,0) with offset (0,2,0) becomes (1,2,0,1).
        kglVector4 p = *access.list[k];
        if (leaf->producer) {
            p += (*data)[k].vOffset;
            p.w = 1;
        }
        global.TransformPointsInPlace(&p, 1);
        points[first + k] = p;
    }
    // For example, a first object with 4 points and a second with 6 give ends {4, 10}.
    return ends.Append(first + count) != 0;
}

bool MT_MulObjPtEdit::Owner(intptr_t global, uint32_t& object, uint32_t& local) const
{
    if (global < 0)
        return false;
    // This finds the first end above the index. With ends {4, 10}, index 7 gives object 1 and
    // local 3, and index 10 or more gives false.
    for (uint32_t j = 0; j < ends.GetCount(); j++)
        if (uint64_t(global) < ends[j]) {
            object = j;
            local = uint32_t(global) - (j ? ends[j - 1] : 0);
            return true;
        }
    return false;
}

intptr_t MT_MulObjPtEdit::StoreReference()
{
    uint32_t j, i;
    kglMatrix44 global, inverse;
    const int32_t g = params[POINTS].currentIndex;
    if (!Owner(g, j, i) || !Placement(objects[j], global, &inverse))
        return 0;
    // reference is kept in the object's local coordinates, the same space WriteBack compares in.
    reference = points[uint32_t(g)];
    inverse.TransformPointsInPlace(&reference, 1);
    return 0;
}

intptr_t MT_MulObjPtEdit::WriteBack(uint32_t message)
{
    uint32_t j, i;
    kglMatrix44 global, inverse;
    const int32_t g = params[POINTS].currentIndex;
    if (!Owner(g, j, i) || !Placement(objects[j], global, &inverse))
        return 0;
    kglLeaf* leaf = objects[j];
    // The world position the page wrote into points is brought into the object's local coordinates
    // through the inverse placement.
    kglVector4 p = points[uint32_t(g)];
    inverse.TransformPointsInPlace(&p, 1);
    // A position that is no number would spoil the object for good.
    if (!AllNumbers(p))
        return 0;
    // During a drag, changed starts false. Only the final change compares with the reference
    // stored when editing began.
    bool changed = message == MT_MSG_CHANGED && Moved(p, reference);
    if (leaf->producer) {
        kglVector4 offset;
        {
            PointAccess access(leaf);
            kglVector4* stored = access.At(i);
            if (!stored || i >= pointData[j].GetCount())
                return 0;
            // The offset is the new local position minus the kernel's point, so that point plus
            // the offset reproduces the dragged position.
            offset = p - *stored;
        }
        kglPointOffset& record = pointData[j][i];
        // A point dragged back onto the tool's output is a change too: the offset it loses
        // was shown and may feed other objects.
        changed = changed || Moved(offset, record.vOffset);
        // The record takes the offset only when something changed, yet the kernel gets the offset
        // on every call, so the drag shows live.
        if (changed)
            record.vOffset = offset;
        kglPointOffset sent{record.nDesc, record.nPoint, offset};
        leaf->SendKernel(LK_MSG_SET_OFFSET, &sent);
    } else {
        PointAccess access(leaf);
        kglVector4* stored = access.At(i);
        if (!stored)
            return 0;
        if (Moved(*stored, p)) {
            // The kernel point keeps its own w; only x, y and z come from the page.
            p.w = stored->w;
            *stored = p;
            changed = true;
        }
    }
    if (!changed)
        return 0;
    leaf->SendKernel(LK_MSG_INVALIDATE);
    // The update propagates with the incoming message, so a drag sends changing updates and the
    // release sends a changed one.
    kglPropagateUpdate(leaf, message);
    return 0;
}

intptr_t MT_MulObjPtEdit::ResetOffsets(uint32_t message, bool selectedOnly)
{
    for (uint32_t j = 0; j < objects.GetCount(); j++) {
        if (!selectedOnly) {
            // For reset-all, the kernel clears every offset of the object in one message.
            objects[j]->SendKernel(LK_MSG_CLEAR_OFFSETS);
            continue;
        }
        const uint32_t first = j ? ends[j - 1] : 0;
        const kglFastMesh<kglPointOffset>& data = pointData[j];
        // The walk is bounded by both the record count and the object's point range; record k
        // pairs with global point first+k.
        for (uint32_t k = 0; k < data.GetCount() && first + k < ends[j]; k++)
            if (marks[first + k]) {
                // A zero offset is sent for each marked point, keyed by that record's descriptor
                // and point numbers.
                kglPointOffset zero{data[k].nDesc, data[k].nPoint, {0, 0, 0, 0}};
                objects[j]->SendKernel(LK_MSG_SET_OFFSET, &zero);
            }
    }
    PropagateAll(message);
    // Gathering again rebuilds every list from the reset objects, including marks taken afresh
    // from the kernels.
    if (server)
        Gather();
    return 1;
}

void MT_MulObjPtEdit::PropagateAll(uint32_t message)
{
    for (kglLeaf* leaf : objects)
        kglPropagateUpdate(leaf, message);
}

void MT_MulObjPtEdit::Mark(uint32_t message)
{
    uint32_t j, i;
    const int32_t g = params[POINTS].currentIndex;
    if (!Owner(g, j, i))
        return;
    // marks is indexed by the global index, while the object's flag is set by the local one.
    unsigned char& mark = marks[uint32_t(g)];
    // Select sets 1, deselect sets 0, and any other message flips the mark.
    mark = message == MT_MSG_SELECT_ITEM ? 1 : message == MT_MSG_DESELECT_ITEM ? 0 : !mark;
    objects[j]->SendKernel(LK_MSG_SET_POINT_FLAG, i, mark);
}

void MT_MulObjPtEdit::MarkAll(unsigned char flag)
{
    // Every local mark and every object's point flags receive the same value.
    std::fill(marks.begin(), marks.end(), flag);
    for (kglLeaf* leaf : objects)
        leaf->SendKernel(LK_MSG_SET_ALL_POINT_FLAGS, flag);
}

void MT_MulObjPtEdit::MarkRange(intptr_t otherEnd)
{
    // The range replaces the current selection: everything is first deselected through the tool's
    // own message.
    Send(MT_MSG_DESELECT_ALL_ITEMS, POINTS);
    if (!marks.GetCount())
        return;
    const intptr_t current = params[POINTS].currentIndex;
    // The span between the current index and the other end is clamped to the marks. For example,
    // current 8 and other end 2 with 6 marks give points 2 to 5.
    const intptr_t lo = std::max<intptr_t>(std::min(current, otherEnd), 0);
    const intptr_t hi = std::min<intptr_t>(std::max(current, otherEnd), marks.GetCount() - 1);
    for (intptr_t g = lo; g <= hi; g++) {
        uint32_t j, i;
        marks[uint32_t(g)] = 1;
        if (Owner(g, j, i))
            objects[j]->SendKernel(LK_MSG_SET_POINT_FLAG, i, 1);
    }
}
