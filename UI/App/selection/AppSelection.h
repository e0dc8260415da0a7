// AppSelection: the application's selection and current node, the editing tool the selection
// starts, node deletion with its construction-history bookkeeping and the nearest of a pick's
// hits. It keeps the application's selection fields; the windows that follow the selection are
// reached through AppSelectionWindows and the tool page through kglParamPage.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/kglFastMesh.h"
#include "core/kglString.h"
#include "core/kglVector.h"
#include "scene/kglWorld.h"

class kglApplication;
class kglLayer;
class kglLeaf;
class kglLorix;
class kglModelingTool;
class kglNode;
class kglParamPage;

// SetCurrentNode's flags; several may be combined.
enum AppSelectFlag : uint32_t {
    SEL_TOGGLE = 0x1,
    SEL_KEEP_TOOL = 0x2,           // the active tool is neither ended nor noted
    SEL_NO_BROWSER_TREE = 0x4,
    SEL_NO_REENTER = 0x10 | 0x20,  // either bit keeps the page's tool from starting again
    SEL_ADD = 0x40,                // the others are dropped unless SEL_TOGGLE
    SEL_NO_MATERIAL = 0x80,
    SEL_NO_REDRAW = 0x100,
    SEL_SKIP_CLASS_0 = 0x200,      // leaves of that class are left alone in a subtree
    SEL_SKIP_CLASS_1 = 0x400,
    SEL_SKIP_CLASS_2 = 0x800,
    SEL_KEEP_OTHERS = 0x1000,      // in a subtree each node toggles
    SEL_NO_BROWSER_PAINT = 0x2000,
    SEL_LEAVES_ONLY = 0x4000,      // a subtree's groups are deselected
    SEL_SUBTREE = 0x8000,
};

// What a split did: the number of leaves split, and what the user is told of those left whole.
struct AppSplitNotes {
    bool done = false;         // there was a selection to split
    int split = 0;
    bool keptHistory = false;  // leaves in a construction history stay whole
    bool onePiece = false;     // solid leaves of one piece stay whole
};

// A tool that a drag in a view starts: its id, the parameter that takes the drag's start and
// then collects the input, and a second parameter that takes the same point.
struct DefaultMTItem {
    int32_t toolId;
    int32_t inputParam;
    int32_t sameParam;
};

// PickFromHits' flags.
enum AppPickFlag : uint32_t { PICK_HANDLES = 0x1, PICK_NODES = 0x2 };

// The windows that follow the selection; the defaults show nothing.
class AppSelectionWindows {
public:
    virtual void RedrawBrowserItem(kglNode* node) {}
    // Null: nothing selected in the browser's tree.
    virtual void SelectBrowserItem(kglNode* node) {}
    virtual void UpdateBrowserButtons() {}
    // Before the selection changes, and after it changed, for the material editor.
    virtual void MaterialSelectionChanging() {}
    virtual void MaterialSelectionChanged() {}

protected:
    ~AppSelectionWindows() = default;
};

// It watches the world it is given: a node leaving the tree, however it goes (a deletion, a
// new document, an undo step), leaves the selection and every reference the application keeps.
class AppSelection final : public kglWorld_EventHandler {
public:
    AppSelection(kglApplication& app, kglParamPage& page, AppSelectionWindows& windows)
        : app(app), page(page), windows(windows)
    {
        defaultTools.Append(kMoveToolEntry);
    }
    ~AppSelection();
    AppSelection(const AppSelection&) = delete;
    AppSelection& operator=(const AppSelection&) = delete;

    void Watch(kglWorld* world);
    intptr_t Proc(int32_t code, va_list args) override;

    // The number of selected nodes afterwards.
    int SetCurrentNode(kglNode* node, uint32_t flags);
    void SelectSubtree(kglNode* node, int select, uint32_t flags);
    // For a leaf made by a tool: the highlight of the tool's input nodes on or off.
    void SetNodeHighlight(kglNode* node, int on);
    // Add to the selection, recursively, the results of the tools using the node, or the inputs
    // of the tool that made it.
    void SelectOutputs(kglNode* node);
    void SelectInputs(kglNode* node);
    static kglLeaf* FindFirstLeaf(kglNode* node);
    static bool HasSelectedDescendant(kglNode* group);

    // The tool that edits the leaf: its producer, else the world's tool of its kind; null none.
    kglModelingTool* GetEditToolForNode(kglLeaf* leaf);
    void StartEditTool();
    // The default tool of a drag that grabbed the selection at the world point: the entry at
    // defaultToolIndex starts, both its parameters take the point in work-plane coordinates
    // and the first one goes on taking the drag. Nothing while the page is busy.
    void StartNextDefaultTool(const kglVector4& dragStart);

    // The list is the caller's and comes back with the nodes that stayed (empty leaves).
    void DeleteNodes(kglFastMesh<kglNode*>& nodes, int keepData);
    void DeleteWithDependents(kglNode* node);
    // A tool command's tool that a later tool command interrupted leaves nothing behind: the
    // instance the command created goes with its result (which gives its name number back),
    // else the nodes the running tool made go; the leaves it hid come back, and the editing
    // tool of what is left selected starts.
    void RemoveInterruptedTool(kglModelingTool* created);

    // The nearest wanted hit among count records of the buffer's first filled words, or with
    // names the handle hits' names one a line (the result then null). A record running past
    // the filled words ends the walk.
    const uint32_t* PickFromHits(const uint32_t* buffer, uint32_t filledWords, int count, uint32_t flags,
                                 kglString* names, const kglLorix& display);

    // --- The frame's editing commands on the selection (AppEditCommands.cpp) ---------------
    // The selection with everything below it, each node once.
    kglFastMesh<kglNode*> CollectSelection();
    // Deletes the selection and what lies below it; each deleted leaf's kind gets its name
    // number back. Before a leaf that a tool uses goes while the tool's result stays, confirm
    // (asked once) decides: false clears the selection and deletes nothing. With restoreInputs
    // the inputs the deleted results hid come back selected. 1 when nodes were deleted.
    int DeleteSelection(bool restoreInputs, const std::function<bool()>& confirm);
    // The leaf flag bits on every selected leaf: set when the first one lacks the lowest of
    // them, else cleared. Leaves carrying a protect bit keep theirs; answers how many did.
    int ToggleLeafFlags(uint32_t bits, uint32_t protect);
    // Moves the selected nodes, each taken at its highest selected ancestor, into a new group
    // under their shared parent. 0 when grouped or nothing is selected, else the text id
    // that tells why not (the nodes lie under different parents).
    uint32_t GroupSelection();
    // Cuts the selected leaves (and what lies below them) from the tools that made them; the
    // inputs those tools hid come back unless marked to stay hidden. With inputs, the inputs
    // only these leaves used go too. 0 with nothing selected.
    int DeleteHistory(bool withInputs);
    // Moves the current group's children to its parent, each keeping its place in the world,
    // and deletes the group; 0 without a current group other than the root.
    int Ungroup();
    // The input marks of the selected leaves: marked (0x400) when tools use them, else no
    // marks; unmarked (0x200 kept for leaves tools use). Toggling follows the current leaf.
    void MarkInputs(bool mark);
    void ToggleInputMark();
    // A new current layer named by the prefix and the world's running layer number.
    kglLayer* NewLayer(const char16_t* prefix);
    // Isolating the selection for a while: every shown leaf that is neither selected nor a
    // light is hidden and ghosted with the temporary mark; ending it shows the marked leaves
    // again. False when there was nothing to isolate (nothing selected).
    bool IsolateSelection(bool on);
    // A reference leaf ("Reference", no kernel of its own) of each selected leaf that has a
    // kernel or shows another's, in the current group (a leaf's parent); how many were made.
    int NewReferenceLeaves();
    // Splits the selected leaves (and those below selected groups): with solids each leaf whose
    // bodies make several disjoint lumps becomes one leaf per lump, else each leaf holding
    // several curves or surfaces one leaf per entity (AppSplit.cpp).
    AppSplitNotes SplitSelection(bool solids);

    kglModelingTool* toolFromHistory = nullptr;
    // The move tool, its translation taking the drag and its grab point the same start.
    static constexpr DefaultMTItem kMoveToolEntry{10, 1, 0};
    kglFastMesh<DefaultMTItem> defaultTools;
    int32_t defaultToolIndex = 0;
    kglFastMesh<const uint32_t*> hits;  // the handle hits of the last PickFromHits
    int32_t regrouping = 0;             // nodes taken out of the tree come back at once
    uint32_t merging = 0;               // SEL_NO_MATERIAL while a merge runs, else 0

private:
    static kglLeaf* AsLeaf(kglNode* node);
    bool IsSelected(kglNode* node) const;
    void Select(kglNode* node);
    void Deselect(kglNode* node);
    void DeselectAll();
    void MarkSelectedLayers(int on);
    void SelectLinked(kglNode* node, bool outputs);

    bool AnyOutputListed(kglLeaf* leaf, const kglFastMesh<kglNode*>& nodes, int depth) const;
    void DetachProducer(kglLeaf* leaf);
    void ForgetTool(kglModelingTool* tool);
    void ForgetSubtree(kglNode* node);
    void DeleteNode(kglNode* node);
    // A deleted leaf gives its kind's default-name number back.
    void LowerNameCounter(int32_t kind);
    void RemoveEntities(kglLeaf* leaf);
    // When the current node is the last of its parent's children, the browser's caret goes over
    // the siblings that stay, so that the last of them ends selected there.
    void SelectLastSiblingInBrowser(kglNode* current, const kglFastMesh<kglNode*>& nodes);
    // A new leaf of the leaf's kind, transform and materials, inserted into its parent after
    // the leaf and the pieces made before it, and added to them. The splits answer false when a
    // piece could not take its part of the leaf.
    static kglLeaf* NewSplitPiece(kglLeaf* leaf, std::vector<kglLeaf*>& pieces);
    static bool SplitSolids(kglLeaf* leaf, AppSplitNotes& notes, std::vector<kglLeaf*>& pieces);
    static bool SplitEntities(kglLeaf* leaf, AppSplitNotes& notes, std::vector<kglLeaf*>& pieces);

    kglApplication& app;
    kglWorld* watched = nullptr;
    kglParamPage& page;
    AppSelectionWindows& windows;
};
