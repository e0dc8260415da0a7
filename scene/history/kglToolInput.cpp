// Input slots, consumed inputs and editable copies of tool-made leaves.
#include "scene/history/kglToolInput.h"

#include "scene/history/kglMTParameter.h"
#include "scene/history/kglModelingServer.h"
#include "scene/history/kglModelingTool.h"
#include "scene/kglLeaf.h"
#include "scene/kglTextTable.h"

kglLeaf* kglEditableCopy(kglModelingServer& server, kglModelingTool* tool, kglLeaf* original, uint32_t askText,
                         bool named)
{
    // The tool id puts the question under the edit tool's name. Any answer but Yes ends here with
    // no copy.
    const int toolId = int(tool->Send(MT_MSG_TOOL_ID));
    if (server.MessageBox(toolId, kglLoadString(askText), kglEditToolAskStyle) != MS_ANSWER_YES)
        return nullptr;
    auto* copy = dynamic_cast<kglLeaf*>(original->Clone());
    if (!copy)
        return nullptr;
    // The original is hidden and ghosted only once a copy exists, then reported as the tool's
    // output so cancelling can restore it.
    original->leafFlags |= LEAF_FLAG_HIDDEN | LEAF_FLAG_GHOSTED;
    server.AddToolOutput(tool, original);
    if (named)
        server.NameNewObjectByTool(tool, copy);
    server.AddNode(copy, 0);
    return copy;
}

bool kglTakeToolInput(kglModelingServer& server, kglModelingTool& tool, kglMTParameter& param, kglNode*& slot)
{
    auto* value = static_cast<kglNode*>(param.value);
    kglLeaf* result = tool.resultLeaf;
    // A value equal to the result, or one the result depends on, would close a cycle. It is
    // emptied from the parameter and taken as no input.
    if (value && result && (value == result || result->DependsOn(value))) {
        param.value = nullptr;
        value = nullptr;
    }
    // The same node, or both null, changes no consumer list and refreshes nothing.
    if (value == slot)
        return false;
    // The tool leaves the old leaf's consumers once, and both consumed marks are cleared so the
    // leaf shows again.
    if (auto* old = dynamic_cast<kglLeaf*>(slot)) {
        int at = old->consumers.IndexOf(&tool, 0);
        if (at >= 0)
            old->consumers.Remove(uint32_t(at), 1);
        old->leafFlags &= ~(LEAF_FLAG_CONSUMED | LEAF_FLAG_SHOWN_CONSUMED);
    }
    if (auto* leaf = dynamic_cast<kglLeaf*>(value))
        leaf->consumers.Append(&tool);
    slot = value;
    server.RefreshBrowser(0);
    return true;
}

void kglSetInputConsumed(kglModelingServer& server, kglModelingTool& tool, kglNode* input, bool on)
{
    uint32_t* flags = kglNodeFlagsPtr(input);
    if (!flags)
        return;
    *flags = on ? *flags | LEAF_FLAG_CONSUMED : *flags & ~LEAF_FLAG_CONSUMED;
    // Only setting the mark is reported to the server; clearing it reports nothing.
    if (on)
        server.AddToolOutput(&tool, static_cast<kglLeaf*>(input));
}

bool kglForgetDeletedInput(kglMTParameter& param, kglNode*& slot, intptr_t deleted)
{
    // Only the addresses are compared, and the deleted node is never read. A zero value matches
    // nothing.
    if (!deleted || param.value != reinterpret_cast<void*>(deleted))
        return false;
    param.value = nullptr;
    slot = nullptr;
    return true;
}
