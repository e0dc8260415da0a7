// Keeping a tool's list of input leaves and the history's copy of it in step.
#include "tools/surfaces/kglToolInputList.h"

#include <algorithm>

#include "scene/history/kglModelingServer.h"
#include "scene/history/kglModelingTool.h"
#include "scene/kglLeaf.h"

bool kglTakeToolInputList(kglModelingServer& server, kglModelingTool& tool, kglFastMesh<kglNode*>& list,
                          kglFastMesh<kglNode*>& inputs)
{
    kglLeaf* result = tool.resultLeaf;
    // Entries are cleared before the comparison. A list that names the result, or a leaf depending
    // on it, therefore differs from inputs that never held it.
    for (kglNode*& entry : list)
        if (entry && result && (entry == result || result->DependsOn(entry)))
            entry = nullptr;
    // With equal lists nothing is touched, including the consumers and the browser.
    if (list.GetCount() == inputs.GetCount() && std::equal(list.begin(), list.end(), inputs.begin()))
        return false;
    // Leaving before rejoining means a leaf in both the old and new lists ends up as a consumer
    // exactly once.
    kglLeaveToolInputs(tool, inputs);
    inputs.Assign(list);
    for (kglNode* node : inputs)
        if (auto* leaf = dynamic_cast<kglLeaf*>(node); leaf && leaf->consumers.IndexOf(&tool, 0) < 0)
            leaf->consumers.Append(&tool);
    // inputNodes points into the copy's storage, so it must be set again whenever inputs is
    // resized.
    tool.inputNodes = inputs.GetItems();
    tool.inputCount = inputs.GetCount();
    server.RefreshBrowser(-1);
    return true;
}

void kglLeaveToolInputs(kglModelingTool& tool, kglFastMesh<kglNode*>& inputs)
{
    for (kglNode* node : inputs)
        if (auto* leaf = dynamic_cast<kglLeaf*>(node))
            leaf->consumers.RemoveEvery(&tool, 0);
    inputs.Clear();
    tool.inputNodes = nullptr;
    tool.inputCount = 0;
}
