// The 3D view window under Wine: real messages to real windows, pixels read back from the
// view's own DC, the desktop's answers (keys, cursor, screen, popup menus) given by the test.
#include "UI/testing/wine_gtest.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <map>
#include <memory>
#include <vector>

#include "KGL_Lorix/kglLorix.h"
#include "UI/Views/ToolInputHost.h"
#include "UI/Views/WndParam.h"
#include "UI/Views/ViewHost.h"
#include "UI/Views/WndView3D.h"
#include "UI/Views/tests/View3DTestFixture.h"
#include "UI/Views/tests/ViewsTestSupport.h"
#include "core/kglFileHelpers.h"
#include "core/kglFolders.h"
#include "kits/img/kglImage.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/draw/kglSnap.h"
#include "scene/history/kglModelingTool.h"
#include "scene/kglCameraData.h"
#include "scene/kglGroup.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglWorld.h"
#include "scene/testing/kglTestLeafKinds.h"

namespace {

using namespace view3dtest;

// The edit tool: it keeps the key messages.
class KeyTool final : public kglModelingTool {
public:
    // Stores the two parameters of each message numbered 103, in arrival order, and answers 0 to
    // every message, so the key test can compare the exact pairs the view passed on.
    intptr_t MessageProc(uint32_t message, intptr_t a, intptr_t b) override
    {
        if (message == 103)
            keys.push_back({a, b});
        return 0;
    }
    // Release does nothing: both tools here are locals of their test, which owns their lifetime.
    void Release() override {}
    // One pair of message parameters per recorded message, oldest first.
    std::vector<std::pair<intptr_t, intptr_t>> keys;
};

// The tool the scene draws: its feedback is the segment from (-1, 0, 0) to (1, 0, 0).
class SegmentTool final : public kglModelingTool {
public:
    // Only MT_MSG_DRAW draws anything: a white two-vertex line through the current kglLorix,
    // answered with 1. Every other message gets 0. With [-2, 2] across 640 pixels, the ends land
    // at columns 160 and 480 of row 240.
    intptr_t MessageProc(uint32_t message, intptr_t, intptr_t) override
    {
        if (message != MT_MSG_DRAW)
            return 0;
        kglLorix& d = *kglGetLorix();
        d.VertexColor3(1, 1, 1);
        d.BeginPrimitive(kglLX_Lines, 2);
        d.AddVertex3(-1, 0, 0);
        d.AddVertex3(1, 0, 0);
        d.EndPrimitive();
        return 1;
    }
    void Release() override {}
};

// Pins the window's registration: its class name, the exact style word with only WS_VISIBLE masked
// off, the static-edge bit among the extended styles, the class style, and that the fixture's view
// is the one the app reports active. Masking WS_VISIBLE lets the check hold whether or not the
// window is shown.
TEST_F(View3DTest, ClassAndStyles)
{
    WCHAR name[32];
    GetClassNameW(view->window, name, 32);
    EXPECT_EQ("View3D", wlTestNarrow(name));
    EXPECT_EQ(0x46010000u, GetWindowLongW(view->window, GWL_STYLE) & ~WS_VISIBLE);
    EXPECT_EQ(DWORD(WS_EX_STATICEDGE), GetWindowLongW(view->window, GWL_EXSTYLE) & WS_EX_STATICEDGE);
    EXPECT_EQ(43u, GetClassLongW(view->window, GCL_STYLE));
    EXPECT_EQ(view, app.ActiveView());
}

// With no camera shown, the view paints dark grey with white text. The scan requires white pixels
// inside a band 24 rows high and 400 columns wide around the centre (320, 240), and none outside
// it.
TEST_F(View3DTest, EmptyViewShowsItsTextCentredOnDarkGrey)
{
    Repaint(view);
    EXPECT_EQ(RGB(64, 64, 64), Pixel(view, 2, 2));
    EXPECT_EQ(RGB(64, 64, 64), Pixel(view, 320, 100));
    int white = 0, whiteOffCentre = 0;
    // Sampling every second row and column reads 76,800 of the 307,200 pixels. A white pixel at
    // (330, 244) counts as centred; one at (100, 240) or (320, 260) counts as off-centre.
    for (int y = 0; y < 480; y += 2)
        for (int x = 0; x < 640; x += 2)
            if (Pixel(view, x, y) == RGB(255, 255, 255))
                (std::abs(y - 240) < 12 && std::abs(x - 320) < 200 ? white : whiteOffCentre)++;
    EXPECT_GT(white, 0);
    EXPECT_EQ(0, whiteOffCentre);
}

// The drawn scene must show the tool's segment on its row. Then a right drag in the first view
// must keep a second view of the same camera from repainting until the release.
TEST_F(View3DTest, SceneIsDrawnAlongTheGeometryAndOtherViewsWaitForADrag)
{
    kglLeaf* camera = AddCamera(kParallelCamera, {0, 0, 10}, {0, 1, 0}, 10);
    SegmentTool segment;
    app.activeTool = &segment;
    world.drawState.backgroundColor = {0.2, 0.4, 0.6, 1};
    Show(view, camera);
    // The stand-in camera shows [-2, 2] across the client: the segment runs along row 240.
    for (int x : {200, 240, 300, 400}) {
        // At each sampled column, row 240 must differ from row 260, and row 260 must match (320,
        // 300), the background away from the segment. Together these put the segment on row 240
        // and leave row 260 empty.
        EXPECT_NE(Pixel(view, x, 240), Pixel(view, x, 260)) << x;
        EXPECT_EQ(Pixel(view, 320, 300), Pixel(view, x, 260)) << x;
    }

    WndView3D* second = AddView(300, 200, 700);
    Show(second, camera);
    // before holds this view's ordinary rendering, the value the last check expects once the
    // held-back repaint has run.
    const COLORREF before = Pixel(second, 150, 100);
    // app.keys answers the view's key-state queries, so the button must read as held before the
    // press and the 40-pixel move that start the drag.
    app.keys[VK_RBUTTON] = true;
    PointAt(view, 320, 240);
    SendMessageW(view->window, WM_RBUTTONDOWN, MK_RBUTTON, At(320, 240));
    PointAt(view, 360, 240);
    SendMessageW(view->window, WM_MOUSEMOVE, MK_RBUTTON, At(360, 240));
    EXPECT_EQ(view->window, app.navigatingView);
    const RECT marker = {0, 0, 300, 200};
    // White is painted straight into the second view's DC. A redraw of the scene would overwrite
    // it, so a white pixel after Repaint shows the paint was held back during the drag.
    FillRect(second->hdc, &marker, HBRUSH(GetStockObject(WHITE_BRUSH)));
    Repaint(second);
    EXPECT_EQ(RGB(255, 255, 255), Pixel(second, 150, 100));
    // The button is released in app.keys before WM_RBUTTONUP, so the view reads it as up when the
    // release arrives and the drag ends.
    app.keys[VK_RBUTTON] = false;
    SendMessageW(view->window, WM_RBUTTONUP, 0, At(360, 240));
    EXPECT_EQ(nullptr, app.navigatingView);
    UpdateWindow(second->window);  // the end of the drag invalidated the other view of the camera
    EXPECT_EQ(before, Pixel(second, 150, 100));
}

TEST_F(View3DTest, TitleFollowsTheEnvironmentImage)
{
    kglLeaf* camera = AddCamera(kPerspectiveCamera, {0, -10, 0}, {0, 0, 1}, 2);
    camera->name = u"Cam";
    Data(camera).environmentPath = u"C:\\img\\studio.hdr.jpg";
    // The title is read only after a WM_NCPAINT, which is when these checks expect it to reflect
    // the camera's current data. The window text is narrowed for comparison.
    const auto title = [&] {
        SendMessageW(view->window, WM_NCPAINT, 1, 0);
        WCHAR text[64];
        GetWindowTextW(view->window, text, 64);
        return wlTestNarrow(text);
    };
    view->camera = camera;
    // Render mode 3 with a path but no texture gives the file name with only its last extension
    // dropped, 'studio.hdr.jpg' → 'studio.hdr', wrapped in asterisks.
    Kernel(camera).renderMode = 3;
    EXPECT_EQ("Cam - *studio.hdr*", title());
    // Any non-null handle counts as loaded and removes the asterisks. It is set back to null at
    // the end because handle 1 is no texture kglLorix created.
    Data(camera).environmentTexture = reinterpret_cast<kglLX_Texture>(1);
    EXPECT_EQ("Cam - studio.hdr", title());
    // Mode 0 drops the environment part entirely, leaving just the camera's name.
    Kernel(camera).renderMode = 0;
    EXPECT_EQ("Cam", title());
    Data(camera).environmentTexture = nullptr;
}

TEST_F(View3DTest, InputStateReadsTheKeys)
{
    // Each case sets only its listed keys and expects the whole state word. The first two cases
    // fix only the union of two keys' bits, and Z with Y together give 3 << 28.
    struct Case {
        std::vector<int> keys;
        uint32_t state;
    } cases[] = {{{VK_LBUTTON, VK_SHIFT}, 0x5u},
                 {{VK_RBUTTON, VK_CONTROL}, 0xAu},
                 {{VK_MENU}, 1u << 27},
                 {{'X'}, 1u << 30},
                 {{'E'}, 1u << 31},
                 {{'Z', 'Y'}, 3u << 28}};
    for (const Case& c : cases) {
        // Cleared per case so keys held in the previous case add no bits.
        app.keys.clear();
        for (int k : c.keys)
            app.keys[k] = true;
        EXPECT_EQ(c.state, view->GetInputState());
    }
}

// For a 640 × 480 view with a parallel camera above the origin, the mode bar is the top-right 186
// × 26 strip. Its seven buttons are 20 pixels square on a 24-pixel pitch, with a 12-pixel gap
// between the fourth and fifth.
TEST_F(View3DTest, ToolbarLayoutAndTriadOfAParallelTopView)
{
    Show(view, AddCamera(kParallelCamera, {0, 0, 10}, {0, 1, 0}, 10));
    EXPECT_EQ((wlRect{454, 0, 640, 26}), view->modeBarRect);
    const wlRect row[7] = {{464, 2, 484, 22}, {488, 2, 508, 22}, {512, 2, 532, 22}, {536, 2, 556, 22},
                           {568, 2, 588, 22}, {592, 2, 612, 22}, {616, 2, 636, 22}};
    for (int b = 0; b < 7; ++b)
        EXPECT_EQ(row[b], view->toolbar.buttonRect[b]) << b;
    // Buttons 15 and 14 stack down the right edge at x = 616, and 17 is 18 pixels square. Button
    // 13 sits at x = 716, past the 640-pixel client, where the collapsed-column test finds it
    // cannot be pressed.
    EXPECT_EQ((wlRect{616, 32, 636, 52}), view->toolbar.buttonRect[15]);
    EXPECT_EQ((wlRect{616, 56, 636, 76}), view->toolbar.buttonRect[14]);
    EXPECT_EQ((wlRect{618, 78, 636, 96}), view->toolbar.buttonRect[17]);
    EXPECT_EQ((wlRect{716, 102, 736, 122}), view->toolbar.buttonRect[13]);

    // The triad fills the bottom-left 60 × 60 square, with its origin at (30, 450) and the x axis
    // ending 20 pixels to the right at (50, 450).
    EXPECT_EQ(2, view->triadAxis);
    EXPECT_EQ((wlRect{0, 420, 60, 480}), view->triadInnerRect);
    EXPECT_EQ((wlRect{55, 413, 66, 425}), view->triadRect);
    EXPECT_EQ((wlPoint{30, 450}), view->triadPixels[0]);
    EXPECT_EQ((wlPoint{50, 450}), view->triadPixels[1]);
    // The x axis is drawn red from the origin to its end.
    const COLORREF x = Pixel(view, 40, 450);
    // (40, 450) is halfway along the x axis, so it must be strongly red with little green.
    EXPECT_GT(GetRValue(x), 200);
    EXPECT_LT(GetGValue(x), 60);
}

TEST_F(View3DTest, EnvironmentMenuListsTheImagesAndAFailedReadLeavesNoTexture)
{
    // The environment maps sit two folders above the program's.
    const char* tmp = std::getenv("ORDALIS_TEST_TMP");
    // ORDALIS_TEST_TMP, falling back to /tmp, holds a scratch tree. With the program path set to
    // root/bin/x64/…, two folders up is root, so the maps go in root/EnvMaps.
    const std::string root = std::string(tmp ? tmp : "/tmp") + "/views_env_menu";
    const std::string dir = root + "/EnvMaps/";
    // The environment is global. The saved copy is set back at the end so later code sees the
    // original program path.
    const kglEnvironment saved = kglGetEnvironment();
    kglEnvironment environment = saved;
    environment.programPath = kglUtf8ToUtf16(root + "/bin/x64/Ordalis.exe").c_str();
    kglSetEnvironment(environment);
    ASSERT_TRUE(kglCreateFolders(kglUtf8ToUtf16(dir).c_str(), false));
    kglImage image;
    // One 80 × 40 RGB image is written under three names. a.JPG holds BMP data under a JPG name
    // and is not among the listed items checked below.
    ASSERT_EQ(image.Set(80, 40, kglImage_RGB), 1);
    for (const char* name : {"bad.bmp", "good.bmp", "a.JPG"})
        ASSERT_TRUE(kglImageWriteBMP(image, (dir + name).c_str()));

    kglLeaf* camera = AddCamera(kPerspectiveCamera, {0, -10, 0}, {0, 0, 1}, 2);
    camera->name = u"Cam";
    Show(view, camera);
    // On a right press, mode-bar button 3 opens the environment menu; every choose() clicks its
    // centre.
    const wlPoint env = Centre(view->toolbar.buttonRect[3]);
    // The app answers the popup with menuChoice, where 0 means no item. After the choice, render
    // mode 3 is set so the title shows the environment part, and the narrowed title is returned.
    const auto choose = [&](UINT item) {
        app.menuChoice = item;
        SendMessageW(view->window, WM_RBUTTONDOWN, MK_RBUTTON, At(env.x, env.y));
        SendMessageW(view->window, WM_RBUTTONUP, 0, At(env.x, env.y));
        Kernel(camera).renderMode = 3;  // the stand-in camera keeps no display mode of its own
        SendMessageW(view->window, WM_NCPAINT, 1, 0);
        WCHAR text[64];
        GetWindowTextW(view->window, text, 64);
        return wlTestNarrow(text);
    };
    // With no choice and no path, the title is just the name. Item ids 1 and 2 are bad.bmp and
    // good.bmp, as the choices below show, and 1000 is the folder entry.
    EXPECT_EQ("Cam", choose(0));
    ASSERT_EQ(4u, app.menuItems.size());  // the two images, a separator and the folder
    EXPECT_EQ(1u, app.menuItems[0]);
    EXPECT_EQ(2u, app.menuItems[1]);
    EXPECT_EQ(1000u, app.menuItems[3]);

    // Damaged after its thumbnail was made: listed from the thumbnail, unreadable when chosen.
    std::ofstream(dir + "bad.bmp") << "damaged since the scan";
    // The dotted name .bad.bmp is the thumbnail the listing reads. It stays a valid image while
    // bad.bmp itself now holds plain text.
    kglImage thumbnail;
    ASSERT_EQ(thumbnail.Set(64, 32, kglImage_RGB), 1);
    ASSERT_TRUE(kglImageWriteBMP(thumbnail, (dir + ".bad.bmp").c_str()));
    // Choosing item 1 stores its path, but reading bad.bmp fails, so the texture stays null and
    // the title keeps its asterisks.
    EXPECT_EQ("Cam - *bad*", choose(1));
    EXPECT_EQ(nullptr, Data(camera).environmentTexture);
    // Item 2 loads good.bmp: a texture is set and the asterisks are gone.
    EXPECT_EQ("Cam - good", choose(2));
    EXPECT_NE(nullptr, Data(camera).environmentTexture);
    const std::u16string path = Data(camera).environmentPath.GetBuffer();
    // The stored path uses backslashes, with one at index 2. It ends in '\good.bmp', whose 9
    // characters put that match at size() − 9.
    EXPECT_EQ(u'\\', path[2]);
    EXPECT_EQ(path.size() - 9, path.rfind(u"\\good.bmp"));
    // The texture the choice created is deleted and the field cleared before the saved environment
    // is restored.
    lorix.DeleteTexture(Data(camera).environmentTexture);
    Data(camera).environmentTexture = nullptr;
    kglSetEnvironment(saved);
}

// With an object pending placement and the reference at (1, 1, 0), the repaint adds red along row
// 240 and green near column 480. (400, 240) lies between the origin's column 320 and column 480;
// row 180 lies between rows 240 and 120.
TEST_F(View3DTest, PlacedObjectShowsItsOffsetFromTheReference)
{
    kglLeaf* camera = AddCamera(kParallelCamera, {0, 0, 10}, {0, 1, 0}, 10);
    world.drawState.backgroundColor = {0, 0, 0, 1};
    Show(view, camera);
    // Black here before placement starts shows that the red checked below comes from the placement
    // drawing.
    EXPECT_EQ(RGB(0, 0, 0), Pixel(view, 360, 240));
    app.pendingObject = camera;  // only its presence is read
    app.PointInputReference = {1, 1, 0};
    Repaint(view);
    // The stand-in camera shows [-2, 2]: (1, 0) is pixel (480, 240), (1, 1) pixel (480, 120).
    EXPECT_EQ(RGB(255, 0, 0), Pixel(view, 400, 240));
    int green = 0;  // the vertical line may fall on either column beside x = 480
    for (int x = 478; x <= 482; ++x)
        green += Pixel(view, x, 180) == RGB(0, 255, 0);
    EXPECT_GT(green, 0);
    app.pendingObject = nullptr;
}

// The candidates a waiting point input may snap to, drawn in the world's snap colour while a
// point control waits or an object is being placed, and only with point snapping on.
TEST_F(View3DTest, AwaitedPointShowsTheSnapCandidates)
{
    // Each case sets the waiting point input, the object being placed and the snap flags,
    // repaints, and checks the snap point's pixel. SNAP_GRID alone, or nothing awaited, must not
    // draw it in the snap colour.
    kglLeaf* camera = AddCamera(kParallelCamera, {0, 0, 10}, {0, 1, 0}, 10);
    world.drawState.backgroundColor = {0, 0, 0, 1};
    world.snap.points.Append({-1, 1, 0, 1});  // pixel (160, 120) of the stand-in camera's [-2, 2]
    const COLORREF snapColour = RGB(0x26, 0x2D, 0x5D);
    WndParam waiting;
    struct Case {
        const char* name;
        WndParam* point;
        kglNode* placing;
        int32_t snapFlags;
        bool shown;
    } cases[] = {
        {"point awaited", &waiting, nullptr, SNAP_OBJECT_POINTS, true},
        {"object placed", nullptr, camera, SNAP_OBJECT_POINTS | SNAP_GRID, true},
        {"point snapping off", &waiting, nullptr, SNAP_GRID, false},
        {"nothing awaited", nullptr, nullptr, SNAP_OBJECT_POINTS, false},
    };
    for (const Case& c : cases) {
        app.WaitingPointParam = c.point;
        app.pendingObject = c.placing;
        world.snap.flags = c.snapFlags;
        // Show repaints per case, so each result comes from that case's own state.
        Show(view, camera);
        EXPECT_EQ(c.shown, Pixel(view, 160, 120) == snapColour) << c.name;
        // (170, 120), ten pixels right of the point, is black in every case, so the candidate's
        // mark does not reach it.
        EXPECT_EQ(RGB(0, 0, 0), Pixel(view, 170, 120)) << c.name;
    }
    // Both go back to null; waiting is a local about to be destroyed.
    app.WaitingPointParam = nullptr;
    app.pendingObject = nullptr;
}

// A camera drag marks the world: its flag, the display mode taken at the start as the mode in
// use and the saved one, and no swap time kept back; the release puts the saved mode back.
TEST_F(View3DTest, ACameraDragMarksTheWorldUntilItsRelease)
{
    // Left at the fixture's value, a right press moves the cursor to (800, 400), as the no-limit
    // test shows. A value of 0 keeps the cursor where the test put it.
    app.settings.mouseNoLimit = 0;
    kglLeaf* camera = AddCamera(kParallelCamera, {0, 0, 10}, {0, 1, 0}, 10);
    Kernel(camera).renderMode = 1;
    Show(view, camera);
    kglDisplayState& state = world.drawState;
    // A non-zero reserve makes the zero checked after the press show that the press reset it.
    state.reserve = 99;
    app.keys[VK_RBUTTON] = true;
    PointAt(view, 100, 100);
    SendMessageW(view->window, WM_RBUTTONDOWN, MK_RBUTTON, At(100, 100));
    // The press alone starts the camera drag. The world's navigating flag is raised, and mode 1 is
    // copied into both the in-use and the saved display mode.
    EXPECT_EQ(1, state.navigating);
    EXPECT_EQ(1, state.navigationDisplayMode);
    EXPECT_EQ(1, state.savedDisplayMode);
    EXPECT_EQ(0u, state.reserve);
    // The in-use mode is changed during the drag and reads 1 again after the release. This shows
    // the release copies savedDisplayMode back instead of keeping the current value.
    state.navigationDisplayMode = 0;  // lowered while the camera moves
    app.keys[VK_RBUTTON] = false;
    SendMessageW(view->window, WM_RBUTTONUP, 0, At(100, 100));
    EXPECT_EQ(0, state.navigating);
    EXPECT_EQ(1, state.navigationDisplayMode);
}

TEST_F(View3DTest, DemoRotationShowsTheFrameRateInTheCorner)
{
    Show(view, AddCamera(kParallelCamera, {0, 0, 10}, {0, 1, 0}, 10));
    // Counts strongly red pixels in the strip x 70–199, y 466–479: 1,820 pixels along the bottom
    // edge, right of the 60-pixel triad.
    const auto redPixels = [&] {
        int n = 0;
        for (int y = 466; y < 480; ++y)
            for (int x = 70; x < 200; ++x) {
                const COLORREF c = Pixel(view, x, y);
                n += GetRValue(c) > 150 && GetGValue(c) < 60;
            }
        return n;
    };
    EXPECT_EQ(0, redPixels());
    // Marking this window as the demo view with demoPainting on makes the repaint draw the frame
    // rate in that strip.
    app.demoView = view->window;
    app.demoPainting = 1;
    Repaint(view);
    EXPECT_GT(redPixels(), 0);
}

TEST_F(View3DTest, CollapsedColumnButtonCannotBePressedAndExpandOpensIt)
{
    Show(view, AddCamera(kPerspectiveCamera, {0, -10, 0}, {0, 0, 1}, 2));
    // (726, 112) is the centre of button 13 while the column is collapsed, outside the 640-pixel
    // client, so the click must send no command to the frame.
    SendMessageW(view->window, WM_LBUTTONDOWN, MK_LBUTTON, At(726, 112));
    SendMessageW(view->window, WM_LBUTTONUP, 0, At(726, 112));
    EXPECT_TRUE(app.frame.commands.empty());
    const wlPoint expand = Centre(view->toolbar.buttonRect[kViewToolbarExpand]);
    SendMessageW(view->window, WM_LBUTTONDOWN, MK_LBUTTON, At(expand.x, expand.y));
    SendMessageW(view->window, WM_LBUTTONUP, 0, At(expand.x, expand.y));
    // UpdateWindow flushes any pending repaint. After it, button 13 has moved into the client at x
    // = 616, with button 12 below it.
    UpdateWindow(view->window);
    EXPECT_EQ((wlRect{616, 102, 636, 122}), view->toolbar.buttonRect[13]);
    EXPECT_EQ((wlRect{616, 126, 636, 146}), view->toolbar.buttonRect[12]);
    const wlPoint edit = Centre(view->toolbar.buttonRect[12]);
    // Only the press is sent, yet the command is already recorded, so this button acts on button
    // down.
    SendMessageW(view->window, WM_LBUTTONDOWN, MK_LBUTTON, At(edit.x, edit.y));
    ASSERT_EQ(1u, app.frame.commands.size());
    EXPECT_EQ(WPARAM(kViewCmdEditCamera), app.frame.commands[0].first);
}

// The cursor resting on a toolbar button until the timer fires shows the button's text under
// it; a cursor that moved on shows nothing, and a press hides the tip.
TEST_F(View3DTest, ARestingCursorShowsTheToolbarButtonsTip)
{
    Show(view, AddCamera(kParallelCamera, {0, 0, 10}, {0, 1, 0}, 10));
    // The tip is a plain STATIC popup the test creates. The checks below read back the text,
    // position and visibility the view gives it.
    app.tooltip =
        CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, wlTestModule(), nullptr);
    const auto tip = [&] {
        WCHAR text[32] = {};
        GetWindowTextW(app.tooltip, text, 32);
        return wlTestNarrow(text);
    };
    const wlPoint shaded = Centre(view->toolbar.buttonRect[1]);
    PointAt(view, shaded.x, shaded.y);
    // The move over button 1 makes it the hot button. WM_TIMER with id 1 is then sent directly
    // instead of waiting for the timer.
    SendMessageW(view->window, WM_MOUSEMOVE, 0, At(shaded.x, shaded.y));
    ASSERT_EQ(view->toolbar.hotButton, 1);
    SendMessageW(view->window, WM_TIMER, 1, 0);
    EXPECT_EQ(tip(), "Shaded");
    RECT at;
    GetWindowRect(app.tooltip, &at);
    // The tip is placed at the cursor's x, 20 pixels below it, and the view now drops the next two
    // mouse moves.
    EXPECT_EQ(at.left, app.cursor.x);
    EXPECT_EQ(at.top, app.cursor.y + 20);
    EXPECT_EQ(view->ignoreMoves, 2);

    // The text is cleared so only a fresh tip can refill it, and a one-pixel move is enough to
    // count as moved on.
    SetWindowTextW(app.tooltip, L"");
    PointAt(view, shaded.x + 1, shaded.y);
    SendMessageW(view->window, WM_TIMER, 1, 0);
    EXPECT_EQ(tip(), "");

    // The two moves the tip causes are dropped; the third leaves the toolbar.
    PointAt(view, 100, 300);
    // Exactly three moves are needed: after only two, both dropped, the hot button would still
    // read 1.
    for (int i = 0; i < 3; ++i)
        SendMessageW(view->window, WM_MOUSEMOVE, 0, At(100, 300));
    EXPECT_EQ(view->toolbar.hotButton, -1);
    // The tip is shown by hand so the check proves that a client click hides it.
    ShowWindow(app.tooltip, SW_SHOWNA);
    SendMessageW(view->window, WM_LBUTTONDOWN, MK_LBUTTON, At(100, 300));
    SendMessageW(view->window, WM_LBUTTONUP, 0, At(100, 300));
    EXPECT_FALSE(IsWindowVisible(app.tooltip));
    // The window is destroyed and the pointer cleared so the app keeps no dead handle.
    DestroyWindow(app.tooltip);
    app.tooltip = nullptr;
}

TEST_F(View3DTest, ToolbarButtonsSwitchTheDisplayModeAndOpenMenus)
{
    // The second camera is added so the camera menu has two entries, ids 12000 and 12001.
    kglLeaf* camera = AddCamera(kParallelCamera, {0, 0, 10}, {0, 1, 0}, 10);
    AddCamera(kPerspectiveCamera, {0, -10, 0}, {0, 0, 1}, 2);
    camera->name = u"Top";
    Show(view, camera);
    const wlPoint shaded = Centre(view->toolbar.buttonRect[1]);
    // The kernel's log is cleared after Show, so only messages caused by the click are searched.
    Kernel(camera).messages.clear();
    SendMessageW(view->window, WM_LBUTTONDOWN, MK_LBUTTON, At(shaded.x, shaded.y));
    SendMessageW(view->window, WM_LBUTTONUP, 0, At(shaded.x, shaded.y));
    const std::vector<uint32_t>& sent = Kernel(camera).messages;
    EXPECT_NE(sent.end(), std::find(sent.begin(), sent.end(), uint32_t(LK_MSG_SET_DISPLAY_MODE)));
    // The click also records 22 in app.records, and the title stays the camera's name.
    EXPECT_EQ(std::vector<int>{22}, app.records);
    WCHAR text[32];
    GetWindowTextW(view->window, text, 32);
    EXPECT_EQ("Top", wlTestNarrow(text));

    // Held for half a second, the zebra button opens its menu.
    const wlPoint zebra = Centre(view->toolbar.buttonRect[2]);
    POINT onZebra = {zebra.x, zebra.y};
    ClientToScreen(view->window, &onZebra);
    SetCursorPos(onZebra.x, onZebra.y);  // the moves Windows makes meanwhile stay on the button
    SendMessageW(view->window, WM_LBUTTONDOWN, MK_LBUTTON, At(zebra.x, zebra.y));
    // Waits up to 2000 ms in 50 ms slices, pumping messages with wlTestDrain, until the
    // half-second hold opens a menu; app.menus counts menus opened.
    const DWORD start = GetTickCount();
    while (!app.menus && GetTickCount() - start < 2000) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        wlTestDrain();
    }
    EXPECT_EQ(1, app.menus);
    // The zebra menu offers items 1 and 2.
    EXPECT_EQ((std::vector<UINT>{1, 2}), app.menuItems);

    // The label opens the camera menu; a choice shows that camera, none changes nothing.
    const wlPoint label = Centre(view->toolbar.buttonRect[kViewToolbarLabel]);
    // menuChoice is not set in this test, so the menu closes unanswered: the camera stays and the
    // view no longer holds capture.
    SendMessageW(view->window, WM_LBUTTONDOWN, MK_LBUTTON, At(label.x, label.y));
    EXPECT_EQ((std::vector<UINT>{12000, 12001}), app.menuItems);
    EXPECT_EQ(camera, view->camera);
    EXPECT_NE(view->window, GetCapture());
    app.menuChoice = 12001;
    // Answering with 12001, the second entry, switches the view to app.cameras[1], the perspective
    // camera added second.
    SendMessageW(view->window, WM_LBUTTONDOWN, MK_LBUTTON, At(label.x, label.y));
    EXPECT_EQ(app.cameras[1], view->camera);
}

TEST_F(View3DTest, ParallelNavigationWithTheMouse)
{
    app.settings.mouseNoLimit = 0;
    WndView3D* compact = AddView(200, 100, 700);
    kglLeaf* camera = AddCamera(kParallelCamera, {0, 0, 10}, {0, 1, 0}, 10);
    Show(compact, camera);
    kglCameraData& d = Data(camera);
    // A 40-pixel drag to the right, from the compact view's centre at zoom 10, pans eye and target
    // together by −4 in x; z is unchanged.
    RightDrag(compact, 100, 50, 40, 0);
    ExpectNear({-4, 0, 10}, d.eye);
    ExpectNear({-4, 0, 0}, d.target);
    // Shift with a vertical drag zooms: 100 pixels down doubles zoom from 10 to 20, and 100 up
    // halves it to 5.
    RightDrag(compact, 100, 50, 0, 100, {VK_SHIFT});
    EXPECT_DOUBLE_EQ(20, d.zoom);
    d.zoom = 10;
    RightDrag(compact, 100, 50, 0, -100, {VK_SHIFT});
    EXPECT_DOUBLE_EQ(5, d.zoom);
    // The camera is reset to defaults with eye (0, 0, 10) and zoom 10, and the frame's log is
    // cleared.
    d = kglCameraData();
    d.eye = {0, 0, 10};
    d.zoom = 10;
    app.frame.commands.clear();
    // A 3-pixel drag does not move the camera. It reaches the frame as kViewCmdRightClick instead.
    RightDrag(compact, 100, 50, 3, 0);
    ExpectNear({0, 0, 10}, d.eye);
    ASSERT_EQ(1u, app.frame.commands.size());
    EXPECT_EQ(WPARAM(kViewCmdRightClick), app.frame.commands[0].first);

    struct WheelCase {
        int x, delta, reverse;
        double zoom, eyeX;
    } wheels[] = {{100, 120, 0, 11, 0}, {100, -240, 0, 4.5, 0}, {100, -120, 1, 11, 0}, {150, 120, 0, 11, -0.5},
                  {100, 0, 0, 10, 0}};
    // Each row resets eye, target and zoom, then sends one wheel message. 120 at the centre gives
    // zoom 11, −240 gives 4.5, and a reversed −120 acts like +120. 120 at x = 150, 50 pixels right
    // of centre, also shifts eye and target to x = −0.5, and a zero delta changes nothing.
    for (const WheelCase& w : wheels) {
        d.eye = {0, 0, 10};
        d.target = {0, 0, 0};
        d.zoom = 10;
        app.settings.reverseMouseWheel = w.reverse;
        Wheel(compact, w.x, 50, w.delta);
        EXPECT_NEAR(w.zoom, d.zoom, 1e-12) << w.delta;
        EXPECT_NEAR(w.eyeX, d.eye.x, 1e-12) << w.x;
        EXPECT_NEAR(w.eyeX, d.target.x, 1e-12) << w.x;
    }
}

TEST_F(View3DTest, PerspectiveNavigationWithTheMouse)
{
    app.settings.mouseNoLimit = 0;
    WndView3D* compact = AddView(200, 100, 700);
    kglLeaf* camera = AddCamera(kPerspectiveCamera, {0, 0, 10}, {0, 1, 0}, 2);
    Show(compact, camera);
    kglCameraData& d = Data(camera);
    // One 120 wheel step moves the eye from z = 10 to 11.
    Wheel(compact, 100, 50, 120);
    ExpectNear({0, 0, 11}, d.eye);
    d.eye = {0, 0, 10};
    // Shift with 100 pixels down doubles the eye's distance, z 10 → 20.
    RightDrag(compact, 100, 50, 0, 100, {VK_SHIFT});
    ExpectNear({0, 0, 20}, d.eye);
    d.eye = {0, -10, 0};
    d.up = {0, 0, 1};
    // A 1600-pixel horizontal drag swings the eye from (0, −10, 0) to (0, 10, 0), half a turn
    // about the up axis z, which stays (0, 0, 1).
    RightDrag(compact, 10, 50, 1600, 0);
    ExpectNear({0, 10, 0}, d.eye);
    ExpectNear({0, 0, 1}, d.up);
    // A zoom box of 8 x 8 pixels does nothing.
    const kglCameraData before = d;
    // Alt with a drag draws a zoom box. At 8 × 8 pixels it is rejected, so the camera keeps its
    // values and zoomBoxOn is 0 after the release.
    RightDrag(compact, 50, 40, 8, 8, {VK_MENU});
    ExpectNear(before.eye, d.eye);
    ExpectNear(before.target, d.target);
    EXPECT_EQ(0, compact->zoomBoxOn);
}

// At the fixture's default mouseNoLimit, a right press moves the cursor to (800, 400), and the
// release puts it back where the press happened.
TEST_F(View3DTest, MouseNoLimitHidesAndRecentresTheCursor)
{
    kglLeaf* camera = AddCamera(kParallelCamera, {0, 0, 10}, {0, 1, 0}, 10);
    Show(view, camera);
    app.keys[VK_RBUTTON] = true;
    PointAt(view, 100, 100);
    const POINT start = app.cursor;
    SendMessageW(view->window, WM_RBUTTONDOWN, MK_RBUTTON, At(100, 100));
    EXPECT_EQ(800, app.cursor.x);
    EXPECT_EQ(400, app.cursor.y);
    app.keys[VK_RBUTTON] = false;
    SendMessageW(view->window, WM_RBUTTONUP, 0, At(100, 100));
    EXPECT_EQ(start.x, app.cursor.x);
    EXPECT_EQ(start.y, app.cursor.y);
}

TEST_F(View3DTest, Navigate6DMovesTheCamera)
{
    kglLeaf* parallel = AddCamera(kParallelCamera, {0, 0, 10}, {0, 1, 0}, 10);
    Show(view, parallel);
    // For a parallel camera at zoom 10, a unit move along x shifts eye and target by −10 in x, and
    // the app counts one modification.
    view->Navigate6D({1, 0, 0}, {0, 0, 0});
    ExpectNear({-10, 0, 10}, Data(parallel).eye);
    ExpectNear({-10, 0, 0}, Data(parallel).target);
    EXPECT_EQ(1, app.modified);
    kglLeaf* perspective = AddCamera(kPerspectiveCamera, {0, -10, 0}, {0, 0, 1}, 2);
    view->camera = perspective;
    // For the perspective camera, a unit move along z takes the eye from y = −10 to −11.
    view->Navigate6D({0, 0, 1}, {0, 0, 0});
    ExpectNear({0, -11, 0}, Data(perspective).eye);
    view->camera = nullptr;
    view->Navigate6D({1, 0, 0}, {0, 0, 0});
    EXPECT_EQ(2, app.modified);
}

TEST_F(View3DTest, KeysCommandsAndNonClientPresses)
{
    KeyTool tool;
    app.editTool = &tool;
    // Three key messages for 'A': a first press, a repeat with bit 30 set, and a release with bits
    // 30 and 31. The tool receives the key with 3, 1 and 2 respectively.
    SendMessageW(view->window, WM_KEYDOWN, 'A', 1);
    SendMessageW(view->window, WM_KEYDOWN, 'A', 1 | (1 << 30));
    SendMessageW(view->window, WM_KEYUP, 'A', 1 | (3u << 30));
    const std::vector<std::pair<intptr_t, intptr_t>> keys = {{'A', 3}, {'A', 1}, {'A', 2}};
    EXPECT_EQ(keys, tool.keys);

    // WM_COMMAND is passed on to the frame with its wParam and lParam unchanged.
    SendMessageW(view->window, WM_COMMAND, 40100, 7);
    ASSERT_EQ(1u, app.frame.commands.size());
    EXPECT_EQ(WPARAM(40100), app.frame.commands[0].first);
    EXPECT_EQ(LPARAM(7), app.frame.commands[0].second);

    // Without a camera a non-client press opens the camera menu; while navigating it is ignored.
    RECT w;
    GetWindowRect(view->window, &w);
    // The press is at the window's left edge, 100 pixels down, given in screen coordinates as
    // WM_NCLBUTTONDOWN carries them.
    SendMessageW(view->window, WM_NCLBUTTONDOWN, HTBORDER, MAKELPARAM(w.left, w.top + 100));
    EXPECT_EQ(1, app.menus);
    Show(view, AddCamera(kParallelCamera, {0, 0, 10}, {0, 1, 0}, 10));
    // A right press with the button held starts navigation. A press on the label's column in the
    // window's top row is then ignored; the same press after the release opens the menu, bringing
    // the count to 2.
    app.keys[VK_RBUTTON] = true;
    SendMessageW(view->window, WM_RBUTTONDOWN, MK_RBUTTON, At(100, 100));
    ASSERT_TRUE(view->navigating);
    const wlRect label = view->toolbar.buttonRect[kViewToolbarLabel];
    SendMessageW(view->window, WM_NCLBUTTONDOWN, HTBORDER, MAKELPARAM(w.left + label.left + 1, w.top + 1));
    EXPECT_EQ(1, app.menus);
    app.keys[VK_RBUTTON] = false;
    SendMessageW(view->window, WM_RBUTTONUP, 0, At(100, 100));
    SendMessageW(view->window, WM_NCLBUTTONDOWN, HTBORDER, MAKELPARAM(w.left + label.left + 1, w.top + 1));
    EXPECT_EQ(2, app.menus);
}

TEST_F(View3DTest, PointInputShowsItsCursor)
{
    WndParam* waiting = reinterpret_cast<WndParam*>(this);  // only its presence is read
    // Without a waiting point input, the client shows the standard arrow.
    SendMessageW(view->window, WM_SETCURSOR, WPARAM(view->window), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(LoadCursorW(nullptr, IDC_ARROW), GetCursor());
    app.WaitingPointParam = waiting;
    SendMessageW(view->window, WM_SETCURSOR, WPARAM(view->window), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    // With one, the cursor is resource 300 from the program's own module.
    EXPECT_EQ(LoadCursorW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(300)), GetCursor());
    app.WaitingPointParam = nullptr;
}

}  // namespace
