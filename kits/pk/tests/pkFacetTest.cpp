// Boxes, sheet bodies of faces, the facet tables, curve polylines, hatch render lines and the
// stored multi-processing settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <vector>

#include "kits/pk/pk.h"
#include "kits/pk/pk_part.h"
#include "kits/pk/testing/pk_shape_testing.h"
#include "kits/pk/testing/pk_sheet_testing.h"
#include "kits/pk/tests/pkTestSession.h"

namespace {

// Polylines received through the frustrum's segment entry.
std::vector<std::vector<double>> received;
void RecordSegment(const int* type, const int*, const int*, const int* nGeometry, const double* geometry,
                   const int*, const int* lineTypes, int* failure)
{
    if (lineTypes[1] == PK_GO_line_polyline)
        received.emplace_back(geometry, geometry + 3 * *nGeometry);
    *failure = 0;
}

// Faceting at the chord and facet width (none when not above zero), 20 degrees between
// normals, with every table asked for; the fixture's tests and FacetsOf share it.
PK_TOPOL_facet_2_o_t Options(double chord, double width)
{
    PK_TOPOL_facet_2_o_t o{};
    o.control.chord_tolerance = {PK_LOGICAL_true, chord};
    o.control.angular_tolerance = {PK_LOGICAL_true, 0.3490658503988};
    o.control.max_facet_width = {width > 0, width};
    for (PK_LOGICAL_t& want : o.choice.want)
        want = PK_LOGICAL_true;
    return o;
}

class PkFacet : public pk_testing::PkTestSession {
protected:
    void AddEntries(PK_SESSION_frustrum_t& f) override
    {
        f.graphics[PK_FRU_go_segment] = reinterpret_cast<PK_FRU_other_f_t>(&RecordSegment);
    }
    void SetUp() override
    {
        PkTestSession::SetUp();
        received.clear();
    }
    // The face of the body whose box is flat at z = at.
    static int FaceAtZ(int body, double at)
    {
        for (int f : List(PK_BODY_ask_faces, body)) {
            PK_BOX_t b;
            EXPECT_EQ(PK_TOPOL_find_box(f, &b), 0);
            if (std::fabs(b.coord[2] - at) < 1e-9 && std::fabs(b.coord[5] - at) < 1e-9)
                return f;
        }
        return 0;
    }
};

// The facet tables by kind, as rows of ints or doubles.
struct Facets {
    std::map<int, std::vector<int>> ints;
    std::map<int, std::vector<double>> reals;

    explicit Facets(const PK_TOPOL_facet_2_r_t& r)
    {
        for (int i = 0; i < r.number_of_tables; ++i) {
            const PK_TOPOL_facet_table_t& t = r.tables[i];
            const int width = t.fctab == PK_TOPOL_fctab_point_vec || t.fctab == PK_TOPOL_fctab_normal_vec ? 3
                              : t.fctab == PK_TOPOL_fctab_param_uv                                         ? 2
                                                                                                           : 0;
            if (width) {
                auto* rows = static_cast<const double*>(t.table);
                reals[t.fctab].assign(rows, rows + width * t.length);
            } else {
                const int n = t.fctab == PK_TOPOL_fctab_facet_fin || t.fctab == PK_TOPOL_fctab_strip_fin ||
                                      t.fctab == PK_TOPOL_fctab_fin_edge
                                  ? 2
                                  : 1;
                auto* rows = static_cast<const int*>(t.table);
                ints[t.fctab].assign(rows, rows + n * t.length);
            }
        }
    }
    const double* Point(int fin) { return &reals[PK_TOPOL_fctab_point_vec][3 * size_t(ints[PK_TOPOL_fctab_fin_data][size_t(fin)])]; }
};

TEST_F(PkFacet, BoxesAndParameterBoxes)
{
    int body = Block(1, 2, 3);
    PK_BOX_t b;
    ASSERT_EQ(PK_TOPOL_find_box(body, &b), 0);
    const double want[6] = {0, 0, 0, 1, 2, 3};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(b.coord[i], want[i], 1e-7) << i;
    int top = FaceAtZ(body, 3);
    ASSERT_NE(top, 0);
    PK_UVBOX_t uv;
    ASSERT_EQ(PK_FACE_find_uvbox(top, &uv), 0);
    EXPECT_NEAR((uv.param[2] - uv.param[0]) * (uv.param[3] - uv.param[1]), 2.0, 1e-9);
    EXPECT_NE(PK_TOPOL_find_box(0, &b), 0);
}

TEST_F(PkFacet, SheetBodyOfFacesCarriesTheirAttributes)
{
    int body = Block(1, 1, 1);
    int top = FaceAtZ(body, 1);
    const PK_CLASS_t owners[] = {PK_CLASS_face, PK_CLASS_edge};
    const int fields[] = {PK_ATTRIB_field_integer_c};
    PK_ATTDEF_sf_t sf{"QmDescId", PK_ATTRIB_class_01, 2, owners, 1, fields};
    int attdef = 0, attrib = 0, value = 7;
    ASSERT_EQ(PK_ATTDEF_create(&sf, &attdef), 0);
    ASSERT_EQ(PK_ATTRIB_create_empty(top, attdef, &attrib), 0);
    ASSERT_EQ(PK_ATTRIB_set_ints(attrib, 0, 1, &value), 0);

    int sheet = 0;
    ASSERT_EQ(PK_FACE_make_sheet_body(1, &top, &sheet), 0);
    PK_TOKEN_t type = 0;
    ASSERT_EQ(PK_BODY_ask_type(sheet, &type), 0);
    EXPECT_EQ(type, PK_BODY_type_sheet_c);
    std::vector<int> faces = List(PK_BODY_ask_faces, sheet);
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_NE(faces[0], top);
    PK_LOGICAL_t found = 0;
    ASSERT_EQ(PK_ENTITY_ask_first_attrib(faces[0], attdef, &found, &attrib), 0);
    ASSERT_TRUE(found);
    int read = 0;
    ASSERT_EQ(PK_ATTRIB_ask_nth_int(attrib, 0, 0, &read), 0);
    EXPECT_EQ(read, 7);
    EXPECT_NE(PK_ATTRIB_ask_nth_int(attrib, 0, 1, &read), 0);
    int n = 0;
    EXPECT_NE(PK_FACE_make_sheet_body(0, &top, &sheet), 0);
    EXPECT_NE(PK_FACE_make_sheet_body(1, &body, &n), 0);
}

// Every fin's partner names it back, facets are triangles of the face, each model-edge segment
// of the boundary has exactly one fin, normals face out of the solid.
TEST_F(PkFacet, BlockTablesAreConsistent)
{
    int body = Block(2, 2, 2);
    PK_TOPOL_facet_2_o_t options = Options(0.01, 0);
    PK_TOPOL_facet_2_r_t r;
    ASSERT_EQ(PK_TOPOL_facet_2(1, &body, nullptr, &options, &r), 0);
    Facets t(r);
    const std::vector<int>& partners = t.ints[PK_TOPOL_fctab_fin_fin];
    const size_t fins = partners.size();
    ASSERT_GT(fins, 0u);
    EXPECT_EQ(fins % 3, 0u);
    EXPECT_EQ(t.ints[PK_TOPOL_fctab_strip_face].size(), fins / 3);
    for (size_t f = 0; f < fins; ++f) {
        ASSERT_GE(partners[f], 0) << "a closed block has no free fin";
        EXPECT_EQ(partners[size_t(partners[f])], int(f));
        // Partners run the same segment the other way.
        const int g = partners[f];
        const int fp = int(f) - int(f) % 3 + (int(f) + 2) % 3, gp = g - g % 3 + (g + 2) % 3;
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(t.Point(int(f))[i], t.Point(gp)[i], 1e-12);
            EXPECT_NEAR(t.Point(fp)[i], t.Point(g)[i], 1e-12);
        }
    }
    // 12 model edges of length 2, each a run of boundary fins on both faces beside it.
    const std::vector<int>& finEdge = t.ints[PK_TOPOL_fctab_fin_edge];
    std::map<int, double> lengths;
    for (size_t i = 0; i < finEdge.size(); i += 2) {
        const int fin = finEdge[i], prev = fin - fin % 3 + (fin + 2) % 3;
        const double* p = t.Point(fin);
        const double* q = t.Point(prev);
        lengths[finEdge[i + 1]] += std::hypot(p[0] - q[0], p[1] - q[1], p[2] - q[2]);
    }
    ASSERT_EQ(lengths.size(), 12u);
    for (const auto& [edge, length] : lengths)
        EXPECT_NEAR(length, 4.0, 1e-9);
    // Outward normals, and facets wound about them.
    const std::vector<double>& normals = t.reals[PK_TOPOL_fctab_normal_vec];
    const std::vector<int>& data = t.ints[PK_TOPOL_fctab_fin_data];
    for (size_t f = 0; f < fins; f += 3) {
        const double *a = t.Point(int(f)), *b = t.Point(int(f) + 1), *c = t.Point(int(f) + 2);
        const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        const double cross[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        const double* n = &normals[3 * size_t(data[f])];
        double outward = 0, wound = 0;
        for (int i = 0; i < 3; ++i) {
            outward += n[i] * ((a[i] + b[i] + c[i]) / 3 - 1);
            wound += n[i] * cross[i];
        }
        EXPECT_GT(outward, 0);
        EXPECT_GT(wound, 0);
    }
    PK_TOPOL_facet_2_r_f(&r);
    EXPECT_EQ(r.number_of_tables, 0);
}

TEST_F(PkFacet, WideTrianglesAreSplitAndStayOnTheFace)
{
    int body = Block(4, 4, 1);
    int top = FaceAtZ(body, 1), sheet = 0;
    ASSERT_EQ(PK_FACE_make_sheet_body(1, &top, &sheet), 0);
    PK_TOPOL_facet_2_o_t options = Options(0.01, 0.5);
    PK_TOPOL_facet_2_r_t r;
    ASSERT_EQ(PK_TOPOL_facet_2(1, &sheet, nullptr, &options, &r), 0);
    Facets t(r);
    const std::vector<int>& partners = t.ints[PK_TOPOL_fctab_fin_fin];
    double area = 0;
    for (size_t f = 0; f < partners.size(); f += 3) {
        const double *a = t.Point(int(f)), *b = t.Point(int(f) + 1), *c = t.Point(int(f) + 2);
        for (const double* p : {a, b, c})
            EXPECT_NEAR(p[2], 1.0, 1e-12);
        EXPECT_LE(std::hypot(b[0] - a[0], b[1] - a[1]), 0.5 + 1e-9);
        EXPECT_LE(std::hypot(c[0] - b[0], c[1] - b[1]), 0.5 + 1e-9);
        area += 0.5 * ((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]));
    }
    EXPECT_NEAR(area, 16.0, 1e-9);
    // The split keeps the mesh conforming: only the boundary fins lack partners.
    const size_t free = size_t(std::count(partners.begin(), partners.end(), -1));
    EXPECT_EQ(free, t.ints[PK_TOPOL_fctab_fin_edge].size() / 2);
    PK_TOPOL_facet_2_r_f(&r);
}

// The faceting of the body at the chord and facet width, as tables.
Facets FacetsOf(int body, double chord, double width)
{
    PK_TOPOL_facet_2_o_t o = Options(chord, width);
    PK_TOPOL_facet_2_r_t r;
    EXPECT_EQ(PK_TOPOL_facet_2(1, &body, nullptr, &o, &r), 0);
    Facets t(r);
    PK_TOPOL_facet_2_r_f(&r);
    return t;
}

// The fin before this one in its facet: the fin runs from that fin's point to its own.
int PreviousFin(int fin) { return fin - fin % 3 + (fin + 2) % 3; }

// Where faces meet (plane and cylinder, cylinder and its own seam) the split nodes come from the
// edge, so partners meet exactly and the display mesh has no cracks; no fin has zero length.
TEST_F(PkFacet, PartnersMeetExactlyAcrossFacesWithAFacetWidth)
{
    for (auto [shape, width] : {std::pair{pk_testing::EngineShape::BlockWithHole, 3.0},
                                std::pair{pk_testing::EngineShape::Sphere, 2.0},
                                std::pair{pk_testing::EngineShape::CylinderWedge, 1.0}}) {
        const int body = pk_testing::EngineBody(shape);
        ASSERT_NE(body, 0);
        Facets t = FacetsOf(body, 0.01, width);
        const std::vector<int>& partners = t.ints[PK_TOPOL_fctab_fin_fin];
        ASSERT_GT(partners.size(), 0u);
        size_t unpartnered = 0;
        for (size_t f = 0; f < partners.size(); ++f) {
            const double *to = t.Point(int(f)), *from = t.Point(PreviousFin(int(f)));
            EXPECT_GT(std::hypot(to[0] - from[0], to[1] - from[1], to[2] - from[2]), 0) << int(shape) << " fin " << f;
            const int g = partners[f];
            if (g < 0) {
                ++unpartnered;
                continue;
            }
            EXPECT_EQ(partners[size_t(g)], int(f));
            for (int i = 0; i < 3; ++i) {
                EXPECT_EQ(t.Point(int(f))[i], t.Point(PreviousFin(g))[i]) << int(shape) << " fin " << f;
                EXPECT_EQ(t.Point(PreviousFin(int(f)))[i], t.Point(g)[i]) << int(shape) << " fin " << f;
            }
        }
        EXPECT_EQ(unpartnered, 0u) << int(shape) << ": the solid is closed";
    }
}

// A body faceted finely first is faceted coarsely when asked, as a fresh body would be: the
// mesh of an earlier request is not reused.
TEST_F(PkFacet, EachRequestGetsTheMeshOfItsOwnTolerances)
{
    const int body = pk_testing::EngineBody(pk_testing::EngineShape::BlockWithHole);
    const int fresh = pk_testing::EngineBody(pk_testing::EngineShape::BlockWithHole);
    const size_t fine = FacetsOf(body, 0.001, 0).ints[PK_TOPOL_fctab_fin_fin].size();
    const size_t coarse = FacetsOf(body, 0.01, 0).ints[PK_TOPOL_fctab_fin_fin].size();
    EXPECT_LT(coarse, fine);
    Facets again = FacetsOf(body, 0.01, 0), first = FacetsOf(fresh, 0.01, 0);
    EXPECT_EQ(coarse, first.ints[PK_TOPOL_fctab_fin_fin].size());
    EXPECT_EQ(again.reals[PK_TOPOL_fctab_point_vec], first.reals[PK_TOPOL_fctab_point_vec]);

    // A part received with a mesh of its own, coarse or fine, is faceted as asked all the same.
    for (double meshedAt : {2.0, 0.002}) {
        const int received = pk_testing::EngineBody(pk_testing::EngineShape::BlockWithHole, meshedAt);
        EXPECT_EQ(FacetsOf(received, 0.01, 0).reals[PK_TOPOL_fctab_point_vec], first.reals[PK_TOPOL_fctab_point_vec])
            << meshedAt;
    }
}

// A body faceted before each edit is faceted after it as a twin made by the same edits and never
// faceted is; gone back to a mark, as it was faceted there: nothing kept from a faceting outlives
// an edit.
TEST_F(PkFacet, FacetingAfterEveryEditIsThatOfABodyNeverFaceted)
{
    // Face and edge tags become their places in the body's lists, so that the twins compare.
    const auto placedFacetsOf = [](int body) {
        Facets t = FacetsOf(body, 0.01, 0);
        const std::vector<int> faces = List(PK_BODY_ask_faces, body), edges = List(PK_BODY_ask_edges, body);
        const auto place = [](const std::vector<int>& list, int tag) {
            return int(std::find(list.begin(), list.end(), tag) - list.begin());
        };
        for (int& face : t.ints[PK_TOPOL_fctab_strip_face])
            face = place(faces, face);
        std::vector<int>& finEdge = t.ints[PK_TOPOL_fctab_fin_edge];
        for (size_t i = 1; i < finEdge.size(); i += 2)
            finEdge[i] = place(edges, finEdge[i]);
        return t;
    };
    const std::function<PK_ERROR_code_t(int)> edits[] = {
        [](int target) {
            const int tool = Block(1, 1, 1, 0.5, 0.5, 1.5);
            const PK_BODY_boolean_o_t options{1, PK_boolean_unite_c, 0};
            return PK_BODY_boolean_2(target, 1, &tool, &options, nullptr);
        },
        [](int target) {
            int transf = 0;
            PK_TRANSF_create_equal_scale(0.5, &transf);
            return PK_BODY_transform(target, transf, 1e-6);
        },
    };
    const int body = Block(2, 2, 2);
    const Facets first = placedFacetsOf(body);
    int partition = 0, mark = 0;
    PK_SESSION_ask_curr_partition(&partition);
    ASSERT_EQ(PK_PARTITION_make_pmark(partition, &mark), 0);
    for (size_t i = 0; i < std::size(edits); ++i) {
        const Facets before = placedFacetsOf(body);
        ASSERT_EQ(edits[i](body), 0) << i;
        const int twin = Block(2, 2, 2);
        for (size_t j = 0; j <= i; ++j)
            ASSERT_EQ(edits[j](twin), 0) << i;
        const Facets after = placedFacetsOf(body), fresh = placedFacetsOf(twin);
        EXPECT_NE(after.reals, before.reals) << i;
        EXPECT_EQ(after.ints, fresh.ints) << i;
        EXPECT_EQ(after.reals, fresh.reals) << i;
    }
    ASSERT_EQ(PK_PMARK_goto(mark), 0);
    const Facets back = placedFacetsOf(body);
    EXPECT_EQ(back.ints, first.ints);
    EXPECT_EQ(back.reals, first.reals);
}

// The bicubic sheet (u, v, z) over the unit square, z raised by 0.5 at its four inner control
// points, and its height.
int BumpSheet()
{
    const int body = pk_testing::BicubicSheet(0.5);
    EXPECT_NE(body, 0);
    return body;
}

double BumpHeight(double u, double v)
{
    auto b = [](int i, double t) { return (i == 1 ? 3 * t * (1 - t) * (1 - t) : 3 * t * t * (1 - t)); };
    return 0.5 * (b(1, u) + b(2, u)) * (b(1, v) + b(2, v));
}

// Chord and plane tolerances both bound the facets' distance from the face: the smaller of those
// given holds, and either alone is enough.
TEST_F(PkFacet, FacetsKeepWithinTheSmallerOfChordAndPlaneTolerances)
{
    const int sheet = BumpSheet();
    struct Case {
        const char* name;
        double chord, plane, bound;
    } cases[] = {
        {"chord alone", 0.02, 0, 0.02},
        {"plane alone", 0, 0.002, 0.002},
        {"plane below chord", 0.02, 0.002, 0.002},
        {"chord below plane", 0.002, 0.02, 0.002},
    };
    std::map<double, std::vector<size_t>> facetsAt;
    for (const Case& c : cases) {
        PK_TOPOL_facet_2_o_t options = Options(c.chord, 0);
        options.control.chord_tolerance.is_set = c.chord > 0;
        options.control.plane_tolerance = {c.plane > 0, c.plane};
        PK_TOPOL_facet_2_r_t r;
        ASSERT_EQ(PK_TOPOL_facet_2(1, &sheet, nullptr, &options, &r), 0) << c.name;
        Facets t(r);
        const size_t fins = t.ints[PK_TOPOL_fctab_fin_fin].size();
        double deviation = 0;
        for (size_t f = 0; f < fins; f += 3) {
            double centroid[3] = {0, 0, 0};
            for (int k = 0; k < 3; ++k)
                for (int a = 0; a < 3; ++a)
                    centroid[a] += t.Point(int(f) + k)[a] / 3;
            deviation = std::max(deviation, std::fabs(centroid[2] - BumpHeight(centroid[0], centroid[1])));
        }
        EXPECT_LE(deviation, 2 * c.bound) << c.name;
        facetsAt[c.bound].push_back(fins / 3);
        PK_TOPOL_facet_2_r_f(&r);
    }
    // The same bound makes the same facets, whichever tolerance gives it.
    const std::vector<size_t>& fine = facetsAt[0.002];
    ASSERT_EQ(fine.size(), 3u);
    EXPECT_EQ(fine[0], fine[1]);
    EXPECT_EQ(fine[0], fine[2]);
    EXPECT_GT(fine[0], facetsAt[0.02][0]);
}

TEST_F(PkFacet, FacetingRefusesBadInput)
{
    int body = Block(1, 1, 1);
    PK_TOPOL_facet_2_r_t r;
    PK_TOPOL_facet_2_o_t options = Options(0, 0);
    EXPECT_NE(PK_TOPOL_facet_2(1, &body, nullptr, &options, &r), 0);
    options = Options(std::nan(""), 0);
    EXPECT_NE(PK_TOPOL_facet_2(1, &body, nullptr, &options, &r), 0);
    // No distance at all, a plane tolerance that is none, facets of fewer than three sides.
    options = Options(0.01, 0);
    options.control.chord_tolerance.is_set = PK_LOGICAL_false;
    EXPECT_NE(PK_TOPOL_facet_2(1, &body, nullptr, &options, &r), 0);
    options = Options(0.01, 0);
    options.control.plane_tolerance = {PK_LOGICAL_true, -1};
    EXPECT_NE(PK_TOPOL_facet_2(1, &body, nullptr, &options, &r), 0);
    for (int sides : {1, 2}) {
        options = Options(0.01, 0);
        options.control.max_facet_sides = sides;
        EXPECT_NE(PK_TOPOL_facet_2(1, &body, nullptr, &options, &r), 0) << sides;
    }
    options.control.max_facet_sides = 3;
    ASSERT_EQ(PK_TOPOL_facet_2(1, &body, nullptr, &options, &r), 0);
    PK_TOPOL_facet_2_r_f(&r);
    options = Options(0.01, 0);
    int notTopology = 12345;
    EXPECT_NE(PK_TOPOL_facet_2(1, &notTopology, nullptr, &options, &r), 0);
}

// A chord far finer than the body's size would keep the mesher going for hours: one finer than
// the size allows, or one that asks hundreds of millions of triangles of the sphere, fails at
// once with the kernel's error and gives no tables, and the body facets as before.
TEST_F(PkFacet, FacetingBeyondItsBoundFailsAndGivesNothing)
{
    int body = pk_testing::EngineBody(pk_testing::EngineShape::Sphere);
    ASSERT_NE(body, 0);
    for (double chord : {1e-12, 1e-7}) {
        SCOPED_TRACE(chord);
        const PK_TOPOL_facet_2_o_t options = Options(chord, 0);
        PK_TOPOL_facet_2_r_t r{5, nullptr};
        EXPECT_EQ(PK_TOPOL_facet_2(1, &body, nullptr, &options, &r), PK_ERROR_geometry_failed);
        EXPECT_EQ(r.number_of_tables, 0);
        EXPECT_EQ(r.tables, nullptr);
    }
    const Facets facets = FacetsOf(body, 0.05, 0);
    EXPECT_GT(facets.ints.at(PK_TOPOL_fctab_facet_fin).size(), 100u);
}

TEST_F(PkFacet, CurvePolylineEndsAtTheInterval)
{
    PK_LINE_sf_t sf{{{0, 0, 0}}, {{1, 0, 0}}};
    int line = 0;
    ASSERT_EQ(PK_LINE_create(&sf, &line), 0);
    PK_CURVE_output_vectors_o_t options{1, 0.01, 0.35, 0};
    int n = 0;
    PK_VECTOR_t* points = nullptr;
    ASSERT_EQ(PK_CURVE_output_vectors(line, {{2, 5}}, &options, &n, &points), 0);
    ASSERT_GE(n, 2);
    EXPECT_NEAR(points[0].coord[0], 2, 1e-12);
    EXPECT_NEAR(points[n - 1].coord[0], 5, 1e-12);
    PK_MEMORY_free(points);
    EXPECT_NE(PK_CURVE_output_vectors(line, {{5, 2}}, &options, &n, &points), 0);
}

// Spacings of a quarter of a unit face give three iso-lines each way, each across the face.
TEST_F(PkFacet, HatchLinesReachTheSegmentEntry)
{
    int body = Block(1, 1, 1);
    int top = FaceAtZ(body, 1);
    PK_UVBOX_t uv;
    ASSERT_EQ(PK_FACE_find_uvbox(top, &uv), 0);
    PK_TOPOL_render_line_o_t options{};
    options.hatching = PK_render_hatch_parametric_c;
    options.chord_tolerance = {PK_LOGICAL_true, 0.001};
    options.hatch_spacing_u = (uv.param[2] - uv.param[0]) / 4;
    options.hatch_spacing_v = (uv.param[3] - uv.param[1]) / 4;
    ASSERT_EQ(PK_TOPOL_render_line(1, &top, nullptr, nullptr, &options), 0);
    ASSERT_EQ(received.size(), 6u);
    for (const std::vector<double>& line : received) {
        const size_t last = line.size() - 3;
        EXPECT_NEAR(std::hypot(line[last] - line[0], line[last + 1] - line[1]), 1.0, 1e-9);
        EXPECT_NEAR(line[2], 1.0, 1e-12);
    }
}

TEST_F(PkFacet, SmpSettingsAreStored)
{
    PK_SESSION_smp_o_t saved, set{1, PK_SESSION_smp_on_c, 1, PK_LOGICAL_false}, now;
    ASSERT_EQ(PK_SESSION_ask_smp(&saved), 0);
    ASSERT_EQ(PK_SESSION_set_smp(&set), 0);
    ASSERT_EQ(PK_SESSION_ask_smp(&now), 0);
    EXPECT_EQ(now.smp, PK_SESSION_smp_on_c);
    ASSERT_EQ(PK_SESSION_set_smp(&saved), 0);
    set.smp = 12;
    EXPECT_NE(PK_SESSION_set_smp(&set), 0);
}

TEST_F(PkFacet, PerpendicularVectors)
{
    PK_VECTOR_t p, axis{{0, 0, 3}}, x{{1, 0, 0}}, zero{{0, 0, 0}};
    ASSERT_EQ(PK_VECTOR_perpendicular(&axis, nullptr, &p), 0);
    EXPECT_NEAR(p.coord[2], 0, 1e-15);
    EXPECT_NEAR(std::hypot(p.coord[0], p.coord[1]), 1, 1e-15);
    ASSERT_EQ(PK_VECTOR_perpendicular(&axis, &x, &p), 0);
    EXPECT_NEAR(std::fabs(p.coord[1]), 1, 1e-15);
    EXPECT_NE(PK_VECTOR_perpendicular(&zero, nullptr, &p), 0);
    EXPECT_NE(PK_VECTOR_perpendicular(&x, &x, &p), 0);
}

}  // namespace
