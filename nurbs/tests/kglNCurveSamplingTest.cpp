// Adaptive sampling of parameter curves on surfaces: cell breaks, cells, refined parameters, and
// the three levels of refinement.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "nurbs/kglNCurve.h"
#include "nurbs/kglNCurveSampling.h"
#include "nurbs/tests/kglNSurfaceTestData.h"

namespace {

void SetLine(kglNCurve& c, kglVector2 a, kglVector2 b) {
    const kglVector4 p[2] = {{a.x, a.y, 0, 1}, {b.x, b.y, 0, 1}};
    const double k[4] = {0, 0, 1, 1};
    ASSERT_EQ(c.Set(p, 2, k, 2, 0), 1);
}

// A run over the surface with its cell breaks and the given squared tolerance.
struct SamplingRun {
    // The breaks are made with work's context. work is declared before s, so it is built first and
    // destroyed last, after s, which keeps pointers to the breaks.
    kglNLibScope work;
    kglSurfaceSampling s;
    kglFastMesh<double> params;
    kglFastMesh<kglVector2> uv;
    SamplingRun(kglNSurface& surface, double tolSq) {
        s.surface = &surface;
        // The third argument passed is the net's n + 1 in each direction.
        s.uBreaks = kglSurfaceCellBreaks(surface.knu->U, surface.p, surface.net->n + 1, &work.ctx, &s.uBreakCount);
        s.vBreaks = kglSurfaceCellBreaks(surface.knv->U, surface.q, surface.net->m + 1, &work.ctx, &s.vBreakCount);
        s.tolSq = tolSq;
        // This shortest range of 0.001 is what ends the repeated refinement in
        // PiecesThatKeepFailingStopAtTheShortestRange.
        s.shortest = 0.001;
        s.params = &params;
        s.uv = &uv;
    }
};

TEST(kglNCurveSampling, CellBreaksOfAFourPointCubic) {
    kglNLibScope c;
    const double knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    int32_t n = 0;
    // A single-span cubic with four points gives five breaks, placed evenly at sixths of the
    // domain.
    const double* breaks = kglSurfaceCellBreaks(knots, 3, 4, &c.ctx, &n);
    ASSERT_NE(breaks, nullptr);
    const double expected[] = {1.0 / 6, 1.0 / 3, 0.5, 2.0 / 3, 5.0 / 6};
    ASSERT_EQ(n, 5);
    for (int i = 0; i < n; i++) EXPECT_NEAR(breaks[i], expected[i], 1e-15) << i;
    int32_t none = 0;
    // With a count of 1 no breaks are made, and the call returns nullptr.
    EXPECT_EQ(kglSurfaceCellBreaks(knots, 3, 1, &c.ctx, &none), nullptr);

    // The cell is the number of breaks strictly below, from any starting cell.
    struct Case {
        double x;
        int32_t cell;
    } cases[] = {{0, 0}, {1.0 / 6, 0}, {0.2, 1}, {0.5, 2}, {0.51, 3}, {1, 5}};
    for (const Case& k : cases)
        for (int32_t from : {0, 3, 5}) EXPECT_EQ(kglFindCell(breaks, n, k.x, from), k.cell) << k.x << " " << from;
}

TEST(kglNCurveSampling, RefinedParametersStepBetweenKnotAverages) {
    kglNCurve line;
    SetLine(line, {0, 0}, {1, 1});
    kglNLibScope c;
    int32_t n = 0;
    // For the line, 8 gives nine parameters at i / 8, including both ends.
    const double* q = kglRefinedParams(line, 8, &c.ctx, &n);
    ASSERT_EQ(n, 9);
    for (int i = 0; i < n; i++) EXPECT_DOUBLE_EQ(q[i], i / 8.0);
}

TEST(kglNCurveSampling, StraightTrimInOneCellOfAFlatSurfaceGivesItsStartOnly) {
    kglNSurface plane;
    SetUnitSquare(plane);
    SamplingRun run(plane, 1e-8);
    kglNCurve line;
    SetLine(line, {0.1, 0.1}, {0.4, 0.3});
    ASSERT_EQ(kglSampleByCells(run.s, line), 1);
    // Only the start, 0, is emitted. The end parameter is not added by kglSampleByCells.
    ASSERT_EQ(run.params.GetCount(), 1u);
    EXPECT_EQ(run.params[0], 0);

    // Through the curve's own sampling the end follows.
    kglFastMesh<double> params;
    ASSERT_EQ(line.TessellateOnSurface(&plane, 1e-4, 0, 0, 0, &params, nullptr, nullptr), 1);
    EXPECT_EQ(params.GetCount(), 2u);
}

TEST(kglNCurveSampling, LineAcrossCellsIsHalvedUntilEachPieceStaysInOneCell) {
    kglNSurface s;
    SetBicubic(s, false);
    SamplingRun run(s, 0);  // no chord test: only the cells refine
    kglNCurve line;
    SetLine(line, {0.05, 0.1}, {0.95, 0.1});
    ASSERT_EQ(kglSampleByCells(run.s, line), 1);
    ASSERT_GT(run.uv.GetCount(), 2u);
    // The end is appended by hand because the sampler leaves it out, so the last piece is checked
    // as well.
    run.uv.Append({0.95, 0.1});
    for (uint32_t i = 1; i < run.uv.GetCount(); i++) {
        const int32_t a = kglFindCell(run.s.uBreaks, run.s.uBreakCount, run.uv[i - 1].x, 0);
        const int32_t b = kglFindCell(run.s.uBreaks, run.s.uBreakCount, run.uv[i].x, 0);
        // Neighbouring samples may lie at most one cell apart in u.
        EXPECT_LE(std::abs(a - b), 1) << i;
    }
}

TEST(kglNCurveSampling, PiecesThatKeepFailingStopAtTheShortestRange) {
    kglNSurface s;
    SetBicubic(s, false);
    // A squared tolerance of 1e-30 fails on every piece, so only the shortest range stops
    // refinement. If the pieces are halved, ten halvings give 1/1024 (about 0.00098), which is
    // below 0.001, and this bounds the count.
    SamplingRun run(s, 1e-30);
    kglNCurve line;
    SetLine(line, {0.05, 0.05}, {0.95, 0.95});
    ASSERT_EQ(kglSampleByCells(run.s, line), 1);
    EXPECT_GT(run.params.GetCount(), 500u);
    EXPECT_LE(run.params.GetCount(), 1024u);
    for (uint32_t i = 1; i < run.params.GetCount(); i++) EXPECT_GT(run.params[i], run.params[i - 1]);
}

TEST(kglNCurveSampling, ShortEndSpansGoWithTheirInnerPoints) {
    kglNCurve c;
    const kglVector4 p[5] = {{0, 0, 0, 1}, {0.0001, 0, 0, 1}, {0.5, 1, 0, 1}, {0.9999, 0, 0, 1}, {1, 0, 0, 1}};
    // The end spans [0, 0.0001] and [0.9999, 1] are both shorter than 0.001. After they are
    // dropped, 0.5 becomes the interior knot U[2].
    const double k[7] = {0, 0, 0.0001, 0.5, 0.9999, 1, 1};
    ASSERT_EQ(c.Set(p, 5, k, 2, 0), 1);
    ASSERT_EQ(kglDropShortEndSpans(c, 0.001), 1);
    EXPECT_EQ(c.pol->n, 2);
    EXPECT_DOUBLE_EQ(c.knt->U[2], 0.5);
    // A single span is left alone.
    kglNCurve line;
    // The only span has length 1e-6, which is under 0.001, yet it is kept.
    SetLine(line, {0, 0}, {1e-6, 0});
    ASSERT_EQ(kglDropShortEndSpans(line, 0.001), 1);
    EXPECT_EQ(line.pol->n, 1);
}

}  // namespace
