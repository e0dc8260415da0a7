// Splitting trimmed surfaces by their loops, loop polygons, shrinking to the trims and the trims'
// images on the surface.
#include <gtest/gtest.h>

#include <vector>

#include "nurbs/kglLKLD_NurbsSurf.h"
#include "nurbs/kglNSurface.h"
#include "nurbs/kglNurbsTrimLoops.h"
#include "nurbs/tests/kglCurveTestData.h"

namespace {

// The bilinear plane over [0, 1]² with the given flags.
void FillPlane(kglLKLD_NurbsSurfDesc& s, int flags = 0) {
    for (int i = 0; i < 4; i++) s.mshPoints.Append({double(i % 2), double(i / 2), 0, 1});
    s.mshPointFlags.SetCount(4, 1);
    for (double k : {0.0, 0.0, 1.0, 1.0}) {
        s.mshKnotsU.Append(k);
        s.mshKnotsV.Append(k);
    }
    s.nOrderU = s.nOrderV = 2;
    s.nPointsU = s.nPointsV = 2;
    s.nFlags = flags;
    s.strName = u"Plane";
}

// Twice the signed area of the control polygons of trims [first, first + n).
double Winding(kglLKLD_NurbsCurve& trims, uint32_t first, uint32_t n) {
    double d = 0;
    for (uint32_t i = first; i < first + n; i++) {
        const kglLKLD_NurbsCurveDesc* c = trims.GetDesc(int(i));
        for (uint32_t j = 0; j + 1 < c->mshPoints.GetCount(); j++)
            d += c->mshPoints[j].x * c->mshPoints[j + 1].y - c->mshPoints[j + 1].x * c->mshPoints[j].y;
    }
    return d;
}

// Each of trims [first, first + n) ends where the next begins and is joined to it, the last to
// the first.
void ExpectClosedLoop(kglLKLD_NurbsCurve& trims, uint32_t first, uint32_t n) {
    for (uint32_t i = 0; i < n; i++) {
        kglLKLD_NurbsCurveDesc* c = trims.GetDesc(int(first + i));
        kglLKLD_NurbsCurveDesc* next = trims.GetDesc(int(first + (i + 1) % n));
        EXPECT_EQ(c->rgJoin[1].pCurve, next);
        EXPECT_EQ(next->rgJoin[0].pCurve, c);
        EXPECT_EQ(c->EndPoint(1), next->EndPoint(0));
    }
}

std::vector<int> Sizes(const kglPtrMesh<kglLKLD_NurbsSurfDesc*>& pieces) {
    std::vector<int> sizes;
    for (kglLKLD_NurbsSurfDesc* p : pieces) sizes.push_back(int(p->lkldTrims.mshpCurves.GetCount()));
    return sizes;
}

TEST(kglNurbsTrimLoops, OuterLoopWithHoleMakesOneSurfaceOrientedByRole) {
    kglLKLD_NurbsSurfDesc s;
    FillPlane(s);
    // Given the wrong way round: the outer loop clockwise, the hole counter-clockwise.
    kglTestAppendPolygon(s.lkldTrims, kglTestSquare(0.1, 0.9, true), NURBS_DESC_CLOSING);
    kglTestAppendPolygon(s.lkldTrims, kglTestSquare(0.4, 0.6), NURBS_DESC_CLOSING);
    kglPtrMesh<kglLKLD_NurbsSurfDesc*> pieces;
    ASSERT_EQ(s.Split(&pieces), 1);
    ASSERT_EQ(Sizes(pieces), std::vector<int>{8});
    kglLKLD_NurbsSurfDesc* piece = pieces[0];
    EXPECT_EQ(piece->nFlags & NURBS_DESC_SPLIT, NURBS_DESC_SPLIT);
    EXPECT_EQ(piece->strName, kglString(u"Plane"));
    EXPECT_GT(Winding(piece->lkldTrims, 0, 4), 0);
    EXPECT_LT(Winding(piece->lkldTrims, 4, 4), 0);
    ExpectClosedLoop(piece->lkldTrims, 0, 4);
    ExpectClosedLoop(piece->lkldTrims, 4, 4);
    // Reversed loops come in reverse order, each curve turned round.
    EXPECT_EQ(piece->lkldTrims.GetDesc(0)->EndPoint(0), kglVector4(0.1, 0.1, 0, 1));
    EXPECT_EQ(piece->lkldTrims.GetDesc(0)->EndPoint(1), kglVector4(0.9, 0.1, 0, 1));
    // The source keeps its trims.
    EXPECT_EQ(s.lkldTrims.mshpCurves.GetCount(), 8u);
}

TEST(kglNurbsTrimLoops, DisjointOuterLoopsAndIslandsMakeSurfacesOfTheirOwn) {
    struct Case {
        const char* name;
        std::vector<std::vector<kglVector4>> loops;
        std::vector<int> sizes;
    };
    const Case cases[] = {
        {"two outers", {kglTestSquare(0.1, 0.3), kglTestSquare(0.5, 0.9)}, {4, 4}},
        {"island in a hole", {kglTestSquare(0.05, 0.95), kglTestSquare(0.3, 0.7), kglTestSquare(0.4, 0.6)}, {8, 4}},
    };
    for (const Case& c : cases) {
        kglLKLD_NurbsSurfDesc s;
        FillPlane(s);
        for (const auto& loop : c.loops) kglTestAppendPolygon(s.lkldTrims, loop, NURBS_DESC_CLOSING);
        kglPtrMesh<kglLKLD_NurbsSurfDesc*> pieces;
        ASSERT_EQ(s.Split(&pieces), 1) << c.name;
        EXPECT_EQ(Sizes(pieces), c.sizes) << c.name;
    }
}

TEST(kglNurbsTrimLoops, SurfaceWithoutBorderLoopsSplitsIntoAnUntrimmedCopy) {
    for (int flags : {0, NURBS_DESC_CLOSING}) {
        kglLKLD_NurbsSurfDesc s;
        FillPlane(s, NURBS_DESC_PERIODIC_U);
        if (!flags) kglTestAppendPolygon(s.lkldTrims, kglTestSquare(0.1, 0.9), 0);
        kglFastMesh<kglVector4> offsets;
        offsets.Append({0, 0, 2, 7});
        kglPtrMesh<kglLKLD_NurbsSurfDesc*> pieces;
        ASSERT_EQ(s.SplitWithOffsets(&pieces, &offsets), 1);
        ASSERT_EQ(Sizes(pieces), std::vector<int>{0});
        EXPECT_EQ(pieces[0]->nFlags, NURBS_DESC_PERIODIC_U);
        EXPECT_EQ(pieces[0]->mshPoints[0], kglVector4(0, 0, 2, 1));
        EXPECT_EQ(pieces[0]->mshPoints[1], kglVector4(1, 0, 0, 1));
    }
}

TEST(kglNurbsTrimLoops, LoopPolygonsFollowTheWalk) {
    kglLKLD_NurbsCurve trims;
    kglTestAppendPolygon(trims, kglTestSquare(0, 1), 0);
    kglLKLD_NurbsCurveLoops loops;
    ASSERT_EQ(trims.BuildLoops(&loops, 0), 1);
    kglFastMesh<unsigned int> counts;
    kglFastMesh<kglVector2> points;
    ASSERT_EQ(kglTrimLoopPolygons(&trims, &loops, 0.001, &counts, &points), 1);
    ASSERT_EQ(counts.GetCount(), 1u);
    EXPECT_EQ(counts[0], points.GetCount());
    EXPECT_GE(points.GetCount(), 8u);  // every line's two ends at least
    EXPECT_EQ(points[0], kglVector2(0, 0));
    EXPECT_EQ(points[points.GetCount() - 1], kglVector2(0, 0));
}

TEST(kglNurbsTrimLoops, ShrinkToTrimsCutsToTheGrownTrimBox) {
    kglLKLD_NurbsSurfDesc s;
    FillPlane(s, NURBS_DESC_SHRINK);
    s.lkldTrims.Append(kglTestLine({0.2, 0.1, 0}, {0.6, 0.5, 0}));
    ASSERT_EQ(s.ShrinkToTrims(), 1);
    kglNSurface surface;
    ASSERT_EQ(surface.SetFromSurfDesc(&s), 1);
    double ua, ub, va, vb;
    surface.GetDomain(&ua, &ub, &va, &vb);
    EXPECT_NEAR(ua, 0.16, 1e-12);
    EXPECT_NEAR(ub, 0.64, 1e-12);
    EXPECT_NEAR(va, 0.06, 1e-12);
    EXPECT_NEAR(vb, 0.54, 1e-12);

    // Without the flag, or with a box too thin in v, the surface stays.
    for (int flags : {0, NURBS_DESC_SHRINK}) {
        kglLKLD_NurbsSurfDesc t;
        FillPlane(t, flags);
        t.lkldTrims.Append(kglTestLine({0.2, 0.1, 0}, flags ? kglVector4(0.6, 0.1, 0) : kglVector4(0.6, 0.5, 0)));
        t.ShrinkToTrims();
        EXPECT_EQ(std::vector<double>(t.mshKnotsU.begin(), t.mshKnotsU.end()), (std::vector<double>{0, 0, 1, 1}));
    }
}

TEST(kglNurbsTrimLoops, TrimImagesFollowTheSurfaceAndArRemadeOnlyWhenStale) {
    kglLKLD_NurbsSurfDesc s;
    FillPlane(s);
    s.mshPoints[3].z = 1;  // a twisted plane
    s.lkldTrims.Append(kglTestLine({0.5, 0, 0}, {0.5, 1, 0}));
    ASSERT_EQ(s.UpdateTrimCurves(0.001), 1);
    kglLKLD_NurbsCurveDesc* trim = s.lkldTrims.GetDesc(0);
    EXPECT_EQ(trim->nTessState & 1, 0);
    double p[3];
    ASSERT_EQ(trim->ncCurve.Evaluate(1e9, p, nullptr, nullptr), 1);  // clamped to the end
    EXPECT_NEAR(p[0], 0.5, 1e-3);
    EXPECT_NEAR(p[1], 1.0, 1e-3);
    EXPECT_NEAR(p[2], 0.5, 1e-3);
    // Up to date: an invalid curve is not looked at again.
    trim->mshKnots.Clear();
    EXPECT_EQ(s.UpdateTrimCurves(0.001), 1);
    EXPECT_EQ(s.UpdateTrimCurves(0.01), 0);
}

}  // namespace
