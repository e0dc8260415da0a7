// The frame's view, snap, panel, mode, render and drawing-frame commands in the real program,
// sent as the menus and tool bars send them: the grid planes and snaps, the selection modes, the
// animation mode's tool bar and panel strip, the maximised view, the page zoom and render jobs
// handed to the test renderer.
#include "UI/testing/wine_gtest.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "UI/App/tests/run/OrdalisProcess.h"
#include "core/kglFileHelpers.h"
#include "core/kglFolders.h"
#include "core/kglSettings.h"
#include "core/kglString.h"

namespace {

constexpr UINT kMenuItemState = WM_APP + 3, kActiveViewIndex = WM_APP + 4, kSelectionFact = WM_APP + 6;
constexpr WPARAM kSelectionCount = 0, kSelectionMode = 3, kSnapFlags = 4, kGridPlane = 5;
constexpr UINT kNewLeafKind5 = 10005, kSelectAll = 40071;

bool Checked(HWND frame, UINT id) { return (SendMessageW(frame, kMenuItemState, id, 0) & MF_CHECKED) != 0; }

void Command(HWND frame, UINT id) { SendMessageW(frame, WM_COMMAND, id, 0); }

struct Windows {
    const WCHAR* className;
    DWORD process;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectVisible(HWND window, LPARAM data)
{
    auto* search = reinterpret_cast<Windows*>(data);
    WCHAR name[64] = {};
    GetClassNameW(window, name, 64);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == search->process && !lstrcmpW(name, search->className) && IsWindowVisible(window))
        search->found.push_back(window);
    return TRUE;
}

// The visible windows of the class in the program, top-level or not.
std::vector<HWND> Visible(const OrdalisProcess& run, HWND frame, const WCHAR* className)
{
    Windows search{className, run.process.dwProcessId, {}};
    EnumWindows(CollectVisible, LPARAM(&search));
    EnumChildWindows(frame, CollectVisible, LPARAM(&search));
    return search.found;
}

// The screen rectangles of the visible docking views, as a set that ignores their order.
std::set<std::vector<LONG>> PanelPlaces(const OrdalisProcess& run, HWND frame)
{
    std::set<std::vector<LONG>> places;
    for (HWND panel : Visible(run, frame, L"WndDockingView")) {
        RECT r;
        GetWindowRect(panel, &r);
        places.insert({r.left, r.top, r.right, r.bottom});
    }
    return places;
}

// The model frame's client, which gives room to the animation panel.
LONG ClientHeight(const OrdalisProcess& run, HWND frame)
{
    const std::vector<HWND> clients = Visible(run, frame, L"qmClient");
    RECT r = {};
    if (!clients.empty())
        GetClientRect(clients[0], &r);
    return r.bottom;
}

// What the test renderer was sent, one line per job.
std::vector<std::string> RenderLog()
{
    std::vector<std::string> lines;
    std::string text = FileStart(DosPath("ORDALIS_TEST_RENDER_LOG"), 65536);
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// The model a batch run makes of a small drawing, its render width made width, written under
// the name in the temporary folder.
std::u16string ModelWithRenderWidth(int32_t width, const char16_t* name)
{
    const std::u16string drawing = WriteTempFile(u"ordalis-wide.dxf",
        "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nA\n10\n0\n20\n0\n30\n0\n11\n1\n21\n1\n31\n0\n0\nENDSEC\n0\nEOF\n");
    const std::u16string model = TempPath(u"ordalis-wide.ord");
    DeleteFileW(W(model));
    OrdalisProcess batch(u"-input \"" + drawing + u"\" -output \"" + model + u"\" -shutdown");
    EXPECT_EQ(batch.ExitCode(), 0);
    std::string bytes = FileStart(model, 1 << 20);
    // The render chunk holds the size 640 by 480 after its name.
    const std::string size("\x80\x02\0\0\xe0\x01\0\0", 8);
    const size_t at = bytes.find(size, bytes.find("RNDO"));
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos)
        memcpy(&bytes[at], &width, 4);
    return WriteTempFile(name, bytes);
}

// The settings name the test renderer for one run.
class TestRendererChosen {
public:
    TestRendererChosen() { kglWritePrivateProfileString(u"OEMID", u"Renderer", u"77", settings); }
    ~TestRendererChosen() { kglWritePrivateProfileString(u"OEMID", u"Renderer", nullptr, settings); }

private:
    const char16_t* settings = kglGetFolder(KGL_FOLDER_SETTINGS);
};

}  // namespace

// The grid plane items and the snap items live on the tool bars: the world's flags show them.
TEST(OrdalisCommands, GridPlanesAndSnapsFollowTheirCommands)
{
    OrdalisProcess run(u"");
    HWND frame = run.WaitForFrame();
    ASSERT_NE(frame, nullptr);
    const auto flags = [&] { return int(SendMessageW(frame, kSelectionFact, kSnapFlags, 0)); };
    const auto plane = [&] { return int(SendMessageW(frame, kSelectionFact, kGridPlane, 0)); };
    // Whatever the start's grid flag, one plane command leaves it on its plane.
    Command(frame, 40131);
    if (!(flags() & 0x1))
        Command(frame, 40131);
    EXPECT_EQ(flags() & 0x1, 0x1);
    EXPECT_EQ(plane(), 0);
    Command(frame, 40131);
    EXPECT_EQ(flags() & 0x1, 0);
    Command(frame, 40131);
    Command(frame, 40132);
    EXPECT_EQ(flags() & 0x1, 0x1);
    EXPECT_EQ(plane(), 1);

    const int before = flags();
    Command(frame, 40135);
    EXPECT_EQ(flags(), before ^ 0x2);
    Command(frame, 40135);
    EXPECT_EQ(flags(), before);
    for (UINT id : {40136u, 40137u, 40138u, 40167u, 40168u, 40169u, 40170u})
        Command(frame, id);
    EXPECT_EQ(flags(), before ^ 0x1FC);
    // The snap buttons' own commands only refresh the buttons.
    Command(frame, 40112);
    EXPECT_EQ(flags(), before ^ 0x1FC);
    Close(run, frame);
}

TEST(OrdalisCommands, PointModesNeedASelectionAndObjectsModeComesBack)
{
    OrdalisProcess run(u"");
    HWND frame = run.WaitForFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(SendMessageW(frame, kSelectionFact, kSelectionCount, 0), 0);
    Command(frame, 50004);
    EXPECT_EQ(SendMessageW(frame, kSelectionFact, kSelectionMode, 0), 0);
    Command(frame, 50005);
    EXPECT_EQ(SendMessageW(frame, kSelectionFact, kSelectionMode, 0), 0);

    Command(frame, kNewLeafKind5);
    Command(frame, kSelectAll);
    ASSERT_GT(SendMessageW(frame, kSelectionFact, kSelectionCount, 0), 0);
    Command(frame, 50004);
    EXPECT_EQ(SendMessageW(frame, kSelectionFact, kSelectionMode, 0), 1);
    Command(frame, 50003);
    EXPECT_EQ(SendMessageW(frame, kSelectionFact, kSelectionMode, 0), 0);
    Close(run, frame);
}

TEST(OrdalisCommands, AnimationModeHidesTheMainToolBarAndKeepsAStripForItsPanel)
{
    OrdalisProcess run(u"");
    HWND frame = run.WaitForFrame();
    ASSERT_NE(frame, nullptr);
    const std::set<std::vector<LONG>> places = PanelPlaces(run, frame);
    const LONG height = ClientHeight(run, frame);
    ASSERT_GT(height, 0);

    Command(frame, 50012);
    EXPECT_TRUE(Checked(frame, 767));
    EXPECT_EQ(PanelPlaces(run, frame).size(), places.size() - 1);
    EXPECT_EQ(ClientHeight(run, frame), height - 36);

    Command(frame, 50012);
    EXPECT_FALSE(Checked(frame, 767));
    EXPECT_EQ(PanelPlaces(run, frame), places);
    EXPECT_EQ(ClientHeight(run, frame), height);
    Close(run, frame);
}

// The drawing frame shown by its command keeps its page zoom, which its menu shows; the model
// frame comes back with its own menu.
TEST(OrdalisCommands, TheDrawingFrameShowsItsZoomAndTheModelFrameComesBack)
{
    OrdalisProcess run(u"");
    HWND frame = run.WaitForFrame();
    ASSERT_NE(frame, nullptr);
    Command(frame, 40251);
    EXPECT_TRUE(Checked(frame, 40251));
    EXPECT_TRUE(Checked(frame, 40222));
    Command(frame, 40225);
    EXPECT_FALSE(Checked(frame, 40222));
    EXPECT_TRUE(Checked(frame, 40225));
    Command(frame, 40222);
    EXPECT_TRUE(Checked(frame, 40222));
    EXPECT_FALSE(Checked(frame, 40225));
    Command(frame, 40250);
    EXPECT_TRUE(Checked(frame, 40250));
    EXPECT_FALSE(Checked(frame, 40251));
    Close(run, frame);
}

// The views maximised, as the system maximises a window.
int ZoomedViews(const OrdalisProcess& run, HWND frame)
{
    int zoomed = 0;
    for (HWND view : Visible(run, frame, L"View3D"))
        zoomed += IsZoomed(view) ? 1 : 0;
    return zoomed;
}

TEST(OrdalisCommands, TheActiveViewIsMaximisedAndRestoredAsByACaptionDoubleClick)
{
    OrdalisProcess run(u"");
    HWND frame = run.WaitForFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_GE(SendMessageW(frame, kActiveViewIndex, 0, 0), 0);
    ASSERT_EQ(ZoomedViews(run, frame), 0);
    Command(frame, 40202);
    EXPECT_EQ(ZoomedViews(run, frame), 1);
    Command(frame, 40202);
    EXPECT_EQ(ZoomedViews(run, frame), 0);
    Close(run, frame);
}

TEST(OrdalisCommands, RendersKeepEarlierImagesAndSendTheModeOfTheirCommand)
{
    const std::string images = kglString(kglGetFolder(KGL_FOLDER_IMAGES)).ToUtf8();
    kglCreateFolders(kglGetFolder(KGL_FOLDER_IMAGES), false);
    FILE* taken = fopen((images + "S.ord.png").c_str(), "wb");
    ASSERT_NE(taken, nullptr);
    fclose(taken);
    remove(getenv("ORDALIS_TEST_RENDER_LOG"));
    // The loaded model's file name, extension and all, is the document's short name.
    const std::u16string model = ModelWithRenderWidth(640, u"S.ord");
    TestRendererChosen chosen;
    OrdalisProcess run(u"");
    HWND frame = run.WaitForFrame();
    ASSERT_NE(frame, nullptr);
    SendMessageW(frame, 1025, GlobalAddAtomW(W(model)), 0);

    for (UINT id : {40116u, 40267u, 40290u, 40288u})
        Command(frame, id);
    const std::string name = " name=" + images + "S.ord~1";
    const std::vector<std::string> log = RenderLog();
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].rfind("10 flags=3 mode=", 0), 0u) << log[0];
    EXPECT_NE(log[0].find(" size=640x480" + name), std::string::npos) << log[0];
    EXPECT_EQ(log[1], "10 flags=3 mode=-6 size=640x480" + name);
    EXPECT_EQ(log[2], "10 flags=3 mode=-7 size=640x480" + name);
    EXPECT_EQ(log[3].rfind("10 flags=7 ", 0), 0u) << log[3];
    remove((images + "S.ord.png").c_str());
    Close(run, frame);
}

TEST(OrdalisCommands, ARenderWiderThanTheRendererTakesIsRefusedWithABox)
{
    const std::u16string model = ModelWithRenderWidth(3000, u"ordalis-wide.ord");
    remove(getenv("ORDALIS_TEST_RENDER_LOG"));
    TestRendererChosen chosen;
    OrdalisProcess run(u"");
    HWND frame = run.WaitForFrame();
    ASSERT_NE(frame, nullptr);
    SendMessageW(frame, 1025, GlobalAddAtomW(W(model)), 0);
    PostMessageW(frame, WM_COMMAND, 40116, 0);
    HWND box = WaitForDialog(run);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(Narrow(BoxText(box)), ResourceText(1408));
    SendMessageW(box, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(box); }));
    EXPECT_TRUE(RenderLog().empty());
    Close(run, frame);
}

// What a render client is answered for the job file: "done", or the error's text.
std::string JobAnswer(HWND frame, HWND client, const std::string& job)
{
    const std::u16string file = WriteTempFile(u"ordalis-job.ini", "[RENDER]\n" + job);
    // The frame runs the job inside the call and posts its answer before it returns.
    SendMessageW(frame, 1124, GlobalAddAtomW(W(file)), LPARAM(client));
    MSG msg;
    if (!PeekMessageW(&msg, client, 1126, 1126, PM_REMOVE))
        return "no answer";
    if (!msg.wParam)
        return "done";
    WCHAR text[256] = {};
    GlobalGetAtomNameW(ATOM(msg.wParam), text, 256);
    GlobalDeleteAtom(ATOM(msg.wParam));
    return Narrow(U(text));
}

TEST(OrdalisCommands, RenderJobsOfAClientRenderUnderNamesThatKeepEarlierImages)
{
    const std::u16string model = ModelWithRenderWidth(640, u"ordalis-job.ord");
    const std::u16string wide = ModelWithRenderWidth(3000, u"ordalis-job-wide.ord");
    const std::u16string image = TempPath(u"ordalis-image.png"), numbered = TempPath(u"ordalis-image_001.png");
    DeleteFileW(W(image));
    DeleteFileW(W(numbered));
    remove(getenv("ORDALIS_TEST_RENDER_LOG"));
    TestRendererChosen chosen;
    OrdalisProcess run(u"");
    HWND frame = run.WaitForFrame();
    ASSERT_NE(frame, nullptr);
    HWND client = CreateWindowW(L"static", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    const std::string job = "Input=" + Narrow(model) + "\nOutput=" + Narrow(image) + "\nCamera=6\n";

    EXPECT_EQ(JobAnswer(frame, client, job), "done");
    WriteTempFile(u"ordalis-image.png", "taken");
    EXPECT_EQ(JobAnswer(frame, client, job), "done");
    const std::vector<std::string> log = RenderLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].rfind("10 flags=11 ", 0), 0u) << log[0];
    EXPECT_NE(log[0].find(" size=640x480 name=" + Narrow(image)), std::string::npos) << log[0];
    EXPECT_NE(log[1].find(" name=" + Narrow(numbered)), std::string::npos) << log[1];

    // An animation has no render window to take its frames; a size the renderer cannot take
    // is refused with its text. Neither reaches the renderer.
    EXPECT_EQ(JobAnswer(frame, client, job + "Anim=1\n"), "Internal error.");
    EXPECT_EQ(JobAnswer(frame, client, "Input=" + Narrow(wide) + "\nOutput=" + Narrow(image) + "\n"), ResourceText(1408));
    EXPECT_EQ(RenderLog().size(), 2u);
    DestroyWindow(client);
    DeleteFileW(W(image));
    Close(run, frame);
}
