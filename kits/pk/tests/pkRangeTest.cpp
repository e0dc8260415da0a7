// The faces around an edge, curve and surface evaluation, the nearest points of two entities
// and curve approximation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "kits/pk/pk.h"
#include "kits/pk/tests/pkTestSession.h"

namespace {

class PkRange : public pk_testing::PkTestSession {
protected:
    // A wire body of the line through the point along the direction, over [0, length].
    static int LineWire(PK_VECTOR_t at, PK_VECTOR_t along, double length)
    {
        // The direction is scaled to unit length, so the line's parameter is the distance from the
        // start point and [0, length] covers that many units.
        const double n = std::sqrt(along.coord[0] * along.coord[0] + along.coord[1] * along.coord[1] +
                                   along.coord[2] * along.coord[2]);
        PK_LINE_sf_t sf{at, {{along.coord[0] / n, along.coord[1] / n, along.coord[2] / n}}};
        int line = 0, wire = 0;
        EXPECT_EQ(PK_LINE_create(&sf, &line), 0);
        PK_INTERVAL_t interval{{0, length}};
        PK_CURVE_make_wire_body_o_t options{2, 1e-6, 0, 0, 0, 0, PK_wire_indices_yes_c};
        // Passes null for the outputs it does not need.
        EXPECT_EQ(PK_CURVE_make_wire_body_2(1, &line, &interval, &options, &wire, nullptr, nullptr, nullptr), 0);
        return wire;
    }
    // The block's edge that runs along x on y = 0, z = 0.
    static int EdgeAlongX(int block)
    {
        // Picks the edge by its box: coordinates 1 and 4 are the y bounds and 2 and 5 the z
        // bounds, and all four must be within 1e-7 of 0; returns 0 if no edge matches.
        for (int e : List(PK_BODY_ask_edges, block)) {
            PK_BOX_t b;
            EXPECT_EQ(PK_TOPOL_find_box(e, &b), 0);
            if (std::fabs(b.coord[1]) < 1e-7 && std::fabs(b.coord[4]) < 1e-7 && std::fabs(b.coord[2]) < 1e-7 &&
                std::fabs(b.coord[5]) < 1e-7)
                return e;
        }
        return 0;
    }
    static PK_TOPOL_range_o_t Options()
    {
        return {3, PK_range_type_none_c, PK_range_type_none_c, PK_range_opt_level_c, PK_range_minimum_c, 0};
    }
    static void ExpectNear(const PK_VECTOR_t& v, double x, double y, double z)
    {
        // Each coordinate is compared to 1e-7.
        EXPECT_NEAR(v.coord[0], x, 1e-7);
        EXPECT_NEAR(v.coord[1], y, 1e-7);
        EXPECT_NEAR(v.coord[2], z, 1e-7);
    }
};

TEST_F(PkRange, EdgesOfASolidBoundTwoFacesOfASheetOneOfAWireNone)
{
    const int block = Block(1, 1, 1);
    // Every edge of the solid block has two distinct faces, and each of those faces lists the edge
    // back.
    for (int e : List(PK_BODY_ask_edges, block)) {
        const std::vector<int> faces = List(PK_EDGE_ask_faces, e);
        ASSERT_EQ(faces.size(), 2u);
        EXPECT_NE(faces[0], faces[1]);
        for (int f : faces) {
            const std::vector<int> edges = List(PK_FACE_ask_edges, f);
            EXPECT_NE(std::find(edges.begin(), edges.end(), e), edges.end());
        }
    }
    int sheet = 0;
    const int face = List(PK_BODY_ask_faces, block)[0];
    // A sheet made from one face has edges that each bound only that face.
    ASSERT_EQ(PK_FACE_make_sheet_body(1, &face, &sheet), 0);
    for (int e : List(PK_BODY_ask_edges, sheet))
        EXPECT_EQ(List(PK_EDGE_ask_faces, e).size(), 1u);
    const int wire = LineWire({{0, 0, 0}}, {{1, 0, 0}}, 1);
    EXPECT_EQ(List(PK_EDGE_ask_faces, List(PK_BODY_ask_edges, wire)[0]).size(), 0u);
    int n = 0;
    // A face tag where an edge is expected gives wrong_class.
    EXPECT_EQ(PK_EDGE_ask_faces(face, &n, nullptr), PK_ERROR_wrong_class);
}

TEST_F(PkRange, CurvesAndSurfacesAreEvaluatedWithTheirDerivatives)
{
    // The direction (0, 0.6, 0.8) has unit length, so at t = 5 the point is (1, 2 + 3, 3 + 4) =
    // (1, 5, 7); the first derivative is the direction and the second is 0.
    PK_LINE_sf_t sf{{{1, 2, 3}}, {{0, 0.6, 0.8}}};
    int line = 0;
    ASSERT_EQ(PK_LINE_create(&sf, &line), 0);
    PK_VECTOR_t p[4];
    // The output array holds the point followed by one vector for each derivative asked for, here
    // 3 of its 4 entries.
    ASSERT_EQ(PK_CURVE_eval(line, 5, 2, p), 0);
    ExpectNear(p[0], 1, 5, 7);
    ExpectNear(p[1], 0, 0.6, 0.8);
    ExpectNear(p[2], 0, 0, 0);

    // S(u, v) = (2u, 3v, uv) over the unit square: a bilinear net.
    double net[] = {0, 0, 0, 0, 3, 0, 2, 0, 0, 2, 3, 1};
    // Multiplicity 2 at both knots of a degree-1 surface gives one clamped span in each direction.
    int mult[2] = {2, 2};
    double knots[2] = {0, 1};
    PK_BSURF_sf_t bsf{1, 1, 2, 2, 3, PK_LOGICAL_false, net, PK_BSURF_form_unset_c, 2, 2, mult, mult,
                      knots, knots, PK_knot_unset_c, PK_knot_unset_c, 0, 0, 0, 0, PK_self_intersect_unset_c};
    int surf = 0;
    ASSERT_EQ(PK_BSURF_create(&bsf, &surf), 0);
    PK_VECTOR_t s[4];
    // With one derivative in u and one in v, the four results come back as S, Sv, Su and Suv, with
    // v varying fastest.
    ASSERT_EQ(PK_SURF_eval(surf, {{0.25, 0.5}}, 1, 1, PK_LOGICAL_false, s), 0);
    ExpectNear(s[0], 0.5, 1.5, 0.125);  // S
    ExpectNear(s[1], 2, 0, 0.5);        // Su
    ExpectNear(s[2], 0, 3, 0.25);       // Sv
    ExpectNear(s[3], 0, 0, 1);          // Suv

    const struct {
        PK_ERROR_code_t code;
        PK_ERROR_code_t expected;
    } refused[] = {
        {PK_CURVE_eval(line, NAN, 0, p), PK_ERROR_bad_value},
        {PK_CURVE_eval(line, 0, 4, p), PK_ERROR_bad_value},
        {PK_CURVE_eval(surf, 0, 0, p), PK_ERROR_wrong_class},
        {PK_CURVE_eval(999999, 0, 0, p), PK_ERROR_not_a_tag},
        {PK_SURF_eval(surf, {{0, NAN}}, 0, 0, PK_LOGICAL_false, s), PK_ERROR_bad_value},
        {PK_SURF_eval(surf, {{0, 0}}, 3, 0, PK_LOGICAL_false, s), PK_ERROR_bad_value},
        {PK_SURF_eval(surf, {{0, 0}}, 1, 1, PK_LOGICAL_true, s), PK_ERROR_bad_value},
        {PK_SURF_eval(line, {{0, 0}}, 0, 0, PK_LOGICAL_false, s), PK_ERROR_wrong_class},
    };
    for (size_t i = 0; i < std::size(refused); ++i)
        EXPECT_EQ(refused[i].code, refused[i].expected) << i;
}

// The nearest points of an edge and a wire, each on its own topology, with the edge's
// parameter of its point; a wire that crosses the edge is at distance 0.
TEST_F(PkRange, NearestPointsNameTheirTopologyAndParameters)
{
    const int block = Block(1, 1, 1);
    const int edge = EdgeAlongX(block);
    ASSERT_NE(edge, 0);
    const struct {
        PK_VECTOR_t at, along;
        double distance;
    } rays[] = {
        {{{0.5, -1, -2}}, {{0, 0, 1}}, 1},        // passes in front of the edge
        {{{0.25, -1, -1}}, {{0, 1, 1}}, 0},       // crosses it
    };
    for (const auto& ray : rays) {
        const int wire = LineWire(ray.at, ray.along, 10);
        const PK_TOPOL_range_o_t options = Options();
        PK_TOKEN_t result = 0;
        PK_range_1_r_t range;
        ASSERT_EQ(PK_TOPOL_range(edge, wire, &options, &result, &range), 0);
        ASSERT_EQ(result, PK_range_result_found_c);
        EXPECT_NEAR(range.distance, ray.distance, 1e-7);
        EXPECT_EQ(range.end[0].topol, edge);
        // The edge's nearest point is (at.x, 0, 0) in both cases.
        ExpectNear(range.end[0].vector, ray.at.coord[0], 0, 0);
        EXPECT_EQ(range.end[1].topol, List(PK_BODY_ask_edges, wire)[0]);
        PK_CURVE_t curve = 0;
        PK_INTERVAL_t interval;
        // The edge's curve is asked for, and the parameter in the range result must evaluate on it
        // to the same nearest point.
        ASSERT_EQ(PK_EDGE_ask_geometry(edge, PK_LOGICAL_true, &curve, nullptr, &interval), 0);
        PK_VECTOR_t onEdge;
        ASSERT_EQ(PK_CURVE_eval(curve, range.end[0].parameters[0], 0, &onEdge), 0);
        ExpectNear(onEdge, ray.at.coord[0], 0, 0);
    }
    // Two bodies: the blocks' facing faces are 2 apart.
    const int other = Block(1, 1, 1, 3, 0, 0);
    const PK_TOPOL_range_o_t options = Options();
    PK_TOKEN_t result = 0;
    PK_range_1_r_t range;
    ASSERT_EQ(PK_TOPOL_range(block, other, &options, &result, &range), 0);
    EXPECT_EQ(result, PK_range_result_found_c);
    EXPECT_NEAR(range.distance, 2, 1e-9);
}

TEST_F(PkRange, RefusedRangesAnswerTheirErrors)
{
    const int block = Block(1, 1, 1);
    const int wire = LineWire({{0, 0, 5}}, {{1, 0, 0}}, 1);
    PK_LINE_sf_t sf{{{0, 0, 0}}, {{1, 0, 0}}};
    int line = 0;
    ASSERT_EQ(PK_LINE_create(&sf, &line), 0);
    // Each copy changes one option to a refused value: a different version, an upper bound, an
    // extremum of 0, or a NaN tolerance.
    PK_TOPOL_range_o_t version = Options(), bounded = Options(), maximum = Options(), tolerance = Options();
    version.o_t_version = 2;
    bounded.upper_bound = PK_range_result_found_c;
    maximum.extremum = 0;
    tolerance.tolerance = NAN;
    const PK_TOPOL_range_o_t good = Options();
    const struct {
        int topol_1, topol_2;
        const PK_TOPOL_range_o_t* options;
        PK_ERROR_code_t expected;
    } cases[] = {
        {block, wire, &version, PK_ERROR_bad_value},   {block, wire, &bounded, PK_ERROR_bad_value},
        {block, wire, &maximum, PK_ERROR_bad_value},   {block, wire, &tolerance, PK_ERROR_bad_value},
        {block, wire, nullptr, PK_ERROR_bad_value},    {block, line, &good, PK_ERROR_wrong_class},
        {999999, wire, &good, PK_ERROR_not_a_tag},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        PK_TOKEN_t result = 0;
        PK_range_1_r_t range;
        EXPECT_EQ(PK_TOPOL_range(cases[i].topol_1, cases[i].topol_2, cases[i].options, &result, &range),
                  cases[i].expected)
            << i;
    }
    // Only the next call fails: the same call then succeeds and still finds a range.
    PK_TEST_fail_next("PK_TOPOL_range", PK_ERROR_memory_full);
    PK_TOKEN_t result = 0;
    PK_range_1_r_t range;
    EXPECT_EQ(PK_TOPOL_range(block, wire, &good, &result, &range), PK_ERROR_memory_full);
    EXPECT_EQ(PK_TOPOL_range(block, wire, &good, &result, &range), 0);
    EXPECT_EQ(result, PK_range_result_found_c);
}

// The approximation keeps the curve's parameters: its middle is the curve's middle.
TEST_F(PkRange, AnApproximationRunsOnTheCurvesParameters)
{
    // A quarter of the parabola (t, t^2, 0) as a quadratic B-curve over [0, 2].
    double vertices[] = {0, 0, 0, 1, 0, 0, 2, 4, 0};
    // Multiplicity 3 at both knots of a degree-2 curve makes a single Bezier span over [0, 2].
    int mult[2] = {3, 3};
    double knots[2] = {0, 2};
    PK_BCURVE_sf_t sf{2, 3, 3, PK_LOGICAL_false, vertices, PK_BCURVE_form_unset_c, 2, mult, knots,
                      PK_knot_unset_c, 0, 0, PK_self_intersect_unset_c};
    int curve = 0;
    ASSERT_EQ(PK_BCURVE_create(&sf, &curve), 0);
    const PK_CURVE_make_approx_o_t options{1, PK_approx_bcurve_c, 1e-6};
    int approx = 0;
    // The approximation covers [0.5, 1.5] in the curve's own parameters, so its parameter 1 and
    // the curve's parameter 1 name the same point.
    ASSERT_EQ(PK_CURVE_make_approx(curve, {{0.5, 1.5}}, &options, &approx), 0);
    PK_INTERVAL_t interval;
    ASSERT_EQ(PK_CURVE_ask_interval(approx, &interval), 0);
    EXPECT_NEAR(interval.value[0], 0.5, 1e-9);
    EXPECT_NEAR(interval.value[1], 1.5, 1e-9);
    PK_VECTOR_t mid, exact;
    ASSERT_EQ(PK_CURVE_eval(approx, 1, 0, &mid), 0);
    ASSERT_EQ(PK_CURVE_eval(curve, 1, 0, &exact), 0);
    ExpectNear(mid, exact.coord[0], exact.coord[1], exact.coord[2]);
    ExpectNear(exact, 1, 1, 0);

    const PK_CURVE_make_approx_o_t refused[] = {
        {2, PK_approx_bcurve_c, 1e-6}, {1, 0, 1e-6}, {1, PK_approx_bcurve_c, 0}, {1, PK_approx_bcurve_c, NAN}};
    for (const auto& o : refused) {
        int made = 0;
        EXPECT_EQ(PK_CURVE_make_approx(curve, {{0.5, 1.5}}, &o, &made), PK_ERROR_bad_value);
        EXPECT_EQ(made, 0);
    }
    int made = 0;
    // An empty interval [1, 1] is refused.
    EXPECT_EQ(PK_CURVE_make_approx(curve, {{1, 1}}, &options, &made), PK_ERROR_bad_value);
}

}  // namespace
