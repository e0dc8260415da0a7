// The polygon primitives and the box: their default meshes, variants, handle rules, limits,
// degenerate sizes, the history they feed and the file that restores them.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <set>

#include "KGL_Lorix/kglRecordingLorix.h"
#include "mesh/tools/MT_PolyCube.h"
#include "mesh/tools/MT_PolyPrimitives.h"
#include "mesh/tools/MT_SubSurf.h"
#include "mesh/tools/tests/kglMeshToolTestWorld.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/history/kglHistory.h"

namespace {

// Helpers for the primitive checks: one starts a subdivision fed by a leaf, one counts edges
// carrying a flag, and one checks that a mesh is sound.
class PolyPrimitiveTest : public MeshToolDisplayTest {
protected:
    // A subdivision in the history with the leaf as its input.
    MT_SubSurf* SubdivisionOf(kglLeaf* input)
    {
        auto* subdivision = Start<MT_SubSurf>();
        subdivision->params[MT_SubSurf::INPUT].value = input;
        // Setting the input and sending its change links the subdivision to the leaf, so later
        // changes upstream recompute it.
        EXPECT_EQ(subdivision->Send(MT_MSG_CHANGED, MT_SubSurf::INPUT), 1);
        return subdivision;
    }

    static uint32_t CountEdges(kglLKLD_PolyMesh& mesh, uint32_t flag)
    {
        uint32_t n = 0;
        for (kglLKLD_PM_WEdge* e : kglTestEdges(mesh))
            n += (e->nFlags & flag) != 0;
        return n;
    }
    // Every point finite and no face walking a vertex twice.
    static void ExpectSound(kglLKLD_PolyMesh& mesh)
    {
        for (kglLKLD_PM_WVert* v : kglTestVerts(mesh))
            for (double c : v->vPos)
                ASSERT_TRUE(std::isfinite(c));
        kglFastMesh<kglLKLD_PM_WVert*> corners;
        for (kglLKLD_PM_WFace* f : kglTestFaces(mesh)) {
            ASSERT_EQ(f->GetVerts(&corners, 1), 1);
            std::set<kglLKLD_PM_WVert*> distinct(corners.begin(), corners.end());
            // A vertex repeated in a face shows up as a set smaller than the corner list, even
            // when distinct vertices share a position.
            EXPECT_EQ(distinct.size(), corners.GetCount());
        }
        // Consistency is only asked of a mesh with faces, since a box flat along two axes ends
        // with none.
        if (mesh.nFaces) {
            EXPECT_EQ(mesh.CheckConsistency(0), 1);
        }
    }
};

// Counts give the Euler characteristic v − e + f: 242 − 496 + 256 = 2 for the closed sphere, 256 −
// 512 + 256 = 0 for the torus, and 17 − 32 + 16 = 1 for the disc.
struct DefaultMesh {
    uint32_t toolId;
    uint32_t v, e, f;
    double area, volume;  // checked when not 0
};

kglModelingTool* StartById(kglModelingServer& server, kglWorld& world, uint32_t toolId)
{
    // Creates the tool from the registry by id, attaches it and appends it to the world's history,
    // where its result leaf must name it as producer.
    kglModelingTool* tool = kglToolRegistryNewById(int(toolId));
    EXPECT_NE(tool, nullptr);
    EXPECT_EQ(tool->Send(MT_MSG_ATTACH, &server, 0), 1);
    world.history.Append(tool);
    return tool;
}

TEST_F(PolyPrimitiveTest, DefaultsBuildTheirMeshes)
{
    // Sphere: 15 rings of 16 plus two poles make 242 vertices, and its 256 faces include 32 pole
    // triangles. Cylinder: a wall of two rings of 16 plus two caps of 17 make 66 vertices and 48 +
    // 32 + 32 = 112 edges.
    const DefaultMesh cases[] = {{MT_PolySphere::kToolId, 242, 496, 256, 12.3461227, 4.0427398},
                                 {MT_PolyTorus::kToolId, 256, 512, 256, 7.2375287, 0.8786797},
                                 {MT_PolyDisc::kToolId, 17, 32, 16, 3.0614675, 0},
                                 {MT_PolyCylinder::kToolId, 66, 112, 48, 0, 0},
                                 {MT_PolyCube::kToolId, 8, 12, 6, 6, 1},
                                 {MT_PolyPlane::kToolId, 4, 4, 1, 1, 0}};
    for (const DefaultMesh& c : cases) {
        SCOPED_TRACE(c.toolId);
        kglModelingTool* tool = StartById(server, world, c.toolId);
        kglLKLD_PolyMesh& mesh = Result(tool);
        ExpectCounts(mesh, c.v, c.e, c.f);
        EXPECT_EQ(mesh.CheckConsistency(0), 1);
        if (c.area) {
            EXPECT_NEAR(mesh.GetArea(), c.area, 1e-6);
        }
        if (c.volume) {
            EXPECT_NEAR(mesh.GetVolume(), c.volume, 1e-6);
        }
        EXPECT_EQ(tool->resultLeaf->producer, tool);
    }
}

TEST_F(PolyPrimitiveTest, DefaultShapesHaveTheirPolesBordersAndCreases)
{
    kglLKLD_PolyMesh& sphere = Result(Start<MT_PolySphere>());
    EXPECT_NEAR(Nearest(sphere, 0, 0, 1), 0.0, 1e-12);
    EXPECT_NEAR(Nearest(sphere, 0, 0, -1), 0.0, 1e-12);

    kglLKLD_PolyMesh& disc = Result(Start<MT_PolyDisc>());
    EXPECT_EQ(CountEdges(disc, PM_EDGE_BORDER), 16u);

    // Wall and two caps apart: their borders lie on one another, unjoined.
    kglLKLD_PolyMesh& cylinder = Result(Start<MT_PolyCylinder>());
    // The four rings of 16 (the wall's top and bottom and the two cap rims) make 64 border edges;
    // the other 48 are smooth, and no edge may be both or neither.
    EXPECT_EQ(CountEdges(cylinder, PM_EDGE_BORDER), 64u);
    EXPECT_EQ(CountEdges(cylinder, PM_EDGE_SMOOTH), 112u - 64u);
    for (kglLKLD_PM_WEdge* e : kglTestEdges(cylinder))
        EXPECT_NE(bool(e->nFlags & PM_EDGE_SMOOTH), bool(e->nFlags & PM_EDGE_BORDER));

    kglLKLD_PolyMesh& box = Result(Start<MT_PolyCube>());
    // The box has no smooth or border edge, and every one of its corners is flagged sharp.
    EXPECT_EQ(CountEdges(box, PM_EDGE_SMOOTH | PM_EDGE_BORDER), 0u);
    for (kglLKLD_PM_WVert* v : kglTestVerts(box))
        EXPECT_TRUE(v->nFlags & PM_VERT_SHARP);
}

TEST_F(PolyPrimitiveTest, VariantsBuildTheirRowsColumnsAndCaps)
{
    auto* box = Start<MT_PolyCube>();
    box->divisionsX = box->divisionsY = box->divisionsZ = 2;
    box->Send(MT_MSG_CHANGED, MT_PolyCube::DIVISIONS_X);
    // Two divisions each way: 27 grid points minus the hidden centre make 26 vertices, with 4
    // faces on each of 6 sides and 26 + 24 − 2 = 48 edges.
    ExpectCounts(Result(box), 26, 48, 24);
    box->divisionsY = 3;
    box->divisionsZ = 1;
    box->Send(MT_MSG_CHANGED, MT_PolyCube::DIVISIONS_Y);
    // With divisions 2, 3 and 1 the faces come to 2·(2·3) + 2·(2·1) + 2·(3·1) = 22.
    EXPECT_EQ(Result(box).nFaces, 22u);
    EXPECT_EQ(Result(box).CheckConsistency(0), 1);

    auto* ring = Start<MT_PolyDisc>();
    Change(ring, ring->inner, 0.5, MT_PolyDisc::INNER);
    // Inner radius 0.5 gives two rings of 16 and no centre vertex: 16 quads, 32 ring edges and 16
    // radial edges.
    ExpectCounts(Result(ring), 32, 48, 16);
    EXPECT_GT(Nearest(Result(ring), 0, 0, 0), 0.49);

    auto* half = Start<MT_PolyDisc>();
    Change(half, half->endAngle, 180.0, MT_PolyDisc::END);
    ExpectCounts(Result(half), 18, 33, 16);  // 17 columns and the centre
    // The 16 arc edges and the two straight radii make 18 border edges.
    EXPECT_EQ(CountEdges(Result(half), PM_EDGE_BORDER), 18u);

    auto* cap = Start<MT_PolySphere>();
    Change(cap, cap->top, 60.0, MT_PolySphere::TOP);
    // 16 rows from one step above the south pole up to latitude 60, open there.
    EXPECT_EQ(Result(cap).nVertices, 16u * 16u + 1u);
    // The open rim lies at latitude 60 degrees on the unit sphere, at (cos 60°, 0, sin 60°), and
    // its 16 edges are border.
    EXPECT_NEAR(Nearest(Result(cap), std::cos(M_PI / 3), 0, std::sin(M_PI / 3)), 0.0, 1e-9);
    EXPECT_EQ(CountEdges(Result(cap), PM_EDGE_BORDER), 16u);

    auto* cone = Start<MT_PolyCylinder>();
    Change(cone, cone->top, 0.0, MT_PolyCylinder::TOP);
    // A top radius of 0 keeps the 16-vertex top ring and drops the top cap, leaving the wall and
    // the bottom cap: 32 + 17 vertices.
    ExpectCounts(Result(cone), 32 + 17, 48 + 32, 16 + 16);
    EXPECT_EQ(Change(cone, cone->bottom, 0.0, MT_PolyCylinder::BOTTOM), 1);
    // With both radii 0 the result is empty, yet the change still answers 1, unlike a size that is
    // not a number.
    ExpectCounts(Result(cone), 0, 0, 0);
}

TEST_F(PolyPrimitiveTest, CountsAreLimitedBeforeAnythingIsSized)
{
    struct Case {
        int32_t typed, shown;
    };
    // Longitudes are clamped to 3 to 200 before any sizing, so 500 and INT_MAX become 200 and −1
    // and INT_MIN become 3, with 16 faces per longitude; the page still refreshes when a value is
    // clamped.
    for (Case c : {Case{500, 200}, Case{-1, 3}, Case{INT_MAX, 200}, Case{INT_MIN, 3}}) {
        SCOPED_TRACE(c.typed);
        auto* sphere = Start<MT_PolySphere>();
        const int refreshes = server.refreshes;
        EXPECT_EQ(Change(sphere, sphere->longitudes, c.typed, MT_PolySphere::LONGITUDES), 1);
        EXPECT_EQ(sphere->longitudes, c.shown);
        EXPECT_GT(server.refreshes, refreshes);
        EXPECT_EQ(Result(sphere).nFaces, uint32_t(c.shown) * 16u);
    }
    auto* box = Start<MT_PolyCube>();
    Change(box, box->divisionsZ, -7, MT_PolyCube::DIVISIONS_Z);
    EXPECT_EQ(box->divisionsZ, 1);
    Change(box, box->divisionsZ, 1 << 30, MT_PolyCube::DIVISIONS_Z);
    EXPECT_EQ(box->divisionsZ, 200);
    // Divisions along z are clamped to 1 to 200, so 2^30 gives one face on each z side and 200 on
    // each of the four walls: 802.
    EXPECT_EQ(Result(box).nFaces, 2u + 4u * 200u);
}

TEST_F(PolyPrimitiveTest, DegenerateSizesGiveFiniteMeshesWithoutRepeatedCorners)
{
    auto* disc = Start<MT_PolyDisc>();
    Change(disc, disc->outer, 0.0, MT_PolyDisc::OUTER);
    ExpectSound(Result(disc));

    auto* sphere = Start<MT_PolySphere>();
    Change(sphere, sphere->radius, 0.0, MT_PolySphere::RADIUS);
    ExpectSound(Result(sphere));
    // A sphere of radius 0 keeps all 242 vertices, and no face may name any of them twice.
    EXPECT_EQ(Result(sphere).nVertices, 242u);

    auto* torus = Start<MT_PolyTorus>();
    Change(torus, torus->width, 0.0, MT_PolyTorus::WIDTH);
    Change(torus, torus->height, 0.0, MT_PolyTorus::HEIGHT);
    ExpectSound(Result(torus));
    torus->heightHandle = {0, 0, 0.3, 1};  // dragged onto the axis
    torus->Send(MT_MSG_CHANGED, MT_PolyTorus::HEIGHT_HANDLE);
    // The handle dragged onto the axis at z = 0.3 sets the height to twice its z, 0.6.
    EXPECT_DOUBLE_EQ(torus->height, 0.6);
    ExpectSound(Result(torus));

    // A cylinder of no height stands its wall on the bottom circle.
    auto* flat = Start<MT_PolyCylinder>();
    flat->top = 2.0;
    Change(flat, flat->height, 0.0, MT_PolyCylinder::HEIGHT);
    ExpectSound(Result(flat));
    EXPECT_EQ(Result(flat).nVertices, 66u);

    auto* plane = Start<MT_PolyPlane>();
    Change(plane, plane->width, -2.0, MT_PolyPlane::WIDTH);
    Change(plane, plane->height, 0.0, MT_PolyPlane::HEIGHT);
    ExpectSound(Result(plane));

    // A box flat along one axis is its two faces back to back; along two it has no face.
    auto* box = Start<MT_PolyCube>();
    Change(box, box->sizeZ, 0.0, MT_PolyCube::SIZE_Z);
    // Flat along z, the box is two faces sharing the same four corners and four edges.
    ExpectCounts(Result(box), 4, 4, 2);
    ExpectSound(Result(box));
    Change(box, box->divisionsX, 3, MT_PolyCube::DIVISIONS_X);
    ExpectSound(Result(box));
    Change(box, box->sizeY, 0.0, MT_PolyCube::SIZE_Y);
    ExpectSound(Result(box));
    EXPECT_EQ(Result(box).nFaces, 0u);
    Change(box, box->sizeX, -1e-7, MT_PolyCube::SIZE_X);
    ExpectSound(Result(box));
}

TEST_F(PolyPrimitiveTest, ASizeThatIsNoNumberLeavesTheMeshEmptyAndSaysSo)
{
    auto* sphere = Start<MT_PolySphere>();
    EXPECT_EQ(Change(sphere, sphere->radius, double(NAN), MT_PolySphere::RADIUS), 0);
    // A size that is NaN or infinite answers 0 and empties the mesh, and a finite size afterwards
    // rebuilds the eight corners.
    EXPECT_EQ(Result(sphere).nVertices, 0u);
    auto* box = Start<MT_PolyCube>();
    EXPECT_EQ(Change(box, box->sizeX, double(INFINITY), MT_PolyCube::SIZE_X), 0);
    EXPECT_EQ(Result(box).nVertices, 0u);
    EXPECT_EQ(Change(box, box->sizeX, 1.0, MT_PolyCube::SIZE_X), 1);
    EXPECT_EQ(Result(box).nVertices, 8u);
}

TEST_F(PolyPrimitiveTest, HandlesAndSizesFollowEachOther)
{
    auto* disc = Start<MT_PolyDisc>();
    disc->outerHandle = {3, 4, 2, 1};
    disc->Send(MT_MSG_CHANGED, MT_PolyDisc::OUTER_HANDLE);
    // The handle (3, 4, 2) gives radius √(9 + 16) = 5 and is dropped to z = 0; setting the radius
    // to 2 rescales it along (0.6, 0.8), giving (1.2, 1.6).
    EXPECT_DOUBLE_EQ(disc->outer, 5.0);
    EXPECT_DOUBLE_EQ(disc->outerHandle.z, 0.0);
    Change(disc, disc->outer, 2.0, MT_PolyDisc::OUTER);
    EXPECT_NEAR(disc->outerHandle.x, 1.2, 1e-12);
    EXPECT_NEAR(disc->outerHandle.y, 1.6, 1e-12);

    auto* plane = Start<MT_PolyPlane>();
    plane->corners[0] = {2, 3, 0.5, 1};
    plane->Send(MT_MSG_CHANGED, MT_PolyPlane::C0);
    // With the opposite corner kept at (1, 1), the dragged corner (2, 3) gives width 1 − 2 = −1
    // and height 1 − 3 = −2; the edge handle sits midway along x = 1 at y = 2.
    EXPECT_DOUBLE_EQ(plane->width, -1.0);
    EXPECT_DOUBLE_EQ(plane->height, -2.0);
    EXPECT_EQ(plane->corners[2], (kglVector4{1, 1, 0, 1}));
    EXPECT_EQ(plane->edgeHandles[1], (kglVector4{1, 2, 0, 1}));
    ExpectSound(Result(plane));

    auto* box = Start<MT_PolyCube>();
    kglVector4 before[8];
    std::copy(box->corners, box->corners + 8, before);
    Change(box, box->sizeY, 2.0, MT_PolyCube::SIZE_Y);
    for (int k = 0; k < 8; k++) {
        const bool moves = k == 2 || k == 4 || k == 6 || k == 7;
        // Raising the y size from 1 to 2 moves corners 2, 4, 6 and 7 up by 1 and leaves the other
        // four where they were.
        EXPECT_EQ(box->corners[k].y, before[k].y + (moves ? 1.0 : 0.0)) << k;
    }
    // Dragging P0 past P7 keeps P7 and turns every size negative.
    box->corners[0] = {3, 4, 5, 1};
    box->Send(MT_MSG_CHANGED, MT_PolyCube::P0);
    EXPECT_EQ(box->corners[7], (kglVector4{1, 2, 1, 1}));
    // The sizes are P7 − P0: (1, 2, 1) − (3, 4, 5) = (−2, −2, −4).
    EXPECT_DOUBLE_EQ(box->sizeX, -2.0);
    EXPECT_DOUBLE_EQ(box->sizeY, -2.0);
    EXPECT_DOUBLE_EQ(box->sizeZ, -4.0);
    // A face handle moves its face alone.
    box->faceHandles[1].x = 7;
    box->Send(MT_MSG_CHANGED, MT_PolyCube::X_AT_P1);
    // The face handle at x = 7 keeps P0.x at 3, so the x size becomes 7 − 3 = 4.
    EXPECT_DOUBLE_EQ(box->sizeX, 4.0);
    EXPECT_DOUBLE_EQ(box->corners[0].x, 3.0);
    EXPECT_EQ(Result(box).CheckConsistency(0), 1);
}

TEST_F(PolyPrimitiveTest, HandlesAreDrawnUnderTheirParameters)
{
    struct Drawn {
        uint32_t toolId;
        std::set<uintptr_t> names;
    };
    // The view looks along z (the unattended view direction): the box leaves out its z faces.
    const Drawn cases[] = {{MT_PolySphere::kToolId, {7}},
                           {MT_PolyDisc::kToolId, {6, 7}},
                           {MT_PolyTorus::kToolId, {7, 8, 9}},
                           {MT_PolyCylinder::kToolId, {8, 9, 10}},
                           {MT_PolyPlane::kToolId, {4, 5, 6, 7, 8, 9, 10, 11}},
                           {MT_PolyCube::kToolId, {3, 4, 5, 6, 7, 8, 9, 10, 15, 16, 19, 20}}};
    for (const Drawn& c : cases) {
        SCOPED_TRACE(c.toolId);
        kglModelingTool* tool = StartById(server, world, c.toolId);
        display.ClearRecords();
        tool->Send(MT_MSG_DRAW);
        std::set<uintptr_t> names;
        for (const auto& primitive : display.Primitives()) {
            ASSERT_GE(primitive.names.size(), 4u);
            EXPECT_EQ(primitive.names[0], 1u);
            // Every handle primitive is named 1, the tool, its result leaf, then the parameter
            // index that is collected and compared.
            EXPECT_EQ(primitive.names[1], reinterpret_cast<uintptr_t>(tool));
            EXPECT_EQ(primitive.names[2], reinterpret_cast<uintptr_t>(tool->resultLeaf));
            names.insert(primitive.names[3]);
        }
        EXPECT_EQ(names, c.names);
    }
}

TEST_F(PolyPrimitiveTest, TheBoxListsItsSizesXYZAndFollowsItsCornersAndHeight)
{
    auto* box = Start<MT_PolyCube>();
    const auto* order = reinterpret_cast<const int32_t*>(box->Send(MT_MSG_PARAM_ORDER));
    ASSERT_NE(order, nullptr);
    // The order array swaps the second and third parameters in the list and maps the last
    // parameter to itself.
    EXPECT_EQ(std::vector<int32_t>(order, order + 3), (std::vector<int32_t>{0, 2, 1}));
    EXPECT_EQ(order[MT_PolyCube::PARAM_COUNT - 1], MT_PolyCube::PARAM_COUNT - 1);
    // The height input starts at corner P7.
    EXPECT_EQ(box->heightInput, box->corners[7]);

    // P1 dragged keeps its opposite P6.
    const kglVector4 p6 = box->corners[6];
    box->corners[1] = {3, -1, 2, 1};
    box->Send(MT_MSG_CHANGED, MT_PolyCube::P0 + 1);
    EXPECT_EQ(box->corners[6], p6);
    EXPECT_DOUBLE_EQ(box->sizeX, 3.0);
    EXPECT_DOUBLE_EQ(box->sizeY, 2.0);
    EXPECT_DOUBLE_EQ(box->sizeZ, -1.0);

    // The height input sets the z size from P0 (now at z 2) alone and keeps its own point.
    box->heightInput = {9, 9, 4, 1};
    box->Send(MT_MSG_CHANGED, MT_PolyCube::HEIGHT_INPUT);
    EXPECT_DOUBLE_EQ(box->sizeZ, 2.0);
    EXPECT_DOUBLE_EQ(box->corners[7].z, 4.0);
    EXPECT_EQ(box->heightInput, (kglVector4{9, 9, 4, 1}));
    EXPECT_DOUBLE_EQ(box->params[MT_PolyCube::HEIGHT_INPUT].reserved[2], 1.0);
    ExpectCounts(Result(box), 8, 12, 6);
}

TEST_F(PolyPrimitiveTest, CloneGivesANewToolWithTheDefaults)
{
    auto* torus = Start<MT_PolyTorus>();
    Change(torus, torus->outer, 4.0, MT_PolyTorus::OUTER);
    // A clone is a new tool with the default outer radius 1.0 and no result, not a copy of the
    // changed 4.0; it is outside the history, so the caller releases it.
    auto* clone = reinterpret_cast<kglModelingTool*>(torus->Send(MT_MSG_CLONE));
    auto* fresh = dynamic_cast<MT_PolyTorus*>(clone);
    ASSERT_NE(fresh, nullptr);
    EXPECT_DOUBLE_EQ(fresh->outer, 1.0);
    EXPECT_EQ(fresh->resultLeaf, nullptr);
    clone->Release();
}

TEST_F(PolyPrimitiveTest, FeedsTheHistory)
{
    auto* sphere = Start<MT_PolySphere>();
    MT_SubSurf* subdivision = SubdivisionOf(sphere->resultLeaf);
    // Quads split in four, the pole triangles in three.
    EXPECT_EQ(Result(subdivision).nFaces, 4u * 224u + 3u * 32u);

    const int refreshes = server.refreshes;
    Change(sphere, sphere->latitudes, 8, MT_PolySphere::LATITUDES);
    // Eight latitudes give 16 × 6 = 96 quads plus the 32 pole triangles, so 4·96 + 3·32 faces
    // after subdivision.
    EXPECT_EQ(Result(subdivision).nFaces, 4u * 96u + 3u * 32u);
    // One refresh for the sphere's page, one for the single recompute of the subdivision.
    EXPECT_EQ(server.refreshes, refreshes + 2);

    // A cylinder of no radii empties itself and tells nothing downstream.
    auto* cylinder = Start<MT_PolyCylinder>();
    MT_SubSurf* below = SubdivisionOf(cylinder->resultLeaf);
    const uint32_t faces = Result(below).nFaces;
    // The top radius is set without a change message, so only the bottom's change rebuilds the
    // mesh with both radii at 0.
    cylinder->top = 0;
    Change(cylinder, cylinder->bottom, 0.0, MT_PolyCylinder::BOTTOM);
    EXPECT_EQ(Result(cylinder).nFaces, 0u);
    // The subdivision keeps its previous face count because the emptied cylinder sends nothing
    // downstream.
    EXPECT_EQ(Result(below).nFaces, faces);
}

TEST_F(PolyPrimitiveTest, ComesBackFromItsParametersAlone)
{
    auto* sphere = Start<MT_PolySphere>();
    Change(sphere, sphere->radius, 2.5, MT_PolySphere::RADIUS);
    std::vector<kglLKLD_PM_WVert*> saved = kglTestVerts(Result(sphere));
    // The reloaded tool must rebuild the same points, radius 2.5 included, from its parameters
    // alone.
    kglModelingTool* loaded = Reload();
    ASSERT_NE(loaded, nullptr);
    ExpectSamePoints(saved, Result(loaded));
}

}  // namespace
