// The perspective camera tool: attaching to a selected camera or a new one, its parameters,
// the reset and duplicate buttons, its handles' pick names and the points it answers for hits.
#include "kglLeafKindTestWorld.h"
#include "scene/draw/kglHitRecord.h"
#include "scene/history/kglModelingServer.h"
#include "scene/history/kglToolRegistry.h"
#include "scene/kglCameraData.h"
#include "scene/kglTextTable.h"
#include "leaves/MT_CameraPersp.h"
#include "leaves/kglBuiltInLeaves.h"
#include "leaves/kglCameraKernel.h"

namespace {

// Answers the tool's text lookups: the two ids used here get fixed strings and every other id gets
// nullptr, so the tool's name and its lens label can be compared exactly.
const char16_t* Texts(uint32_t id)
{
    return id == 16305 ? u"Camera" : id == 17780 ? u"Lens" : nullptr;
}

// Only the camera tool's icon name maps to a nonzero handle; FixedAnswers expects that same value
// back from MT_MSG_ICON.
uintptr_t Bitmaps(const char* name)
{
    return std::string(name) == "icoCameraPersp" ? 0xB17 : 0;
}

// A server whose page runs the tool, so that its feedback is drawn.
class PageServer : public kglHeadlessModelingServer {
public:
    using kglHeadlessModelingServer::kglHeadlessModelingServer;
    // Answers 1 for every tool passed in, whatever it is.
    int IsToolInteractive(kglModelingTool*) override { return 1; }
};

class CameraToolTest : public kglDepthLeafKindTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, so the loaders and the registry are installed into a
        // world that already exists.
        kglDepthLeafKindTest::SetUp();
        kglSetTextLoader(Texts);
        kglSetToolBitmapLoader(Bitmaps);
        kglSetBuiltInToolFactories();
        kglToolRegistryInit();
        // The scene box runs from (-1, -1, -1) to (1, 1, 1), so its centre is the origin, which is
        // where a new camera's target is expected to land.
        SetSceneBox({-1, -1, -1, 1}, {1, 1, 1, 1});
    }
    void TearDown() override
    {
        // Every tool made through NewTool is released before the registry is freed, and both
        // loaders are reset to nullptr so later tests do not see these callbacks.
        for (MT_CameraPersp* tool : tools)
            tool->Release();
        kglToolRegistryFree();
        kglSetTextLoader(nullptr);
        kglSetToolBitmapLoader(nullptr);
        kglDepthLeafKindTest::TearDown();
    }
    MT_CameraPersp& NewTool()
    {
        // Records each new tool in `tools` so TearDown can release it; the static_cast relies on
        // the registry returning this tool class for kglCameraPerspToolId.
        tools.push_back(static_cast<MT_CameraPersp*>(kglToolRegistryNewById(kglCameraPerspToolId)));
        return *tools.back();
    }
    int Children() { return int(world.GetRootGroup()->GetChildCount()); }

    PageServer server{&world};
    std::vector<MT_CameraPersp*> tools;
};

TEST_F(CameraToolTest, AnUnownedSelectedCameraIsEditedAndNothingMade)
{
    // The added camera is the only child and it is selected, so attaching should edit it in place
    // and add nothing to the root group.
    kglLeaf* camera = Add(kglPerspCameraKind);
    server.GetSelection()->Append(camera);
    MT_CameraPersp& tool = NewTool();
    EXPECT_EQ(tool.Send(MT_MSG_ATTACH, &server), 1);
    EXPECT_EQ(tool.camera, camera);
    EXPECT_EQ(Children(), 1);
    // The camera is marked with the same id that MT_MSG_TOOL_ID answers in FixedAnswers.
    EXPECT_EQ(camera->editTool, 17);
    EXPECT_EQ(tool.running, 1);
    kglMTParamArray params;
    EXPECT_EQ(tool.Send(MT_MSG_PARAMETERS, &params), 1);
    EXPECT_EQ(params.count, 7);
    auto* data = reinterpret_cast<kglCameraData*>(camera->SendKernel(LK_MSG_GET_DATA));
    // The parameters point straight into the kernel's camera data, not into copies, so editing a
    // parameter edits the camera.
    EXPECT_EQ(params.items[0].value, &data->eye);
    EXPECT_EQ(params.items[4].value, &data->lens);
    EXPECT_EQ(kglString(params.items[4].label), kglString(u"Lens"));
    EXPECT_TRUE(params.items[3].flags & MTP_FLAG_HIDDEN);
    EXPECT_EQ(params.items[5].type, MTP_BUTTON);
}

TEST_F(CameraToolTest, NothingSelectedMakesANamedCameraFittedToTheScene)
{
    MT_CameraPersp& tool = NewTool();
    // With nothing selected, attaching creates a camera of its own and puts it in the root group
    // as the first child.
    EXPECT_EQ(tool.Send(MT_MSG_ATTACH, &server), 1);
    ASSERT_EQ(Children(), 1);
    kglLeaf* camera = tool.camera;
    EXPECT_EQ(world.GetRootGroup()->GetChild(0), camera);
    EXPECT_EQ(camera->name, kglString(u"Camera #1"));
    const kglCameraData& d = *tool.data;
    EXPECT_EQ(d.target, kglVector4(0, 0, 0, 1));
    EXPECT_EQ(d.up, kglVector4(0, 0, 1, 1));
    // Only the eye's direction from the target is checked, because the distance depends on how the
    // camera is fitted to the scene box.
    kglVector4 direction = d.eye - d.target, start{22, -36, 37, 1};
    direction.Normalize();
    start.Normalize();
    EXPECT_NEAR(direction.x, start.x, 1e-12);
    EXPECT_NEAR(direction.y, start.y, 1e-12);
    EXPECT_NEAR(direction.z, start.z, 1e-12);
    // The up handle sits one up vector away from the eye.
    EXPECT_EQ(tool.upHandle, d.eye + d.up);
}

TEST_F(CameraToolTest, LensEditsSetTheZoomResetAndDuplicate)
{
    MT_CameraPersp& tool = NewTool();
    // Before the tool is attached there is no camera data, so a change is refused with 0.
    EXPECT_EQ(tool.Send(MT_MSG_CHANGED, 4), 0);
    tool.Send(MT_MSG_ATTACH, &server);
    kglCameraData& d = *tool.data;
    d.lens = 27;
    EXPECT_EQ(tool.Send(MT_MSG_CHANGED, 4), 1);
    // A lens of 27 gives zoom 1.0; the reset further down gives lens 54 with zoom 2.0, keeping the
    // same ratio of 27 per unit of zoom.
    EXPECT_DOUBLE_EQ(d.zoom, 1.0);

    tool.camera->matrix.Translate({1, 2, 3, 1});
    d.zoom = 5;
    d.lens = kglCameraLensFromZoom(5);
    // Parameter 5 is the button. It brings zoom and lens back to 2 and 54, and it also copies the
    // camera's moved matrix into the world's aux matrix.
    EXPECT_EQ(tool.Send(MT_MSG_CHANGED, 5), 1);
    EXPECT_DOUBLE_EQ(d.zoom, 2.0);
    EXPECT_DOUBLE_EQ(d.lens, 54.0);
    EXPECT_EQ(*world.GetAuxMatrix(), tool.camera->matrix);

    // Parameter 6 duplicates on MT_MSG_CHANGING. The copy becomes the second child and carries the
    // same matrix, eye and zoom.
    EXPECT_EQ(tool.Send(MT_MSG_CHANGING, 6), 1);
    ASSERT_EQ(Children(), 2);
    auto* copy = static_cast<kglLeaf*>(world.GetRootGroup()->GetChild(1));
    EXPECT_EQ(copy->matrix, tool.camera->matrix);
    auto* copied = reinterpret_cast<kglCameraData*>(copy->SendKernel(LK_MSG_GET_DATA));
    EXPECT_EQ(copied->eye, d.eye);
    EXPECT_EQ(copied->zoom, d.zoom);
}

TEST_F(CameraToolTest, EveryToolKeepsItsOwnParameters)
{
    MT_CameraPersp& first = NewTool();
    MT_CameraPersp& second = NewTool();
    first.Send(MT_MSG_ATTACH, &server);
    // Clearing the selection makes the second tool create a camera of its own. Its parameter array
    // must then point into that camera's data, not into the first one's.
    server.GetSelection()->Clear();
    second.Send(MT_MSG_ATTACH, &server);
    ASSERT_NE(first.camera, second.camera);
    EXPECT_EQ(first.params[0].value, &first.data->eye);
    EXPECT_EQ(second.params[0].value, &second.data->eye);
}

TEST_F(CameraToolTest, HandlesCarryTheToolAndCameraAsPickNames)
{
    MT_CameraPersp& tool = NewTool();
    tool.Send(MT_MSG_ATTACH, &server);
    display.ClearRecords();
    // MT_MSG_DRAW answers 0 but still records the handles as two point primitives.
    EXPECT_EQ(tool.Send(MT_MSG_DRAW), 0);
    std::vector<kglRecordingLorix::Primitive> points;
    for (const auto& p : display.Primitives())
        if (p.kind == kglLX_Points)
            points.push_back(p);
    ASSERT_EQ(points.size(), 2u);
    const auto tool64 = reinterpret_cast<uintptr_t>(static_cast<kglModelingTool*>(&tool));
    const auto leaf64 = reinterpret_cast<uintptr_t>(tool.camera);
    // Each handle's pick names are 1, then the tool, then the camera leaf, then the handle index 0
    // or 1. The first handle is drawn at the eye.
    EXPECT_EQ(points[0].names, (std::vector<uintptr_t>{1, tool64, leaf64, 0}));
    EXPECT_EQ(points[1].names, (std::vector<uintptr_t>{1, tool64, leaf64, 1}));
    EXPECT_EQ(points[0].vertices[0].x, float(tool.data->eye.x));

    // Hits on the eye, the target and the lens; the lens is one value, not a point.
    const struct {
        uint32_t param;
        intptr_t answer;
        kglVector4 point;
    } cases[] = {{0, 1, tool.data->eye}, {1, 1, tool.data->target}, {4, 1, {54, 0, 0, 1}}, {2, 0, {-1, -1, -1, -1}}};
    for (const auto& c : cases) {
        // The last word of the hit record carries the parameter index for each case.
        const uint32_t words[] = {4, 0, 0, 1, 0, 0, c.param};
        kglHitRecord hit(words, display);
        kglVector4 point{-1, -1, -1, -1};
        EXPECT_EQ(tool.Send(MT_MSG_GET_POINT, &hit, &point), c.answer) << c.param;
        EXPECT_EQ(point, c.point) << c.param;
    }
}

TEST_F(CameraToolTest, FixedAnswers)
{
    MT_CameraPersp& tool = NewTool();
    EXPECT_EQ(tool.Send(MT_MSG_KIND), MT_KIND_CAMERA);
    EXPECT_EQ(kglString(reinterpret_cast<const char16_t*>(tool.Send(MT_MSG_NAME))), kglString(u"Camera"));
    EXPECT_EQ(tool.Send(MT_MSG_TOOL_ID), 17);
    EXPECT_EQ(tool.Send(MT_MSG_ICON), 0xB17);
    // Each of these messages answers 1.
    for (uint32_t m : {MT_MSG_START_MODE, MT_MSG_CODE_21, MT_MSG_CLEARS_SELECTION, MT_MSG_END})
        EXPECT_EQ(tool.Send(m), 1) << m;
    // The clone answers the same tool id. The test releases it itself because it is not listed in
    // `tools`.
    auto* clone = reinterpret_cast<kglModelingTool*>(tool.Send(MT_MSG_CLONE));
    EXPECT_EQ(clone->Send(MT_MSG_TOOL_ID), 17);
    clone->Release();
}

}  // namespace
