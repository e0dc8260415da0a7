// The world's side of snapping: the candidates collected from the scene and their screen
// positions for one view.
#include "scene/kglWorld.h"

#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/history/kglMTMessage.h"
#include "scene/history/kglModelingTool.h"
#include "scene/kglNode.h"

#include <memory>
#include <new>

namespace {

// Projects the world points through the view, all at once when a scratch array can be had,
// else one by one; each result goes to store(index, window point).
template <class Store>
void ProjectCandidates(const kglLX_ViewXform& xform, const kglFastMesh<kglVector4>& points, Store store)
{
    uint32_t n = points.GetCount();
    std::unique_ptr<kglVector4[]> scratch(new (std::nothrow) kglVector4[n ? n : 1]);
    if (scratch) {
        xform.ProjectPoints(points.GetItems(), scratch.get(), n);
        for (uint32_t i = 0; i < n; i++) store(i, scratch[i]);
        return;
    }
    for (uint32_t i = 0; i < n; i++) {
        kglVector4 p;
        xform.ProjectPoints(points.ItemPtr(i), &p, 1);
        store(i, p);
    }
}

// A leaf that offers candidates: shown, not ghosted, not consumed, not on a hidden layer.
bool OffersSnapCandidates(kglLeaf* leaf)
{
    if (leaf->leafFlags & (LEAF_FLAG_HIDDEN | LEAF_FLAG_GHOSTED | LEAF_FLAG_CONSUMED)) return false;
    return !(leaf->layer && leaf->layer->hidden == 1);
}

// Asks the leaf's kernel and then its producing tool to append to the list; the points they
// added go through the matrix when one is given. Counted from the list, not from the answers.
void CollectFromLeaf(kglLeaf* leaf, uint32_t kernelMessage, uint32_t toolMessage, kglFastMesh<kglVector4>& list,
                     const kglMatrix44* m)
{
    uint32_t first = list.GetCount();
    leaf->SendKernel(kernelMessage, &list);
    if (leaf->producer) leaf->producer->Send(toolMessage, &list);
    if (m) m->TransformPointsInPlace(list.ItemPtr(first), list.GetCount() - first);
}

int32_t CollectSnapCandidates(kglNode* node, void* data)
{
    kglSnap& snap = *static_cast<kglSnap*>(data);
    kglMatrix44 global;
    node->GetGlobalMatrix(&global, 0);
    if (snap.flags & SNAP_OBJECT_POINTS) {
        kglVector4 origin{0, 0, 0, 1};
        global.TransformPointsInPlace(&origin, 1);
        snap.points.Append(origin);
    }
    if (node->IsGroup()) return 1;
    auto* leaf = dynamic_cast<kglLeaf*>(node);
    if (!leaf || !OffersSnapCandidates(leaf)) return 1;

    if (snap.flags & SNAP_OBJECT_POINTS)
        CollectFromLeaf(leaf, LK_MSG_ENUM_POINTS, MT_MSG_SNAP_POINTS, snap.points, &global);
    else if (snap.flags & SNAP_FURTHER_POINTS)
        CollectFromLeaf(leaf, LK_MSG_SNAP_POINTS_2, MT_MSG_SNAP_POINTS_2, snap.points, &global);
    if (snap.flags & SNAP_SPECIAL_POINTS) {
        uint32_t first = snap.points.GetCount();
        CollectFromLeaf(leaf, LK_MSG_SNAP_SPECIAL, MT_MSG_SNAP_POINTS_3, snap.points, nullptr);
        kglBBox box;
        leaf->Send(NODE_MSG_BOUNDING_BOX, &box);
        snap.points.Append(box.GetCenter());
        global.TransformPointsInPlace(snap.points.ItemPtr(first), snap.points.GetCount() - first);
    }
    if (snap.flags & SNAP_SEGMENTS)
        CollectFromLeaf(leaf, LK_MSG_SNAP_SEGMENTS, MT_MSG_SNAP_CURVES, snap.segments, nullptr);
    return 1;
}

}  // namespace

int32_t kglWorld::UpdateSnapCandidates()
{
    snap.points.Clear();
    snap.screenPoints.Clear();
    snap.segments.Clear();
    snap.screenSegments.Clear();
    ForEachNode(nullptr, CollectSnapCandidates, &snap);
    return 1;
}

int32_t kglWorld::ProjectSnapCandidates(const kglLX_ViewXform& xform)
{
    int32_t result = 1;
    if (snap.screenPoints.SetCount(snap.points.GetCount(), 0)) {
        ProjectCandidates(xform, snap.points, [&](uint32_t i, const kglVector4& p) {
            snap.screenPoints[i] = {kglSnapPixel(p.x), kglSnapPixel(p.y)};
        });
    } else {
        snap.screenPoints.Clear();
        result = 0;
    }
    if (snap.screenSegments.SetCount(snap.segments.GetCount(), 0)) {
        ProjectCandidates(xform, snap.segments, [&](uint32_t i, const kglVector4& p) {
            snap.screenSegments[i] = {p.x, p.y};
        });
    } else {
        snap.screenSegments.Clear();
        result = 0;
    }
    return result;
}
