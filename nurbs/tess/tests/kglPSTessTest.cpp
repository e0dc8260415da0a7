// Solid-kernel faceting and render lines: the tolerances, graphical output into the display
// library, the saved kernel state of a drawing pass, hatch lists, and the face and edge lists
// of a bicubic sheet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "KGL_Lorix/kglLorixDisplayList.h"
#include "KGL_Lorix/kglRecordingLorix.h"
#include "KGL_Lorix/tests/kglLorixTestSupport.h"
#include "core/tests/DebugLogCapture.h"
#include "kits/pk/pk.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "nurbs/tess/kglLeafTess.h"
#include "nurbs/testing/kglTestKernelSession.h"
#include "scene/kglApplication.h"
#include "scene/kglLeafKernel.h"
#include "nurbs/tess/kglPSRenderLines.h"
#include "nurbs/tess/kglPSTess.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/kglLeaf.h"
#include "scene/kglWorld.h"

namespace {

// Tests the solid-kernel tessellation path: facet tolerances derived from a body's size, the
// graphical-output callbacks that turn kernel line geometry into display-library primitives, the
// begin/end pair that swaps the kernel's session callbacks, hatch lists, and the face, edge and
// curve lists built by PS_ValidateTess and kglPSBuildFaceLists. A recording or real display object
// is installed with kglSetLorix before anything is drawn and removed afterwards. PSKernelTest
// starts a kernel session for each test and releases the lists and kernel body copies its data
// holds before stopping that session. Stub leaf kernels log the messages they receive, so tests
// can check which requests a build makes. NoStatus is the session-start callback, and it reports
// status 0 on every call.
void NoStatus(int* status) { *status = 0; }

void StartKernel()
{
    // The frustrum is zero-initialised so that every callback except session_start stays null; it
    // must be registered before PK_SESSION_start, and both calls are asserted to return 0.
    PK_SESSION_frustrum_t f{};
    f.session_start = NoStatus;
    ASSERT_EQ(PK_SESSION_register_frustrum(&f), 0);
    PK_SESSION_start_o_t options;
    // The options macro fills the start options with their default values before they are passed
    // to PK_SESSION_start.
    PK_SESSION_start_o_m(options);
    ASSERT_EQ(PK_SESSION_start(&options), 0);
}

// What a display list holds: its primitives by kind, with positions and texture coordinates.
struct ListContents final : kglLX_EnumDListCB {
    // One entry for each BeginPrimitive call; the Vertex calls that follow append to the most
    // recent entry.
    struct Primitive {
        kglLX_Primitives kind;
        std::vector<kglVector4> points;
        std::vector<kglVector2> uv;
    };
    std::vector<Primitive> primitives;

    int BeginDList(kglLorix&) override { return 1; }
    int BeginPrimitive(kglLorix&, kglLX_Primitives kind, int, unsigned) override
    {
        // Entries are pushed here, so Vertex relies on BeginPrimitive having come first; a vertex
        // arriving before any primitive would call back() on an empty vector.
        primitives.push_back({kind, {}, {}});
        return 1;
    }
    int Vertex(kglLorix&, unsigned, const float* p, const float*, const float* t) override
    {
        primitives.back().points.push_back({p[0], p[1], p[2], 1});
        // A vertex sent without texture coordinates is recorded as (-1, -1), which lies outside
        // the unit range that the shaded-list tests check.
        primitives.back().uv.push_back(t ? kglVector2{t[0], t[1]} : kglVector2{-1, -1});
        return 1;
    }
    int EndPrimitive(kglLorix&) override { return 1; }
    int EndDList(kglLorix&) override { return 1; }
};

TEST(PSTolerances, FromSizeAndPreset)
{
    // Each row gives a body size and a requested tolerance, with the plane and chord tolerances
    // expected from kglPSFacetTolerancesFor when the third argument is 0.
    struct Case {
        double size, tolerance, plane, chord;
    } cases[] = {
        {10, 0.0005, 0.005, 0.005},
        {10, 0.01, 0.1, 0.01},
        {10, 0, 1e-4, 1e-4},      // the tolerance is raised to 1e-5
        {1e-3, 0.01, 1e-5, 1e-5},  // both are at least 1e-5
    };
    for (const Case& c : cases) {
        // With a third argument of 0 the width is expected to be 0 in every case; only the call at
        // the end passes a nonzero value.
        kglPSFacetTolerances t = kglPSFacetTolerancesFor(c.size, c.tolerance, 0);
        EXPECT_DOUBLE_EQ(t.plane, c.plane) << c.size << " " << c.tolerance;
        EXPECT_DOUBLE_EQ(t.chord, c.chord) << c.size << " " << c.tolerance;
        EXPECT_EQ(t.width, 0);
    }
    // With size 10 and a third argument of 4 the width is 2.5, which is 10 / 4.
    EXPECT_DOUBLE_EQ(kglPSFacetTolerancesFor(10, 0.01, 4).width, 2.5);
    // The angle does not depend on size or tolerance here; 0.3490658503988 radians is pi / 9,
    // about 20 degrees.
    EXPECT_DOUBLE_EQ(kglPSFacetTolerancesFor(10, 0.01, 0).angle, 0.3490658503988);
}

// Graphical output lands in the current display object by its geometry kind.
TEST(PSRenderLines, SegmentsByKind)
{
    kglRecordingLorix display;
    kglSetLorix(&display);
    // A line is given as a start point and an end point: (0, 0, 0) to (1, 2, 3), drawn as a
    // two-vertex line list.
    const double line[6] = {0, 0, 0, 1, 2, 3};
    // A circle is a centre, an axis and a radius: centre at the origin, axis +z, radius 2, drawn
    // as a closed strip of 40 segments, so 41 vertices.
    const double circle[7] = {0, 0, 0, 0, 0, 1, 2};
    // Three points, the count given by nGeometry, drawn as a three-vertex strip.
    const double poly[9] = {0, 0, 0, 1, 0, 0, 1, 1, 0};
    struct Case {
        const char* name;
        int segment, kind, nGeometry;
        const double* geometry;
        // The expected output, one (kind, vertex count) pair per primitive; an empty list means
        // nothing is drawn for that case.
        std::vector<std::pair<kglLX_Primitives, size_t>> drawn;
    } cases[] = {
        {"line", PK_GO_segment_hatch_line, PK_GO_line_line, 1, line, {{kglLX_Lines, 2}}},
        {"circle", PK_GO_segment_hatch_line, PK_GO_line_circle, 1, circle, {{kglLX_LineStrip, 41}}},
        {"polyline", PK_GO_segment_hatch_line, PK_GO_line_polyline, 3, poly, {{kglLX_LineStrip, 3}}},
        {"unknown kind", PK_GO_segment_hatch_line, 3999, 1, line, {}},
        {"hierarchical", PK_GO_segment_body, PK_GO_line_line, 1, line, {}},
    };
    for (const Case& c : cases) {
        display.ClearRecords();
        // The second entry of the line-type array chooses the geometry kind; a kind the callback
        // does not know, and a body segment rather than a hatch line, both draw nothing yet still
        // report failure 0.
        const int lineTypes[2] = {PK_GO_line_type_solid, c.kind}, nLineTypes = 2;
        int failure = -1;
        kglGOSegment(&c.segment, nullptr, nullptr, &c.nGeometry, c.geometry, &nLineTypes, lineTypes, &failure);
        EXPECT_EQ(failure, 0) << c.name;
        std::vector<std::pair<kglLX_Primitives, size_t>> drawn;
        for (const auto& p : display.Primitives())
            drawn.emplace_back(p.kind, p.vertices.size());
        EXPECT_EQ(drawn, c.drawn) << c.name;
    }
    // The circle's first point lies on it at radius 2.
    display.ClearRecords();
    // The segment kind 0 and a first line-type entry of 0 still draw the circle, so its first
    // vertex can be checked against the radius.
    const int lineTypes[2] = {0, PK_GO_line_circle}, nLineTypes = 2, segment = 0, one = 1;
    int failure = -1;
    kglGOSegment(&segment, nullptr, nullptr, &one, circle, &nLineTypes, lineTypes, &failure);
    const kglVector4 first = display.Primitives().at(0).vertices.at(0);
    EXPECT_NEAR(std::hypot(first.x, first.y), 2, 1e-6);
    // Opening and closing a segment are expected only to report success; their drawing output is
    // not checked.
    kglGOOpenSegment(&segment, nullptr, nullptr, &one, circle, &nLineTypes, lineTypes, &(failure = -1));
    EXPECT_EQ(failure, 0);
    kglGOCloseSegment(&segment, nullptr, nullptr, &one, circle, &nLineTypes, lineTypes, &(failure = -1));
    EXPECT_EQ(failure, 0);
    // The display object is uninstalled so that later tests do not draw into this local recorder
    // once it is gone.
    kglSetLorix(nullptr);
}

// Arcs and ellipses: one line strip of 40 segments a full turn, running counter-clockwise from
// the start point to the end point on the curve.
TEST(PSRenderLines, ArcsAndEllipses)
{
    kglRecordingLorix display;
    kglSetLorix(&display);
    // A circle of radius 2 about (1, 1, 0); an ellipse of radii 3 and 1 about the origin.
    auto onCircle = [](const kglVector4& p) { return std::hypot(p.x - 1, p.y - 1) - 2; };
    auto onEllipse = [](const kglVector4& p) { return p.x * p.x / 9 + p.y * p.y - 1; };
    // Centre (1, 1, 0), axis +z, radius 2, start (3, 1, 0), end (1, 3, 0): a quarter turn
    // counter-clockwise, so 10 of the 40 full-turn segments and 11 vertices.
    const double arc[13] = {1, 1, 0, 0, 0, 1, 2, 3, 1, 0, 1, 3, 0};
    // Centre, major direction +x, minor direction +y, radii 3 and 1: the full ellipse starts and
    // ends at (3, 0, 0) with 41 vertices.
    const double ellipse[11] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 3, 1};
    // The same ellipse from (0, 1, 0) to (-3, 0, 0): a quarter turn counter-clockwise, so 11
    // vertices.
    const double quarter[17] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 3, 1, 0, 1, 0, -3, 0, 0};
    // From (-3, 0, 0) to (3, 0, 0) is half a turn, 21 vertices; going counter-clockwise it passes
    // (0, -1, 0) at vertex 10.
    const double half[17] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 3, 1, -3, 0, 0, 3, 0, 0};
    struct Case {
        const char* name;
        int kind;
        const double* geometry;
        size_t vertices;
        kglVector4 first, last;
        // Each case brings its own implicit equation, which is zero on the curve, to check every
        // vertex.
        double (*on)(const kglVector4&);
    } cases[] = {
        {"quarter arc", PK_GO_line_circle_arc, arc, 11, {3, 1, 0, 1}, {1, 3, 0, 1}, onCircle},
        {"ellipse", PK_GO_line_ellipse, ellipse, 41, {3, 0, 0, 1}, {3, 0, 0, 1}, onEllipse},
        {"quarter of an ellipse", PK_GO_line_ellipse_arc, quarter, 11, {0, 1, 0, 1}, {-3, 0, 0, 1}, onEllipse},
        {"half through the far side", PK_GO_line_ellipse_arc, half, 21, {-3, 0, 0, 1}, {3, 0, 0, 1}, onEllipse},
    };
    for (const Case& c : cases) {
        display.ClearRecords();
        const int lineTypes[2] = {PK_GO_line_type_solid, c.kind}, nLineTypes = 2, segment = 0, one = 1;
        int failure = -1;
        kglGOSegment(&segment, nullptr, nullptr, &one, c.geometry, &nLineTypes, lineTypes, &failure);
        EXPECT_EQ(failure, 0) << c.name;
        const auto primitives = display.Primitives();
        ASSERT_EQ(primitives.size(), 1u) << c.name;
        const auto& strip = primitives[0];
        EXPECT_EQ(strip.kind, kglLX_LineStrip) << c.name;
        ASSERT_EQ(strip.vertices.size(), c.vertices) << c.name;
        for (int a = 0; a < 3; ++a) {
            // The vectors are read as three consecutive doubles from x, so x, y and z are compared
            // in turn.
            EXPECT_NEAR((&strip.vertices.front().x)[a], (&c.first.x)[a], 1e-6) << c.name;
            EXPECT_NEAR((&strip.vertices.back().x)[a], (&c.last.x)[a], 1e-6) << c.name;
        }
        for (const kglVector4& p : strip.vertices)
            EXPECT_NEAR(c.on(p), 0, 1e-6) << c.name;
        // The half goes round by the negative side of B, counter-clockwise about A x B.
        if (c.geometry == half)
            EXPECT_NEAR(strip.vertices[10].y, -1, 1e-6);
    }
    kglSetLorix(nullptr);
}

class PSKernelTest : public LorixTest {
protected:
    void SetUp() override
    {
        LorixTest::SetUp();
        // The fixture's display object is installed before the kernel session starts, so any
        // graphical output during a test goes into it.
        kglSetLorix(&lorix);
        StartKernel();
    }
    void TearDown() override
    {
        // The lists belong to the data, which leaves them to the display that made them.
        kglPSDeleteLists(&lorix, data.mshFaceShadedLists);
        // Each list kind is deleted through the display that created it before the session stops.
        kglPSDeleteLists(&lorix, data.mshFaceWireLists);
        kglPSDeleteLists(&lorix, data.mshEdgeLists);
        // The data's copies of kernel bodies are freed and the pointer cleared while the session
        // is still running, and PK_SESSION_stop follows.
        kglFreePKEntities(data.pPKBodies);
        data.pPKBodies = nullptr;
        PK_SESSION_stop();
        kglSetLorix(nullptr);
        LorixTest::TearDown();
    }

    // The bicubic sheet S(u, v) = (u, v, bump z(u, v)) over the unit square (flat with bump 0),
    // its face marked as made from description 0.
    int BicubicSheet(bool markDescriptions = true, double bump = 0)
    {
        // The body comes from the test kernel session; the optional attribute is what ties its
        // faces back to description 0.
        const int body = kglTestKernelSession::BicubicSheet(bump);
        if (markDescriptions) {
            const PK_CLASS_t owners[] = {PK_CLASS_face, PK_CLASS_edge};
            const int fields[] = {PK_ATTRIB_field_integer_c};
            // The attribute definition "QmDescId" may be attached to faces and edges and holds one
            // integer field; each face gets the value 0, naming description 0.
            PK_ATTDEF_sf_t def{"QmDescId", PK_ATTRIB_class_01, 2, owners, 1, fields};
            int attdef = 0, zero = 0;
            EXPECT_EQ(PK_ATTDEF_create(&def, &attdef), 0);
            int n = 0;
            int* faces = nullptr;
            PK_BODY_ask_faces(body, &n, &faces);
            for (int i = 0; i < n; ++i) {
                int attrib = 0;
                PK_ATTRIB_create_empty(faces[i], attdef, &attrib);
                PK_ATTRIB_set_ints(attrib, 0, 1, &zero);
            }
            // The face array returned by PK_BODY_ask_faces is owned by the caller and freed here.
            PK_MEMORY_free(faces);
        }
        return body;
    }
    void OneStaleDescription(int body)
    {
        // One description plus a copy of the body makes the data hold a surface with a kernel
        // body; the tests then check how a build leaves the low two bits of its draw state.
        data.mshpSurfs.Append(new kglLKLD_NurbsSurfDesc);
        data.pPKBodies = kglCopyPKEntities(1, &body);
    }

    kglWorld world;
    kglLeaf leaf;
    kglLKLD_NurbsSurf data;
};

TEST_F(PSKernelTest, BeginAndEndRestoreTheKernelState)
{
    // The session's callbacks and its SMP settings are captured first so that, after the begin/end
    // pairs, the state can be compared byte for byte.
    PK_SESSION_frustrum_t before, now;
    PK_SESSION_smp_o_t smpBefore, smpNow;
    PK_SESSION_ask_frustrum(&before);
    PK_SESSION_ask_smp(&smpBefore);
    // Two full rounds show that a begin after an end installs the graphical-output callback again.
    for (int round = 0; round < 2; ++round) {
        kglBeginPSRenderLines();
        PK_SESSION_ask_frustrum(&now);
        // Between begin and end the kernel's segment callback is the program's kglGOSegment.
        EXPECT_EQ(now.graphics[PK_FRU_go_segment], reinterpret_cast<PK_FRU_other_f_t>(&kglGOSegment));
        kglEndPSRenderLines();
    }
    // A nested pair keeps the outer one's state: the program's entries stay until the outer end.
    kglBeginPSRenderLines();
    kglBeginPSRenderLines();
    kglEndPSRenderLines();
    PK_SESSION_ask_frustrum(&now);
    EXPECT_EQ(now.graphics[PK_FRU_go_segment], reinterpret_cast<PK_FRU_other_f_t>(&kglGOSegment));
    kglEndPSRenderLines();
    PK_SESSION_ask_frustrum(&now);
    PK_SESSION_ask_smp(&smpNow);
    // After the outer end every callback matches the state before the first begin, and the SMP
    // mode and thread count are restored as well.
    EXPECT_EQ(std::memcmp(&now, &before, sizeof now), 0);
    EXPECT_EQ(smpNow.smp, smpBefore.smp);
    EXPECT_EQ(smpNow.n_threads, smpBefore.n_threads);
    kglEndPSRenderLines();  // an end without a begin changes nothing
    PK_SESSION_ask_frustrum(&now);
    EXPECT_EQ(std::memcmp(&now, &before, sizeof now), 0);
}

// Step count 0 gives 4 intervals, 10 gives tenths: interior iso-lines each way.
TEST_F(PSKernelTest, HatchListsFollowTheWireframePreset)
{
    int body = BicubicSheet();
    int n = 0;
    int* faces = nullptr;
    PK_BODY_ask_faces(body, &n, &faces);
    // Resolution 0 maps to 4 intervals and 10 to 10 intervals; the interior iso-lines are
    // intervals - 1 in each direction, for example 3 + 3 = 6 strips with 4 intervals.
    for (auto [resolution, intervals] : {std::pair{0u, 4u}, std::pair{10u, 10u}}) {
        world.GetWireframeTessInfo()->Set(TESS_MODE_FIXED, resolution, 0, 100, 0.01);
        EXPECT_EQ(kglPSHatchIntervals(world), intervals);
        // Lists from the previous round are deleted, and the face list is reset to the single
        // face, so each round builds exactly one hatch list.
        kglPSDeleteLists(&lorix, data.mshFaceWireLists);
        data.mshPKFaces.Clear();
        data.mshPKFaces.Append(faces[0]);
        kglPSBuildHatchLists(world, data);
        ASSERT_EQ(data.mshFaceWireLists.GetCount(), 1u);
        ListContents hatch;
        ASSERT_EQ(lorix.EnumDisplayList(data.mshFaceWireLists[0], &hatch), 1);
        ASSERT_EQ(hatch.primitives.size(), 2 * (intervals - 1));
        for (const auto& p : hatch.primitives) {
            EXPECT_EQ(p.kind, kglLX_LineStrip);
            const kglVector4 &a = p.points.front(), &b = p.points.back();
            // An iso-line whose end x values agree runs along y at constant x; otherwise it is
            // taken to have constant y.
            const double at = std::fabs(a.x - b.x) < 1e-6 ? a.x : a.y;  // the constant coordinate
            // The constant coordinate must be a multiple of 1 / intervals, for example 0.25, 0.5
            // or 0.75 with 4 intervals.
            EXPECT_NEAR(at * intervals, std::round(at * intervals), 1e-5);
            // Each iso-line runs across the whole unit square, so its ends lie 1 apart.
            EXPECT_NEAR(std::hypot(a.x - b.x, a.y - b.y), 1, 1e-5);
        }
    }
    PK_MEMORY_free(faces);
    kglPSDeleteLists(&lorix, data.mshFaceWireLists);
}

TEST_F(PSKernelTest, BicubicSheetIntoFaceAndEdgeLists)
{
    OneStaleDescription(BicubicSheet());
    // Shaded faceting uses tolerance mode here; the build must then clear the low two draw-state
    // bits of the stale description.
    world.GetShadedTessInfo()->Set(TESS_MODE_TOLERANCE, 4, 1, 50, 0.001);
    ASSERT_TRUE(kglPSBuildFaceLists(&world, &leaf, &data));
    EXPECT_EQ(data.mshpSurfs[0]->nDrawState & 3, 0);
    ASSERT_EQ(data.mshFaceShadedLists.GetCount(), 1u);
    // The face list's description entry points back at description 0, the value the face's
    // attribute carries.
    EXPECT_EQ(data.mshFaceDescs[0], data.mshpSurfs[0]);
    EXPECT_EQ(data.mshFaceWireLists.GetCount(), 1u);
    ListContents shaded;
    ASSERT_EQ(lorix.EnumDisplayList(data.mshFaceShadedLists[0], &shaded), 1);
    ASSERT_FALSE(shaded.primitives.empty());
    double area = 0;
    for (const auto& p : shaded.primitives) {
        EXPECT_EQ(p.kind, kglLX_TriangleStrip);
        for (size_t i = 0; i < p.points.size(); ++i) {
            // On S (float storage): z = 0 and texture coordinates equal to (x, y).
            EXPECT_NEAR(p.points[i].z, 0, 1e-7);
            EXPECT_GE(p.uv[i].x, 0);
            EXPECT_LE(p.uv[i].x, 1);
            EXPECT_GE(p.uv[i].y, 0);
            EXPECT_LE(p.uv[i].y, 1);
            EXPECT_NEAR(p.uv[i].x, p.points[i].x, 1e-6);
            EXPECT_NEAR(p.uv[i].y, p.points[i].y, 1e-6);
        }
        // Each strip must hold exactly three points, so it is one triangle, and the triangle areas
        // of the flat sheet must add up to its unit area.
        ASSERT_EQ(p.points.size(), 3u);
        const kglVector4 &a = p.points[0], &b = p.points[1], &c = p.points[2];
        area += std::fabs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / 2;
    }
    EXPECT_NEAR(area, 1, 1e-6);
    // Four model edges, each drawn once along its length.
    ASSERT_EQ(data.mshEdgeLists.GetCount(), 4u);
    ASSERT_EQ(data.mshPKEdges.GetCount(), 4u);
    for (uint32_t e = 0; e < data.mshEdgeLists.GetCount(); ++e) {
        ListContents edge;
        ASSERT_EQ(lorix.EnumDisplayList(data.mshEdgeLists[e], &edge), 1);
        double length = 0;
        // Points are taken in pairs as segments, i += 2, and their lengths summed; each edge of
        // the unit square must total 1.
        for (const auto& p : edge.primitives)
            for (size_t i = 0; i + 1 < p.points.size(); i += 2)
                length += std::hypot(p.points[i + 1].x - p.points[i].x, p.points[i + 1].y - p.points[i].y);
        EXPECT_NEAR(length, 1, 1e-6) << e;
    }
}

// The height of the bumped bicubic: x = u and y = v, z from the cubic Bernstein basis.
double BumpHeight(double u, double v, double bump)
{
    // The cubic Bernstein basis: binomial coefficient times t^i times (1 - t)^(3 - i).
    auto b = [](int i, double t) {
        const double c[4] = {1, 3, 3, 1};
        return c[i] * std::pow(t, i) * std::pow(1 - t, 3 - i);
    };
    double z = 0;
    // Only the four inner control points, i and j in 1..2, are raised by bump, so z is zero along
    // the whole border. At u = v = 0.5 each inner basis value is 0.375, so z = (0.375 + 0.375)^2 *
    // bump = 0.28125 for bump 0.5.
    for (int i = 1; i <= 2; ++i)
        for (int j = 1; j <= 2; ++j)
            z += b(i, u) * b(j, v) * bump;
    return z;
}

// The facet record of a curved bicubic: vertices on S, facet centroids within twice the chord
// tolerance of it (measured along z, which bounds the distance: x and y are linear in u, v).
TEST_F(PSKernelTest, FacetRecordOfACurvedBicubicSheet)
{
    const double bump = 0.5, tolerance = 0.01;
    int body = BicubicSheet(true, bump);
    kglPSFacets facets;
    ASSERT_TRUE(kglPSFacetBody(&leaf, &body, 1, tolerance, 0, 1, &facets));
    // The chord tolerance is derived from the body's size exactly as the faceting call derives it,
    // so the bound below uses the same value.
    const double c = kglPSFacetTolerancesFor(kglPSFacetSize(&leaf, &body, 1), tolerance, 0).chord;
    const int nPoints = facets.Count(PK_TOPOL_fctab_point_vec);
    const double* points = facets.Rows<double>(PK_TOPOL_fctab_point_vec);
    // Every facet point has a matching (u, v) row, so position and parameter can be checked
    // against S point by point.
    const double* params = facets.Rows<double>(PK_TOPOL_fctab_param_uv);
    ASSERT_GT(nPoints, 3);
    ASSERT_EQ(facets.Count(PK_TOPOL_fctab_param_uv), nPoints);
    for (int i = 0; i < nPoints; ++i) {
        const double u = params[2 * i], v = params[2 * i + 1];
        EXPECT_NEAR(points[3 * i], u, 1e-7);
        EXPECT_NEAR(points[3 * i + 1], v, 1e-7);
        EXPECT_NEAR(points[3 * i + 2], BumpHeight(u, v, bump), 1e-7);
    }
    const int* facetFins = facets.Rows<int>(PK_TOPOL_fctab_facet_fin);
    const int* finData = facets.Rows<int>(PK_TOPOL_fctab_fin_data);
    const int rows = facets.Count(PK_TOPOL_fctab_facet_fin);
    ASSERT_EQ(rows % 3, 0);
    // Facet-fin rows are pairs of ints, with the fin as the second; three consecutive rows make
    // one triangle, and each fin's data row gives the index of its point.
    for (int r = 0; r < rows; r += 3) {
        double centroid[3] = {0, 0, 0};
        for (int k = 0; k < 3; ++k)
            for (int a = 0; a < 3; ++a)
                centroid[a] += points[3 * finData[facetFins[2 * (r + k) + 1]] + a] / 3;
        // Since x and y are linear in u and v, the z difference at the centroid bounds the
        // distance to S, and it must stay within twice the chord tolerance.
        EXPECT_LE(std::fabs(centroid[2] - BumpHeight(centroid[0], centroid[1], bump)), 2 * c) << r;
    }
    // Each kind of table listed in kglPSFacets::kKinds must have at least one row.
    for (int kind : kglPSFacets::kKinds)
        EXPECT_GT(facets.Count(kind), 0) << kind;
}

// A sheet of two faces whose box the kernel cannot give is sized as a unit.
TEST_F(PSKernelTest, NoBoxMeansUnitSize)
{
    int block = 0;
    PK_VECTOR_t corner{{0, 0, 0}};
    ASSERT_EQ(PK_BODY_create_solid_block(10, 10, 10, &corner, &block), 0);
    int n = 0;
    int* faces = nullptr;
    PK_BODY_ask_faces(block, &n, &faces);
    int sheet = 0;
    // Two faces of the 10-unit block are copied into a sheet body, and with a box available its
    // size comes out as 10.
    ASSERT_EQ(PK_FACE_make_sheet_body(2, faces, &sheet), 0);
    PK_MEMORY_free(faces);
    EXPECT_DOUBLE_EQ(kglPSFacetSize(&leaf, &sheet, 1), 10);
    // PK_TEST_fail_next makes the next box query fail, and the size then falls back to 1.
    PK_TEST_fail_next("PK_TOPOL_find_box", PK_ERROR_bad_value);
    EXPECT_DOUBLE_EQ(kglPSFacetSize(&leaf, &sheet, 1), 1);
}

// Bodies in the kernel's current partition.
int BodiesNow()
{
    int partition = 0, n = 0;
    int* bodies = nullptr;
    PK_SESSION_ask_curr_partition(&partition);
    EXPECT_EQ(PK_PARTITION_ask_bodies(partition, &n, &bodies), 0);
    // The body array is freed at once; only the count is needed.
    PK_MEMORY_free(bodies);
    return n;
}

// The sheet bodies cut out for faceting go with the face lists made from them: rebuilding keeps
// one per face, a failed faceting keeps none, and clearing or destroying the data leaves none.
TEST_F(PSKernelTest, FacetingSheetsGoWithTheFaceLists)
{
    const int body = BicubicSheet();
    for (bool destroy : {false, true}) {
        // The data lives in a unique_ptr so that the destroy pass can check what its destructor
        // releases.
        auto surfaces = std::make_unique<kglLKLD_NurbsSurf>();
        surfaces->mshpSurfs.Append(new kglLKLD_NurbsSurfDesc);
        surfaces->pPKBodies = kglCopyPKEntities(1, &body);
        const int before = BodiesNow();
        for (int round = 0; round < 3; ++round) {
            // A draw state of -1 marks the description stale, so each validation rebuilds it;
            // three rebuilds must still leave exactly one extra body.
            surfaces->mshpSurfs[0]->nDrawState = -1;
            ASSERT_TRUE(PS_ValidateTess(&world, &leaf, surfaces.get(), nullptr));
            EXPECT_EQ(BodiesNow(), before + 1) << round;
            ASSERT_EQ(surfaces->mshPKSheets.GetCount(), 1u);
            // The face lists name the sheet's own face.
            int n = 0;
            int* faces = nullptr;
            ASSERT_EQ(PK_BODY_ask_faces(surfaces->mshPKSheets[0], &n, &faces), 0);
            ASSERT_EQ(surfaces->mshPKFaces.GetCount(), 1u);
            // The comparison uses faces[0] only when the sheet has exactly one face, so that an
            // unexpected count fails the check instead of reading past the array.
            EXPECT_EQ(n == 1 ? faces[0] : 0, surfaces->mshPKFaces[0]);
            PK_MEMORY_free(faces);
        }
        surfaces->mshpSurfs[0]->nDrawState = -1;
        // When faceting fails the cut-out sheet is removed along with it: the body count returns
        // to before and no sheets are recorded.
        PK_TEST_fail_next("PK_TOPOL_facet_2", PK_ERROR_bad_value);
        EXPECT_FALSE(PS_ValidateTess(&world, &leaf, surfaces.get(), nullptr));
        EXPECT_EQ(BodiesNow(), before);
        EXPECT_EQ(surfaces->mshPKSheets.GetCount(), 0u);
        ASSERT_TRUE(PS_ValidateTess(&world, &leaf, surfaces.get(), nullptr));
        EXPECT_EQ(BodiesNow(), before + 1);
        // Neither the sheet nor the data's own copy of the body is left.
        destroy ? surfaces.reset() : surfaces->Clear();
        EXPECT_EQ(BodiesNow(), before - 1) << destroy;
    }
}

TEST_F(PSKernelTest, MissingAttributeDefinitionFails)
{
    DebugLogCapture log;
    // No attribute definition is created, so the build cannot find "QmDescId", logs that error and
    // leaves the description's low draw-state bits set.
    OneStaleDescription(BicubicSheet(false));
    EXPECT_FALSE(kglPSBuildFaceLists(&world, &leaf, &data));
    EXPECT_NE(log.Read().find("[PS_ValidateTess()] *** ERROR: Attribute \"QmDescId\" NOT found!"), std::string::npos);
    EXPECT_NE(data.mshpSurfs[0]->nDrawState & 3, 0);
}

// A curve kind's kernel that logs the messages it gets and hands out the control points of
// its descriptions as their effective points.
class CurveKernel final : public kglLeafKernel {
public:
    intptr_t Proc(uint32_t message, intptr_t a, intptr_t) override
    {
        messages.push_back(message);
        // Every other message is only logged and answered with 0.
        if (message == 62) {  // the effective points of a description
            auto* points = reinterpret_cast<kglOffsetPoints*>(a);
            // The description is found by the index the request carries, and its control points
            // are returned both in the request and as the result.
            points->pPoints = data->GetList()->GetItems()[points->index]->GetPoints();
            return reinterpret_cast<intptr_t>(points->pPoints);
        }
        return 0;
    }
    std::vector<uint32_t> messages;
    kglLKLD_NurbsCurve* data = nullptr;
};

class PSCurveTest : public PSKernelTest {
protected:
    void SetUp() override
    {
        PSKernelTest::SetUp();
        kernel.data = &curves;
        leaf.kernel = &kernel;
        // One straight cubic from (0, 0, 0) to (3, 0, 0).
        auto* desc = new kglLKLD_NurbsCurveDesc;
        for (int i = 0; i < 4; ++i)
            desc->mshPoints.Append(kglVector4(i, 0, 0, 1));
        for (double k : {0., 0., 0., 0., 1., 1., 1., 1.})
            desc->mshKnots.Append(k);
        desc->nOrder = 4;
        curves.Append(desc);
    }
    void TearDown() override
    {
        leaf.kernel = nullptr;
        kglFreePKEntities(curves.pPKBodies);
        curves.pPKBodies = nullptr;
        // The curve lists are deleted through the display, and the kernel copies are freed, before
        // the base fixture stops the session.
        kglPSDeleteLists(&lorix, curves.mshDrawLists);
        PSKernelTest::TearDown();
    }
    // A wire body of one line edge carrying description 0.
    void WireBody()
    {
        const PK_CLASS_t owners[] = {PK_CLASS_face, PK_CLASS_edge};
        const int fields[] = {PK_ATTRIB_field_integer_c};
        PK_ATTDEF_sf_t def{"QmDescId", PK_ATTRIB_class_01, 2, owners, 1, fields};
        int attdef = 0, zero = 0, line = 0, body = 0, nEdges = 0;
        ASSERT_EQ(PK_ATTDEF_create(&def, &attdef), 0);
        // A line through the origin along +x; the interval 0..3 makes its edge run from (0, 0, 0)
        // to (3, 0, 0), the same span as the curve description.
        PK_LINE_sf_t sf{{{0, 0, 0}}, {{1, 0, 0}}};
        ASSERT_EQ(PK_LINE_create(&sf, &line), 0);
        PK_INTERVAL_t interval{{0, 3}};
        PK_CURVE_make_wire_body_o_t options{2, 1e-6, PK_LOGICAL_false, PK_LOGICAL_false, 0};
        int* edges = nullptr;
        int* index = nullptr;
        ASSERT_EQ(PK_CURVE_make_wire_body_2(1, &line, &interval, &options, &body, &nEdges, &edges, &index), 0);
        int attrib = 0;
        // The edge carries attribute value 0, so the build files its polyline under description 0.
        PK_ATTRIB_create_empty(edges[0], attdef, &attrib);
        PK_ATTRIB_set_ints(attrib, 0, 1, &zero);
        PK_MEMORY_free(edges);
        PK_MEMORY_free(index);
        curves.pPKBodies = kglCopyPKEntities(1, &body);
    }

    CurveKernel kernel;
    kglLKLD_NurbsCurve curves;
};

TEST_F(PSCurveTest, NothingStaleAsksNothing)
{
    // A draw state of 0 marks description 0 as up to date, so validation must send the kernel no
    // messages and make no lists.
    curves.GetList()->GetItems()[0]->nDrawState = 0;
    EXPECT_TRUE(PS_ValidateTess(&world, &leaf, &curves));
    EXPECT_TRUE(kernel.messages.empty());
    EXPECT_EQ(curves.mshDrawLists.GetCount(), 0u);
}

TEST_F(PSCurveTest, EdgesPolylinedIntoTheirDescriptionsLists)
{
    WireBody();
    ASSERT_TRUE(PS_ValidateTess(&world, &leaf, &curves));
    ASSERT_EQ(curves.mshDrawLists.GetCount(), 1u);
    EXPECT_EQ(curves.mshDrawDescs[0], curves.GetList()->GetItems()[0]);
    // After the edge is drawn bit 1 of the description's draw state is cleared.
    EXPECT_EQ(curves.GetList()->GetItems()[0]->nDrawState & 1, 0);
    ListContents edge;
    ASSERT_EQ(lorix.EnumDisplayList(curves.mshDrawLists[0], &edge), 1);
    ASSERT_EQ(edge.primitives.size(), 1u);
    EXPECT_EQ(edge.primitives[0].kind, kglLX_LineStrip);
    EXPECT_NEAR(edge.primitives[0].points.front().x, 0, 1e-6);
    EXPECT_NEAR(edge.primitives[0].points.back().x, 3, 1e-6);
    EXPECT_TRUE(kernel.messages.empty());  // the bodies were there: no export asked
}

// Without bodies the curve is drawn from its own control points into its own list.
TEST_F(PSCurveTest, CurvesWithoutBodiesGetTheirOwnLists)
{
    ASSERT_TRUE(PS_ValidateTess(&world, &leaf, &curves));
    kglLKLD_NurbsCurveDesc* desc = curves.GetList()->GetItems()[0];
    EXPECT_EQ(desc->nDrawState & 1, 0);
    ASSERT_NE(desc->pDisplayList, nullptr);
    // Bit 1 of the cache flags is set once the curve has been drawn from its own points.
    EXPECT_EQ(curves.nCacheFlags & 1, 1);
    // The kernel is expected to receive message 87 and then message 62, the effective-points
    // request, in that order.
    EXPECT_EQ(kernel.messages, (std::vector<uint32_t>{87, 62}));
    ListContents drawn;
    ASSERT_EQ(lorix.EnumDisplayList(desc->pDisplayList, &drawn), 1);
    ASSERT_FALSE(drawn.primitives.empty());
    EXPECT_NEAR(drawn.primitives.back().points.back().x, 3, 1e-6);
    // This list belongs to the description rather than to the data's lists, so the fixture's
    // TearDown would not delete it; it is deleted here.
    kglPSDeleteList(&lorix, desc->pDisplayList);
}

// A surface leaf read through its face lists: a strip of four becomes two wound triangles.
class SurfaceListsApplication final : public kglApplication {
public:
    // Construction installs this object as the application and destruction removes it again, so
    // its lifetime must cover the tessellation below.
    explicit SurfaceListsApplication(kglLorix* d) : display(d) { kglSetApplication(this); }
    ~SurfaceListsApplication() { kglSetApplication(nullptr); }
    kglLorix* GetLorix() override { return display; }
    kglLorix* display;
};

TEST_F(PSKernelTest, SurfaceLeafReadFromItsFaceLists)
{
    SurfaceListsApplication app(&lorix);
    kglLX_DisplayList* list = lorix.CreateDisplayList(0);
    // A four-vertex strip over the unit square, each vertex with normal +z and texture coordinates
    // equal to its x and y.
    lorix.BeginPrimitive(kglLX_TriangleStrip, 4);
    for (auto [x, y] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}}) {
        lorix.VertexNormal3(0, 0, 1);
        lorix.VertexTexCoords2(float(x), float(y));
        lorix.AddVertex3(float(x), float(y), 0);
    }
    lorix.EndPrimitive();
    lorix.EndDisplayList();
    struct SurfaceData final : kglLeafKernel {
        intptr_t Proc(uint32_t message, intptr_t, intptr_t) override
        {
            // The tessellator gets the surface data through LK_MSG_GET_DATA; every other message
            // returns 0.
            return message == LK_MSG_GET_DATA ? reinterpret_cast<intptr_t>(surfaces) : 0;
        }
        kglLKLD_NurbsSurf* surfaces;
    } surfaceKernel;
    surfaceKernel.surfaces = &data;
    data.mshFaceShadedLists.Append(list);
    leaf.kernel = &surfaceKernel;
    leaf.kindId = 1;
    kglLeafTessImp tess;
    struct Receiver final : kglLeafTessCB {
        int32_t Begin() override { return 1; }
        int32_t End() override { return 1; }
        // The comma expressions record the vertex or polygon and return 1.
        int32_t Vertex(const kglLeafTess_VertexData* v) override { return vertices.push_back(*v), 1; }
        int32_t Primitive(const kglFastMesh<kglLeafTess_VertexData>*) override { return 1; }
        int32_t Polygon(const kglFastMesh<uint32_t>* p) override { return polygons.emplace_back(p->begin(), p->end()), 1; }
        std::vector<kglLeafTess_VertexData> vertices;
        std::vector<std::vector<uint32_t>> polygons;
    } receiver;
    tess.SetLeaf(&leaf);
    tess.SetSurfaceMethod(LEAFTESS_METHOD_DISPLAY_LISTS);
    // Indexed, triangulated output in local coordinates, read from the display lists instead of
    // being retessellated.
    tess.SetFlags(LEAFTESS_INDEXED | LEAFTESS_TRIANGLES | LEAFTESS_LOCAL_COORDS);
    tess.SetCallback(&receiver);
    EXPECT_EQ(tess.Tessellate(), LEAFTESS_OK);
    EXPECT_EQ(receiver.vertices.size(), 4u);
    // Strip vertices 0, 1, 2, 3 become triangles (2, 1, 0) and (2, 3, 1), reversed from strip
    // order.
    EXPECT_EQ(receiver.polygons, (std::vector<std::vector<uint32_t>>{{2, 1, 0}, {2, 3, 1}}));
    // Vertex 3 is (1, 1), so its texture x is 1.
    EXPECT_EQ(receiver.vertices[3].texCoords.x, 1);
    leaf.kernel = nullptr;
}

// A surface kind's kernel that logs its messages and gives no bodies.
class SurfaceKernel final : public kglLeafKernel {
public:
    intptr_t Proc(uint32_t message, intptr_t, intptr_t) override
    {
        messages.push_back(message);
        return 0;
    }
    std::vector<uint32_t> messages;
};

TEST_F(PSKernelTest, SurfaceWithNothingStaleAsksNothing)
{
    SurfaceKernel kernel;
    leaf.kernel = &kernel;
    data.mshpSurfs.Append(new kglLKLD_NurbsSurfDesc);
    // With draw state 0 nothing is stale, so validation must ask nothing and leave the shaded list
    // null.
    data.mshpSurfs[0]->nDrawState = 0;
    EXPECT_TRUE(PS_ValidateTess(&world, &leaf, &data, nullptr));
    EXPECT_TRUE(kernel.messages.empty());
    EXPECT_EQ(data.mshpSurfs[0]->pShadedList, nullptr);
    leaf.kernel = nullptr;
}

// Without bodies every description gets its own lists from the in-house tessellation.
TEST_F(PSKernelTest, SurfaceWithoutBodiesGetsItsOwnLists)
{
    SurfaceKernel kernel;
    leaf.kernel = &kernel;
    auto* desc = new kglLKLD_NurbsSurfDesc;
    // A bilinear patch: 2 x 2 control points on the unit square with order 2 and knots 0, 0, 1, 1
    // in each direction.
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i)
            desc->mshPoints.Append(kglVector4(i, j, 0, 1));
    for (double k : {0., 0., 1., 1.}) {
        desc->mshKnotsU.Append(k);
        desc->mshKnotsV.Append(k);
    }
    desc->nOrderU = desc->nOrderV = 2;
    desc->nPointsU = desc->nPointsV = 2;
    data.mshpSurfs.Append(desc);
    EXPECT_TRUE(PS_ValidateTess(&world, &leaf, &data, nullptr));
    // Only message 87 reaches the kernel; as SurfaceKernel answers 0, the surface is drawn from
    // its own control points.
    EXPECT_EQ(kernel.messages, (std::vector<uint32_t>{87}));
    EXPECT_NE(desc->pWireList, nullptr);
    EXPECT_NE(desc->pShadedList, nullptr);
    EXPECT_EQ(desc->nDrawState & 3, 0);
    // The description's own wire and shaded lists are made, and no face lists are added to the
    // data.
    EXPECT_EQ(data.mshFaceShadedLists.GetCount(), 0u);
    kglPSDeleteList(&lorix, desc->pWireList);
    kglPSDeleteList(&lorix, desc->pShadedList);
    leaf.kernel = nullptr;
}

}  // namespace
