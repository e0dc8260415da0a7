// What the element edit tools (vertices, edges, faces of the current polygon mesh) share: the
// mesh they edit in place, looked up again before every use so that a reload never leaves them
// on a freed leaf; the element mode and drawing hooks they set on it; the list messages over the
// mesh's records by place; and the hot spot a view highlights.
#pragma once

#include <cstdint>

#include "core/kglFastMesh.h"
#include "core/kglStringList.h"
#include "mesh/kglLKLD_PolyMesh.h"
#include "mesh/tools/kglMeshTools.h"

class kglLeaf;
class kglModelingServer;
class kglModelingTool;
class kglNode;
struct MTHotSpot;

// What the mesh reports as selected and what the move, rotate and scale tools move.
enum kglMeshElementMode : int32_t { PM_ELEMENTS_VERTS = 0, PM_ELEMENTS_EDGES = 1, PM_ELEMENTS_FACES = 2 };

// Selecting one record through the mesh, which keeps its counts.
void kglPMSelect(kglLKLD_PolyMesh& mesh, kglLKLD_PM_WVert* v, bool on);
void kglPMSelect(kglLKLD_PolyMesh& mesh, kglLKLD_PM_WEdge* e, bool on);
void kglPMSelect(kglLKLD_PolyMesh& mesh, kglLKLD_PM_WFace* f, bool on);

// A tool's items: records of a mesh and, for a list parameter, their names "<text> #<n>", in one
// order. Tools list the records again from the mesh before every use, so that no item outlives a
// mesh whose records an operation, a recompute upstream or a load renewed.
template <class Record>
struct kglPMItems {
    kglStringList names;
    kglFastMesh<Record*> records;

    void Clear()
    {
        names.Clear();
        records.Clear();
    }
    // Names the listed records, unless the names already count as many; false when memory fails.
    bool Name(uint32_t text);
    bool Valid(intptr_t i) const { return i >= 0 && uint32_t(i) < records.GetCount(); }
    // Selects every record, or with flags only those that carry all of them.
    void Select(kglLKLD_PolyMesh& mesh, uint32_t flags = 0);
    // The list messages (select, deselect, all, none, toggle, range, is-selected, invert) on the
    // records' selection bits, counted by the mesh; current is the item the single-item messages
    // act on, index the range's other end or the item asked about. Items out of range do nothing.
    intptr_t Message(kglLKLD_PolyMesh& mesh, uint32_t message, int32_t current, intptr_t index);
};

// The current polygon mesh an element edit tool works on, from attach to end.
class kglMeshElementEdit {
public:
    // Takes the server's current polygon mesh as kglMeshEditTarget does (the user asked with the
    // text first when another tool made it), sets its element mode and makes the tool the leaf's
    // editing tool. False, with nothing changed, when there is nothing to edit, or when the
    // attach hands over another node as the tool's saved result: these tools never stand in the
    // history, and a file that puts one there has it dropped.
    bool Start(kglModelingServer& attachServer, kglModelingTool& tool, uint32_t askText, kglMeshElementMode mode,
               kglNode* given);
    // The mesh, fetched from the leaf again; null, with everything forgotten, once the leaf is no
    // longer in the server's world (an undo or a load replaced it) or holds no mesh.
    kglLKLD_PolyMesh* Mesh();
    kglLeaf* Leaf() { return Mesh() ? target.leaf : nullptr; }
    // The mesh's drawing hooks with the tool as their data.
    void SetDrawHooks(kglPMDrawFacesHook faces, kglPMDrawEdgeHook edges, kglModelingTool* tool);
    // The tool's kglModelingTool::StartInPlace, whose first change edits nothing.
    void StartInPlace(kglModelingTool& tool);
    // After a change: the page shows the values again (with refresh), the edited mesh is told to
    // the display and the history (kglMeshEdited) or, for the first change at the start, only the
    // world's input matrix becomes the leaf's matrix.
    void Changed(bool refresh);
    // Takes the tool's hooks off a mesh that is still there and forgets the mesh.
    void End(kglModelingTool* tool);
    // The item of the server's current hot spot when the spot lies on the edited leaf, else -1.
    int64_t HotSpotItem();

    kglModelingServer* server = nullptr;
    kglMeshEditTarget target;

private:
    // Set while the first change runs at the start.
    bool starting = false;
};

// The item a highlighted hot spot names (names from the node on: node, parameter, item), -1 when
// it holds fewer than three names; items are 32-bit places in a record list.
int64_t kglMeshHotSpotItem(const MTHotSpot* spot);
