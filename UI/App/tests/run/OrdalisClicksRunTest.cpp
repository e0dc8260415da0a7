// Clicks in the real program's views: a tool that asks points takes them from clicks in a
// parallel view, snapped to the grid.
#include "UI/testing/wine_gtest.h"

#include <cmath>  // before the system header, whose min and max macros it cannot take

#include <windows.h>

#include <cstdint>

#include "UI/App/tests/run/OrdalisProcess.h"
#include "core/kglFolders.h"
#include "core/kglSettings.h"

namespace {

// The control program's questions.
constexpr UINT kSelectionState = WM_APP + 6, kToolState = WM_APP + 7, kViewWindow = WM_APP + 24,
               kViewPixel = WM_APP + 25, kResultValue = WM_APP + 26, kViewColour = WM_APP + 27;
enum { SEL_COUNT = 0, SEL_SNAP_FLAGS = 4, SEL_GRID_PLANE = 5 };
enum { TOOL_INDEX_OF, TOOL_ACTIVE_ID, TOOL_IN_LOOP, TOOL_ASKED };
constexpr int kTopView = 2;
constexpr int kCircle3pTool = 4;
enum { CIRCLE_CENTRE = 5, CIRCLE_RADIUS = 6 };
constexpr UINT kGridPlane1 = 40132;  // grid snapping on the plane of spacing 1

LPARAM WorldPoint(int x, int y, int z) { return LPARAM(uint8_t(x) | uint8_t(y) << 8 | uint8_t(z) << 16); }

// A plain left click at the client pixel, as the desktop posts it.
void Click(HWND view, LRESULT pixel)
{
    const LPARAM at = LPARAM(pixel & 0xFFFFFFFF);
    PostMessageW(view, WM_MOUSEMOVE, 0, at);
    PostMessageW(view, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(view, WM_LBUTTONUP, 0, at);
}

// The program with grid snapping 1 and the circle through three points started.
class OrdalisClicks : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = run.WaitForFrame();
        ASSERT_NE(frame, nullptr);
        SendMessageW(frame, WM_COMMAND, kGridPlane1, 0);
        ASSERT_TRUE(SendMessageW(frame, kSelectionState, SEL_SNAP_FLAGS, 0) & 1);
        ASSERT_EQ(SendMessageW(frame, kSelectionState, SEL_GRID_PLANE, 0), 1);
        view = HWND(SendMessageW(frame, kViewWindow, kTopView, 0));
        ASSERT_NE(view, nullptr);
        const LRESULT circle = SendMessageW(frame, kToolState, TOOL_INDEX_OF, kCircle3pTool);
        ASSERT_GE(circle, 0);
        PostMessageW(frame, WM_COMMAND, 11000 + circle, 0);
        ASSERT_TRUE(WaitUntil([&] { return Tool(TOOL_IN_LOOP) == 1 && Tool(TOOL_ASKED) == 0; }));
        EXPECT_EQ(Tool(TOOL_ACTIVE_ID), kCircle3pTool);
    }
    void TearDown() override
    {
        if (frame)
            Close(run, frame);
    }
    LRESULT Tool(int fact) { return SendMessageW(frame, kToolState, fact, 0); }
    LRESULT Selected() { return SendMessageW(frame, kSelectionState, SEL_COUNT, 0); }
    void ClickAt(int x, int y)
    {
        const LRESULT pixel = SendMessageW(frame, kViewPixel, kTopView, WorldPoint(x, y, 0));
        ASSERT_NE(pixel, -1);
        Click(view, pixel);
    }
    // Three clicks at the points a unit circle about the origin passes through.
    void MakeCircle()
    {
        const int points[3][2] = {{1, 0}, {0, 1}, {-1, 0}};
        for (int i = 0; i < 3; i++) {
            ClickAt(points[i][0], points[i][1]);
            if (i < 2)
                ASSERT_TRUE(WaitUntil([&] { return Tool(TOOL_ASKED) == i + 1; })) << "point " << i;
        }
        ASSERT_TRUE(WaitUntil([&] { return Tool(TOOL_IN_LOOP) == 0; }));
    }
    double ResultValue(int param, int component)
    {
        return double(SendMessageW(frame, kResultValue, param, component)) * 1e-12;
    }
    // The colour the top view shows beside where it shows the world point, dx and dy pixels
    // away; -1 for none.
    LRESULT ColourBeside(int x, int y, int dx, int dy)
    {
        const LRESULT pixel = SendMessageW(frame, kViewPixel, kTopView, WorldPoint(x, y, 0));
        const LPARAM beside = MAKELPARAM(LOWORD(pixel) + dx, HIWORD(pixel) + dy);
        return pixel == -1 ? -1 : SendMessageW(frame, kViewColour, kTopView, beside);
    }
    void ExpectRadius(double radius)
    {
        EXPECT_TRUE(WaitUntil([&] { return std::fabs(ResultValue(CIRCLE_RADIUS, 0) - radius) < 1e-6; }))
            << ResultValue(CIRCLE_RADIUS, 0);
    }
    // A click on the circle where it crosses the y axis below the centre brings its tool back.
    void SelectCircle()
    {
        ClickAt(0, -1);
        ASSERT_TRUE(WaitUntil([&] { return Selected() == 1 && Tool(TOOL_ACTIVE_ID) == kCircle3pTool; }))
            << Selected() << " selected, tool " << Tool(TOOL_ACTIVE_ID);
    }

    OrdalisProcess run{u""};
    HWND frame = nullptr;
    HWND view = nullptr;
};

TEST_F(OrdalisClicks, ThreeClicksInTheTopViewMakeTheCircleThroughThem)
{
    MakeCircle();
    EXPECT_NEAR(ResultValue(CIRCLE_CENTRE, 0), 0, 1e-9);
    EXPECT_NEAR(ResultValue(CIRCLE_CENTRE, 1), 0, 1e-9);
    EXPECT_NEAR(ResultValue(CIRCLE_CENTRE, 2), 0, 1e-9);
    EXPECT_NEAR(ResultValue(CIRCLE_RADIUS, 0), 1, 1e-9);
}

// A click on empty space clears the selection; a click on the circle's curve selects it.
TEST_F(OrdalisClicks, AClickOnACurveSelectsIt)
{
    MakeCircle();
    ClickAt(7, 7);
    ASSERT_TRUE(WaitUntil([&] { return Selected() == 0; }));
    ClickAt(0, -1);
    EXPECT_TRUE(WaitUntil([&] { return Selected() == 1; }));
}

// With the surfaces-only switch on the views neither show nor pick curves: a click on the circle
// selects nothing until the switch is off again.
TEST_F(OrdalisClicks, TheSurfacesOnlySwitchLeavesCurvesUnpicked)
{
    constexpr UINT kSurfacesOnly = 40305, kSnap3D = 40174, kMenuState = WM_APP + 3;
    const auto snap3D = [&] { return (SendMessageW(frame, kMenuState, kSnap3D, 0) & MF_CHECKED) != 0; };
    MakeCircle();
    ClickAt(7, 7);
    ASSERT_TRUE(WaitUntil([&] { return Selected() == 0; }));
    PostMessageW(frame, WM_COMMAND, kSurfacesOnly, 0);
    ClickAt(0, -1);
    PostMessageW(frame, WM_COMMAND, kSurfacesOnly, 0);
    // A switch posted after the click shows, once it turned, that the click was handled.
    const bool before = snap3D();
    PostMessageW(frame, WM_COMMAND, kSnap3D, 0);
    ASSERT_TRUE(WaitUntil([&] { return snap3D() != before; }));
    PostMessageW(frame, WM_COMMAND, kSnap3D, 0);
    EXPECT_EQ(Selected(), 0);
    ClickAt(0, -1);
    EXPECT_TRUE(WaitUntil([&] { return Selected() == 1; }));
}

// The window of the class among the program's windows that lies highest on the screen, or null.
struct ClassSearch {
    DWORD process;
    const WCHAR* name;
    HWND found;
};

BOOL CALLBACK HighestChild(HWND window, LPARAM data)
{
    auto* search = reinterpret_cast<ClassSearch*>(data);
    WCHAR name[32] = {};
    GetClassNameW(window, name, 32);
    RECT at, best;
    if (!lstrcmpW(name, search->name) && IsWindowVisible(window) && GetWindowRect(window, &at) &&
        (!search->found || (GetWindowRect(search->found, &best) && at.top < best.top)))
        search->found = window;
    return TRUE;
}

BOOL CALLBACK SearchTopLevel(HWND window, LPARAM data)
{
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == reinterpret_cast<ClassSearch*>(data)->process)
        EnumChildWindows(window, HighestChild, data);
    return TRUE;
}

HWND HighestWindowOfClass(const OrdalisProcess& run, const WCHAR* name)
{
    ClassSearch search{run.process.dwProcessId, name, nullptr};
    EnumWindows(SearchTopLevel, LPARAM(&search));
    return search.found;
}

// The command the frame's accelerators give for the key with Control, or 0.
WORD ControlKeyCommand(WORD key)
{
    constexpr int kFrameAccelerators = 621;
    HMODULE resources = LoadLibraryW(W(DosPath("ORDALIS_RESOURCES")));
    HACCEL table = resources ? LoadAcceleratorsW(resources, MAKEINTRESOURCEW(kFrameAccelerators)) : nullptr;
    ACCEL entries[64];
    const int n = table ? CopyAcceleratorTableW(table, entries, 64) : 0;
    WORD command = 0;
    for (int i = 0; i < n; ++i)
        if (entries[i].key == key && entries[i].fVirt == (FVIRTKEY | FCONTROL))
            command = entries[i].cmd;
    if (table)
        DestroyAcceleratorTable(table);
    if (resources)
        FreeLibrary(resources);
    return command;
}

// A document's file through the program's own file dialog (Save As or Open).
void FileThroughDialog(const OrdalisProcess& run, HWND frame, UINT command, const std::u16string& path)
{
    constexpr int kFileNameBox = 0x47c;
    PostMessageW(frame, WM_COMMAND, command, 0);
    HWND dialog = WaitForDialog(run);
    ASSERT_NE(dialog, nullptr);
    SetDlgItemTextW(dialog, kFileNameBox, W(path));
    SendMessageW(dialog, WM_COMMAND, IDOK, 0);
}

constexpr UINT kDocumentState = WM_APP + 5;
enum { DOC_ROOT_CHILDREN, DOC_MODIFIED };
constexpr UINT kSaveAs = 40019, kNew = 40020, kOpen = 40001;

// The circle drawn as a ring; a coordinate typed in its first point's field moves it, the undo
// key takes that back, and the model saved, renewed and opened again keeps the circle's tool.
TEST_F(OrdalisClicks, TheCircleIsDrawnEditedUndoneSavedAndOpenedAgain)
{
    // The world's axes run through the rim's lowest point and the centre: the ring, horizontal
    // there, is read a few pixels beside the y axis, the inside off both axes.
    const int rim[4] = {0, -1, -3, 0}, inside[4] = {0, 0, 3, 3};
    const auto colour = [&](const int (&at)[4]) { return ColourBeside(at[0], at[1], at[2], at[3]); };
    const LRESULT rimBefore = colour(rim), insideBefore = colour(inside);
    ASSERT_NE(rimBefore, -1);
    MakeCircle();
    EXPECT_TRUE(WaitUntil([&] { return colour(rim) != rimBefore && colour(inside) == insideBefore; }))
        << std::hex << colour(rim) << " " << colour(inside);

    // The first point's x field, typed into as the user does: a click, the text, Return.
    ASSERT_EQ(Tool(TOOL_ACTIVE_ID), kCircle3pTool);
    HWND point = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (point = HighestWindowOfClass(run, L"ParamPoint")) != nullptr; }));
    constexpr int kFieldX = 100;
    constexpr UINT kInnerEdit = WM_APP + 2;  // a label edit's answer: the edit inside it
    HWND field = GetDlgItem(point, kFieldX);
    ASSERT_NE(field, nullptr);
    HWND edit = HWND(SendMessageW(field, kInnerEdit, 0, 0));
    ASSERT_NE(edit, nullptr);
    PostMessageW(edit, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    PostMessageW(edit, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    PostMessageW(edit, EM_SETSEL, 0, -1);
    PostMessageW(edit, WM_CHAR, '2', 1);
    PostMessageW(edit, WM_KEYDOWN, VK_RETURN, 1);
    PostMessageW(edit, WM_KEYUP, VK_RETURN, 0xC0000001);
    ExpectRadius(1.5811388);
    EXPECT_NEAR(ResultValue(CIRCLE_CENTRE, 0), 0.5, 1e-9);
    EXPECT_NEAR(ResultValue(CIRCLE_CENTRE, 1), -0.5, 1e-9);
    EXPECT_NEAR(ResultValue(CIRCLE_CENTRE, 2), 0, 1e-9);

    // Undo ends the tool: the circle's tool, brought back, has the first point as clicked.
    const WORD undo = ControlKeyCommand('Z');
    ASSERT_NE(undo, 0);
    PostMessageW(frame, WM_COMMAND, MAKEWPARAM(undo, 1), 0);
    ASSERT_TRUE(WaitUntil([&] { return Tool(TOOL_ACTIVE_ID) != kCircle3pTool; }));
    SelectCircle();
    ExpectRadius(1);

    const std::u16string saved = TempPath(u"ordalis-circle.ord");
    DeleteFileW(W(saved));
    FileThroughDialog(run, frame, kSaveAs, saved);
    ASSERT_TRUE(WaitUntil([&] { return SendMessageW(frame, kDocumentState, DOC_MODIFIED, 0) == 0; }));
    EXPECT_EQ(FileStart(saved, 24), "Varnoxilander model file");
    PostMessageW(frame, WM_COMMAND, kNew, 0);
    ASSERT_TRUE(WaitUntil([&] { return SendMessageW(frame, kDocumentState, DOC_ROOT_CHILDREN, 0) == 0; }));
    FileThroughDialog(run, frame, kOpen, saved);
    ASSERT_TRUE(WaitUntil([&] { return SendMessageW(frame, kDocumentState, DOC_ROOT_CHILDREN, 0) == 1; }));
    SelectCircle();
    ExpectRadius(1);
}

// The desktop's cursor is put over the screen's corner before the program starts: a waiting
// point's marker follows the cursor and, with point snapping on, would cover the origin's mark
// wherever an earlier test left the cursor near it.
class CursorInTheCorner {
protected:
    CursorInTheCorner() { SetCursorPos(0, 0); }
};

class OrdalisSnapMarks : protected CursorInTheCorner, public OrdalisClicks {};

// While the tool waits for its point, point snapping shows the candidates in the snap colour:
// the origin of every object, the document root's among them; without it they go.
TEST_F(OrdalisSnapMarks, AWaitingPointShowsTheSnapCandidatesWhilePointSnappingIsOn)
{
    constexpr UINT kPointSnap = 40135;
    const LRESULT snapColour = RGB(0x26, 0x2D, 0x5D);
    const auto pointSnap = [&] { return (SendMessageW(frame, kSelectionState, SEL_SNAP_FLAGS, 0) & 0x2) != 0; };
    const auto shown = [&] { return ColourBeside(0, 0, 1, 1) == snapColour; };
    for (int round = 0; round < 2; ++round) {
        EXPECT_TRUE(WaitUntil([&] { return shown() == pointSnap(); })) << round << " " << ColourBeside(0, 0, 1, 1);
        SendMessageW(frame, WM_COMMAND, kPointSnap, 0);
    }
    EXPECT_EQ(Tool(TOOL_IN_LOOP), 1);  // the snap command leaves the waiting point alone
}

// The settings let a press on the selection drag it, while the program runs for one test.
class DragAndTranslateOn {
protected:
    DragAndTranslateOn() { kglWritePrivateProfileString(u"Misc", u"DragAndTranslate", u"1", settings); }
    ~DragAndTranslateOn() { kglWritePrivateProfileString(u"Misc", u"DragAndTranslate", nullptr, settings); }

private:
    const char16_t* settings = kglGetFolder(KGL_FOLDER_SETTINGS);
};

constexpr UINT kCurrentOrigin = WM_APP + 43;
constexpr int kMoveTool = 10;

// The setting comes first: the program reads it as it starts. The mouse is the desktop's own,
// so the program's button state follows it as it follows a hand.
class OrdalisDrag : protected DragAndTranslateOn, public OrdalisClicks {
protected:
    OrdalisDrag() { GetCursorPos(&cursorBefore); }
    // The desktop's cursor goes back where the later tests expect it.
    void TearDown() override
    {
        SetCursorPos(cursorBefore.x, cursorBefore.y);
        OrdalisClicks::TearDown();
    }
    POINT ScreenPoint(int x, int y)
    {
        const LRESULT pixel = SendMessageW(frame, kViewPixel, kTopView, WorldPoint(x, y, 0));
        POINT p = {LOWORD(pixel), HIWORD(pixel)};
        EXPECT_NE(pixel, -1);
        ClientToScreen(view, &p);
        return p;
    }
    static void Mouse(DWORD flags)
    {
        INPUT input = {};
        input.type = INPUT_MOUSE;
        input.mi.dwFlags = flags;
        SendInput(1, &input, sizeof(input));
    }
    static void MoveTo(POINT p)
    {
        SetCursorPos(p.x, p.y);
        Mouse(MOUSEEVENTF_MOVE);
    }
    double Origin(int component) { return double(SendMessageW(frame, kCurrentOrigin, component, 0)) * 1e-12; }

    POINT cursorBefore = {};
};

// A press on the selected circle's curve and a drag move the circle with the move tool, which
// ends at the release: snapped to the grid, its centre lands where the drag took it. The undo
// key puts the circle back.
TEST_F(OrdalisDrag, ADragOnTheSelectedCurveMovesIt)
{
    MakeCircle();
    SelectCircle();
    ASSERT_NEAR(Origin(0), 0, 1e-12);
    MoveTo(ScreenPoint(0, -1));
    Mouse(MOUSEEVENTF_LEFTDOWN);
    const POINT to = ScreenPoint(2, -1);
    MoveTo({to.x - 1, to.y});
    MoveTo(to);
    ASSERT_TRUE(WaitUntil([&] { return Tool(TOOL_ACTIVE_ID) == kMoveTool; })) << Tool(TOOL_ACTIVE_ID);
    Mouse(MOUSEEVENTF_LEFTUP);
    EXPECT_TRUE(WaitUntil([&] { return Tool(TOOL_ACTIVE_ID) == kCircle3pTool; })) << Tool(TOOL_ACTIVE_ID);
    EXPECT_TRUE(WaitUntil([&] { return std::fabs(Origin(0) - 2) < 1e-9; })) << Origin(0);
    EXPECT_NEAR(Origin(1), 0, 1e-9);
    EXPECT_NEAR(Origin(2), 0, 1e-9);
    EXPECT_EQ(Selected(), 1);

    const WORD undo = ControlKeyCommand('Z');
    ASSERT_NE(undo, 0);
    PostMessageW(frame, WM_COMMAND, MAKEWPARAM(undo, 1), 0);
    ASSERT_TRUE(WaitUntil([&] { return Tool(TOOL_ACTIVE_ID) != kCircle3pTool; }));
    SelectCircle();
    EXPECT_NEAR(Origin(0), 0, 1e-9);
    EXPECT_NEAR(Origin(1), 0, 1e-9);
}

}  // namespace
