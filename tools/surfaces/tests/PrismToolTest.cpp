// The prism through the world: side patches and trimmed end squares of prisms and pyramids, the
// handles that aim and size the polygon, the tool link and values it cannot build from.
#include <cmath>

#include "scene/kglNode.h"
#include "tools/surfaces/MT_Prism.h"
#include "tools/surfaces/tests/kglPrimitiveTestWorld.h"

namespace {

using Prism = MT_Prism;
using PrismTest = PrimitiveToolTest;

// Sets the four shape fields directly and rebuilds with MT_MSG_CHANGED, whose answer must be 1;
// returning the prism lets a test chain this onto Start.
Prism* Shaped(Prism* prism, int sides, double bottom, double top, double height)
{
    prism->sides = sides;
    prism->bottom = bottom;
    prism->top = top;
    prism->height = height;
    EXPECT_EQ(prism->Send(MT_MSG_CHANGED, -1), 1);
    return prism;
}

TEST_F(PrismTest, SidesAndEndsOfPrismsAndPyramids)
{
    // Radii are circumradii and the height is 1; for the hexagonal frustum the edges are 2 and 1
    // and the slant height is sqrt(1 + 0.75) ≈ 1.3229, so six trapezoids give 6 × 1.5 × 1.3229 ≈
    // 11.906. A zero top, or a bottom as small as 0.0005, leaves one end cap, so the pyramids have
    // 4 + 1 surfaces and the others sides + 2.
    const struct {
        const char* name;
        int sides;
        double bottom, top;
        size_t surfaces;
        double sideArea;
    } cases[] = {
        {"triangular prism", 3, 1, 1, 5, 5.1961524},
        {"square pyramid", 4, 1, 0, 5, 3.4641016},
        {"upside-down pyramid", 4, 0.0005, 1, 5, 3.4652561},
        {"hexagonal frustum", 6, 2, 1, 8, 11.9058809},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Prism* prism = Shaped(Start<Prism>(), c.sides, c.bottom, c.top, 1);
        const std::vector<kglLKLD_NurbsSurfDesc*> surfaces = Surfaces(prism);
        ASSERT_EQ(surfaces.size(), c.surfaces);
        double area = 0;
        // Side patches come first, one per polygon edge, each a single linear span across with no
        // trims.
        for (int i = 0; i < c.sides; i++) {
            EXPECT_EQ(KnotsU(*surfaces[size_t(i)]), (std::vector<double>{0, 0, 1, 1}));
            EXPECT_EQ(surfaces[size_t(i)]->lkldTrims.mshpCurves.GetCount(), 0u);
            area += Area(*surfaces[size_t(i)]);
        }
        EXPECT_NEAR(area, c.sideArea, 1e-7);
        // Every surface after the sides is an end cap trimmed by one curve per edge.
        for (size_t i = size_t(c.sides); i < surfaces.size(); i++)
            EXPECT_EQ(surfaces[i]->lkldTrims.mshpCurves.GetCount(), uint32_t(c.sides));
    }
}

TEST_F(PrismTest, TheBottomIsASquareTrimmedByThePolygon)
{
    Prism* prism = Shaped(Start<Prism>(), 3, 1, 1, 1);
    // Index 3 is the first surface after the triangle's three sides, the bottom cap; its square
    // reaches 1.1, a tenth beyond the radius.
    kglLKLD_NurbsSurfDesc& end = *Surfaces(prism)[3];
    const std::vector<kglVector4> corners = Loop(end);
    ExpectNear(corners[0], {-1.1, -1.1, 0, 1});
    ExpectNear(corners[2], {1.1, 1.1, 0, 1});
    // Polygon corners mapped into the square's unit parameters: the corner (1, 0) gives ((1 + 1.1)
    // / 2.2, (0 + 1.1) / 2.2) = (0.9545455, 0.5), and the corner at 120 degrees, (-0.5, 0.866),
    // gives (0.2727273, 0.8936479).
    const kglVector4 trims[3] = {{0.9545455, 0.5, 0, 1}, {0.2727273, 0.8936479, 0, 1}, {0.2727273, 0.1063521, 0, 1}};
    kglLKLD_NurbsCurve& loop = end.lkldTrims;
    ASSERT_EQ(loop.mshpCurves.GetCount(), 3u);
    for (uint32_t i = 0; i < 3; i++) {
        const kglLKLD_NurbsCurveDesc& trim = *loop.mshpCurves[i];
        ASSERT_EQ(trim.mshPoints.GetCount(), 2u);
        ExpectNear(trim.mshPoints[0], trims[i], 1e-7);
        // Each trim is a two-point line from one corner to the next, the last wrapping back to the
        // first.
        ExpectNear(trim.mshPoints[1], trims[(i + 1) % 3], 1e-7);
        EXPECT_EQ(trim.nFlags & NURBS_DESC_CLOSING, NURBS_DESC_CLOSING);
    }
    // Each trim is joined to the next into one closed loop.
    kglLKLD_NurbsCurveLoops loops;
    ASSERT_EQ(loop.BuildLoops(&loops, 1), 1);
    ASSERT_EQ(loops.mshLoopSizes.GetCount(), 1u);
    EXPECT_EQ(loops.mshLoopSizes[0], 3u);
    EXPECT_EQ(loops.mshLoopClosed[0], 1);
    // The top end lies at the height.
    ExpectNear(Loop(*Surfaces(prism)[4])[1], {1.1, -1.1, 1, 1});
}

TEST_F(PrismTest, HandlesAimAndSizeThePolygon)
{
    Prism* prism = Start<Prism>();
    // Only x and y of the dragged point count: (3, 4) gives a bottom radius of 5, and the top
    // handle turns to the same direction, (0.6, 0.8), at its radius 1 and height 1.
    EXPECT_EQ(Change(prism, prism->bottomHandle, {3, 4, 7, 1}, Prism::BOTTOM_HANDLE), 1);
    EXPECT_NEAR(prism->bottom, 5, 1e-12);
    ExpectNear(prism->topHandle, {0.6, 0.8, 1, 1});
    // The top handle sets the top radius and aims the bottom one the same way.
    EXPECT_EQ(Change(prism, prism->topHandle, {0, -2, 9, 1}, Prism::TOP_HANDLE), 1);
    EXPECT_NEAR(prism->top, 2, 1e-12);
    ExpectNear(prism->topHandle, {0, -2, 1, 1});
    ExpectNear(prism->bottomHandle, {0, -5, 0, 1});
    // Only z counts for the height handle, and the top handle drops with it to -2.
    EXPECT_EQ(Change(prism, prism->heightHandle, {3, 3, -2, 1}, Prism::HEIGHT_HANDLE), 1);
    EXPECT_EQ(prism->height, -2);
    ExpectNear(prism->heightHandle, {0, 0, -2, 1});
    ExpectNear(prism->topHandle, {0, -2, -2, 1});
    // The start direction turns the polygon's first corner onto it.
    EXPECT_EQ(Change(prism, prism->startHandle, {0, 3, 5, 1}, Prism::START_HANDLE), 1);
    ExpectNear(prism->startHandle, {0, 1, 0, 1});
    ExpectNear(Loop(*Surfaces(prism)[0])[0], {0, 5, 0, 1});
}

TEST_F(PrismTest, TheLeafLinksBackToItsTool)
{
    Prism* prism = Start<Prism>();
    // The result leaf answers with a pointer to the tool pointer, which must be this prism.
    EXPECT_EQ(*reinterpret_cast<kglModelingTool**>(prism->resultLeaf->Send(NODE_MSG_TOOL_PTR)), prism);
    EXPECT_EQ(prism->Send(MT_MSG_KIND), 0);
    EXPECT_EQ(prism->Send(MT_MSG_CODE_21), 1);
}

TEST_F(PrismTest, ValuesAFileCannotBuildFromLeaveNothingOrAreHeld)
{
    Prism* prism = Start<Prism>();
    // A NaN height is still answered with 1 but builds no surfaces.
    EXPECT_EQ(Change(prism, prism->height, std::nan(""), Prism::HEIGHT), 1);
    EXPECT_TRUE(Surfaces(prism).empty());
    prism->height = 1;
    // The huge side count is held so that 1000 sides plus two ends give 1002 surfaces.
    EXPECT_EQ(Change(prism, prism->sides, 2000000000, Prism::SIDES), 1);
    EXPECT_EQ(Surfaces(prism).size(), 1002u);
}

}  // namespace
