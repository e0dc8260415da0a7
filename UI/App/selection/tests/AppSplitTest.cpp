// Splitting the selection: solid leaves by the disjoint lumps of their bodies and leaves of
// several entities by entity, on a leaf kind of the test that holds solid-kernel bodies and
// plain numbered entities, with the kernel's entity count watched for leftovers.
#include "UI/App/selection/AppSelection.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <vector>

#include "kits/pk/pk.h"
#include "kits/pk/testing/pk_entity_testing.h"
#include "kits/pk/testing/pk_shape_testing.h"
#include "leaves/kglNurbsKernel.h"
#include "scene/kglApplication.h"
#include "scene/kglGroup.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglWorld.h"
#include "scene/testing/kglTestLeafKinds.h"
#include "scene/testing/kglTestTool.h"

namespace {

// The kind id PiecesKernel reports; NewPiecesLeaf creates leaves of it through kglNewLeafByKind.
constexpr int32_t kPiecesKind = 120;

// Holds copies of the bodies it is given and hands out copies of them; holds numbered entities,
// each followed by its sub-entities in the running index.
class PiecesKernel final : public kglLeafKernel {
public:
    // value tells the tests which entity a piece holds; sub marks an entity that belongs to the
    // top-level entity before it.
    struct Entity {
        int value;
        bool sub;
    };

    intptr_t Proc(uint32_t message, intptr_t a, intptr_t b) override
    {
        switch (message) {
        // Deletes the bodies it owns before deleting itself, so the live entity count can return
        // to its starting value.
        case LK_MSG_RELEASE:
            DropBodies();
            delete this;
            return 0;
        // The clone starts empty: it holds no bodies and no entities. With nothrow, a failed
        // allocation answers 0.
        case LK_MSG_CLONE: return kglMsgArg(new (std::nothrow) PiecesKernel);
        case LK_MSG_GET_CLASS: return LEAF_CLASS_GEOMETRY;
        case LK_MSG_GET_KIND: return kPiecesKind;
        case LK_MSG_DEFAULT_NAME: return kglMsgArg(u"Piece");
        // Answers a block of fresh copies, so the caller owns them and the kernel keeps its own.
        case LK_MSG_GET_PK_BODIES: return kglMsgArg(CopyBodies());
        // a points to b body tags. Each one is copied, so the caller may delete its own tags
        // afterwards, as the tests do. Any bodies held before are replaced. A refusing kernel
        // answers 0 and keeps what it had.
        case LK_MSG_IMPORT_PK: {
            if (refuses)
                return 0;
            DropBodies();
            const auto* tags = reinterpret_cast<const int32_t*>(a);
            for (intptr_t i = 0; i < b; i++) {
                PK_ENTITY_t copy = 0;
                PK_ENTITY_copy(tags[i], &copy);
                bodies.push_back(copy);
            }
            return 1;
        }
        // With a nonzero, only top-level entities count; with a zero, all entities count. For {1},
        // {9 sub}, {2} that gives 2 and 3.
        case LK_MSG_DESC_COUNT: {
            intptr_t n = 0;
            for (const auto& e : entities)
                n += !e->sub || !a;
            return n;
        }
        // Indexes every entity, sub-entities included. The unsigned cast makes a negative a out of
        // range, so it answers 0.
        case LK_MSG_GET_DESC: return uintptr_t(a) < entities.size() ? kglMsgArg(entities[size_t(a)].get()) : 0;
        // Answers 1 only for a top-level entity of this kernel; a sub-entity or an unknown pointer
        // answers 0.
        case LK_MSG_OWNS_DESC: {
            for (const auto& e : entities)
                if (kglMsgArg(e.get()) == a)
                    return !e->sub;
            return 0;
        }
        // Stores a copy of the Entity that a points to and answers the copy's address.
        case LK_MSG_NEW_DESC:
            if (refuses)
                return 0;
            entities.push_back(std::make_unique<Entity>(*reinterpret_cast<const Entity*>(a)));
            return kglMsgArg(entities.back().get());
        default: return DefaultProc(message, a, b);
        }
    }

    // Body tags owned by this kernel; DropBodies deletes them.
    std::vector<PK_BODY_t> bodies;
    std::vector<std::unique_ptr<Entity>> entities;
    // Every kernel refuses the bodies and entities it is given, as a failed import does.
    static inline bool refuses = false;

private:
    // Answers the count in block[0], then a copy of each body, so two bodies make a block of 3.
    // Answers nullptr when there are no bodies.
    int32_t* CopyBodies() const
    {
        if (bodies.empty())
            return nullptr;
        auto* block = new int32_t[bodies.size() + 1];
        block[0] = int32_t(bodies.size());
        for (size_t i = 0; i < bodies.size(); i++)
            PK_ENTITY_copy(bodies[i], &block[i + 1]);
        return block;
    }
    // Deletes every held body in one call, then forgets the tags.
    void DropBodies()
    {
        if (!bodies.empty())
            PK_ENTITY_delete(int(bodies.size()), bodies.data());
        bodies.clear();
    }
};

class SplitApp final : public kglApplication {};
class SplitPage final : public kglParamPage {};
class SplitWindows final : public AppSelectionWindows {};

class AppSplitTest : public ::testing::Test {
protected:
    // Starts a kernel session with a frustrum that only answers session_start, and registers the
    // prototype kernel for the test kind. The entity count taken last is what TearDown compares
    // against.
    void SetUp() override
    {
        PK_SESSION_frustrum_t f{};
        f.session_start = [](int* status) { *status = 0; };
        ASSERT_EQ(PK_SESSION_register_frustrum(&f), 0);
        PK_SESSION_start_o_t options;
        PK_SESSION_start_o_m(options);
        ASSERT_EQ(PK_SESSION_start(&options), 0);
        kglInitTestLeafKinds();
        kglRegisterLeafKernel(&prototype);
        app.world = &world;
        selection.Watch(&world);
        alive = pk_testing::LiveEntitiesAfter(0);
    }
    void TearDown() override
    {
        // The reset releases every leaf's kernel, and so deletes its bodies, before the live
        // entities are counted.
        world.Reset();
        EXPECT_EQ(pk_testing::LiveEntitiesAfter(0), alive) << "bodies left behind";
        kglInitTestLeafKinds();
        // The session is stopped last, after the count.
        PK_SESSION_stop();
    }

    // A leaf of the kind between two plain leaves, with a transform and one material.
    kglLeaf* NewPiecesLeaf()
    {
        // Plain leaves before and after put the new leaf at index 1, where Middle looks for it and
        // for the pieces that replace it.
        static_cast<kglGroup*>(world.root)->AddChild(new kglLeaf);
        kglLeaf* leaf = kglNewLeafByKind(kPiecesKind);
        // A transform value each piece must carry over from the split leaf.
        leaf->matrix.m[12] = 5;
        // One renderer data entry with id 7, which each piece must carry over as well.
        leaf->rendererData.SetCount(1, 0);
        leaf->rendererData[0].rendererId = 7;
        static_cast<kglGroup*>(world.root)->AddChild(leaf);
        static_cast<kglGroup*>(world.root)->AddChild(new kglLeaf);
        return leaf;
    }
    // A free line: no body, so it does not separate.
    static PK_ENTITY_t Line()
    {
        const PK_LINE_sf_t sf{{{0, 0, 0}}, {{1, 0, 0}}};
        PK_LINE_t line = 0;
        PK_LINE_create(&sf, &line);
        return line;
    }
    static PiecesKernel& Kernel(kglLeaf* leaf) { return *static_cast<PiecesKernel*>(leaf->kernel); }
    // The leaves that took the place of the middle one.
    std::vector<kglLeaf*> Middle() const
    {
        // Every child except the first and the last, which are the plain leaves NewPiecesLeaf
        // added.
        const auto& children = static_cast<kglGroup*>(world.root)->children;
        std::vector<kglLeaf*> middle;
        for (uint32_t i = 1; i + 1 < children.GetCount(); i++)
            middle.push_back(static_cast<kglLeaf*>(children[i]));
        return middle;
    }
    // Selects the leaf without a redraw and splits it: by lumps when solids is true, by entity
    // otherwise.
    AppSplitNotes Split(kglLeaf* leaf, bool solids)
    {
        selection.SetCurrentNode(leaf, SEL_NO_REDRAW);
        return selection.SplitSelection(solids);
    }

    PiecesKernel prototype;
    int alive = 0;
    SplitApp app;
    kglWorld world;
    SplitPage page;
    SplitWindows windows;
    // Members are constructed in the order they are declared, so app, page and windows exist
    // before the selection is given them.
    AppSelection selection{app, page, windows};
};

TEST_F(AppSplitTest, SolidsSplitIntoOneLeafPerLump)
{
    const struct {
        const char* what;
        std::vector<int> blocks;  // disjoint blocks per body, 0 for a line in place of a body
        bool history;
        size_t leaves;  // in the leaf's place afterwards
        bool keptHistory, onePiece, refused;
    } cases[] = {
        {"three disjoint blocks", {3}, false, 3, false, false, false},
        {"two bodies of one block", {1, 1}, false, 2, false, false, false},
        {"one block", {1}, false, 1, false, true, false},
        {"in a construction history", {3}, true, 1, true, false, false},
        {"no bodies", {}, false, 1, false, false, false},
        {"pieces refusing their lumps", {3}, false, 1, false, false, true},
        {"a second body that does not separate", {2, 0}, false, 1, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        kglLeaf* leaf = NewPiecesLeaf();
        std::vector<PK_BODY_t> bodies;
        // Case entries of 0 get a line in place of a body.
        for (int n : c.blocks)
            bodies.push_back(n ? pk_testing::DisjointBlocks(n) : Line());
        // The kernel keeps copies, so the originals are deleted at once. After that only the
        // kernel's copies count toward the live entities.
        leaf->SendKernel(LK_MSG_IMPORT_PK, bodies.data(), intptr_t(bodies.size()));
        if (!bodies.empty())
            PK_ENTITY_delete(int(bodies.size()), bodies.data());
        kglTestTool tool;
        // A leaf that is a tool's input stays whole, and the notes report the kept history.
        if (c.history)
            tool.SetInputs({leaf});
        // Refusal is switched on only around the split, so the import above and the later cleanup
        // are not affected.
        PiecesKernel::refuses = c.refused;
        const AppSplitNotes notes = Split(leaf, true);
        PiecesKernel::refuses = false;
        EXPECT_TRUE(notes.done);
        EXPECT_EQ(notes.keptHistory, c.keptHistory);
        EXPECT_EQ(notes.onePiece, c.onePiece);
        const std::vector<kglLeaf*> middle = Middle();
        ASSERT_EQ(middle.size(), c.leaves);
        const bool split = c.leaves > 1;
        EXPECT_EQ(notes.split, split ? 1 : 0);
        // When nothing splits, the original leaf must still be in its place.
        EXPECT_EQ(middle[0] == leaf, !split);
        for (kglLeaf* piece : middle) {
            EXPECT_EQ(piece->kindId, kPiecesKind);
            EXPECT_EQ(piece->matrix.m[12], 5);
            ASSERT_EQ(piece->rendererData.GetCount(), 1u);
            EXPECT_EQ(piece->rendererData[0].rendererId, 7);
            // A piece holds exactly one body. An unsplit leaf keeps every body it had, so the {2,
            // 0} case keeps 2.
            ASSERT_EQ(Kernel(piece).bodies.size(), split ? 1u : c.blocks.size());
            if (split) {
                int faces = 0;
                // A single block has 6 faces, which shows that each piece got one lump and not the
                // whole body.
                PK_BODY_ask_faces(Kernel(piece).bodies[0], &faces, nullptr);
                EXPECT_EQ(faces, 6);
            }
        }
        // Inputs are cleared before the reset deletes the leaf.
        if (c.history)
            tool.SetInputs({});
        // Each case resets the world, so Middle sees only this case's leaves.
        world.Reset();
    }
}

TEST_F(AppSplitTest, LeavesOfSeveralEntitiesSplitIntoOneLeafPerEntity)
{
    using Entity = PiecesKernel::Entity;
    const struct {
        const char* what;
        std::vector<Entity> entities;
        bool history;
        std::vector<int> pieces;  // the entity of each leaf in the place, 0 for the leaf kept
        bool keptHistory, refused;
    } cases[] = {
        {"three entities", {{1, false}, {2, false}, {3, false}}, false, {1, 2, 3}, false, false},
        {"entities with sub-entities", {{1, false}, {9, true}, {2, false}}, false, {1, 2}, false, false},
        {"one entity with sub-entities", {{1, false}, {9, true}, {8, true}}, false, {0}, false, false},
        {"in a construction history", {{1, false}, {2, false}}, true, {0}, true, false},
        {"pieces refusing their entities", {{1, false}, {2, false}}, false, {0}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        kglLeaf* leaf = NewPiecesLeaf();
        // Entities are placed straight into the kernel; they do not pass through LK_MSG_NEW_DESC.
        for (const Entity& e : c.entities)
            Kernel(leaf).entities.push_back(std::make_unique<Entity>(e));
        kglTestTool tool;
        // A leaf that is a tool's result stays whole too; its producer is cleared before the
        // reset.
        if (c.history)
            tool.SetResult(leaf);
        PiecesKernel::refuses = c.refused;
        const AppSplitNotes notes = Split(leaf, false);
        PiecesKernel::refuses = false;
        EXPECT_EQ(notes.keptHistory, c.keptHistory);
        EXPECT_FALSE(notes.onePiece);
        std::vector<int> pieces;
        for (kglLeaf* piece : Middle()) {
            EXPECT_EQ(piece->matrix.m[12], 5);
            const auto& held = Kernel(piece).entities;
            // 0 marks the original leaf, and -1 a piece that holds other than exactly one entity.
            pieces.push_back(piece == leaf ? 0 : held.size() == 1 ? held[0]->value : -1);
        }
        EXPECT_EQ(pieces, c.pieces);
        if (c.history)
            leaf->producer = nullptr;
        world.Reset();
    }
}

TEST_F(AppSplitTest, NothingSelectedSplitsNothing)
{
    kglLeaf* leaf = NewPiecesLeaf();
    const PK_BODY_t body = pk_testing::DisjointBlocks(2);
    // The leaf gets a body with 2 lumps, which would split if the leaf were selected.
    leaf->SendKernel(LK_MSG_IMPORT_PK, &body, 1);
    PK_ENTITY_delete(1, &body);
    // No SetCurrentNode call is made, so nothing is selected and the split is not done.
    EXPECT_FALSE(selection.SplitSelection(true).done);
    EXPECT_EQ(Middle(), std::vector<kglLeaf*>{leaf});
}

}  // namespace
