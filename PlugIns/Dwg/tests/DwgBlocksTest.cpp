// 3DFACE runs, SOLID and TRACE outlines, and blocks with their INSERTs from files of the test
// writer, including blocks that insert themselves.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "PlugIns/Dwg/testing/DwgTestImport.h"
#include "PlugIns/Dwg/testing/DwgTestWriter.h"
#include "PlugIns/Dwg/tests/DwgTestDrawing.h"
#include "PlugIns/Dxf/testing/DxfTestImport.h"
#include "mesh/kglLKLD_PolyMesh.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "scene/kglGroup.h"
#include "scene/kglLeaf.h"

namespace {

// The point of a block copy's first leaf's first curve point in the model.
kglVector4 PlacedStart(kglNode* copy)
{
    // Reads the copy's matrix through its node message and maps the second stored point of the
    // first leaf's curve into the model. In the tests below that point is the line's end.
    kglMatrix44 m = *reinterpret_cast<kglMatrix44*>(copy->Send(NODE_MSG_GET_MATRIX));
    kglLeaf* leaf = static_cast<kglLeaf*>(copy->GetChild(0));
    kglVector4 p = DxfTestImport::Curve(leaf)->mshPoints[1];
    m.TransformPointsInPlace(&p, 1);
    return p;
}

TEST(DwgBlocksTest, ARunOfFacesIsOneMeshEndedByTheNextEntity)
{
    for (const char* version : {"AC1014", "AC1015"}) {
        SCOPED_TRACE(version);
        uint64_t layer;
        DwgTestWriter w = DwgDrawing(version, &layer);
        // The first two faces form one run, and the line ends it. The 7 vertices are 4 from the
        // square face plus 3 from the second face, whose repeated fourth corner is dropped. The
        // face after the line starts a new leaf of 3 vertices.
        w.Add3dFace({layer}, {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}});
        w.Add3dFace({layer}, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 0}});  // fourth = third: a triangle
        w.AddLine({layer}, {0, 0, 0}, {1, 0, 0});
        w.Add3dFace({layer}, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}});  // fourth = first: a triangle
        DwgTestImport t;
        ASSERT_EQ(1, t.Import(w.File()));
        ASSERT_EQ(3u, t.ChildCount());
        EXPECT_EQ("3DFACEs", DxfTestImport::Name(t.Leaf(0)));
        EXPECT_EQ(2u, DxfTestImport::Mesh(t.Leaf(0))->GetFaceCount());
        EXPECT_EQ(7u, DxfTestImport::Mesh(t.Leaf(0))->GetVertexCount());
        EXPECT_EQ("LINE", DxfTestImport::Name(t.Leaf(1)));
        EXPECT_EQ(3u, DxfTestImport::Mesh(t.Leaf(2))->GetVertexCount());
    }
}

TEST(DwgBlocksTest, SolidAndTraceOutlines)
{
    uint64_t layer;
    DwgTestWriter w = DwgDrawing("AC1015", &layer);
    // The corners are given in the SOLID's own order, so the outline checked below swaps the third
    // and fourth corners into a path around the edge.
    w.AddOutline(31, {layer}, {{0, 0}, {1, 0}, {0, 1}, {1, 1}});
    // The fourth corner repeats the third, so the TRACE has three points. Its elevation 2 becomes
    // the z of those points.
    w.AddOutline(32, {layer}, {{0, 0}, {1, 0}, {0, 1}, {0, 1}}, 3, 2);
    // The same SOLID as the first, but with thickness 2, imports as a different kind of leaf.
    w.AddOutline(31, {layer}, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}, 2);
    DwgTestImport t;
    ASSERT_EQ(1, t.Import(w.File()));
    ASSERT_EQ(3u, t.ChildCount());
    auto* solid = DxfTestImport::Curve(t.Leaf(0));
    EXPECT_EQ("SOLID", DxfTestImport::Name(t.Leaf(0)));
    EXPECT_EQ(1, solid->nFlags & 1);
    EXPECT_EQ((std::vector<double>{0, 0, 1, 2, 3, 3}), std::vector<double>(solid->mshKnots.begin(), solid->mshKnots.end()));
    const double outline[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(outline[i][0], solid->mshPoints[i].x);
        EXPECT_EQ(outline[i][1], solid->mshPoints[i].y);
    }
    auto* trace = DxfTestImport::Curve(t.Leaf(1));
    ASSERT_TRUE(trace);  // no thickness variant
    EXPECT_EQ(3u, trace->mshPoints.GetCount());
    EXPECT_EQ(2.0, trace->mshPoints[0].z);
    EXPECT_EQ(1, DxfTestImport::Kind(t.Leaf(2)));
}

TEST(DwgBlocksTest, TwoInsertsOfOneBlockReadItOnce)
{
    // AC1012 is a release 13 file, so both layouts are covered.
    for (const char* version : {"AC1012", "AC1015"}) {
        SCOPED_TRACE(version);
        uint64_t layer;
        DwgTestWriter w = DwgDrawing(version, &layer);
        const uint64_t block = w.AddBlock("Door", {1, 0, 0}, [&](uint64_t owner) {
            w.AddLine({layer, 256, owner}, {1, 0, 0}, {2, 0, 0});
        });
        // The line's end is (2 - 1) * 2 + 10 = 12 on x.
        w.AddInsert({layer}, block, {10, 0, 0}, {2, 2, 2});
        // A MINSERT at the origin rotated by pi / 2 takes the end's offset (1, 0) to (0, 1).
        w.AddInsert({layer}, block, {0, 0, 0}, {1, 1, 1}, M_PI / 2, true);
        DwgTestImport t;
        ASSERT_EQ(1, t.Import(w.File()));
        ASSERT_EQ(2u, t.ChildCount());
        ASSERT_TRUE(t.Child(0)->IsGroup());
        EXPECT_EQ("Door", DxfTestImport::Name(t.Child(0)));
        // The line's end (2, 0) is 1 from the base point: scaled by 2 and moved by 10.
        kglVector4 end = PlacedStart(t.Child(0));
        EXPECT_NEAR(12.0, end.x, kDwgTolerance);
        EXPECT_NEAR(0.0, end.y, kDwgTolerance);
        // Turned a quarter counter-clockwise.
        end = PlacedStart(t.Child(1));
        EXPECT_NEAR(0.0, end.x, kDwgTolerance);
        EXPECT_NEAR(1.0, end.y, kDwgTolerance);
        // blockGroups is expected to be empty once the import finishes.
        EXPECT_TRUE(t.reader.blockGroups.empty());
    }
}

// The file holds the block's line twice, once among the model's entities: read at top level
// first, the top-level leaf gives way to the block's; read in the block first, the top-level
// object is skipped.
TEST(DwgBlocksTest, AnEntityReadAtTopLevelAndInABlockEndsOnlyInTheBlock)
{
    for (bool blockFirst : {false, true}) {
        SCOPED_TRACE(blockFirst ? "block first" : "top level first");
        uint64_t layer, line = 0;
        DwgTestWriter w = DwgDrawing("AC1015", &layer);
        // The index of the first object after the drawing's own setup, where a copy is read before
        // any block object.
        const size_t modelSpace = w.ObjectCount();
        const uint64_t block = w.AddBlock("Shared", {0, 0, 0}, [&](uint64_t owner) {
            line = w.AddLine({layer, 256, owner}, {0, 0, 0}, {1, 0, 0});
        });
        w.AddBlockHeader("*Model_Space");
        w.AddInsert({layer}, block, {0, 0, 0});
        // The unmapped copy goes either to the end, after the INSERT (so the block is read first),
        // or before the block's objects (so top level is read first). Either way only the INSERT's
        // group remains.
        w.CopyObject(line, blockFirst ? w.ObjectCount() : modelSpace);
        DwgTestImport t;
        ASSERT_EQ(1, t.Import(w.File()));
        ASSERT_EQ(1u, t.ChildCount());
        EXPECT_TRUE(t.Child(0)->IsGroup());
    }
}

TEST(DwgBlocksTest, BlocksThatInsertThemselvesEndWithoutCopiesWithoutEnd)
{
    uint64_t layer;
    DwgTestWriter w = DwgDrawing("AC1015", &layer);
    // A inserts B, B inserts A; C inserts itself twice.
    const uint64_t a = w.PeekHandle();
    // a + 1, a + 2 and a + 3 are A's BLOCK, INSERT and ENDBLK, so B's header gets a + 4.
    const uint64_t b = a + 4;  // A's header, BLOCK, INSERT and ENDBLK come first
    w.AddBlock("A", {}, [&](uint64_t owner) { w.AddInsert({layer, 256, owner}, b, {}); });
    w.AddBlock("B", {}, [&](uint64_t owner) { w.AddInsert({layer, 256, owner}, a, {}); });
    const uint64_t c = w.PeekHandle();
    w.AddBlock("C", {}, [&](uint64_t owner) {
        w.AddInsert({layer, 256, owner}, c, {});
        w.AddInsert({layer, 256, owner}, c, {});
        w.AddLine({layer, 256, owner}, {0, 0, 0}, {1, 0, 0});
    });
    w.AddBlockHeader("*Model_Space");
    w.AddInsert({layer}, a, {});
    w.AddInsert({layer}, c, {});
    DwgTestImport t;
    ASSERT_EQ(1, t.Import(w.File()));
    // A and C, each inserted once from model space, give the two children. The cycles A to B to A
    // and C to C end without an endless copy.
    ASSERT_EQ(2u, t.ChildCount());
}

TEST(DwgBlocksTest, DeeplyNestedCopiesStopAtTheNodeBudget)
{
    uint64_t layer;
    DwgTestWriter w = DwgDrawing("AC1015", &layer);
    // Each of the 11 levels above B0 inserts the level below it ten times, so a full expansion
    // would be 10^11 copies of the line.
    uint64_t inner = w.AddBlock("B0", {}, [&](uint64_t owner) { w.AddLine({layer, 256, owner}, {}, {1, 0, 0}); });
    for (int level = 1; level < 12; level++)
        inner = w.AddBlock("B" + std::to_string(level), {}, [&](uint64_t owner) {
            for (int k = 0; k < 10; k++)
                w.AddInsert({layer, 256, owner}, inner, {double(k), 0, 0});
        });
    w.AddBlockHeader("*Model_Space");
    w.AddInsert({layer}, inner, {});
    DwgTestImport t;
    t.reader.nodeBudget = 20000;
    // The import's result is not checked. Only the copy count is bounded, at or below nodeBudget.
    t.Import(w.File());
    EXPECT_LE(t.reader.nodesCopied, 20000u);
}

}  // namespace
