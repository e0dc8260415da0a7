// Which nodes a transform tool moves: the leaves standing for a node (history results give way
// to their inputs), duplicates and detached nodes taken out, the selection filters, and the
// history told of a node's new placement.
#pragma once

#include <cstdint>

#include "core/kglFastMesh.h"

class kglNode;
class kglModelingServer;

// Appends the leaves to move for the node: a group's leaves child by child; for a leaf made by a
// tool that has inputs and does not follow its output's placement (answers 65 with 0), that
// tool's inputs in its place; no dimensions. 0 when the list cannot grow.
int kglCollectTransformLeaves(kglNode* node, kglFastMesh<kglNode*>& list);

// Takes out every node without parent and every later repetition of a node, keeping order. A
// list of one node stays as it is.
void kglRemoveDuplicateNodes(kglFastMesh<kglNode*>& list);

// The history downstream of every leaf under the node recomputes (message 6 or 7).
void kglPropagateTransform(kglNode* node, uint32_t message);

// The selection filters, each on its own and all three in their order: nodes without parent go
// (their selected flag cleared), then nodes under a group whose selected flag is set, then
// dimensions (their selected flag cleared).
void kglDropDetachedNodes(kglFastMesh<kglNode*>& list);
void kglDropNodesUnderSelected(kglFastMesh<kglNode*>& list);
void kglDropDimensions(kglFastMesh<kglNode*>& list);
void kglFilterTransformSelection(kglFastMesh<kglNode*>& list);

// The selected leaves an object tool places by hand, groups skipped, appended to objects. 0 with
// the information box the user reads when nothing is selected, or, with objects emptied, when a
// selected leaf is placed by its history tool from that tool's inputs.
int kglCollectHandPlacedLeaves(kglModelingServer* server, int32_t toolId, kglFastMesh<kglNode*>& objects);
