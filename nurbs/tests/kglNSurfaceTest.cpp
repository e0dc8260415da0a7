// kglNSurface lifecycle, validity, small queries, dump, the tessellation record and the trim
// region.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/tests/DebugLogCapture.h"
#include "nurbs/tests/kglNSurfaceTestData.h"

namespace {

TEST(kglNSurface, NewSurfaceIsEmptyAndInvalid) {
    kglNSurface s;
    EXPECT_EQ(s.IsValid(), 0);
    EXPECT_EQ(s.IsRational(), 0);
    // With no net, GetDomain writes 0 to u0 and u1 and leaves v0 and v1 at 7 and 8.
    double u0 = 5, u1 = 5, v0 = 7, v1 = 8;
    s.GetDomain(&u0, &u1, &v0, &v1);
    EXPECT_EQ(u0, 0);
    EXPECT_EQ(u1, 0);
    EXPECT_EQ(v0, 7);
    EXPECT_EQ(v1, 8);
    double u = -4, v = 9;
    s.ClampParameters(&u, &v);
    EXPECT_EQ(u, -4);
    EXPECT_EQ(v, 9);
    EXPECT_EQ(s.GetTess()->GetCount(), 0u);
    EXPECT_EQ(s.GetTrimRegion()->IsEmpty(), 1);
}

// A 4 x 3 net of orders 4 and 3 set straight into the record.
struct RawSurface {
    kglNSurface s;
    RawSurface(int uKnots, int vKnots) {
        // S_getnet and S_getknt take the highest index: 3, 2 gives a 4 x 3 net and uKnots − 1
        // gives uKnots knots.
        s.net = S_getnet(3, 2, &s.ctx);
        s.knu = S_getknt(uKnots - 1, &s.ctx);
        s.knv = S_getknt(vKnots - 1, &s.ctx);
        // p and q are degrees, orders 4 and 3, so a valid net needs 4 + 4 = 8 u knots and 3 + 3 =
        // 6 v knots.
        s.p = 3;
        s.q = 2;
        // Clamped knots: 0 repeated order times, then 1 for the rest.
        for (int i = 0; i < uKnots; i++) s.knu->U[i] = i < 4 ? 0 : 1;
        for (int j = 0; j < vKnots; j++) s.knv->U[j] = j < 3 ? 0 : 1;
        for (int i = 0; i <= 3; i++)
            for (int j = 0; j <= 2; j++) s.net->Pw[i][j] = {double(i), double(j), 0, gwNLib::NL_W0};
    }
};

TEST(kglNSurface, ValidityFollowsKnotCountsAndOrder) {
    EXPECT_EQ(RawSurface(8, 6).s.IsValid(), 1);
    // One knot too many in u, or one too few in v, makes the surface invalid.
    EXPECT_EQ(RawSurface(9, 6).s.IsValid(), 0);
    EXPECT_EQ(RawSurface(8, 5).s.IsValid(), 0);
    RawSurface down(8, 6);
    // The u knots become 0, 0, 0, 0, 1, −1, 1, 1, which decrease.
    down.s.knu->U[5] = -1;
    EXPECT_EQ(down.s.IsValid(), 0);
    RawSurface nan(8, 6);
    nan.s.knv->U[3] = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(nan.s.IsValid(), 1);
}

TEST(kglNSurface, EqualWeightsAreNotRational) {
    RawSurface r(8, 6);
    for (int i = 0; i <= 3; i++)
        for (int j = 0; j <= 2; j++) r.s.net->Pw[i][j] = {2.0 * i, 2.0 * j, 0, 2.0};
    // Equal weights of 2 cancel out, so the surface is not rational.
    EXPECT_EQ(r.s.IsRational(), 0);
    r.s.net->Pw[3][2].w = 2.5;
    EXPECT_EQ(r.s.IsRational(), 1);
    r.s.net->Pw[3][2].w = gwNLib::NL_W0;  // read as 1
    // With the other weights at 2, a weight read as 1 still differs.
    EXPECT_EQ(r.s.IsRational(), 1);
}

TEST(kglNSurface, DomainAndClampUseTheKnots) {
    kglNSurface s;
    SetBicubic(s, false);
    double u0, u1, v0, v1;
    s.GetDomain(&u0, &u1, &v0, &v1);
    EXPECT_EQ(u0, 0);
    EXPECT_EQ(u1, 1);
    EXPECT_EQ(v0, 0);
    EXPECT_EQ(v1, 1);
    double u = 1.5, v = -0.25;
    // Values outside the knots are pulled to their ends: 1.5 to 1, −0.25 to 0.
    s.ClampParameters(&u, &v);
    EXPECT_EQ(u, 1);
    EXPECT_EQ(v, 0);
}

TEST(kglNSurface, ClearEmptiesSurfaceTrimsAndTessellation) {
    kglNSurface s;
    SetUnitSquare(s);
    ASSERT_EQ(s.Tessellate(0.01, 1, 0), 1);
    ASSERT_GT(s.GetTess()->GetCount(), 0u);
    ASSERT_NE(s.GetTrimRegion()->BuildCurve(), nullptr);
    EXPECT_EQ(s.Clear(), 1);
    EXPECT_EQ(s.IsValid(), 0);
    EXPECT_EQ(s.GetTrimRegion()->IsEmpty(), 1);
    kglNTess* t = s.GetTess();
    EXPECT_EQ(t->GetCount(), 0u);
    // Index 100 lies past any vertex, yet GetU and GetV still answer 0.
    for (uint32_t i : {0u, 1u, 100u}) {
        EXPECT_EQ(t->GetU(i), 0);
        EXPECT_EQ(t->GetV(i), 0);
    }
}

TEST(kglNSurface, NeighboursOutsideTheTessellationAreNull) {
    kglNSurface s;
    SetUnitSquare(s);
    ASSERT_EQ(s.Tessellate(0.01, 0, 0), 1);
    kglNTess* t = s.GetTess();
    const int n = int(t->GetCount());
    ASSERT_GT(n, 0);
    int count = 99;
    EXPECT_NE(t->GetNeighbours(0, &count), nullptr);
    EXPECT_GT(count, 0);
    // Indices at, past and before the range give a null ring and set the count to 0 in place of
    // 99.
    for (int bad : {n, n + 1000, -1}) {
        count = 99;
        EXPECT_EQ(t->GetNeighbours(bad, &count), nullptr) << bad;
        EXPECT_EQ(count, 0);
    }
    EXPECT_EQ(t->GetU(uint32_t(n)), 0);
    EXPECT_EQ(t->Reset(), 0);
    // After Reset even vertex 0 has no ring.
    EXPECT_EQ(t->GetNeighbours(0, &count), nullptr);
}

std::string Captured(kglNSurface& s) {
    // The capture collects what Dump writes to the debug log during this call.
    DebugLogCapture log;
    s.Dump();
    return log.Read();
}

TEST(kglNSurface, DumpWritesThreeValuesPlainAndFourRational) {
    kglNSurface s;
    SetBicubic(s, false);
    std::string plain = Captured(s);
    // SetBicubic gives 4 x 5 points of order 4 both ways; lines end in \r\n and numbers show 16
    // decimals.
    EXPECT_NE(plain.find("Size 4x5, Order 4x4\r\n"), std::string::npos);
    EXPECT_NE(plain.find("    V[ 4] = 0.5000000000000000\r\n"), std::string::npos);
    // Point[2; 2] is (2, 2, z[2][2] = 3).
    EXPECT_NE(plain.find("    Point[ 2; 2] = [2.0000000000000000; 2.0000000000000000; 3.0000000000000000]\r\n"),
              std::string::npos);
    SetBicubic(s, true);
    std::string weighted = Captured(s);
    // Rational points are dumped with x, y, z times the weight: point (1, 0, 1) of weight 1.5
    // prints 1.5, 0, 1.5, 1.5.
    EXPECT_NE(weighted.find("    Point[ 1; 0] = [1.5000000000000000; 0.0000000000000000; 1.5000000000000000; "
                            "1.5000000000000000]\r\n"),
              std::string::npos);
    kglNSurface empty;
    std::string none = Captured(empty);
    EXPECT_NE(none.find("net = NULL\r\n"), std::string::npos);
    EXPECT_NE(none.find("    knu = NULL\r\n"), std::string::npos);
    EXPECT_NE(none.find("    knv = NULL\r\n"), std::string::npos);
}

int liveDestructions = 0;

TEST(kglNSurface, ArrayDeleteDestroysEveryElement) {
    // The override makes delete[] run this destructor for the empty first and last surfaces as
    // well as the filled middle one.
    struct Counted : kglNSurface {
        ~Counted() override { liveDestructions++; }
    };
    liveDestructions = 0;
    Counted* many = new Counted[3];
    SetBicubic(many[1], true);
    delete[] many;
    EXPECT_EQ(liveDestructions, 3);
    kglNSurface* one = new kglNSurface;
    SetBicubic(*one, false);
    // The heap surface is released by its own Delete; no count is checked for it.
    one->Delete();
}

TEST(kglNTrimRegion, LoopsFillOuterThenHoles) {
    kglNTrimRegion r;
    EXPECT_EQ(r.IsEmpty(), 1);
    EXPECT_EQ(r.AddLoop(), 1);  // no outer curve yet: nothing stored
    EXPECT_EQ(r.mshLoopSizes.GetCount(), 0u);
    kglNCurve* a = r.BuildCurve();
    kglNCurve* b = r.BuildCurve();
    ASSERT_TRUE(a && b);
    // Both curves built before the first DropEmptyLoop go into the outer loop, so it holds 2.
    EXPECT_EQ(r.DropEmptyLoop(0), 1);
    EXPECT_EQ(r.IsEmpty(), 0);
    EXPECT_EQ(r.mshpOuter.GetCount(), 2u);

    EXPECT_EQ(r.AddLoop(), 1);
    ASSERT_NE(r.BuildCurve(), nullptr);
    r.DropEmptyLoop(0);
    EXPECT_EQ(r.AddLoop(), 1);  // a hole that stays empty is dropped
    r.DropEmptyLoop(0);
    EXPECT_EQ(r.AddLoop(), 1);
    ASSERT_NE(r.BuildCurve(), nullptr);
    ASSERT_NE(r.BuildCurve(), nullptr);
    r.DropEmptyLoop(0);
    // Holes kept: one of 1 curve and one of 2, the empty one dropped, so 3 hole curves in all.
    ASSERT_EQ(r.mshLoopSizes.GetCount(), 2u);
    EXPECT_EQ(r.mshLoopSizes[0], 1u);
    EXPECT_EQ(r.mshLoopSizes[1], 2u);
    EXPECT_EQ(r.mshpHoles.GetCount(), 3u);
    // Adding holes leaves the outer curves where they were.
    EXPECT_EQ(r.mshpOuter[0], a);

    r.Clear();
    EXPECT_EQ(r.IsEmpty(), 1);
    EXPECT_EQ(r.mshLoopSizes.GetCount(), 0u);
    EXPECT_EQ(r.mshpHoles.GetCount(), 0u);
    // The region owns what it built; the sanitized build catches a leak or a double delete.
    r.BuildCurve();
    r.AddLoop();
    r.BuildCurve();
}

TEST(kglNTrimRegion, DropEmptyLoopLeavesAFilledLastHole) {
    kglNTrimRegion r;
    r.BuildCurve();
    r.AddLoop();
    r.BuildCurve();
    // With a curve in the last hole, neither call removes it.
    r.DropEmptyLoop(0);
    r.DropEmptyLoop(0);
    ASSERT_EQ(r.mshLoopSizes.GetCount(), 1u);
    EXPECT_EQ(r.mshLoopSizes[0], 1u);
}

}  // namespace
