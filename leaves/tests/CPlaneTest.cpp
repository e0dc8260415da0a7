// The construction plane: its data's operations, box, record and drawing with the snapping
// grid; and the built-in kinds and tool this library names when the program starts.
#include "kglLeafKindTestWorld.h"
#include "scene/draw/kglDisplayState.h"
#include "scene/history/kglMTMessage.h"
#include "scene/history/kglModelingTool.h"
#include "leaves/LK_CPlane.h"
#include "scene/tests/StreamFile.h"

namespace {

// Builds on the depth-buffer leaf-kind fixture and replaces its view transform.
class CPlaneTest : public kglDepthLeafKindTest {
protected:
    void SetUp() override
    {
        kglDepthLeafKindTest::SetUp();
        // 10 pixels to a model unit in a 200 x 100 view centred on the origin.
        kglLX_ViewXform xform;
        xform.width = 200;
        xform.height = 100;
        xform.combined.m[0] = 0.1;
        xform.combined.m[5] = 0.2;
        xform.combined.m[10] = 0.1;
        xform.halfWidth = 100;
        xform.halfHeight = 50;
        // For x, 0.1 × halfWidth 100 = 10 pixels; for y, 0.2 × halfHeight 50 = 10 pixels, so a
        // model unit spans 10 pixels both ways.
        display.SetViewXform(xform);
    }
    kglLKLD_CPlane& Data(kglLeaf* leaf)
    {
        // LK_MSG_GET_DATA answers the kernel's data as an integer. Writes through the returned
        // reference change the leaf itself.
        return *reinterpret_cast<kglLKLD_CPlane*>(leaf->SendKernel(LK_MSG_GET_DATA));
    }
    // The plane drawn in a view whose camera has an eye, as the current plane.
    size_t GridLines(kglLeaf* plane, uint32_t flags)
    {
        display.ClearRecords();
        EXPECT_EQ(plane->SendKernel(LK_MSG_DRAW, flags), 1);
        size_t lines = 0;
        for (const auto& p : display.Primitives())
            lines += p.kind == kglLX_Lines && p.colours[0].w < 1 ? 1 : 0;
        return lines;
    }
};

TEST_F(CPlaneTest, DataOperationsAndBox)
{
    kglLeaf* plane = Add(kglCPlaneKind);
    EXPECT_EQ(plane->leafClass, LEAF_CLASS_CPLANE);
    kglBBox box;
    plane->SendKernel(LK_MSG_BOUNDING_BOX, &box);
    // The default plane is 10 by 10 and centred, giving a box of ±5 in x and y at z 0. Passing a
    // matrix moves the box, here up by 2.
    EXPECT_EQ(box.vMin, kglVector4(-5, -5, 0, 1));
    EXPECT_EQ(box.vMax, kglVector4(5, 5, 0, 1));
    kglMatrix44 up;
    up.Translate({0, 0, 2, 1});
    plane->SendKernel(LK_MSG_BOUNDING_BOX, &box, &up);
    EXPECT_EQ(box.vMax, kglVector4(5, 5, 2, 1));

    Data(plane).width = 4;
    kglLKLD_CPlane other;
    // Assignment copies the whole data: the width set to 4 and the untouched default height of 10.
    other = Data(plane);
    EXPECT_EQ(other.width, 4);
    EXPECT_EQ(other.height, 10);
    auto* clone = reinterpret_cast<kglLeafKernel*>(plane->SendKernel(LK_MSG_CLONE));
    EXPECT_EQ(reinterpret_cast<kglLKLD_CPlane*>(clone->Send(LK_MSG_GET_DATA))->width, 4);
    kglLeaf* second = Add(kglCPlaneKind);
    // COPY_FROM takes the clone's data into the second plane. The clone is a separate kernel and
    // is released by message.
    EXPECT_EQ(second->SendKernel(LK_MSG_COPY_FROM, clone), 1);
    EXPECT_EQ(Data(second).width, 4);
    clone->Send(LK_MSG_RELEASE);
    EXPECT_EQ(second->SendKernel(LK_MSG_RESET), 1);
    // Reset returns the data to the default width of 10.
    EXPECT_EQ(Data(second).width, 10);
}

TEST_F(CPlaneTest, RecordRoundTripAndForeignChunk)
{
    kglLeaf* plane = Add(kglCPlaneKind);
    Data(plane).width = 3;
    Data(plane).height = 7;
    StreamFile file;
    EXPECT_EQ(plane->SendKernel(LK_MSG_SAVE, file.OpenWrite()), 1);
    Bytes bytes = file.Contents();
    kglLeaf* copy = Add(kglCPlaneKind);
    EXPECT_EQ(copy->SendKernel(LK_MSG_LOAD, file.OpenRead(bytes)), 1);
    EXPECT_EQ(Data(copy).width, 3);
    EXPECT_EQ(Data(copy).height, 7);

    // Changing the first byte changes the chunk id, so the load skips the chunk, still answers 1
    // and keeps the defaults of 10 by 10.
    bytes[0] = 'x';
    kglLeaf* skipped = Add(kglCPlaneKind);
    EXPECT_EQ(skipped->SendKernel(LK_MSG_LOAD, file.OpenRead(bytes)), 1);
    EXPECT_EQ(Data(skipped).width, 10);
    EXPECT_EQ(Data(skipped).height, 10);
}

TEST_F(CPlaneTest, GridOnlyOnTheCurrentPlaneUnderAnEyeWhenAsked)
{
    kglLeaf* plane = Add(kglCPlaneKind);
    world.viewInfo.bHasEye = 1;
    world.currentCPlane = plane;
    // The grid is drawn only when all three hold: the view has an eye, the plane is the world's
    // current plane, and DRAW_CPLANE is passed.
    EXPECT_GT(GridLines(plane, DRAW_CPLANE), 0u);
    EXPECT_EQ(GridLines(plane, 0), 0u);
    world.viewInfo.bHasEye = 0;
    EXPECT_EQ(GridLines(plane, DRAW_CPLANE), 0u);
    world.viewInfo.bHasEye = 1;
    world.currentCPlane = nullptr;
    EXPECT_EQ(GridLines(plane, DRAW_CPLANE), 0u);

    // The outline and the two axes are always there.
    auto primitives = display.Primitives();
    ASSERT_EQ(primitives.size(), 2u);
    EXPECT_EQ(primitives[0].kind, kglLX_LineLoop);
    // The second primitive is the axes. Its first colour is red, and its second vertex ends the x
    // axis at half the width, 5.
    EXPECT_EQ(primitives[1].colours[0], kglVector4(1, 0, 0, 1));
    EXPECT_EQ(primitives[1].vertices[1], kglVector4(5, 0, 0, 1));

    // Bit 0x4 of the world's display flags suppresses every primitive of the plane, even with
    // DRAW_CPLANE, yet the draw still answers 1.
    world.displayFlags |= 0x4;
    display.ClearRecords();
    EXPECT_EQ(plane->SendKernel(LK_MSG_DRAW, DRAW_CPLANE), 1);
    EXPECT_TRUE(display.Primitives().empty());
}

TEST_F(CPlaneTest, AScaledPlaneKeepsTheGridSpacingInModelUnits)
{
    kglLeaf* plane = Add(kglCPlaneKind);
    plane->matrix.Scale({2, 3, 1, 1});
    world.viewInfo.bHasEye = 1;
    world.currentCPlane = plane;
    GridLines(plane, DRAW_CPLANE);
    auto scales = Recorded(kglLX_RecordOp::Scale);
    ASSERT_EQ(scales.size(), 1u);
    // The plane is scaled by 2 and 3, so the grid records the inverse scale of 1/2 and 1/3. The
    // spacing therefore stays in model units.
    EXPECT_FLOAT_EQ(float(scales[0].value.x), 0.5f);
    EXPECT_FLOAT_EQ(float(scales[0].value.y), float(1 / 3.0));
}

TEST_F(CPlaneTest, DrawingWithoutLeafOrWorldAnswersZero)
{
    kglLeafKernel* kernel = kglCreateKernelByKind(kglCPlaneKind);
    // A kernel made without a leaf or world answers 0 to a draw.
    EXPECT_EQ(kernel->Send(LK_MSG_DRAW, 0), 0);
    kernel->Send(LK_MSG_RELEASE);
}

}  // namespace
