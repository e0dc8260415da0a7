// The polygon mesh: consistency reports, the weld tolerance, numbering, copying and merging,
// the cached box and selection counts.
#include <gtest/gtest.h>

#include "core/tests/DebugLogCapture.h"
#include "mesh/testing/kglTestPolyMeshes.h"

namespace {

// Format of the entity-count block that CheckConsistency prints for the unit quad: four vertices,
// four edges and one face, with only the selected-face figure left open.
const char* const kCountLines =
    "Vertices: 4 \t (0 selected) \r\nEdges: 4 (0 selected) \r\nFaces: 1 \t (%d selected)\r\n\r\n\r\n";

// Fills in that block, so CountLines(1) ends "Faces: 1 \t (1 selected)" followed by the blank
// lines the report puts after it.
std::string CountLines(int selectedFaces)
{
    char text[200];
    // The filled format is well under 200 characters, so the count is never truncated.
    std::snprintf(text, sizeof text, kCountLines, selectedFaces);
    return text;
}

}  // namespace

// A stored selected-face count that disagrees with the faces is reported on every pass, but
// CheckConsistency changes it only when its argument is 1; once repaired, the next check passes
// and prints nothing but its headers.
TEST(kglLKLD_PolyMesh, CheckConsistencyReportsAWrongSelectionCountAndRepairsOnlyWhenAsked)
{
    kglLKLD_PolyMesh mesh;
    kglTestUnitQuad(mesh);
    // No face carries the selected flag, so the check counts 0 against the stored 1.
    mesh.nSelFace = 1;
    {
        DebugLogCapture log;
        // A return of 0 means a fault was found, and with argument 0 the stored count stays at 1.
        EXPECT_EQ(mesh.CheckConsistency(0), 0);
        EXPECT_EQ(mesh.nSelFace, 1u);
        const std::string text = log.Read();
        EXPECT_NE(text.find(CountLines(1)), std::string::npos) << text;
        EXPECT_NE(text.find("ERROR! Inconsistent number of selected faces (nSelFace = 1, Counted: 0)\r\n\r\n"),
                  std::string::npos) << text;
        EXPECT_EQ(text.find("REPAIRED"), std::string::npos);
    }
    {
        DebugLogCapture log;
        // The repairing pass still returns 0, because the fault was found before being put right;
        // only the field changes, to the counted 0.
        EXPECT_EQ(mesh.CheckConsistency(1), 0);
        EXPECT_EQ(mesh.nSelFace, 0u);
        EXPECT_NE(log.Read().find("(nSelFace = 1, Counted: 0)      REPAIRED!!!.\r\n"), std::string::npos);
    }
    DebugLogCapture log;
    // The whole log is compared exactly, so any extra line from the edge check or the count block
    // would fail here.
    EXPECT_EQ(mesh.CheckConsistency(0), 1);
    EXPECT_EQ(log.Read(),
              "\r\n\r\n\r\n-------------------------------\r\n\tCheck entity count consistency ...\r\n\r\n" +
                  CountLines(0) +
                  "\r\n\r\n-------------------------------\r\n\r\n\r\n\r\n-------------------------------\r\n"
                  "     Checking edge consistency ...\r\n\r\n\r\n\r\n-------------------------------");
}

TEST(kglLKLD_PolyMesh, CheckConsistencyNamesBrokenRecords)
{
    kglLKLD_PolyMesh mesh;
    kglTestUnitQuad(mesh);
    // Removing one wing of edge 1 must be reported by that edge's index.
    kglTestEdges(mesh)[1]->pTailLeftWing = nullptr;
    // The quad's vertices are numbered 0 to 3, so a vertex added with no edges is reported as #4.
    mesh.AddVert(new kglLKLD_PM_WVert);
    DebugLogCapture log;
    EXPECT_EQ(mesh.CheckConsistency(0), 0);
    const std::string text = log.Read();
    EXPECT_NE(text.find("Edge #1 has invalid wings\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Vertex #4 has no incident edges\r\n"), std::string::npos) << text;
    // Breaking a record's links does not make the stored and counted entity numbers disagree.
    EXPECT_EQ(text.find("Inconsistent"), std::string::npos) << text;
}

// Each case builds one triangle whose shortest edge has the given length and expects the tolerance
// beside it. Unit-length and 1e-13 edges both give 1e-5, while edges of 1e-6 and 2e-12 give 3e-7
// and 1e-12.
TEST(kglLKLD_PolyMesh, WeldToleranceFollowsTheShortestEdge)
{
    struct Case {
        double edge;
        double tolerance;
    } cases[] = {{1e-6, 3e-7}, {1.0, 1e-5}, {1e-5, 1e-5}, {2e-12, 1e-12}, {1e-13, 1e-5}};
    for (const Case& c : cases) {
        kglLKLD_PolyMesh mesh;
        // The other two sides have lengths 1 and about 1, so c.edge is always the shortest.
        kglTestBuildPolyMesh(mesh, {{0, 0, 0}, {c.edge, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
        double tolerance = 0;
        EXPECT_EQ(mesh.GetWeldTolerance(&tolerance), 1);
        // The margin is relative to the expected value, so cases spanning many orders of magnitude
        // share one check.
        EXPECT_NEAR(tolerance, c.tolerance, c.tolerance * 1e-9) << c.edge;
    }
    kglLKLD_PolyMesh cube;
    kglTestUnitCube(cube);
    double tolerance = 0;
    cube.GetWeldTolerance(&tolerance);
    // The cube's edges all have length 1, which gives exactly 1e-5.
    EXPECT_EQ(tolerance, 0.00001);
}

// Coordinates that differ by no more than kglPMWeldTolerance count as equal. Here a and c differ
// by 1e-4 in x only, under 1e-3, so they compare as 0. For a and b, x differs by 5e-4, which is
// ignored.
TEST(kglLKLD_PolyMesh, WeldComparisonIgnoresDifferencesWithinTheTolerance)
{
    kglLKLD_PM_WVert a(kglVector4{0, 0, 0}), b(kglVector4{0.5e-3, -2, 0}), c(kglVector4{1e-4, 0, 0});
    kglPMWeldTolerance = 1e-3;
    EXPECT_EQ(kglPMCompareVerts(&a, &b), 1);   // y differs most, and b's is lower
    EXPECT_EQ(kglPMCompareVerts(&b, &a), -1);
    EXPECT_EQ(kglPMCompareVerts(&a, &c), 0);
    // The tolerance is a global, so it is reset to -1.0 to keep 1e-3 from reaching later tests.
    kglPMWeldTolerance = -1.0;
}

// With its second argument 1, NumberEdges gives consecutive tags from the start value in ring
// order; with 0, every edge gets the start value. It returns the first record, or null on an empty
// mesh.
TEST(kglLKLD_PolyMesh, NumberingCountsOrRepeats)
{
    kglLKLD_PolyMesh mesh;
    kglTestUnitCube(mesh);
    EXPECT_EQ(mesh.NumberEdges(5, 1), mesh.pEdges);
    uintptr_t expected = 5;
    for (kglLKLD_PM_WEdge* e : kglTestEdges(mesh))
        EXPECT_EQ(e->uTag, expected++);
    mesh.NumberEdges(5, 0);
    for (kglLKLD_PM_WEdge* e : kglTestEdges(mesh))
        EXPECT_EQ(e->uTag, 5u);
    kglLKLD_PolyMesh empty;
    EXPECT_EQ(empty.NumberFaces(0, 1), nullptr);
}

// Merging with the move flag moves every record into the target, transforms it by the matrix and
// carries the selected-face count across. Merging a mesh into itself returns 0 and changes
// nothing.
TEST(kglLKLD_PolyMesh, MergeWithMoveTakesEverythingAndEmptiesTheSource)
{
    kglLKLD_PolyMesh target, source;
    kglTestUnitCube(source);
    source.SelectFace(source.pFaces);
    kglMatrix44 shift;
    // The first cube vertex is expected at x 10 after the merge, so element 12 carries the x
    // translation.
    shift.m[12] = 10;
    EXPECT_EQ(target.Merge(&source, 0, 1, &shift), 1);
    EXPECT_EQ(source.pVerts, nullptr);
    EXPECT_EQ(source.pEdges, nullptr);
    EXPECT_EQ(source.pFaces, nullptr);
    // All four counters are summed, so any one left non-zero fails.
    EXPECT_EQ(source.nVertices + source.nEdges + source.nFaces + source.nSelFace, 0u);
    EXPECT_EQ(target.nVertices, 8u);
    EXPECT_EQ(target.nEdges, 12u);
    EXPECT_EQ(target.nFaces, 6u);
    EXPECT_EQ(target.nSelFace, 1u);
    EXPECT_EQ(target.pVerts->vPos[0], 10.0);
    DebugLogCapture log;
    EXPECT_EQ(target.CheckConsistency(0), 1) << log.Read();
    // Merging a mesh into itself is refused, and the count stays at 8.
    EXPECT_EQ(target.Merge(&target, 0, 1, nullptr), 0);
    EXPECT_EQ(target.nVertices, 8u);
}

// Copy and a merge with the move flag 0 both clone the records, leaving the source intact. The
// clone keeps the source's selection, and a later merge adds the selected counts, 1 + 1 = 2.
TEST(kglLKLD_PolyMesh, CopyAndMergeByCloningGiveIndependentConsistentMeshes)
{
    kglLKLD_PolyMesh source, copy;
    kglTestUnitCube(source);
    source.SelectVert(source.pVerts);
    ASSERT_EQ(copy.Copy(&source, nullptr), 1);
    EXPECT_EQ(copy.nSelVert, 1u);
    EXPECT_EQ(copy.CheckFaces(), 1);
    {
        DebugLogCapture log;
        EXPECT_EQ(copy.CheckConsistency(0), 1) << log.Read();
    }
    // Each copied edge's head, left-face and head-left-wing pointers are compared with the
    // addresses of every source vertex.
    for (kglLKLD_PM_WEdge* e : kglTestEdges(copy))
        for (const void* p : {(const void*)e->pHeadVert, (const void*)e->pLeftFace, (const void*)e->pHeadLeftWing})
            for (kglLKLD_PM_WVert* v : kglTestVerts(source))
                EXPECT_NE(p, v);
    ASSERT_EQ(copy.Merge(&source, 0, 0, nullptr), 1);
    EXPECT_EQ(copy.nVertices, 16u);
    EXPECT_EQ(source.nVertices, 8u);
    EXPECT_EQ(copy.nSelVert, 2u);
    DebugLogCapture log;
    EXPECT_EQ(copy.CheckConsistency(0), 1) << log.Read();
    // Copying a mesh onto itself returns 1 and leaves its 16 vertices as they were.
    EXPECT_EQ(copy.Copy(&copy, nullptr), 1);
    EXPECT_EQ(copy.nVertices, 16u);
}

// Copy leaves both drawing callbacks and the hook data null in the copy, while the source keeps
// its own pointer to the owner.
TEST(kglLKLD_PolyMesh, ACopyTakesNoDrawingHooks)
{
    kglLKLD_PolyMesh source, copy;
    kglTestUnitCube(source);
    int owner = 0;
    source.pfnDrawFaces = [](void*, int) { return 1; };
    source.pfnDrawEdge = [](void*, int, void*) { return 1; };
    source.pHookData = &owner;
    ASSERT_EQ(copy.Copy(&source, nullptr), 1);
    EXPECT_EQ(copy.pfnDrawFaces, nullptr);
    EXPECT_EQ(copy.pfnDrawEdge, nullptr);
    EXPECT_EQ(copy.pHookData, nullptr);
    EXPECT_EQ(source.pHookData, &owner);
}

// GetBBox keeps the box from the last call and recomputes only when a different matrix is passed
// or after InvalidateAll. The unit cube shifted by 5 spans x 5 to 6.
TEST(kglLKLD_PolyMesh, BoundingBoxIsComputedOncePerMatrix)
{
    kglLKLD_PolyMesh mesh;
    kglTestUnitCube(mesh);
    kglMatrix44 shift;
    shift.m[12] = 5;
    EXPECT_EQ(mesh.GetBBox(&shift)->vMax.x, 6.0);
    // Moved behind the mesh's back: the cached box stands while the matrix is the same.
    mesh.pVerts->vPos[0] = -3;
    EXPECT_EQ(mesh.GetBBox(&shift)->vMin.x, 5.0);
    // Passing no matrix differs from the shifted call, so the box is recomputed and picks up the
    // moved vertex at -3.
    EXPECT_EQ(mesh.GetBBox(nullptr)->vMin.x, -3.0);
    mesh.pVerts->vPos[0] = -4;
    // The same null matrix again returns the cached -3, even though the vertex has moved to -4.
    EXPECT_EQ(mesh.GetBBox(nullptr)->vMin.x, -3.0);
    mesh.InvalidateAll();
    EXPECT_EQ(mesh.GetBBox(nullptr)->vMin.x, -4.0);
}

// Selecting a face that is already selected, or a null face, leaves the count alone, and a second
// deselect does not take it below 0.
TEST(kglLKLD_PolyMesh, SelectionCountsEachRecordOnce)
{
    kglLKLD_PolyMesh mesh;
    kglTestUnitQuad(mesh);
    mesh.SelectFace(mesh.pFaces);
    mesh.SelectFace(mesh.pFaces);
    mesh.SelectFace(nullptr);
    EXPECT_EQ(mesh.nSelFace, 1u);
    mesh.DeselectFace(mesh.pFaces);
    mesh.DeselectFace(mesh.pFaces);
    EXPECT_EQ(mesh.nSelFace, 0u);
}

// A strip of two quads has seven edges, six of them on the border, and six vertices. The counts go
// 1, 4, 6, then 4 rather than growing, so each call replaces the container's contents instead of
// appending to it.
TEST(kglLKLD_PolyMesh, CollectionsFollowSelectionAndBorders)
{
    kglLKLD_PolyMesh mesh;
    kglTestQuadStrip(mesh, 2);
    std::vector<kglLKLD_PM_WFace*> faces = kglTestFaces(mesh);
    mesh.SelectFace(faces[0]);
    kglFastMesh<kglLKLD_PM_WEdge*> edges;
    // With argument 0, only the edge between the selected quad and the unselected one counts.
    ASSERT_EQ(mesh.GetSelectionBorderEdges(&edges, 0), 1);
    EXPECT_EQ(edges.GetCount(), 1u);  // the edge the two quads share
    // With argument 1, the selected quad's three mesh-border edges count as well, making four.
    ASSERT_EQ(mesh.GetSelectionBorderEdges(&edges, 1), 1);
    EXPECT_EQ(edges.GetCount(), 4u);
    ASSERT_EQ(mesh.GetBorderEdges(&edges), 1);
    EXPECT_EQ(edges.GetCount(), 6u);
    kglFastMesh<double*> positions;
    ASSERT_EQ(mesh.GetSelectedFaceVertPosPtrs(&positions), 1);
    EXPECT_EQ(positions.GetCount(), 4u);
    kglFastMesh<kglLKLD_PM_WVert*> verts;
    ASSERT_EQ(mesh.GetBorderVerts(&verts), 1);
    EXPECT_EQ(verts.GetCount(), 6u);
    kglFastMesh<kglLKLD_PM_WFace*> listed;
    listed.Append(faces[1]);
    ASSERT_EQ(mesh.GetEdgesOfFaces(&listed, &edges), 1);
    EXPECT_EQ(edges.GetCount(), 4u);
}

// Swapping the sides of one cube edge makes CheckFaces report bad topology. OrientFaces then turns
// the records round until the check passes again.
TEST(kglLKLD_PolyMesh, OrientFacesTurnsAFlippedNeighbourRound)
{
    kglLKLD_PolyMesh mesh;
    kglTestUnitCube(mesh);
    EXPECT_EQ(mesh.CheckFaces(), 1);
    kglTestEdges(mesh)[3]->SwapSides();
    {
        DebugLogCapture log;
        EXPECT_EQ(mesh.CheckFaces(), 0);
        EXPECT_NE(log.Read().find("ERROR: Bad topology!!! (Face = "), std::string::npos);
    }
    EXPECT_EQ(mesh.OrientFaces(), 1);
    EXPECT_EQ(mesh.CheckFaces(), 1);
}

TEST(kglLKLD_PolyMesh, FlipSelectedFacesTurnsTheirNormals)
{
    kglLKLD_PolyMesh mesh;
    kglTestUnitQuad(mesh);
    mesh.SelectFace(mesh.pFaces);
    kglVector4 n;
    // Reading the normal before the flip fills its cached value, so the later read shows that the
    // flip reaches the cache.
    mesh.pFaces->GetNormal(&n);
    EXPECT_EQ(mesh.FlipSelectedFaces(), 1);
    mesh.pFaces->GetNormal(&n);
    EXPECT_NEAR(n.z, -1.0, 1e-12);
}

// Dump numbers records from 0, prints coordinates to three decimals and shows a missing right face
// as -1.
TEST(kglLKLD_PolyMesh, DumpNumbersEveryRecord)
{
    kglLKLD_PolyMesh mesh;
    kglTestUnitQuad(mesh);
    DebugLogCapture log;
    mesh.Dump();
    const std::string text = log.Read();
    EXPECT_NE(text.find("---------     VERTICES     -------------\r\n"), std::string::npos);
    EXPECT_NE(text.find("Vertex 1 \t\t (1.000, 0.000, 0.000)\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Left Face: 0\t\t\tRightFace: -1\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("-------------------\r\n"), std::string::npos);
}
