// Writing a transform back: into the placement of nodes (their geometry held in place when
// only the axes move), into control points of free leaves, of history objects and of objects
// under multi-object point editing, and the history and listeners told.
#include "scene/history/kglModelingServer.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglWorld.h"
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

// How many records ahead the points and the leaf's kernel are asked for; the leaf twice and
// the record three times as far, each stage reading addresses the one before brought in.
constexpr uint32_t kPrefetchAhead = 4;

// The cache lines holding the given fields, for writing.
template <class... Fields>
void PrefetchFields(const Fields*... fields)
{
    (__builtin_prefetch(fields, 1), ...);
}

}  // namespace

void kglTransformTool::PrefetchRecords(const kglSafeMesh<MatrixInfo>& records, uint32_t i)
{
    const uint32_t n = records.GetCount();
    if (i + 3 * kPrefetchAhead < n) {
        const MatrixInfo& far = records[i + 3 * kPrefetchAhead];
        PrefetchFields(&far.mtxGlobal, &far.mtxGlobal.m[8], &far.pleaf, &far.pPointBlock);
    }
    if (i + 2 * kPrefetchAhead < n)
        if (const kglLeaf* leaf = records[i + 2 * kPrefetchAhead].pleaf)
            PrefetchFields(&leaf->kernel, &leaf->instanceSource, &leaf->leafFlags, &leaf->consumers, &leaf->cached,
                           &leaf->world);
    if (i + kPrefetchAhead >= n)
        return;
    const MatrixInfo& near = records[i + kPrefetchAhead];
    if (near.pleaf && near.pleaf->kernel)
        __builtin_prefetch(near.pleaf->kernel);
    if (near.pPointBlock)
        for (uint32_t p = 0; p < near.mshPoints.GetCount(); p += 2) {
            __builtin_prefetch(near.mshPoints.ItemPtr(p));
            __builtin_prefetch(near.pPointBlock + p, 1);
        }
}

void kglTransformTool::MoveLeafPoints(MatrixInfo& record, const kglMatrix44& change)
{
    SetTransformed(record, change);
    record.pleaf->SendKernel(LK_MSG_ALL_POINTS_MOVED);
}

void kglTransformTool::WriteLeafPoints(MatrixInfo& record, const kglMatrix44& change, uint32_t message)
{
    MoveLeafPoints(record, change);
    kglLeaf* leaf = record.pleaf;
    for (uint32_t i = 0; i < leaf->consumers.GetCount(); i++)
        leaf->consumers[i]->Send(message, -1);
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
