// The NURBS torus through the world: the ring section's shape over the surface, closed both
// ways, and the radius and height handles.
#include <cmath>

#include "tools/surfaces/MT_SolidTorus.h"
#include "tools/surfaces/tests/kglPrimitiveTestWorld.h"

namespace {

using Torus = MT_SolidTorus;
using SolidTorusTest = PrimitiveToolTest;

TEST_F(SolidTorusTest, TheRingSectionIsAnEllipseBetweenItsRadiiAndHeights)
{
    const struct {
        const char* name;
        double outer, width, height;
        bool exact;
        double tolerance;
    } cases[] = {
        {"defaults, exact", 1.0, 0.5, 0.5, true, 1e-9},
        {"flat ellipse, exact", 2.0, 0.6, 0.2, true, 1e-9},
        {"defaults, segments", 1.0, 0.5, 0.5, false, 0.02},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Torus* torus = Start<Torus>();
        if (c.exact)
            UseExactArcs(torus->representation);
        torus->outer = c.outer;
        torus->width = c.width;
        torus->height = c.height;
        ASSERT_EQ(torus->Send(MT_MSG_CHANGED, -1), 1);
        kglLKLD_NurbsSurfDesc& s = Surface(torus);
        // Flag 3 marks the surface as closed both around the axis and around the section.
        EXPECT_EQ(s.nFlags, 3);
        const double a = c.width / 2, b = c.height / 2, centre = c.outer - a;
        EXPECT_LT(Worst(s, [&](const kglVector4& p) { return std::hypot((Rho(p) - centre) / a, p.z / b) - 1; }), c.tolerance);
    }
}

TEST_F(SolidTorusTest, DraggedHandlesSetTheRadiiAndHeight)
{
    Torus* torus = Start<Torus>();
    UseExactArcs(torus->representation);
    kglVector4* handles = Torus::classHandles;
    const int first = Torus::START_HANDLE;
    // Only the distance from the axis counts for the outer handle. Dropped at (0, 3, 1), it gives
    // outer 3 whatever its z. The inner handle is then put back at 3 - 0.5 = 2.5.
    EXPECT_EQ(Change(torus, handles[Torus::OUTER_HANDLE - first], {0, 3, 1, 1}, Torus::OUTER_HANDLE), 1);
    EXPECT_NEAR(torus->outer, 3, 1e-12);
    ExpectNear(handles[Torus::INNER_HANDLE - first], {2.5, 0, 0, 1});
    // The inner handle at (1.2, 1.6, 0) is 2 from the axis, so the width becomes 3 - 2 = 1.
    EXPECT_EQ(Change(torus, handles[Torus::INNER_HANDLE - first], {1.2, 1.6, 0, 1}, Torus::INNER_HANDLE), 1);
    EXPECT_NEAR(torus->width, 1, 1e-12);
    // Beyond the outer radius the ring has no width, never a negative one.
    EXPECT_EQ(Change(torus, handles[Torus::INNER_HANDLE - first], {4, 0, 0, 1}, Torus::INNER_HANDLE), 1);
    EXPECT_EQ(torus->width, 0);
    const kglVector4 dragged{0.5, 0, -0.4, 1};
    // The height handle dropped at z = -0.4 gives height 2 × 0.4 = 0.8, and the handle stays where
    // it was dropped.
    EXPECT_EQ(Change(torus, handles[Torus::HEIGHT_HANDLE - first], dragged, Torus::HEIGHT_HANDLE), 1);
    EXPECT_NEAR(torus->height, 0.8, 1e-12);
    ExpectNear(handles[Torus::HEIGHT_HANDLE - first], dragged);
    // Setting the height to 0.5 puts the height handle at z 0.25, half the height.
    EXPECT_EQ(Change(torus, torus->height, 0.5, Torus::HEIGHT), 1);
    ExpectNear(handles[Torus::HEIGHT_HANDLE - first], {0, 0, 0.25, 1});
    // Without width the ring is a flat ellipse at the outer radius.
    EXPECT_LT(Worst(Surface(torus), [](const kglVector4& p) { return Rho(p) - 3; }), 1e-9);
}

// A NaN width empties the torus. A finite width brings back the doubly closed surface.
TEST_F(SolidTorusTest, AValueThatIsNotFiniteLeavesAnEmptyTorus)
{
    Torus* torus = Start<Torus>();
    EXPECT_EQ(Change(torus, torus->width, std::nan(""), Torus::WIDTH), 1);
    EXPECT_EQ(Surface(torus).mshPoints.GetCount(), 0u);
    EXPECT_EQ(Change(torus, torus->width, 0.5, Torus::WIDTH), 1);
    EXPECT_EQ(Surface(torus).nFlags, 3);
}

}  // namespace
