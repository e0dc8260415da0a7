// Picks and snap candidates of the NURBS leaves on their solid-kernel bodies: vertices, edge
// midpoints and face centres, boundary tangents, the edge nearest a pick ray, the caches that
// invalidation drops, the midpoints of a curve leaf's edges and the hit drawing of an edge.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>

#include "KGL_Lorix/kglMemoryPresentTarget.h"
#include "kgl_ps/kglpsKernel.h"
#include "kits/pk/pk.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "leaves/tests/kglBridgeKernelSession.h"
#include "scene/draw/kglHitRecord.h"
#include "leaves/kglNurbsKernel.h"
#include "leaves/tests/kglLeafKindFixture.h"

namespace {


using Points = kglFastMesh<kglVector4>;

class NurbsPickSnapTest : public kglLeafKindTest {
protected:
    // A surface leaf whose kernel bodies are the given body.
    kglLeaf* SurfLeafOver(int body)
    {
        kglLeaf* leaf = AddLeaf(kSurfKind);
        DataOf<kglLKLD_NurbsSurf>(leaf).pPKBodies = kglCopyPKEntities(1, &body);
        return leaf;
    }
    static int UnitCube()
    {
        int block = 0;
        EXPECT_EQ(PK_BODY_create_solid_block(1, 1, 1, nullptr, &block), 0);
        return block;
    }
    // The sheet of the cube's face at z = 0: the unit square, its four edges on its boundary.
    static int UnitSquare()
    {
        const int cube = UnitCube();
        for (int face : kglpsAskList(PK_BODY_ask_faces, cube)) {
            PK_BOX_t box;
            EXPECT_EQ(PK_TOPOL_find_box(face, &box), 0);
            if (std::fabs(box.coord[5]) < 1e-9) {
                int sheet = 0;
                EXPECT_EQ(PK_FACE_make_sheet_body(1, &face, &sheet), 0);
                return sheet;
            }
        }
        return 0;
    }
    static std::vector<kglVector4> Asked(kglLeaf* leaf, uint32_t message, intptr_t* answer)
    {
        Points out;
        out.Append(kglVector4(-9, -9, -9, 1));  // snaps append: what was there stays
        *answer = leaf->SendKernel(message, &out);
        EXPECT_EQ(out[0], kglVector4(-9, -9, -9, 1));
        return std::vector<kglVector4>(out.GetItems() + 1, out.GetItems() + out.GetCount());
    }
    // How many coordinates of p lie halfway (0.5 s), the others being 0 or s.
    static int HalfwayCoordinates(const kglVector4& p, double s)
    {
        int halfway = 0;
        for (double c : {p.x, p.y, p.z}) {
            if (std::fabs(c - 0.5 * s) < 1e-6 * s)
                halfway++;
            else if (std::fabs(c) > 1e-6 * s && std::fabs(c - s) > 1e-6 * s)
                return -1;
        }
        return halfway;
    }
    static void ExpectNear(const kglVector4& p, const kglVector4& q)
    {
        EXPECT_NEAR(p.x, q.x, 1e-6);
        EXPECT_NEAR(p.y, q.y, 1e-6);
        EXPECT_NEAR(p.z, q.z, 1e-6);
    }

    kglBridgeKernelSession session;
};

// The cube's corners once each, the midpoints of its 12 edges and the centres of its 6 faces,
// in the document's unit (millimetres here); a solid has no boundary tangents.
TEST_F(NurbsPickSnapTest, ACubeSnapsToItsVerticesEdgeMidpointsAndFaceCentres)
{
    world.unit = UNIT_MILLIMETRE;
    const double s = 1000;
    kglLeaf* leaf = SurfLeafOver(UnitCube());
    intptr_t answer = 0;
    for (int ask = 0; ask < 2; ask++) {
        const std::vector<kglVector4> vertices = Asked(leaf, LK_MSG_SNAP_END_POINTS, &answer);
        EXPECT_EQ(answer, 8);
        ASSERT_EQ(vertices.size(), 8u);
        std::set<std::tuple<long, long, long>> distinct;
        for (const kglVector4& v : vertices) {
            EXPECT_EQ(HalfwayCoordinates(v, s), 0);
            distinct.insert({std::lround(v.x), std::lround(v.y), std::lround(v.z)});
        }
        EXPECT_EQ(distinct.size(), 8u);
        EXPECT_EQ(DataOf<kglLKLD_NurbsSurf>(leaf).mshVertexPoints.GetCount(), 8u);
    }
    const std::vector<kglVector4> mids = Asked(leaf, LK_MSG_SNAP_MID_POINTS, &answer);
    EXPECT_EQ(answer, 18);
    ASSERT_EQ(mids.size(), 18u);
    int edgeMids = 0, faceCentres = 0;
    for (const kglVector4& p : mids) {
        edgeMids += HalfwayCoordinates(p, s) == 1;
        faceCentres += HalfwayCoordinates(p, s) == 2;
    }
    EXPECT_EQ(edgeMids, 12);
    EXPECT_EQ(faceCentres, 6);
    EXPECT_TRUE(Asked(leaf, LK_MSG_SNAP_TANGENTS, &answer).empty());
    EXPECT_EQ(answer, 0);
}

// Every invalidation drops the snap caches, even one that keeps the bodies.
TEST_F(NurbsPickSnapTest, InvalidationDropsTheSnapCaches)
{
    kglLeaf* leaf = SurfLeafOver(UnitCube());
    auto& data = DataOf<kglLKLD_NurbsSurf>(leaf);
    for (intptr_t flags : {8, 0}) {
        intptr_t answer = 0;
        Asked(leaf, LK_MSG_SNAP_END_POINTS, &answer);
        Asked(leaf, LK_MSG_SNAP_MID_POINTS, &answer);
        ASSERT_EQ(data.mshVertexPoints.GetCount(), 8u) << flags;
        ASSERT_EQ(data.mshEdgePoints.GetCount(), 18u) << flags;
        leaf->SendKernel(LK_MSG_INVALIDATE, 0, flags);
        EXPECT_EQ(data.mshVertexPoints.GetCount(), 0u) << flags;
        EXPECT_EQ(data.mshEdgePoints.GetCount(), 0u) << flags;
        EXPECT_EQ(data.pPKBodies != nullptr, flags == 8) << flags;
    }
    // Without bodies there is nothing to snap to.
    intptr_t answer = -1;
    EXPECT_TRUE(Asked(leaf, LK_MSG_SNAP_END_POINTS, &answer).empty());
    EXPECT_EQ(answer, 0);
}

// A sheet's four boundary edges give each end and one derivative along from it, moved with
// the leaf.
TEST_F(NurbsPickSnapTest, BoundaryEdgesGiveTheirEndTangentsInWorldCoordinates)
{
    kglLeaf* leaf = SurfLeafOver(UnitSquare());
    leaf->matrix.Translate(kglVector4(10, 0, 0, 0));
    intptr_t answer = 0;
    const std::vector<kglVector4> points = Asked(leaf, LK_MSG_SNAP_TANGENTS, &answer);
    EXPECT_EQ(answer, 16);
    ASSERT_EQ(points.size(), 16u);
    for (size_t i = 0; i < points.size(); i += 2) {
        const kglVector4 end = points[i], along = points[i + 1] - points[i];
        EXPECT_EQ(HalfwayCoordinates(end - kglVector4(10, 0, 0, 0), 1), 0) << i;
        EXPECT_NEAR(end.z, 0, 1e-9);
        EXPECT_NEAR(kglLength3(along), 1, 1e-6) << i;
        EXPECT_NEAR(along.z, 0, 1e-9);
    }
}

// A ray through an edge picks the point where it crosses; a ray elsewhere snaps to the edge
// passing nearest it, however far; a leaf without bodies picks nothing.
TEST_F(NurbsPickSnapTest, TheRayPickFindsTheEdgeNearestTheRay)
{
    kglLeaf* cube = SurfLeafOver(UnitCube());
    cube->matrix.Translate(kglVector4(0, 0, 5, 0));
    const size_t bodiesBefore = kglpsAskList(PK_PARTITION_ask_bodies, kglGetMain()->partition).size();
    // Crossing the edge y = 0, z = 0 at x = 0.25.
    const kglVector4 through[2] = {{0.25, -1, 4, 1}, {0, 1, 1, 0}};
    kglVector4 picked;
    ASSERT_EQ(cube->SendKernel(LK_MSG_PICK_RAY, through, &picked), 1);
    ExpectNear(picked, kglVector4(0.25, 0, 5, 1));
    // Passing 3 in front of the cube: onto one of the two edges along x at y = 0.
    const kglVector4 beside[2] = {{0.5, -3, 20, 1}, {0, 0, -4, 0}};
    ASSERT_EQ(cube->SendKernel(LK_MSG_PICK_RAY, beside, &picked), 1);
    EXPECT_NEAR(picked.x, 0.5, 1e-6);
    EXPECT_NEAR(picked.y, 0, 1e-6);
    EXPECT_NEAR(std::min(std::fabs(picked.z - 5), std::fabs(picked.z - 6)), 0, 1e-6);
    // The wires along the ray go with each pick.
    EXPECT_EQ(kglpsAskList(PK_PARTITION_ask_bodies, kglGetMain()->partition).size(), bodiesBefore);
    // A ray without a place or a direction picks nothing.
    const kglVector4 broken[][2] = {
        {{NAN, 0, 0, 1}, {0, 0, 1, 0}}, {{0, 0, 0, 1}, {0, 0, 0, 0}}, {{0, 0, 0, 1}, {NAN, 0, 1, 0}}};
    for (const auto& ray : broken)
        EXPECT_EQ(cube->SendKernel(LK_MSG_PICK_RAY, ray, &picked), 0);
    kglLeaf* empty = AddLeaf(kSurfKind);
    const kglVector4 pickRay[2] = {{0, 0, 0, 1}, {0, 0, 1, 0}};
    EXPECT_EQ(empty->SendKernel(LK_MSG_PICK_RAY, pickRay, &picked), 0);
    EXPECT_EQ(empty->SendKernel(LK_MSG_PICK_TANGENT, pickRay, &picked), 0);
}

// The tangent line of a boundary edge passing nearest the ray gives its closest point; a
// ray at no place picks none, and a solid's edges are no boundary and give none.
TEST_F(NurbsPickSnapTest, TheTangentPickTakesTheNearestBoundaryTangent)
{
    kglLeaf* square = SurfLeafOver(UnitSquare());
    const kglVector4 ray[2] = {{0.2, 3, 1, 1}, {0, 0, -1, 0}};
    kglVector4 picked;
    ASSERT_EQ(square->SendKernel(LK_MSG_PICK_TANGENT, ray, &picked), 1);
    ExpectNear(picked, kglVector4(0, 3, 0, 1));
    const kglVector4 broken[2] = {{NAN, 3, 1, 1}, {0, 0, -1, 0}};
    EXPECT_EQ(square->SendKernel(LK_MSG_PICK_TANGENT, broken, &picked), 0);
    kglLeaf* cube = SurfLeafOver(UnitCube());
    EXPECT_EQ(cube->SendKernel(LK_MSG_PICK_TANGENT, ray, &picked), 0);
}

// A polyline's kernel edges snap at their midpoints, kept until the curves change.
TEST_F(NurbsPickSnapTest, ACurveLeafSnapsToTheMidpointsOfItsEdges)
{
    PK_LINE_sf_t along[2] = {{{{0, 0, 0}}, {{1, 0, 0}}}, {{{2, 0, 0}}, {{0, 1, 0}}}};
    PK_LINE_t lines[2];
    for (int i = 0; i < 2; i++)
        ASSERT_EQ(PK_LINE_create(&along[i], &lines[i]), 0);
    const PK_INTERVAL_t intervals[2] = {{{0, 2}}, {{0, 3}}};
    const PK_CURVE_make_wire_body_o_t options{2, 1e-6, 0, 0, 0, 0, PK_wire_indices_yes_c};
    int wire = 0;
    ASSERT_EQ(PK_CURVE_make_wire_body_2(2, lines, intervals, &options, &wire, nullptr, nullptr, nullptr), 0);
    kglLeaf* leaf = AddLeaf(kCurveKind);
    auto& data = DataOf<kglLKLD_NurbsCurve>(leaf);
    data.pPKBodies = kglCopyPKEntities(1, &wire);
    intptr_t answer = 0;
    std::vector<kglVector4> mids = Asked(leaf, LK_MSG_SNAP_MID_POINTS, &answer);
    EXPECT_EQ(answer, 2);
    ASSERT_EQ(mids.size(), 2u);
    std::sort(mids.begin(), mids.end(), [](const kglVector4& a, const kglVector4& b) { return a.x < b.x; });
    ExpectNear(mids[0], kglVector4(1, 0, 0, 1));
    ExpectNear(mids[1], kglVector4(2, 1.5, 0, 1));
    EXPECT_EQ(data.mshEdgeMids.GetCount(), 2u);
    leaf->SendKernel(LK_MSG_INVALIDATE, 0, 8);
    EXPECT_EQ(data.mshEdgeMids.GetCount(), 0u);
}

// An edge hit draws the edge and then the wire lists of the faces on both sides of it.
TEST_F(NurbsPickSnapTest, AHitEdgeIsDrawnWithTheFacesAroundIt)
{
    const int cube = UnitCube();
    kglLeaf* leaf = SurfLeafOver(cube);
    auto& data = DataOf<kglLKLD_NurbsSurf>(leaf);
    const std::vector<int> faces = kglpsAskList(PK_BODY_ask_faces, cube);
    const int edge = kglpsAskList(PK_BODY_ask_edges, cube)[0];
    // Stand-ins for display lists: only their addresses travel.
    static int tags[7];
    auto list = [](int i) { return reinterpret_cast<kglLX_DisplayList*>(&tags[i]); };
    for (uint32_t i = 0; i < faces.size(); i++) {
        data.mshPKFaces.Append(faces[i]);
        data.mshFaceWireLists.Append(list(int(i)));
    }
    data.mshPKEdges.Append(edge);
    data.mshEdgeLists.Append(list(6));

    // A pass on a real display gives the leaf its name; the lists then go to the recording.
    kglMemoryPresentTarget view{16, 16};
    ASSERT_EQ(display.Open(kglLX_EngineOpenGL), 1);
    ASSERT_EQ(display.AttachView(&view), 1);
    ASSERT_EQ(display.SetCurrentView(&view), 1);
    display.kglLorix::PushNamePtr(leaf);  // the recording display passes nothing on
    display.kglLorix::PopName();
    display.Close();
    ASSERT_EQ(display.GetNamePtr(1), leaf);
    const uint32_t words[] = {4, 0, 0, HIT_OBJECT, 1, 0, uint32_t(edge)};
    display.ClearRecords();
    kglHitRecord hit(words, display);
    EXPECT_EQ(leaf->SendKernel(LK_MSG_DRAW_HIT, &hit, 0), 1);
    std::vector<const void*> executed;
    for (const kglLX_Record& r : display.RecordsOf(kglLX_RecordOp::ExecuteList))
        executed.push_back(r.object);
    ASSERT_EQ(executed.size(), 3u);
    EXPECT_EQ(executed[0], list(6));
    std::vector<int> around;
    for (int i = 0; i < 6; i++)
        if (executed[1] == list(i) || executed[2] == list(i))
            around.push_back(faces[size_t(i)]);
    std::vector<int> expected = kglpsAskList(PK_EDGE_ask_faces, edge);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(around, expected);
    data.mshFaceWireLists.Clear();  // the stand-ins are no lists to delete
    data.mshEdgeLists.Clear();
}

}  // namespace
