// Whole-tree work of the world: walks and look-ups, leaf invalidation, tools by id and by file
// number, and the boxes of nodes and of the scene.
#include "scene/kglWorld.h"

#include "scene/kglGroup.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/history/kglMTMessage.h"
#include "scene/history/kglModelingTool.h"

#include <cmath>
#include <typeinfo>
#include <vector>

// A group of the scene's own class, whose children a walk reads directly; groups of other
// classes are asked through their messages.
static kglGroup* PlainGroup(kglNode* node)
{
    // Only an object whose exact class is kglGroup counts, so a subclass of kglGroup is read
    // through GetChildCount and GetChild like any other group.
    return typeid(*node) == typeid(kglGroup) ? static_cast<kglGroup*>(node) : nullptr;
}

// A leaf of the scene's own class answers without a message too.
static bool IsGroupNode(kglNode* node)
{
    // An exact kglLeaf gives false without a virtual call, an exact kglGroup gives true, and any
    // other class answers through its own IsGroup.
    return typeid(*node) == typeid(kglLeaf) ? false : PlainGroup(node) || node->IsGroup();
}

// Pre-order without recursion, so that deep trees cannot exhaust the stack; each group's child
// count is asked again after every child, as the call-back may change the tree. 0 as soon as
// the call-back answers 0.
static int32_t WalkSubtree(kglNode* start, kglWorldNodeProc proc, void* data)
{
    // A null start counts as a finished walk, so the callers that pass a node straight through do
    // nothing on null.
    if (!start)
        return 1;
    if (!proc(start, data))
        return 0;
    struct Level
    {
        kglNode* group;
        kglGroup* plain;
        uint32_t next;

        // The count is read again on every test, so a call-back that removed children ends this
        // level early rather than reading past the end.
        bool Done() const { return next >= (plain ? plain->children.GetCount() : uint32_t(group->GetChildCount())); }
        kglNode* NextChild() { return plain ? plain->children[next++] : group->GetChild(next++); }
    };
    std::vector<Level> stack;
    if (IsGroupNode(start))
        stack.push_back({start, PlainGroup(start), 0});
    while (!stack.empty()) {
        Level& top = stack.back();
        if (top.Done()) {
            stack.pop_back();
            continue;
        }
        kglNode* child = top.NextChild();
        // A null child is skipped; next has already moved past it.
        if (!child)
            continue;
        if (!proc(child, data))
            return 0;
        // A group is pushed only after its call-back returned, so children that the call-back
        // added to it are walked too.
        if (IsGroupNode(child))
            stack.push_back({child, PlainGroup(child), 0});
    }
    return 1;
}

intptr_t kglWorld::ForEachNode(kglNode* start, kglWorldNodeProc proc, void* data)
{
    // A null start walks the whole tree from the root.
    if (!start)
        start = root;
    // With no call-back the start node comes back as an integer: ForEachNode(nullptr, nullptr,
    // data) gives the root's address.
    if (!proc)
        return reinterpret_cast<intptr_t>(start);
    return WalkSubtree(start, proc, data);
}

kglLeaf* kglWorld::FindFirstLeaf(kglNode* node)
{
    // Only first children are followed: a group whose first child is an empty group gives null,
    // even when later children hold leaves.
    while (node && node->IsGroup())
        node = node->GetChildCount() ? node->GetChild(0) : nullptr;
    return dynamic_cast<kglLeaf*>(node);
}

namespace {
struct IdSearch
{
    int32_t id;
    kglNode* found;
};

int32_t MatchId(kglNode* node, void* data)
{
    auto* search = static_cast<IdSearch*>(data);
    // Answering 0 on a match stops the walk, so the first node in pre-order from start wins.
    if (node->nodeId != search->id)
        return 1;
    search->found = node;
    return 0;
}

int32_t ClearId(kglNode* node, void*)
{
    node->nodeId = 0;
    return 1;
}

int32_t TellUnproduced(kglNode* node, void*)
{
    auto* leaf = dynamic_cast<kglLeaf*>(node);
    // Only leaves that no tool produced are told.
    if (leaf && !leaf->producer)
        leaf->SendKernel(LK_MSG_UNPRODUCED, 0, 0);
    return 1;
}

int32_t CountLeaf(kglNode* node, void* data)
{
    if (dynamic_cast<kglLeaf*>(node))
        ++*static_cast<int32_t*>(data);
    return 1;
}

int32_t Invalidate(kglNode* node, void* data)
{
    // The value travels through data by address because the call-back takes only a void pointer.
    if (auto* leaf = dynamic_cast<kglLeaf*>(node))
        leaf->SendKernel(LK_MSG_INVALIDATE, 0, *static_cast<intptr_t*>(data));
    return 1;
}
}  // namespace

kglNode* kglWorld::FindNodeById(int32_t id, kglNode* start)
{
    // Id 0 is never searched for, since ClearNodeIds sets every node's id to 0.
    if (id == 0)
        return nullptr;
    IdSearch search{id, nullptr};
    ForEachNode(start, MatchId, &search);
    return search.found;
}

void kglWorld::ClearNodeIds()
{
    ForEachNode(nullptr, ClearId, nullptr);
}

void kglWorld::NotifyUnproducedLeaves()
{
    ForEachNode(nullptr, TellUnproduced, nullptr);
}

int32_t kglWorld::IsInWorld(kglNode* node)
{
    // Climbs the parents until the root is met; a node in a detached tree gives 0.
    for (; node; node = node->GetParent())
        if (node == root)
            return 1;
    return 0;
}

void kglInvalidateLeaves(kglNode* node, intptr_t value)
{
    WalkSubtree(node, Invalidate, &value);
}

void kglWorld::InvalidateAllLeaves()
{
    kglInvalidateLeaves(root, LK_INVALIDATE_PRESETS);
}

void kglWorld::ClearChangedMarks()
{
    ForEachNode(nullptr, [](kglNode* node, void*) -> int32_t {
        // Every node that is not a group is taken for a kglLeaf here, without the checked cast the
        // other walks use.
        if (!node->IsGroup())
            static_cast<kglLeaf*>(node)->leafFlags &= ~LEAF_FLAG_CHANGED;
        return 1;
    }, nullptr);
}

void kglWorld::InvalidateSubtree(kglNode* node)
{
    // Unlike InvalidateLeaves, a null node does nothing here rather than meaning the root.
    kglInvalidateLeaves(node, LK_INVALIDATE_PRESETS);
}

void kglWorld::InvalidateLeaves(kglNode* node)
{
    kglInvalidateLeaves(node ? node : root, LK_INVALIDATE_ALL);
}

void kglWorld::InvalidateForCurvatureDisplay(kglNode* node)
{
    kglInvalidateLeaves(node, LK_INVALIDATE_CURVATURE_DISPLAY);
}

void kglWorld::InvalidateForCurvaturePlot(kglNode* node)
{
    kglInvalidateLeaves(node, LK_INVALIDATE_CURVATURE_PLOT);
}

void kglWorld::InvalidateLeavesFrom(kglNode* node)
{
    kglInvalidateLeaves(node ? node : root, LK_INVALIDATE_SETTINGS);
}

void kglWorld::CountLeaves(kglNode* node, int32_t* count)
{
    // The count is added to, not reset: the caller sets it to 0 first.
    WalkSubtree(node, CountLeaf, count);
}

// ---------------------------------------------------------------------------------------------
// Tools

static int32_t FindById(const kglFastMesh<kglModelingTool*>& tools, int32_t id)
{
    for (uint32_t i = 0; i < tools.GetCount(); i++)
        if (tools[i]->MessageProc(MT_MSG_TOOL_ID, 0, 0) == id)
            return int32_t(i);
    return -1;
}

static kglModelingTool* FindBySequence(const kglFastMesh<kglModelingTool*>& tools, int32_t n)
{
    // The first tool with that sequence number wins; FindToolByIndex searches the history and
    // FindEditingToolByIndex the editing tools.
    for (kglModelingTool* tool : tools)
        if (tool->sequenceNumber == n)
            return tool;
    return nullptr;
}

kglModelingTool* kglWorld::FindToolById(int32_t id)
{
    int32_t i = FindById(editingTools, id);
    return i >= 0 ? editingTools[uint32_t(i)] : nullptr;
}

int32_t kglWorld::FindEditingToolIndexById(int32_t id)
{
    return FindById(editingTools, id);
}

kglModelingTool* kglWorld::FindToolByIndex(int32_t n)
{
    return FindBySequence(history, n);
}

kglModelingTool* kglWorld::FindEditingToolByIndex(int32_t n)
{
    return FindBySequence(editingTools, n);
}

// ---------------------------------------------------------------------------------------------
// Boxes

// A box reaching beyond this on any axis (an empty box too) counts as the origin: such extents
// come from broken geometry and would wreck every view fitted to them.
static void LimitBox(kglBBox* box)
{
    const kglVector4& a = box->vMin;
    const kglVector4& b = box->vMax;
    const double limit = 1e6;
    // A minimum x of -2e6, for example, turns the whole box into the single point at the origin.
    if (std::fabs(a.x) > limit || std::fabs(a.y) > limit || std::fabs(a.z) > limit || std::fabs(b.x) > limit ||
        std::fabs(b.y) > limit || std::fabs(b.z) > limit)
        box->Set({0, 0, 0, 1}, {0, 0, 0, 1});
}

// Hidden leaves and the inputs a tool consumed count only while selected.
static bool LeftOutOfBox(const kglLeaf& leaf)
{
    return (leaf.leafFlags & (LEAF_FLAG_HIDDEN | LEAF_FLAG_CONSUMED)) && !(leaf.flags & NODE_FLAG_SELECTED);
}

void kglWorld::ComputeNodeBox(kglNode* node, uint32_t flags, kglBBox* box, const kglMatrix44& m)
{
    if (!node)
        return;
    kglMatrix44 local = m;
    // The node's own matrix goes on after the parent's, so each leaf is measured with every
    // transform from the root down.
    local.PreMultiply(node->matrix);
    // The animation matrix counts only in animation mode, after the node's own matrix.
    if (animationMode)
        local.PreMultiply(node->animMatrix);
    if (node->IsGroup()) {
        for (uint32_t i = 0; i < uint32_t(node->GetChildCount()); i++) {
            kglBBox child;
            ComputeNodeBox(node->GetChild(i), flags, &child, local);
            box->Union(child);
        }
    } else if (auto* leaf = dynamic_cast<kglLeaf*>(node)) {
        // Flag bit 1 leaves out hidden and consumed leaves that are not selected; without it every
        // leaf counts.
        if (!(flags & 1) || !LeftOutOfBox(*leaf))
            leaf->SendKernel(LK_MSG_BOUNDING_BOX, box, &local);
    }
    // The limit is applied at each level, so one broken child is cut down before it is joined into
    // its parent's box.
    LimitBox(box);
}

kglBBox* kglWorld::GetBoundingBox(kglBBox* box, uint32_t flags)
{
    box->Reset();
    ComputeNodeBox(root, flags, box, kglMatrix44());
    // A box with no extent, such as an empty scene's, becomes the cube from -10 to 10 on each
    // axis.
    if (box->GetDiagonal() == 0)
        box->Set({-10, -10, -10, 1}, {10, 10, 10, 1});
    // Flag bit 2 measures without replacing the cached scene box.
    if (!(flags & 0x2))
        boundingBoxCache = *box;
    return box;
}

void kglWorld::AddNodeBox(kglNode* node, int32_t mode, kglBBox* box, const kglMatrix44& m)
{
    // Unlike ComputeNodeBox, no animation matrix is applied here, and hidden or consumed
    // unselected leaves are always left out.
    kglMatrix44 local = m;
    local.PreMultiply(node->matrix);
    if (node->IsGroup()) {
        for (uint32_t i = 0; i < uint32_t(node->GetChildCount()); i++)
            if (kglNode* child = node->GetChild(i))
                AddNodeBox(child, mode, box, local);
        return;
    }
    auto* leaf = dynamic_cast<kglLeaf*>(node);
    if (!leaf || LeftOutOfBox(*leaf))
        return;
    // An empty kind filter admits every kind; otherwise only leaves of a listed kind count.
    if (kindFilter.GetCount() && kindFilter.IndexOf(uint32_t(leaf->kindId), 0) < 0)
        return;
    switch (mode) {
    case NODE_BOX_KERNEL: leaf->SendKernel(LK_MSG_BOUNDING_BOX, box, &local); break;
    case NODE_BOX_POINTS: {
        // The kinds hand out the addresses of their selected points, not copies.
        kglFastMesh<kglVector4*> points;
        leaf->SendKernel(LK_MSG_GET_SELECTED, &points);
        for (kglVector4* p : points) {
            // The point is copied before it is transformed, so the kind's own point is left as it
            // was.
            kglVector4 q = *p;
            local.TransformPointsInPlace(&q, 1);
            box->AddPoint(q);
        }
        // The addresses are handed back to the kind once they have been read.
        leaf->SendKernel(LK_MSG_RELEASE_SELECTED, &points);
        break;
    }
    case NODE_BOX_TIGHT: leaf->SendKernel(LK_MSG_TIGHT_BOX, box, &local); break;
    default: break;
    }
}

void kglWorld::GetNodeBoundingBox(kglNode* node, int32_t mode, kglBBox* box)
{
    box->Reset();
    if (!node)
        return;
    kglMatrix44 m;
    // The parent's global matrix puts the box in world coordinates, and AddNodeBox adds the node's
    // own matrix; a node without a parent starts from the identity.
    if (kglNode* parent = node->GetParent())
        parent->GetGlobalMatrix(&m, 0);
    AddNodeBox(node, mode, box, m);
}
