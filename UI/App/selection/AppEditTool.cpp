// The tool that starts when the selection changes or a tool ends: the tool remembered from the
// construction history, the key-frame tool in animation mode, the multi-object point editor for
// several free leaves, else the editing tool of the current leaf.
#include "UI/App/selection/AppSelection.h"

#include "scene/history/kglModelingTool.h"
#include "scene/kglApplication.h"
#include "scene/kglLeaf.h"
#include "scene/kglWorld.h"

namespace {

constexpr int32_t kKeyFrameTool = 213;
constexpr int32_t kMultiObjectPointEdit = 81;
// More free leaves than this are too many for the point editor.
constexpr uint32_t kMaxPointEditLeaves = 9;

// The editing tool's id of a leaf kind, -1 for a kind no tool edits.
int32_t EditToolIdOfKind(int32_t kind)
{
    static const int32_t kinds[][2] = {{0, 0},    {1, 1},    {6, 17},   {8, 83},   {9, 109},
                                       {11, 150}, {12, 153}, {13, 176}, {14, 177}, {16, 251}};
    for (const auto& entry : kinds) {
        if (entry[0] == kind)
            return entry[1];
    }
    return -1;
}

uint32_t CountFreeLeaves(const kglFastMesh<kglNode*>& selection)
{
    uint32_t count = 0;
    for (kglNode* node : selection) {
        if (!node->IsGroup() && !static_cast<kglLeaf*>(node)->producer)
            count++;
    }
    return count;
}

}  // namespace

kglModelingTool* AppSelection::GetEditToolForNode(kglLeaf* leaf)
{
    if (!leaf)
        return nullptr;
    if (leaf->producer)
        return leaf->producer;
    if (leaf->editTool == -1)
        leaf->editTool = EditToolIdOfKind(leaf->kindId);
    if (leaf->editTool == -1 || !app.world)
        return nullptr;
    return app.world->FindToolById(leaf->editTool);
}

void AppSelection::StartEditTool()
{
    if (toolFromHistory) {
        page.StartTool(toolFromHistory, 0);
        return;
    }
    if (!app.world)
        return;
    const uint32_t freeLeaves = app.selection.GetCount() >= 2 ? CountFreeLeaves(app.selection) : 0;
    kglModelingTool* tool = nullptr;
    if (app.world->GetAnimationMode()) {
        tool = app.world->FindToolById(kKeyFrameTool);
    } else if (freeLeaves > 1 || app.pickMode == 2) {
        if (freeLeaves > kMaxPointEditLeaves)
            return;
        tool = app.world->FindToolById(kMultiObjectPointEdit);
        if (tool == page.GetTool())
            return;
    } else {
        kglLeaf* leaf = AsLeaf(app.currentNode);
        tool = GetEditToolForNode(leaf);
        if (!tool || tool == page.GetTool())
            return;
        page.StartTool(tool, 0);
        if (page.GetTool())
            return;
        // The cached id may name a tool that no longer starts: look again by the kind.
        leaf->editTool = -1;
        tool = GetEditToolForNode(leaf);
    }
    if (tool)
        page.StartTool(tool, 0);
}
