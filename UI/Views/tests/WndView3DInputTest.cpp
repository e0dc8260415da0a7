// Clicks, rubber bands, handle picks and point drags in a real view under Wine: the pick of the
// world runs for real, points are placed at the pixels the display library projects them to.
#include "UI/Views/tests/View3DTestFixture.h"

#include <cstdlib>
#include <string>

#include "core/kglBBox.h"
#include "core/kglFileHelpers.h"
#include "core/kglFolders.h"
#include "core/kglSettings.h"
#include "core/kglString.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/draw/kglSnap.h"
#include "scene/history/kglEntityLookup.h"
#include "scene/history/kglMTParameter.h"
#include "scene/history/kglModelingTool.h"
#include "UI/Views/WndParam.h"

namespace {

using namespace view3dtest;

// The active tool: it keeps the messages it hears and the pick rays, answers as told, and, when
// asked, shows one handle (parameter handleParam, item 5 of the leaf) at handlePoint.
class InputTool final : public kglModelingTool {
public:
    InputTool()
    {
        answers[MT_MSG_SELECTION_LIST] = -1;  // no parameter takes empty clicks
        for (int i = 0; i < 3; ++i)
            kglSetPointParam(params[i], 0, 0, &values[i]);
    }
    intptr_t MessageProc(uint32_t message, intptr_t a, intptr_t b) override
    {
        if (message == MT_MSG_PARAMETERS)
            return kglAnswerParameters(a, params, 3);
        if (message == MT_MSG_DRAW) {
            if (a == 1 && handleLeaf)
                DrawHandle();
            return 1;
        }
        heard.push_back({message, a});
        if (message >= MT_MSG_MOUSE_DOWN && message <= MT_MSG_MOUSE_UP)
            rays.push_back({message, *reinterpret_cast<const kglPickRay*>(a)});
        if (message == MT_MSG_HANDLE_PICKED) {
            const auto* record = reinterpret_cast<const kglMTHandlePickRecord*>(b);
            handleItem = record->item;
            handlePicked = *record->point;
        }
        auto answer = answers.find(message);
        return answer == answers.end() ? 0 : answer->second;
    }
    void Release() override {}
    int Count(uint32_t message) const
    {
        int n = 0;
        for (const auto& h : heard)
            n += h.first == message;
        return n;
    }

    std::vector<std::pair<uint32_t, intptr_t>> heard;
    std::vector<std::pair<uint32_t, kglPickRay>> rays;
    std::map<uint32_t, intptr_t> answers;
    kglMTParameter params[3];
    kglVector4 values[3] = {};
    kglLeaf* handleLeaf = nullptr;
    uint32_t handleParam = 2;
    kglVector4 handlePoint{0.5, 0.5, 0};
    int handleItem = -1;
    kglVector4 handlePicked{0, 0, 0};

private:
    void DrawHandle()
    {
        kglLorix& d = *kglGetLorix();
        d.PushName(HIT_MT_HOTSPOT);
        d.PushNamePtr(this);
        d.PushNamePtr(handleLeaf);
        d.PushName(handleParam);
        d.PushName(5);
        const float x = float(handlePoint.x), y = float(handlePoint.y);
        d.BeginPrimitive(kglLX_Triangles, 3);
        d.AddVertex3(x - 0.1f, y - 0.1f, 0);
        d.AddVertex3(x + 0.1f, y - 0.1f, 0);
        d.AddVertex3(x, y + 0.1f, 0);
        d.EndPrimitive();
        for (int i = 0; i < 5; ++i)
            d.PopName();
    }
};

class View3DInputTest : public View3DTest {
protected:
    void SetUp() override
    {
        View3DTest::SetUp();
        camera = AddCamera(kParallelCamera, {0, 0, 10}, {0, 1, 0}, 10);
        Show(view, camera);
        app.pickWorld = &world;
        app.activeTool = &tool;
        for (double x : {-1.0, 0.0, 1.0})
            leaves.push_back(AddLeaf(x, 0));
    }

    // A leaf whose triangle covers the square of side 0.4 at (x, y) from its lower-left corner.
    kglLeaf* AddLeaf(double x, double y)
    {
        kglLeaf* leaf = kglNewLeafByIndex(kglTestKindIndex);
        Kernel(leaf).box.Set({x - 0.2, y - 0.2, 0}, {x + 0.2, y + 0.2, 0});
        world.GetRootGroup()->Send(NODE_MSG_ADD_CHILD, leaf);
        return leaf;
    }
    // The client pixel the display library projects the world point to.
    wlPoint PixelOf(kglVector4 p)
    {
        lorix.SetCurrentView(view);
        lorix.BeginScene();
        world.UpdateViewXform(camera);
        lorix.EndScene();
        kglLX_ViewXform xform;
        lorix.GetViewXform(xform);
        kglVector4 out;
        lorix.Project(&xform, &p, &out, 1);
        RECT c;
        GetClientRect(view->window, &c);
        return {int(std::lround(out.x)), int(c.bottom - std::lround(out.y))};
    }
    // Inside a leaf's triangle, near its lower-left corner.
    wlPoint On(int leaf) { return PixelOf({-1.0 + leaf - 0.1, -0.1, 0}); }
    void Hold(const std::vector<int>& keys, bool down)
    {
        for (int k : keys)
            app.keys[k] = down;
    }
    // The cursor comes to the point first: its hover pick is what the press hands on.
    void Press(wlPoint p)
    {
        SendMessageW(view->window, WM_MOUSEMOVE, 0, At(p.x, p.y));
        app.keys[VK_LBUTTON] = true;
        SendMessageW(view->window, WM_LBUTTONDOWN, MK_LBUTTON, At(p.x, p.y));
    }
    void MoveTo(wlPoint p) { SendMessageW(view->window, WM_MOUSEMOVE, MK_LBUTTON, At(p.x, p.y)); }
    void Release(wlPoint p)
    {
        app.keys[VK_LBUTTON] = false;
        SendMessageW(view->window, WM_LBUTTONUP, 0, At(p.x, p.y));
    }
    void Click(wlPoint p, std::initializer_list<int> keys = {})
    {
        Hold(keys, true);
        Press(p);
        Release(p);
        Hold(keys, false);
    }
    std::vector<kglNode*> Selected() const
    {
        return std::vector<kglNode*>(app.selection.begin(), app.selection.end());
    }

    InputTool tool;
    kglLeaf* camera = nullptr;
    std::vector<kglLeaf*> leaves;
    const wlPoint empty{320, 400};
};

TEST_F(View3DInputTest, ClicksSelectToggleAndClear)
{
    Click(On(0));
    EXPECT_EQ((std::vector<kglNode*>{leaves[0]}), Selected());
    EXPECT_EQ(leaves[0], app.currentNode);
    Click(On(1), {VK_CONTROL});
    EXPECT_EQ((std::vector<kglNode*>{leaves[0], leaves[1]}), Selected());
    EXPECT_EQ(1, app.currentCalls.back().second);
    Click(On(0), {VK_CONTROL});
    EXPECT_EQ((std::vector<kglNode*>{leaves[1]}), Selected());
    // An empty click clears the selection unless Ctrl is held.
    Click(empty, {VK_CONTROL});
    EXPECT_EQ((std::vector<kglNode*>{leaves[1]}), Selected());
    Click(empty);
    EXPECT_TRUE(Selected().empty());
    // Every press told the tool first, then the pick ray went with the press and the release.
    const auto first = [&](uint32_t code) {
        return std::find_if(tool.heard.begin(), tool.heard.end(), [code](auto& h) { return h.first == code; });
    };
    EXPECT_LT(first(MT_MSG_BUTTON_PRESSED), first(MT_MSG_MOUSE_DOWN));
    EXPECT_LE(5, tool.Count(MT_MSG_BUTTON_PRESSED));
    EXPECT_EQ(5, tool.Count(MT_MSG_MOUSE_DOWN));
    // The empty clicks were rubber bands, whose release sends no ray.
    EXPECT_EQ(3, tool.Count(MT_MSG_MOUSE_UP));
}

TEST_F(View3DInputTest, PressOnTheSelectionWaitsForTheRelease)
{
    app.SetCurrentNode(leaves[0], 0);
    app.SetCurrentNode(leaves[1], 1);
    const size_t calls = app.currentCalls.size();
    Press(On(0));
    EXPECT_EQ(calls, app.currentCalls.size());
    Release(On(0));
    EXPECT_EQ((std::vector<kglNode*>{leaves[0]}), Selected());

    app.SetCurrentNode(leaves[1], 1);
    const wlPoint from = On(0);
    Press(from);
    MoveTo({from.x + 10, from.y});
    Release({from.x + 10, from.y});
    EXPECT_EQ((std::vector<kglNode*>{leaves[0], leaves[1]}), Selected());
}

TEST_F(View3DInputTest, BandSelectsWhatItEncloses)
{
    const wlPoint a = PixelOf({-1.4, 0.4, 0}), b = PixelOf({0.4, -0.4, 0});
    Press(a);
    EXPECT_EQ(1, view->dragRectOn);
    EXPECT_EQ(1, tool.Count(MT_MSG_CANCEL_INPUT));
    MoveTo(b);
    Release(b);
    EXPECT_EQ(0, view->dragRectOn);
    EXPECT_EQ((std::vector<kglNode*>{leaves[0], leaves[1]}), Selected());
    EXPECT_EQ(0x181, app.currentCalls.back().second);

    // Under one pixel: nothing.
    const size_t calls = app.currentCalls.size();
    app.SetCurrentNode(nullptr, 0);
    Press(empty);
    const size_t afterPress = app.currentCalls.size();
    Release(empty);
    EXPECT_EQ(afterPress, app.currentCalls.size());
    EXPECT_LT(calls, afterPress);
}

TEST_F(View3DInputTest, ShiftCtrlBandsOverObjectsAndAToolMayOwnTheBand)
{
    Hold({VK_SHIFT, VK_CONTROL}, true);
    Press(On(1));
    EXPECT_EQ(1, view->dragRectOn);
    EXPECT_EQ(0, tool.Count(MT_MSG_MOUSE_DOWN));
    EXPECT_EQ(0, tool.Count(MT_MSG_CANCEL_INPUT));
    Release(On(1));
    Hold({VK_SHIFT, VK_CONTROL}, false);

    app.SetCurrentNode(leaves[2], 0);
    tool.answers[MT_MSG_CANCEL_INPUT] = 1;
    tool.answers[MT_MSG_SELECTION_LIST] = -1;
    const wlPoint a = PixelOf({-1.4, 0.4, 0}), b = PixelOf({0.4, -0.4, 0});
    Press(a);
    EXPECT_EQ(1, view->bandToolOwned);
    const size_t calls = app.currentCalls.size();
    const size_t highlights = app.highlights.size();
    MoveTo(b);
    Release(b);
    EXPECT_EQ(calls, app.currentCalls.size());
    EXPECT_EQ(highlights, app.highlights.size());
}

TEST_F(View3DInputTest, HandleClickGoesToTheToolAndItsParameter)
{
    tool.handleLeaf = leaves[0];
    const wlPoint at = PixelOf({0.45, 0.45, 0});
    Click(at);
    ASSERT_EQ(1u, app.picked.size());
    EXPECT_EQ(2, app.picked[0].index);
    EXPECT_EQ(5, app.picked[0].value);
    EXPECT_EQ(3, app.picked[0].op);
    EXPECT_EQ(1, app.picked[0].flags);
    EXPECT_EQ(5, tool.handleItem);
    EXPECT_NEAR(0.45, app.picked[0].point.x, 0.02);
    EXPECT_NEAR(0.45, app.picked[0].point.y, 0.02);
    ExpectNear(app.picked[0].point, tool.handlePicked);
    EXPECT_TRUE(Selected().empty());

    Click(at, {VK_CONTROL});
    ASSERT_EQ(2u, app.picked.size());
    EXPECT_EQ(1, app.picked[1].op);

    // A handle naming a parameter the tool does not have is left alone.
    tool.handleParam = 7;
    Click(at);
    EXPECT_EQ(2u, app.picked.size());
    EXPECT_EQ(2, tool.Count(MT_MSG_HANDLE_PICKED));
}

TEST_F(View3DInputTest, PickRayOfParallelView)
{
    const wlPoint at = PixelOf({0.3, 0.7, 0});
    Click(at);
    const auto down = std::find_if(tool.rays.begin(), tool.rays.end(),
                                   [](auto& r) { return r.first == MT_MSG_MOUSE_DOWN; });
    ASSERT_NE(tool.rays.end(), down);
    const kglPickRay& ray = down->second;
    EXPECT_EQ(at.x, ray.x);
    EXPECT_EQ(480 - at.y, ray.y);
    ExpectNear({0, 0, 1}, ray.direction);
    EXPECT_NEAR(0.3, ray.origin.x, 0.01);
    EXPECT_NEAR(0.7, ray.origin.y, 0.01);
    // The record names its view, whose transform takes the point back to the pixel.
    EXPECT_EQ(5, ray.cameraKind);
    kglVector4 pixel{0.3, 0.7, 0, 1};
    ray.xform.ProjectPoints(nullptr, &pixel, 1);
    EXPECT_NEAR(ray.x, pixel.x, 1);
    EXPECT_NEAR(ray.y, pixel.y, 1);
}

TEST_F(View3DInputTest, HoverNodeSkipsTheSelection)
{
    world.GetSnap()->flags |= 0x40;
    app.SetCurrentNode(leaves[0], 0);
    EXPECT_EQ(nullptr, view->FindHoverNode(On(0), 0));
    EXPECT_EQ(0, Kernel(leaves[0]).Count(43));
    view->FindHoverNode(On(1), 0);
    EXPECT_EQ(1, Kernel(leaves[1]).Count(43));
    world.GetSnap()->flags &= ~0x40;
    view->FindHoverNode(On(1), 0);
    EXPECT_EQ(1, Kernel(leaves[1]).Count(43));
}

TEST_F(View3DInputTest, RightClickAndDoubleClickRunFrameCommands)
{
    app.keys[VK_RBUTTON] = true;
    SendMessageW(view->window, WM_RBUTTONDOWN, MK_RBUTTON, At(300, 200));
    app.keys[VK_RBUTTON] = false;
    SendMessageW(view->window, WM_RBUTTONUP, 0, At(300, 200));
    ASSERT_FALSE(app.frame.commands.empty());
    EXPECT_EQ(WPARAM(kViewCmdRightClick), app.frame.commands.back().first);

    app.editTool = &tool;
    tool.answers[MT_MSG_RIGHT_CLICK_DONE] = 1;
    app.keys[VK_RBUTTON] = true;
    SendMessageW(view->window, WM_RBUTTONDOWN, MK_RBUTTON, At(300, 200));
    app.keys[VK_RBUTTON] = false;
    SendMessageW(view->window, WM_RBUTTONUP, 0, At(300, 200));
    EXPECT_EQ(WPARAM(kViewCmdFinishInput), app.frame.commands.back().first);
    app.editTool = nullptr;
    // The move Windows makes once the cursor is back where the press left it.
    SendMessageW(view->window, WM_MOUSEMOVE, 0, At(300, 200));

    Click(On(0));
    ASSERT_EQ(leaves[0], app.currentNode);
    const size_t before = app.frame.commands.size();
    SendMessageW(view->window, WM_LBUTTONDBLCLK, MK_LBUTTON, At(On(0).x, On(0).y));
    ASSERT_EQ(before + 1, app.frame.commands.size());
    EXPECT_EQ(WPARAM(kViewCmdEditObject), app.frame.commands.back().first);
}

// A new object waiting for its place follows the cursor in the plane through the picked point.
TEST_F(View3DInputTest, PlacedObjectFollowsTheCursorWithAxisKeysAndTheGrid)
{
    kglLeaf* placed = AddLeaf(0, 0);
    const auto position = [placed] { return kglVector4{placed->matrix.m[12], placed->matrix.m[13], placed->matrix.m[14]}; };
    const double pixel = 4.0 / 480;  // world units of one pixel, at most
    struct Case {
        std::vector<int> keys;
        bool grid;
        kglVector4 to, expected;
    } cases[] = {
        {{}, false, {0.3, 0.7, 0}, {0.3, 0.7, 2}},
        {{'X'}, false, {0.3, 0.7, 0}, {0.3, 0, 2}},
        {{}, true, {0.4, 0.6, 0}, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        kglSnap& snap = *world.GetSnap();
        snap.flags = c.grid ? (snap.flags | SNAP_GRID) : (snap.flags & ~SNAP_GRID);
        snap.currentLevel = 0;
        snap.levels[0].spacing = {1, 1, 1, 1};
        snap.levels[0].origin = {0, 0, 0, 1};
        app.pendingObject = placed;
        app.pick.pickedPoint = {0, 0, 2, 1};
        const size_t heard = tool.heard.size();
        Press(PixelOf({0, 0, 0}));
        Hold(c.keys, true);
        const wlPoint to = PixelOf(c.to);
        MoveTo(to);
        const kglVector4 moved = position();
        // The crosshair's right arm at the raw point, white for a point that did not snap.
        const auto crossed = [&] {
            return Pixel(view, to.x + 6, to.y) == RGB(255, 255, 255) || Pixel(view, to.x + 6, to.y + 1) == RGB(255, 255, 255);
        };
        if (!c.grid && c.keys.empty())
            EXPECT_TRUE(crossed());
        Release(to);
        Hold(c.keys, false);
        UpdateWindow(view->window);
        EXPECT_FALSE(crossed());
        EXPECT_NEAR(c.expected.x, moved.x, c.grid ? 1e-9 : pixel);
        EXPECT_NEAR(c.expected.y, moved.y, c.grid ? 1e-9 : pixel);
        EXPECT_NEAR(c.expected.z, moved.z, 1e-9);
        // Placing: the tool heard of the bounding box and, at the release, of the change.
        const std::vector<std::pair<uint32_t, intptr_t>> said(tool.heard.begin() + long(heard), tool.heard.end());
        EXPECT_NE(said.end(), std::find(said.begin(), said.end(), std::pair<uint32_t, intptr_t>{MT_MSG_BOUNDING_BOX, 0}));
        EXPECT_EQ((std::pair<uint32_t, intptr_t>{MT_MSG_CHANGED, -1}), said.back());
        EXPECT_EQ(nullptr, app.pendingObject);
    }
}

// A grabbed selection starts the default tool only past the threshold.
TEST_F(View3DInputTest, GrabbedSelectionStartsTheDefaultToolPastFourPixels)
{
    app.settings.dragAndTranslate = 1;
    const wlPoint at = On(1);
    Press(at);
    EXPECT_EQ(1, view->handleGrabbed);
    MoveTo({at.x + 3, at.y - 3});
    EXPECT_EQ(0, app.defaultTools);
    MoveTo({at.x + 4, at.y});
    EXPECT_EQ(1, app.defaultTools);
    EXPECT_EQ(0, view->handleGrabbed);
    Release({at.x + 4, at.y});
}

// The settings file of a local-data folder of the test's own.
TEST_F(View3DInputTest, MarkerColoursComeFromTheSettingsOrTheDefaults)
{
    const char* tmp = std::getenv("ORDALIS_TEST_TMP");
    const kglEnvironment saved = kglGetEnvironment();
    kglEnvironment environment = saved;
    environment.localData = kglUtf8ToUtf16(std::string(tmp ? tmp : "/tmp") + "/views_markers").c_str();
    kglSetEnvironment(environment);
    ASSERT_TRUE(kglCreateFolders(kglGetFolder(16), false));
    const char16_t* file = kglGetFolder(KGL_FOLDER_SETTINGS);
    ASSERT_TRUE(kglWritePrivateProfileString(u"Debug", u"MarkerColor", u"0 51 255 - 102 0 204", file));
    kglWritePrivateProfileString(u"Debug", u"CrossColor", u"bright", file);
    ExpectNear({0, 0.2, 1}, WndView3D::LoadMarkerColor(u"MarkerColor", 0));
    ExpectNear({0.4, 0, 0.8}, WndView3D::LoadMarkerColor(u"MarkerColor", 1));
    ExpectNear({1, 1, 1}, WndView3D::LoadMarkerColor(u"CrossColor", 0));
    ExpectNear({1, 0, 0}, WndView3D::LoadMarkerColor(u"CrossColor", 1));
    kglWritePrivateProfileString(u"Debug", nullptr, nullptr, file);
    ExpectNear({1, 1, 1}, WndView3D::LoadMarkerColor(u"MarkerColor", 0));
    ExpectNear({1, 0, 0}, WndView3D::LoadMarkerColor(u"MarkerColor", 1));
    kglSetEnvironment(saved);
}

// An object control that waits takes the object under the click unless its tool refuses it.
TEST_F(View3DInputTest, WaitingObjectControlTakesTheClickedObject)
{
    kglMTParameter object;
    kglSetObjectParam(object, 0, 0, nullptr);
    WndParam control;
    control.tool = &tool;
    control.param = &object;
    control.paramIndex = 1;
    app.WaitingObjectParam = &control;
    Click(On(1));
    EXPECT_EQ(leaves[1], object.value);
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(1, tool.Count(MT_MSG_REJECT_PICK));
    EXPECT_EQ(1, tool.Count(MT_MSG_OBJECT_PICKED));
    const std::pair<uint32_t, intptr_t> changed{MT_MSG_CHANGED, 1};
    EXPECT_NE(tool.heard.end(), std::find(tool.heard.begin(), tool.heard.end(), changed));

    tool.answers[MT_MSG_REJECT_PICK] = 1;
    Click(On(0));
    EXPECT_EQ(nullptr, object.value);
    EXPECT_EQ(1, tool.Count(MT_MSG_OBJECT_PICKED));
    app.WaitingObjectParam = nullptr;
}

// A kernel stand-in for the entity lookup: tag 5 is a face, 6 an edge, with ids {tag, 1}.
int32_t KernelKinds(uint32_t tag, kglFastMesh<uint32_t>* ids)
{
    ids->Append(tag);
    ids->Append(1);
    return tag == 5 ? 1 : tag == 6 ? 2 : 0;
}

// An entity control that waits takes the face or edge under the click, with its ids, or the
// whole object where the pick names no kernel face or edge; a refused pick leaves no node.
TEST_F(View3DInputTest, WaitingEntityControlTakesTheClickedEntity)
{
    kglSetEntityLookupProc(KernelKinds);
    kglEntityRef value;
    kglMTParameter entity;
    kglSetObjectParam(entity, 0, 0, nullptr);
    entity.type = MTP_ENTITY;
    entity.value = &value;
    WndParam control;
    control.tool = &tool;
    control.param = &entity;
    control.paramIndex = 1;
    app.WaitingEntityParam = &control;
    struct Case {
        int leaf;
        int32_t payload, kind;
        uint32_t idCount;
    };
    for (const Case& c : {Case{1, 5, 1, 2}, Case{2, 6, 2, 2}, Case{0, 0, 0, 0}, Case{2, 9, 0, 0}}) {
        Kernel(leaves[size_t(c.leaf)]).payload = c.payload;
        Click(On(c.leaf));
        EXPECT_EQ(leaves[size_t(c.leaf)], value.node) << c.payload;
        EXPECT_EQ(c.kind, value.entity) << c.payload;
        ASSERT_EQ(c.idCount, value.ids.GetCount()) << c.payload;
        if (c.idCount) {
            EXPECT_EQ(uint32_t(c.payload), value.ids[0]);
        }
    }
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(4, tool.Count(MT_MSG_OBJECT_PICKED));

    tool.answers[MT_MSG_REJECT_PICK] = 1;
    Click(On(1));
    EXPECT_EQ(nullptr, value.node);
    EXPECT_EQ(4, tool.Count(MT_MSG_OBJECT_PICKED));
    app.WaitingEntityParam = nullptr;
    kglSetEntityLookupProc(nullptr);
}

// With the object snap on, a dragged point lands where the object under the cursor snaps it
// along the line of sight; the dragged object itself is never the one snapped onto.
TEST_F(View3DInputTest, PlacedObjectSnapsOntoTheObjectUnderTheCursor)
{
    kglLeaf* placed = AddLeaf(0, 0);
    Kernel(placed).snaps = true;
    Kernel(leaves[2]).snaps = true;
    Kernel(leaves[2]).snapPoint = {1.0, -0.1, 0.5, 1};
    world.GetSnap()->flags |= 0x20 | SNAP_SEGMENTS;
    app.pendingObject = placed;
    app.selection.Append(placed);
    app.pick.pickedPoint = {0, 0, 0, 1};
    Press(PixelOf({0, 0, 0}));
    MoveTo(On(2));
    ExpectNear({1.0, -0.1, 0.5}, {placed->matrix.m[12], placed->matrix.m[13], placed->matrix.m[14]});
    ASSERT_FALSE(Kernel(leaves[2]).snapLines.empty());
    EXPECT_TRUE(Kernel(placed).snapLines.empty());
    // The line runs along the view direction of the camera looking down z.
    const kglVector4 direction = Kernel(leaves[2]).snapLines.back().second;
    EXPECT_NEAR(0, direction.x, 1e-9);
    EXPECT_NEAR(0, direction.y, 1e-9);
    Release(On(2));
    app.selection.Clear();
}

// Alt going down or up while the cursor rests picks again around the last pick, with Alt's flags.
TEST_F(View3DInputTest, AltRedoesThePreHighlightWithoutAMove)
{
    SendMessageW(view->window, WM_MOUSEMOVE, 0, At(On(1).x, On(1).y));
    app.keys[VK_MENU] = true;
    const size_t before = app.highlights.size();
    SendMessageW(view->window, kViewMsgRepick, 0, 0);
    ASSERT_EQ(before + 1, app.highlights.size());
    EXPECT_EQ(15, app.highlights.back());
    EXPECT_EQ(On(1).x, app.pickCentre[0]);
    app.keys[VK_MENU] = false;
    app.keys[VK_LBUTTON] = true;
    SendMessageW(view->window, kViewMsgRepick, 0, 0);
    EXPECT_EQ(before + 1, app.highlights.size());
    app.keys[VK_LBUTTON] = false;
}

// With point snaps on, a dragged point near a candidate lands on it.
TEST_F(View3DInputTest, PlacedObjectSnapsToACandidatePoint)
{
    kglLeaf* placed = AddLeaf(0, 0);
    kglSnap& snap = *world.GetSnap();
    snap.flags |= SNAP_OBJECT_POINTS;
    snap.points.Append({0.5, 0.5, 2, 1});
    app.pendingObject = placed;
    app.pick.pickedPoint = {0, 0, 2, 1};
    Press(PixelOf({0, 0, 0}));
    MoveTo(PixelOf({0.53, 0.47, 0}));
    ExpectNear({0.5, 0.5, 2}, {placed->matrix.m[12], placed->matrix.m[13], placed->matrix.m[14]});
    EXPECT_TRUE(view->dragMarks.snappedAny);
    Release(PixelOf({0.53, 0.47, 0}));
}

// In a perspective view the hovered triad axis or lock sign is what a click takes as the plane.
TEST_F(View3DInputTest, TriadClicksChooseAndReleaseTheDragPlane)
{
    kglLeaf* perspective = AddCamera(kPerspectiveCamera, {0, -10, 0}, {0, 0, 1}, 2);
    Show(view, perspective);
    const auto hover = [&](wlPoint p) { SendMessageW(view->window, WM_MOUSEMOVE, 0, At(p.x, p.y)); };
    const wlPoint o = view->triadPixels[0], x = view->triadPixels[1];
    const wlPoint onX{(o.x + x.x) / 2, (o.y + x.y) / 2};
    hover(onX);
    EXPECT_EQ(0, view->triadHot);
    Click(onX);
    EXPECT_EQ(0, Data(perspective).workPlaneChoice);
    const wlPoint lock = Centre(view->triadRect);
    hover({lock.x, lock.y + 1});
    hover(lock);
    EXPECT_EQ(-2, view->triadHot);
    Click(lock);
    EXPECT_EQ(-1, Data(perspective).workPlaneChoice);
    // The move that follows a triad click is dropped.
    hover({320, 240});
    EXPECT_EQ(-2, view->triadHot);
    hover({320, 240});
    EXPECT_EQ(-1, view->triadHot);
}

// Without object selection a rubber band selects the edit tool's handles inside it.
TEST_F(View3DInputTest, BandSelectsTheEditToolsHandles)
{
    tool.handleLeaf = leaves[0];
    app.editTool = &tool;
    app.pick.objectSelection = 0;
    const wlPoint a = PixelOf({0.2, 0.8, 0}), b = PixelOf({0.8, 0.2, 0});
    Press(a);
    MoveTo(b);
    Release(b);
    EXPECT_EQ(1, tool.Count(MT_MSG_AREA_SELECT_BEGIN));
    EXPECT_EQ(1, tool.Count(MT_MSG_AREA_SELECT_END));
    EXPECT_EQ(3, tool.Count(MT_MSG_DESELECT_ALL_ITEMS));
    ASSERT_EQ(1u, app.picked.size());
    EXPECT_EQ(2, app.picked[0].index);
    EXPECT_EQ(5, app.picked[0].value);
    EXPECT_EQ(4, app.picked[0].op);
    EXPECT_EQ(0, app.picked[0].flags);
    EXPECT_TRUE(Selected().empty());
    app.editTool = nullptr;
}

}  // namespace

namespace {

// A point control window that counts the ends of its input; its input then stops waiting.
class PointControl final : public WndParam {
public:
    LRESULT DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (msg == WM_PARAM_INPUT_DONE) {
            ++inputsDone;
            param->inputActive = 0;
            GetToolInputHost().WaitingPointParam = nullptr;
            return 0;
        }
        return WndParam::DefProc(hwnd, msg, wParam, lParam);
    }
    int inputsDone = 0;
};

// A click while a point control waits gives it the grid point under the cursor: a single input
// ends at the release, or at the press with flag 0x40; a list input asks for its next point
// and stays when the tool has no more; the console line follows a list.
TEST_F(View3DInputTest, ClicksGivePointControlsTheirPoints)
{
    constexpr uint32_t kPressGives = 0x40;
    const struct {
        const char* name;
        uint32_t flags;
        bool list;
        intptr_t moreItems;
        int doneAtPress, doneAtRelease, indexAfter;
    } cases[] = {
        {"single", 0, false, 0, 0, 1, 0},
        {"single at press", kPressGives, false, 0, 1, 1, 0},
        {"list", 0, true, 1, 0, 0, 1},
        {"list ends", 0, true, 0, 0, 0, 0},
    };
    world.GetSnap()->flags |= SNAP_GRID;
    world.GetSnap()->currentLevel = 1;
    for (const auto& c : cases) {
        kglMTParameter point;
        kglVector4 single{5, 5, 5, 1};
        kglFastMesh<kglVector4> list;
        list.Append({5, 5, 5, 1});
        kglSetPointParam(point, 0, c.flags, &single);
        if (c.list) {
            point.isArray = 1;
            point.value = &list;
            point.listInputActive = 1;
        } else {
            point.inputActive = 1;
        }
        point.currentIndex = 0;
        PointControl control;
        control.tool = &tool;
        control.param = &point;
        control.paramIndex = 0;
        control.CreateChild(host.window);
        ASSERT_NE(control.window, nullptr);
        tool.answers[MT_MSG_INSERT_ITEM] = c.moreItems;
        app.WaitingPointParam = &control;
        app.consoleRefreshes = 0;
        Press(PixelOf({1.1, -0.9, 0}));
        EXPECT_EQ(control.inputsDone, c.doneAtPress) << c.name;
        Release(PixelOf({1.1, -0.9, 0}));
        EXPECT_EQ(control.inputsDone, c.doneAtRelease) << c.name;
        EXPECT_EQ(point.currentIndex, c.indexAfter) << c.name;
        EXPECT_EQ(app.consoleRefreshes, c.list ? 1 : 0) << c.name;  // the console numbers the next point
        const kglVector4 got = c.list ? list[0] : single;
        EXPECT_NEAR(got.x, 1, 1e-12) << c.name;
        EXPECT_NEAR(got.y, -1, 1e-12) << c.name;
        app.WaitingPointParam = nullptr;
        DestroyWindow(control.window);
    }
}

// A point input that ends links on: its linked parameter is emptied and asked again, at the
// press with flag 0x40, else at the release, which then starts no edit tool; -1 links nowhere.
TEST_F(View3DInputTest, AnEndedPointInputAsksItsLinkedParameterAgain)
{
    constexpr uint32_t kPressGives = 0x40;
    const struct {
        const char* name;
        uint32_t flags;
        int32_t linked;
        size_t pickedAtPress, pickedAtRelease;
    } cases[] = {
        {"at the release", 0, 2, 0, 1},
        {"at the press", kPressGives, 2, 1, 1},
        {"none at the release", 0, -1, 0, 0},
        {"none at the press", kPressGives, -1, 0, 0},
    };
    for (const auto& c : cases) {
        kglMTParameter point;
        kglVector4 value{5, 5, 5, 1};
        kglSetPointParam(point, 0, c.flags, &value);
        point.linkedParam = c.linked;
        point.inputActive = 1;
        PointControl control;
        control.tool = &tool;
        control.param = &point;
        control.paramIndex = 0;
        control.CreateChild(host.window);
        app.WaitingPointParam = &control;
        app.picked.clear();
        app.editToolStarts = 0;
        const wlPoint at = PixelOf({1.1, -0.9, 0});
        Press(at);
        EXPECT_EQ(app.picked.size(), c.pickedAtPress) << c.name;
        Release(at);
        EXPECT_EQ(control.inputsDone, 1) << c.name;
        ASSERT_EQ(app.picked.size(), c.pickedAtRelease) << c.name;
        if (c.pickedAtRelease) {
            EXPECT_EQ(app.picked[0].index, 2) << c.name;
            EXPECT_EQ(app.picked[0].value, -1) << c.name;
            EXPECT_EQ(app.picked[0].op, 0) << c.name;
            EXPECT_EQ(app.picked[0].flags, 1) << c.name;
        }
        if (c.linked != -1 && !(c.flags & kPressGives))
            EXPECT_EQ(app.editToolStarts, 0) << c.name;
        app.WaitingPointParam = nullptr;
        DestroyWindow(control.window);
    }
}

// An object taken at the press (flag 0x40) asks the parameter it links to again; taken without
// the flag, the click is only consumed.
TEST_F(View3DInputTest, AnObjectTakenAtThePressAsksItsLinkedParameterAgain)
{
    for (uint32_t flags : {0x40u, 0u}) {
        kglMTParameter object;
        kglSetObjectParam(object, 0, flags, nullptr);
        object.linkedParam = 0;
        WndParam control;
        control.tool = &tool;
        control.param = &object;
        control.paramIndex = 1;
        app.WaitingObjectParam = &control;
        app.picked.clear();
        Click(On(1));
        EXPECT_EQ(leaves[1], object.value);
        ASSERT_EQ(app.picked.size(), flags ? 1u : 0u) << flags;
        if (flags) {
            EXPECT_EQ(app.picked[0].index, 0);
            EXPECT_EQ(app.picked[0].value, -1);
            EXPECT_EQ(app.picked[0].flags, 1);
        }
        app.WaitingObjectParam = nullptr;
    }
}

// A drag of the grabbed selection starts the default tool at the grabbed object's origin; its
// point then follows the drag in the same gesture, snapped as the origin lands. The release
// commits the point and starts the edit tool (which ends the default tool); a point that ends
// its tool (flag 0x800) ends it at once and the tool from the history is forgotten.
TEST_F(View3DInputTest, TheDefaultToolFollowsTheDragThatStartedIt)
{
    constexpr uint32_t kEndsTool = 0x800;
    app.settings.dragAndTranslate = 1;
    const struct {
        const char* name;
        uint32_t flags;
        bool grid;
        int ended, forgotten, stillStarted;
    } cases[] = {
        {"move", 0, false, 0, 0, 1},
        {"move on the grid", 0, true, 0, 0, 1},
        {"ends its tool", kEndsTool, false, 1, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        world.GetSnap()->flags = c.grid ? SNAP_GRID : 0;
        world.GetSnap()->currentLevel = 1;
        app.SetCurrentNode(leaves[1], 0);
        kglMTParameter point;
        kglVector4 value{9, 9, 9, 1}, start;
        kglSetPointParam(point, 0, c.flags, &value);
        PointControl control;
        control.tool = &tool;
        control.param = &point;
        control.paramIndex = 1;
        control.CreateChild(host.window);
        // What the page does for the started tool: the point takes the drag's start and waits.
        app.onDefaultTool = [&] {
            start = value = app.pick.pickedPoint + app.pick.grabOffset;
            point.inputActive = 1;
            app.WaitingPointParam = &control;
        };
        app.toolsEnded = app.historyForgotten = app.editToolStarts = 0;
        tool.heard.clear();
        // From inside the leaf at (0, 0) by about (1.1, -0.9).
        const wlPoint from = On(1), to = PixelOf({1.0, -1.0, 0});
        Press(from);
        MoveTo({from.x + 2, from.y});
        EXPECT_EQ(app.defaultTools, 0) << c.name;
        MoveTo(to);
        ASSERT_EQ(app.defaultTools, 1) << c.name;
        EXPECT_EQ(app.WaitingPointParam, &control) << c.name;
        ExpectNear({0, 0, 0}, start);
        if (c.grid) {
            ExpectNear({1, -1, 0}, value);
        } else {
            EXPECT_NEAR(value.x, 1.1, 0.03) << c.name;
            EXPECT_NEAR(value.y, -0.9, 0.03) << c.name;
            EXPECT_NEAR(value.z, 0, 1e-9) << c.name;
        }
        EXPECT_EQ(1, tool.Count(MT_MSG_CHANGING)) << c.name;
        Release(to);
        EXPECT_EQ(1, tool.Count(MT_MSG_CHANGED)) << c.name;
        EXPECT_EQ(control.inputsDone, 1) << c.name;
        EXPECT_EQ(app.WaitingPointParam, nullptr) << c.name;
        EXPECT_EQ(app.toolsEnded, c.ended) << c.name;
        EXPECT_EQ(app.historyForgotten, c.forgotten) << c.name;
        EXPECT_EQ(app.editToolStarts, 1) << c.name;
        EXPECT_EQ(view->defaultToolStarted, c.stillStarted) << c.name;
        EXPECT_EQ(Selected(), std::vector<kglNode*>{leaves[1]}) << c.name;
        app.onDefaultTool = nullptr;
        app.defaultTools = 0;
        DestroyWindow(control.window);
    }
}

}  // namespace
