// The shared state of the transform tools, their reference frame, pivot and axis lock, and the
// messages they all answer alike.
#include "tools/transform/kglTransformTool.h"

#include "KGL_Lorix/kglLorix.h"
#include "core/kglBBox.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/draw/kglHitRecord.h"
#include "scene/history/kglMTParameter.h"
#include "scene/history/kglModelingServer.h"
#include "scene/history/kglPickRay.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglTextTable.h"
#include "scene/kglWorld.h"

int32_t kglTransformTool::reattaching = 0;
int32_t kglTransformTool::notify = 0;
kglFastMesh<kglLeaf*> kglTransformTool::notifiedLeaves;
kglMatrix44 kglTransformTool::toolFrame;
kglVector4 kglTransformTool::handlePoint{0, 0, 0, 1};
kglVector4 kglTransformTool::dragPivot{0, 0, 0, 1};
// These alphas are only initial values, because BeginManipulator overwrites them on every draw.
kglVector4 kglTransformTool::handleColors[5] = {
    {1, 0, 0, 0.65}, {0, 1, 0, 0.65}, {0, 0, 1, 0.65}, {1, 1, 0, 0.65}, {0.5, 0.5, 0.5, 0.65}};
const kglVector4 kglTransformTool::axisVectors[3] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
kglLX_Font* kglTransformTool::labelFont = nullptr;

namespace {

// The virtual keys that restrict the axis mask while held, tested in this order.
constexpr int kAxisKeys[3] = {88, 89, 90};

// A null node leaves the matrix as default-constructed. This covers a top-level node's missing
// parent and an unset reference object.
kglMatrix44 GlobalOf(kglNode* node)
{
    kglMatrix44 global;
    if (node)
        node->GetGlobalMatrix(&global, 1);
    return global;
}

// A leaf asks its kernel for a box under its start global matrix, while other nodes use the
// world's default box. An empty part leaves box unchanged.
void AddNodeBox(kglWorld* world, const MatrixInfo& record, kglBBox& box)
{
    kglBBox part;
    if (record.pleaf)
        record.pleaf->SendKernel(LK_MSG_BOUNDING_BOX, &part, &record.mtxGlobal);
    else if (world)
        world->GetNodeBoundingBoxDefault(record.pnode, &part);
    if (!part.IsEmpty())
        box.Union(part);
}

}  // namespace

int32_t kglChoiceOption(const int32_t* values, int32_t count)
{
    // The first set option wins, so values {0,1,1} give 2.
    for (int32_t i = 0; i < count; i++)
        if (values[i])
            return i + 1;
    return 0;
}

void kglSelectChoiceOption(int32_t* values, int32_t count, int32_t option)
{
    // Only option-1 gets 1; option 0, or an option past count, clears every value.
    for (int32_t i = 0; i < count; i++)
        values[i] = i + 1 == option;
}

void kglTransformTool::ReferenceFrame(kglMatrix44& frame)
{
    // Identity stays when no option is selected, and it also stays for the world option without a
    // current construction plane.
    frame.SetIdentity();
    kglWorld* world = server ? server->GetWorld() : nullptr;
    switch (kglChoiceOption(settings.frame, 5)) {
        case FRAME_OBJECT:
            if (firstObject) {
                // The frame is built from the parent's current global matrix and firstLocal, the
                // local matrix kept at attach, so it does not follow the first object while a drag
                // changes it.
                frame = GlobalOf(firstObject->GetParent());
                frame.PreMultiply(firstLocal);
            }
            break;
        case FRAME_PARENT:
            if (firstObject)
                frame = GlobalOf(firstObject->GetParent());
            break;
        case FRAME_WORLD:
            if (world && world->currentCPlane)
                frame = GlobalOf(world->currentCPlane);
            break;
        case FRAME_TOOL: frame = toolFrame; break;
        case FRAME_REFERENCE: frame = GlobalOf(ReferenceObject()); break;
    }
}

kglVector4 kglTransformTool::ToWorld(const kglVector4& framePoint)
{
    kglMatrix44 frame;
    // The frame is rebuilt on every call, so ToWorld and ToFrame follow a frame choice changed
    // since the last call.
    ReferenceFrame(frame);
    kglVector4 p = framePoint;
    frame.TransformPointsInPlace(&p, 1);
    return p;
}

kglVector4 kglTransformTool::ToFrame(const kglVector4& worldPoint)
{
    kglMatrix44 frame;
    ReferenceFrame(frame);
    frame.InvertInPlace();
    kglVector4 p = worldPoint;
    frame.TransformPointsInPlace(&p, 1);
    return p;
}

kglVector4* kglTransformTool::PivotValue() const
{
    return static_cast<kglVector4*>(settings.params[settings.pivotParam].value);
}

kglNode* kglTransformTool::ReferenceObject() const
{
    return static_cast<kglNode*>(settings.params[settings.referenceParam].value);
}

void kglTransformTool::PivotToParam()
{
    *PivotValue() = ToFrame(worldPivot);
}

void kglTransformTool::PivotFromParam()
{
    worldPivot = ToWorld(*PivotValue());
}

void kglTransformTool::ComputePivot()
{
    kglWorld* world = server ? server->GetWorld() : nullptr;
    kglVector4 sum{0, 0, 0, 1};
    uint32_t count = 0;
    kglBBox box;
    for (const MatrixInfo& record : mshSelected) {
        // Each node contributes its origin as placed at attach: the current parent matrix with the
        // start local matrix, with translation read from m[12..14].
        kglMatrix44 placed = GlobalOf(record.pnode->GetParent());
        placed.PreMultiply(record.mtxLocal);
        sum += kglVector4{placed.m[12], placed.m[13], placed.m[14], 1};
        count++;
        AddNodeBox(world, record, box);
    }
    // Each point is carried to world by its leaf's start global matrix and weighs the same as a
    // whole object. One object at the origin plus points at x 3 and x 6 average to x 3.
    for (const PointInfo& record : mshPointInfo)
        for (kglVector4 p : record.mshPoints) {
            record.mtxGlobal.TransformPointsInPlace(&p, 1);
            sum += p;
            count++;
            box.AddPoint(p);
        }
    switch (kglChoiceOption(settings.pivotMode, 4)) {
        // With nothing recorded, the division by 1 leaves the pivot at the origin.
        case PIVOT_AVERAGE: worldPivot = sum / double(count ? count : 1); break;
        case PIVOT_BOX_CENTRE:
            // An empty box leaves worldPivot as it was.
            if (!box.IsEmpty())
                worldPivot = box.vMin + (box.vMax - box.vMin) * 0.5;
            break;
        case PIVOT_OBJECT_ORIGIN: {
            kglMatrix44 global = GlobalOf(firstObject);
            worldPivot = {global.m[12], global.m[13], global.m[14], 1};
            break;
        }
        // The value is read back through the current frame, so the PivotToParam call below writes
        // the same parameter value again.
        case PIVOT_KEEP: PivotFromParam(); break;
    }
    PivotToParam();
    if (server)
        server->RefreshParams(0, 0);
}

int32_t kglTransformTool::AxisMask(int32_t startMask) const
{
    // Dragging the centre handle, or no handle, still honours the held keys.
    if (dragging && dragMode != kglHandleNone && dragMode != kglHandleCentre)
        return 7;
    return HeldAxis(startMask);
}

int32_t kglTransformTool::HeldAxis(int32_t startMask) const
{
    // Without a server the loop does not run and startMask is returned as it is. With startMask 7
    // and the second key held the result is 2; with startMask 5 that key is ignored because bit 1
    // is clear.
    for (int axis = 0; axis < 3 && server; axis++)
        if ((startMask & (1 << axis)) && server->IsKeyDown(kAxisKeys[axis]))
            return 1 << axis;
    return startMask;
}

double kglTransformTool::CachedSize() const
{
    // The result is 0 without a display, or before any BeginManipulator has cached this view.
    kglLorix* display = kglGetLorix();
    if (!display)
        return 0;
    auto found = viewCache.find(display->GetCurrentViewID());
    return found == viewCache.end() ? 0 : found->second.size;
}

void kglTransformTool::Restart(const kglVector4* keepPivot)
{
    // server is copied before the end message, so the attach receives the pointer the tool had,
    // whatever the end message does to the member.
    kglModelingServer* keptServer = server;
    reattaching = 1;
    MessageProc(MT_MSG_END, 0, 0);
    MessageProc(MT_MSG_ATTACH, kglMsgArg(keptServer), 0);
    reattaching = 0;
    // Without keepPivot the pivot stays wherever the attach computed it.
    if (keepPivot) {
        worldPivot = *keepPivot;
        PivotToParam();
        if (server)
            server->RefreshParams(0, 0);
    }
}

void kglTransformTool::NotifyTransform(const kglMatrix44& worldTransform)
{
    // With notify clear nothing is sent, even if notifiedLeaves still holds leaves.
    if (!notify)
        return;
    for (kglLeaf* leaf : notifiedLeaves)
        if (leaf->producer)
            leaf->producer->Send(MT_MSG_TRANSFORM_MATRIX, &worldTransform);
}

intptr_t kglTransformTool::CommonMessage(uint32_t message, intptr_t a, intptr_t b, bool& handled)
{
    // handled starts true, so every case that returns answers for the tool; only the path at the
    // end and INPUT_DELETED reset it.
    handled = true;
    switch (message) {
        case MT_MSG_SKIP_SCENE_DRAW:
        case MT_MSG_RIGHT_CLICK_DONE: return 1;
        case MT_MSG_KIND: return MT_KIND_NONE;
        case MT_MSG_GROUP: return kglMsgArg(kglLoadString(8000));
        case MT_MSG_SUBGROUP: return kglMsgArg(kglLoadString(9017));
        case MT_MSG_START_MODE: return 3;
        case MT_MSG_CODE_21: return 0;
        case MT_MSG_DRAW: Draw(a, b); return 0;
        // Picks and drags reach only a running tool: before Attach there is nothing to move.
        case MT_MSG_HANDLE_PICKED:
            if (running)
                Pick(a);
            return 0;
        case MT_MSG_MOUSE_DOWN:
            // a carries a pointer to the pick ray, and a null pointer is ignored.
            if (running && a)
                ButtonDown(*reinterpret_cast<const kglPickRay*>(a));
            return 0;
        case MT_MSG_MOUSE_MOVE:
            if (running && a)
                MouseMove(*reinterpret_cast<const kglPickRay*>(a));
            return 0;
        case MT_MSG_MOUSE_UP:
            if (running)
                ButtonUp();
            return 0;
        case MT_MSG_WORK_PLANE:
            if (a)
                ReferenceFrame(*reinterpret_cast<kglMatrix44*>(a));
            // The answer is 1 even when a is null and nothing is written.
            return 1;
        case MT_MSG_LOCAL_FRAME_CHANGED: {
            kglWorld* world = server ? server->GetWorld() : nullptr;
            // The frame choice follows the world's local-frame flag, object frame when set and
            // world frame otherwise. The panel, the tool's own handler and the views are then
            // refreshed.
            kglSelectChoiceOption(settings.frame, 5, world && world->localFrame ? FRAME_OBJECT : FRAME_WORLD);
            if (server)
                server->RefreshParam(this, settings.frameParam, 0);
            MessageProc(MT_MSG_CHANGED, -1, 0);
            if (server)
                server->RedrawViews();
            return 0;
        }
        case MT_MSG_INPUT_DELETED: {
            auto* node = reinterpret_cast<kglNode*>(a);
            notifiedLeaves.RemoveEvery(static_cast<kglLeaf*>(node), 0);
            // Each list is scanned backwards, so Remove never shifts an entry that has not been
            // visited yet.
            for (uint32_t i = mshPointInfo.GetCount(); i-- > 0;)
                if (mshPointInfo[i].pleaf == node)
                    mshPointInfo.Remove(i, 1);
            // The write table is emptied so that the next write rebuilds it from the records that
            // remain.
            mshMovedWrites.Clear();
            for (auto* records : {&mshSelected, &mshMoved})
                for (uint32_t i = records->GetCount(); i-- > 0;)
                    if ((*records)[i].pnode == node)
                        records->Remove(i, 1);
            // node is checked here because a null argument would otherwise match an unset
            // reference object.
            if (node && node == ReferenceObject())
                settings.params[settings.referenceParam].value = nullptr;
            if (node == firstObject)
                firstObject = nullptr;
            handled = false;  // the tool adds its own answer
            return 0;
        }
    }
    handled = false;
    return 0;
}

intptr_t kglTransformTool::HandlePoint(const void* hit, kglVector4* out, int32_t count) const
{
    const auto* record = static_cast<const kglHitRecord*>(hit);
    // Only a hit record naming this tool counts.
    if (!record || !out || record->GetTool() != this)
        return 0;
    const int32_t index = record->GetParam();
    const kglMTParameter* params = settings.params;
    // The index must name a point parameter below count that holds a value; otherwise the result
    // is 0 and out is left untouched.
    if (index < 0 || index >= count || params[index].type != MTP_POINT || !params[index].value)
        return 0;
    *out = *static_cast<const kglVector4*>(params[index].value);
    return 1;
}
