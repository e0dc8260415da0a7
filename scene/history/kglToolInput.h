// How a tool takes its input leaves: the slot an object parameter feeds, the consumed mark of
// an input, a deleted input let go, and the editable copy an edit tool makes of a leaf that
// another tool made.
#pragma once

#include <cstdint>

class kglLeaf;
class kglModelingServer;
class kglModelingTool;
class kglMTParameter;
class kglNode;

// Edit tools ask with a beep, a warning and Yes and No.
inline constexpr int kglEditToolAskStyle = int(0x80020002);

// What an edit tool works on when the current leaf was made by another tool: once the user
// agrees (text asked under the edit tool's name), a copy outside the history joins the document
// and the original is hidden and reported to the server as changed by the tool, so that
// cancelling the tool can bring it back. Null on No or when no copy can be made.
kglLeaf* kglEditableCopy(kglModelingServer& server, kglModelingTool* tool, kglLeaf* original, uint32_t askText,
                         bool named);

// Takes the object parameter's node into the tool's input slot: the tool leaves the old node's
// users (which shows it again) and joins the new one's, and the page's tree is refreshed. The
// tool's own result, or a leaf made from it, is refused, emptying the parameter, so that the
// history never runs in a circle. True when the slot changed.
bool kglTakeToolInput(kglModelingServer& server, kglModelingTool& tool, kglMTParameter& param, kglNode*& slot);
// Hides the input as consumed by the tool, reporting it to the server as changed by the tool,
// or shows it again.
void kglSetInputConsumed(kglModelingServer& server, kglModelingTool& tool, kglNode* input, bool on);
// Lets go of the deleted node without touching it when the parameter holds it; true then.
bool kglForgetDeletedInput(kglMTParameter& param, kglNode*& slot, intptr_t deleted);
