// Surface queries of the kit (nearest points, line crossings, tangent-plane drops, projection
// and drop of curves, domain sides, boxes), knot ratings, extents and composite curves.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "kits/gs/IwSurface.h"

namespace {

// A surface of degree (du, dv) from rows of poles (first direction outer) over [0, 1]^2 with
// inner knots given per direction.
std::unique_ptr<IwBSplineSurface> Surface(ULONG du, ULONG dv, std::vector<IwPoint3d> poles,
                                          std::vector<double> uInner = {},
                                          std::vector<double> vInner = {}) {
    // Ends get multiplicity d + 1 and inner knots 1: d = 1 with inner {0.5} gives knots 0, 0.5, 1
    // with multiplicities 2, 1, 2, as GetKnots reports below.
    auto knots = [](ULONG d, const std::vector<double>& inner, IwTA<double>& k, IwTA<ULONG>& m) {
        k.Add(0);
        m.Add(d + 1);
        for (double x : inner) k.Add(x), m.Add(1);
        k.Add(1);
        m.Add(d + 1);
    };
    IwTA<double> uk, vk;
    IwTA<ULONG> um, vm;
    knots(du, uInner, uk, um);
    knots(dv, vInner, vk, vm);
    IwTA<IwPoint3d> p;
    // The pole count must be (du + 1 + inner u knots) × (dv + 1 + inner v knots), in the row order
    // the caller gives.
    for (const auto& q : poles) p.Add(q);
    IwBSplineSurface* s = nullptr;
    EXPECT_EQ(IwBSplineSurface::CreateCanonical(iwContext(), du, dv, p, 0, um, vm, uk, vk, 0,
                                                nullptr, IwExtent2d(), s),
              IW_SUCCESS);
    return std::unique_ptr<IwBSplineSurface>(s);
}

// The unit plane x = u, y = v, z = 0.
std::unique_ptr<IwBSplineSurface> Plane() {
    // With u outer, the poles (0,0), (0,1), (1,0), (1,1) make x = u and y = v.
    return Surface(1, 1, {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}});
}

// The dome: biquadratic, x = 2u - 1, y = 2v - 1, middle control point at height 2.
std::unique_ptr<IwBSplineSurface> Dome() {
    std::vector<IwPoint3d> p;
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) p.push_back({i - 1.0, j - 1.0, i == 1 && j == 1 ? 2.0 : 0.0});
    return Surface(2, 2, p);
}

std::unique_ptr<IwBSplineCurve> Polyline(std::vector<IwPoint3d> pts, ULONG dim = 3) {
    // Degree 1 with doubled end knots puts point i at parameter i; for example 3 points give knots
    // 0, 0, 1, 2, 2 over [0, 2].
    std::vector<double> knots{0}, flat;
    for (size_t i = 0; i < pts.size(); i++) knots.push_back(double(i));
    knots.push_back(double(pts.size() - 1));
    for (const auto& p : pts) {
        // Each point is written as x, y, z (z dropped for dimension 2) and weight 1, so the stride
        // is dim + 1.
        flat.insert(flat.end(), {p.x, p.y});
        if (dim == 3) flat.push_back(p.z);
        flat.push_back(1);
    }
    auto c = std::make_unique<IwBSplineCurve>(iwContext(), dim);
    EXPECT_EQ(c->SetExpert(dim, 1, 0, 0, ULONG(knots.size()), knots.data(),
                           IwBSplineCurve::IW_POINTS_EUCLIDEAN_WEIGHTED, dim + 1, flat.data()),
              IW_SUCCESS);
    return c;
}

// The output curves belong to the caller; this deletes them and empties the list.
void DeleteAll(IwTA<IwCurve*>& list) {
    for (ULONG i = 0; i < list.GetSize(); i++) delete list[i];
    list.RemoveAll();
}

TEST(IwSurfaceQuery, NearestPointsOfTheDomeInsideAndOnTheBorder) {
    auto dome = Dome();
    IwExtent2d d = dome->GetNaturalUVDomain();
    struct Case {
        IwPoint3d point;
        double u, v, dist;
    } cases[] = {{{0, 0, 3}, 0.5, 0.5, 2.5}, {{2, 0, 0}, 1, 0.5, 1}, {{-3, -3, 0}, 0, 0, std::sqrt(8.0)}};
    for (const Case& c : cases) {
        IwSolutionArray s;
        ASSERT_EQ(dome->GlobalPointSolve(d, IW_SO_MINIMIZE, c.point, 1e-9, nullptr, 0, s), IW_SUCCESS);
        ASSERT_EQ(s.GetSize(), 1u);
        EXPECT_NEAR(s[0].uv.x, c.u, 1e-7);
        EXPECT_NEAR(s[0].uv.y, c.v, 1e-7);
        EXPECT_NEAR(s[0].distance, c.dist, 1e-7);
    }
    IwSolutionArray none;
    double limit = 2;
    // With a limit of 2, the nearest point, 2.5 away, is left out and nothing is returned.
    ASSERT_EQ(dome->GlobalPointSolve(d, IW_SO_MINIMIZE, {0, 0, 3}, 1e-9, &limit, 0, none), IW_SUCCESS);
    EXPECT_EQ(none.GetSize(), 0u);

    IwSolution local;
    bool found = false;
    // Started from (0.4, 0.6), the local solve reaches the apex.
    ASSERT_EQ(dome->LocalPointSolve(d, IW_SO_MINIMIZE, {0, 0, 3}, {0.4, 0.6}, local, found), IW_SUCCESS);
    ASSERT_TRUE(found);
    EXPECT_NEAR(local.uv.x, 0.5, 1e-7);
    EXPECT_NEAR(local.distance, 2.5, 1e-7);
}

TEST(IwSurfaceQuery, LineCrossingsAndTangentPlaneDrops) {
    auto plane = Plane();
    IwExtent2d d = plane->GetNaturalUVDomain();
    IwSolutionArray s;
    // The line falls from z = 5 by 2 per step, so it reaches z = 0 after 5/2 = 2.5 steps.
    ASSERT_EQ(plane->GlobalLineIntersect(d, {0.3, 0.4, 5}, {0, 0, -2}, nullptr, 1, 1e-9, s), IW_SUCCESS);
    ASSERT_EQ(s.GetSize(), 1u);
    EXPECT_NEAR(s[0].param, 2.5, 1e-9);  // in steps of the given direction
    EXPECT_NEAR(s[0].uv.x, 0.3, 1e-9);
    EXPECT_NEAR(s[0].uv.y, 0.4, 1e-9);
    // x = 1.3 lies off the plane's domain.
    ASSERT_EQ(plane->GlobalLineIntersect(d, {1.3, 0.4, 5}, {0, 0, -1}, nullptr, 1, 1e-9, s), IW_SUCCESS);
    EXPECT_EQ(s.GetSize(), 0u);
    // Only parameters up to 0 count, the part above the start, and the crossing at 5 lies outside
    // them.
    IwExtent1d behind(-10, 0);
    ASSERT_EQ(plane->GlobalLineIntersect(d, {0.3, 0.4, 5}, {0, 0, -1}, &behind, 1, 1e-9, s), IW_SUCCESS);
    EXPECT_EQ(s.GetSize(), 0u);

    auto dome = Dome();
    IwPoint3d at;
    ASSERT_EQ(dome->EvaluatePoint({0.3, 0.6}, at), IW_SUCCESS);
    IwPoint2d back;
    // Dropping the surface's own point at (0.3, 0.6) onto its tangent plane there gives back (0.3,
    // 0.6).
    ASSERT_EQ(dome->DropPointsToTangentPlane({0.3, 0.6}, 1, 1, 1, &at, &back), IW_SUCCESS);
    EXPECT_NEAR(back.x, 0.3, 1e-12);
    EXPECT_NEAR(back.y, 0.6, 1e-12);
}

TEST(IwSurfaceQuery, ParallelProjectionKeepsTheCurvesRunningDirection) {
    auto plane = Plane();
    IwExtent2d d = plane->GetNaturalUVDomain();
    for (bool backwards : {false, true}) {
        // The line runs from x = −1 to 2 at height 1 over y = 0.5; only x in [0, 1] lies over the
        // plane, so one piece results whose parameter side starts at x = 0, or at x = 1 when the
        // line is reversed.
        IwPoint3d a{-1, 0.5, 1}, b{2, 0.5, 1};
        auto line = backwards ? Polyline({b, a}) : Polyline({a, b});
        IwTA<IwCurve*> space, uv;
        ASSERT_EQ(plane->CreateParallelProjectionCurves(iwContext(), d, *line, {0, 0, -1}, nullptr,
                                                        nullptr, nullptr, &space, &uv),
                  IW_SUCCESS);
        ASSERT_EQ(space.GetSize(), 1u);
        ASSERT_EQ(uv.GetSize(), 1u);
        IwPoint3d s0, s1;
        IwExtent1d t = uv[0]->GetNaturalInterval();
        uv[0]->EvaluatePoint(t.min, s0);
        uv[0]->EvaluatePoint(t.max, s1);
        EXPECT_NEAR(s0.x, backwards ? 1 : 0, 1e-7);
        EXPECT_NEAR(s1.x, backwards ? 0 : 1, 1e-7);
        EXPECT_NEAR(s0.y, 0.5, 1e-7);
        t = space[0]->GetNaturalInterval();
        space[0]->EvaluatePoint(t.min, s0);
        // The space piece lies on the plane, at z = 0.
        EXPECT_NEAR(s0.z, 0, 1e-7);
        DeleteAll(space);
        DeleteAll(uv);
    }
}

TEST(IwSurfaceQuery, DropCurveMovesAlongTheNormals) {
    auto plane = Plane();
    auto line = Polyline({{0.2, 0.5, 1}, {0.8, 0.5, 1}});
    IwTA<IwCurve*> out;
    double moved = -1, achieved = -1;
    ASSERT_EQ(plane->DropCurve(iwContext(), plane->GetNaturalUVDomain(), *line,
                               line->GetNaturalInterval(), 1e-6, moved, achieved, out),
              IW_SUCCESS);
    ASSERT_EQ(out.GetSize(), 1u);
    // The line lies 1 above the plane, so each point moves by 1 along the normal and its end lands
    // at (0.8, 0.5, 0).
    EXPECT_NEAR(moved, 1, 1e-9);
    IwPoint3d p;
    out[0]->EvaluatePoint(out[0]->GetNaturalInterval().max, p);
    EXPECT_NEAR(p.x, 0.8, 1e-7);
    EXPECT_NEAR(p.z, 0, 1e-9);
    DeleteAll(out);
}

TEST(IwSurfaceQuery, NaturalTrimCurvesRunCounterClockwise) {
    auto dome = Dome();
    IwTA<IwCurve*> space, uv;
    IwTA<IwOrTy> orient;
    ASSERT_EQ(dome->CreateNaturalTrimCurves(iwContext(), dome->GetNaturalUVDomain(), 0, 1, space, uv, orient),
              IW_SUCCESS);
    ASSERT_EQ(space.GetSize(), 4u);
    ASSERT_EQ(uv.GetSize(), 4u);
    ASSERT_EQ(orient.GetSize(), 4u);
    // The sides start at the corners in counter-clockwise order, each with orientation IW_OT_SAME.
    const IwPoint2d starts[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (ULONG k = 0; k < 4; k++) {
        EXPECT_EQ(orient[k], IW_OT_SAME);
        IwPoint3d p, q, r;
        IwExtent1d t = uv[k]->GetNaturalInterval();
        uv[k]->EvaluatePoint(t.min, p);
        EXPECT_NEAR(p.x, starts[k].x, 1e-12);
        EXPECT_NEAR(p.y, starts[k].y, 1e-12);
        // Each space side starts where its parameter side does, and ends where the next begins.
        space[k]->EvaluatePoint(space[k]->GetNaturalInterval().min, q);
        dome->EvaluatePoint({p.x, p.y}, r);
        EXPECT_NEAR(q.x, r.x, 1e-12);
        EXPECT_NEAR(q.y, r.y, 1e-12);
        // The space side also starts at the same parameter as its parameter side.
        EXPECT_TRUE(space[k]->GetNaturalInterval().min == t.min);
    }
    DeleteAll(space);
    DeleteAll(uv);
}

TEST(IwSurfaceQuery, BoxesAndExtents) {
    auto dome = Dome();
    IwExtent3d box;
    ASSERT_EQ(dome->CalculateBoundingBox(dome->GetNaturalUVDomain(), box), IW_SUCCESS);
    // x and y reach ±1; the height is only checked to lie between the true top 0.5 and the control
    // peak 2.
    EXPECT_NEAR(box.min.x, -1, 1e-9);
    EXPECT_NEAR(box.max.y, 1, 1e-9);
    EXPECT_GE(box.max.z, 0.5 - 1e-9);
    EXPECT_LE(box.max.z, 2 + 1e-9);
    IwExtent3d a({0, 0, 0}, {1, 1, 1}), b({2, 0, 0}, {3, 1, 1});
    // The farthest corners (0, 0, 0) and (3, 1, 1) are √(9 + 1 + 1) = √11 apart; against itself
    // the box gives its diagonal √3; a union with a default extent leaves a as it was.
    EXPECT_NEAR(a.MaximumDistance(b), std::sqrt(11.0), 1e-15);
    EXPECT_NEAR(a.MaximumDistance(a), std::sqrt(3.0), 1e-15);
    EXPECT_EQ(a.Union(IwExtent3d()).max.x, 1);
    EXPECT_EQ(a.Union(b).max.x, 3);
    IwVector3d v(3, 0, 4);
    ASSERT_EQ(v.Unitize(), IW_SUCCESS);
    // (3, 0, 4) has length 5, so z becomes 4/5 = 0.8; the zero vector cannot be unitized.
    EXPECT_NEAR(v.z, 0.8, 1e-15);
    IwVector3d zero;
    EXPECT_NE(zero.Unitize(), IW_SUCCESS);

    ULONG nu = 0, nv = 0;
    ASSERT_EQ(dome->GetNumberControlPoints(nu, nv), IW_SUCCESS);
    EXPECT_EQ(nu, 3u);
    // Trimming to u in [0.5, 1] keeps parameters: the apex is still at (0.5, 0.5) with height 0.5.
    ASSERT_EQ(dome->TrimWithDomain({0.5, 0, 1, 1}), IW_SUCCESS);
    EXPECT_EQ(dome->GetNaturalUVDomain().min.x, 0.5);
    IwPoint3d top;
    dome->EvaluatePoint({0.5, 0.5}, top);
    EXPECT_NEAR(top.z, 0.5, 1e-12);
}

TEST(IwSurfaceQuery, KnotRatings) {
    // A right-angle polyline corner, a straight polyline knot (tangents parallel, speeds differ),
    // one at even speed, and a cubic's simple knot.
    auto corner = Polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    auto straight = Polyline({{0, 0, 0}, {1, 0, 0}, {3, 0, 0}});
    auto even = Polyline({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    double k[9] = {0, 0, 0, 0, 0.5, 1, 1, 1, 1};
    double pts[20] = {0, 0, 0, 1, 1, 1, 0, 1, 2, 0, 0, 1, 3, 1, 0, 1, 4, 0, 1, 1};
    IwBSplineCurve cubic(iwContext(), 3);
    ASSERT_EQ(cubic.SetExpert(3, 3, 0, 0, 9, k, IwBSplineCurve::IW_POINTS_EUCLIDEAN_WEIGHTED, 4, pts), IW_SUCCESS);
    struct Case {
        const IwBSplineCurve* curve;
        int inner;
    } cases[] = {{corner.get(), IW_CONT_C0}, {straight.get(), IW_CONT_G1}, {even.get(), IW_CONT_BETTER},
                 {&cubic, IW_CONT_C2}};
    for (const Case& c : cases) {
        int lowest = -1;
        IwTA<int> r;
        ASSERT_EQ(c.curve->CalculateContinuities(lowest, r), IW_SUCCESS);
        // There is one rating per distinct knot, with both ends rated IW_CONT_NONE; the lowest
        // matches the inner rating, so the end ratings do not pull it down.
        ASSERT_EQ(r.GetSize(), 3u);
        EXPECT_EQ(r[0], IW_CONT_NONE);
        EXPECT_EQ(r[1], c.inner);
        EXPECT_EQ(r[2], IW_CONT_NONE);
        EXPECT_EQ(lowest, c.inner);
    }
    int lowest = -1;
    IwTA<int> r;
    auto line = Polyline({{0, 0, 0}, {1, 0, 0}});
    // A single segment has no inner knot, and its lowest rating is IW_CONT_BETTER.
    ASSERT_EQ(line->CalculateContinuities(lowest, r), IW_SUCCESS);
    EXPECT_EQ(lowest, IW_CONT_BETTER);

    // A surface folded along u = 0.5 and smooth in v.
    auto folded = Surface(1, 1, {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}, {1, 0, 1}, {1, 1, 1}}, {0.5});
    ASSERT_EQ(folded->CalculateContinuities(0, lowest, r), IW_SUCCESS);
    EXPECT_EQ(lowest, IW_CONT_C0);
    ASSERT_EQ(r.GetSize(), 3u);
    ASSERT_EQ(folded->CalculateContinuities(1, lowest, r), IW_SUCCESS);
    EXPECT_EQ(lowest, IW_CONT_BETTER);
    IwTA<double> knots;
    IwTA<ULONG> mults;
    ASSERT_EQ(folded->GetKnots(0, knots, mults), IW_SUCCESS);
    ASSERT_EQ(knots.GetSize(), 3u);
    EXPECT_EQ(knots[1], 0.5);
    EXPECT_EQ(mults[0], 2u);
}

TEST(IwSurfaceQuery, CurveShapeQueries) {
    auto closed = Polyline({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}});
    // The last point repeats the first, so the curve closes even at tolerance 0; over [0, 2] the
    // ends (0, 0, 0) and (1, 1, 0) are √2 apart, more than 0.5.
    EXPECT_TRUE(closed->IsClosed(closed->GetNaturalInterval(), 0.0));
    EXPECT_FALSE(closed->IsClosed({0, 2}, 0.5));
    EXPECT_FALSE(closed->IsDegenerate(1e-12));
    auto dot = Polyline({{1, 1, 0}, {1, 1, 1e-13}});
    // A segment 1e-13 long is degenerate at tolerance 1e-12.
    EXPECT_TRUE(dot->IsDegenerate(1e-12));
    IwTA<IwPoint3d> poly;
    auto flat = Polyline({{0.2, 0.3, 0}, {0.4, 0.5, 0}}, 2);
    ASSERT_EQ(flat->GetPolygon(poly), IW_SUCCESS);
    ASSERT_EQ(poly.GetSize(), 2u);
    // The polygon of a plane curve gets z = 0.
    EXPECT_EQ(poly[1].y, 0.5);
    EXPECT_EQ(poly[1].z, 0);
}

TEST(IwSurfaceQuery, CompositesJoinCurvesInEitherDirection) {
    // Two chains: a square drawn with one side reversed, and a lone segment.
    auto a = Polyline({{0, 0, 0}, {1, 0, 0}});
    auto b = Polyline({{1, 1, 0}, {1, 0, 0}});
    auto c = Polyline({{5, 5, 0}, {6, 5, 0}});
    // a ends at (1, 0), where b also ends, so b is joined reversed, then d leads from (1, 1) back
    // to (0, 0): three curves close a unit square of length 1 + 1 + 2 = 4, while c touches none
    // and forms its own composite.
    auto d = Polyline({{1, 1, 0}, {0, 1, 0}, {0, 0, 0}});
    IwTA<IwCurve*> in;
    for (IwCurve* x : {static_cast<IwCurve*>(a.get()), static_cast<IwCurve*>(b.get()),
                       static_cast<IwCurve*>(c.get()), static_cast<IwCurve*>(d.get())})
        in.Add(x);
    IwTA<IwCompositeCurve*> out;
    ASSERT_EQ(IwCompositeCurve::BuildCompositesFromCurves(iwContext(), in, 1e-9, out), IW_SUCCESS);
    ASSERT_EQ(out.GetSize(), 2u);
    EXPECT_EQ(out[0]->GetNumberOfCurves(), 3u);
    EXPECT_EQ(out[1]->GetNumberOfCurves(), 1u);
    IwBSplineCurve* whole = nullptr;
    ASSERT_EQ(out[0]->GetCanonical(iwContext(), whole), IW_SUCCESS);
    std::unique_ptr<IwBSplineCurve> owned(whole);
    EXPECT_TRUE(whole->IsClosed(whole->GetNaturalInterval(), 1e-9));
    double len = 0;
    ASSERT_EQ(whole->Length(whole->GetNaturalInterval(), 1e-9, len), IW_SUCCESS);
    EXPECT_NEAR(len, 4, 1e-9);
    // The composites belong to the caller, while the input curves stay with their unique_ptrs.
    for (ULONG i = 0; i < out.GetSize(); i++) delete out[i];
}

}  // namespace
