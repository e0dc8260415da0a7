// A pre-order walk over a node's subtree without recursion: a group comes before its children,
// children in list order, and the walk never leaves the start node's subtree. The tree must not
// change while a walk is in progress.
#pragma once

#include <cstdint>

#include "core/kglFastMesh.h"

class kglNode;
class kglGroup;

class kglTreeWalker final {
public:
    // Starts a walk at the node, which is also the current node.
    virtual void Start(kglNode* node);
    // Back to the start node.
    virtual void Restart();
    virtual kglNode* Current();
    // The next node of the walk, null at its end (and before any Start).
    virtual kglNode* Next();
    // Continues from the node as if the walk from the start had just reached it.
    virtual void StartAt(kglNode* node);
    // Frees a walker made by the object factory.
    virtual void Destroy();

private:
    void Push(kglGroup* group, uint32_t nextIndex);
    void Pop();

    kglNode* start = nullptr;
    kglNode* current = nullptr;
    kglFastMesh<kglGroup*> groups;      // entered groups, outermost first
    kglFastMesh<uint32_t> nextIndices;  // for each, the index of its next child to visit
    int32_t depth = -1;                 // index of the innermost entered group
};
