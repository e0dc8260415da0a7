// The rotate and scale manipulators as a view looking down the z axis draws them: which
// handles carry pick names, the custom ring of a zero axis left out, and the yellow of the
// scale handles while only uniform scaling is possible.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "KGL_Lorix/kglRecordingLorix.h"
#include "scene/draw/kglDrawHooks.h"
#include "tools/transform/MT_Rotate.h"
#include "tools/transform/MT_Scale.h"
#include "tools/transform/tests/kglStartedTools.h"

namespace {

// An orthographic view of [-2, 2] squared on 64 x 64 pixels, looking down the z axis.
kglLX_ViewXform TopView()
{
    // Scaling by 0.5 maps the [-2, 2] square onto [-1, 1]. With halves of 32 pixels, x = 2 lands
    // on the right edge at pixel 64. The scale also negates z.
    kglLX_ViewXform xform;
    xform.projection.Scale({0.5, 0.5, -0.5, 1});
    xform.combined = xform.projection;
    xform.width = xform.height = 64;
    xform.halfWidth = xform.halfHeight = 32;
    return xform;
}

template <class Tool>
class ManipulatorDrawTest : public StartedToolsTest<Tool> {
protected:
    // The recording display is installed after the base setup and removed before the base
    // teardown, so no lorix points at display once the test is over.
    void SetUp() override
    {
        StartedToolsTest<Tool>::SetUp();
        display.SetViewXform(TopView());
        kglSetLorix(&display);
    }
    void TearDown() override
    {
        kglSetLorix(nullptr);
        StartedToolsTest<Tool>::TearDown();
    }
    // The colour of the first primitive drawn under each handle code.
    std::map<uintptr_t, kglVector4> Handles(Tool* tool)
    {
        // Records are cleared before the draw, so only this draw is seen. A primitive counts as a
        // handle when it carries four pick names, the fourth being the handle code, and emplace
        // keeps the colour of the first primitive drawn for each code.
        display.ClearRecords();
        tool->Send(MT_MSG_DRAW, 0);
        std::map<uintptr_t, kglVector4> handles;
        for (const auto& primitive : display.Primitives())
            if (primitive.names.size() == 4 && !primitive.colours.empty())
                handles.emplace(primitive.names[3], primitive.colours.front());
        return handles;
    }
    // Drops the colours so the tests can compare just the set of handle codes.
    static std::set<uintptr_t> Codes(const std::map<uintptr_t, kglVector4>& handles)
    {
        std::set<uintptr_t> codes;
        for (const auto& [code, colour] : handles)
            codes.insert(code);
        return codes;
    }
    kglRecordingLorix display;
};

using RotateDrawTest = ManipulatorDrawTest<MT_Rotate>;
using ScaleDrawTest = ManipulatorDrawTest<MT_Scale>;

}  // namespace

TEST_F(RotateDrawTest, RingsOfTheChoiceThatTheViewLeavesVisible)
{
    // Looking down z, the view-axis choice shows the pivot, the Z ring and the view ring. A custom
    // axis along z shows the pivot, the axis tip and the custom ring. A zero custom axis keeps the
    // tip but has no ring.
    const struct {
        const char* name;
        int32_t choice;
        kglVector4 customAxis;
        std::set<uintptr_t> codes;
    } cases[] = {
        {"frame and view rings", MT_Rotate::AXIS_VIEW, {1, 0, 0, 1}, {MT_Rotate::HANDLE_PIVOT, MT_Rotate::RING_Z, MT_Rotate::RING_VIEW}},
        {"custom axis", MT_Rotate::AXIS_CUSTOM, {0, 0, 1, 1}, {MT_Rotate::HANDLE_PIVOT, MT_Rotate::HANDLE_AXIS_TIP, MT_Rotate::RING_CUSTOM}},
        {"zero custom axis", MT_Rotate::AXIS_CUSTOM, {0, 0, 0, 1}, {MT_Rotate::HANDLE_PIVOT, MT_Rotate::HANDLE_AXIS_TIP}},
    };
    Select({Curve({{-1, 0, 0, 1}, {1, 0, 0, 1}})});
    MT_Rotate* tool = StartTool();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kglSelectChoiceOption(MT_Rotate::axisChoice, 5, c.choice);
        tool->Send(MT_MSG_CHANGED, MT_Rotate::AXIS_CHOICE);
        // The axis is set after the choice change, and the tool draws it as set.
        tool->axis = c.customAxis;
        EXPECT_EQ(Codes(Handles(tool)), c.codes);
    }
}

TEST_F(ScaleDrawTest, UniformOnlyHandlesAreYellow)
{
    // A single curve draws its xy square blue and its ring yellow. A group selected in its place
    // shows the same five handles, but its square is yellow too.
    const kglVector4 yellow{1, 1, 0, 0.65}, blue{0, 0, 1, 0.65};
    const std::set<uintptr_t> seen = {MT_Scale::HANDLE_PIVOT, MT_Scale::ARROW_X, MT_Scale::ARROW_Y,
                                      MT_Scale::SQUARE_XY, MT_Scale::RING};
    kglLeaf* leaf = Curve({{-1, 0, 0, 1}, {1, 0, 0, 1}});
    Select({leaf});
    MT_Scale* tool = StartTool();
    std::map<uintptr_t, kglVector4> handles = Handles(tool);
    EXPECT_EQ(Codes(handles), seen);
    EXPECT_EQ(handles[MT_Scale::SQUARE_XY], blue);
    EXPECT_EQ(handles[MT_Scale::RING], yellow);
    tool->Send(MT_MSG_END);

    auto* group = new kglGroup;
    world.GetRootGroup()->AddChild(group);
    Curve({{-1, 0, 0, 1}, {1, 0, 0, 1}}, {0, 0, 0, 1}, group);
    Select({group});
    tool = StartTool();
    handles = Handles(tool);
    EXPECT_EQ(Codes(handles), seen);
    EXPECT_EQ(handles[MT_Scale::SQUARE_XY], yellow);
}
