// The primitive solids' handles as the views see them: named by their parameters in the order
// the tools draw them, the box's face handles but for the pair the view looks through, and the
// points the page is given for a picked handle.
#include <algorithm>

#include "scene/draw/kglHitRecord.h"
#include "tools/curves/tests/kglToolDrawFixture.h"
#include "tools/surfaces/MT_Prism.h"
#include "tools/surfaces/MT_SolidCube.h"
#include "tools/surfaces/MT_SolidCylinder.h"
#include "tools/surfaces/MT_SolidSphere.h"
#include "tools/surfaces/MT_SolidTorus.h"
#include "tools/surfaces/tests/kglPrimitiveTestWorld.h"

namespace {

class PrimitivesDrawTest : public kglToolDrawFixture<PrimitiveToolTest> {
protected:
    // The parameters the drawn handles are named by, each once, in the order first drawn.
    std::vector<uintptr_t> HandleOrder(kglModelingTool* tool)
    {
        std::vector<uintptr_t> params;
        for (const auto& names : DrawnNames(tool)) {
            EXPECT_EQ(names.size(), 5u);
            if (names.size() == 5 && std::find(params.begin(), params.end(), names[3]) == params.end())
                params.push_back(names[3]);
        }
        return params;
    }
};

TEST_F(PrimitivesDrawTest, EachPrimitiveDrawsItsHandlesUnderTheirParameters)
{
    EXPECT_EQ(HandleOrder(Start<MT_SolidSphere>()), (std::vector<uintptr_t>{7, 8, 5, 6, 9}));
    EXPECT_EQ(HandleOrder(Start<MT_SolidTorus>()), (std::vector<uintptr_t>{5, 6, 7, 8, 9}));
    EXPECT_EQ(HandleOrder(Start<MT_SolidCylinder>()), (std::vector<uintptr_t>{9, 5, 6, 7, 8}));
    EXPECT_EQ(HandleOrder(Start<MT_Prism>()), (std::vector<uintptr_t>{6, 4, 2, 7}));
    server.handles = 0;
    EXPECT_TRUE(DrawnNames(Start<MT_SolidSphere>()).empty());
}

// The headless views look along z; a box turned a quarter about x meets that look along its y.
TEST_F(PrimitivesDrawTest, TheBoxHidesTheFaceHandlesTheViewLooksThrough)
{
    auto* cube = Start<MT_SolidCube>();
    const std::vector<uintptr_t> corners{3, 4, 5, 6, 7, 8, 9, 10};
    auto expected = [&](std::initializer_list<uintptr_t> faces) {
        std::vector<uintptr_t> all = corners;
        all.insert(all.end(), faces);
        return all;
    };
    EXPECT_EQ(HandleOrder(cube), expected({12, 13, 16, 17}));
    cube->resultLeaf->matrix.RotateAxisDeg({1, 0, 0}, 90);
    EXPECT_EQ(HandleOrder(cube), expected({12, 13, 14, 15}));
    // A face handle is a cross and a square.
    const auto lines = display.Primitives();
    EXPECT_EQ(lines.size(), 8u + 4 * 2);
}

TEST_F(PrimitivesDrawTest, APickedCornerOrFaceHandleGivesItsPoint)
{
    auto* cube = Start<MT_SolidCube>();
    cube->sizeY = 2;
    cube->Send(MT_MSG_CHANGED, MT_SolidCube::SIZE_Y);
    const struct {
        uint32_t param;
        intptr_t answer;
        kglVector4 point;
    } cases[] = {
        {MT_SolidCube::CORNER_7, 1, {1, 2, 1, 1}},
        {MT_SolidCube::Y_MAX, 1, {0.5, 2, 0.5, 1}},
        {MT_SolidCube::HEIGHT_POINT, 0, {9, 9, 9, 1}},
    };
    for (const auto& c : cases) {
        const uint32_t words[] = {4, 0, 0, 1, 0, 0, c.param};
        kglHitRecord hit(words, display);
        kglVector4 out{9, 9, 9, 1};
        EXPECT_EQ(cube->Send(MT_MSG_GET_POINT, &hit, &out), c.answer) << c.param;
        ExpectNear(out, c.point);
    }
}

}  // namespace
