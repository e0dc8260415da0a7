// The exporter's converters, sewing, edge merging and validation: knots, closure and standard
// forms; trimmed sheets, sewn cubes and closed sheets; solids united or refused; curve leaves
// into wires; chains of arcs merged; and the kernel's refusals handled.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "core/kglFolders.h"
#include "core/kglMatrix44.h"
#include "kgl_ps/kglpsDelta.h"
#include "kgl_ps/kglpsExporter.h"
#include "kgl_ps/kglpsKernel.h"
#include "kgl_ps/kglpsPlugin.h"
#include "kgl_ps/kglpsUtils.h"
#include "kgl_ps/tests/kglpsTestLeaves.h"
#include "kgl_ps/tests/kglpsTestSession.h"
#include "kits/pk/testing/pk_entity_testing.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "nurbs/kglNCurve.h"
#include "nurbs/kglNSurface.h"
#include "nurbs/testing/kglTestNurbsLeaves.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglMain.h"
#include "scene/kglMainFactories.h"

// Gathers the exporter's separate steps behind static calls, so each test can drive a single step
// with made-up input.
struct kglpsExportGeomTesting {
    static kglpsExportOptions& Options(kglpsExport& e) { return e.options; }
    // Only the call's effect on the exporter is wanted here; the tolerance it returns is thrown
    // away.
    static void SetUnit(kglpsExport& e, int unit) { e.GetSewTol(unsigned(unit), 1.0); }
    static int DistinctKnots(kglpsExport& e, std::vector<double> knots, unsigned order, std::vector<double>* values,
                             std::vector<int>* mults)
    {
        kglFastMesh<double> mesh;
        for (double k : knots)
            mesh.Append(k);
        // Knots within 1e-14 of each other count as one value.
        return e.GetDistinctKnots(mesh, 1e-14, order, values, mults);
    }
    static int ConvertCurve(kglpsExport& e, kglNCurve* c, PK_BCURVE_sf_t* sf, int planar)
    {
        // The domain and the box are zeroed outputs that these tests never read.
        PK_INTERVAL_t domain{};
        return e.ConvertCurve(c, &domain, sf, planar);
    }
    static int ConvertSurf(kglpsExport& e, kglNSurface* s, PK_BSURF_sf_t* sf)
    {
        PK_UVBOX_t box{};
        return e.ConvertSurf(s, &box, sf);
    }
    static double SewTol(kglpsExport& e) { return e.GetSewTol(); }
    static int Sew(kglpsExport& e, std::vector<int>& bodies) { return e.SewBodies(bodies); }
    static int Validate(kglpsExport& e, std::vector<int>& bodies) { return e.ValidateParts(bodies); }
    static int ExportCurve(kglpsExport& e, kglLeaf* leaf, std::vector<int>* bodies) { return e.ExportCurve(leaf, bodies); }
    static int ExportSurface(kglpsExport& e, kglLeaf* leaf, std::vector<int>* bodies)
    {
        return e.ExportSurface(leaf, bodies);
    }
};
using T = kglpsExportGeomTesting;

namespace {

// This is the weight of a rational quadratic's middle control point for a 90-degree arc.
const double kW = std::sqrt(0.5);
constexpr double kMissingWeight = -1.7976931348623157e308;  // the lowest double: no weight

// Host service 18 for the bridge, and the numerics objects the factory lends.
void* Resolver(int service, int, int) { return service == 18 ? reinterpret_cast<void*>(&kglGetMain) : nullptr; }

// A named, coloured leaf of the NURBS curve or surface kind in a world of its own.
struct TestLeaf : kglTestNurbsLeaf {
    // The colour's green part, 0.5, is what the curve-export test reads back.
    explicit TestLeaf(int32_t kind) : kglTestNurbsLeaf(kind)
    {
        kglpsNameTestLeaf(leaf, u"Leaf A", kglVector4(0.25, 0.5, 0.75, 1));
    }
    kglLKLD_NurbsCurve& Curves() { return Kernel()->curves; }
    kglLKLD_NurbsSurf& Surfaces() { return Kernel()->surfaces; }
};

// A quarter circle of radius r about (cx, cy) from angle a0 (multiples of 90 degrees), rational.
void AddQuarter(kglLKLD_NurbsCurve& data, double cx, double cy, double r, int quarter, int flags)
{
    // The control points of the upper half of a unit circle. Rows past index 4 are mirrored
    // through the origin. Quarter 2 uses i = 4, 5, 6, which gives (-1,0), then -c[1] = (-1,-1),
    // then -c[2] = (0,-1).
    const double c[5][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}};
    std::vector<kglVector4> pts;
    for (int k = 0; k < 3; ++k) {
        int i = quarter * 2 + k;
        double x = i < 5 ? c[i][0] : -c[i - 4][0], y = i < 5 ? c[i][1] : -c[i - 4][1];
        pts.emplace_back(cx + r * x, cy + r * y, 0, k == 1 ? kW : 1.0);
    }
    // Three points with knots 0,0,0,1,1,1 and order 3 make a single rational quadratic Bézier
    // segment.
    kglpsAddTestCurve(data, pts, {0, 0, 0, 1, 1, 1}, 3, flags);
}

// A full circle of radius r about (cx, cy), one rational quadratic of nine points.
void AddCircle(kglLKLD_NurbsCurve& data, double cx, double cy, double r, int flags)
{
    const double c[9][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}};
    std::vector<kglVector4> pts;
    for (int i = 0; i < 9; ++i)
        pts.emplace_back(cx + r * c[i][0], cy + r * c[i][1], 0, i % 2 ? kW : 1.0);
    // Nine points and order 3 need twelve knots. Each interior knot is doubled, so each quarter is
    // its own segment.
    kglpsAddTestCurve(data, pts, {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1}, 3, flags);
}

// A bilinear patch through four corners (u fastest).
kglLKLD_NurbsSurfDesc* Patch(kglVector4 p00, kglVector4 p10, kglVector4 p01, kglVector4 p11)
{
    // The caller owns the returned description. Sheet and Disc hand it to a unique_ptr.
    auto* d = new kglLKLD_NurbsSurfDesc;
    for (const kglVector4& p : {p00, p10, p01, p11})
        d->GetPoints()->Append(kglVector4(p.x, p.y, p.z, kMissingWeight));
    for (double k : {0.0, 0.0, 1.0, 1.0}) {
        d->GetKnotsU()->Append(k);
        d->GetKnotsV()->Append(k);
    }
    *d->GetOrderU() = *d->GetOrderV() = 2;
    *d->GetCountU() = *d->GetCountV() = 2;
    return d;
}

double Area(int entity)
{
    double area = 0;
    // Failures are reported here but do not stop the test; a failed kernel call gives 0.
    EXPECT_EQ(PK_TOPOL_eval_area(entity, &area), 0);
    return area;
}

double Volume(int body)
{
    double volume = 0;
    EXPECT_EQ(PK_TOPOL_eval_mass_props(body, &volume), 0);
    return volume;
}

PK_TOKEN_t Type(int body)
{
    PK_TOKEN_t type = 0;
    // Errors are ignored, so a failed ask leaves the type at 0.
    PK_BODY_ask_type(body, &type);
    return type;
}

size_t Count(PK_ERROR_code_t (*ask)(int, int*, int**), int owner) { return kglpsAskList(ask, owner).size(); }

std::string ReadAll(const std::string& path)
{
    // A missing file gives an empty string.
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class ExportGeomTest : public kglpsSessionTest {
protected:
    void SetUp() override
    {
        kglpsSessionTest::SetUp();
        // Installs the resolver as the bridge's host, so that service 18 reaches kglGetMain.
        kglpsPluginProc(-2, reinterpret_cast<intptr_t>(&Resolver), 0);
        kglGetMainFactories().newNCurve = [] { return new kglNCurve; };
        kglGetMainFactories().newNSurface = [] { return new kglNSurface; };
        // The model tolerance here is 0.001, and both the sewing and the wire-joining cases are
        // worked out from it.
        kglGetMain()->tolerance = 0.001;
        exporter = std::make_unique<kglpsExport>(options);
        T::SetUnit(*exporter, 1);  // metres: the scale is 1
    }
    void TearDown() override
    {
        // The exporter is destroyed first, while the host and the session it was made under still
        // exist.
        exporter.reset();
        kglpsPluginProc(-2, 0, 0);  // other tests start without a host
        kglpsSessionTest::TearDown();
    }
    kglpsExportOptions& Options() { return T::Options(*exporter); }

    // A sheet of the description, asserted.
    int Sheet(kglLKLD_NurbsSurfDesc* desc)
    {
        // Takes ownership of desc, so the description is deleted when this returns. If the export
        // fails, the result is 0.
        std::unique_ptr<kglLKLD_NurbsSurfDesc> owned(desc);
        int body = 0;
        EXPECT_EQ(exporter->Export(desc, kglMatrix44(), &body), 1);
        return body;
    }

    kglpsExportOptions options;
    std::unique_ptr<kglpsExport> exporter;
};

TEST_F(ExportGeomTest, DistinctKnotsCountMultiplicitiesAgainstTheLastDistinctValue)
{
    struct Case {
        std::vector<double> knots;
        unsigned order;
        int ok;
        std::vector<double> values;
        std::vector<int> mults;
    } cases[] = {
        {{0, 0, 0, 0.5, 1, 1, 1}, 3, 1, {0, 0.5, 1}, {3, 1, 3}},
        {{0, 0, 0, 0.5, 1, 1, 1}, 2, 0, {}, {}},
        {{0, 1e-15, 1}, 3, 1, {0, 1}, {2, 1}},
        {{0.5}, 3, 0, {}, {}},
    };
    for (const Case& c : cases) {
        std::vector<double> values;
        std::vector<int> mults;
        EXPECT_EQ(T::DistinctKnots(*exporter, c.knots, c.order, &values, &mults), c.ok);
        if (c.ok) {
            EXPECT_EQ(values, c.values);
            EXPECT_EQ(mults, c.mults);
        }
    }
}

TEST_F(ExportGeomTest, ClosureNeedsMatchingEndLegsForPeriodic)
{
    struct Case {
        std::vector<kglVector4> points;
        int closed, periodic;
    } cases[] = {
        // Closed with a kink at the ends.
        {{{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}, {0, 0, 0, 1}}, 1, 0},
        // Closed with the end legs in line.
        {{{0, 0, 0, 1}, {1, 0, 0, 1}, {2, 1, 0, 1}, {-2, 1, 0, 1}, {-1, 0, 0, 1}, {0, 0, 0, 1}}, 1, 1},
        // Three points: periodic is not asked.
        {{{0, 0, 0, 1}, {1, 1, 0, 1}, {0, 0, 0, 1}}, 1, 0},
        {{{0, 0, 0, 1}, {1, 0, 0, 1}, {2, 1, 0, 1}}, 0, 0},
    };
    for (const Case& c : cases) {
        kglNCurve curve;
        // Clamped uniform knots: cubic from four points, quadratic below.
        uint32_t n = uint32_t(c.points.size());
        // For n = 5 and order 4 there are nine knots, each clamp(i − 3, 0, 2): 0,0,0,0,1,2,2,2,2.
        // For n = 3 and order 3 the knots are 0,0,0,1,1,1.
        uint32_t order = n >= 4 ? 4 : 3;
        std::vector<double> knots(n + order, 0.0);
        for (uint32_t i = 0; i < knots.size(); ++i)
            knots[i] = std::clamp(double(int(i) - int(order) + 1), 0.0, double(n - order + 1));
        ASSERT_TRUE(curve.Set(c.points.data(), n, knots.data(), order, 0));
        int closed = -1, periodic = -1;
        // The check succeeds for open curves as well; only the two flags change.
        ASSERT_EQ(exporter->CheckCurveIsClosedOrPeriodic(&curve, &closed, &periodic), 1);
        EXPECT_EQ(closed, c.closed);
        EXPECT_EQ(periodic, c.periodic);
    }
}

TEST_F(ExportGeomTest, StandardFormsCarryHomogeneousTrimsAndNetsVFastest)
{
    kglLKLD_NurbsCurve trims;
    AddQuarter(trims, 0.5, 0.5, 0.25, 0, 2);
    kglNCurve trim;
    ASSERT_TRUE(trim.SetFromCurveDesc(trims.GetDesc(0)));
    PK_BCURVE_sf_t curve{};
    ASSERT_EQ(T::ConvertCurve(*exporter, &trim, &curve, 1), 1);
    // A planar trim gives three homogeneous values per vertex: u·w, v·w and w. For the middle
    // point, u = 0.5 + 0.25·1 = 0.75 with w = kW.
    EXPECT_EQ(curve.vertex_dim, 3);
    EXPECT_NEAR(curve.vertex[3], 0.75 * kW, 1e-12);  // u w of the middle point
    EXPECT_NEAR(curve.vertex[5], kW, 1e-12);
    // The kernel allocates these arrays, and the caller frees them.
    PK_MEMORY_free(curve.vertex);
    PK_MEMORY_free(curve.knot);
    PK_MEMORY_free(curve.knot_mult);

    // Two u points by three v points, each point's x its u index and y its v index.
    std::unique_ptr<kglLKLD_NurbsSurfDesc> desc(Patch({0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, 0, 1}));
    // The corners are replaced by a net of 2 by 3 points with u running fastest. Three v points at
    // order 2 need the five knots given next.
    desc->GetPoints()->Clear();
    for (int iv = 0; iv < 3; ++iv)
        for (int iu = 0; iu < 2; ++iu)
            desc->GetPoints()->Append(kglVector4(iu, iv, 0, kMissingWeight));
    desc->GetKnotsV()->Clear();
    for (double k : {0.0, 0.0, 0.5, 1.0, 1.0})
        desc->GetKnotsV()->Append(k);
    *desc->GetCountV() = 3;
    kglNSurface surface;
    ASSERT_TRUE(surface.SetFromSurfDesc(desc.get()));
    PK_BSURF_sf_t sf{};
    ASSERT_EQ(T::ConvertSurf(*exporter, &surface, &sf), 1);
    ASSERT_EQ(sf.n_u_vertices, 2);
    ASSERT_EQ(sf.n_v_vertices, 3);
    for (int iu = 0; iu < 2; ++iu)
        for (int iv = 0; iv < 3; ++iv) {
            // The kernel's net runs v fastest. For example, iu = 1 and iv = 2 sit at vertex (1·3 +
            // 2)·3 = 15.
            EXPECT_EQ(sf.vertex[(iu * 3 + iv) * 3 + 0], iu);
            EXPECT_EQ(sf.vertex[(iu * 3 + iv) * 3 + 1], iv);
        }
    for (void* a : {(void*)sf.vertex, (void*)sf.u_knot, (void*)sf.v_knot, (void*)sf.u_knot_mult, (void*)sf.v_knot_mult})
        PK_MEMORY_free(a);
}

TEST_F(ExportGeomTest, SewingToleranceFollowsTheBoundTheToleranceAndTheUnit)
{
    struct Case {
        double bound;
        double expected;
    } cases[] = {{0.002, 2e-6}, {-5, 5e-6}, {0, 1e-6}};
    for (const Case& c : cases) {
        Options().SewGapBound = c.bound;
        EXPECT_NEAR(exporter->GetSewTol(3, 1.0), c.expected, 1e-18) << c.bound;
    }
}

TEST_F(ExportGeomTest, PlaneWithACircularHoleIsOneFaceOfTwoLoops)
{
    TestLeaf leaf(kglTestNurbsSurfKind);
    kglLKLD_NurbsSurfDesc* desc = Patch({0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, 0, 1});
    kglLKLD_NurbsCurve& trims = *desc->GetTrims();
    // The outer trim is the unit square as an order-2 polyline of four spans. The hole of radius
    // 0.25 takes π/16 off the area.
    kglpsAddTestCurve(trims, {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}, {0, 0, 0, 1}}, {0, 0, 1, 2, 3, 4, 4}, 2, 2);
    AddCircle(trims, 0.5, 0.5, 0.25, 2);
    *desc->GetFlags() = 4;
    leaf.Surfaces().GetList()->Append(desc);
    Options().SetDescIdAttrs = 1;
    std::vector<int> bodies;
    ASSERT_EQ(T::ExportSurface(*exporter, leaf.leaf, &bodies), 1);
    ASSERT_EQ(bodies.size(), 1u);
    std::vector<int> faces = kglpsAskList(PK_BODY_ask_faces, bodies[0]);
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_EQ(Count(PK_FACE_ask_loops, faces[0]), 2u);
    EXPECT_EQ(Type(bodies[0]), PK_BODY_type_sheet_c);
    EXPECT_NEAR(Area(faces[0]), 1 - M_PI / 16, 1e-9 * (1 - M_PI / 16));
    // With SetDescIdAttrs on, the face carries the index of its description, 0.
    EXPECT_EQ(kglpsUtils::GetDescIdxAttribute(faces[0]), 0u);
}

TEST_F(ExportGeomTest, SixSquaresOfACubeSewIntoOneSolid)
{
    const kglVector4 c[8] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, 0, 1},
                             {0, 0, 1, 1}, {1, 0, 1, 1}, {0, 1, 1, 1}, {1, 1, 1, 1}};
    // Each row lists the cube corners in Patch's order: p00, p10, p01, p11.
    const int quads[6][4] = {{0, 2, 1, 3}, {4, 5, 6, 7}, {0, 1, 4, 5}, {2, 6, 3, 7}, {0, 4, 2, 6}, {1, 3, 5, 7}};
    std::vector<int> bodies;
    for (const auto& q : quads)
        bodies.push_back(Sheet(Patch(c[q[0]], c[q[1]], c[q[2]], c[q[3]])));
    // Sewing replaces the list with its result.
    ASSERT_EQ(T::Sew(*exporter, bodies), 1);
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(Type(bodies[0]), PK_BODY_type_solid_c);
    EXPECT_NEAR(Volume(bodies[0]), 1.0, 1e-9);

    // Without its lid the box is sewn into one open sheet; the faces left open come back as a
    // problem group, which the sewing frees.
    std::vector<int> box;
    for (const auto& q : quads)
        if (&q != &quads[1])
            box.push_back(Sheet(Patch(c[q[0]], c[q[1]], c[q[2]], c[q[3]])));
    ASSERT_EQ(T::Sew(*exporter, box), 1);
    ASSERT_EQ(box.size(), 1u);
    EXPECT_EQ(Type(box[0]), PK_BODY_type_sheet_c);
    EXPECT_EQ(kglpsAskList(PK_BODY_ask_faces, box[0]).size(), 5u);
}

TEST_F(ExportGeomTest, ClosedSheetBecomesSolidAndTheListKeepsItsOrder)
{
    // A rational sphere of radius 1: a circle in u swept by a half circle in v.
    const double circle[9][3] = {{1, 0, 1}, {1, 1, kW}, {0, 1, 1}, {-1, 1, kW}, {-1, 0, 1},
                                 {-1, -1, kW}, {0, -1, 1}, {1, -1, kW}, {1, 0, 1}};
    const double half[5][3] = {{0, -1, 1}, {1, -1, kW}, {1, 0, 1}, {1, 1, kW}, {0, 1, 1}};
    auto* sphere = new kglLKLD_NurbsSurfDesc;
    for (const auto& h : half)
        for (const auto& c : circle)
            sphere->GetPoints()->Append(kglVector4(c[0] * h[0], c[1] * h[0], h[1], c[2] * h[2]));
    for (double k : {0.0, 0.0, 0.0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1.0, 1.0, 1.0})
        sphere->GetKnotsU()->Append(k);
    for (double k : {0.0, 0.0, 0.0, 0.5, 0.5, 1.0, 1.0, 1.0})
        sphere->GetKnotsV()->Append(k);
    *sphere->GetOrderU() = *sphere->GetOrderV() = 3;
    *sphere->GetCountU() = 9;
    *sphere->GetCountV() = 5;
    std::vector<int> bodies{Sheet(sphere), Sheet(Patch({3, 0, 0, 1}, {4, 0, 0, 1}, {3, 1, 0, 1}, {4, 1, 0, 1}))};
    const std::vector<int> before = bodies;
    ASSERT_EQ(T::Sew(*exporter, bodies), 1);
    // The body tags stay in their slots, so the solid is the first body's tag made solid.
    EXPECT_EQ(bodies, before);
    EXPECT_EQ(Type(bodies[0]), PK_BODY_type_solid_c);
    // The rational net is an exact sphere, so its solid holds the ball's own volume.
    EXPECT_NEAR(Volume(bodies[0]), 4 * M_PI / 3, 1e-9 * 4 * M_PI / 3);
    EXPECT_EQ(Type(bodies[1]), PK_BODY_type_sheet_c);
}

TEST_F(ExportGeomTest, SolidsAreUnitedOrRefusedWithoutLosingBodies)
{
    auto block = [](double x) {
        PK_VECTOR_t corner{{x, 0, 0}};
        int body = 0;
        PK_BODY_create_solid_block(1, 1, 1, &corner, &body);
        return body;
    };
    // Unit cubes at these x; the volumes of the bodies the solids become, in list order.
    const struct {
        std::vector<double> corners;
        std::vector<double> volumes;
    } cases[] = {
        {{0, 0.5}, {1.5}},
        {{0, 3}, {1, 1}},
        {{0, 3, 0.5}, {1.5, 1}},
    };
    Options().ForceExactlyOneSolid = 1;
    for (const auto& c : cases) {
        const int sheet = Sheet(Patch({0, 0, 5, 1}, {1, 0, 5, 1}, {0, 1, 5, 1}, {1, 1, 5, 1}));
        std::vector<int> bodies{sheet};
        for (double x : c.corners)
            bodies.push_back(block(x));
        const std::vector<int> solids(bodies.begin() + 1, bodies.end());
        // With ForceExactlyOneSolid set, success means that a single solid is left.
        EXPECT_EQ(T::Validate(*exporter, bodies), c.volumes.size() == 1 ? 1 : 0);
        ASSERT_EQ(bodies.size(), c.volumes.size() + 1);
        EXPECT_EQ(bodies[0], sheet);
        for (size_t i = 0; i < c.volumes.size(); ++i) {
            // A solid apart from the others keeps its own body and tag.
            EXPECT_EQ(bodies[i + 1], solids[i == 0 ? 0 : 1]);
            EXPECT_EQ(Type(bodies[i + 1]), PK_BODY_type_solid_c);
            EXPECT_EQ(kglpsAskList(PK_BODY_ask_regions, bodies[i + 1]).size(), 2u);
            EXPECT_NEAR(Volume(bodies[i + 1]), c.volumes[i], 1e-9 * c.volumes[i]);
        }
        // Every body is deleted, so the next case starts from an empty partition.
        PK_ENTITY_delete(int(bodies.size()), bodies.data());
    }

    Options().ForceExactlyOneSolid = 0;
    Options().ForceOneSolidAtLeast = 1;
    std::vector<int> sheets{Sheet(Patch({0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, 0, 1}))};
    // A sheet alone cannot satisfy ForceOneSolidAtLeast. It is refused, and the list is kept as it
    // was.
    EXPECT_EQ(T::Validate(*exporter, sheets), 0);
    EXPECT_EQ(sheets.size(), 1u);
}

TEST_F(ExportGeomTest, CurveLeafJoinsIntoOneWireOrOneWirePerCurve)
{
    Options().SetDescIdAttrs = 1;
    Options().SetTagsOnDescs = 1;
    {
        TestLeaf leaf(kglTestNurbsCurveKind);
        kglLKLD_NurbsCurve& data = leaf.Curves();
        kglpsAddTestLine(data, {0, 0, 0, 1}, {1, 0, 0, 1});
        kglpsAddTestLine(data, {1, 0, 0, 1}, {1, 2, 0, 1});
        std::vector<int> bodies;
        ASSERT_EQ(T::ExportCurve(*exporter, leaf.leaf, &bodies), 1);
        ASSERT_EQ(bodies.size(), 1u);
        std::vector<int> edges = kglpsAskList(PK_BODY_ask_edges, bodies[0]);
        ASSERT_EQ(edges.size(), 2u);
        for (unsigned i = 0; i < 2; ++i) {
            // With SetTagsOnDescs on, each description records the tag of the edge made from it,
            // and that edge carries the description's index.
            kglFastMesh<int>* tags = data.GetDesc(int(i))->GetPKTags();
            ASSERT_EQ(tags->GetCount(), 1u);
            EXPECT_EQ(kglpsUtils::GetDescIdxAttribute((*tags)[0]), i);
            EXPECT_NE(std::find(edges.begin(), edges.end(), (*tags)[0]), edges.end());
        }
    }
    {
        TestLeaf leaf(kglTestNurbsCurveKind);
        kglpsAddTestLine(leaf.Curves(), {0, 0, 0, 1}, {1, 0, 0, 1});
        kglpsAddTestLine(leaf.Curves(), {5, 0, 0, 1}, {6, 0, 0, 1});
        std::vector<int> bodies;
        ASSERT_EQ(T::ExportCurve(*exporter, leaf.leaf, &bodies), 1);
        ASSERT_EQ(bodies.size(), 2u);
        for (int body : bodies) {
            kglString name;
            kglVector4 colour;
            EXPECT_EQ(kglpsUtils::GetEntityName(body, name), 1);
            EXPECT_TRUE(name == kglString(u"Leaf A"));
            EXPECT_EQ(kglpsUtils::GetEntityColor(body, colour), 1);
            EXPECT_NEAR(colour.y, 0.5, 1e-12);
        }
    }
    // Ends nearer than the model tolerance join into one wire; further apart, a wire per curve.
    for (auto [gap, wires] : {std::pair{0.5, 1u}, std::pair{2.0, 2u}}) {
        TestLeaf leaf(kglTestNurbsCurveKind);
        // A gap of 0.5 puts the second start at 1.0005, which is inside the tolerance 0.001. A gap
        // of 2.0 puts it at 1.002, which is outside.
        const double end = 1 + gap * kglGetMain()->tolerance;
        kglpsAddTestLine(leaf.Curves(), {0, 0, 0, 1}, {1, 0, 0, 1});
        kglpsAddTestLine(leaf.Curves(), {end, 0, 0, 1}, {2, 0, 0, 1});
        std::vector<int> bodies;
        ASSERT_EQ(T::ExportCurve(*exporter, leaf.leaf, &bodies), 1);
        EXPECT_EQ(bodies.size(), wires) << gap;
    }
    {
        // Without description-index attributes, no tags are recorded, even though SetTagsOnDescs
        // is still on.
        Options().SetDescIdAttrs = 0;
        TestLeaf leaf(kglTestNurbsCurveKind);
        kglpsAddTestLine(leaf.Curves(), {0, 0, 0, 1}, {1, 0, 0, 1});
        std::vector<int> bodies;
        ASSERT_EQ(T::ExportCurve(*exporter, leaf.leaf, &bodies), 1);
        EXPECT_EQ(leaf.Curves().GetDesc(0)->GetPKTags()->GetCount(), 0u);
    }
}

// A disc of radius 1 about the origin, bounded by four tangent quarter arcs.
int Disc(kglpsExport& exporter)
{
    auto* desc = Patch({-1, -1, 0, 1}, {1, -1, 0, 1}, {-1, 1, 0, 1}, {1, 1, 0, 1});
    std::unique_ptr<kglLKLD_NurbsSurfDesc> owned(desc);
    for (int q = 0; q < 4; ++q)
        AddQuarter(*desc->GetTrims(), 0, 0, 1, q, 2);
    // The patch's parameters run over [0, 1]: the trims are in its plane's coordinates.
    for (uint32_t i = 0; i < desc->GetTrims()->GetList()->GetCount(); ++i)
        for (uint32_t k = 0; k < desc->GetTrims()->GetDesc(int(i))->GetPoints()->GetCount(); ++k) {
            kglVector4& p = (*desc->GetTrims()->GetDesc(int(i))->GetPoints())[k];
            // For example, the arc end (1,0) maps to (1, 0.5), and (0,1) maps to (0.5, 1).
            p.x = (p.x + 1) / 2;
            p.y = (p.y + 1) / 2;
        }
    *desc->GetFlags() = 4;
    int body = 0;
    EXPECT_EQ(exporter.Export(desc, kglMatrix44(), &body), 1);
    return body;
}

TEST_F(ExportGeomTest, TangentArcsMergeIntoOneEdgeOnlyWhenClosedChainsAreAllowed)
{
    int body = Disc(*exporter);
    ASSERT_NE(body, 0);
    std::vector<int> bodies{body};
    ASSERT_EQ(Count(PK_BODY_ask_edges, body), 4u);
    const double area = Area(body);

    // Millimetres: the merge tolerance 1e-6 is below what merging needs.
    EXPECT_EQ(exporter->MergeEdges(bodies, 3, 1.0, 0.01), 0);
    EXPECT_EQ(Count(PK_BODY_ask_edges, body), 4u);
    // In unit 9 the merge runs and succeeds, but four tangent arcs that close on themselves are
    // left alone while closed chains are not allowed.
    EXPECT_EQ(exporter->MergeEdges(bodies, 9, 1.0, 0.01), 1);
    EXPECT_EQ(Count(PK_BODY_ask_edges, body), 4u);  // a closed chain stays

    Options().MergeEdgesAlsoClosed = 1;
    // The injected failure of the face change still lets the merge report success, but it leaves
    // the body as it was, with four edges and the same area.
    PK_TEST_fail_next("PK_FACE_change", 999);
    EXPECT_EQ(exporter->MergeEdges(bodies, 9, 1.0, 0.01), 1);
    EXPECT_EQ(Count(PK_BODY_ask_edges, body), 4u);
    EXPECT_NEAR(Area(body), area, 1e-12);

    EXPECT_EQ(exporter->MergeEdges(bodies, 9, 1.0, 0.01), 1);
    std::vector<int> edges = kglpsAskList(PK_BODY_ask_edges, body);
    ASSERT_EQ(edges.size(), 1u);
    // The merged edge stays within the merge tolerance of the unit circle.
    int curve = 0;
    PK_INTERVAL_t interval{};
    ASSERT_EQ(PK_EDGE_ask_geometry(edges[0], 1, &curve, nullptr, &interval), 0);
    int n = 0;
    PK_VECTOR_t* points = nullptr;
    // The curve is sampled to a chord tolerance of 1e-5.
    const PK_CURVE_output_vectors_o_t chord{1, 1e-5, 0, 0};
    ASSERT_EQ(PK_CURVE_output_vectors(curve, interval, &chord, &n, &points), 0);
    // The kernel's point array is held so that it is freed when the scope ends.
    kglpsKernelArray<PK_VECTOR_t> hold(points);
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(std::hypot(points[i].coord[0], points[i].coord[1]), 1.0, 0.01 * 0.001 / 2);
    EXPECT_NEAR(Area(body), M_PI, 1e-3);
}

TEST_F(ExportGeomTest, AMarkInTheBridgeStoreUndoesAMergeAndALostDeltaChangesNothing)
{
    int body = Disc(*exporter);
    ASSERT_NE(body, 0);
    std::vector<int> bodies{body};
    const std::vector<int> edges = kglpsAskList(PK_BODY_ask_edges, body);
    const std::vector<int> faces = kglpsAskList(PK_BODY_ask_faces, body);
    int surf = 0, again = 0;
    PK_FACE_ask_surf(faces[0], &surf);
    const double area = Area(body);
    int partition = 0, mark = 0, key = 0;
    PK_SESSION_ask_curr_partition(&partition);
    ASSERT_EQ(PK_PARTITION_make_pmark(partition, &mark), 0);
    // The mark's snapshot holds the store's first key.
    ASSERT_EQ(FRU_delta_open_for_write(0, &key), 0);
    // Key 2 shows that the mark already took key 1 from the store.
    EXPECT_EQ(key, 2);
    FRU_delta_close(key);
    FRU_delta_delete(key);

    Options().MergeEdgesAlsoClosed = 1;
    ASSERT_EQ(exporter->MergeEdges(bodies, 9, 1.0, 0.01), 1);
    ASSERT_EQ(Count(PK_BODY_ask_edges, body), 1u);
    ASSERT_EQ(PK_PMARK_goto(mark), 0);
    EXPECT_EQ(kglpsAskList(PK_BODY_ask_edges, body), edges);
    EXPECT_NEAR(Area(body), area, 1e-12);
    // Going back to the mark restores the same surface tag, not a copy.
    PK_FACE_ask_surf(faces[0], &again);
    EXPECT_EQ(again, surf);
    ASSERT_EQ(PK_PMARK_delete(mark), 0);

    // Deleting the mark gave its delta back: the next mark takes key 1 again.
    ASSERT_EQ(PK_PARTITION_make_pmark(partition, &mark), 0);
    ASSERT_EQ(exporter->MergeEdges(bodies, 9, 1.0, 0.01), 1);
    // Deleting the mark's delta makes the rollback fail with the store's bad-key code. The merged
    // single edge stays, and the mark itself can still be deleted.
    FRU_delta_delete(1);
    EXPECT_EQ(PK_PMARK_goto(mark), FRU_delta_bad_key);
    EXPECT_EQ(Count(PK_BODY_ask_edges, body), 1u);
    EXPECT_EQ(PK_PMARK_delete(mark), 0);
}

// A square tube around z, closed in u with corners, trimmed to a band inside its domain.
kglLKLD_NurbsSurfDesc* Tube()
{
    auto* desc = new kglLKLD_NurbsSurfDesc;
    // The ring's first point is repeated at its end, so the tube closes in u with sharp corners.
    // Five u points at order 2 need seven u knots.
    const double ring[5][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
    for (double z : {0.0, 1.0})
        for (const auto& r : ring)
            desc->GetPoints()->Append(kglVector4(r[0], r[1], z, kMissingWeight));
    for (double k : {0.0, 0.0, 0.25, 0.5, 0.75, 1.0, 1.0})
        desc->GetKnotsU()->Append(k);
    for (double k : {0.0, 0.0, 1.0, 1.0})
        desc->GetKnotsV()->Append(k);
    *desc->GetOrderU() = *desc->GetOrderV() = 2;
    *desc->GetCountU() = 5;
    *desc->GetCountV() = 2;
    // The trim square lies in [0.1, 0.9], inside the surface's domain.
    kglpsAddTestCurve(*desc->GetTrims(), {{0.1, 0.1, 0, 1}, {0.9, 0.1, 0, 1}, {0.9, 0.9, 0, 1}, {0.1, 0.9, 0, 1}, {0.1, 0.1, 0, 1}},
             {0, 0, 1, 2, 3, 4, 4}, 2, 2);
    *desc->GetFlags() = 4;
    return desc;
}

TEST_F(ExportGeomTest, RefusedPeriodicSurfaceIsKeptClosedRepairedOrDropped)
{
    // The surface's first creation fails with the periodic refusal, and the export still yields a
    // sheet.
    PK_TEST_fail_next("PK_BSURF_create", PK_ERROR_cant_make_periodic);
    int body = Sheet(Tube());
    ASSERT_NE(body, 0);
    int face = kglpsAskList(PK_BODY_ask_faces, body)[0], surf = 0;
    PK_FACE_ask_surf(face, &surf);
    PK_BSURF_sf_t sf{};
    ASSERT_EQ(PK_BSURF_ask(surf, &sf), 0);
    EXPECT_EQ(sf.is_u_closed, 1);
    EXPECT_EQ(sf.is_u_periodic, 0);
    for (void* a : {(void*)sf.vertex, (void*)sf.u_knot, (void*)sf.v_knot, (void*)sf.u_knot_mult, (void*)sf.v_knot_mult})
        PK_MEMORY_free(a);
    PK_LOGICAL_t on = 0;
    PK_SESSION_ask_check_continuity(&on);
    // The continuity check is on again after the repair.
    EXPECT_EQ(on, 1);

    // Neither repaired nor accepted: the sheet goes, with everything made for it.
    Options().AcceptFaultyEntities = 0;
    Options().RepairFaultyEntities = 0;
    // The block is made and deleted only to mark a point in the session, so LiveEntitiesAfter can
    // show that nothing made later survives.
    int marker = 0;
    PK_VECTOR_t corner{{0, 0, 0}};
    PK_BODY_create_solid_block(1, 1, 1, &corner, &marker);
    PK_ENTITY_delete(1, &marker);
    PK_TEST_fail_next("PK_BSURF_create", PK_ERROR_cant_make_periodic);
    std::unique_ptr<kglLKLD_NurbsSurfDesc> desc(Tube());
    int dropped = -1;
    // The export fails and sets the output body to 0.
    EXPECT_EQ(exporter->Export(desc.get(), kglMatrix44(), &dropped), 0);
    EXPECT_EQ(dropped, 0);
    EXPECT_EQ(pk_testing::LiveEntitiesAfter(marker), 0);
    PK_SESSION_ask_check_continuity(&on);
    EXPECT_EQ(on, 1);
}

TEST_F(ExportGeomTest, RefusedTrimCurveIsEmbeddedAndLogged)
{
    // The exporter is rebuilt with FileLog on. The log folder is created first so that the log can
    // be opened.
    exporter.reset();
    std::filesystem::create_directories(kglString(kglGetFolder(KGL_FOLDER_LOGS)).ToUtf8());
    options.FileLog = 1;
    exporter = std::make_unique<kglpsExport>(options);
    T::SetUnit(*exporter, 1);
    auto* desc = Patch({0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, 0, 1});
    AddCircle(*desc->GetTrims(), 0.5, 0.5, 0.25, 2);
    *desc->GetFlags() = 4;
    // The trim's spline creation is refused, so the trim is embedded in the surface instead. The
    // face is the disc inside the circle, with area π/16.
    PK_TEST_fail_next("PK_SPCURVE_create", PK_ERROR_invalid_geometry);
    int body = Sheet(desc);
    ASSERT_NE(body, 0);
    EXPECT_NEAR(Area(body), M_PI / 16, 1e-6);
    // The exporter is destroyed before its log is read, so the log is checked as a finished export
    // leaves it.
    exporter.reset();
    std::string log = ReadAll(kglString(kglGetFolder(KGL_FOLDER_LOGS)).ToUtf8() + "GavrinExportLog.txt");
    EXPECT_NE(log.find("[PK_SPCURVE_create error: PK_ERROR_invalid_geometry]"), std::string::npos);
    EXPECT_NE(log.find("------ PK_BCURVE_t created by PK_CURVE_embed_in_surf (0 of 1)"), std::string::npos);
}

}  // namespace
