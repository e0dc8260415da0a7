// Block definitions and references: copies placed by the block transform, references waiting
// for blocks defined later, and the node budget that stops blocks nested without bound.
#include <gtest/gtest.h>

#include "PlugIns/Dxf/testing/DxfTestImport.h"
#include "core/kglMatrix44.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "scene/kglGroup.h"
#include "scene/kglLeaf.h"

namespace {

DxfPairs Block(const char* name, const DxfPairs& entities, const char* baseX = "0")
{
    // The block's base point is (baseX, 0, 0) on layer "0", with flags 0. Its entities come
    // between BLOCK and ENDBLK.
    DxfPairs pairs{{0, "BLOCK"}, {8, "0"}, {2, name}, {70, "0"}, {10, baseX}, {20, "0"}, {30, "0"}};
    pairs.insert(pairs.end(), entities.begin(), entities.end());
    pairs.insert(pairs.end(), {{0, "ENDBLK"}, {8, "0"}});
    return pairs;
}

DxfPairs Insert(const char* name, const char* x = "0", const char* rotation = "0")
{
    // The reference sits on layer "refs" at (x, 0, 0), turned by the code-50 angle given in
    // degrees.
    return {{0, "INSERT"}, {8, "refs"}, {2, name}, {10, x}, {20, "0"}, {30, "0"}, {50, rotation}};
}

DxfPairs Line()
{
    // The line runs from (1, 0, 0) to (2, 0, 0), on a layer that the tests below expect copies not
    // to keep.
    return {{0, "LINE"}, {8, "ignored"}, {10, "1"}, {20, "0"}, {30, "0"}, {11, "2"}, {21, "0"}, {31, "0"}};
}

// A file of the blocks (in order) followed by the entities.
std::string File(const std::vector<DxfPairs>& blocks, const DxfPairs& entities)
{
    // The BLOCKS section comes before ENTITIES, so each block is defined before the top-level
    // references.
    DxfPairs pairs{{0, "SECTION"}, {2, "BLOCKS"}};
    for (const DxfPairs& b : blocks)
        pairs.insert(pairs.end(), b.begin(), b.end());
    pairs.insert(pairs.end(), {{0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}});
    pairs.insert(pairs.end(), entities.begin(), entities.end());
    pairs.insert(pairs.end(), {{0, "ENDSEC"}, {0, "EOF"}});
    return DxfAscii(pairs);
}

// The world position of the first control point of the first leaf found under the node.
kglVector4 FirstPoint(kglNode* node)
{
    // Always follows the first child, so each group on the way must hold at least one node.
    while (node->IsGroup())
        node = node->GetChild(0);
    kglLeaf* leaf = static_cast<kglLeaf*>(node);
    kglMatrix44 m;
    // The control point is mapped through the leaf's global matrix, so every block transform above
    // it is applied.
    leaf->GetGlobalMatrix(&m, 0);
    kglVector4 p = DxfTestImport::Curve(leaf)->mshPoints[0];
    m.TransformPointsInPlace(&p, 1);
    return p;
}

uint64_t Leaves(kglNode* node)
{
    // Counts leaves at any depth; an empty group counts 0.
    if (!node->IsGroup())
        return 1;
    uint64_t n = 0;
    for (intptr_t i = 0; i < node->GetChildCount(); i++)
        n += Leaves(node->GetChild(uint32_t(i)));
    return n;
}

TEST(DxfBlocksTest, AReferenceCopiesItsBlockPlacedByTheBlockTransform)
{
    DxfTestImport t;
    ASSERT_EQ(1, t.Import(File({Block("B", Line(), "1")}, Insert("B", "5", "90"))));
    ASSERT_EQ(1u, t.ChildCount());
    kglNode* copy = t.Child(0);
    ASSERT_TRUE(copy->IsGroup());
    EXPECT_EQ("B", DxfTestImport::Name(copy));
    // (1, 0, 0) is the base point: it lands on the insertion point.
    kglVector4 p = FirstPoint(copy);
    EXPECT_NEAR(5.0, p.x, 1e-9);
    EXPECT_NEAR(0.0, p.y, 1e-9);
    // The copied leaf takes the reference's layer "refs", not the "ignored" layer the line has
    // inside the block.
    EXPECT_EQ("refs", DxfTestImport::LayerName(static_cast<kglLeaf*>(copy->GetChild(0))));
}

TEST(DxfBlocksTest, AClockwiseAngleDirectionTurnsReferencesClockwise)
{
    // $ANGDIR 1 in the HEADER makes the reader turn reference angles clockwise.
    DxfPairs pairs{{0, "SECTION"}, {2, "HEADER"}, {9, "$ANGDIR"}, {70, "1"}, {0, "ENDSEC"}};
    DxfPairs blocks{{0, "SECTION"}, {2, "BLOCKS"}};
    DxfPairs block = Block("B", Line());
    blocks.insert(blocks.end(), block.begin(), block.end());
    blocks.push_back({0, "ENDSEC"});
    DxfPairs entities = DxfEntities(Insert("B", "0", "90"));
    for (const DxfPairs* part : {&blocks, &entities})
        pairs.insert(pairs.end(), part->begin(), part->end());
    DxfTestImport t;
    ASSERT_EQ(1, t.Import(DxfAscii(pairs)));
    kglVector4 p = FirstPoint(t.Child(0));
    EXPECT_NEAR(0.0, p.x, 1e-9);
    // Trace: the line starts at (1, 0) from base 0. Turning 90 degrees clockwise gives (0, −1);
    // counter-clockwise would give (0, 1).
    EXPECT_NEAR(-1.0, p.y, 1e-9);
}

TEST(DxfBlocksTest, AReferenceBeforeItsBlockIsResolvedWhenTheBlockEnds)
{
    // A references B before B is defined; C copies A before B exists; the top level refers to C.
    DxfTestImport t;
    ASSERT_EQ(1, t.Import(File({Block("A", Insert("B", "3")), Block("C", Insert("A")), Block("B", Line())},
                               Insert("C"))));
    ASSERT_EQ(1u, t.ChildCount());
    kglNode* c = t.Child(0);
    // Each copy is a group holding the copy of what its block holds: C holds A, and A holds B.
    ASSERT_EQ(1, c->GetChildCount());
    kglNode* a = c->GetChild(0);
    ASSERT_EQ(1, a->GetChildCount());
    kglVector4 p = FirstPoint(a->GetChild(0));
    // Trace: the line starts at x = 1, A places B at 3, and C and the top level add 0, so x = 4.
    EXPECT_NEAR(4.0, p.x, 1e-9);
}

TEST(DxfBlocksTest, AReferenceInEntitiesBeforeTheBlocksSectionIsResolved)
{
    DxfPairs pairs = DxfEntities(Insert("B", "2"));
    // Drops the EOF, so the BLOCKS section that follows the entities is still read. The EOF is put
    // back after that section.
    pairs.pop_back();
    DxfPairs blocks{{0, "SECTION"}, {2, "BLOCKS"}};
    DxfPairs block = Block("B", Line());
    blocks.insert(blocks.end(), block.begin(), block.end());
    blocks.insert(blocks.end(), {{0, "ENDSEC"}, {0, "EOF"}});
    pairs.insert(pairs.end(), blocks.begin(), blocks.end());
    DxfTestImport t;
    ASSERT_EQ(1, t.Import(DxfAscii(pairs)));
    ASSERT_EQ(1u, t.ChildCount());
    // The line at x = 1 placed at 2 gives 3.
    EXPECT_NEAR(3.0, FirstPoint(t.Child(0)).x, 1e-9);
    // Copies made when a block ends get no layer.
    EXPECT_EQ("<none>", DxfTestImport::LayerName(static_cast<kglLeaf*>(t.Child(0)->GetChild(0))));
}

TEST(DxfBlocksTest, AReferenceToABlockNeverDefinedAddsNothing)
{
    DxfTestImport t;
    // File({}) gives an empty BLOCKS section.
    ASSERT_EQ(1, t.Import(File({}, Insert("missing"))));
    EXPECT_EQ(0u, t.ChildCount());
}

TEST(DxfBlocksTest, BlocksNestedWithoutBoundStopAtTheNodeBudget)
{
    // Each block holds ten references to the one before: ten levels make 10^10 lines.
    std::vector<DxfPairs> blocks{Block("B0", Line())};
    for (int level = 1; level <= 10; level++) {
        DxfPairs refs;
        std::string inner = "B" + std::to_string(level - 1);
        for (int i = 0; i < 10; i++) {
            DxfPairs one = Insert("x");
            // Pair 2 is the code-2 name, so each reference is renamed to the block one level down.
            one[2].second = inner;
            refs.insert(refs.end(), one.begin(), one.end());
        }
        std::string name = "B" + std::to_string(level);
        blocks.push_back(Block(name.c_str(), refs));
    }
    DxfTestImport t;
    // 20000 is far below the 10^10 leaves a full expansion would need. The import must therefore
    // fail, with state DXF_STATE_TOO_MANY_NODES, and keep at most that many leaves.
    t.reader.nodeBudget = 20000;
    EXPECT_EQ(0, t.Import(File(blocks, Insert("B10"))));
    EXPECT_EQ(DXF_STATE_TOO_MANY_NODES, t.reader.state);
    EXPECT_LE(Leaves(t.group), 20000u);
}

TEST(DxfBlocksTest, ASelfReferringBlockCopiesItselfOnce)
{
    DxfPairs entities = Line();
    DxfPairs self = Insert("S");
    entities.insert(entities.end(), self.begin(), self.end());
    DxfTestImport t;
    ASSERT_EQ(1, t.Import(File({Block("S", entities)}, Insert("S"))));
    // S holds a line and a reference to S. The 2 leaves are the top-level copy's line and the line
    // of one nested copy; the nested copy's own reference to S adds nothing.
    EXPECT_EQ(2u, Leaves(t.group));
}

}  // namespace
