// The NURBS surface kind: its place in the built-in table, running entity indices, removal and
// invalidation of the caches, kit B-reps and the curvature texture.
#include <gtest/gtest.h>

#include <cmath>

#include "kits/gs/IwBrep.h"
#include "kits/img/kglImage.h"
#include "kits/pk/pk.h"
#include "nurbs/kglNSurface.h"
#include "leaves/tests/kglBridgeKernelSession.h"
#include "nurbs/tests/kglCurveTestData.h"
#include "nurbs/tests/kglIwBrepTestData.h"
#include "scene/kglMain.h"
#include "leaves/LK_NurbsSurf.h"
#include "leaves/kglNurbsKernel.h"
#include "leaves/kglSurfaceAnalysis.h"
#include "leaves/tests/kglLeafKindFixture.h"
#include "scene/testing/kglTestWorldLog.h"

namespace {

// The position of the surface kind in the built-in table of leaf kernels.
constexpr int kSurfPlace = 3;

// A surface with n straight trims (open pieces of a square's border).
kglLKLD_NurbsSurfDesc* TrimmedSurface(int trims)
{
    // The trims are straight lines in the surface's domain, along the border of the square from
    // 0.2 to 0.8.
    kglLKLD_NurbsSurfDesc* s = UnitPlaneDesc().release();
    const std::vector<kglVector4> corners = kglTestSquare(0.2, 0.8);
    // Trim k joins corner k to corner k + 1, wrapping after the last corner. With fewer than four
    // trims the outline stays open, so 3 trims leave one side missing.
    for (int k = 0; k < trims; k++)
        s->lkldTrims.Append(kglTestLine(corners[size_t(k)], corners[size_t(k + 1) % corners.size()]));
    // Ends within 0.001 of each other are joined, so each trim's end links to the next trim's
    // start.
    s->lkldTrims.FindJoinsDefault(0.001);
    return s;
}

}  // namespace

TEST(NurbsSurfKind, APlainProcessMakesSurfaceLeavesAtPlaceThree)
{
    // The table must be filled before a leaf can be made by its index.
    kglInitBuiltInLeafKernels();
    kglLeaf* leaf = kglNewLeafByIndex(kSurfPlace);
    ASSERT_NE(leaf, nullptr);
    EXPECT_NE(dynamic_cast<LK_NurbsSurf*>(leaf->kernel), nullptr);
    EXPECT_EQ(leaf->SendKernel(LK_MSG_GET_KIND), kSurfKind);
    EXPECT_EQ(leaf->SendKernel(LK_MSG_GET_CLASS), LEAF_CLASS_GEOMETRY);
    leaf->Delete();
}

class NurbsSurfKernelTest : public kglLeafKindTest {
protected:
    void SetUp() override
    {
        kglLeafKindTest::SetUp();
        leaf = AddLeaf(kSurfKind);
        // The log records the world's events, so the tests can check which entity indices a change
        // reports.
        log = std::make_unique<kglTestWorldLog>(&world);
    }
    kglLKLD_NurbsSurf& Data() { return DataOf<kglLKLD_NurbsSurf>(leaf); }
    // Two surfaces holding 3 and 1 trims: running indices 0, 1-3, 4, 5.
    void FillTwoSurfaces()
    {
        Data().mshpSurfs.Append(TrimmedSurface(3));
        Data().mshpSurfs.Append(TrimmedSurface(1));
    }
    // The surfaces with a unit block as their kernel bodies.
    void FillTwoSurfacesOverABlock()
    {
        FillTwoSurfaces();
        int block = 0;
        // The block is made in the current partition. The leaf gets its own copy as its kept
        // bodies, and the block itself stays.
        ASSERT_EQ(PK_BODY_create_solid_block(1, 1, 1, nullptr, &block), 0);
        Data().pPKBodies = kglCopyPKEntities(1, &block);
    }
    kglLKLD_NurbsCurveDesc* Trim(uint32_t surface, uint32_t k) { return Data().mshpSurfs[surface]->lkldTrims.mshpCurves[k]; }

    kglLeaf* leaf = nullptr;
    std::unique_ptr<kglTestWorldLog> log;
};

TEST_F(NurbsSurfKernelTest, EntitiesAreCountedAndFoundByTheirRunningIndex)
{
    FillTwoSurfaces();
    // Argument 0 counts every entity: 2 surfaces plus 4 trims gives 6. Argument 1 counts the
    // surfaces alone.
    EXPECT_EQ(leaf->SendKernel(LK_MSG_DESC_COUNT, 0), 6);
    EXPECT_EQ(leaf->SendKernel(LK_MSG_DESC_COUNT, 1), 2);
    // Running index 4 follows surface 0 (0) and its three trims (1 to 3), so it names surface 1.
    EXPECT_EQ(leaf->SendKernel(LK_MSG_GET_DESC, 4), kglMsgArg(Data().mshpSurfs[1]));
    EXPECT_EQ(leaf->SendKernel(LK_MSG_GET_DESC, 2), kglMsgArg(Trim(0, 1)));
    EXPECT_EQ(leaf->SendKernel(LK_MSG_GET_DESC, 5), kglMsgArg(Trim(1, 0)));
    // Index 6 is one past the last entity and gives nothing.
    EXPECT_EQ(leaf->SendKernel(LK_MSG_GET_DESC, 6), 0);
    EXPECT_EQ(leaf->SendKernel(LK_MSG_DESC_INDEX, Trim(1, 0)), 5);
    EXPECT_EQ(leaf->SendKernel(LK_MSG_OWNS_DESC, Data().mshpSurfs[1]), 1);
    // The leaf owns only its surfaces directly; a trim, although it has a running index, does not
    // count as owned.
    EXPECT_EQ(leaf->SendKernel(LK_MSG_OWNS_DESC, Trim(1, 0)), 0);
}

TEST_F(NurbsSurfKernelTest, AnEmptyLeafCountsNothing)
{
    EXPECT_EQ(leaf->SendKernel(LK_MSG_DESC_COUNT, 0), 0);
    EXPECT_EQ(leaf->SendKernel(LK_MSG_CREATE_DESC, 2), 0);
    EXPECT_EQ(leaf->SendKernel(LK_MSG_MAKE_IW_BREP), 0);
}

TEST_F(NurbsSurfKernelTest, RemovingATrimFreesTheJoinsToItAndTellsItsIndex)
{
    FillTwoSurfaces();
    kglLKLD_NurbsCurveDesc* gone = Trim(0, 1);
    ASSERT_EQ(Trim(0, 0)->rgJoin[1].pCurve, gone);
    log->events.clear();
    // Removes the trim at running index 2, the middle one of surface 0's three.
    EXPECT_EQ(leaf->SendKernel(LK_MSG_REMOVE_DESC, gone), 1);
    ASSERT_FALSE(log->events.empty());
    EXPECT_EQ(log->events.front().code, WORLD_EVENT_ENTITY_REMOVED);
    EXPECT_EQ(log->events.front().index, 2);
    EXPECT_EQ(Data().mshpSurfs[0]->lkldTrims.mshpCurves.GetCount(), 2u);
    EXPECT_EQ(Trim(0, 0)->rgJoin[1].pCurve, nullptr);
    // The third trim moves down into the freed slot, and its start, once joined to the removed
    // trim, is now unjoined.
    EXPECT_EQ(Trim(0, 1)->rgJoin[0].pCurve, nullptr);

    kglLKLD_NurbsSurfDesc stranger;
    // A surface the leaf does not hold is refused and nothing is counted away.
    EXPECT_EQ(leaf->SendKernel(LK_MSG_REMOVE_DESC, &stranger), 0);
    EXPECT_EQ(leaf->SendKernel(LK_MSG_DESC_COUNT, 0), 5);
}

TEST_F(NurbsSurfKernelTest, DefaultNamesCountFromOne)
{
    // The counter is the number the next default name uses; each request advances it.
    world.nameCounters.kindCounters[kSurfKind] = 1;
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(leaf->SendKernel(LK_MSG_DEFAULT_NAME))), u"Surf #1");
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(leaf->SendKernel(LK_MSG_DEFAULT_NAME))), u"Surf #2");
}

TEST_F(NurbsSurfKernelTest, InvalidationKeepsWhatItsFlagsSpare)
{
    kglBridgeKernelSession session;
    ASSERT_NO_FATAL_FAILURE(FillTwoSurfacesOverABlock());
    // An empty B-rep is enough to show whether invalidation frees the cache or keeps it.
    Data().pIwBrep = new IwBrep;

    leaf->SendKernel(LK_MSG_INVALIDATE, 0, 8);
    EXPECT_NE(Data().pPKBodies, nullptr);
    EXPECT_NE(Data().pIwBrep, nullptr);

    // Draw states are cleared first so the test can see exactly which bit the next invalidation
    // sets.
    for (auto* s : {Data().mshpSurfs[0], Data().mshpSurfs[1]})
        s->nDrawState = 0;
    leaf->SendKernel(LK_MSG_INVALIDATE, 0, 2 | 8);
    EXPECT_EQ(Data().mshpSurfs[0]->nDrawState, 4) << "only the analysis texture is stale";

    leaf->SendKernel(LK_MSG_INVALIDATE, 0, 1 | 8);
    EXPECT_EQ(Data().nCacheFlags, 2) << "the box stays valid, the texture is stale";

    // With no flags set, every cache goes and the cache flags become -1.
    leaf->SendKernel(LK_MSG_INVALIDATE, 0, 0);
    EXPECT_EQ(Data().pPKBodies, nullptr);
    EXPECT_EQ(Data().pIwBrep, nullptr);
    EXPECT_EQ(Data().nCacheFlags, -1);
}

TEST_F(NurbsSurfKernelTest, OffsetsWithKeptBodiesRebuildThePartFromItsFaces)
{
    kglBridgeKernelSession session;
    ASSERT_NO_FATAL_FAILURE(FillTwoSurfacesOverABlock());
    const int block = Data().pPKBodies[1];
    // Only the offset vector is used; it becomes the single entry in surface 0's offsets.
    kglPointOffset offset{0, 1, kglVector4(0, 0, 1, 1)};
    Data().smshOffsets.SetCount(1, 1);
    Data().smshOffsets[0].Append(offset.vOffset);
    leaf->SendKernel(LK_MSG_INVALIDATE, 0, 8);
    // The block's faces name no surface: they come back as they were, sewn into one body.
    ASSERT_NE(Data().pPKBodies, nullptr);
    ASSERT_EQ(Data().pPKBodies[0], 1);
    EXPECT_NE(Data().pPKBodies[1], block);
    EXPECT_EQ(kglTestKernelSession::Faces(Data().pPKBodies[1]), 6);
}

TEST_F(NurbsSurfKernelTest, AKitBrepOfTheSurfacesRebuildsTheSurfacesOfAnotherLeaf)
{
    Data().mshpSurfs.Append(UnitPlaneDesc().release());
    // The caller owns the B-rep made here and deletes it once the other leaf has taken its
    // surfaces.
    auto* brep = reinterpret_cast<IwBrep*>(leaf->SendKernel(LK_MSG_MAKE_IW_BREP));
    ASSERT_NE(brep, nullptr);
    IwTA<IwFace*> faces;
    brep->GetAll(faces);
    EXPECT_EQ(faces.GetSize(), 1u);

    kglLeaf* other = AddLeaf(kSurfKind);
    DataOf<kglLKLD_NurbsSurf>(other).mshpSurfs.Append(TrimmedSurface(2));
    DataOf<kglLKLD_NurbsSurf>(other).mshpSurfs.Append(TrimmedSurface(2));
    // Setting from the B-rep replaces both trimmed surfaces with the single face's surface and
    // also caches a B-rep.
    EXPECT_EQ(other->SendKernel(LK_MSG_SET_FROM_IW_BREP, brep), 1);
    EXPECT_EQ(DataOf<kglLKLD_NurbsSurf>(other).mshpSurfs.GetCount(), 1u);
    EXPECT_NE(DataOf<kglLKLD_NurbsSurf>(other).pIwBrep, nullptr);
    delete brep;

    auto* copy = reinterpret_cast<IwBrep*>(other->SendKernel(LK_MSG_GET_IW_BREP));
    ASSERT_NE(copy, nullptr);
    // A request for the B-rep gives a copy, never the cached object itself.
    EXPECT_NE(copy, DataOf<kglLKLD_NurbsSurf>(other).pIwBrep);
    delete copy;
}

TEST_F(NurbsSurfKernelTest, ABrepWithAFaceThatCannotBeConvertedLeavesTheSurfacesAsTheyWere)
{
    FillTwoSurfaces();
    IwBrep brep;
    KitCurves square;
    // A closed square polygon bounds a planar face, which the surface kind cannot take.
    square.Polygon({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 3);
    IwFace* planar = nullptr;
    ASSERT_EQ(brep.CreatePlanarFaceWith3DCurves(nullptr, square.list, 1e-7, planar), IW_SUCCESS);
    kglLKLD_NurbsSurfDesc* first = Data().mshpSurfs[0];
    log->events.clear();
    // The call either takes the whole B-rep or nothing: it answers 0, keeps the same surface
    // objects, and reports no events.
    EXPECT_EQ(leaf->SendKernel(LK_MSG_SET_FROM_IW_BREP, &brep), 0);
    ASSERT_EQ(Data().mshpSurfs.GetCount(), 2u);
    EXPECT_EQ(Data().mshpSurfs[0], first);
    EXPECT_EQ(leaf->SendKernel(LK_MSG_DESC_COUNT, 0), 6);
    EXPECT_TRUE(log->events.empty());
}

TEST(SurfaceAnalysis, TheRampRunsBlueCyanGreenYellowRedMagenta)
{
    const struct {
        double value;
        uint8_t bytes[3];
    } cases[] = {{0, {0, 0, 255}},   {0.2, {0, 255, 255}}, {0.4, {0, 255, 0}},
                 {0.6, {255, 255, 0}}, {0.8, {255, 0, 0}}, {1, {255, 0, 255}}};
    for (const auto& c : cases) {
        // The texture's byte order: the ramp's first output is byte 2.
        uint8_t pixel[3];
        // The outputs are passed in the order byte 2, byte 0, byte 1. For example, at 0 only the
        // first output is full, so it ends in byte 2 and gives {0, 0, 255}.
        kglCurvatureColour(c.value, &pixel[2], &pixel[0], &pixel[1]);
        EXPECT_EQ(pixel[0], c.bytes[0]) << c.value;
        EXPECT_EQ(pixel[1], c.bytes[1]) << c.value;
        EXPECT_EQ(pixel[2], c.bytes[2]) << c.value;
    }
}

TEST(SurfaceAnalysis, LargeNetsDoubleTheTextureSide)
{
    kglLKLD_NurbsSurfDesc surface;
    surface.nPointsU = 40;
    surface.nPointsV = 4;
    // A net of 40 by 4 gets a side of 512, or 64 when the second argument is set; 32 by 4 gets
    // half of each, 256 and 32.
    EXPECT_EQ(kglCurvatureImageSize(surface, false), 512);
    EXPECT_EQ(kglCurvatureImageSize(surface, true), 64);
    surface.nPointsU = 32;
    EXPECT_EQ(kglCurvatureImageSize(surface, false), 256);
    EXPECT_EQ(kglCurvatureImageSize(surface, true), 32);
}

// The octant of the sphere of radius 2 as a rational biquadratic: a quarter circle in u (from
// the equator to the pole) swept round the z axis in v.
void SphereOctant(kglLKLD_NurbsSurfDesc& d, double R)
{
    const double h = std::sqrt(0.5);
    // Each profile row is radius, height, weight: the middle pole has weight sqrt(0.5), which with
    // the end weights of 1 makes a quarter circle.
    const double profile[3][3] = {{R, 0, 1}, {R, R, h}, {0, R, 1}};
    const double turn[3][3] = {{1, 0, 1}, {1, 1, h}, {0, 1, 1}};
    // The row j turns the radius into x and y, and u runs fastest. The centre pole's weight is h *
    // h = 0.5.
    for (int j = 0; j < 3; j++)
        for (int i = 0; i < 3; i++)
            d.mshPoints.Append({profile[i][0] * turn[j][0], profile[i][0] * turn[j][1], profile[i][1],
                                profile[i][2] * turn[j][2]});
    // Order 3 with 3 points needs six knots: one clamped span in each direction.
    for (double k : {0, 0, 0, 1, 1, 1}) {
        d.mshKnotsU.Append(k);
        d.mshKnotsV.Append(k);
    }
    d.nOrderU = d.nOrderV = 3;
    d.nPointsU = d.nPointsV = 3;
}

TEST(SurfaceAnalysis, SphereCurvatureIsConstantOffThePoleAndNeverNaN)
{
    kglLKLD_NurbsSurfDesc desc;
    SphereOctant(desc, 2);
    const struct {
        int type;
        double expected;
    } cases[] = {{CURVATURE_GAUSSIAN, 0.25}, {CURVATURE_ABSOLUTE, 1.0}};
    for (const auto& c : cases) {
        kglNSurface s;
        ASSERT_EQ(s.SetFromSurfDesc(&desc), 1);
        std::vector<double> values;
        constexpr int n = 17;
        ASSERT_TRUE(kglCurvatureGrid(s, c.type, n, values));
        for (int i = 0; i < n; i++)
            for (int j = 0; j < n; j++) {
                // Values are stored row by row, with i the step in u; n = 17 steps include both
                // ends of the domain.
                const double value = values[size_t(i * n + j)];
                ASSERT_TRUE(std::isfinite(value));
                if (i < n - 1) {  // u = 1 is the pole
                    // The absolute value is compared because the sign depends on which way the
                    // normal faces.
                    EXPECT_NEAR(std::fabs(value), c.expected, 1e-9) << c.type << " " << i << " " << j;
                }
            }
    }
}

TEST(SurfaceAnalysis, APlaneMapsToTheColourOfTheRangeMinimum)
{
    auto desc = UnitPlaneDesc();
    kglNSurface s;
    ASSERT_EQ(s.SetFromSurfDesc(desc.get()), 1);
    kglImage image;
    // A plane has zero mean curvature. With the range from 0 to 0.1, every pixel takes the colour
    // of the range's low end.
    ASSERT_TRUE(kglCurvatureImage(s, CURVATURE_MEAN, 0, 0.1, 32, image));
    // Steps of 31 sample only the four corners of the 32 by 32 image.
    for (int row = 0; row < 32; row += 31)
        for (int column = 0; column < 32; column += 31) {
            const uint8_t* p = image.GetPixelPtr(column, row);
            EXPECT_EQ(p[0], 0);
            EXPECT_EQ(p[1], 0);
            EXPECT_EQ(p[2], 255);
        }
}

TEST_F(NurbsSurfKernelTest, ClosingTrimsAlongTheDomainMakesAndDisposesOfCurvesThroughTheLeaf)
{
    Data().mshpSurfs.Append(UnitPlaneDesc().release());
    kglLKLD_NurbsSurfDesc* surface = Data().mshpSurfs[0];
    // A trim of two points along the bottom of the domain: it goes.
    surface->lkldTrims.Append(kglTestLine({0.2, 0.0005, 0, 1}, {0.8, 0.0005, 0, 1}));
    log->events.clear();
    // Closes the trims inside the rectangle 0..1 by 0..1. Curves are added and removed through the
    // leaf, so each change reports an event.
    EXPECT_EQ(surface->lkldTrims.CloseInRectangle(leaf, &Data(), surface, 0, 1, 0, 1, 0.001, 0), 1);
    ASSERT_EQ(surface->lkldTrims.mshpCurves.GetCount(), 4u) << "the whole rectangle";
    std::vector<int32_t> added, removed;
    for (const kglWorldEvent& e : log->events)
        (e.code == WORLD_EVENT_ENTITY_ADDED ? added : removed).push_back(e.index);
    // The original trim had running index 1, right after the surface, and it is the one removed.
    EXPECT_EQ(removed, (std::vector<int32_t>{1}));
    EXPECT_EQ(added, (std::vector<int32_t>{1, 2, 3, 4}));
    // One surface plus the four trims of the rectangle gives 5 entities.
    EXPECT_EQ(leaf->SendKernel(LK_MSG_DESC_COUNT, 0), 5);
}
