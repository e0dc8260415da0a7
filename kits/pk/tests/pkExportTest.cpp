// The kernel's calls for the exporter: the codes it answers and what a failure leaves, sheets
// sewn into solids under the first sheet's tag, and partition marks restoring what changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "kits/pk/pk.h"
#include "kits/pk/testing/pk_entity_testing.h"
#include "kits/pk/tests/pkTestSession.h"

namespace {

class PkExport : public pk_testing::PkTestSession {
protected:
    // The line passes through (x0, 0, 0) and runs along x, so parameter t lies at x = x0 + t.
    static int Line(double x0, double x1)
    {
        PK_LINE_sf_t sf{{{x0, 0, 0}}, {{1, 0, 0}}};
        int line = 0;
        EXPECT_EQ(PK_LINE_create(&sf, &line), 0);
        return line;
    }
    // A bilinear sheet through four corners.
    static int Square(const double c[4][3])
    {
        // Corners fill the 2 x 2 pole grid with u as the outer index and v as the inner one, as in
        // the embed tests' nets. So c[0] and c[1] share u = 0, while c[2] and c[3] share u = 1.
        double vertex[12];
        for (int i = 0; i < 4; ++i)
            for (int k = 0; k < 3; ++k)
                vertex[i * 3 + k] = c[i][k];
        int mult[2] = {2, 2};
        double knot[2] = {0, 1};
        PK_BSURF_sf_t sf{1, 1, 2, 2, 3, 0, vertex, PK_BSURF_form_unset_c, 2, 2, mult, mult, knot, knot,
                         PK_knot_unspecified_c, PK_knot_unspecified_c, 0, 0, 0, 0, PK_self_intersect_unset_c};
        int surf = 0, body = 0;
        EXPECT_EQ(PK_BSURF_create(&sf, &surf), 0);
        EXPECT_EQ(PK_SURF_make_sheet_body(surf, PK_UVBOX_t{{0, 0, 1, 1}}, &body), 0);
        return body;
    }
    // Counts every live entity in the session, starting from tag 0.
    static int Entities() { return pk_testing::LiveEntitiesAfter(0); }
    // The six unit squares of the cube [0, 1]^3, bottom and top first, but the one left out.
    static std::vector<int> CubeSquares(int leftOut)
    {
        const double p[8][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
        const int quads[6][4] = {{0, 2, 1, 3}, {4, 5, 6, 7}, {0, 1, 4, 5}, {2, 6, 3, 7}, {0, 4, 2, 6}, {1, 3, 5, 7}};
        std::vector<int> sheets;
        for (int i = 0; i < 6; ++i) {
            if (i == leftOut)
                continue;
            const int* q = quads[i];
            // The corners go in as q[0], q[2], q[1], q[3]; for the bottom quad {0, 2, 1, 3} that
            // gives points 0, 1, 2 and 3.
            const double c[4][3] = {{p[q[0]][0], p[q[0]][1], p[q[0]][2]}, {p[q[2]][0], p[q[2]][1], p[q[2]][2]},
                                    {p[q[1]][0], p[q[1]][1], p[q[1]][2]}, {p[q[3]][0], p[q[3]][1], p[q[3]][2]}};
            sheets.push_back(Square(c));
        }
        return sheets;
    }
};

TEST_F(PkExport, CurvesThatLeaveAGapMakeNoWire)
{
    // The same line is used twice, over [0, 1] and over [3, 4]. The first ends at x = 1 and the
    // second starts at x = 3, a gap of 2.
    int curves[2] = {Line(0, 1), Line(0, 1)};
    PK_INTERVAL_t intervals[2] = {{{0, 1}}, {{3, 4}}};
    PK_CURVE_make_wire_body_o_t options{2, 1e-6, 1, 1, 1, 1, PK_wire_indices_yes_c};
    // Counted after the lines exist, so only what the failed call leaves behind can change it.
    const int before = Entities();
    int body = -1, n = -1;
    EXPECT_EQ(PK_CURVE_make_wire_body_2(2, curves, intervals, &options, &body, &n, nullptr, nullptr),
              PK_ERROR_disjoint_wire);
    // The failed call must reset body to 0, although it started at -1.
    EXPECT_EQ(body, 0);
    EXPECT_EQ(Entities(), before);
}

TEST_F(PkExport, EndsWithinTheToleranceJoinAndEndsBeyondItLeaveAGap)
{
    const double tolerance = 1e-4;
    const struct {
        double gap;
        PK_ERROR_code_t code;
    } cases[] = {{0, 0}, {5e-5, 0}, {0.99 * tolerance, 0}, {1.01 * tolerance, PK_ERROR_disjoint_wire},
                 {2e-4, PK_ERROR_disjoint_wire}};
    PK_CURVE_make_wire_body_o_t options{2, tolerance, 1, 1, 1, 1, PK_wire_indices_yes_c};
    for (const auto& c : cases) {
        // The second line starts at x = 1 + gap, so its start lies exactly gap beyond the first
        // line's end.
        int curves[2] = {Line(0, 1), Line(1 + c.gap, 2)};
        PK_INTERVAL_t intervals[2] = {{{0, 1}}, {{0, 1}}};
        const int before = Entities();
        int body = -1, n = -1;
        int* edges = nullptr;
        ASSERT_EQ(PK_CURVE_make_wire_body_2(2, curves, intervals, &options, &body, &n, &edges, nullptr), c.code)
            << c.gap;
        PK_MEMORY_free(edges);
        if (c.code) {
            EXPECT_EQ(body, 0);
            EXPECT_EQ(Entities(), before);
            continue;
        }
        EXPECT_EQ(n, 2) << c.gap;
        int vertices = 0;
        PK_BODY_ask_vertices(body, &vertices, nullptr);
        // The joined ends share one vertex, so two edges have three vertices rather than four.
        EXPECT_EQ(vertices, 3) << c.gap;
        EXPECT_EQ(Faults(body), 0) << c.gap;
    }
}

TEST_F(PkExport, ALoopClosesWithinTheToleranceAndANaNToleranceIsRefused)
{
    // Three sides of a triangle whose last side ends short of the first start.
    const double gap = 5e-5;
    const double corners[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    int curves[3];
    PK_INTERVAL_t intervals[3];
    for (int i = 0; i < 3; ++i) {
        const double* a = corners[i];
        const double* b = corners[(i + 1) % 3];
        PK_LINE_sf_t sf{{{a[0], a[1], a[2]}}, {{b[0] - a[0], b[1] - a[1], b[2] - a[2]}}};
        // The sides have lengths 1, sqrt 2 and 1. hypot uses only x and y because every z is 0,
        // and each axis is scaled to unit length so that parameter equals distance.
        const double length = std::hypot(sf.axis.coord[0], sf.axis.coord[1]);
        for (double& d : sf.axis.coord)
            d /= length;
        ASSERT_EQ(PK_LINE_create(&sf, &curves[i]), 0);
        // The third side stops 5e-5 short of (0, 0, 0). That is within the 1e-4 tolerance, so the
        // loop must close with three vertices, not four.
        intervals[i] = {{0, i == 2 ? length - gap : length}};
    }
    PK_CURVE_make_wire_body_o_t options{2, 1e-4, 1, 1, 1, 1, PK_wire_indices_yes_c};
    int body = 0;
    ASSERT_EQ(PK_CURVE_make_wire_body_2(3, curves, intervals, &options, &body, nullptr, nullptr, nullptr), 0);
    int vertices = 0, edges = 0;
    PK_BODY_ask_vertices(body, &vertices, nullptr);
    PK_BODY_ask_edges(body, &edges, nullptr);
    EXPECT_EQ(vertices, 3);
    EXPECT_EQ(edges, 3);

    // With the same curves but a NaN tolerance the call must be refused and body reset, even
    // though body still holds the first wire's tag.
    options.tolerance = std::nan("");
    EXPECT_EQ(PK_CURVE_make_wire_body_2(3, curves, intervals, &options, &body, nullptr, nullptr, nullptr),
              PK_ERROR_bad_value);
    EXPECT_EQ(body, 0);
}

TEST_F(PkExport, InjectedCodesFailTheNextCallOnlyAndMakeNothing)
{
    const PK_ERROR_code_t codes[] = {PK_ERROR_invalid_geometry, PK_ERROR_bad_continuity, PK_ERROR_sew_failed,
                                     PK_ERROR_disjoint_wire};
    int curve = Line(0, 1);
    PK_INTERVAL_t interval{{0, 1}};
    PK_CURVE_make_wire_body_o_t options{2, 1e-6, 1, 1, 1, 1, PK_wire_indices_yes_c};
    for (PK_ERROR_code_t code : codes) {
        // The injected code must come back from this call and also be what PK_ERROR_ask_last
        // reports, and the live count must not change.
        PK_TEST_fail_next("PK_CURVE_make_wire_body_2", code);
        const int before = Entities();
        int body = 0;
        EXPECT_EQ(PK_CURVE_make_wire_body_2(1, &curve, &interval, &options, &body, nullptr, nullptr, nullptr), code);
        PK_LOGICAL_t wasError = 0;
        PK_ERROR_sf_t error{};
        PK_ERROR_ask_last(&wasError, &error);
        EXPECT_TRUE(wasError);
        EXPECT_EQ(error.code, code);
        EXPECT_EQ(Entities(), before);
    }
    // After the loop an ordinary call succeeds, which shows each injection lasted for one call
    // only.
    int body = 0;
    EXPECT_EQ(PK_CURVE_make_wire_body_2(1, &curve, &interval, &options, &body, nullptr, nullptr, nullptr), 0);
    EXPECT_NE(body, 0);
}

TEST_F(PkExport, SessionChecksAreOnUntilSwitchedOff)
{
    PK_LOGICAL_t on = 0;
    PK_SESSION_ask_check_continuity(&on);
    EXPECT_EQ(on, 1);
    PK_SESSION_ask_check_self_int(&on);
    EXPECT_EQ(on, 1);
    PK_SESSION_set_check_self_int(PK_LOGICAL_false);
    PK_SESSION_ask_check_self_int(&on);
    EXPECT_EQ(on, 0);
    // Switched back on so the session leaves the test with its default.
    PK_SESSION_set_check_self_int(PK_LOGICAL_true);
}

TEST_F(PkExport, SquaresOfACubeSewIntoASolidUnderTheFirstTag)
{
    std::vector<int> sheets = CubeSquares(-1);
    PK_BODY_sew_bodies_o_t options{7, 0, 1, 1};
    int nSewn = 0, nUnsewn = 0, nProblems = -1;
    int *sewn = nullptr, *unsewn = nullptr;
    PK_BODY_problem_group_t* problems = nullptr;
    ASSERT_EQ(PK_BODY_sew_bodies(6, sheets.data(), 1e-6, &options, &nSewn, &sewn, &nUnsewn, &unsewn, &nProblems,
                                 &problems),
              0);
    EXPECT_EQ(nProblems, 0);
    EXPECT_EQ(problems, nullptr);
    ASSERT_EQ(nSewn, 1);
    // The solid keeps the first sheet's tag; the loop below checks that the other five sheets are
    // consumed.
    EXPECT_EQ(sewn[0], sheets[0]);
    EXPECT_EQ(nUnsewn, 0);
    PK_TOKEN_t type = 0;
    PK_BODY_ask_type(sewn[0], &type);
    EXPECT_EQ(type, PK_BODY_type_solid_c);
    double volume = 0;
    PK_TOPOL_eval_mass_props(sewn[0], &volume);
    // The closed unit cube has volume 1.
    EXPECT_NEAR(volume, 1.0, 1e-9);
    for (size_t i = 1; i < sheets.size(); ++i) {
        PK_LOGICAL_t is = 1;
        PK_ENTITY_is(sheets[i], &is);
        EXPECT_FALSE(is);
    }
    PK_MEMORY_free(sewn);
    PK_MEMORY_free(unsewn);
}

TEST_F(PkExport, ABoxWithoutItsLidReportsTheFacesLeftOpen)
{
    // Leaving out index 1, the top, gives five sheets: the bottom first, then the four sides.
    std::vector<int> sheets = CubeSquares(1);
    std::vector<int> sides;
    // Only sheets 1 to 4 are gathered, since the bottom's face is sewn all round and is not open.
    for (size_t i = 1; i < sheets.size(); ++i) {
        int n = 0, *faces = nullptr;
        PK_BODY_ask_faces(sheets[i], &n, &faces);
        sides.insert(sides.end(), faces, faces + n);
        PK_MEMORY_free(faces);
    }
    PK_BODY_sew_bodies_o_t options{7, 0, 1, 1};
    int nSewn = 0, nUnsewn = 0, nProblems = 0;
    int *sewn = nullptr, *unsewn = nullptr;
    PK_BODY_problem_group_t* problems = nullptr;
    ASSERT_EQ(PK_BODY_sew_bodies(5, sheets.data(), 1e-6, &options, &nSewn, &sewn, &nUnsewn, &unsewn, &nProblems,
                                 &problems),
              0);
    ASSERT_EQ(nSewn, 1);
    PK_TOKEN_t type = 0;
    PK_BODY_ask_type(sewn[0], &type);
    EXPECT_EQ(type, PK_BODY_type_sheet_c);
    // The four sides hold the rim; the bottom is sewn all round.
    ASSERT_EQ(nProblems, 1);
    EXPECT_EQ(problems[0].problem, PK_BODY_sew_problem_open_c);
    std::vector<int> open(problems[0].entities, problems[0].entities + problems[0].n_entities);
    int n = 0, *faces = nullptr;
    PK_BODY_ask_faces(sewn[0], &n, &faces);
    std::vector<int> inOrder;
    for (int i = 0; i < n; ++i)
        if (std::count(sides.begin(), sides.end(), faces[i]))
            inOrder.push_back(faces[i]);
    // open must hold the sides' faces in the order the sewn body lists them, not merely the same
    // set.
    EXPECT_EQ(open, inOrder);
    EXPECT_EQ(open.size(), 4u);
    PK_MEMORY_free(faces);
    // Each problem group's entity array is freed on its own, before the group array.
    PK_MEMORY_free(problems[0].entities);
    PK_MEMORY_free(problems);
    PK_MEMORY_free(sewn);
    PK_MEMORY_free(unsewn);
}

// Allocations through the frustrum fail once the budget is spent; live counts what is out.
int budget = -1, live = 0;
// budget -1 never reaches 0, because it only counts down while above 0, so requests are unlimited.
// With budget 2, two requests succeed and every later one fails until the budget is reset. live
// counts only the blocks actually handed out.
void TightGet(int* size, char** block, int* status)
{
    *status = budget == 0 ? 1 : 0;
    *block = *status ? nullptr : new char[size_t(*size)];
    live += *status == 0;
    budget -= budget > 0;
}
void TightReturn(int*, char** block, int* status)
{
    // Each returned block lowers live, so live only gets back to an earlier value when every block
    // handed out since then has come back.
    delete[] *block;
    --live;
    *status = 0;
}

class PkExportTight : public PkExport {
protected:
    // Installs the counting allocator in the session's frustrum and resets both counters, so each
    // test starts with no limit and nothing out.
    void AddEntries(PK_SESSION_frustrum_t& f) override
    {
        f.memory_get = TightGet;
        f.memory_return = TightReturn;
        budget = -1;
        live = 0;
    }
};

TEST_F(PkExportTight, ASewThatRunsOutOfMemoryHandsOutNothing)
{
    bool done = false;
    // Allowing 0, 1, 2 and more allocations in turn moves the failure through each allocation of
    // the sew, until a budget is enough for it to succeed. The sheets are made fresh on every
    // pass.
    for (int allowed = 0; !done && allowed < 64; ++allowed) {
        std::vector<int> sheets = CubeSquares(1);
        int nSewn = -1, nUnsewn = -1, nProblems = -1;
        int *sewn = nullptr, *unsewn = nullptr;
        PK_BODY_problem_group_t* problems = nullptr;
        PK_BODY_sew_bodies_o_t options{7, 0, 1, 1};
        const int before = live;
        // The budget is set just around the call, so making the sheets before it and the checks
        // and frees after it allocate freely.
        budget = allowed;
        PK_ERROR_code_t code = PK_BODY_sew_bodies(5, sheets.data(), 1e-6, &options, &nSewn, &sewn, &nUnsewn,
                                                  &unsewn, &nProblems, &problems);
        budget = -1;
        done = code == PK_ERROR_no_errors;
        if (!done) {
            // A sew that runs out of memory must report memory_full, give back every block it
            // took, and hand out no counts or arrays. The counts start at -1, so outputs left
            // unset cannot pass as zero.
            EXPECT_EQ(code, PK_ERROR_memory_full) << allowed;
            EXPECT_EQ(live, before) << allowed;
            EXPECT_EQ(nSewn + nUnsewn + nProblems, 0) << allowed;
            EXPECT_EQ(sewn, nullptr) << allowed;
            continue;
        }
        // On success the lidless box reports one open problem, as it does in the test without a
        // budget.
        ASSERT_EQ(nProblems, 1);
        PK_MEMORY_free(problems[0].entities);
        PK_MEMORY_free(problems);
        PK_MEMORY_free(sewn);
        PK_MEMORY_free(unsewn);
    }
    EXPECT_TRUE(done);
}

TEST_F(PkExportTight, AUniteThatRunsOutOfMemoryHandsOutNothing)
{
    bool done = false;
    for (int allowed = 0; !done && allowed < 256; ++allowed) {
        // A fresh target and tool are made on every pass, before the budget is set.
        int target = Block(1, 1, 1), tool = Block(1, 1, 1, 0.5, 0.5, 0.5);
        PK_BODY_boolean_o_t options{1, PK_boolean_unite_c};
        PK_TOPOL_track_r_t tracking;
        PK_boolean_r_t results;
        const int before = live;
        budget = allowed;
        PK_ERROR_code_t code = PK_BODY_boolean_2(target, 1, &tool, &options, &tracking, &results);
        budget = -1;
        done = code == PK_ERROR_no_errors;
        if (!done) {
            EXPECT_EQ(code, PK_ERROR_memory_full) << allowed;
            EXPECT_EQ(live, before) << allowed;
            EXPECT_EQ(tracking.n_track_records + results.n_bodies, 0) << allowed;
        }
        // The track and result records are freed on every pass, failed or not, so a failure's
        // empty records go through the same frees.
        PK_TOPOL_track_r_f(&tracking);
        PK_boolean_r_f(&results);
    }
    EXPECT_TRUE(done);
}

TEST_F(PkExport, GoingToAMarkRestoresEveryEntityUnderItsTag)
{
    const double c[4][3] = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}};
    int kept = Square(c);
    int faces = 0;
    PK_BODY_ask_faces(kept, &faces, nullptr);
    int partition = 0, mark = 0;
    PK_SESSION_ask_curr_partition(&partition);
    // The mark is made while kept is alive; the delete and the new sheet after it are what going
    // to the mark must undo.
    ASSERT_EQ(PK_PARTITION_make_pmark(partition, &mark), 0);
    PK_ENTITY_delete(1, &kept);
    int later = Square(c);
    // Going to the mark brings kept back under its old tag and removes later, which did not exist
    // when the mark was made.
    ASSERT_EQ(PK_PMARK_goto(mark), 0);
    PK_LOGICAL_t is = 0;
    PK_ENTITY_is(kept, &is);
    EXPECT_TRUE(is);
    PK_ENTITY_is(later, &is);
    EXPECT_FALSE(is);
    int again = 0;
    PK_BODY_ask_faces(kept, &again, nullptr);
    EXPECT_EQ(again, faces);
    EXPECT_EQ(PK_PMARK_delete(mark), 0);
}

// Members come to a body when it is made, when sewing or a unite hands it the tools' members,
// and when a mark brings it back; deleting the body takes every one of them with it.
TEST_F(PkExport, DeletingABodyTakesEveryMemberHoweverItCameToIt)
{
    const double left[4][3] = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}};
    const double right[4][3] = {{1, 0, 0}, {1, 1, 0}, {2, 0, 0}, {2, 1, 0}};
    // Two unit squares side by side that share the edge at x = 1, sewn under the first sheet's
    // tag. The output arrays are freed so that only entities remain to be counted.
    auto sewn = [&] {
        int sheets[2] = {Square(left), Square(right)}, nSewn = 0, nUnsewn = 0, nProblems = 0;
        int *made = nullptr, *unsewn = nullptr;
        PK_BODY_problem_group_t* problems = nullptr;
        PK_BODY_sew_bodies_o_t options{7, 0, 1, 1};
        EXPECT_EQ(PK_BODY_sew_bodies(2, sheets, 1e-6, &options, &nSewn, &made, &nUnsewn, &unsewn,
                                     &nProblems, &problems),
                  0);
        EXPECT_EQ(nSewn, 1);
        PK_MEMORY_free(made);
        PK_MEMORY_free(unsewn);
        for (int i = 0; i < nProblems; ++i)
            PK_MEMORY_free(problems[i].entities);
        PK_MEMORY_free(problems);
        return sheets[0];
    };
    auto united = [] {
        // The unite leaves its result under the target's tag, which is what gets deleted below.
        int target = Block(1, 1, 1), tool = Block(1, 1, 1, 0.5, 0.5, 0.5);
        PK_BODY_boolean_o_t options{1, PK_boolean_unite_c};
        EXPECT_EQ(PK_BODY_boolean_2(target, 1, &tool, &options, nullptr), 0);
        return target;
    };
    auto restored = [&] {
        int body = Square(left), partition = 0, mark = 0;
        // Asking for the regions before the mark gives them tags, so the restored body brings
        // tagged regions back with it.
        List(PK_BODY_ask_regions, body);
        PK_SESSION_ask_curr_partition(&partition);
        EXPECT_EQ(PK_PARTITION_make_pmark(partition, &mark), 0);
        PK_ENTITY_delete(1, &body);
        EXPECT_EQ(PK_PMARK_goto(mark), 0);
        PK_PMARK_delete(mark);
        return body;
    };
    const std::pair<const char*, std::function<int()>> ways[] = {
        {"sewn", sewn}, {"united", united}, {"restored", restored}};
    for (const auto& [way, make] : ways) {
        // Counted before the body is made, so the count must fall all the way back once the body
        // and everything it absorbed are gone.
        const int before = Entities();
        int body = make();
        for (int face : List(PK_BODY_ask_faces, body)) {
            int surf = 0;
            PK_FACE_ask_surf(face, &surf);  // the surface gets its tag, a member too
        }
        // Asking for the regions gives them tags too, making them members that the delete must
        // also take.
        List(PK_BODY_ask_regions, body);
        ASSERT_EQ(PK_ENTITY_delete(1, &body), 0) << way;
        EXPECT_EQ(Entities(), before) << way;
    }
}

}  // namespace
