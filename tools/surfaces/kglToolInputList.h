// The inputs of a tool that takes a list of leaves (sections, outlines): the list the page edits
// and the copy the history follows, kept in step.
#pragma once

#include "core/kglFastMesh.h"

class kglModelingServer;
class kglModelingTool;
class kglNode;

// Takes the list as the tool's inputs when it differs from them: the tool leaves the users of
// the old inputs and joins those of the new ones, the tool's input array points at the copy and
// the page's tree is refreshed. The tool's own result, or a leaf made from it, becomes an empty
// entry, so that the history never runs in a circle. True when the inputs changed.
bool kglTakeToolInputList(kglModelingServer& server, kglModelingTool& tool, kglFastMesh<kglNode*>& list,
                          kglFastMesh<kglNode*>& inputs);
// The tool leaves the users of every input (on its end).
void kglLeaveToolInputs(kglModelingTool& tool, kglFastMesh<kglNode*>& inputs);
