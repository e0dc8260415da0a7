// The geometry kit's curves and surfaces: building from data, records, evaluation, trims,
// approximations, tessellation and the linear solver.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "kits/gs/IwMatrix.h"
#include "kits/gs/IwSurface.h"

namespace {

// The quarter circle from (1, 0) to (0, 1) as a rational quadratic.
std::unique_ptr<IwBSplineCurve> QuarterCircle() {
    auto c = std::make_unique<IwBSplineCurve>(iwContext(), 3);
    double r = std::sqrt(0.5);
    // Four numbers per pole (x, y, z, weight): the corner pole (1, 1, 0) has weight √½, which
    // makes the rational quadratic a quarter circle.
    const double knots[] = {0, 0, 0, 1, 1, 1}, pts[] = {1, 0, 0, 1, 1, 1, 0, r, 0, 1, 0, 1};
    EXPECT_EQ(c->SetExpert(3, 2, 0, 0, 6, knots, 2, 4, pts), IW_SUCCESS);
    return c;
}

// Each call changes one thing in a valid quarter-circle input: knots that fall (1 then 0.5), knots
// all equal, the argument after the knots set to 1 instead of 2, a negative weight, and a NaN
// coordinate; none of them leaves a record behind.
TEST(IwBSplineCurve, BadDataIsRefused) {
    IwBSplineCurve c(iwContext(), 3);
    const double pts[] = {0, 0, 0, 1, 1, 0, 0, 1, 2, 0, 0, 1};
    const double falling[] = {0, 0, 1, 0.5, 1, 1};
    EXPECT_EQ(c.SetExpert(3, 2, 0, 0, 6, falling, 2, 4, pts), IW_ERR_BAD_DATA);
    const double flat[] = {1, 1, 1, 1, 1, 1};
    EXPECT_EQ(c.SetExpert(3, 2, 0, 0, 6, flat, 2, 4, pts), IW_ERR_BAD_DATA);
    const double knots[] = {0, 0, 0, 1, 1, 1};
    EXPECT_EQ(c.SetExpert(3, 2, 0, 0, 6, knots, 1, 4, pts), IW_ERR_BAD_DATA);
    const double negative[] = {0, 0, 0, 1, 1, 0, 0, -1, 2, 0, 0, 1};
    EXPECT_EQ(c.SetExpert(3, 2, 0, 0, 6, knots, 2, 4, negative), IW_ERR_BAD_DATA);
    const double nan[] = {0, 0, 0, 1, NAN, 0, 0, 1, 2, 0, 0, 1};
    EXPECT_EQ(c.SetExpert(3, 2, 0, 0, 6, knots, 2, 4, nan), IW_ERR_BAD_DATA);
    EXPECT_EQ(c.GetGwNurbPointer(), nullptr);
    IwPoint3d p;
    EXPECT_NE(c.EvaluatePoint(0.5, p), IW_SUCCESS);
}

TEST(IwBSplineCurve, RecordHoldsHomogeneousPoints) {
    auto c = QuarterCircle();
    const gwNLib::curve* rec = c->GetGwNurbPointer();
    ASSERT_NE(rec, nullptr);
    // For 3 poles of degree 2 with 6 knots this balance holds whether the record counts or indexes
    // them.
    EXPECT_EQ(rec->pol->n + rec->p + 1, rec->knt->m);
    // The record stores weighted coordinates: the corner's x = 1 times weight √½ gives √½.
    EXPECT_NEAR(rec->pol->Pw[1].x, std::sqrt(0.5), 1e-15);
    EXPECT_NEAR(rec->pol->Pw[1].w, std::sqrt(0.5), 1e-15);
    EXPECT_TRUE(c->IsRational());
    IwBSplineCurve* line = nullptr;
    ASSERT_EQ(IwBSplineCurve::CreateLineSegment(iwContext(), 3, {0, 0, 0}, {1, 1, 1}, nullptr, line),
              IW_SUCCESS);
    std::unique_ptr<IwBSplineCurve> owned(line);
    // A segment made without weights gets NL_W0 as its weight and is not rational.
    EXPECT_EQ(line->GetGwNurbPointer()->pol->Pw[0].w, gwNLib::NL_W0);
    EXPECT_FALSE(line->IsRational());
    EXPECT_TRUE(line->IsKindOf(IwCurve_TYPE));
    EXPECT_FALSE(line->IsKindOf(IwBSplineSurface_TYPE));
}

TEST(IwBSplineCurve, LengthTessellationAndApproximationOfACircle) {
    auto c = QuarterCircle();
    IwExtent1d e = c->GetNaturalInterval();
    double length = 0;
    ASSERT_EQ(c->ApproximateLength(e, 5, length), IW_SUCCESS);
    // The exact length of the arc is π/2.
    EXPECT_NEAR(length, M_PI / 2, 1e-4);
    IwTA<IwPoint3d> pts;
    IwTA<double> params;
    ASSERT_EQ(c->TessellateByBisection(e, 1e-3, 0, 0, &pts, &params), IW_SUCCESS);
    EXPECT_GT(pts.GetSize(), 5u);
    for (ULONG i = 1; i < params.GetSize(); i++) EXPECT_GT(params[i], params[i - 1]);
    for (ULONG i = 0; i + 1 < pts.GetSize(); i++) {
        // The chord's middle lies within the tolerance of the circle.
        double mx = 0.5 * (pts[i].x + pts[i + 1].x), my = 0.5 * (pts[i].y + pts[i + 1].y);
        // A chord's middle falls inside the circle, so 1 − |m| is its sag; 1.5e-3 leaves room over
        // the 1e-3 tolerance.
        EXPECT_LT(1 - std::hypot(mx, my), 1.5e-3);
    }
    IwBSplineCurve* approx = nullptr;
    // The non-rational approximation is checked at 21 parameters from 0 to 1 for radius 1 within
    // 1e-6.
    ASSERT_EQ(c->ApproximateRationalCurve(iwContext(), 1e-6, approx), IW_SUCCESS);
    std::unique_ptr<IwBSplineCurve> owned(approx);
    EXPECT_FALSE(approx->IsRational());
    for (int i = 0; i <= 20; i++) {
        IwPoint3d p;
        approx->EvaluatePoint(i / 20.0, p);
        EXPECT_NEAR(std::hypot(p.x, p.y), 1, 1e-6);
    }
}

TEST(IwBSplineCurve, TrimKeepsTheGeometryOfTheInterval) {
    auto c = QuarterCircle();
    IwPoint3d before, after;
    c->EvaluatePoint(0.6, before);
    // Trimming keeps the parameterization: 0.6 gives the same point before and after, and the
    // interval becomes [0.25, 0.75] rather than being rescaled; an interval outside the domain is
    // out of range.
    ASSERT_EQ(c->Trim(IwExtent1d(0.25, 0.75)), IW_SUCCESS);
    IwExtent1d e = c->GetNaturalInterval();
    EXPECT_NEAR(e.min, 0.25, 1e-12);
    EXPECT_NEAR(e.max, 0.75, 1e-12);
    c->EvaluatePoint(0.6, after);
    EXPECT_NEAR(after.x, before.x, 1e-12);
    EXPECT_NEAR(after.y, before.y, 1e-12);
    EXPECT_EQ(c->Trim(IwExtent1d(5, 6)), IW_ERR_OUT_OF_RANGE);
}

TEST(IwBSplineSurface, CanonicalDataWithADomainIsCutToIt) {
    IwTA<IwPoint3d> poles;
    // Poles run with i outer and z = i·j; degree 2 with end multiplicities 3 over [0, 1] needs 3 ×
    // 3 of them, so the tenth pole added below is refused and the output stays null.
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) poles.Add({double(i), double(j), double(i * j)});
    IwTA<ULONG> mults;
    mults.Add(3);
    mults.Add(3);
    IwTA<double> values;
    values.Add(0);
    values.Add(1);
    IwBSplineSurface* whole = nullptr;
    IwBSplineSurface* part = nullptr;
    ASSERT_EQ(IwBSplineSurface::CreateCanonical(iwContext(), 2, 2, poles, 0, mults, mults, values,
                                                values, 0, nullptr, IwExtent2d(), whole),
              IW_SUCCESS);
    // The domain is given as min u, min v, max u, max v: 0.2, 0.1, 0.7, 0.9.
    ASSERT_EQ(IwBSplineSurface::CreateCanonical(iwContext(), 2, 2, poles, 0, mults, mults, values,
                                                values, 0, nullptr, IwExtent2d(0.2, 0.1, 0.7, 0.9), part),
              IW_SUCCESS);
    std::unique_ptr<IwBSplineSurface> a(whole), b(part);
    IwExtent2d d = part->GetNaturalUVDomain();
    EXPECT_NEAR(d.min.x, 0.2, 1e-12);
    EXPECT_NEAR(d.max.y, 0.9, 1e-12);
    IwPoint3d p, q;
    whole->EvaluatePoint({0.5, 0.5}, p);
    part->EvaluatePoint({0.5, 0.5}, q);
    // Cutting to the domain keeps parameters, so (0.5, 0.5) gives the same point on both; there z
    // = (Σ B_i·i)(Σ B_j·j) = 2u·2v = 1.
    EXPECT_NEAR(p.z, q.z, 1e-12);
    IwCurve* iso = nullptr;
    // The iso curve at 0.5 in direction 0 passes through the surface point at its parameter 0.5,
    // so it keeps the surface's other parameter; 2.0 lies outside [0, 1].
    ASSERT_EQ(whole->CreateIsoParametricCurve(iwContext(), 0, 0.5, 1e-3, iso), IW_SUCCESS);
    std::unique_ptr<IwCurve> owned(iso);
    iso->EvaluatePoint(0.5, q);
    EXPECT_NEAR(q.z, p.z, 1e-12);
    EXPECT_EQ(whole->CreateIsoParametricCurve(iwContext(), 1, 2.0, 1e-3, iso), IW_ERR_OUT_OF_RANGE);
    poles.Add({0, 0, 0});  // one pole too many
    IwBSplineSurface* bad = nullptr;
    EXPECT_EQ(IwBSplineSurface::CreateCanonical(iwContext(), 2, 2, poles, 0, mults, mults, values,
                                                values, 0, nullptr, IwExtent2d(), bad),
              IW_ERR_BAD_DATA);
    EXPECT_EQ(bad, nullptr);
}

TEST(IwMatrix, SolvesAndRefusesSingularSystems) {
    IwMatrix m(2, 2);
    m(0, 0) = 2;
    m(0, 1) = 1;
    m(1, 0) = 1;
    m(1, 1) = 3;
    IwTA<double> b, x;
    b.Add(3);
    b.Add(5);
    ASSERT_EQ(m.SolveLinearSystem(b, x), IW_SUCCESS);
    // 2x + y = 3 and x + 3y = 5 have determinant 5: x = (9 − 5)/5 = 0.8, y = (10 − 3)/5 = 1.4;
    // then equal rows (2, 1) make the system singular.
    EXPECT_NEAR(x[0], 0.8, 1e-14);
    EXPECT_NEAR(x[1], 1.4, 1e-14);
    m(1, 0) = 2;
    m(1, 1) = 1;
    EXPECT_NE(m.SolveLinearSystem(b, x), IW_SUCCESS);
}

TEST(IwBSplineCurve, EditParameterizationMapsTheKnotsAndKeepsABorrowedRecord) {
    auto c = QuarterCircle();
    IwPoint3d before, after;
    ASSERT_EQ(c->EvaluatePoint(0.25, before), IW_SUCCESS);
    // Mapping [0, 1] linearly onto [2, 6] sends 0.25 to 2 + 4·0.25 = 3, where the same point is
    // found; an empty target interval is refused.
    ASSERT_EQ(c->EditParameterization({2, 6}), IW_SUCCESS);
    EXPECT_EQ(c->GetNaturalInterval().min, 2);
    EXPECT_EQ(c->GetNaturalInterval().max, 6);
    ASSERT_EQ(c->EvaluatePoint(3, after), IW_SUCCESS);
    EXPECT_NEAR(after.x, before.x, 1e-12);
    EXPECT_NEAR(after.y, before.y, 1e-12);
    EXPECT_EQ(c->EditParameterization({1, 1}), IW_ERR_BAD_EXTENT);

    // A curve built on c's record that changes its own parameterization leaves c at [2, 6].
    IwBSplineCurve borrowing(iwContext(), c->GetGwNurbPointer(), 3);
    ASSERT_EQ(borrowing.EditParameterization({0, 1}), IW_SUCCESS);
    EXPECT_EQ(borrowing.GetNaturalInterval().max, 1);
    EXPECT_EQ(c->GetNaturalInterval().max, 6);
}

}  // namespace
