// Splitting the selected leaves: a solid leaf into one leaf per disjoint lump of its bodies, a
// NURBS leaf holding several curves or surfaces into one leaf per entity. Each new leaf is of
// the same kind, keeps the leaf's place, transform and materials, and the leaf itself goes.
#include "UI/App/selection/AppSelection.h"

#include <vector>

#include "kits/pk/pk.h"
#include "leaves/kglNurbsKernel.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "scene/kglApplication.h"
#include "scene/kglGroup.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"

namespace {

// The kernel's answers: copies of the leaf's bodies ({count, tags}), its entities, and the
// new leaf's body or entity.
constexpr uint32_t kMsgBodies = LK_MSG_GET_PK_BODIES, kMsgSetBodies = LK_MSG_IMPORT_PK;
constexpr uint32_t kMsgEntityCount = LK_MSG_DESC_COUNT, kMsgEntity = LK_MSG_GET_DESC, kMsgOwnsEntity = LK_MSG_OWNS_DESC,
                   kMsgAddEntity = LK_MSG_NEW_DESC;
constexpr intptr_t kTopLevelOnly = 1, kWithSubEntities = 0;

bool InHistory(const kglLeaf* leaf)
{
    return leaf->producer || leaf->consumers.GetCount();
}

// The lumps of one body, deleted and freed with it whichever way the split goes.
class Lumps {
public:
    explicit Lumps(PK_BODY_t body)
    {
        if (PK_BODY_disjoin(body, &count, &tags) != PK_ERROR_no_errors) {
            count = 0;
            tags = nullptr;
        }
    }
    ~Lumps()
    {
        if (count)
            PK_ENTITY_delete(count, tags);
        PK_MEMORY_free(tags);
    }
    Lumps(const Lumps&) = delete;
    Lumps& operator=(const Lumps&) = delete;

    int count = 0;
    PK_BODY_t* tags = nullptr;
};

// The body list of message 86, its bodies deleted with it; an empty list is freed too.
struct BodyList {
    ~BodyList()
    {
        if (block && block[0] <= 0)
            delete[] block;
        else
            kglFreePKEntities(block);
    }
    int32_t* block;
};

}  // namespace

kglLeaf* AppSelection::NewSplitPiece(kglLeaf* leaf, std::vector<kglLeaf*>& pieces)
{
    auto* parent = static_cast<kglGroup*>(leaf->GetParent());
    kglLeaf* piece = parent ? kglNewLeafByKind(leaf->kindId) : nullptr;
    if (!piece)
        return nullptr;
    piece->matrix = leaf->matrix;
    piece->rendererData.Assign(leaf->rendererData);
    // The pieces follow the leaf in their order; the kinds take bodies only inside a world.
    const int index = parent->children.Find(pieces.empty() ? leaf : pieces.back(), 0);
    parent->InsertChild(uint32_t(index + 1), piece);
    pieces.push_back(piece);
    return piece;
}

bool AppSelection::SplitSolids(kglLeaf* leaf, AppSplitNotes& notes, std::vector<kglLeaf*>& pieces)
{
    const BodyList bodies{reinterpret_cast<int32_t*>(leaf->SendKernel(kMsgBodies, nullptr))};
    const int count = bodies.block ? bodies.block[0] : 0;
    for (int b = 0; b < count; b++) {
        const Lumps lumps(bodies.block[b + 1]);
        // A later body that does not separate would be lost with the leaf.
        if (lumps.count == 0 && !pieces.empty())
            return false;
        if (lumps.count == 0 || (count == 1 && lumps.count == 1)) {
            notes.onePiece = true;
            return true;
        }
        if (InHistory(leaf)) {
            notes.keptHistory = true;
            return true;
        }
        for (int i = 0; i < lumps.count; i++) {
            kglLeaf* piece = NewSplitPiece(leaf, pieces);
            if (!piece || !piece->SendKernel(kMsgSetBodies, &lumps.tags[i], 1))
                return false;
        }
    }
    return true;
}

bool AppSelection::SplitEntities(kglLeaf* leaf, AppSplitNotes& notes, std::vector<kglLeaf*>& pieces)
{
    if (leaf->SendKernel(kMsgEntityCount, kTopLevelOnly) <= 1)
        return true;
    if (InHistory(leaf)) {
        notes.keptHistory = true;
        return true;
    }
    // The running index passes the sub-entities too; only the leaf's own entities move.
    const intptr_t count = leaf->SendKernel(kMsgEntityCount, kWithSubEntities);
    for (intptr_t k = 0; k < count; k++) {
        const intptr_t entity = leaf->SendKernel(kMsgEntity, k);
        if (!entity || !leaf->SendKernel(kMsgOwnsEntity, entity))
            continue;
        kglLeaf* piece = NewSplitPiece(leaf, pieces);
        if (!piece || !piece->SendKernel(kMsgAddEntity, entity))
            return false;
    }
    return true;
}

AppSplitNotes AppSelection::SplitSelection(bool solids)
{
    AppSplitNotes notes;
    if (!app.selection.GetCount())
        return notes;
    const kglFastMesh<kglNode*> nodes = CollectSelection();
    SetCurrentNode(nullptr, 0);
    kglFastMesh<kglNode*> split;
    for (kglNode* node : nodes) {
        kglLeaf* leaf = AsLeaf(node);
        if (!leaf)
            continue;
        std::vector<kglLeaf*> pieces;
        const bool whole = solids ? SplitSolids(leaf, notes, pieces) : SplitEntities(leaf, notes, pieces);
        if (whole && !pieces.empty()) {
            split.Append(leaf);
            continue;
        }
        // A piece that did not take its part: the leaf stays as it was, without the pieces.
        for (kglLeaf* piece : pieces)
            piece->Delete();
    }
    notes.split = int(split.GetCount());
    DeleteNodes(split, 1);
    notes.done = true;
    return notes;
}
