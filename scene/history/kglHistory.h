// History propagation: when a node changes, every tool downstream of it along the links between
// leaves and tools is told to recompute, each once and only after all of its inputs are up to
// date.
#pragma once

#include <cstdint>

#include "core/kglFastMesh.h"

class kglNode;
class kglLeaf;

// Tells every dependant of node MT_MSG_CHANGED (message 7) or MT_MSG_CHANGING (any other
// message) with -1. Does nothing while the history switch is off, for a null node, or when
// called from inside a propagation.
void kglPropagateUpdate(kglNode* node, uint32_t message);
// The history switch, on at start.
void kglSetHistoryUpdate(int on);
// Appends the result leaves downstream of node to pending, depth first, each once, and marks
// them update pending; visited collects the nodes whose users were looked at.
void kglCollectDependents(kglNode* node, kglFastMesh<kglLeaf*>& pending, kglFastMesh<kglNode*>& visited);
