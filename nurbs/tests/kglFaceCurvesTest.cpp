// Iso-curves and samples of a kit face with a hole, curves as segments, descriptions to kit objects.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "kits/gs/IwFace.h"
#include "nurbs/kglFaceCurves.h"
#include "nurbs/kglLKLD_NurbsSurf.h"

namespace {

// Builds a planar rational B-spline. xyw holds one (x, y, w) triple per control point, and the
// number of points is knots.size() - degree - 1. For example, degree 1 with knots {0, 0, 1, 1}
// needs 2 points, so 6 doubles. The caller owns the returned curve.
IwBSplineCurve* Curve2d(ULONG degree, std::vector<double> knots, std::vector<double> xyw) {
    auto* c = new IwBSplineCurve(iwContext(), 2);
    EXPECT_EQ(c->SetExpert(2, degree, 0, 0, ULONG(knots.size()), knots.data(), 2, 3, xyw.data()),
              IW_SUCCESS);
    return c;
}

// The planar unit square (u, v) -> (u, v, 0) with a centred hole of radius 0.25.
std::unique_ptr<IwFace> HoledSquare() {
    // The poles are added with i as the outer loop, so the order is (0,0), (0,1), (1,0), (1,1).
    IwTA<IwPoint3d> poles;
    for (int i = 0; i < 2; i++)
        for (int j = 0; j < 2; j++) poles.Add({double(i), double(j), 0});
    // Multiplicity 2 at each of the values 0 and 1 gives the knots {0, 0, 1, 1} in both
    // directions, so the degree-1 surface maps (u, v) straight onto (u, v, 0).
    IwTA<ULONG> mults;
    mults.Add(2);
    mults.Add(2);
    IwTA<double> values;
    values.Add(0);
    values.Add(1);
    IwBSplineSurface* surface = nullptr;
    EXPECT_EQ(IwBSplineSurface::CreateCanonical(iwContext(), 1, 1, poles, 0, mults, mults, values,
                                                values, 0, nullptr, IwExtent2d(), surface),
              IW_SUCCESS);
    IwTA<IwCurve*> curves;
    // The first corner is repeated at the end so that side k can run from corners[k] to corners[k
    // + 1]. The four sides then close the outer square.
    const double corners[5][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
    for (int k = 0; k < 4; k++)
        curves.Add(Curve2d(1, {0, 0, 1, 1},
                           {corners[k][0], corners[k][1], 1, corners[k + 1][0], corners[k + 1][1], 1}));
    // The circle is four quadratic quarter arcs, joined by the knots doubled at 0.25, 0.5 and
    // 0.75. It has 9 control points for 12 knots, centred at (0.5, 0.5) with radius 0.25. Each
    // corner control point carries the weight sqrt(0.5).
    double r = std::sqrt(0.5);
    curves.Add(Curve2d(2, {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1},
                       {0.75, 0.5, 1, 0.75, 0.75, r, 0.5, 0.75, 1, 0.25, 0.75, r, 0.25, 0.5, 1,
                        0.25, 0.25, r, 0.5, 0.25, 1, 0.75, 0.25, r, 0.75, 0.5, 1}));
    // The sizes split the curve array into loops: the first 4 curves are the outer square, and the
    // fifth curve alone is the hole.
    IwTA<ULONG> sizes;
    sizes.Add(4);
    sizes.Add(1);
    IwFace* face = nullptr;
    EXPECT_EQ(IwFace::CreateFromSurface(iwContext(), surface, curves, sizes, face), IW_SUCCESS);
    for (ULONG i = 0; i < curves.GetSize(); i++) delete curves[i];
    return std::unique_ptr<IwFace>(face);
}

// Frees every curve but leaves the stale pointers in the array.
void DeleteAll(IwTA<IwCurve*>& curves) {
    for (ULONG i = 0; i < curves.GetSize(); i++) delete curves[i];
}

// A count of 3 samples the parameters 0, 0.5 and 1 in each direction. The point at index i * 3 + j
// has x from i, so u is the outer index. The centre (0.5, 0.5) lies in the hole and is still
// sampled, so the grid does not follow the trim.
TEST(kglFaceCurves, GridOfNinePointsWithUOuter) {
    auto face = HoledSquare();
    ASSERT_TRUE(face);
    kglFastMesh<kglVector4> pts;
    ASSERT_EQ(kglSampleFaceGrid(face.get(), 3, &pts), 1);
    ASSERT_EQ(pts.GetCount(), 9u);
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) {
            const kglVector4& p = pts[i * 3 + j];
            EXPECT_NEAR(p.x, i * 0.5, 1e-12);
            EXPECT_NEAR(p.y, j * 0.5, 1e-12);
            EXPECT_EQ(p.w, 1.0);
        }
}

// The iso-line u = 0.5 crosses the hole, which spans y from 0.25 to 0.75. It therefore comes back
// as the pieces y 0..0.25 and y 0.75..1.
TEST(kglFaceCurves, MiddleIsoLineComesInTwoPiecesEndingOnTheHole) {
    auto face = HoledSquare();
    ASSERT_TRUE(face);
    IwTA<IwCurve*> out;
    ASSERT_EQ(kglFaceWireCurves(face.get(), 3, out), 1);
    std::vector<std::pair<double, double>> pieces;  // y ranges of the curves on x = 0.5
    for (ULONG i = 0; i < out.GetSize(); i++) {
        IwExtent1d e = out[i]->GetNaturalInterval();
        IwPoint3d a, b, m;
        out[i]->EvaluatePoint(e.min, a);
        out[i]->EvaluatePoint(e.max, b);
        out[i]->EvaluatePoint(0.5 * (e.min + e.max), m);
        // A curve counts as lying on x = 0.5 only if both of its ends and its midpoint are there.
        // Iso-lines in the other direction are filtered out this way.
        if (std::fabs(a.x - 0.5) < 1e-9 && std::fabs(b.x - 0.5) < 1e-9 && std::fabs(m.x - 0.5) < 1e-9)
            pieces.push_back(std::minmax(a.y, b.y));
    }
    DeleteAll(out);
    ASSERT_EQ(pieces.size(), 2u);
    // Sorting by lower end makes the check independent of the order in which the pieces are
    // returned.
    std::sort(pieces.begin(), pieces.end());
    EXPECT_NEAR(pieces[0].first, 0, 1e-6);
    EXPECT_NEAR(pieces[0].second, 0.25, 1e-6);
    EXPECT_NEAR(pieces[1].first, 0.75, 1e-6);
    EXPECT_NEAR(pieces[1].second, 1, 1e-6);
}

// Counts of 1, 0 and -3 all answer 0. The same outputs are reused across all three calls, so they
// are still empty at the end only if no call appended anything.
TEST(kglFaceCurves, CountsBelowTwoAnswerZero) {
    auto face = HoledSquare();
    IwTA<IwCurve*> out;
    kglFastMesh<kglVector4> pts;
    for (int count : {1, 0, -3}) {
        EXPECT_EQ(kglFaceWireCurves(face.get(), count, out), 0);
        EXPECT_EQ(kglSampleFaceGrid(face.get(), count, &pts), 0);
    }
    EXPECT_EQ(out.GetSize(), 0u);
    EXPECT_EQ(pts.GetCount(), 0u);
}

// The loops come back in the order the face was built: the four sides first, then the circle.
TEST(kglFaceCurves, TrimBoundaryInParameterSpaceRunsRoundBothLoops) {
    auto face = HoledSquare();
    IwTA<ULONG> sizes;
    IwTA<IwCurve*> curves;
    ASSERT_EQ(face->CreateOrientedTrimBoundary(iwContext(), 1, 1, sizes, curves), IW_SUCCESS);
    ASSERT_EQ(sizes.GetSize(), 2u);
    EXPECT_EQ(sizes[0], 4u);
    EXPECT_EQ(sizes[1], 1u);
    IwExtent2d domain;
    ASSERT_EQ(face->CalculateUVDomainFromTrimCurves(domain), IW_SUCCESS);
    EXPECT_NEAR(domain.min.x, 0, 1e-9);
    EXPECT_NEAR(domain.max.y, 1, 1e-9);
    // Each loop closes end to start.
    ULONG first = 0;
    for (ULONG k = 0; k < 2; k++) {
        for (ULONG i = 0; i < sizes[k]; i++) {
            IwCurve* c = curves[first + i];
            // The modulo wraps the last curve of a loop back to its first. The circle's loop has
            // size 1, so the circle is compared with itself and must end where it starts.
            IwCurve* next = curves[first + (i + 1) % sizes[k]];
            IwPoint3d end, start;
            c->EvaluatePoint(c->GetNaturalInterval().max, end);
            next->EvaluatePoint(next->GetNaturalInterval().min, start);
            EXPECT_NEAR(end.x, start.x, 1e-7);
            EXPECT_NEAR(end.y, start.y, 1e-7);
        }
        first += sizes[k];
    }
    DeleteAll(curves);
}

TEST(kglFaceCurves, CurvesBecomeSegmentsOnTheCurve) {
    auto face = HoledSquare();
    IwTA<ULONG> sizes;
    IwTA<IwCurve*> boundary, segments;
    ASSERT_EQ(face->CreateOrientedTrimBoundary(iwContext(), 0, 0, sizes, boundary), IW_SUCCESS);
    IwTA<IwCurve*> circle;
    // boundary[4] is the circle, the fifth curve after the four sides.
    circle.Add(boundary[4]);
    ASSERT_EQ(kglCurvesToLineSegments(circle, segments), 1);
    EXPECT_GE(segments.GetSize(), 7u);
    double length = 0;
    for (ULONG i = 0; i < segments.GetSize(); i++) {
        IwExtent1d e = segments[i]->GetNaturalInterval();
        IwPoint3d a, b;
        segments[i]->EvaluatePoint(e.min, a);
        segments[i]->EvaluatePoint(e.max, b);
        // Only segment starts are checked to lie on the circle. The ends are checked as the next
        // segment's start.
        EXPECT_NEAR(std::hypot(a.x - 0.5, a.y - 0.5), 0.25, 1e-6);
        length += std::hypot(b.x - a.x, b.y - a.y);
    }
    // The chord lengths must add up to the circumference, 2π · 0.25 ≈ 1.571, within 0.05.
    EXPECT_NEAR(length, 2 * M_PI * 0.25, 0.05);
    DeleteAll(boundary);
    DeleteAll(segments);
}

// An order-2 curve on knots {0, 0, 1, 1} is the straight segment between its two points. At
// parameter 1 it gives the second point, so z is 3.
TEST(kglFaceCurves, DescriptionsBecomeKitObjects) {
    kglLKLD_NurbsCurveDesc curve;
    curve.mshPoints.Append({0, 0, 0, 1});
    curve.mshPoints.Append({1, 2, 3, 1});
    curve.mshKnots.SetFrom(std::vector<double>{0, 0, 1, 1}.data(), 4);
    curve.nOrder = 2;
    IwBSplineCurve* c = nullptr;
    ASSERT_EQ(kglCurveDescToIwCurve(&curve, &c), 1);
    IwPoint3d p;
    c->EvaluatePoint(1, p);
    EXPECT_EQ(p.z, 3);
    delete c;

    kglLKLD_NurbsSurfDesc surf;
    // The 3 x 2 net is stored with u varying fastest. Its x runs over 0, 1, 2 along u, and its y
    // over 0, 1 along v.
    for (int j = 0; j < 2; j++)
        for (int i = 0; i < 3; i++) surf.mshPoints.Append({double(i), double(j), 0, 1});
    surf.mshKnotsU.SetFrom(std::vector<double>{0, 0, 0, 1, 1, 1}.data(), 6);
    surf.mshKnotsV.SetFrom(std::vector<double>{0, 0, 1, 1}.data(), 4);
    surf.nOrderU = 3;
    surf.nOrderV = 2;
    surf.nPointsU = 3;
    surf.nPointsV = 2;
    IwBSplineSurface* s = nullptr;
    ASSERT_EQ(kglSurfDescToIwSurface(&surf, &s), 1);
    // With v = 1 and u = 0.5, the quadratic in u through x = 0, 1, 2 gives x = 1, and the linear v
    // gives y = 1.
    s->EvaluatePoint(IwPoint2d(1, 0.5), p);  // (v, u)
    EXPECT_NEAR(p.x, 1, 1e-12);
    EXPECT_NEAR(p.y, 1, 1e-12);
    delete s;
    // Without V knots the description can no longer be converted, so the answer is 0.
    surf.mshKnotsV.Clear();
    EXPECT_EQ(kglSurfDescToIwSurface(&surf, &s), 0);
}

}  // namespace
