// Geometry makers and the kernel checks.
#include "kgl_ps/kglpsUtils.h"
#include "kgl_ps/tests/kglpsTestSession.h"

namespace {

using KglpsMakers = kglpsSessionTest;

// A straight degree-1 curve whose middle span has both ends at (1, 0, 0).
int CollapsedSpanCurve()
{
    // The point (1, 0, 0) is given twice, so the span from knot 1 to knot 2 has zero length; the
    // knot multiplicities 2 + 1 + 1 + 2 = 6 equal 4 vertices plus degree 1 plus one.
    double vertices[] = {0, 0, 0, 1, 0, 0, 1, 0, 0, 2, 0, 0};
    int mult[] = {2, 1, 1, 2};
    double knots[] = {0, 1, 2, 3};
    PK_BCURVE_sf_t sf{1, 4, 3, 0, vertices, PK_BCURVE_form_unset_c, 4, mult, knots,
                      PK_knot_unset_c, 0, 0, PK_self_intersect_unset_c};
    int curve = 0;
    EXPECT_EQ(PK_BCURVE_create(&sf, &curve), 0);
    return curve;
}

TEST_F(KglpsMakers, LineBodyRunsAlongTheUnitAxis)
{
    int body = 0, curve = 0;
    // The points are (0, 0, 0) and (3, 4, 0), 5 apart, so the edge interval should run from 0 to 5
    // and the unit axis should be (3/5, 4/5, 0) = (0.6, 0.8, 0).
    ASSERT_EQ(kglpsUtils::CreateLineBody(kglVector4(0, 0, 0), kglVector4(3, 4, 0), &body, &curve), 1);
    std::vector<int> edges = List(PK_BODY_ask_edges, body);
    ASSERT_EQ(edges.size(), 1u);
    int edgeCurve = 0, cls = 0;
    PK_INTERVAL_t interval;
    // The second argument asks for the geometry in the edge's own sense, and the edge should reuse
    // the curve that CreateLineBody handed back.
    ASSERT_EQ(PK_EDGE_ask_geometry(edges[0], 1, &edgeCurve, &cls, &interval), 0);
    EXPECT_EQ(edgeCurve, curve);
    EXPECT_EQ(cls, PK_CLASS_line);
    EXPECT_NEAR(interval.value[0], 0, 1e-12);
    EXPECT_NEAR(interval.value[1], 5, 1e-12);
    PK_LINE_sf_t line;
    ASSERT_EQ(PK_LINE_ask(curve, &line), 0);
    EXPECT_NEAR(line.axis.coord[0], 0.6, 1e-15);
    EXPECT_NEAR(line.axis.coord[1], 0.8, 1e-15);
    EXPECT_EQ(line.axis.coord[2], 0);
    PK_TOKEN_t type;
    PK_BODY_ask_type(body, &type);
    EXPECT_EQ(type, PK_BODY_type_wire_c);
}

TEST_F(KglpsMakers, PointsTooCloseMakeNothing)
{
    // Tags are handed out in order, so two blocks bracket whatever CreateLineBody makes between
    // them.
    int before = Block(1, 1, 1);
    // The outputs start at 5 so that the test shows the failing call resets them to 0 rather than
    // leaving them unchanged.
    int body = 5, curve = 5;
    EXPECT_EQ(kglpsUtils::CreateLineBody(kglVector4(0, 0, 0), kglVector4(1e-15, 0, 0), &body, &curve), 0);
    EXPECT_EQ(body, 0);
    EXPECT_EQ(curve, 0);
    // Nothing was made: the next entity takes the next tag after the block's last one.
    int after = Block(1, 1, 1);
    // A gap of 35 is exactly one block's worth, 1 + 6 + 12 + 8 + 6 + 1 + 1, so the refused call
    // added no entity.
    EXPECT_EQ(after - before, 1 + 6 + 12 + 8 + 6 + 1 + 1);
}

TEST_F(KglpsMakers, TrimCurveBecomesASpaceCurveInThePlaneZ0)
{
    // These are three 2D vertices, given as pairs, for a degree-2 Bezier trim curve whose
    // multiplicities 3 + 3 = 6 equal 3 vertices plus 2 plus 1.
    double vertices[] = {0, 0, 0.5, 1, 1, 0.5};
    int mult[] = {3, 3};
    double knots[] = {0, 1};
    PK_BCURVE_sf_t sf{2, 3, 2, 0, vertices, PK_BCURVE_form_unset_c, 2, mult, knots,
                      PK_knot_unset_c, 0, 0, PK_self_intersect_unset_c};
    int trim = 0;
    ASSERT_EQ(PK_BCURVE_create(&sf, &trim), 0);
    int body = 0, curve = 0;
    ASSERT_EQ(kglpsUtils::CreateTrimCurveBody(trim, &body, &curve), 1);
    PK_BCURVE_sf_t back;
    ASSERT_EQ(PK_BCURVE_ask(curve, &back), 0);
    EXPECT_EQ(back.vertex_dim, 3);
    EXPECT_EQ(back.degree, 2);
    // The second vertex (0.5, 1) comes back as (0.5, 1, 0): the z coordinate 0 is added to each 2D
    // vertex.
    EXPECT_DOUBLE_EQ(back.vertex[3], 0.5);
    EXPECT_DOUBLE_EQ(back.vertex[4], 1);
    EXPECT_DOUBLE_EQ(back.vertex[5], 0);
    // PK_BCURVE_ask allocates these arrays, so the caller frees each one.
    PK_MEMORY_free(back.vertex);
    PK_MEMORY_free(back.knot);
    PK_MEMORY_free(back.knot_mult);
    EXPECT_EQ(List(PK_BODY_ask_edges, body).size(), 1u);
    int none = 0;
    // A block is not a curve, so the call is refused and returns 0; the null curve output is
    // allowed on this path.
    EXPECT_EQ(kglpsUtils::CreateTrimCurveBody(Block(1, 1, 1), &none, nullptr), 0);
}

TEST(KglpsKnots, DistinctKnotsAndMultiplicities)
{
    const double clamped[] = {0, 0, 0, 0, 1, 1, 1, 1};
    kglFastMesh<double> values;
    kglFastMesh<unsigned> mults;
    // A clamped cubic merges into two distinct knots, each of multiplicity 4, which the limit of 4
    // accepts.
    ASSERT_EQ(kglpsUtils::FindDistinctKnots(clamped, 8, 4, values, mults), 1);
    ASSERT_EQ(values.GetCount(), 2u);
    EXPECT_EQ(values[0], 0);
    EXPECT_EQ(values[1], 1);
    EXPECT_EQ(mults[0], 4u);
    EXPECT_EQ(mults[1], 4u);
    // With a limit of 3, a multiplicity of 4 is rejected and the call returns 0.
    EXPECT_EQ(kglpsUtils::FindDistinctKnots(clamped, 8, 3, values, mults), 0);
    const double close[] = {0, 5e-15};
    // Knots 5e-15 apart are taken as one knot of multiplicity 2.
    ASSERT_EQ(kglpsUtils::FindDistinctKnots(close, 2, 4, values, mults), 1);
    EXPECT_EQ(values.GetCount(), 1u);
    EXPECT_EQ(mults[0], 2u);
    // A single knot value is refused.
    EXPECT_EQ(kglpsUtils::FindDistinctKnots(close, 1, 4, values, mults), 0);
}

// A 4 x 4 flat net; with wrap, its v rows lie at y = 0, 1, -1, 0, so that the last row
// lies on the first and the end tangents of every column point the same way (+y).
std::vector<kglVector4> Net(bool wrap)
{
    // Point (i, j) is stored at index j * 4 + i, so index 12 is the first point of the last row.
    const double wrapped[4] = {0, 1, -1, 0};
    std::vector<kglVector4> net;
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            net.push_back(kglVector4(i, wrap ? wrapped[j] : j, 0));
    return net;
}

TEST_F(KglpsMakers, BSurfClosureAndRationality)
{
    const double knots[] = {0, 0, 0, 0, 1, 1, 1, 1};
    std::vector<kglVector4> periodic = Net(true);
    kglpsBSurfClosureFlags f = kglpsBSurfClosure(4, 4, periodic.data());
    EXPECT_TRUE(f.vClosed);
    EXPECT_TRUE(f.vPeriodic);
    EXPECT_FALSE(f.uClosed);
    EXPECT_FALSE(f.uPeriodic);
    // Lifting one point by 1e-6 is enough to open the v direction.
    periodic[12].y = 1e-6;  // the last row leaves the first
    EXPECT_FALSE(kglpsBSurfClosure(4, 4, periodic.data()).vClosed);
    periodic[12].y = 0;
    int surface = kglpsUtils::CreateBSurf(4, 4, 4, 4, periodic.data(), knots, knots);
    ASSERT_NE(surface, 0);
    PK_BSURF_sf_t sf;
    ASSERT_EQ(PK_BSURF_ask(surface, &sf), 0);
    EXPECT_TRUE(sf.is_v_closed);
    EXPECT_TRUE(sf.is_v_periodic);
    EXPECT_FALSE(sf.is_u_periodic);
    EXPECT_FALSE(sf.is_rational);
    // The clamped knot vector 0,0,0,0,1,1,1,1 reaches the kernel as two distinct values.
    EXPECT_EQ(sf.n_u_knots, 2);
    PK_MEMORY_free(sf.vertex);
    PK_MEMORY_free(sf.u_knot);
    PK_MEMORY_free(sf.v_knot);
    PK_MEMORY_free(sf.u_knot_mult);
    PK_MEMORY_free(sf.v_knot_mult);

    // One weight of 0.5 makes the surface rational with homogeneous vertices.
    std::vector<kglVector4> weighted = Net(false);
    // The kernel keeps rational vertices in homogeneous form, so z = 2 is stored as 2 * 0.5 = 1
    // next to the weight 0.5.
    weighted[5] = kglVector4(1, 1, 2, 0.5);
    surface = kglpsUtils::CreateBSurf(4, 4, 4, 4, weighted.data(), knots, knots);
    ASSERT_EQ(PK_BSURF_ask(surface, &sf), 0);
    EXPECT_TRUE(sf.is_rational);
    EXPECT_EQ(sf.vertex_dim, 4);
    // Input point j * nu + i = 5 is (i 1, j 1): kernel vertex i * nv + j = 5.
    EXPECT_DOUBLE_EQ(sf.vertex[5 * 4 + 2], 1.0);
    EXPECT_DOUBLE_EQ(sf.vertex[5 * 4 + 3], 0.5);
    PK_MEMORY_free(sf.vertex);
    PK_MEMORY_free(sf.u_knot);
    PK_MEMORY_free(sf.v_knot);
    PK_MEMORY_free(sf.u_knot_mult);
    PK_MEMORY_free(sf.v_knot_mult);

    // A 2 x 2 net is never periodic.
    kglVector4 flat[4] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    // Four equal points make both directions closed, but no direction is reported as periodic.
    f = kglpsBSurfClosure(2, 2, flat);
    EXPECT_TRUE(f.uClosed && f.vClosed);
    EXPECT_FALSE(f.uPeriodic || f.vPeriodic);
}

TEST_F(KglpsMakers, ChecksFindCollapsedSpans)
{
    int box = Block(1, 1, 1);
    // The vector starts with three entries; after CheckGeom it holds exactly one, so the call
    // replaces the old contents.
    std::vector<PK_check_fault_s> faults(3);
    // A valid block passes the check and CheckBody returns 1.
    EXPECT_EQ(kglpsUtils::CheckBody(box, &faults), 1);
    int curve = CollapsedSpanCurve();
    EXPECT_EQ(kglpsUtils::CheckGeom(curve, &faults), 0);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0].state, 13806);
    EXPECT_EQ(faults[0].entity_1, curve);
    // The fault point lies at x = 1, where the zero-length span sits.
    EXPECT_DOUBLE_EQ(faults[0].point.coord[0], 1);

    PK_INTERVAL_t whole{{0, 3}};
    // The whole knot range 0 to 3 becomes a wire body, so the body check sees the collapsed span
    // too.
    PK_CURVE_make_wire_body_o_t options{2, 1e-6, 1, 1, 1, 1, PK_wire_indices_yes_c};
    int wire = 0;
    ASSERT_EQ(PK_CURVE_make_wire_body_2(1, &curve, &whole, &options, &wire, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(kglpsUtils::CheckBody(wire, &faults), 0);
    bool collapsed = false;
    for (const PK_check_fault_s& f : faults)
        collapsed = collapsed || f.state == 13806;
    EXPECT_TRUE(collapsed);
}

TEST_F(KglpsMakers, SelfCrossingCurveIsAFault)
{
    // A degree-1 figure of eight.
    double vertices[] = {0, 0, 0, 2, 2, 0, 2, 0, 0, 0, 2, 0};
    int mult[] = {2, 1, 1, 2};
    double knots[] = {0, 1, 2, 3};
    PK_BCURVE_sf_t sf{1, 4, 3, 0, vertices, PK_BCURVE_form_unset_c, 4, mult, knots,
                      PK_knot_unset_c, 0, 0, PK_self_intersect_unset_c};
    int curve = 0;
    ASSERT_EQ(PK_BCURVE_create(&sf, &curve), 0);
    std::vector<PK_check_fault_s> faults;
    EXPECT_EQ(kglpsUtils::CheckGeom(curve, &faults), 0);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0].state, PK_check_state_self_int_c);
}

TEST_F(KglpsMakers, ChecksThatCannotRunAreFaults)
{
    int box = Block(1, 1, 1);
    std::vector<PK_check_fault_s> faults;
    // PK_TEST_fail_next makes the next call of the named function fail with the given error;
    // CheckBody turns that failure into a single check-failed fault instead of reporting a pass.
    PK_TEST_fail_next("PK_BODY_check", PK_ERROR_check_failed);
    EXPECT_EQ(kglpsUtils::CheckBody(box, &faults), 0);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults[0].state, PK_check_state_check_failed_c);
    PK_TEST_fail_next("PK_GEOM_check", PK_ERROR_check_failed);
    // A failed geometry check still returns 0 when there is no fault vector to fill.
    EXPECT_EQ(kglpsUtils::CheckGeom(CollapsedSpanCurve(), nullptr), 0);
    EXPECT_EQ(kglpsUtils::CheckGeom(box, &faults), 0);  // not geometry: refused, so a fault
    EXPECT_EQ(faults[0].state, PK_check_state_check_failed_c);
}

}  // namespace
