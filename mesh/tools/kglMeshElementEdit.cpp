// The element edit tools' shared pieces: the edited mesh looked up again before each use, the
// list messages over its records, and the hot spot's item.
#include "mesh/tools/kglMeshElementEdit.h"

#include <algorithm>

#include "core/kglString.h"
#include "scene/history/kglModelingServer.h"
#include "scene/history/kglModelingTool.h"
#include "scene/kglLeaf.h"
#include "scene/kglTextTable.h"
#include "scene/kglWorld.h"

// One overload per record type, so the kglPMItems template below calls the same name for vertices,
// edges and faces.
void kglPMSelect(kglLKLD_PolyMesh& mesh, kglLKLD_PM_WVert* v, bool on) { on ? mesh.SelectVert(v) : mesh.DeselectVert(v); }
void kglPMSelect(kglLKLD_PolyMesh& mesh, kglLKLD_PM_WEdge* e, bool on) { on ? mesh.SelectEdge(e) : mesh.DeselectEdge(e); }
void kglPMSelect(kglLKLD_PolyMesh& mesh, kglLKLD_PM_WFace* f, bool on) { on ? mesh.SelectFace(f) : mesh.DeselectFace(f); }

template <class Record>
bool kglPMItems<Record>::Name(uint32_t text)
{
    // Names are rebuilt only when their count differs from the records'. A list relisted with the
    // same count keeps its old names.
    if (names.GetCount() == records.GetCount())
        return true;
    names.Clear();
    const char16_t* base = kglLoadString(text);
    // Numbers start at 1 while places start at 0: three records with text "Edge" give "Edge #1",
    // "Edge #2" and "Edge #3". A null text gives " #1" and so on.
    for (uint32_t i = 0; i < records.GetCount(); i++)
        if (!names.Insert(kglFormatWide(u"%s #%d", base ? base : u"", int(i + 1)).c_str(), i))
            return false;
    return true;
}

template <class Record>
void kglPMItems<Record>::Select(kglLKLD_PolyMesh& mesh, uint32_t flags)
{
    // With flags 0 the test (nFlags & 0) == 0 holds for every record, so all are selected.
    for (Record* r : records)
        if ((r->nFlags & flags) == flags)
            kglPMSelect(mesh, r, true);
}

template <class Record>
intptr_t kglPMItems<Record>::Message(kglLKLD_PolyMesh& mesh, uint32_t message, int32_t current, intptr_t index)
{
    const uint32_t count = records.GetCount();
    switch (message) {
        case MT_MSG_SELECT_ITEM:
        case MT_MSG_DESELECT_ITEM:
            if (Valid(current))
                kglPMSelect(mesh, records[uint32_t(current)], message == MT_MSG_SELECT_ITEM);
            return 0;
        case MT_MSG_TOGGLE_ITEM:
            if (Valid(current))
                kglPMSelect(mesh, records[uint32_t(current)], !(records[uint32_t(current)]->nFlags & PM_SELECTED));
            return 0;
        case MT_MSG_SELECT_ALL_ITEMS:
        case MT_MSG_DESELECT_ALL_ITEMS:
            for (Record* r : records)
                kglPMSelect(mesh, r, message == MT_MSG_SELECT_ALL_ITEMS);
            return 0;
        case MT_MSG_TOGGLE_ALL_ITEMS:
            for (Record* r : records)
                kglPMSelect(mesh, r, !(r->nFlags & PM_SELECTED));
            return 0;
        case MT_MSG_SELECT_ITEM_RANGE: {
            // Every item is deselected first, so a range whose lower end is no item leaves nothing
            // selected.
            for (Record* r : records)
                kglPMSelect(mesh, r, false);
            // The lower end must be an item; the upper one stops at the last item.
            const intptr_t first = std::min<intptr_t>(current, index);
            // This also returns before count - 1 could wrap on an empty list. With current 5,
            // index 2 and count 4, first is 2, last is min(5, 3) = 3, and items 2 and 3 are
            // selected.
            if (!Valid(first))
                return 0;
            const uint32_t last = uint32_t(std::min<intptr_t>(std::max<intptr_t>(current, index), count - 1));
            for (uint32_t i = uint32_t(first); i <= last; i++)
                kglPMSelect(mesh, records[i], true);
            return 0;
        }
        // Returns the PM_SELECTED bit itself, not 1, for a selected item.
        case MT_MSG_IS_ITEM_SELECTED: return Valid(index) ? (records[uint32_t(index)]->nFlags & PM_SELECTED) : 0;
        default: return 0;
    }
}

template struct kglPMItems<kglLKLD_PM_WVert>;
template struct kglPMItems<kglLKLD_PM_WEdge>;
template struct kglPMItems<kglLKLD_PM_WFace>;

namespace {

struct LeafSearch {
    const kglNode* node;
    bool found;
};

// Compares addresses only: the node looked for may be gone, and must not be touched.
int32_t MatchLeaf(kglNode* node, void* data)
{
    // Each call overwrites found and returns zero on the match.
    auto& search = *static_cast<LeafSearch*>(data);
    search.found = node == search.node;
    return !search.found;
}

}  // namespace

bool kglMeshElementEdit::Start(kglModelingServer& attachServer, kglModelingTool& tool, uint32_t askText,
                               kglMeshElementMode mode, kglNode* given)
{
    // The server is kept even when the start fails.
    server = &attachServer;
    if ((given && given != attachServer.GetCurrentNode()) || !target.Start(attachServer, tool, askText))
        return false;
    // Mode and editing tool are set only after the target has taken the mesh.
    target.mesh->nSelMode = mode;
    target.leaf->editTool = int32_t(tool.Send(MT_MSG_TOOL_ID));
    return true;
}

kglLKLD_PolyMesh* kglMeshElementEdit::Mesh()
{
    if (!target.leaf)
        return nullptr;
    // Without a server or world nothing is found, so the target is forgotten.
    kglWorld* world = server ? server->GetWorld() : nullptr;
    LeafSearch search{target.leaf, false};
    if (world)
        world->ForEachNode(nullptr, MatchLeaf, &search);
    target.mesh = search.found ? kglPolyMeshOf(target.leaf) : nullptr;
    if (!target.mesh)
        target = kglMeshEditTarget();
    return target.mesh;
}

void kglMeshElementEdit::SetDrawHooks(kglPMDrawFacesHook faces, kglPMDrawEdgeHook edges, kglModelingTool* tool)
{
    // Does nothing once the leaf has left the world.
    if (kglLKLD_PolyMesh* mesh = Mesh()) {
        mesh->pfnDrawFaces = faces;
        mesh->pfnDrawEdge = edges;
        mesh->pHookData = tool;
    }
}

void kglMeshElementEdit::StartInPlace(kglModelingTool& tool)
{
    // While this is set, Changed only copies the leaf's matrix instead of reporting an edit.
    starting = true;
    tool.StartInPlace();
    starting = false;
}

void kglMeshElementEdit::Changed(bool refresh)
{
    // A non-null mesh means the server is set, since the search needed its world.
    if (!Mesh())
        return;
    if (refresh)
        server->RefreshParams(0, 0);
    if (!starting)
        kglMeshEdited(*server, target.leaf);
    else if (kglWorld* world = server->GetWorld())
        *world->GetAuxMatrix() = target.leaf->matrix;
}

void kglMeshElementEdit::End(kglModelingTool* tool)
{
    // The mesh outlives the tool: it must not call back into it.
    if (kglLKLD_PolyMesh* mesh = Mesh(); mesh && mesh->pHookData == tool) {
        mesh->pfnDrawFaces = nullptr;
        mesh->pfnDrawEdge = nullptr;
        mesh->pHookData = nullptr;
    }
    target = kglMeshEditTarget();
}

int64_t kglMeshElementEdit::HotSpotItem()
{
    kglLeaf* leaf = Leaf();
    const MTHotSpot* spot = leaf ? server->GetHotSpot() : nullptr;
    // The first name must be the edited leaf's address. A spot on any other node gives -1.
    return spot && spot->names[0] == reinterpret_cast<uintptr_t>(leaf) ? kglMeshHotSpotItem(spot) : -1;
}

int64_t kglMeshHotSpotItem(const MTHotSpot* spot)
{
    // The third name is cut to 32 bits: names {leaf, parameter, 7} give 7.
    return spot && spot->count >= 3 ? int64_t(uint32_t(spot->names[2])) : -1;
}
