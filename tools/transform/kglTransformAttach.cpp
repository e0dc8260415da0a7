// Attach and End of the transform tools: the selection turned into the records of what moves,
// every point access opened on the way closed again on every path.
#include "scene/history/kglMTParameter.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglGroup.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglWorld.h"
#include "tools/transform/kglTransformNodes.h"
#include "tools/transform/kglTransformTool.h"

namespace {

// The matrices of a node at start; false for a singular placement, which no transform can
// be written through.
bool StartMatrices(kglNode* node, kglMatrix44& global, kglMatrix44& inverse)
{
    node->GetGlobalMatrix(&global, 1);
    return global.Invert(inverse) != 0;
}

// Copies the values behind the addresses; false when an append fails.
bool CopyValues(const kglFastMesh<kglVector4*>& addresses, kglFastMesh<kglVector4>& values)
{
    for (kglVector4* p : addresses)
        if (!values.Append(*p))
            return false;
    return true;
}

// The first address when the addresses are one block of consecutive points, else null.
kglVector4* PointBlock(const kglFastMesh<kglVector4*>& addresses)
{
    // Example: addresses p, p+1, p+2 give p; any gap or reordering, or an empty list, gives null.
    if (!addresses.GetCount())
        return nullptr;
    for (uint32_t i = 1; i < addresses.GetCount(); i++)
        if (addresses[i] != addresses[0] + i)
            return nullptr;
    return addresses[0];
}

// Closes the access a point record holds.
void ClosePoints(PointInfo& record, int32_t multiEdit)
{
    // Mirrors the branch AttachPoints took when opening the access: producer leaves outside
    // multi-edit are told their points were edited, the rest release the kernel's selection.
    if (record.pleaf->producer && !multiEdit)
        record.pleaf->producer->Send(MT_MSG_POINTS_EDITED);
    else
        record.pleaf->SendKernel(LK_MSG_RELEASE_SELECTED);
}

// Closes the access a moved leaf holds.
void CloseObject(MatrixInfo& record)
{
    // Records without a leaf hold nothing open; FillRecord clears the leaf after releasing a
    // failed copy.
    if (!record.pleaf)
        return;
    // Producer leaves are told they moved; free leaves release the full point access FillRecord
    // opened.
    if (record.pleaf->producer)
        record.pleaf->producer->Send(MT_MSG_OBJECT_MOVED);
    else
        record.pleaf->SendKernel(LK_MSG_RELEASE_ALL_POINTS);
}

}  // namespace

void kglTransformTool::MeetProducer(kglLeaf* leaf)
{
    kglModelingTool* tool = leaf->producer;
    // Each producer leaf is told a transform begins only once, through notifiedLeaves; notify is
    // set once any producer accepts.
    if (notifiedLeaves.Find(leaf, 0) < 0 && notifiedLeaves.Append(leaf) &&
        tool->Send(MT_MSG_TRANSFORM_BEGIN, static_cast<kglModelingTool*>(this)))
        notify = 1;
    // Once the tool frame is chosen later producers are not asked, so the first producer that
    // supplies a handle frame sets toolFrame.
    if (kglChoiceOption(settings.frame, 5) == FRAME_TOOL)
        return;
    if (tool->Send(MT_MSG_HANDLE_FRAME, &toolFrame)) {
        kglSelectChoiceOption(settings.frame, 5, FRAME_TOOL);
        settings.frameItemStates[FRAME_TOOL - 1] = 1;
    }
}

bool kglTransformTool::AttachPoints(const kglFastMesh<kglNode*>& selection)
{
    uint32_t pointCount = 0;
    for (kglNode* node : selection) {
        // Groups are skipped in point mode, and singular leaves too; the first leaf kept gives
        // firstObject and its local matrix.
        if (node->IsGroup())
            continue;
        auto* leaf = static_cast<kglLeaf*>(node);
        kglMatrix44 global, inverse;
        if (!StartMatrices(leaf, global, inverse))
            continue;
        if (!firstObject) {
            firstObject = leaf;
            firstLocal = leaf->matrix;
        }
        if (leaf->producer)
            MeetProducer(leaf);
        PointInfo* record = mshPointInfo.Grow(1, 0);
        // A false return leaves the records opened so far in mshPointInfo; Attach closes them
        // through ReleaseRecords.
        if (!record)
            return false;
        record->pleaf = leaf;
        record->mtxGlobal = global;
        record->mtxGlobalInv = inverse;
        // History leaves outside multi-edit are edited through their producer: the parameter
        // indices it edits (cleared when it refuses) and its selected points.
        if (leaf->producer && !multiEdit) {
            if (!leaf->producer->Send(MT_MSG_EDIT_PARAMS, &record->mshParamIndices))
                record->mshParamIndices.Clear();
            leaf->producer->Send(MT_MSG_COLLECT_SELECTED_POINTS, &record->mshpPoints, &record->mshDirections);
            if (!CopyValues(record->mshpPoints, record->mshPoints))
                return false;
        } else {
            leaf->SendKernel(LK_MSG_GET_SELECTED, &record->mshpPoints, &record->mshDirections);
            // In multi-edit a producer leaf's kernel also hands per-point offsets, added below to
            // the copied values where an offset exists for that index.
            if (leaf->producer)
                leaf->SendKernel(LK_MSG_GET_SELECTED_OFFSETS, &record->mshPointData);
            if (!CopyValues(record->mshpPoints, record->mshPoints))
                return false;
            for (uint32_t i = 0; leaf->producer && i < record->mshPoints.GetCount(); i++)
                if (i < record->mshPointData.GetCount())
                    record->mshPoints[i] += record->mshPointData[i].vOffset;
        }
        pointCount += record->mshPoints.GetCount();
    }
    return pointCount > 0;
}

bool kglTransformTool::FillRecord(MatrixInfo& record, kglNode* node)
{
    // Callers read a null pnode after a failure as the singular case and skip the node instead of
    // aborting.
    if (!StartMatrices(node, record.mtxGlobal, record.mtxGlobalInv))
        return false;
    kglWorld* world = server->GetWorld();
    // In animation mode the animation matrix is the one written; mtxLocal keeps its start value.
    record.pmtxTarget = world && world->GetAnimationMode() ? &node->animMatrix : &node->matrix;
    record.mtxLocal = *record.pmtxTarget;
    record.pnode = node;
    if (node->IsGroup()) {
        record.pgroup = static_cast<kglGroup*>(node);
        for (intptr_t i = 0, n = node->GetChildCount(); i < n; i++)
            if (!record.mshChildMatrices.Append(node->GetChild(uint32_t(i))->matrix))
                return false;
        return true;
    }
    auto* leaf = static_cast<kglLeaf*>(node);
    record.pleaf = leaf;
    // Producer leaves open no points here; historyMet switches AttachObjects to moving the leaves
    // beneath the selection.
    if (leaf->producer) {
        MeetProducer(leaf);
        historyMet = 1;
        return true;
    }
    leaf->SendKernel(LK_MSG_GET_ALL_POINTS, &record.mshpPoints);
    // Free leaves open all their points and keep start copies; pPointBlock is set when the
    // addresses form one run.
    if (CopyValues(record.mshpPoints, record.mshPoints)) {
        record.pPointBlock = PointBlock(record.mshpPoints);
        return true;
    }
    // A failed copy releases the access again; pnode stays set, so the caller aborts rather than
    // skipping.
    leaf->SendKernel(LK_MSG_RELEASE_ALL_POINTS);
    record.mshpPoints.Clear();
    record.pleaf = nullptr;  // nothing left open for End
    return false;
}

bool kglTransformTool::AttachObjects(const kglFastMesh<kglNode*>& selection)
{
    kglFastMesh<kglNode*> nodes;
    if (!nodes.Assign(selection))
        return false;
    kglFilterTransformSelection(nodes);
    if (!mshSelected.Reserve(nodes.GetCount(), 0))
        return false;
    for (kglNode* node : nodes) {
        MatrixInfo* record = mshSelected.Grow(1, 0);
        if (!record)
            return false;
        // Singular nodes are dropped and the loop goes on; any other failure aborts, with
        // ReleaseRecords closing what was opened.
        if (!FillRecord(*record, node)) {
            bool singular = record->pnode == nullptr;
            mshSelected.RemoveLast();
            if (!singular)
                return false;
        }
    }
    if (!mshSelected.GetCount()) {
        NothingToMove();
        return false;
    }
    firstObject = mshSelected[0].pnode;
    firstLocal = mshSelected[0].mtxLocal;
    if (!historyMet)
        return mshMoved.Assign(mshSelected) != 0;
    // The leaves that really move stand in for the selection; the selected free leaves' point
    // accesses are not needed then.
    for (MatrixInfo& record : mshSelected)
        if (record.pleaf && !record.pleaf->producer) {
            record.pleaf->SendKernel(LK_MSG_RELEASE_ALL_POINTS);
            record.mshpPoints.Clear();
        }
    kglFastMesh<kglNode*> leaves;
    for (const MatrixInfo& record : mshSelected)
        if (!kglCollectTransformLeaves(record.pnode, leaves))
            return false;
    kglRemoveDuplicateNodes(leaves);
    if (!mshMoved.Reserve(leaves.GetCount(), 0))
        return false;
    for (kglNode* node : leaves) {
        MatrixInfo* record = mshMoved.Grow(1, 0);
        if (!record)
            return false;
        if (!FillRecord(*record, node)) {
            bool singular = record->pnode == nullptr;
            mshMoved.RemoveLast();
            if (!singular)
                return false;
            continue;
        }
        kglModelingTool* tool = record->pleaf ? record->pleaf->producer : nullptr;
        // A producer that answers that its points can move is recorded to follow the transform.
        if (tool && tool->Send(MT_MSG_POINTS_MOVABLE))
            record->pFollowTool = tool;
    }
    return mshMoved.GetCount() > 0;
}

intptr_t kglTransformTool::Attach(kglModelingServer* given, intptr_t second)
{
    server = given;
    attachArgument = second;
    if (!server)
        return 0;
    // Component mode chooses point records over object records; point editing decides how producer
    // leaves are opened and closed.
    pointMode = server->IsComponentMode() != 0;
    multiEdit = server->IsPointEditing() != 0;
    notifiedLeaves.Clear();
    notify = 0;
    dragging = 0;
    dragMode = kglHandleNone;
    dimmed = 0;
    historyMet = 0;
    firstObject = nullptr;
    if (!reattaching)
        ResetChoices();
    // The tool-frame item stays off until a producer supplies a frame in MeetProducer.
    settings.frameItemStates[FRAME_TOOL - 1] = 0;
    kglFastMesh<kglNode*>* selection = server->GetSelection();
    if (!selection || !selection->GetCount())
        return 0;
    // On failure every access opened so far is closed and each notified producer is told the
    // transform ended.
    if (!(pointMode ? AttachPoints(*selection) : AttachObjects(*selection))) {
        ReleaseRecords();
        EndNotifications();
        return 0;
    }
    running = 1;
    Attached();
    ComputePivot();
    applying = 0;
    // The first change message, with index -1, runs with applying cleared; applying is set only
    // after it returns.
    MessageProc(MT_MSG_CHANGED, -1, 0);
    applying = 1;
    return 1;
}

void kglTransformTool::ReleaseRecords()
{
    for (PointInfo& record : mshPointInfo)
        ClosePoints(record, multiEdit);
    mshPointInfo.Clear();
    for (MatrixInfo& record : mshMoved)
        CloseObject(record);
    // After a failed Attach the selected records may hold accesses not yet copied into mshMoved.
    if (!mshMoved.GetCount())
        for (MatrixInfo& record : mshSelected)
            CloseObject(record);
    mshMoved.Clear();
    mshMovedWrites.Clear();
    mshSelected.Clear();
}

void kglTransformTool::EndNotifications()
{
    // Only leaves that still have a producer are told; the list is emptied either way.
    for (kglLeaf* leaf : notifiedLeaves)
        if (leaf->producer)
            leaf->producer->Send(MT_MSG_TRANSFORM_END, static_cast<kglModelingTool*>(this));
    notifiedLeaves.Clear();
    notify = 0;
}

intptr_t kglTransformTool::End()
{
    if (server)
        server->EnableObjectPicking(1);
    // Clearing running first makes a second End return at once without releasing twice.
    if (!running)
        return 1;
    running = 0;
    ReleaseRecords();
    // The reference parameter's value survives a reattach and is cleared only on a real end.
    if (!reattaching)
        settings.params[settings.referenceParam].value = nullptr;
    EndNotifications();
    return 1;
}
