// Page drawing: the window to viewport mapping and back, the matrix stack, lines and polylines
// onto a recording canvas, and groups and leaves drawing themselves onto a page.
#include "scene/kglDrawGDIInfo.h"

#include <gtest/gtest.h>

#include "scene/kglGroup.h"
#include "scene/kglLeaf.h"
#include "scene/kglWorld.h"
#include "scene/testing/kglRecordingCanvas.h"
#include "scene/testing/kglTestLeafKinds.h"
#include "scene/testing/kglTestWorldLog.h"

namespace {

using Command = kglRecordingCanvas::Command;

// Window (0,0)-(10,10) onto viewport (0,0) with extent (100,-100): y grows downwards on paper.
void TenToHundred(kglDrawGDIInfo& info)
{
    // The x scale is 100 / 10 = 10 and the y scale is -100 / 10 = -10; the viewport origin is left
    // at its default.
    info.windowExtX = info.windowExtY = 10;
    info.viewportExtX = 100;
    info.viewportExtY = -100;
}

}  // namespace

TEST(DrawGDIInfo, MapsOntoTheViewportAndBack)
{
    kglDrawGDIInfo info;
    TenToHundred(info);
    kglVector4 p(5, 5, 7, 0.5), mapped, back;
    info.TransformPoints(&p, &mapped, 1);
    // (5,5) maps to (50,-50); z is dropped to 0 and w is kept as 0.5.
    EXPECT_EQ(mapped, kglVector4(50, -50, 0, 0.5));
    info.UnmapPoints(&mapped, &back, 1);
    // Unmapping recovers x and y, with z 0 and w reset to 1.
    EXPECT_EQ(back, kglVector4(5, 5, 0, 1));

    // With a current matrix both ways go through it.
    info.GetMatrix()->Translate(kglVector4(1, 2, 0));
    info.TransformPoints(&p, &mapped, 1);
    EXPECT_EQ(mapped.x, 60);
    EXPECT_EQ(mapped.y, -70);
    info.UnmapPoints(&mapped, &back, 1);
    EXPECT_NEAR(back.x, 5, 1e-12);
    EXPECT_NEAR(back.y, 5, 1e-12);

    // In place.
    kglVector4 inPlace = p;
    info.TransformPoints(&inPlace, &inPlace, 1);
    EXPECT_EQ(inPlace, mapped);
}

TEST(DrawGDIInfo, MatrixStackPopsWhatWasPushed)
{
    kglDrawGDIInfo info;
    // Popping an empty stack leaves the identity matrix.
    info.PopMatrix();  // empty: nothing happens
    EXPECT_EQ(*info.GetMatrix(), kglMatrix44());
    info.PushMatrix();
    info.GetMatrix()->Translate(kglVector4(1, 1, 1));
    kglMatrix44 moved = *info.GetMatrix();
    info.PushMatrix();
    info.GetMatrix()->Scale(kglVector4(2, 2, 2));
    info.PopMatrix();
    EXPECT_EQ(*info.GetMatrix(), moved);
    info.PopMatrix();
    EXPECT_EQ(*info.GetMatrix(), kglMatrix44());
    EXPECT_EQ(info.matrixStack.GetCount(), 0u);
}

TEST(DrawGDIInfo, LinesGoToTheCanvasInTruncatedDeviceUnits)
{
    kglDrawGDIInfo info;
    TenToHundred(info);
    kglRecordingCanvas canvas;
    const float line[6] = {0.26f, 0.26f, 0, -0.27f, 1, 0};
    EXPECT_EQ(info.DrawLine(&canvas, line), 1);
    // 0.26 * 10 = 2.6 gives 2 and -2.7 gives -2: values are truncated toward zero, not floored; y
    // is negated by the viewport extent.
    EXPECT_EQ(canvas.commands, (std::vector<Command>{{false, 2, -2}, {true, -2, -10}}));

    canvas.commands.clear();
    // No points draws nothing and returns 0; one point gives only the opening move.
    EXPECT_EQ(info.DrawPolyline(&canvas, 0, line), 0);
    EXPECT_TRUE(canvas.commands.empty());
    EXPECT_EQ(info.DrawPolyline(&canvas, 1, line), 1);
    EXPECT_EQ(canvas.commands, (std::vector<Command>{{false, 2, -2}}));
    canvas.commands.clear();
    const float three[9] = {0, 0, 0, 1, 0, 0, 1, 1, 0};
    EXPECT_EQ(info.DrawPolyline(&canvas, 3, three), 1);
    EXPECT_EQ(canvas.commands, (std::vector<Command>{{false, 0, 0}, {true, 10, 0}, {true, 10, -10}}));

    canvas.commands.clear();
    const kglVector4 doubles[2] = {{0.5, 0.5, 0}, {3.33, 1, 0}};
    EXPECT_EQ(info.DrawPolyline4(&canvas, 2, doubles), 1);
    // The double-precision form truncates the same way: 3.33 * 10 = 33.3 gives 33.
    EXPECT_EQ(canvas.commands, (std::vector<Command>{{false, 5, -5}, {true, 33, -10}}));
    EXPECT_EQ(info.DrawPolyline4(&canvas, 0, doubles), 0);
}

TEST(DrawGDIInfo, PointsThrownFarOffThePageAreHeldAtTheIntRange)
{
    kglDrawGDIInfo info;
    info.windowExtX = 0;  // a degenerate mapping
    kglRecordingCanvas canvas;
    const float point[3] = {1, -1, 0};
    info.MoveTo(&canvas, point);
    // With a zero window extent the x mapping has no finite value, and MoveTo holds it at
    // INT32_MAX while y maps to -1.
    EXPECT_EQ(canvas.commands, (std::vector<Command>{{false, INT32_MAX, -1}}));
}

TEST(DrawGDIInfo, TreesDrawThroughGroupAndLeafMatrices)
{
    kglInitTestLeafKinds();
    kglWorld world;
    auto* group = new kglGroup;
    group->matrix.Translate(kglVector4(10, 0, 0));
    world.root->AddChild(group);
    kglLeaf* drawn = kglNewLeafByIndex(kglTestKindIndex);
    static_cast<kglTestKernel*>(drawn->kernel)->box.Set(kglVector4(0, 0, 0), kglVector4(1, 2, 0));
    drawn->matrix.Translate(kglVector4(0, 5, 0));
    group->AddChild(drawn);
    kglLeaf* ghost = kglNewLeafByIndex(kglTestKindIndex);
    ghost->leafFlags = LEAF_FLAG_GHOSTED;
    group->AddChild(ghost);
    kglLeaf* consumed = kglNewLeafByIndex(kglTestKindIndex);
    consumed->leafFlags = LEAF_FLAG_CONSUMED;
    group->AddChild(consumed);
    auto* instance = new kglLeaf;  // no kernel of its own: nothing on pages
    instance->instanceSource = drawn;
    drawn->instances.Append(instance);
    group->AddChild(instance);

    kglTestWorldLog log(&world);
    kglRecordingCanvas canvas;
    kglDrawGDIInfo info;
    info.canvas = &canvas;
    int32_t counter = 0;
    EXPECT_EQ(world.root->Send(NODE_MSG_DRAW_GDI, &info, &counter), 0);
    // The group's (10,0) and the leaf's (0,5) move the box (0,0)-(1,2) to corners (10,5) and
    // (11,7), outlined in five commands that close back at the start.
    const std::vector<Command> box = {{false, 10, 5}, {true, 11, 5}, {true, 11, 7}, {true, 10, 7}, {true, 10, 5}};
    EXPECT_EQ(canvas.commands, box);
    // The ghosted, consumed and kernel-less leaves draw nothing and add no count: only the drawn
    // leaf counts.
    EXPECT_EQ(counter, 1);
    ASSERT_EQ(log.progress.size(), 1u);
    EXPECT_EQ(log.progress[0].a, 1);
    // Every matrix pushed for a group or leaf is popped again once drawing finishes.
    EXPECT_EQ(info.matrixStack.GetCount(), 0u);
    EXPECT_EQ(*info.GetMatrix(), kglMatrix44());

    // The kind filter leaves out kinds it does not list, counting them as done.
    world.kindFilter.Append(0);
    canvas.commands.clear();
    // A filter listing only kind 0 skips the test kind: the send returns 1 and draws nothing.
    EXPECT_EQ(drawn->Send(NODE_MSG_DRAW_GDI, &info, nullptr), 1);
    EXPECT_TRUE(canvas.commands.empty());
    world.kindFilter.Append(kglTestKind);
    EXPECT_EQ(drawn->Send(NODE_MSG_DRAW_GDI, &info, nullptr), 1);
    EXPECT_EQ(canvas.commands.size(), 5u);

    // Without a world nothing is drawn.
    kglLeaf* loose = kglNewLeafByIndex(kglTestKindIndex);
    // A leaf and a group that belong to no world both return 0 and draw nothing.
    EXPECT_EQ(loose->Send(NODE_MSG_DRAW_GDI, &info, nullptr), 0);
    kglGroup looseGroup;
    EXPECT_EQ(looseGroup.Send(NODE_MSG_DRAW_GDI, &info, nullptr), 0);
    // The loose leaf belongs to no tree, so it is deleted here; the loose group lives on the
    // stack.
    delete loose;
}
