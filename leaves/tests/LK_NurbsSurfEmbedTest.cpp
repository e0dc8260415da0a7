// The surface kind's offsets carried into its solid-kernel part, and its kit B-rep handed out
// moved by a matrix or merged into another B-rep.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "kgl_ps/kglpsKernel.h"
#include "kgl_ps/kglpsUtils.h"
#include "kits/gs/IwBrep.h"
#include "kits/pk/pk.h"
#include "leaves/tests/kglBridgeKernelSession.h"
#include "nurbs/tests/kglIwBrepTestData.h"
#include "scene/kglMain.h"
#include "leaves/kglNurbsKernel.h"
#include "leaves/tests/kglLeafKindFixture.h"

namespace {

// The inner control points of the 4 x 4 net (u runs fastest), the ones
// kglTestKernelSession::BicubicSheet raises.
constexpr uint32_t kInnerPoints[] = {5, 6, 9, 10};

// The flat bicubic over the unit square with x = u, y = v, starting at x0: the leaf's form of
// kglTestKernelSession::BicubicSheet.
kglLKLD_NurbsSurfDesc* FlatBicubic(double x0 = 0)
{
    // Points go in row by row with u running fastest, so the pole at column i, row j has index i +
    // 4 * j; the inner poles 5, 6, 9 and 10 are the ones with i and j both 1 or 2.
    auto* d = new kglLKLD_NurbsSurfDesc;
    for (int j = 0; j < 4; j++)
        for (int i = 0; i < 4; i++)
            d->mshPoints.Append({x0 + i / 3.0, j / 3.0, 0, 1});
    // Each direction gets the clamped vector 0,0,0,0,1,1,1,1: eight knots for four points of order
    // 4, which makes a single Bezier span.
    for (double k : {0, 0, 0, 0, 1, 1, 1, 1}) {
        d->mshKnotsU.Append(k);
        d->mshKnotsV.Append(k);
    }
    d->nOrderU = d->nOrderV = 4;
    d->nPointsU = d->nPointsV = 4;
    return d;
}

// Counts the faces by collecting all of them into a list; the B-rep is only read.
ULONG FaceCount(const IwBrep& brep)
{
    IwTA<IwFace*> faces;
    brep.GetAll(faces);
    return faces.GetSize();
}

// True only when the query succeeds and names a live entity, so a tag whose body was deleted gives
// false whichever way the kernel answers.
bool Alive(int tag)
{
    PK_LOGICAL_t is = 0;
    return PK_ENTITY_is(tag, &is) == 0 && is;
}

// A failed area query is recorded as a test failure but still returns 0, so the comparison that
// follows also fails instead of crashing.
double Area(int topol)
{
    double area = 0;
    EXPECT_EQ(PK_TOPOL_eval_area(topol, &area), 0);
    return area;
}

// The largest distance between the poles of the face's surface and the given ones (u major).
double NetDistance(int face, const std::vector<kglVector4>& expected)
{
    // Reads the face's B-surface and compares each pole with the expected one.
    int surf = 0;
    PK_BSURF_sf_t sf{};
    EXPECT_EQ(PK_FACE_ask_surf(face, &surf), 0);
    EXPECT_EQ(PK_BSURF_ask(surf, &sf), 0);
    // A pole count that differs from the expected list starts worst at infinity, which skips the
    // loop and makes any EXPECT_LT on the result fail.
    double worst = sf.n_u_vertices * sf.n_v_vertices == int(expected.size()) ? 0 : INFINITY;
    for (int k = 0; std::isfinite(worst) && k < sf.n_u_vertices * sf.n_v_vertices; k++) {
        // Poles are vertex_dim apart, so a weight, if present, is stepped over; only x, y and z
        // are compared.
        const double* p = sf.vertex + k * sf.vertex_dim;
        const kglVector4& e = expected[size_t(k)];
        worst = std::max(worst, std::hypot(p[0] - e.x, p[1] - e.y, p[2] - e.z));
    }
    // The kernel allocates the pole and knot arrays of the surface record, so every one is freed
    // before returning.
    PK_MEMORY_free(sf.vertex);
    PK_MEMORY_free(sf.u_knot);
    PK_MEMORY_free(sf.v_knot);
    PK_MEMORY_free(sf.u_knot_mult);
    PK_MEMORY_free(sf.v_knot_mult);
    return worst;
}

// The poles of the bicubic net in the kernel's order (u major), the inner points raised by lift.
std::vector<kglVector4> Poles(double lift, double x0 = 0)
{
    // The order is the reverse of FlatBicubic's: i, the x column, is outer, so the pole at (i, j)
    // sits at 4 * i + j. For example, i = 1 and j = 2 gives index 6, raised because both 1 % 3 and
    // 2 % 3 are nonzero.
    std::vector<kglVector4> out;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out.push_back({x0 + i / 3.0, j / 3.0, (i % 3 && j % 3) ? lift : 0, 1});
    return out;
}

class NurbsSurfEmbedTest : public kglLeafKindTest {
protected:
    void SetUp() override
    {
        // The base setup runs first. Tags kept from an earlier session are then forgotten before
        // the leaf is made, so the leaf's part starts from this test's session only.
        kglLeafKindTest::SetUp();
        kglpsUtils::ForgetSessionTags();  // definitions of an earlier test's session
        leaf = AddLeaf(kSurfKind);
    }
    kglLKLD_NurbsSurf& Data() { return DataOf<kglLKLD_NurbsSurf>(leaf); }
    // The leaf's part: a copy of the body, whose faces name surfaces first, first + 1, ...
    void HoldPart(int body, unsigned first = 0)
    {
        // Faces are numbered in the order the kernel lists them, so with two faces the first gets
        // first and the second first + 1.
        for (int face : kglpsAskList(PK_BODY_ask_faces, body))
            kglpsUtils::SetDescIdxAttribute(face, first++, 0);
        // The leaf keeps a counted array whose element 0 is the count and element 1 is the first
        // body.
        Data().pPKBodies = kglCopyPKEntities(1, &body);
        // Deleting the original leaves only the leaf's copy in the partition, which is what the
        // tests' single-body counts rely on.
        PK_ENTITY_delete(1, &body);
    }
    // Gives 0 while the leaf holds no part.
    int PartBody() const { return leafData()->pPKBodies ? leafData()->pPKBodies[1] : 0; }
    const kglLKLD_NurbsSurf* leafData() const
    {
        // Reads the data through the kernel message rather than the fixture, so it works on a
        // const fixture.
        return reinterpret_cast<kglLKLD_NurbsSurf*>(leaf->SendKernel(LK_MSG_GET_DATA));
    }
    // Offsets of surface index raising its inner points by lift, up to the last of them (an
    // empty list when empty is set).
    void Offset(uint32_t index, double lift, bool empty = false)
    {
        // Grows the list so that entry index exists; lower entries are left empty, and an existing
        // entry is appended to, not replaced.
        Data().smshOffsets.SetCount(index + 1, 1);
        // Appends eleven offsets, for indices 0 to 10. Each is zero except at 5, 6, 9 and 10,
        // where z is lift. With empty set, the entry exists but holds nothing.
        for (uint32_t k = 0; !empty && k <= kInnerPoints[3]; k++) {
            const bool inner = std::find(std::begin(kInnerPoints), std::end(kInnerPoints), k) != std::end(kInnerPoints);
            Data().smshOffsets[index].Append({0, 0, inner ? lift : 0, 0});
        }
    }
    // Counts every body in the program's partition, the leaf's part and any sheet left over alike.
    static int PartitionBodies() { return int(kglpsAskList(PK_PARTITION_ask_bodies, kglGetMain()->partition).size()); }

    kglBridgeKernelSession session;
    kglLeaf* leaf = nullptr;
};

TEST_F(NurbsSurfEmbedTest, OffsetsMoveTheFaceOntoTheMovedNetInANewBody)
{
    Data().mshpSurfs.Append(FlatBicubic());
    HoldPart(kglTestKernelSession::BicubicSheet(0));
    const int old = PartBody();
    ASSERT_EQ(PartitionBodies(), 1);
    Offset(0, 0.3);

    // Flag 8 spares the kept bodies, so with offsets pending the part is rebuilt from its faces
    // instead of being dropped.
    leaf->SendKernel(LK_MSG_INVALIDATE, 0, 8);
    ASSERT_NE(Data().pPKBodies, nullptr);
    ASSERT_EQ(Data().pPKBodies[0], 1);
    EXPECT_FALSE(Alive(old)) << "the superseded body leaves the partition";
    EXPECT_EQ(PartitionBodies(), 1) << "no sheet is left behind";
    const std::vector<int> faces = kglpsAskList(PK_BODY_ask_faces, PartBody());
    ASSERT_EQ(faces.size(), 1u);
    // The poles expected are FlatBicubic's flat net with the inner four raised by 0.3, in the
    // kernel's u-major order.
    EXPECT_LT(NetDistance(faces[0], Poles(0.3)), 1e-12);
    // A sheet made directly with the same lift serves as the area reference; it is created after
    // the partition count has been checked.
    const int reference = kglTestKernelSession::BicubicSheet(0.3);
    EXPECT_NEAR(Area(PartBody()), Area(reference), 1e-9 * Area(reference));
    EXPECT_EQ(kglpsUtils::GetDescIdxAttribute(faces[0]), 0u);
    EXPECT_EQ(Data().smshOffsets[0].GetCount(), kInnerPoints[3] + 1) << "the offsets stay";
    // Pole 5 is the first inner pole of the leaf's own description; the offsets move only the
    // kernel face.
    EXPECT_EQ(Data().mshpSurfs[0]->mshPoints[kInnerPoints[0]].z, 0) << "the surface itself does not move";
}

TEST_F(NurbsSurfEmbedTest, EmptyOffsetsRebuildThePartWithTheGeometryUnchanged)
{
    Data().mshpSurfs.Append(FlatBicubic());
    HoldPart(kglTestKernelSession::BicubicSheet(0.2));
    const int old = PartBody();
    const double area = Area(old);
    Offset(0, 0, true);

    leaf->SendKernel(LK_MSG_INVALIDATE, 0, 8);
    ASSERT_NE(Data().pPKBodies, nullptr);
    EXPECT_NE(PartBody(), old);
    EXPECT_FALSE(Alive(old));
    EXPECT_EQ(PartitionBodies(), 1);
    const std::vector<int> faces = kglpsAskList(PK_BODY_ask_faces, PartBody());
    ASSERT_EQ(faces.size(), 1u);
    // The part came from a sheet raised by 0.2 while the description is flat, so an exact match
    // shows the rebuild keeps the part's own geometry and not the description's.
    EXPECT_EQ(NetDistance(faces[0], Poles(0.2)), 0);
    // The area is compared for exact equality, not within a tolerance.
    EXPECT_EQ(Area(PartBody()), area);
}

TEST_F(NurbsSurfEmbedTest, TwoFacesAreSewnBackIntoOneBody)
{
    Data().mshpSurfs.Append(FlatBicubic());
    Data().mshpSurfs.Append(FlatBicubic(1));
    // The second sheet starts at x = 1, next to the first, matching FlatBicubic(1) and the
    // Poles(..., 1) expected for face 1.
    const int bodies[2] = {kglTestKernelSession::BicubicSheet(0), kglTestKernelSession::BicubicSheet(0, 1)};
    int nSewn = 0, nUnsewn = 0, nProblems = 0;
    int *sewn = nullptr, *unsewn = nullptr;
    PK_BODY_problem_group_t* problems = nullptr;
    const PK_BODY_sew_bodies_o_t options{7, PK_LOGICAL_false, PK_LOGICAL_false, PK_LOGICAL_true};
    // On success the sewn, unsewn and problem arrays are allocated by the kernel and are freed
    // below.
    ASSERT_EQ(PK_BODY_sew_bodies(2, bodies, 1e-6, &options, &nSewn, &sewn, &nUnsewn, &unsewn, &nProblems, &problems), 0);
    ASSERT_EQ(nSewn, 1);
    const int joined = sewn[0];
    PK_MEMORY_free(sewn);
    PK_MEMORY_free(unsewn);
    for (int i = 0; i < nProblems; ++i)  // the open sheet reports its faces
        PK_MEMORY_free(problems[i].entities);
    PK_MEMORY_free(problems);
    // The faces of the sewn body get indices 0 and 1 in the kernel's face order, and the original
    // sewn body is deleted.
    HoldPart(joined);
    // Only surface 1 gets offsets; entry 0 is created empty by SetCount and must leave face 0
    // where it was.
    Offset(1, -0.25);

    leaf->SendKernel(LK_MSG_INVALIDATE, 0, 8);
    ASSERT_NE(Data().pPKBodies, nullptr);
    ASSERT_EQ(Data().pPKBodies[0], 1);
    EXPECT_EQ(PartitionBodies(), 1);
    const std::vector<int> faces = kglpsAskList(PK_BODY_ask_faces, PartBody());
    ASSERT_EQ(faces.size(), 2u);
    for (int face : faces) {
        const unsigned m = kglpsUtils::GetDescIdxAttribute(face);
        // The face tagged 1 must lie on the net lowered by 0.25 starting at x = 1, and the other
        // face on the untouched net.
        EXPECT_LT(NetDistance(face, m == 1 ? Poles(-0.25, 1) : Poles(0)), 1e-12) << m;
    }
}

TEST_F(NurbsSurfEmbedTest, AFailedEmbedDropsThePartAndLeavesNothingBehind)
{
    const struct {
        const char* what;
        bool inject;
        uint32_t pointsU;
    } cases[] = {{"the kernel refuses", true, 4}, {"a net that does not match its counts", false, 5}};
    for (const auto& c : cases) {
        // Each case starts from empty surfaces and offsets and holds a fresh part, because the
        // previous case's failure dropped the part.
        Data().mshpSurfs.Clear();
        Data().smshOffsets.Clear();
        Data().mshpSurfs.Append(FlatBicubic());
        Data().mshpSurfs[0]->nPointsU = c.pointsU;
        HoldPart(kglTestKernelSession::BicubicSheet(0));
        const int old = PartBody();
        Offset(0, 0.3);
        // Only the next call to the named kernel function fails, with the given error.
        if (c.inject)
            PK_TEST_fail_next("PK_BODY_embed_in_surf", PK_ERROR_geometry_failed);

        leaf->SendKernel(LK_MSG_INVALIDATE, 0, 8);
        // After a failure the kept bodies are gone entirely, not left pointing at the superseded
        // body.
        EXPECT_EQ(Data().pPKBodies, nullptr) << c.what << ": the surfaces' own display takes over";
        EXPECT_FALSE(Alive(old)) << c.what;
        EXPECT_EQ(PartitionBodies(), 0) << c.what << ": neither the old body nor the sheet stays";
        // The offsets survive the failure, so a later rebuild can apply them again.
        EXPECT_EQ(Data().smshOffsets[0].GetCount(), kInnerPoints[3] + 1) << c.what;
    }
}

// The kit B-rep of one unit square, the leaf moved by (5, 6, 7) when handed out or merged.
class NurbsSurfKitBrepTest : public kglLeafKindTest {
protected:
    void SetUp() override
    {
        kglLeafKindTest::SetUp();
        kglpsUtils::ForgetSessionTags();  // definitions of an earlier test's session
        leaf = AddLeaf(kSurfKind);
        // The leaf holds one unit plane; the data is reached through the fixture because the
        // leaf's kernel is not asked.
        DataOf<kglLKLD_NurbsSurf>(leaf).mshpSurfs.Append(UnitPlaneDesc().release());
        // Elements 12 to 14 hold the translation, as the expected shift of (5, 6, 7) in the box
        // checks shows.
        move.m[12] = 5;
        move.m[13] = 6;
        move.m[14] = 7;
    }
    static IwExtent3d Box(const IwBrep& brep)
    {
        IwExtent3d box;
        EXPECT_EQ(brep.CalculateBoundingBox(box), IW_SUCCESS);
        return box;
    }
    // Both corners of the box must shift by exactly the given vector. With a zero vector this
    // checks that the two boxes are the same.
    static void ExpectMovedBy(const IwExtent3d& moved, const IwExtent3d& from, const IwVector3d& by)
    {
        EXPECT_NEAR(moved.min.x - from.min.x, by.x, 1e-9);
        EXPECT_NEAR(moved.min.y - from.min.y, by.y, 1e-9);
        EXPECT_NEAR(moved.min.z - from.min.z, by.z, 1e-9);
        EXPECT_NEAR(moved.max.x - from.max.x, by.x, 1e-9);
        EXPECT_NEAR(moved.max.y - from.max.y, by.y, 1e-9);
        EXPECT_NEAR(moved.max.z - from.max.z, by.z, 1e-9);
    }
    // The B-rep cached in the leaf's data; nullptr until a message builds it.
    const IwBrep* Cached() { return static_cast<const IwBrep*>(DataOf<kglLKLD_NurbsSurf>(leaf).pIwBrep); }

    kglLeaf* leaf = nullptr;
    kglMatrix44 move;
};

TEST_F(NurbsSurfKitBrepTest, AMatrixMovesTheCopyAndLeavesTheCacheWhereItWas)
{
    // With no matrix the leaf hands out a copy the caller owns, which unique_ptr deletes.
    std::unique_ptr<IwBrep> plain(reinterpret_cast<IwBrep*>(leaf->SendKernel(LK_MSG_GET_IW_BREP, 0)));
    ASSERT_NE(plain, nullptr);
    std::unique_ptr<IwBrep> moved(reinterpret_cast<IwBrep*>(leaf->SendKernel(LK_MSG_GET_IW_BREP, &move)));
    ASSERT_NE(moved, nullptr);
    ExpectMovedBy(Box(*moved), Box(*plain), {5, 6, 7});
    ASSERT_NE(Cached(), nullptr);
    // Building the moved copy must not move the cached B-rep itself.
    ExpectMovedBy(Box(*Cached()), Box(*plain), {0, 0, 0});
    EXPECT_EQ(FaceCount(*moved), 1u);
}

TEST_F(NurbsSurfKitBrepTest, MergingAddsTheLeafsFacesMovedAndLeavesTheTargetsOwn)
{
    kglLeaf* other = AddLeaf(kSurfKind);
    DataOf<kglLKLD_NurbsSurf>(other).mshpSurfs.Append(UnitPlaneDesc().release());
    // The target is built from a second leaf holding its own unit plane, and the caller owns it.
    std::unique_ptr<IwBrep> target(reinterpret_cast<IwBrep*>(other->SendKernel(LK_MSG_MAKE_IW_BREP)));
    ASSERT_NE(target, nullptr);
    const IwExtent3d own = Box(*target);

    EXPECT_EQ(leaf->SendKernel(LK_MSG_MERGE_IW_BREP, &move, target.get()), 1);
    ASSERT_EQ(FaceCount(*target), 2u);
    IwExtent3d expected = own;
    // Both squares are the same size, so the merged box keeps the target's minimum and its maximum
    // grows by the move.
    expected.max = {own.max.x + 5, own.max.y + 6, own.max.z + 7};
    ExpectMovedBy(Box(*target), expected, {0, 0, 0});
    ExpectMovedBy(Box(*Cached()), own, {0, 0, 0});  // the cache is not moved

    // Merging again without a matrix adds the unmoved face, so the target now holds three faces.
    EXPECT_EQ(leaf->SendKernel(LK_MSG_MERGE_IW_BREP, 0, target.get()), 1);
    EXPECT_EQ(FaceCount(*target), 3u);
    EXPECT_EQ(leaf->SendKernel(LK_MSG_MERGE_IW_BREP), 1) << "no target: the cache alone";

    kglLeaf* empty = AddLeaf(kSurfKind);
    // A leaf with no surfaces answers 0 and adds nothing to the target.
    EXPECT_EQ(empty->SendKernel(LK_MSG_MERGE_IW_BREP, 0, target.get()), 0);
    EXPECT_EQ(FaceCount(*target), 3u);
}

}  // namespace
