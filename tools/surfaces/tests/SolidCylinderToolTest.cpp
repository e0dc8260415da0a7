// The NURBS cylinder and cone through the world: the side and its caps, rows and order along the
// side, and the radius and height handles.
#include <cmath>

#include "tools/surfaces/MT_SolidCylinder.h"
#include "tools/surfaces/tests/kglPrimitiveTestWorld.h"

namespace {

using Cylinder = MT_SolidCylinder;
using SolidCylinderTest = PrimitiveToolTest;

// Writes the radii and height straight into the fields and rebuilds once. Exact arcs are chosen
// first, and the 1e-9 radius checks below depend on them.
Cylinder* Shaped(Cylinder* c, double top, double bottom, double height)
{
    UseExactArcs(c->representation);
    c->top = top;
    c->bottom = bottom;
    c->height = height;
    EXPECT_EQ(c->Send(MT_MSG_CHANGED, -1), 1);
    return c;
}

TEST_F(SolidCylinderTest, SidesAndCapsOfCylindersAndCones)
{
    // Surface 0 is the side in every case. A cap is added only where it is switched on and its
    // radius is above zero, so the cone loses its top cap and the zero-radius case keeps only the
    // side.
    const struct {
        const char* name;
        double top, bottom, height;
        int32_t caps[2];
        size_t surfaces;
    } cases[] = {
        {"cylinder", 1, 1, 2, {1, 1}, 3},
        {"cone", 0, 2, 3, {1, 1}, 2},
        {"no radius", 0, 0, 1, {1, 1}, 1},
        {"caps off", 1, 2, 1, {0, 0}, 1},
        {"top cap only", 1, 2, 1, {1, 0}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Cylinder* cylinder = Start<Cylinder>();
        cylinder->caps[0] = c.caps[0];
        cylinder->caps[1] = c.caps[1];
        Shaped(cylinder, c.top, c.bottom, c.height);
        const std::vector<kglLKLD_NurbsSurfDesc*> surfaces = Surfaces(cylinder);
        ASSERT_EQ(surfaces.size(), c.surfaces);
        // The side's radius runs straight from the bottom one at z = 0 to the top one.
        EXPECT_LT(Worst(*surfaces[0], [&](const kglVector4& p) { return Rho(p) - (c.bottom + (c.top - c.bottom) * p.z / c.height); }), 1e-9);
        EXPECT_LT(Worst(*surfaces[0], [&](const kglVector4& p) { return std::fmin(p.z, c.height - p.z); }), 1e-9 + c.height / 2);
        for (size_t i = 1; i < surfaces.size(); i++) {
            // Surface 1 is the top cap only when that cap is on and has a radius. Otherwise it is
            // the bottom cap, as for the cone, whose surface 1 lies at z = 0 with radius 2.
            const bool top = i == 1 && c.caps[0] && c.top > 0;
            EXPECT_LT(Worst(*surfaces[i], [&](const kglVector4& p) { return p.z - (top ? c.height : 0); }), 1e-9);
            EXPECT_NEAR(Worst(*surfaces[i], Rho), top ? c.top : c.bottom, 1e-9);
            EXPECT_EQ(surfaces[i]->nFlags, 1);
        }
    }
}

TEST_F(SolidCylinderTest, RowsAndOrderAlongTheSide)
{
    const struct {
        int32_t rows, order;
        int32_t builtOrder;
        std::vector<double> knots;
    } cases[] = {
        {4, 7, 4, {0, 0, 0, 0, 1, 1, 1, 1}},
        {2, 2, 2, {0, 0, 1, 1}},
        {5, 3, 3, {0, 0, 0, 1, 2, 3, 3, 3}},
    };
    // Order is held to the row count: 4 rows cannot carry order 7, so they get order 4 in one
    // clamped span. 5 rows of order 3 need 8 knots, three at each end with 1 and 2 between.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        Cylinder* cylinder = Start<Cylinder>();
        cylinder->rows = c.rows;
        cylinder->order = c.order;
        Shaped(cylinder, 1, 1, 2);
        kglLKLD_NurbsSurfDesc& side = *Surfaces(cylinder)[0];
        EXPECT_EQ(side.nOrderV, c.builtOrder);
        EXPECT_EQ(side.nPointsV, uint32_t(c.rows));
        EXPECT_EQ(KnotsV(side), c.knots);
        EXPECT_LT(Worst(side, [](const kglVector4& p) { return Rho(p) - 1; }), 1e-9);
    }
}

TEST_F(SolidCylinderTest, DraggedHandlesSetTheRadiiAndHeight)
{
    Cylinder* cylinder = Start<Cylinder>();
    kglVector4* handles = Cylinder::classHandles;
    const int first = Cylinder::START_HANDLE;
    // While the page asks for it, the top radius gives the bottom one too.
    server.inputParam = Cylinder::TOP_HANDLE;
    // A radius is the handle's distance from the z axis, here hypot(0, 2) = 2.
    EXPECT_EQ(Change(cylinder, handles[Cylinder::TOP_HANDLE - first], {0, 2, 5, 1}, Cylinder::TOP_HANDLE), 1);
    EXPECT_EQ(cylinder->top, 2);
    EXPECT_EQ(cylinder->bottom, 2);
    // With the page no longer asking, the top handle sets only the top radius.
    server.inputParam = -1;
    EXPECT_EQ(Change(cylinder, handles[Cylinder::TOP_HANDLE - first], {3, 0, 5, 1}, Cylinder::TOP_HANDLE), 1);
    EXPECT_EQ(cylinder->top, 3);
    EXPECT_EQ(cylinder->bottom, 2);
    // hypot(0.6, 0.8) = 1 for the bottom radius.
    EXPECT_EQ(Change(cylinder, handles[Cylinder::BOTTOM_HANDLE - first], {0.6, 0.8, 9, 1}, Cylinder::BOTTOM_HANDLE), 1);
    EXPECT_NEAR(cylinder->bottom, 1, 1e-12);
    // Height takes the handle's z, even below zero. Afterwards the top handle sits at that height
    // and the bottom one at z = 0, each at x equal to its radius.
    EXPECT_EQ(Change(cylinder, handles[Cylinder::HEIGHT_HANDLE - first], {0, 0, -2, 1}, Cylinder::HEIGHT_HANDLE), 1);
    EXPECT_EQ(cylinder->height, -2);
    ExpectNear(handles[Cylinder::TOP_HANDLE - first], {3, 0, -2, 1});
    ExpectNear(handles[Cylinder::BOTTOM_HANDLE - first], {1, 0, 0, 1});
}

TEST_F(SolidCylinderTest, CountsAFileBringsAreHeldAndValuesNotFiniteLeaveNothing)
{
    Cylinder* cylinder = Start<Cylinder>();
    cylinder->rows = 2000000000;
    cylinder->order = 50;
    EXPECT_EQ(cylinder->Send(MT_MSG_CHANGED, -1), 1);
    // Oversized counts are capped when built: 2000000000 rows give 1000 points along the side, and
    // order 50 gives 7.
    EXPECT_EQ(Surfaces(cylinder)[0]->nPointsV, 1000u);
    EXPECT_EQ(Surfaces(cylinder)[0]->nOrderV, 7);
    cylinder->height = std::nan("");
    EXPECT_EQ(cylinder->Send(MT_MSG_CHANGED, -1), 1);
    // A height that isn't finite leaves no surfaces, and changing it back through the HEIGHT
    // parameter restores all three.
    EXPECT_TRUE(Surfaces(cylinder).empty());
    EXPECT_EQ(Change(cylinder, cylinder->height, 1.0, Cylinder::HEIGHT), 1);
    EXPECT_EQ(Surfaces(cylinder).size(), 3u);
}

}  // namespace
