// Sheets moved onto new surfaces: the face on the moved net, its tags kept, the superseded
// geometry gone, and refusals that leave the body as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kits/pk/pk.h"
#include "kits/pk/testing/pk_entity_testing.h"
#include "kits/pk/tests/pkTestSession.h"

namespace {

// The bicubic Bezier patch over the unit square with x = u, y = v and its four inner poles
// raised by bump: z = 9 bump u (1 - u) v (1 - v).
int Bicubic(double bump)
{
    // Poles at i / 3, j / 3 make x = u and y = v exactly. With one knot interval and end
    // multiplicities of 4 the surface is a single Bezier patch, and in the Bernstein basis the
    // raised inner poles sum to 3 u (1 - u) times 3 v (1 - v).
    std::vector<double> net;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            net.insert(net.end(), {i / 3.0, j / 3.0, (i % 3 && j % 3) ? bump : 0});
    int mult[2] = {4, 4};
    double knots[2] = {0, 1};
    PK_BSURF_sf_t sf{3, 3, 4, 4, 3, PK_LOGICAL_false, net.data(), PK_BSURF_form_unset_c, 2, 2, mult, mult,
                     knots, knots, PK_knot_unset_c, PK_knot_unset_c, 0, 0, 0, 0, PK_self_intersect_unset_c};
    int surf = 0;
    EXPECT_EQ(PK_BSURF_create(&sf, &surf), 0);
    return surf;
}

double BumpAt(double bump, double u, double v)
{
    // Bump 0.3 at the box corner (0.2, 0.2) gives 9 x 0.3 x 0.2 x 0.8 x 0.2 x 0.8 = 0.06912; at
    // the centre (0.5, 0.5) it gives 0.16875.
    return 9 * bump * u * (1 - u) * v * (1 - v);
}

// Trimming to 0.2..0.8 keeps the face's edges inside the surface's own boundary; on the flat patch
// its area is 0.6 x 0.6 = 0.36.
constexpr PK_UVBOX_t kInner{{0.2, 0.2, 0.8, 0.8}};

class PkEmbed : public pk_testing::PkTestSession {
protected:
    static int Sheet(int surf)
    {
        int body = 0;
        EXPECT_EQ(PK_SURF_make_sheet_body(surf, kInner, &body), 0);
        return body;
    }
    // at throws when the body has no face instead of reading past the end.
    static int Face(int body) { return List(PK_BODY_ask_faces, body).at(0); }
    static int SurfOf(int body)
    {
        int surf = 0;
        EXPECT_EQ(PK_FACE_ask_surf(Face(body), &surf), 0);
        return surf;
    }
    static double Area(int topol)
    {
        double area = 0;
        EXPECT_EQ(PK_TOPOL_eval_area(topol, &area), 0);
        return area;
    }
    static std::vector<PK_VECTOR_t> Corners(int body)
    {
        std::vector<PK_VECTOR_t> out;
        for (int v : List(PK_BODY_ask_vertices, body)) {
            int point = 0;
            PK_POINT_sf_t sf{};
            EXPECT_EQ(PK_VERTEX_ask_point(v, &point), 0);
            EXPECT_EQ(PK_POINT_ask(point, &sf), 0);
            out.push_back(sf.position);
        }
        return out;
    }
};

TEST_F(PkEmbed, TheFaceGoesOntoTheMovedNetKeepingItsTags)
{
    int sheet = Sheet(Bicubic(0));
    const int face = Face(sheet);
    // Tags are recorded before the embed so the test can show they survive it.
    const std::vector<int> edges = List(PK_BODY_ask_edges, sheet);
    const int flat = SurfOf(sheet);
    const int bumped = Bicubic(0.3);

    ASSERT_EQ(PK_BODY_embed_in_surf(sheet, bumped, 1e-6), 0);
    EXPECT_EQ(List(PK_BODY_ask_faces, sheet), std::vector<int>{face});
    EXPECT_EQ(List(PK_BODY_ask_edges, sheet), edges);
    EXPECT_EQ(SurfOf(sheet), bumped);
    PK_LOGICAL_t alive = 1;
    EXPECT_EQ(PK_ENTITY_is(flat, &alive), 0);
    EXPECT_FALSE(alive) << "the superseded surface goes";

    // Because x = u and y = v, each vertex must now sit at the bump's height for its own x and y.
    for (const PK_VECTOR_t& p : Corners(sheet))
        EXPECT_NEAR(p.coord[2], BumpAt(0.3, p.coord[0], p.coord[1]), 1e-9);
    // A sheet made directly on an identical bumped patch gives the area the embedded face must
    // match, to within a relative 1e-7.
    const int reference = Sheet(Bicubic(0.3));
    EXPECT_NEAR(Area(sheet), Area(reference), 1e-7 * Area(reference));
    EXPECT_GT(Area(sheet), 0.36 + 1e-3) << "the bump adds area to the flat 0.6 x 0.6";
    EXPECT_EQ(Faults(sheet), 0);

    // The body takes the surface: deleting it leaves nothing of either.
    const int before = pk_testing::LiveEntitiesAfter(0);
    // The sheet owns bumped, so deleting the sheet takes the surface with it and the live count
    // falls.
    PK_ENTITY_delete(1, &sheet);
    EXPECT_EQ(PK_ENTITY_is(bumped, &alive), 0);
    EXPECT_FALSE(alive);
    EXPECT_LT(pk_testing::LiveEntitiesAfter(0), before);
}

TEST_F(PkEmbed, AFailedEmbedLeavesTheBodyAsItWas)
{
    const int sheet = Sheet(Bicubic(0));
    const int flat = SurfOf(sheet);
    const double area = Area(sheet);
    int narrow = 0;  // the bump surface cut to a box that misses the face's
    {
        // A bilinear patch at height 1 over u and v in [0, 0.5]. The face's box runs to 0.8, so it
        // reaches beyond this patch.
        std::vector<double> net;
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j)
                net.insert(net.end(), {0.5 * i, 0.5 * j, 1.0});
        int mult[2] = {2, 2};
        double knots[2] = {0, 0.5};
        PK_BSURF_sf_t sf{1, 1, 2, 2, 3, PK_LOGICAL_false, net.data(), PK_BSURF_form_unset_c, 2, 2, mult, mult,
                         knots, knots, PK_knot_unset_c, PK_knot_unset_c, 0, 0, 0, 0, PK_self_intersect_unset_c};
        ASSERT_EQ(PK_BSURF_create(&sf, &narrow), 0);
    }
    const int block = Block(1, 1, 1);
    const struct {
        const char* what;
        int body, surf;
        double tolerance;
        bool inject;
        PK_ERROR_code_t code;
    } cases[] = {
        {"engine failure", sheet, Bicubic(0.3), 1e-6, true, PK_ERROR_geometry_failed},
        {"box outside the surface", sheet, narrow, 1e-6, false, PK_ERROR_bad_value},
        {"no tolerance", sheet, Bicubic(0.3), 0, false, PK_ERROR_bad_value},
        {"NaN tolerance", sheet, Bicubic(0.3), std::nan(""), false, PK_ERROR_bad_value},
        {"a solid", block, Bicubic(0.3), 1e-6, false, PK_ERROR_bad_value},
        {"no surface", sheet, block, 1e-6, false, PK_ERROR_wrong_class},
    };
    // Only the first case forces a failure by injection, on a call that would otherwise succeed.
    // After every case the sheet's surface and area are checked against their values from before,
    // so each refusal must leave the body untouched.
    for (const auto& c : cases) {
        if (c.inject)
            PK_TEST_fail_next("PK_BODY_embed_in_surf", c.code);
        EXPECT_EQ(PK_BODY_embed_in_surf(c.body, c.surf, c.tolerance), c.code) << c.what;
        EXPECT_EQ(SurfOf(sheet), flat) << c.what;
        EXPECT_NEAR(Area(sheet), area, 1e-12) << c.what;
    }
    // The solid that was refused still has its six faces.
    EXPECT_EQ(List(PK_BODY_ask_faces, block).size(), 6u);
}

}  // namespace
