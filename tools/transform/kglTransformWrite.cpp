// Writing a transform back: into the placement of nodes (their geometry held in place when
// only the axes move), into control points of free leaves, of history objects and of objects
// under multi-object point editing, and the history and listeners told.
#include "scene/history/kglModelingServer.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglWorld.h"
#include "tools/transform/kglTransformDrag.h"
#include "tools/transform/kglTransformNodes.h"
#include "tools/transform/kglTransformTool.h"

namespace {

// The start values under the matrix, written as one block or through the addresses.
void SetTransformed(MatrixInfo& record, const kglMatrix44& m)
{
    if (record.pPointBlock && record.mshpPoints.GetCount() == record.mshPoints.GetCount()) {
        m.TransformPoints(record.mshPoints.ItemPtr(0), record.pPointBlock, record.mshPoints.GetCount());
        return;
    }
    for (uint32_t i = 0; i < record.mshpPoints.GetCount() && i < record.mshPoints.GetCount(); i++) {
        kglVector4 p = record.mshPoints[i];
        m.TransformPointsInPlace(&p, 1);
        *record.mshpPoints[i] = p;
    }
}

// Each child's local matrix is its start matrix with m applied after it.
void SetChildren(MatrixInfo& record, const kglMatrix44* m)
{
    kglNode* group = record.pnode;
    for (intptr_t i = 0, n = group->GetChildCount(); i < n && i < intptr_t(record.mshChildMatrices.GetCount()); i++) {
        kglMatrix44 child = record.mshChildMatrices[uint32_t(i)];
        if (m) {
            kglMatrix44 after = *m;
            after.PreMultiply(child);
            child = after;
        }
        group->GetChild(uint32_t(i))->matrix = child;
    }
}

// How many leaves ahead the points and the leaf's kernel are asked for; the leaf itself twice
// as far, so that its kernel's address has arrived.
constexpr uint32_t kPrefetchAhead = 6;

// How many leaves written one after another have their kernels marked together.
constexpr uint32_t kMarkBlock = 128;

// The cache lines holding the given fields, for writing.
template <class... Fields>
void PrefetchFields(const Fields*... fields)
{
    (__builtin_prefetch(fields, 1), ...);
}

// Before writing entry i: asks the processor early for the memory a later leaf's write
// touches (its start values, points, leaf and kernel), so scattered leaves arrive while
// earlier ones are written.
template <class Write>
void PrefetchWrites(const kglFastMesh<Write>& writes, uint32_t i)
{
    const uint32_t n = writes.GetCount();
    if (i + 2 * kPrefetchAhead < n)
        if (const kglLeaf* leaf = writes[i + 2 * kPrefetchAhead].leaf)
            PrefetchFields(&leaf->kernel, &leaf->instanceSource, &leaf->consumers);
    if (i + kPrefetchAhead >= n)
        return;
    const Write& near = writes[i + kPrefetchAhead];
    if (!near.start)
        return;
    if (const kglLeafKernel* kernel = near.leaf->ShownKernel())
        __builtin_prefetch(kernel);
    for (uint32_t p = 0; p < near.count; p += 2) {
        __builtin_prefetch(near.start + p);
        __builtin_prefetch(near.points + p, 1);
    }
}

// The kernels of leaves whose points were all written are told so, in runs their kind marks
// at once and by the message otherwise; then the tools using each leaf get the message.
void FinishLeaves(kglLeaf* const* leaves, uint32_t count, uint32_t message)
{
    kglLeafKernel* kernels[kMarkBlock];
    for (uint32_t i = 0; i < count; i++)
        kernels[i] = leaves[i]->ShownKernel();
    for (uint32_t i = 0; i < count;) {
        const uint32_t marked = kernels[i] ? kernels[i]->MarkAllPointsMoved(kernels + i, count - i) : 0;
        if (!marked)
            leaves[i]->SendKernel(LK_MSG_ALL_POINTS_MOVED);
        i += marked ? marked : 1;
    }
    for (uint32_t i = 0; i < count; i++)
        for (kglModelingTool* tool : leaves[i]->consumers)
            tool->Send(message, -1);
}

}  // namespace

void kglTransformTool::MoveLeafPoints(MatrixInfo& record, const kglMatrix44& change)
{
    SetTransformed(record, change);
    record.pleaf->SendKernel(LK_MSG_ALL_POINTS_MOVED);
}

bool kglTransformTool::MakeMovedWrites()
{
    if (!mshMovedWrites.SetCount(mshMoved.GetCount(), 1))
        return false;
    const kglMatrix44* lastGlobal = nullptr;
    for (uint32_t i = 0; i < mshMoved.GetCount(); i++) {
        const MatrixInfo& record = mshMoved[i];
        if (!record.mshpPoints.GetCount())
            continue;
        MovedWrite& write = mshMovedWrites[i];
        write.newSpace = !lastGlobal || !(*lastGlobal == record.mtxGlobal);
        lastGlobal = &record.mtxGlobal;
        if (!record.pPointBlock || record.mshpPoints.GetCount() != record.mshPoints.GetCount())
            continue;
        write.start = record.mshPoints.ItemPtr(0);
        write.points = record.pPointBlock;
        write.leaf = record.pleaf;
        write.count = record.mshPoints.GetCount();
    }
    return true;
}

void kglTransformTool::WriteMoved(const kglMatrix44& leafWorld, const kglMatrix44& objectWorld, bool leafPoints,
                                  uint32_t message)
{
    if (mshMovedWrites.GetCount() != mshMoved.GetCount() && !MakeMovedWrites())
        mshMovedWrites.Clear();
    const bool planned = mshMovedWrites.GetCount() == mshMoved.GetCount();
    kglNodeSpaces leafSpaces(leafWorld), objectSpaces(objectWorld);
    const kglMatrix44* leafChange = nullptr;
    kglLeaf* written[kMarkBlock];
    uint32_t pending = 0;
    for (uint32_t i = 0; i < mshMoved.GetCount(); i++) {
        const MovedWrite* write = planned ? mshMovedWrites.ItemPtr(i) : nullptr;
        if (write && leafPoints && write->start) {
            PrefetchWrites(mshMovedWrites, i);
            if (write->newSpace)
                leafChange = &leafSpaces.In(mshMoved[i].mtxGlobal, mshMoved[i].mtxGlobalInv);
            leafChange->TransformPoints(write->start, write->points, write->count);
            written[pending++] = write->leaf;
        } else if (MatrixInfo& record = mshMoved[i]; leafPoints && record.mshpPoints.GetCount()) {
            leafChange = &leafSpaces.In(record.mtxGlobal, record.mtxGlobalInv);
            SetTransformed(record, *leafChange);
            written[pending++] = record.pleaf;
        } else {
            // What a node's write sets off downstream sees every leaf before it finished.
            FinishLeaves(written, pending, message);
            pending = 0;
            WriteObject(record, objectSpaces.In(record.mtxGlobal, record.mtxGlobalInv), message);
            continue;
        }
        if (pending == kMarkBlock) {
            FinishLeaves(written, pending, message);
            pending = 0;
        }
    }
    FinishLeaves(written, pending, message);
}

void kglTransformTool::RestoreGeometry(MatrixInfo& record)
{
    if (record.pgroup)
        SetChildren(record, nullptr);
    else if (record.pleaf && !record.pleaf->producer)
        MoveLeafPoints(record, kglMatrix44());
}

void kglTransformTool::HoldGeometry(MatrixInfo& record, const kglMatrix44& change)
{
    kglMatrix44 inverse;
    if (!change.Invert(inverse))
        return;
    if (record.pgroup) {
        SetChildren(record, &inverse);
    } else if (record.pleaf && !record.pleaf->producer) {
        MoveLeafPoints(record, inverse);
    }
}

void kglTransformTool::WriteObject(MatrixInfo& record, const kglMatrix44& change, uint32_t message)
{
    // Made in a local and stored once: the target is a node's cold memory.
    kglMatrix44 placed = record.mtxLocal;
    placed.PreMultiply(change);
    *record.pmtxTarget = placed;
    if (kglChoiceOption(settings.axesOnly, 2) == AXES_ONLY)
        HoldGeometry(record, change);
    if (message == MT_MSG_CHANGED) {
        if (record.pleaf && record.pleaf->SendKernel(LK_MSG_GET_CLASS) == LEAF_CLASS_LIGHT && server)
            server->MaterialParamsChanged(0);
        if (record.pFollowTool)
            record.pFollowTool->Send(MT_MSG_CHANGED, -1);
    }
    if (kglWorld* world = server ? server->GetWorld() : nullptr)
        world->NotifyAnimatedTools(2, record.pnode);
    // A leaf no tool uses has nothing downstream to tell.
    if (record.pgroup || record.pleaf->consumers.GetCount())
        kglPropagateTransform(record.pnode, message);
}

void kglTransformTool::SetPoint(PointInfo& record, uint32_t index, const kglVector4& value)
{
    kglLeaf* leaf = record.pleaf;
    if (leaf->producer && multiEdit) {
        if (index >= record.mshPointData.GetCount())
            return;
        kglPointOffset offset = record.mshPointData[index];
        offset.vOffset = value - *record.mshpPoints[index];
        leaf->SendKernel(LK_MSG_SET_OFFSET, &offset);
        return;
    }
    kglVector4 p = value;
    p.w = record.mshpPoints[index]->w;
    *record.mshpPoints[index] = p;
}

void kglTransformTool::PointsWritten(PointInfo& record, uint32_t message)
{
    kglLeaf* leaf = record.pleaf;
    if (leaf->producer && !multiEdit) {
        if (!record.mshParamIndices.GetCount())
            leaf->producer->Send(message, -1);
        for (uint32_t index : record.mshParamIndices)
            leaf->producer->Send(message, index);
    } else {
        leaf->SendKernel(LK_MSG_POINTS_MOVED);
    }
    for (uint32_t i = 0; i < leaf->consumers.GetCount(); i++)
        leaf->consumers[i]->Send(message, -1);
}

void kglTransformTool::WritePoints(PointInfo& record, const kglMatrix44& change, uint32_t message)
{
    for (uint32_t i = 0; i < record.mshpPoints.GetCount() && i < record.mshPoints.GetCount(); i++) {
        kglVector4 p = record.mshPoints[i];
        change.TransformPointsInPlace(&p, 1);
        SetPoint(record, i, p);
    }
    PointsWritten(record, message);
}
