// The intersection of trim regions on the unit plane, with the helpers it rests on: trim polygons
// of a description, curves on a line, and trim curves sorted by the box edges.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "kits/gs/IwCurve.h"
#include "nurbs/kglNCurve.h"
#include "nurbs/kglNURBS.h"
#include "nurbs/kglTrimRegions.h"
#include "nurbs/testing/kglTestNurbsLeaves.h"

namespace {

const double kBox[4] = {0, 1, 0, 1};

std::unique_ptr<kglLKLD_NurbsCurveDesc> Desc(const std::vector<kglVector4>& points, const std::vector<double>& knots,
                                             int32_t order) {
    auto d = std::make_unique<kglLKLD_NurbsCurveDesc>();
    for (const kglVector4& p : points) d->mshPoints.Append(p);
    for (double k : knots) d->mshKnots.Append(k);
    d->nOrder = order;
    d->nFlags = NURBS_DESC_TRIM_MARK;
    return d;
}

// A marked straight trim curve from (x0, y0) to (x1, y1).
std::unique_ptr<kglLKLD_NurbsCurveDesc> Segment(double x0, double y0, double x1, double y1) {
    return Desc({{x0, y0, 0, 1}, {x1, y1, 0, 1}}, {0, 0, 1, 1}, 2);
}

// A marked circle about (x, y), counter-clockwise from its point at +x.
std::unique_ptr<kglLKLD_NurbsCurveDesc> Circle(double x, double y, double r) {
    kglNURBS c;
    EXPECT_EQ(c.SetCircle({x, y, 0, 1}, r), 1);
    return Desc({c.GetPoints()->begin(), c.GetPoints()->end()}, {c.GetUKnots()->begin(), c.GetUKnots()->end()},
                int32_t(c.GetUOrder()));
}

// The plane x = u, y = v over the unit square, its trim curves joined where their ends meet.
struct Plane {
    std::unique_ptr<kglLKLD_NurbsSurfDesc> desc = std::make_unique<kglLKLD_NurbsSurfDesc>();

    Plane() {
        for (kglVector4 p : {kglVector4{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, 0, 1}}) desc->mshPoints.Append(p);
        for (double k : {0.0, 0.0, 1.0, 1.0}) {
            desc->mshKnotsU.Append(k);
            desc->mshKnotsV.Append(k);
        }
        desc->nOrderU = desc->nOrderV = 2;
        desc->nPointsU = desc->nPointsV = 2;
    }
    Plane& Trim(std::unique_ptr<kglLKLD_NurbsCurveDesc> c) {
        desc->lkldTrims.Append(c.release());
        desc->lkldTrims.FindJoins2D(1e-6, 1e-6);
        return *this;
    }
    Plane& Border() {
        Trim(Segment(0, 0, 1, 0)).Trim(Segment(1, 0, 1, 1)).Trim(Segment(1, 1, 0, 1));
        return Trim(Segment(0, 1, 0, 0));
    }
    kglPtrMesh<kglLKLD_NurbsCurveDesc*>& Trims() { return *desc->lkldTrims.GetList(); }
};

// Ends of a description's curve and the point in the middle of its domain.
struct Shape {
    kglVector2 first, last, middle;
};

Shape ShapeOf(kglLKLD_NurbsCurveDesc* d) {
    kglNCurve c;
    EXPECT_EQ(c.SetFromCurveDesc(d), 1);
    double t0, t1, p[3];
    c.GetDomain(&t0, &t1);
    Shape s;
    c.Evaluate(t0, p, nullptr, nullptr);
    s.first = {p[0], p[1]};
    c.Evaluate(t1, p, nullptr, nullptr);
    s.last = {p[0], p[1]};
    c.Evaluate(0.5 * (t0 + t1), p, nullptr, nullptr);
    s.middle = {p[0], p[1]};
    return s;
}

// The closed polygon of curves that follow one another end to end, each sampled densely.
double EnclosedArea(const std::vector<kglLKLD_NurbsCurveDesc*>& curves) {
    std::vector<std::vector<kglVector2>> pieces;
    for (kglLKLD_NurbsCurveDesc* d : curves) {
        kglNCurve c;
        c.SetFromCurveDesc(d);
        double t0, t1, p[3];
        c.GetDomain(&t0, &t1);
        std::vector<kglVector2> piece;
        for (int k = 0; k <= 2000; k++) {
            c.Evaluate(t0 + (t1 - t0) * k / 2000, p, nullptr, nullptr);
            piece.push_back({p[0], p[1]});
        }
        pieces.push_back(piece);
    }
    std::vector<kglVector2> loop = pieces[0];
    for (size_t i = 1; i < pieces.size(); i++) {
        std::vector<kglVector2> next = pieces[i];
        if (next.back().Distance(loop.back()) < next.front().Distance(loop.back()))
            next.assign(next.rbegin(), next.rend());
        loop.insert(loop.end(), next.begin(), next.end());
    }
    double sum = 0;
    for (size_t k = 0; k < loop.size(); k++) {
        const kglVector2& prev = loop[k ? k - 1 : loop.size() - 1];
        sum += prev.x * loop[k].y - loop[k].x * prev.y;
    }
    return std::fabs(sum) / 2;
}

// The leaf of a NURBS surface whose data holds B.
struct TrimLeaf {
    kglTestNurbsLeaf surface{kglTestNurbsSurfKind};
    kglLKLD_NurbsSurf& Data() { return surface.Kernel()->surfaces; }
    kglLKLD_NurbsSurfDesc* Hold(Plane& b) {
        Data().mshpSurfs.Append(b.desc.get());
        return b.desc.release();
    }
};

TEST(IntersectTrimRegions, ADiscInsideBordersReplacesTheBorderCurves) {
    Plane a, b;
    a.Trim(Circle(0.3, 0.5, 0.2));
    b.Border();
    TrimLeaf leaf;
    kglLKLD_NurbsSurfDesc* held = leaf.Hold(b);
    const std::vector<kglLKLD_NurbsCurveDesc*> border(held->lkldTrims.GetItems(), held->lkldTrims.GetItems() + 4);

    ASSERT_EQ(kglIntersectTrimRegions(leaf.surface.leaf, &leaf.Data(), a.desc.get(), held, 0.001, kBox), 1);
    kglPtrMesh<kglLKLD_NurbsCurveDesc*>& trims = *held->lkldTrims.GetList();
    ASSERT_EQ(trims.GetCount(), 1u);
    EXPECT_EQ(trims[0]->nFlags & NURBS_DESC_TRIM_MARK, NURBS_DESC_TRIM_MARK);
    const Shape s = ShapeOf(trims[0]);
    EXPECT_NEAR(s.first.Distance(s.last), 0, 1e-9);
    EXPECT_NEAR(s.middle.Distance({0.3, 0.5}), 0.2, 1e-9);
    // The removals, each with its running index at the time (the surface is entity 0), then the
    // circle in their place.
    EXPECT_EQ(leaf.surface.Notices(), (std::vector<kglTestNotice>{{WORLD_EVENT_ENTITY_REMOVED, border[0], 1},
                                                                 {WORLD_EVENT_ENTITY_REMOVED, border[1], 1},
                                                                 {WORLD_EVENT_ENTITY_REMOVED, border[2], 1},
                                                                 {WORLD_EVENT_ENTITY_REMOVED, border[3], 1},
                                                                 {WORLD_EVENT_ENTITY_ADDED, trims[0], 1}}));
}

TEST(IntersectTrimRegions, ADiscAcrossAHoleGivesTheHolesArcInsideAndTheDiscsArcOutside) {
    Plane a, b;
    a.Trim(Circle(0.3, 0.5, 0.2));
    b.Border().Trim(Circle(0.5, 0.5, 0.2));
    TrimLeaf leaf;
    kglLKLD_NurbsSurfDesc* held = leaf.Hold(b);

    ASSERT_EQ(kglIntersectTrimRegions(leaf.surface.leaf, &leaf.Data(), a.desc.get(), held, 0.001, kBox), 1);
    kglPtrMesh<kglLKLD_NurbsCurveDesc*>& trims = *held->lkldTrims.GetList();
    ASSERT_EQ(trims.GetCount(), 2u);
    const double h = std::sqrt(0.03);  // 0.1732051
    std::vector<Shape> shapes;
    for (kglLKLD_NurbsCurveDesc* d : trims) shapes.push_back(ShapeOf(d));
    // The hole's arc (first: b's curves come before a's) lies inside the disc, the disc's arc
    // outside the hole; both run between the crossings.
    EXPECT_LT(shapes[0].middle.Distance({0.3, 0.5}), 0.2);
    EXPECT_NEAR(shapes[0].middle.Distance({0.5, 0.5}), 0.2, 1e-9);
    EXPECT_GT(shapes[1].middle.Distance({0.5, 0.5}), 0.2);
    EXPECT_NEAR(shapes[1].middle.Distance({0.3, 0.5}), 0.2, 1e-9);
    for (const Shape& s : shapes) {
        const kglVector2 low = s.first.y < s.last.y ? s.first : s.last, high = s.first.y < s.last.y ? s.last : s.first;
        EXPECT_NEAR(low.Distance({0.4, 0.5 - h}), 0, 1e-3);
        EXPECT_NEAR(high.Distance({0.4, 0.5 + h}), 0, 1e-3);
    }
    EXPECT_NEAR(EnclosedArea({trims[0], trims[1]}), 0.0765289, 1e-3);
    EXPECT_EQ(leaf.surface.CountNotices(WORLD_EVENT_ENTITY_REMOVED), 5);
    EXPECT_EQ(leaf.surface.CountNotices(WORLD_EVENT_ENTITY_ADDED), 2);
}

TEST(IntersectTrimRegions, CutsCloserThanAThousandthGiveNoPieceBetweenThem) {
    // A slot 0.0006 wide crosses the disc's lowest point: the disc's circle is cut twice about
    // 0.0005 apart in its parameter, and its pieces run over the slot from the first cut.
    Plane a, b;
    a.Trim(Circle(0.3, 0.5, 0.2));
    const double w = 0.0003;
    b.Border()
        .Trim(Segment(0.3 - w, 0.2, 0.3 + w, 0.2))
        .Trim(Segment(0.3 + w, 0.2, 0.3 + w, 0.4))
        .Trim(Segment(0.3 + w, 0.4, 0.3 - w, 0.4))
        .Trim(Segment(0.3 - w, 0.4, 0.3 - w, 0.2));
    TrimLeaf leaf;
    kglLKLD_NurbsSurfDesc* held = leaf.Hold(b);
    ASSERT_EQ(kglIntersectTrimRegions(leaf.surface.leaf, &leaf.Data(), a.desc.get(), held, 1e-7, kBox), 1);
    int discPieces = 0;
    for (kglLKLD_NurbsCurveDesc* d : *held->lkldTrims.GetList()) {
        const Shape s = ShapeOf(d);
        if (std::fabs(s.middle.Distance({0.3, 0.5}) - 0.2) > 1e-9) continue;  // a side of the slot
        discPieces++;
        for (kglVector2 end : {s.first, s.last})
            if (end.y < 0.31) {
                EXPECT_NEAR(end.x, 0.3 - w, 1e-6);
            }
    }
    EXPECT_EQ(discPieces, 2);
}

TEST(IntersectTrimRegions, AMissingDescriptionAnswersZeroAfterTheRemovals) {
    Plane a, b;
    a.Trim(Circle(0.3, 0.5, 0.2));
    b.Border();
    TrimLeaf leaf;
    kglLKLD_NurbsSurfDesc* held = leaf.Hold(b);
    leaf.surface.Kernel()->failNewDesc = true;
    EXPECT_EQ(kglIntersectTrimRegions(leaf.surface.leaf, &leaf.Data(), a.desc.get(), held, 0.001, kBox), 0);
    EXPECT_EQ(held->lkldTrims.GetList()->GetCount(), 0u);
    EXPECT_EQ(leaf.surface.CountNotices(WORLD_EVENT_ENTITY_REMOVED), 4);
    EXPECT_EQ(leaf.surface.CountNotices(WORLD_EVENT_ENTITY_ADDED), 0);
}

TEST(SurfDescTrimPolygons, LoopsAsClosedPolygonsAndNothingWithoutLoops) {
    Plane plain;
    kglFastMesh<uint32_t> sizes;
    kglFastMesh<kglVector2> points;
    sizes.Append(1);
    kglSurfDescTrimPolygons(plain.desc.get(), &sizes, &points);
    EXPECT_EQ(sizes.GetCount(), 0u);
    EXPECT_EQ(points.GetCount(), 0u);

    Plane holed;
    holed.Border().Trim(Circle(0.5, 0.5, 0.2));
    kglSurfDescTrimPolygons(holed.desc.get(), &sizes, &points);
    ASSERT_EQ(sizes.GetCount(), 2u);
    // Each side of the border is one segment, sampled at its start and its middle; the last
    // side's end closes the loop.
    EXPECT_EQ(sizes[0], 9u);
    const kglVector2* circle = points.GetItems() + sizes[0];
    EXPECT_GT(sizes[1], 8u);
    for (uint32_t k = 0; k < sizes[1]; k++) EXPECT_NEAR(circle[k].Distance({0.5, 0.5}), 0.2, 1e-9);
}

TEST(IwCurveOnLine, EveryControlPointWithinTheTolerance) {
    auto kit = [](kglNCurve& c) { return std::make_unique<IwBSplineCurve>(iwContext(), &c, 2); };
    kglNCurve bottom, bent;
    const kglVector4 line[3] = {{0.2, 0, 0, 1}, {0.5, 5e-8, 0, 1}, {0.9, 0, 0, 1}};
    const kglVector4 bow[3] = {{0.2, 0, 0, 1}, {0.5, 1e-3, 0, 1}, {0.9, 0, 0, 1}};
    const double knots[6] = {0, 0, 0, 1, 1, 1};
    ASSERT_EQ(bottom.Set(line, 3, knots, 3, 0), 1);
    ASSERT_EQ(bent.Set(bow, 3, knots, 3, 0), 1);
    const double a[3] = {0, 0, 0}, b[3] = {1, 0, 0};
    EXPECT_EQ(kglIwCurveOnLine(a, b, *kit(bottom), 1e-7), 1);
    EXPECT_EQ(kglIwCurveOnLine(b, a, *kit(bottom), 1e-7), 1);  // the line runs on past its ends
    EXPECT_EQ(kglIwCurveOnLine(a, b, *kit(bent), 1e-7), 0);
    EXPECT_EQ(kglIwCurveOnLine(a, b, *kit(bent), 1e-2), 1);
    // A line without direction holds no curve.
    EXPECT_EQ(kglIwCurveOnLine(a, a, *kit(bottom), 1e-7), 0);
}

TEST(SortTrimCurvesByEdge, MarkedCurvesByTheFirstEdgeTheyLieOnTheRestInside) {
    Plane p;
    p.Trim(Segment(0, 1, 0, 0.5))       // left
        .Trim(Segment(0.2, 0, 0.6, 0))  // bottom
        .Trim(Circle(0.5, 0.5, 0.2))    // inside
        .Trim(Segment(1, 0, 1, 1))      // right
        .Trim(Segment(0.6, 0, 1, 0));   // bottom
    p.Trims()[4]->nFlags = 0;            // unmarked: left out
    uint32_t counts[4] = {9, 9, 9, 9};
    kglPtrMesh<kglNCurve*> edges, inner;
    ASSERT_EQ(kglSortTrimCurvesByEdge(kBox, p.desc.get(), counts, &edges, &inner), 1);
    EXPECT_EQ(std::vector<uint32_t>(counts, counts + 4), (std::vector<uint32_t>{1, 1, 0, 1}));
    ASSERT_EQ(edges.GetCount(), 3u);
    EXPECT_EQ(edges[0]->pol->Pw[0].x, 0.2);  // bottom, right, left
    EXPECT_EQ(edges[1]->pol->Pw[0].x, 1);
    EXPECT_EQ(edges[2]->pol->Pw[0].y, 1);
    ASSERT_EQ(inner.GetCount(), 1u);
    EXPECT_EQ(inner[0]->p, 2);
}

}  // namespace
