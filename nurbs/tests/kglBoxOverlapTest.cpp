// Overlaps of segments and curves on the sides of a parameter box, and the parameter sort.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "nurbs/kglBoxOverlap.h"
#include "nurbs/kglNCurve.h"

namespace {

struct Segments {
    int32_t side;
    double a[4], b[4];   // a0x, a0y, a1x, a1y and the same of b
    int32_t answer;
    double out0[2], out1[2];
};

const Segments kSegments[] = {
    // Side 0 compares x: a from (0, 0) to (10, 0).
    {0, {0, 0, 10, 0}, {-5, 0, 5, 0}, 1, {0, 0}, {5, 0}},
    {0, {0, 0, 10, 0}, {2, 0, 4, 0}, 1, {2, 0}, {4, 0}},
    {0, {0, 0, 10, 0}, {-5, 0, 15, 0}, 1, {0, 0}, {10, 0}},
    {0, {0, 0, 10, 0}, {5, 0, 15, 0}, 1, {5, 0}, {10, 0}},
    {0, {0, 0, 10, 0}, {12, 0, 15, 0}, 0, {}, {}},
    {0, {0, 0, 10, 0}, {-8, 0, -5, 0}, 0, {}, {}},
    // b touching a only at a0 (u < 0, v = 0), or beginning exactly at a1 (u = 1, v > 1).
    {0, {0, 0, 10, 0}, {-5, 0, 0, 0}, 1, {0, 0}, {0, 0}},
    {0, {0, 0, 10, 0}, {10, 0, 15, 0}, 1, {10, 0}, {10, 0}},
    // b inside a but running the other way: from b's start to a's end.
    {0, {0, 0, 10, 0}, {6, 0, -2, 0}, 1, {6, 0}, {10, 0}},
    // Side 2, a towards smaller x: u = 0.2, v = 0.8.
    {2, {10, 1, 0, 1}, {8, 1, 2, 1}, 1, {8, 1}, {2, 1}},
    // Side 1 compares y; the other coordinate is never compared, only copied.
    {1, {1, 0, 1, 10}, {1, 3, 1, 12}, 1, {1, 3}, {1, 10}},
    {3, {0, 10, 0, 0}, {7, 12, 9, 4}, 1, {0, 10}, {9, 4}},
    // a without length along the compared coordinate.
    {0, {3, 0, 3, 5}, {-5, 0, 15, 0}, 0, {}, {}},
    {1, {0, 2, 5, 2}, {1, -5, 1, 15}, 0, {}, {}},
    {0, {0, 0, 5e-8, 0}, {-5, 0, 15, 0}, 0, {}, {}},
};

TEST(OverlapSegments2D, EveryRowOfTheTable)
{
    for (const Segments& s : kSegments) {
        SCOPED_TRACE(testing::Message() << "side " << s.side << " a (" << s.a[0] << ", " << s.a[1] << ")-("
                                        << s.a[2] << ", " << s.a[3] << ") b (" << s.b[0] << ", " << s.b[1]
                                        << ")-(" << s.b[2] << ", " << s.b[3] << ")");
        const double untouched[2] = {-99, -99};
        double out0[2] = {-99, -99}, out1[2] = {-99, -99};
        EXPECT_EQ(kglOverlapSegments2D(s.side, s.a[0], s.a[1], s.a[2], s.a[3], s.b[0], s.b[1], s.b[2], s.b[3],
                                       out0, out1),
                  s.answer);
        const double* want0 = s.answer ? s.out0 : untouched;
        const double* want1 = s.answer ? s.out1 : untouched;
        EXPECT_EQ(out0[0], want0[0]);
        EXPECT_EQ(out0[1], want0[1]);
        EXPECT_EQ(out1[0], want1[0]);
        EXPECT_EQ(out1[1], want1[1]);
    }
}

TEST(OverlapSegments2D, NotANumberGivesNoStretch)
{
    double out0[2] = {7, 7}, out1[2] = {7, 7};
    EXPECT_EQ(kglOverlapSegments2D(0, 0, 0, NAN, 0, 1, 0, 2, 0, out0, out1), 0);
    EXPECT_EQ(kglOverlapSegments2D(0, 0, 0, 10, 0, NAN, 0, 2, 0, out0, out1), 0);
    EXPECT_EQ(out0[0], 7);
}

kglNCurve* Line(double x0, double y0, double x1, double y1)
{
    const kglVector4 ends[2] = {{x0, y0, 0, 1}, {x1, y1, 0, 1}};
    const double knots[4] = {0, 0, 1, 1};
    auto* c = new kglNCurve;
    EXPECT_EQ(c->Set(ends, 2, knots, 2, 0), 1);
    return c;
}

// The x and y of both ends of each curve, in list order.
std::vector<std::vector<double>> Ends(const kglPtrMesh<kglNCurve*>& list)
{
    std::vector<std::vector<double>> ends;
    for (const kglNCurve* c : list) {
        const gwNLib::hpoint& p = c->pol->Pw[0];
        const gwNLib::hpoint& q = c->pol->Pw[c->pol->n];
        ends.push_back({p.x, p.y, q.x, q.y});
    }
    return ends;
}

// The unit box's sides, two curves of A on the bottom, one of B there, one of each on the right.
struct BoxCurves : testing::Test {
    void SetUp() override
    {
        listA.Append(Line(0, 0, 0.5, 0));
        listA.Append(Line(0.5, 0, 1, 0));
        listA.Append(Line(1, 0, 1, 1));
        listB.Append(Line(0.25, 0, 0.75, 0));
        listB.Append(Line(1, 0.5, 1, 1));
    }
    kglPtrMesh<kglNCurve*> listA, listB, out;
};

TEST_F(BoxCurves, OneStraightCurvePerSharedStretchSideBySide)
{
    const uint32_t countsA[4] = {2, 1, 0, 0}, countsB[4] = {1, 1, 0, 0};
    ASSERT_EQ(kglOverlapCurvesOnBox(countsA, listA, countsB, listB, &out), 1);
    EXPECT_EQ(Ends(out), (std::vector<std::vector<double>>{{0.25, 0, 0.5, 0}, {0.5, 0, 0.75, 0}, {1, 0.5, 1, 1}}));
    const kglNCurve& c = *out[0];
    EXPECT_EQ(c.p, 1);
    ASSERT_EQ(c.knt->m, 3);
    EXPECT_EQ(std::vector<double>(c.knt->U, c.knt->U + 4), (std::vector<double>{0, 0, 1, 1}));
}

TEST_F(BoxCurves, ASkippedSideStillMovesPastItsCurves)
{
    // Side 0 is skipped because A has no curve there, yet B's first curve is passed over, so
    // side 1 pairs A's two curves with B's second.
    kglPtrMesh<kglNCurve*> rightA;
    rightA.Append(Line(1, 0, 1, 1));
    rightA.Append(Line(1, 0, 1, 0.75));
    const uint32_t countsA[4] = {0, 2, 0, 0}, countsB[4] = {1, 1, 0, 0};
    ASSERT_EQ(kglOverlapCurvesOnBox(countsA, rightA, countsB, listB, &out), 1);
    EXPECT_EQ(Ends(out), (std::vector<std::vector<double>>{{1, 0.5, 1, 1}, {1, 0.5, 1, 0.75}}));
}

TEST_F(BoxCurves, CountsPastTheListStopAtTheFirstMissingCurve)
{
    const uint32_t countsA[4] = {2, 2, 0, 0}, countsB[4] = {1, 1, 0, 0};
    EXPECT_EQ(kglOverlapCurvesOnBox(countsA, listA, countsB, listB, &out), 0);
    // The bottom's pairs and the first pair of the right side were handled before.
    EXPECT_EQ(out.GetCount(), 3u);
}

TEST_F(BoxCurves, TouchingEndsGiveAStraightCurveOfZeroLength)
{
    kglPtrMesh<kglNCurve*> a, b;
    a.Append(Line(0, 0, 0.5, 0));
    b.Append(Line(-0.5, 0, 0, 0));
    const uint32_t counts[4] = {1, 0, 0, 0};
    ASSERT_EQ(kglOverlapCurvesOnBox(counts, a, counts, b, &out), 1);
    EXPECT_EQ(Ends(out), (std::vector<std::vector<double>>{{0, 0, 0, 0}}));
}

// An out list that takes nothing, as when its memory runs out.
struct RefusingList : kglPtrMesh<kglNCurve*> {
    int Append(kglNCurve* const&) override { return 0; }
};

TEST_F(BoxCurves, AnOverlapCurveTheListRefusesIsDeletedAndAnswersZero)
{
    RefusingList refusing;
    const uint32_t countsA[4] = {2, 1, 0, 0}, countsB[4] = {1, 1, 0, 0};
    // The curve made for the first stretch is freed (the sanitized build checks no leak).
    EXPECT_EQ(kglOverlapCurvesOnBox(countsA, listA, countsB, listB, &refusing), 0);
    EXPECT_EQ(refusing.GetCount(), 0u);
}

TEST(SortDoubles, ValuesWithin1e8CompareEqual)
{
    const struct {
        double a, b;
        int32_t answer;
    } cases[] = {{1.0, 1.0 + 5e-9, 0}, {1.0, 1.0 + 2e-8, -1}, {2, 1, 1}, {-1, -1, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(kglCompareDoubles(&c.a, &c.b), c.answer) << c.a << " " << c.b;
}

TEST(SortDoubles, SortsAscendingInPlace)
{
    double values[] = {3, 1, 2};
    EXPECT_EQ(kglSortDoubles(values, 3), 1);
    EXPECT_EQ(std::vector<double>(values, values + 3), (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(kglSortDoubles(values, 0), 1);
    EXPECT_EQ(kglSortDoubles(nullptr, 0), 1);
}

TEST(SortDoubles, NearEqualRunsAndNaNsStayInsideTheArrayAndSorted)
{
    // Many values within 1e-8 of their neighbours and scattered NaNs: a comparison that calls
    // them equal is no strict order, which the sort must not be handed.
    std::vector<double> values;
    for (int i = 0; i < 2000; i++)
        values.push_back(i % 97 == 0 ? std::nan("") : (i * 7919 % 1000) * 5e-9);
    ASSERT_EQ(kglSortDoubles(values.data(), int32_t(values.size())), 1);
    size_t numbers = std::count_if(values.begin(), values.end(), [](double v) { return !std::isnan(v); });
    EXPECT_TRUE(std::is_sorted(values.begin(), values.begin() + long(numbers)));
    EXPECT_TRUE(std::all_of(values.begin() + long(numbers), values.end(), [](double v) { return std::isnan(v); }));
}

}  // namespace
