// The section workers on curve leaves of a document: the set a skin builds from, the automatic
// and given seams, the caps of flat and raised loops, and the weight test.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/kglMatrix44.h"
#include "leaves/kglNurbsKernel.h"
#include "nurbs/kglCompatible.h"
#include "nurbs/kglNCurve.h"
#include "tools/surfaces/kglAlignSkinSections.h"
#include "tools/surfaces/kglBuildCapSurfaces.h"
#include "tools/surfaces/kglSkinSections.h"
#include "tools/surfaces/tests/kglSectionTestLeaves.h"

namespace {

// Holds the section set, its chains and the seam curves that Align fills, so a test reads them
// straight after the call.
class SkinWorkersTest : public SectionTest {
protected:
    // The caps of the one section the leaf makes.
    std::vector<kglLKLD_NurbsSurfDesc*> Caps(kglLeaf* section, int mode)
    {
        kglSkinSectionSet set;
        kglNode* inputs[1] = {section};
        EXPECT_EQ(set.Build(inputs, 1, kglMatrix44(), nullptr, nullptr, nullptr, nullptr), 1);
        EXPECT_EQ(set.count, 1u);
        const double up[3] = {0, 0, 1};
        // The cap leaf is kept in the caps field and replaced on each call, and the descriptors
        // returned are read out of it.
        caps = SurfaceLeaf();
        EXPECT_EQ(kglBuildCapSurfaces(set.curves[0], set.loops[0], mode, up, 0, *caps), 1);
        return Surfaces(caps);
    }

    // Two sections aligned for loop 0 with automatic seams, as a skin does.
    void Align(kglLeaf* a, kglLeaf* b, const std::vector<unsigned char>& flips, int autoSeam = 1,
               const std::vector<double>& seams = {0, 0})
    {
        kglNode* inputs[2] = {a, b};
        // Seams default to zero for both sections. With autoSeam set, the align step below picks
        // section 1's seam and writes it back into set.seams.
        ASSERT_EQ(set.Build(inputs, 2, kglMatrix44(), flips.data(), seams.data(), nullptr, nullptr), 1);
        ASSERT_EQ(set.count, 2u);
        ASSERT_EQ(chains.Init(set), 1);
        // Every step is an ASSERT, so a failure returns from Align alone and the calling test
        // still goes on to its own checks.
        ASSERT_EQ(kglAlignSkinSections(chains, 0, seamCurves, autoSeam), 1);
    }

    kglLeaf* caps = nullptr;
    kglSkinSectionSet set;
    kglSkinSectionChains chains;
    kglPtrMesh<kglNCurve*> seamCurves;
};

const std::vector<kglVector4> square = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}};

TEST_F(SkinWorkersTest, TheSetTakesOnlyCurveLeavesAndTellsWhichFirstLoopsClose)
{
    kglLeaf* open = Polygon(square, false);
    kglLeaf* closed = Polygon(square, true);
    kglLeaf* surface = SurfaceLeaf();
    // The null entry and the surface leaf are skipped, so inputs 0 and 3 become sections 0 and 1.
    kglNode* inputs[4] = {open, nullptr, surface, closed};
    const unsigned char flips[4] = {1, 0, 0, 0};
    const double seams[4] = {0.25, 0, 0, 0.5};
    // The 9s mark slots that are left untouched: closedOut follows the input index, so skipped
    // input 1 keeps its 9 while inputs 0 and 3 get 0 and 1.
    unsigned char closedOut[4] = {9, 9, 9, 9};
    // Origins, flips and seams follow the section index instead: origins[1] and set.seams[1]
    // belong to input 3.
    kglVector4 origins[4];
    kglMatrix44 shift;
    shift.Translate({0, 0, 3});
    // The closed square's corner (0, 0, 0), plus (1, 0, 0) from its leaf and (0, 0, 3) from the
    // shared shift, lands at (1, 0, 3).
    closed->matrix.Translate({1, 0, 0});
    ASSERT_EQ(set.Build(inputs, 4, shift, flips, seams, origins, closedOut), 1);
    ASSERT_EQ(set.count, 2u);
    EXPECT_EQ(set.minLoops, 1u);
    // One open first loop, input 0's, is enough to clear allClosed.
    EXPECT_EQ(set.allClosed, 0);
    EXPECT_EQ(closedOut[0], 0);
    EXPECT_EQ(closedOut[3], 1);
    EXPECT_EQ(closedOut[1], 9);
    EXPECT_EQ(set.flips[0], 1);
    EXPECT_EQ(set.seams[1], 0.5);
    ExpectNear(origins[0], {0, 0, 3});
    ExpectNear(origins[1], {1, 0, 3});
    // The square's corners stay: one closed loop of four segments.
    ASSERT_EQ(set.loops[1].mshLoopSizes.GetCount(), 1u);
    EXPECT_EQ(set.loops[1].mshLoopSizes[0], 4u);
    ExpectNear(set.curves[1].GetDesc(0)->mshPoints[0], {1, 0, 3});
}

TEST_F(SkinWorkersTest, AFlatClosedLoopGetsOnePatchWithItsTrimsInsideTheMargin)
{
    std::vector<kglLKLD_NurbsSurfDesc*> surfaces = Caps(Polygon(square, true), 1);
    ASSERT_EQ(surfaces.size(), 1u);
    kglLKLD_NurbsSurfDesc& cap = *surfaces[0];
    ASSERT_EQ(cap.mshPoints.GetCount(), 4u);
    EXPECT_EQ(cap.nOrderU, 2);
    EXPECT_EQ(cap.nPointsV, 2u);
    // The 2 by 1 square's box grows by a tenth of its size on every side, 0.2 in x and 0.1 in y,
    // giving these patch corners.
    const kglVector4 corners[4] = {{-0.2, -0.1, 0}, {2.2, -0.1, 0}, {-0.2, 1.1, 0}, {2.2, 1.1, 0}};
    for (const kglVector4& corner : corners) {
        int found = 0;
        for (const kglVector4& p : cap.mshPoints)
            found += p.Distance(corner) < 1e-9;
        EXPECT_EQ(found, 1) << corner.x << ", " << corner.y;
    }
    ASSERT_GT(cap.lkldTrims.mshpCurves.GetCount(), 0u);
    double low = 1, high = 0;
    for (kglLKLD_NurbsCurveDesc* trim : cap.lkldTrims.mshpCurves) {
        EXPECT_EQ(trim->nFlags, NURBS_DESC_CLOSING);
        for (const kglVector4& p : trim->mshPoints) {
            low = std::min({low, p.x, p.y});
            high = std::max({high, p.x, p.y});
        }
    }
    // Trims lie in the patch's 0..1 parameters: x = 0 maps to 0.2 / 2.4 = 1/12 and x = 2 to 2.2 /
    // 2.4 = 11/12, and y gives the same through 1.2.
    EXPECT_NEAR(low, 1.0 / 12, 1e-9);
    EXPECT_NEAR(high, 11.0 / 12, 1e-9);
}

// A concave outline: every corner of a ten-pointed star, read back through its trim on the
// patch, is where the star has it, and the trims span the patch inside the margin both ways.
TEST_F(SkinWorkersTest, AStarOutlineIsTrimmedOutOfItsPatchCornerForCorner)
{
    std::vector<kglVector4> star;
    for (int k = 0; k < 10; k++) {
        // Even k sit on radius 2 and odd k on radius 0.8, every 36 degrees about (3, 1), so each
        // odd point is a concave corner.
        const double angle = k * M_PI / 5, radius = k % 2 ? 0.8 : 2;
        star.push_back({3 + radius * std::cos(angle), 1 + radius * std::sin(angle), 0});
    }
    std::vector<kglLKLD_NurbsSurfDesc*> surfaces = Caps(Polygon(star, true), 1);
    ASSERT_EQ(surfaces.size(), 1u);
    kglLKLD_NurbsSurfDesc& cap = *surfaces[0];
    std::vector<kglVector4> corners;
    double low = 1, high = 0;
    for (kglLKLD_NurbsCurveDesc* trim : cap.lkldTrims.mshpCurves)
        for (const kglVector4& p : trim->mshPoints) {
            corners.push_back(At(cap, p.x, p.y));
            low = std::min({low, p.x, p.y});
            high = std::max({high, p.x, p.y});
        }
    // The margin scales with the outline, so the trims span 1/12 to 11/12 just as for the square.
    EXPECT_NEAR(low, 1.0 / 12, 1e-9);
    EXPECT_NEAR(high, 11.0 / 12, 1e-9);
    for (const kglVector4& corner : star) {
        bool found = false;
        for (const kglVector4& p : corners)
            found = found || p.Distance(corner) < 1e-9;
        EXPECT_TRUE(found) << corner.x << ", " << corner.y;
    }
}

TEST_F(SkinWorkersTest, AnOpenFlatLoopIsClosedByAStraightTrimFromItsLastPointToItsFirst)
{
    std::vector<kglLKLD_NurbsSurfDesc*> surfaces = Caps(Polygon(square, false), 1);
    ASSERT_EQ(surfaces.size(), 1u);
    kglLKLD_NurbsCurve& trims = surfaces[0]->lkldTrims;
    // Three sides come from the open square's four points, and the fourth trim is the closing one
    // added after them.
    ASSERT_EQ(trims.mshpCurves.GetCount(), 4u);
    const kglLKLD_NurbsCurveDesc& first = *trims.GetDesc(0);
    const kglLKLD_NurbsCurveDesc& last = *trims.GetDesc(2);
    const kglLKLD_NurbsCurveDesc& closing = *trims.GetDesc(3);
    EXPECT_EQ(closing.nOrder, 2);
    EXPECT_EQ(closing.nFlags, NURBS_DESC_CLOSING);
    ASSERT_EQ(closing.mshPoints.GetCount(), 2u);
    ExpectNear(closing.mshPoints[0], last.mshPoints[1]);
    ExpectNear(closing.mshPoints[1], first.mshPoints[0]);
    // The trims were joined into one closed run.
    EXPECT_EQ(closing.rgJoin[0].pCurve, &last);
    // Its start joins the last side and its end the first, matching where its two points lie.
    EXPECT_EQ(closing.rgJoin[1].pCurve, &first);
    // Order 2 with knots 0, 0, 1, 1 makes it one straight span over 0..1.
    EXPECT_EQ(std::vector<double>(closing.mshKnots.begin(), closing.mshKnots.end()), (std::vector<double>{0, 0, 1, 1}));
}

TEST_F(SkinWorkersTest, DomesConvergeToTheCentreRaisedOrAtTheBoxCentre)
{
    struct Case {
        std::vector<kglVector4> loop;
        int mode;
        kglVector4 apex;
        double tolerance;
    };
    // Mode 2 raises the flat square's dome above it. A loop that isn't flat is domed even in mode
    // 1, meeting at its box's centre: x 0..2, y 0..1 and z 0..0.5 give (1, 0.5, 0.25).
    const Case cases[] = {
        {square, 2, {1, 0.5, 0.6708204}, 1e-7},
        {{{0, 0, 0}, {2, 0, 0}, {2, 1, 0.5}, {0, 1, 0}}, 1, {1, 0.5, 0.25}, 1e-9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        std::vector<kglLKLD_NurbsSurfDesc*> domes = Caps(Polygon(c.loop, true), c.mode);
        ASSERT_FALSE(domes.empty());
        for (kglLKLD_NurbsSurfDesc* dome : domes) {
            EXPECT_EQ(dome->nPointsV, 4u);
            EXPECT_EQ(dome->nOrderV, 4);
            // Points are laid out n to a V row, so 3 * n + j walks the last of the four rows,
            // which every patch collapses onto the apex.
            const uint32_t n = dome->nPointsU;
            for (uint32_t j = 0; j < n; j++)
                ExpectNear(dome->mshPoints[3 * n + j], c.apex, c.tolerance);
        }
    }
}

TEST_F(SkinWorkersTest, ALoopWithoutExtentGetsNoCap)
{
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        kglLeaf* dot = Segment({1, 1, 0}, {1, 1, 0});
        auto* desc = reinterpret_cast<kglLKLD_NurbsCurveDesc*>(dot->SendKernel(LK_MSG_GET_DESC, 0));
        // A third point and knot at the same place leave every point of the curve at (1, 1, 0), so
        // its loop has no extent.
        desc->mshPoints.Append({1, 1, 0});
        desc->mshKnots.Append(1);
        kglLKLD_NurbsCurve curves;
        kglLKLD_NurbsCurveLoops loops;
        auto* data = reinterpret_cast<kglLKLD_NurbsCurve*>(dot->SendKernel(LK_MSG_GET_DATA));
        ASSERT_EQ(curves.Copy(data), 1);
        curves.BuildLoops(&loops, 0);
        const double up[3] = {0, 0, 1};
        kglLeaf* leaf = SurfaceLeaf();
        // The call still returns 1: a loop without extent is skipped, not failed, in both modes.
        EXPECT_EQ(kglBuildCapSurfaces(curves, loops, mode, up, 0, *leaf), 1);
        EXPECT_TRUE(Surfaces(leaf).empty());
    }
}

TEST_F(SkinWorkersTest, TheAutomaticSeamMatchesTheStartOfTheSectionBefore)
{
    Align(Circle(0, 0), Circle(1, 90), {0, 0});
    // The seam is stored as a fraction of the way round the section, here three quarters.
    EXPECT_NEAR(set.seams[1], 0.75, 0.01);
    EXPECT_EQ(seamCurves.GetCount(), 2u);
    ASSERT_EQ(kglNurbsUnifyChainParams(chains.chains.get(), 2), 1);
    // The skin through the aligned sections stays on the unit cylinder.
    for (uint32_t s = 0; s < chains.chains[0].GetCount(); s++) {
        kglNURBS curves[2] = {chains.chains[0][s], chains.chains[1][s]};
        kglNURBS skin;
        ASSERT_EQ(skin.Loft(curves, 2, 4), 1);
        double u0, u1, v0, v1;
        skin.GetUDomain(&u0, &u1);
        skin.GetVDomain(&v0, &v1);
        skin.Prepare();
        for (int i = 0; i <= 20; i++)
            for (int j = 0; j <= 4; j++) {
                kglVector4 p;
                ASSERT_TRUE(skin.EvaluateSurfacePoint(u0 + (u1 - u0) * i / 20, v0 + (v1 - v0) * j / 4, &p));
                // Mismatched starts would twist the skin, pulling points between the two sections
                // inside radius 1.
                EXPECT_NEAR(std::hypot(p.x, p.y), 1, 0.002);
            }
        skin.Unprepare();
    }
}

TEST_F(SkinWorkersTest, AFlippedSectionStoresItsSeamFromTheOtherEnd)
{
    Align(Circle(0, 0), Circle(1, 90), {0, 1});
    // Flipped, the same seam is counted from the other end: 1 - 0.75 = 0.25.
    EXPECT_NEAR(set.seams[1], 0.25, 0.01);
}

TEST_F(SkinWorkersTest, GivenSeamsStartTheClosedSectionsWhereTheySay)
{
    struct Case {
        double seam;
        kglVector4 start;
    };
    // The square's perimeter is 6: 0.5 lies half way, 0.005 is within the snap of the start.
    const Case cases[] = {{0.5, {2, 1, 1}}, {0.25, {1.5, 0, 1}}, {0.005, {0, 0, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seam);
        std::vector<kglVector4> raised;
        for (kglVector4 p : square)
            raised.push_back({p.x, p.y, 1});
        kglSkinSectionSet given;
        kglSkinSectionChains aligned;
        kglNode* inputs[2] = {Polygon(square, true), Polygon(raised, true)};
        const unsigned char flips[2] = {0, 0};
        // Only section 1 gets a given seam. 0.25 of the perimeter 6 is 1.5 along the first side,
        // hence (1.5, 0, 1).
        const double seams[2] = {0, c.seam};
        ASSERT_EQ(given.Build(inputs, 2, kglMatrix44(), flips, seams, nullptr, nullptr), 1);
        ASSERT_EQ(aligned.Init(given), 1);
        kglPtrMesh<kglNCurve*> drawn;
        // autoSeam 0 keeps the given seam, and the drawn seam curves are not checked here.
        ASSERT_EQ(kglAlignSkinSections(aligned, 0, drawn, 0), 1);
        kglNURBS& first = aligned.chains[1][0];
        // The first control point of section 1's first segment is where that section now starts.
        ExpectNear(first.GetPoints()->GetItems()[0], c.start, 1e-6);
    }
}

TEST_F(SkinWorkersTest, JoinEachLeavesOneCurvePerChain)
{
    Align(Polygon(square, false), Circle(1, 0), {0, 0});
    ASSERT_EQ(chains.chains[0].GetCount(), 3u);
    EXPECT_EQ(chains.JoinEach(), 1);
    for (uint32_t s = 0; s < chains.count; s++)
        EXPECT_EQ(chains.chains[s].GetCount(), 1u);
}

TEST_F(SkinWorkersTest, OnlyAWeightOtherThanOneCounts)
{
    struct Case {
        std::vector<kglVector4> points;
        int answer;
    };
    // The fourth component is the weight: an empty mesh and all-unit weights give 0, and one
    // weight of 0.7071 gives 1.
    const Case cases[] = {{{}, 0}, {{{0, 0, 0, 1}, {1, 0, 0, 1}}, 0}, {{{0, 0, 0, 1}, {1, 0, 0, 0.7071}}, 1}};
    for (const Case& c : cases) {
        kglFastMesh<kglVector4> points;
        for (const kglVector4& p : c.points)
            points.Append(p);
        EXPECT_EQ(kglHasNonUnitWeight(points), c.answer);
    }
}

}  // namespace
