// The non-recursive pre-order tree walk.
#include "scene/kglTreeWalker.h"

#include "scene/kglGroup.h"

namespace {

// The node as a group with children to enter, else null.
kglGroup* GroupWithChildren(kglNode* node)
{
    if (!node->IsGroup())
        return nullptr;
    auto* group = static_cast<kglGroup*>(node);
    return group->children.GetCount() ? group : nullptr;
}

}  // namespace

void kglTreeWalker::Start(kglNode* node)
{
    start = node;
    Restart();
}

void kglTreeWalker::Restart()
{
    current = start;
    groups.SetCount(0, 0);
    nextIndices.SetCount(0, 0);
    depth = -1;
}

kglNode* kglTreeWalker::Current()
{
    return current;
}

void kglTreeWalker::Push(kglGroup* group, uint32_t nextIndex)
{
    groups.Append(group);
    nextIndices.Append(nextIndex);
    depth++;
}

void kglTreeWalker::Pop()
{
    groups.RemoveLast();
    nextIndices.RemoveLast();
    depth--;
}

kglNode* kglTreeWalker::Next()
{
    if (!current)
        return nullptr;
    if (kglGroup* group = GroupWithChildren(current)) {
        Push(group, 1);
        return current = group->children[0];
    }
    while (depth >= 0) {
        kglGroup* group = groups[depth];
        uint32_t& k = nextIndices[depth];
        if (k < group->children.GetCount())
            return current = group->children[k++];
        Pop();
    }
    return current = nullptr;
}

void kglTreeWalker::StartAt(kglNode* node)
{
    Restart();
    // The nodes from the node up to a child of the start (or of the top), entered outermost first.
    kglFastMesh<kglNode*> path;
    for (kglNode* n = node; n && n != start && n->parent; n = n->parent)
        path.Append(n);
    for (uint32_t i = path.GetCount(); i-- > 0;) {
        auto* group = static_cast<kglGroup*>(path[i]->parent);
        Push(group, uint32_t(group->children.IndexOf(path[i], 0) + 1));
    }
    current = node;
}

void kglTreeWalker::Destroy()
{
    delete this;
}
