// Knot tools of kglNURBS: insertion, refinement, removal, degree elevation and the knot queries
// and rewrites, with the shape of rational curves kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "nurbs/tests/kglNURBSTestData.h"

namespace {

const double kR2 = std::sqrt(2.0), kS = std::sqrt(0.5);

std::vector<double> Knots(kglNURBS& n) {
    return {n.GetUKnots()->begin(), n.GetUKnots()->end()};
}
void ExpectPoints(kglNURBS& n, const std::vector<kglVector4>& want, double tol = 1e-12) {
    auto got = Points(n);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); i++) {
        SCOPED_TRACE(i);
        ExpectNear3(got[i], want[i].x, want[i].y, want[i].z, tol);
        EXPECT_NEAR(got[i].w, want[i].w, tol);
    }
}

// n samples of the curve over its domain.
std::vector<kglVector4> Samples(kglNURBS& n, int count = 101) {
    n.Prepare();
    EXPECT_EQ(n.bPrepared, 1);
    std::vector<kglVector4> s(count);
    for (int i = 0; i < count; i++) n.EvaluateCurvePoint(n.dU0 + (n.dU1 - n.dU0) * i / (count - 1), &s[i]);
    n.Unprepare();
    return s;
}
void ExpectSameShape(const std::vector<kglVector4>& a, const std::vector<kglVector4>& b, double tol = 1e-12) {
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); i++) ExpectNear3(a[i], b[i].x, b[i].y, b[i].z, tol);
}

void SetBezier(kglNURBS& n) {
    SetCurve(n, {{0, 0, 0, 1}, {1, 2, 0, 1}, {3, 2, 0, 1}, {4, 0, 0, 1}}, {0, 0, 0, 0, 1, 1, 1, 1}, 4);
}
void SetQuarterCircle(kglNURBS& n) {
    SetCurve(n, {{1, 0, 0, 1}, {1, 1, 0, kS}, {0, 1, 0, 1}}, {0, 0, 0, 1, 1, 1}, 3);
}

TEST(kglNURBSKnots, InsertKnotIntoBezier) {
    kglNURBS n;
    SetBezier(n);
    auto before = Samples(n);
    ASSERT_EQ(n.InsertKnot(0.5, 1, 0), 1);
    EXPECT_EQ(Knots(n), (std::vector<double>{0, 0, 0, 0, 0.5, 1, 1, 1, 1}));
    ExpectPoints(n, {{0, 0, 0, 1}, {0.5, 1, 0, 1}, {2, 2, 0, 1}, {3.5, 1, 0, 1}, {4, 0, 0, 1}});
    ExpectSameShape(Samples(n), before);
}

TEST(kglNURBSKnots, InsertAndRemoveOnTheRationalQuarterCircle) {
    kglNURBS n;
    SetQuarterCircle(n);
    auto before = Samples(n);
    ASSERT_EQ(n.InsertKnot(0.5, 1, 0), 1);
    double c = (2 + kR2) / 4;
    ExpectPoints(n, {{1, 0, 0, 1}, {1, kR2 - 1, 0, c}, {kR2 - 1, 1, 0, c}, {0, 1, 0, 1}});
    ExpectSameShape(Samples(n), before);
    // The removal test runs on homogeneous points: on the stored Cartesian ones the inserted knot
    // would look irremovable and a looser tolerance would bring back a wrong middle point.
    ASSERT_EQ(n.RemoveKnot(3, 1e-9, 0), 1);
    EXPECT_EQ(Knots(n), (std::vector<double>{0, 0, 0, 1, 1, 1}));
    ExpectPoints(n, {{1, 0, 0, 1}, {1, 1, 0, kS}, {0, 1, 0, 1}});
    ExpectSameShape(Samples(n), before);
}

TEST(kglNURBSKnots, RemoveKnotCoreKeepsNonRationalResults) {
    kglNURBS n;
    SetCurve(n, CubicPoints(), kCubicKnots, 4);
    auto knots = Knots(n);
    auto points = Points(n);
    ASSERT_EQ(n.InsertKnot(3, 1, 0), 1);
    ASSERT_EQ(n.RemoveKnot(7, 1e-6, 0), 1);
    EXPECT_EQ(Knots(n), knots);
    ExpectPoints(n, points);
}

TEST(kglNURBSKnots, InsertKnotMultiplicityRules) {
    kglNURBS n;
    SetCurve(n, CubicPoints(), kCubicKnots, 4);  // inner knots 1, 2, 2
    auto before = Samples(n);
    ASSERT_EQ(n.InsertKnot(3, 5, 0), 1);  // a new value: up to the degree
    EXPECT_EQ(n.KnotMultiplicity(3, 0), 3);
    EXPECT_EQ(n.GetPointsSize(), 10u);
    ASSERT_EQ(n.InsertKnot(2, 5, 0), 1);  // multiplicity 2: one more
    EXPECT_EQ(n.KnotMultiplicity(2, 0), 3);
    EXPECT_EQ(n.GetPointsSize(), 11u);
    auto knots = Knots(n);
    ASSERT_EQ(n.InsertKnot(2, 1, 0), 1);  // multiplicity 3: nothing to do
    EXPECT_EQ(Knots(n), knots);
    ExpectSameShape(Samples(n), before, 1e-12);
}

TEST(kglNURBSKnots, InsertKnotKeepsRationalShape) {
    kglNURBS n;
    SetCurve(n, CubicPoints({1, 2, 0.5, 3, 1, 0.25, 1}), kCubicKnots, 4);
    auto before = Samples(n);
    for (double x : {0.25, 1.5, 3.0, 3.0}) ASSERT_EQ(n.InsertKnot(x, 1, 0), 1);
    EXPECT_EQ(n.GetPointsSize(), 11u);
    ExpectSameShape(Samples(n), before, 1e-12);
}

TEST(kglNURBSKnots, InsertKnotRefusesWhatItCannotDo) {
    kglNURBS n;
    SetCurve(n, CubicPoints(), kCubicKnots, 4);
    auto knots = Knots(n);
    EXPECT_EQ(n.InsertKnot(-0.5, 1, 0), 0);
    EXPECT_EQ(n.InsertKnot(4.5, 1, 0), 0);
    EXPECT_EQ(n.InsertKnot(NAN, 1, 0), 0);
    EXPECT_EQ(Knots(n), knots);
    EXPECT_EQ(n.InsertKnot(4, 1, 0), 1);  // the end: full multiplicity already
    EXPECT_EQ(Knots(n), knots);

    // Order 21 exceeds the insertion's temporary.
    std::vector<kglVector4> p(21, kglVector4{0, 0, 0, 1});
    std::vector<double> k(42, 0.0);
    std::fill(k.begin() + 21, k.end(), 1.0);
    kglNURBS high;
    SetCurve(high, p, k, 21);
    EXPECT_EQ(high.InsertKnot(0.5, 1, 0), 0);
    EXPECT_EQ(high.GetPointsSize(), 21u);

    kglNURBS empty;
    EXPECT_EQ(empty.InsertKnot(0.5, 1, 0), 0);
    kglNURBS surface;
    SetBicubic(surface, false);
    EXPECT_EQ(surface.InsertKnot(0.5, 1, 0), 1);
    EXPECT_EQ(surface.GetUKnotsSize(), 8u);
}

TEST(kglNURBSKnots, RemoveKnotCoreRefusesIndicesOutsideItsArrays) {
    kglNURBS n;
    auto P = CubicPoints();
    auto U = kCubicKnots;
    // (n, p, r, s): knots and points the single removal would read outside of.
    const int cases[][4] = {{6, 3, 3, 1}, {6, 3, 7, 1}, {6, 0, 4, 1}, {6, 3, 4, 0}, {6, 3, 10, 1}};
    for (auto& c : cases) EXPECT_EQ(n.RemoveKnotCore(c[0], c[1], U.data(), P.data(), c[2], c[3], 1e9), 0);
    EXPECT_EQ(n.RemoveKnotCore(6, 3, nullptr, P.data(), 4, 1, 1e9), 0);
    EXPECT_EQ(U, kCubicKnots);
}

TEST(kglNURBSKnots, RemoveKnotRefusals) {
    kglNURBS n;
    SetCurve(n, CubicPoints(), kCubicKnots, 4);  // 0 0 0 0 1 2 2 4 4 4 4
    auto knots = Knots(n);
    EXPECT_EQ(n.RemoveKnot(3, 1, 0), 0);      // below the order
    EXPECT_EQ(n.RemoveKnot(7, 1, 0), 0);      // at K − order
    EXPECT_EQ(n.RemoveKnot(5, 100, 0), 0);    // inside a run of equal knots
    EXPECT_EQ(n.RemoveKnot(4, 1e-6, 0), 0);   // the knot at 1 bends the curve
    EXPECT_EQ(Knots(n), knots);
    EXPECT_EQ(n.GetPointsSize(), 7u);
    // A run of nearly equal knots is snapped to one value even when nothing is removed.
    n.GetUKnots()->GetItems()[5] = 2 - 5e-8;
    EXPECT_EQ(n.RemoveKnot(6, 1e-6, 0), 0);
    EXPECT_EQ(Knots(n), knots);
}

// The bicubic with u = 0.5 (direction 0) or v = 0.25 (direction 1) inserted into every line of
// its net, each line refined as a curve of its own.
void SetRefinedBicubic(kglNURBS& s, int dir, double x) {
    kglNURBS base;
    SetBicubic(base, true);
    const uint32_t nu = base.GetNumU(), nv = base.GetNumV(), lines = dir ? nu : nv, count = dir ? nv : nu;
    auto at = [&](uint32_t l, uint32_t i) { return dir ? l + i * nu : i + l * nu; };
    std::vector<double> knots(dir ? base.pVKnots->begin() : base.pUKnots->begin(),
                              dir ? base.pVKnots->end() : base.pUKnots->end());
    std::vector<kglVector4> net(size_t(nu + !dir) * (nv + dir));
    std::vector<double> refined;
    for (uint32_t l = 0; l < lines; l++) {
        std::vector<kglVector4> line;
        for (uint32_t i = 0; i < count; i++) line.push_back(base.GetPoints()->GetItems()[at(l, i)]);
        kglNURBS c;
        SetCurve(c, line, knots, 4);
        ASSERT_EQ(c.InsertKnot(x, 1, 0), 1);
        for (uint32_t i = 0; i <= count; i++)
            net[dir ? l + i * nu : i + l * (nu + 1)] = c.GetPoints()->GetItems()[i];
        refined = Knots(c);
    }
    std::vector<double> other(dir ? base.pUKnots->begin() : base.pVKnots->begin(),
                              dir ? base.pUKnots->end() : base.pVKnots->end());
    const std::vector<double>& u = dir ? other : refined;
    const std::vector<double>& v = dir ? refined : other;
    ASSERT_EQ(s.Set(net.data(), u.data(), 4, nu + !dir, nv + dir, v.data(), 4), 1);
}

TEST(kglNURBSKnots, RemoveKnotFromASurfaceInEitherDirection) {
    kglNURBS base;
    SetBicubic(base, true);
    for (int dir : {0, 1}) {
        SCOPED_TRACE(dir);
        kglNURBS s;
        SetRefinedBicubic(s, dir, dir ? 0.25 : 0.5);
        ASSERT_EQ(s.RemoveKnot(4, 1e-9, dir), 1);
        EXPECT_EQ(s.GetNumU(), 4u);
        EXPECT_EQ(s.GetNumV(), 5u);
        EXPECT_EQ(Knots(s), Knots(base));
        EXPECT_EQ(std::vector<double>(s.pVKnots->begin(), s.pVKnots->end()),
                  std::vector<double>(base.pVKnots->begin(), base.pVKnots->end()));
        ExpectPoints(s, Points(base));
    }
    // The inner v knot of the plain bicubic shapes it: nothing is removed.
    EXPECT_EQ(base.RemoveKnot(4, 1e-6, 1), 0);
    EXPECT_EQ(base.GetNumV(), 5u);
    EXPECT_EQ(base.RemoveKnot(3, 1e-6, 0), 0);
}

TEST(kglNURBSKnots, RefineKnotsOfASurfaceKeepsItsShape) {
    for (bool weighted : {false, true}) {
        kglNURBS s, base;
        SetBicubic(s, weighted);
        SetBicubic(base, weighted);
        std::vector<double> u{0, 0.75, 1}, v{0, 0.25, 0.5, 1};
        ASSERT_EQ(s.RefineKnots(u.data(), 3, 0, 0), 1);
        ASSERT_EQ(s.RefineKnots(v.data(), 4, 1, 0), 1);
        EXPECT_EQ(Knots(s), (std::vector<double>{0, 0, 0, 0, 0.75, 1, 1, 1, 1}));
        EXPECT_EQ(std::vector<double>(s.pVKnots->begin(), s.pVKnots->end()),
                  (std::vector<double>{0, 0, 0, 0, 0.25, 0.5, 0.5, 1, 1, 1, 1}));  // unsnapped: all go in
        EXPECT_EQ(s.GetNumU(), 5u);
        EXPECT_EQ(s.GetNumV(), 7u);
        s.Prepare();
        base.Prepare();
        for (double a : {0.1, 0.5, 0.8})
            for (double b : {0.2, 0.6, 0.95}) {
                kglVector4 p, q;
                ASSERT_EQ(s.EvaluateSurfacePoint(a, b, &p), 1);
                ASSERT_EQ(base.EvaluateSurfacePoint(a, b, &q), 1);
                ExpectNear3(p, q.x, q.y, q.z, 1e-12);
            }
    }
}

TEST(kglNURBSKnots, RefineKnots) {
    kglNURBS n;
    SetCurve(n, {{0, 0, 0, 1}, {1, 1, 0, 1}, {2, 0, 0, 1}, {3, 1, 0, 1}}, {2, 2, 2, 3, 4, 4, 4}, 3);
    auto before = Samples(n);
    std::vector<double> v{0, 0.5, 1};
    ASSERT_EQ(n.RefineKnots(v.data(), 3, 0, 0), 1);
    EXPECT_EQ(v, (std::vector<double>{2, 3, 4}));
    EXPECT_EQ(Knots(n), (std::vector<double>{2, 2, 2, 3, 3, 4, 4, 4}));
    ExpectSameShape(Samples(n), before);

    kglNURBS m;
    SetCurve(m, {{0, 0, 0, 1}, {1, 1, 0, 1}, {2, 0, 0, 1}, {3, 1, 0, 1}}, {0, 0, 0, 0.5, 1, 1, 1}, 3);
    std::vector<double> s{0, 0.3, 0.5, 1};
    ASSERT_EQ(m.RefineKnots(s.data(), 4, 0, 0.25), 1);
    EXPECT_EQ(s, (std::vector<double>{0, 0.25, 0.5, 1}));
    EXPECT_EQ(Knots(m), (std::vector<double>{0, 0, 0, 0.25, 0.5, 1, 1, 1}));  // 0.5 is a knot already

    auto knots = Knots(m);
    std::vector<double> ends{0, 1};
    EXPECT_EQ(m.RefineKnots(ends.data(), 2, 0, 0), 1);
    EXPECT_EQ(Knots(m), knots);
    EXPECT_EQ(m.RefineKnots(nullptr, 2, 0, 0), 1);
    // Steps that cannot round leave the knots alone.
    for (double snap : {1e-300, double(INFINITY)}) {
        std::vector<double> mid{0, 0.6, 1};
        ASSERT_EQ(m.RefineKnots(mid.data(), 3, 0, snap), 1);
        EXPECT_TRUE(std::all_of(m.GetUKnots()->begin(), m.GetUKnots()->end(), [](double k) { return std::isfinite(k); }));
    }
}

// Refinement by a list in one pass gives what inserting the mapped values one at a time gives:
// the same knots, the same points, the multiplicity held to the degree, the shape kept. Values
// closer to a knot than the knot tolerance count towards its multiplicity but go in at their
// own value; one at a time, each insertion treats them as that knot, which moves the points by
// about the distance between them.
TEST(kglNURBSKnots, RefineKnotsEqualsInsertingOneAtATime) {
    struct Case {
        const char* what;
        std::vector<double> weights, values;  // values over [0, 1], the ends first and last
        double tol = 1e-12;
    };
    const std::vector<double> plain(7, 1.0), weighted{1, 2, 0.5, 3, 1, 0.25, 1};
    const Case cases[] = {
        {"between knots", plain, {0, 0.1, 0.3, 0.6, 0.9, 1}},
        {"rational", weighted, {0, 0.05, 0.1, 0.3, 0.6, 0.9, 1}},
        {"at the knots", weighted, {0, 0.25, 0.5, 0.5, 0.75, 1}},
        {"beyond the degree", weighted, {0, 0.125, 0.125, 0.125, 0.125, 0.125, 0.5, 0.5, 1}},
        {"within the knot tolerance", weighted, {0, 0.25 + 1e-9, 0.3, 0.3 + 1e-9, 0.3 + 2e-9, 0.3 + 3e-9, 1}, 1e-8},
        {"at the first span only", plain, {0, 0.01, 0.02, 0.03, 1}},
        {"at the last span only", weighted, {0, 0.97, 0.98, 0.99, 1}},
        {"many", weighted, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        std::vector<double> values = k.values;
        if (values.empty())
            for (int i = 0; i <= 400; i++) values.push_back(std::fmod(i * 0.618034, 1.0));
        std::sort(values.begin(), values.end());
        values.front() = 0, values.back() = 1;
        kglNURBS refined, inserted;
        SetCurve(refined, CubicPoints(k.weights), kCubicKnots, 4);
        SetCurve(inserted, CubicPoints(k.weights), kCubicKnots, 4);
        auto before = Samples(refined);
        ASSERT_EQ(refined.RefineKnots(values.data(), uint32_t(values.size()), 0, 0), 1);
        for (size_t i = 1; i + 1 < values.size(); i++) ASSERT_EQ(inserted.InsertKnot(values[i], 1, 0), 1);
        EXPECT_EQ(Knots(refined), Knots(inserted));
        ExpectPoints(refined, Points(inserted), k.tol);
        ExpectSameShape(Samples(refined), before);
    }
}

TEST(kglNURBSKnots, ElevateDegreeOfTheQuarterCircle) {
    kglNURBS n;
    SetQuarterCircle(n);
    auto before = Samples(n);
    ASSERT_EQ(n.ElevateDegree(1), 1);
    double e = (1 + kR2) / 3;
    EXPECT_EQ(n.GetUOrder(), 4u);
    EXPECT_EQ(Knots(n), (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}));
    ExpectPoints(n, {{1, 0, 0, 1}, {1, 2 - kR2, 0, e}, {2 - kR2, 1, 0, e}, {0, 1, 0, 1}});
    ExpectSameShape(Samples(n), before);
}

TEST(kglNURBSKnots, ElevateDegreeKeepsShapeAndContinuity) {
    kglNURBS n;
    SetCurve(n, CubicPoints({1, 2, 0.5, 3, 1, 0.25, 1}), kCubicKnots, 4);
    auto before = Samples(n, 201);
    ASSERT_EQ(n.ElevateDegree(2), 1);
    EXPECT_EQ(n.GetUOrder(), 6u);
    // Each knot gains the two orders in multiplicity: 0*6 1*3 2*4 4*6.
    EXPECT_EQ(Knots(n), (std::vector<double>{0, 0, 0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2, 4, 4, 4, 4, 4, 4}));
    EXPECT_EQ(n.GetPointsSize(), 13u);
    ExpectSameShape(Samples(n, 201), before, 1e-12);

    // An unclamped curve is cut to its domain first.
    kglNURBS u;
    SetCurve(u, {{0, 0, 0, 1}, {1, 2, 0, 1}, {3, 2, 0, 1}, {4, 0, 0, 1}, {5, 1, 0, 1}}, {0, 1, 2, 3, 4, 5, 6, 7}, 3);
    auto open = Samples(u);
    ASSERT_EQ(u.ElevateDegree(1), 1);
    EXPECT_EQ(u.GetUOrder(), 4u);
    ExpectSameShape(Samples(u), open, 1e-9);
}

TEST(kglNURBSKnots, ElevateDegreeOfPolylinesAndRefusals) {
    kglNURBS n;
    SetCurve(n, {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}}, {0, 0, 1, 2, 2}, 2);
    ASSERT_EQ(n.ElevateDegree(1), 1);
    EXPECT_EQ(n.GetUOrder(), 3u);
    EXPECT_EQ(Knots(n), (std::vector<double>{0, 0, 0, 1, 2, 2, 2}));
    ExpectPoints(n, {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}});

    kglNURBS surface, empty;
    SetBicubic(surface, false);
    EXPECT_EQ(surface.ElevateDegree(1), 0);
    EXPECT_EQ(empty.ElevateDegree(1), 1);
    kglNURBS high;
    SetCurve(high, CubicPoints(), kCubicKnots, 4);
    EXPECT_EQ(high.ElevateDegree(17), 0);  // order 21
    EXPECT_EQ(high.GetUOrder(), 4u);
}

TEST(kglNURBSKnots, QueriesAndRewrites) {
    kglNURBS n;
    SetCurve(n, {{0, 0, 0, 1}, {1, 1, 0, 1}, {2, 0, 0, 1}, {3, 1, 0, 1}, {4, 0, 0, 1}}, {0, 0, 0, 1, 1, 2, 2, 2}, 3);
    EXPECT_EQ(n.HasSimpleInnerKnots(), 0);
    EXPECT_EQ(n.KnotMultiplicity(1 + 5e-8, 0), 2);
    EXPECT_EQ(n.KnotMultiplicity(2, 1), 0);  // no v knots
    n.MakeUniformKnots();
    EXPECT_EQ(Knots(n), (std::vector<double>{0, 0, 0, 1, 2, 3, 3, 3}));
    EXPECT_EQ(n.HasSimpleInnerKnots(), 1);

    kglNURBS m;
    SetCurve(m, {{0, 0, 0, 1}, {1, 1, 0, 1}, {2, 0, 0, 1}, {3, 1, 0, 1}}, {2, 2, 2, 3, 4, 4, 4}, 3);
    EXPECT_EQ(m.HasSimpleInnerKnots(), 1);
    m.ReparametrizeKnots(0, 1);
    EXPECT_EQ(Knots(m), (std::vector<double>{0, 0, 0, 0.5, 1, 1, 1}));

    kglNURBS surface;
    SetBicubic(surface, false);
    EXPECT_EQ(surface.KnotMultiplicity(0.5, 1), 1);
    surface.MakeUniformKnots();
    surface.ReparametrizeKnots(5, 6);
    EXPECT_EQ(Knots(surface), (std::vector<double>{0, 0, 0, 0, 1, 1, 1, 1}));
}

}  // namespace
