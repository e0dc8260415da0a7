// The real program under Wine, driven from outside with window messages as another instance, a
// render client or the control program would drive it: it starts with its frame, menus, panels
// and views, answers the private messages, holds every registry, and ends with exit code 0.
#include "UI/testing/wine_gtest.h"

#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "UI/App/tests/run/OrdalisProcess.h"
#include "core/kglFolders.h"
#include "core/kglString.h"
#include "core/kglSettings.h"

namespace {

constexpr UINT kRegistryCount = WM_APP + 1;  // the control program's questions
constexpr UINT kMenuState = WM_APP + 3, kActiveView = WM_APP + 4;

struct WindowCount {
    const WCHAR* className;
    int visible = 0;
};

BOOL CALLBACK CountVisible(HWND window, LPARAM data)
{
    auto* count = reinterpret_cast<WindowCount*>(data);
    WCHAR name[64];
    if (GetClassNameW(window, name, 64) && !lstrcmpW(name, count->className) && IsWindowVisible(window))
        ++count->visible;
    return TRUE;
}

int VisibleChildren(HWND frame, const WCHAR* className)
{
    WindowCount count{className};
    EnumChildWindows(frame, CountVisible, LPARAM(&count));
    return count.visible;
}

TEST(OrdalisRun, StartsWithFrameMenuPanelsAndViewsAndExitsWithCodeZero)
{
    OrdalisProcess run(u"");
    ASSERT_TRUE(run.started);
    HWND frame = run.WaitForFrame();
    ASSERT_NE(frame, nullptr);

    // A menu's items live in the process that made it: here only its presence can be seen.
    EXPECT_NE(GetMenu(frame), nullptr);
    EXPECT_EQ(VisibleChildren(frame, L"View3D"), 4);
    EXPECT_GE(VisibleChildren(frame, L"WndDockingView"), 3);
    EXPECT_EQ(VisibleChildren(frame, L"NodeProps"), 1);

    // File's Exit item closes the program as the user would.
    PostMessageW(frame, WM_COMMAND, 40002, 0);
    EXPECT_EQ(run.ExitCode(), 0);
    EXPECT_EQ(FindWindowW(L"Ordalis90", nullptr), nullptr);
}

// How many of the undo folders in the programs' temporary folder the program answers as its own.
int OwnedUndoFolders(HWND frame)
{
    const std::u16string temp = DosPath("TMPDIR");
    const std::u16string folder = temp.empty() || temp.back() == u'\\' ? temp : temp + u"\\";
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(W(folder + u"ord*-{*}"), &found);
    if (search == INVALID_HANDLE_VALUE)
        return 0;
    int owned = 0;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            continue;
        ATOM atom = GlobalAddAtomW(W(folder + U(found.cFileName) + u"\\"));
        owned += int(SendMessageW(frame, 1026, atom, 0));
        GlobalDeleteAtom(atom);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return owned;
}

TEST(OrdalisRun, AnswersTheVersionWordAndHoldsEveryRegistry)
{
    OrdalisProcess run(u"");
    ASSERT_TRUE(run.started);
    HWND frame = run.WaitForFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(SendMessageW(frame, 1130, 0, 0), 234884993);
    EXPECT_EQ(SendMessageW(frame, kRegistryCount, 0, 0), 14);  // the built-in leaf kinds
    EXPECT_GT(SendMessageW(frame, kRegistryCount, 1, 0), 1);    // tools of the leaves and the curves
    EXPECT_GT(SendMessageW(frame, kRegistryCount, 2, 0), 0);    // the native file filters
    EXPECT_EQ(SendMessageW(frame, kRegistryCount, 4, 0), 1);    // the bridge's model partition

    ATOM other = GlobalAddAtomW(L"C:\\not\\this\\instance\\");
    EXPECT_EQ(SendMessageW(frame, 1026, other, 0), 0);
    GlobalDeleteAtom(other);
    // Of the undo folders in the temporary folder, the program owns exactly one: its own.
    EXPECT_EQ(OwnedUndoFolders(frame), 1);

    // Without a render window and a document, closing the render window, rendering again and
    // the autosave timer do nothing and the program goes on answering.
    EXPECT_EQ(SendMessageW(frame, 1128, 0, 0), 0);
    EXPECT_EQ(SendMessageW(frame, 1134, 0, 0), 0);
    EXPECT_EQ(SendMessageW(frame, WM_TIMER, 1, 0), 0);
    EXPECT_EQ(FindWindowW(L"#32770", nullptr), nullptr);
    EXPECT_EQ(SendMessageW(frame, 1130, 0, 0), 234884993);

    PostMessageW(frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(run.ExitCode(), 0);
}

// A render client: a window of the test that collects what the program posts it.
class RenderClient {
public:
    RenderClient()
    {
        WNDCLASSW cls = {};
        cls.lpfnWndProc = Proc;
        cls.hInstance = GetModuleHandleW(nullptr);
        cls.lpszClassName = L"OrdalisTestRenderClient";
        RegisterClassW(&cls);
        window = CreateWindowW(L"OrdalisTestRenderClient", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                               cls.hInstance, nullptr);
        SetWindowLongPtrW(window, GWLP_USERDATA, LONG_PTR(this));
    }
    ~RenderClient() { DestroyWindow(window); }

    // Sends the job to the frame and collects the answers until the job finished or a while
    // passed: "accepted" and "finished: <error>" lines.
    std::vector<std::string> Run(HWND frame, const std::u16string& jobFile)
    {
        answers.clear();
        ATOM atom = GlobalAddAtomW(W(jobFile));
        SendMessageW(frame, 1124, atom, LPARAM(window));
        for (DWORD waited = 0; waited < 5000 && !finished(); waited += 10) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&msg);
            Sleep(10);
        }
        return answers;
    }

private:
    bool finished() const { return !answers.empty() && answers.back().rfind("finished", 0) == 0; }
    static LRESULT CALLBACK Proc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        auto* self = reinterpret_cast<RenderClient*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self && msg == 1129)
            self->answers.push_back("accepted");
        if (self && msg == 1126) {
            char text[300] = {};
            if (wParam) {
                GlobalGetAtomNameA(ATOM(wParam), text, sizeof(text));
                GlobalDeleteAtom(ATOM(wParam));
            }
            self->answers.push_back(std::string("finished: ") + text);
        }
        return DefWindowProcW(window, msg, wParam, lParam);
    }

    HWND window;
    std::vector<std::string> answers;
};

TEST(OrdalisRun, RenderJobsAnswerTheirClientWithoutABox)
{
    OrdalisProcess run(u"");
    HWND frame = run.WaitForFrame();
    ASSERT_NE(frame, nullptr);
    RenderClient client;
    using Answers = std::vector<std::string>;

    EXPECT_EQ(client.Run(frame, u"Z:\\no\\such\\job.ini"), (Answers{"accepted", "finished: INI file non found."}));

    const std::string forty = "C:\\models\\0123456789abcdefghij\\car-4.ord";
    ASSERT_EQ(forty.size(), 40u);
    EXPECT_EQ(client.Run(frame, WriteTempFile(u"job-missing.ini", "[RENDER]\r\nInput=" + forty + "\r\n")),
              (Answers{"accepted", "finished: " + ResourceText(1481, u"...123456789abcdefghij\\car-4.ord")}));

    const std::u16string model = WriteTempFile(u"job model.ord", "not a model");
    EXPECT_EQ(client.Run(frame, WriteTempFile(u"job-damaged.ini", "[RENDER]\nInput=" + Narrow(model) + "\n")),
              (Answers{"accepted", "finished: " + ResourceText(1353)}));

    const std::u16string text = WriteTempFile(u"job notes.txt", "notes");
    EXPECT_EQ(client.Run(frame, WriteTempFile(u"job-text.ini", "[RENDER]\nInput=" + Narrow(text) + "\n")),
              (Answers{"accepted"}));

    PostMessageW(frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(run.ExitCode(), 0);
}

TEST(OrdalisRun, ThreeDMouseMotionReachesTheActiveViewScaledAndTheEngineIsRecorded)
{
    OrdalisProcess run(u"");
    HWND frame = run.WaitForFrame();
    ASSERT_NE(frame, nullptr);
    ATOM motion = GlobalAddAtomW(L"512 -1024 0 0 0 256");
    SendMessageW(frame, RegisterWindowMessageW(L"OrdalisSimulated3DMouse"), motion, 0);
    GlobalDeleteAtom(motion);
    const UINT viewMotion = WM_APP + 2;  // millionths
    EXPECT_EQ(SendMessageW(frame, viewMotion, 0, 0), 1000000);
    EXPECT_EQ(SendMessageW(frame, viewMotion, 1, 0), -2000000);
    EXPECT_EQ(SendMessageW(frame, viewMotion, 2, 0), 0);
    EXPECT_EQ(SendMessageW(frame, viewMotion, 5, 0), 500000);

    // The settings file of this environment, as the program names it.
    EXPECT_EQ(kglGetPrivateProfileInt(u"LXE", u"Engine", 0, kglGetFolder(KGL_FOLDER_SETTINGS)), 2);

    PostMessageW(frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(run.ExitCode(), 0);
}

TEST(OrdalisRun, MenuStateFollowsThePickFilterTheHotKeysAndTheDocument)
{
    OrdalisProcess run(u"");
    HWND frame = run.WaitForFrame();
    ASSERT_NE(frame, nullptr);
    auto checked = [&](UINT id) { return (SendMessageW(frame, kMenuState, id, 0) & MF_CHECKED) != 0; };
    auto greyed = [&](UINT id) { return (SendMessageW(frame, kMenuState, id, 0) & MF_GRAYED) != 0; };
    EXPECT_TRUE(checked(40280));  // no pick filter
    EXPECT_FALSE(checked(40272));
    EXPECT_TRUE(greyed(40091));   // a new document has no file to save to
    EXPECT_TRUE(greyed(40178));   // nothing selected
    EXPECT_EQ(SendMessageW(frame, kMenuState, 12345, 0), -1);

    SendMessageW(frame, WM_COMMAND, 40274, 0);
    EXPECT_TRUE(checked(40274));
    EXPECT_FALSE(checked(40280));

    // Holding '1' picks curves only while it is down, over any filter.
    PostMessageW(frame, WM_KEYDOWN, '1', 0);
    EXPECT_TRUE(WaitUntil([&] { return checked(40272); }));
    PostMessageW(frame, WM_KEYUP, '1', 0);
    EXPECT_TRUE(WaitUntil([&] { return !checked(40272); }));
    EXPECT_TRUE(checked(40274));

    SendMessageW(frame, WM_COMMAND, 40280, 0);
    EXPECT_TRUE(checked(40280));
    EXPECT_FALSE(checked(40274));

    // The switches: 3D snapping starts on (the settings' default), the other two off; each
    // command turns its own over.
    const struct {
        UINT id;
        bool atStart;
    } switches[] = {{40174, true}, {40175, false}, {40143, false}};
    for (const auto& s : switches) {
        EXPECT_EQ(checked(s.id), s.atStart) << s.id;
        SendMessageW(frame, WM_COMMAND, s.id, 0);
        EXPECT_EQ(checked(s.id), !s.atStart) << s.id;
    }
    for (const auto& s : switches)
        EXPECT_EQ(checked(s.id), !s.atStart) << s.id;

    PostMessageW(frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(run.ExitCode(), 0);
}

BOOL CALLBACK TopLeftView(HWND window, LPARAM data)
{
    WCHAR name[64];
    RECT r, best;
    HWND& found = *reinterpret_cast<HWND*>(data);
    if (!GetClassNameW(window, name, 64) || lstrcmpW(name, L"View3D") || !IsWindowVisible(window) ||
        !GetWindowRect(window, &r))
        return TRUE;
    if (!found || (GetWindowRect(found, &best) && r.left + r.top < best.left + best.top))
        found = window;
    return TRUE;
}

TEST(OrdalisRun, TheDigitizerArmConnectsOnTheFirstCommandAndIsSwitchedByTheNext)
{
    OrdalisProcess run(u"");
    HWND frame = run.WaitForFrame();
    ASSERT_NE(frame, nullptr);
    auto checked = [&] { return (SendMessageW(frame, kMenuState, 40052, 0) & MF_CHECKED) != 0; };
    EXPECT_FALSE(checked());
    // The simulated arm library of the test folder: connected, its updates are used at once.
    SendMessageW(frame, WM_COMMAND, 40052, 0);
    EXPECT_TRUE(checked());
    SendMessageW(frame, WM_COMMAND, 40052, 0);
    EXPECT_FALSE(checked());
    // An update whose reads succeed is taken without a box.
    SendMessageW(frame, RegisterWindowMessageW(L"MscribeUpdate"), 0, 0);
    EXPECT_EQ(FindWindowW(L"#32770", nullptr), nullptr);
    SendMessageW(frame, WM_COMMAND, 40052, 0);
    EXPECT_TRUE(checked());

    PostMessageW(frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(run.ExitCode(), 0);
}

TEST(OrdalisRun, ControlMakesTheViewUnderTheCursorActive)
{
    OrdalisProcess run(u"");
    HWND frame = run.WaitForFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(SendMessageW(frame, kActiveView, 0, 0), 0);
    HWND third = nullptr;  // the default layout puts the first view bottom right, the third top left
    EnumChildWindows(frame, TopLeftView, LPARAM(&third));
    ASSERT_NE(third, nullptr);
    RECT r;
    GetWindowRect(third, &r);
    ASSERT_TRUE(SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    PostMessageW(frame, WM_KEYDOWN, VK_CONTROL, 0);
    EXPECT_TRUE(WaitUntil([&] { return SendMessageW(frame, kActiveView, 0, 0) == 2; }));

    PostMessageW(frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(run.ExitCode(), 0);
}

TEST(OrdalisRun, PanelsComeBackOntoTheDisplayWhenItChanges)
{
    OrdalisProcess run(u"");
    HWND frame = run.WaitForFrame();
    ASSERT_NE(frame, nullptr);
    // The material editor floats; it is moved far off the monitors.
    HWND panel = FindWindowW(L"WndDockingView", nullptr);
    ASSERT_NE(panel, nullptr);
    SetWindowPos(panel, nullptr, 20000, 20000, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(frame, WM_DISPLAYCHANGE, 32, MAKELPARAM(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)));
    RECT r;
    GetWindowRect(panel, &r);
    EXPECT_LE(r.right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_LE(r.bottom, GetSystemMetrics(SM_CYSCREEN));
    EXPECT_GE(r.left, 0);
    EXPECT_GE(r.top, 0);

    PostMessageW(frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(run.ExitCode(), 0);
}

TEST(OrdalisRun, TheEssentialsWindowHoldsTheFrameAndRemembersItsCheckBox)
{
    OrdalisProcess run(u"");
    HWND frame = run.WaitForFrame();
    ASSERT_NE(frame, nullptr);
    SendMessageW(frame, WM_COMMAND, 281, 0);
    HWND essentials = FindWindowW(L"QM_Essentials", nullptr);
    ASSERT_NE(essentials, nullptr);
    EXPECT_TRUE(IsWindowVisible(essentials));
    EXPECT_FALSE(IsWindowEnabled(frame));
    RECT client;
    GetClientRect(essentials, &client);
    EXPECT_EQ(client.right, 585);
    EXPECT_EQ(client.bottom, 450);

    HWND check = GetDlgItem(essentials, 100);
    ASSERT_NE(check, nullptr);
    SendMessageW(check, BM_SETCHECK, BST_CHECKED, 0);
    SendMessageW(essentials, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(essentials));
    EXPECT_TRUE(IsWindowEnabled(frame));
    EXPECT_EQ(kglGetPrivateProfileInt(u"Misc", u"NoLoadEssentials", 0, kglGetFolder(KGL_FOLDER_SETTINGS)), 1);

    PostMessageW(frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(run.ExitCode(), 0);
}

TEST(OrdalisRun, VersionSwitchPrintsTheVersionAndEndsWithoutAWindow)
{
    OrdalisProcess run(u"-v -i a.ord -o b.x_t", true);
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.Output().rfind("Version: ", 0), 0u);
    EXPECT_EQ(run.ExitCode(), 0);
}

TEST(OrdalisRun, BatchRunThatCannotLoadSavesNothingLogsTheLoadAndEndsNonZero)
{
    WCHAR temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    std::u16string output = U(temp) + u"ordalis-batch-output.x_t";
    DeleteFileW(W(output));
    std::u16string timeLog = U(temp) + u"ordalis-batch-times.log";
    OrdalisProcess run(u"-i \"" + U(temp) + u"missing model.ord\" -o \"" + output + u"\" -tl \"" + timeLog + u"\"");
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.ExitCode(), 1);
    EXPECT_EQ(GetFileAttributesW(W(output)), INVALID_FILE_ATTRIBUTES);
    // The load is timed in the log; no save line follows it.
    HANDLE log = CreateFileW(W(timeLog), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(log, INVALID_HANDLE_VALUE);
    char text[256] = {};
    DWORD n = 0;
    ReadFile(log, text, sizeof(text) - 1, &n, nullptr);
    CloseHandle(log);
    const std::string lines(text, n);
    EXPECT_EQ(lines.rfind("missing model.ord Loaded:\t", 0), 0u) << lines;
    EXPECT_EQ(lines.find("Saved"), std::string::npos);
    EXPECT_EQ(lines.substr(lines.size() - 3), "s\r\n");
}

// The document as the control program reads it (the program's private question).
constexpr UINT kDocumentState = WM_APP + 5;
enum { DOC_ROOT_CHILDREN, DOC_MODIFIED, DOC_CAMERAS, DOC_VIEW_CAMERA };

// A drawing read by the Dxf plug-in from the plug-in folder and saved as a model, without any
// dialog: the model holds the drawing's group with its line on its layer.
TEST(OrdalisDocument, BatchRunConvertsADxfDrawing)
{
    const std::u16string drawing = WriteTempFile(u"ordalis-plan.dxf",
        "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nWalls\n10\n0\n20\n0\n30\n0\n11\n10\n21\n5\n31\n0\n"
        "0\nENDSEC\n0\nEOF\n");
    const std::u16string converted = TempPath(u"ordalis-plan.ord");
    DeleteFileW(W(converted));
    OrdalisProcess batch(u"-input \"" + drawing + u"\" -output \"" + converted + u"\" -shutdown");
    ASSERT_TRUE(batch.started);
    EXPECT_EQ(batch.ExitCode(), 0);
    const std::string model = FileStart(converted, 65536);
    EXPECT_EQ(model.rfind("Varnoxilander model file", 0), 0u);
    EXPECT_NE(model.find("ordalis-plan.dxf (DXF ASCII)"), std::string::npos);
    EXPECT_NE(model.find("Walls"), std::string::npos);
}

// A model converted to a DXF drawing by a batch run: the Dxf plug-in writes a 2000 file with its
// default options and shows no dialog.
TEST(OrdalisDocument, BatchRunWritesADxfDrawing)
{
    const std::u16string drawing = WriteTempFile(u"ordalis-part.dxf",
        "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nWalls\n10\n0\n20\n0\n30\n0\n11\n10\n21\n5\n31\n0\n"
        "0\nENDSEC\n0\nEOF\n");
    const std::u16string model = TempPath(u"ordalis-part.ord"), written = TempPath(u"ordalis-part-out.dxf");
    DeleteFileW(W(model));
    DeleteFileW(W(written));
    {
        OrdalisProcess batch(u"-input \"" + drawing + u"\" -output \"" + model + u"\" -shutdown");
        ASSERT_TRUE(batch.started);
        ASSERT_EQ(batch.ExitCode(), 0);
    }
    OrdalisProcess batch(u"-input \"" + model + u"\" -output \"" + written + u"\" -shutdown");
    ASSERT_TRUE(batch.started);
    EXPECT_EQ(batch.ExitCode(), 0);
    const std::string dxf = FileStart(written, 1 << 20);
    ASSERT_GT(dxf.size(), 8u);
    EXPECT_EQ(dxf.rfind("0\r\nSECTION\r\n2\r\nHEADER\r\n9\r\n$ACADVER\r\n1\r\nAC1015\r\n", 0), 0u);
    EXPECT_NE(dxf.find("0\r\nSPLINE\r\n"), std::string::npos);
    EXPECT_NE(dxf.find("8\r\nWalls\r\n"), std::string::npos);
    EXPECT_EQ(dxf.substr(dxf.size() - 8), "0\r\nEOF\r\n");
}

// A DWG drawing read by the Dwg plug-in from the plug-in folder and saved as a model, without
// any dialog: the model holds the drawing's group and its layers.
TEST(OrdalisDocument, BatchRunConvertsADwgDrawing)
{
    const std::u16string drawing = DosPath("ORDALIS_DWG_SAMPLE");
    ASSERT_FALSE(drawing.empty());
    const std::u16string converted = TempPath(u"ordalis-sample.ord");
    DeleteFileW(W(converted));
    OrdalisProcess batch(u"-input \"" + drawing + u"\" -output \"" + converted + u"\" -shutdown");
    ASSERT_TRUE(batch.started);
    EXPECT_EQ(batch.ExitCode(), 0);
    const std::string model = FileStart(converted, 1 << 20);
    EXPECT_EQ(model.rfind("Varnoxilander model file", 0), 0u);
    EXPECT_NE(model.find("release-2000.dwg (DWG)"), std::string::npos);
    EXPECT_NE(model.find("Walls"), std::string::npos);
}

// New objects by kind, a model saved through the Save As dialog, converted by a batch run and
// read back by the load message.
TEST(OrdalisDocument, CommandsBuildAModelThatSavesConvertsAndLoads)
{
    const std::u16string saved = TempPath(u"ordalis-document.ord"), converted = TempPath(u"ordalis-converted.ord");
    DeleteFileW(W(saved));
    DeleteFileW(W(converted));
    {
        OrdalisProcess run(u"");
        HWND frame = run.WaitForFrame();
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(SendMessageW(frame, kDocumentState, DOC_ROOT_CHILDREN, 0), 0);
        EXPECT_EQ(SendMessageW(frame, kDocumentState, DOC_CAMERAS, 0), 7);
        EXPECT_EQ(SendMessageW(frame, kDocumentState, DOC_MODIFIED, 0), 0);
        const int shown[4] = {-1, -2, -3, -7};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(SendMessageW(frame, kDocumentState, DOC_VIEW_CAMERA + i, 0), shown[i]) << i;

        SendMessageW(frame, WM_COMMAND, MAKEWPARAM(10005, 100), 0);
        EXPECT_EQ(SendMessageW(frame, kDocumentState, DOC_ROOT_CHILDREN, 0), 0);
        SendMessageW(frame, WM_COMMAND, MAKEWPARAM(10005, 0), 0);
        SendMessageW(frame, WM_COMMAND, MAKEWPARAM(10005, 101), 0);
        EXPECT_EQ(SendMessageW(frame, kDocumentState, DOC_ROOT_CHILDREN, 0), 2);
        EXPECT_EQ(SendMessageW(frame, kDocumentState, DOC_MODIFIED, 0), 1);

        // A new document has no path: Save asks for one.
        PostMessageW(frame, WM_COMMAND, 40018, 0);
        HWND dialog = WaitForDialog(run);
        ASSERT_NE(dialog, nullptr);
        SetDlgItemTextW(dialog, 0x47c, W(saved));  // the file name box
        SendMessageW(dialog, WM_COMMAND, IDOK, 0);
        for (int i = 0; i < 100 && SendMessageW(frame, kDocumentState, DOC_MODIFIED, 0); ++i)
            Sleep(50);
        EXPECT_EQ(SendMessageW(frame, kDocumentState, DOC_MODIFIED, 0), 0);
        EXPECT_EQ(FileStart(saved, 24), "Varnoxilander model file");
        // Only one recent file: its fourth entry does nothing.
        SendMessageW(frame, WM_COMMAND, 16003, 0);
        EXPECT_EQ(SendMessageW(frame, kDocumentState, DOC_ROOT_CHILDREN, 0), 2);
        Close(run, frame);
    }
    {
        OrdalisProcess batch(u"-input \"" + saved + u"\" -output \"" + converted + u"\" -shutdown");
        ASSERT_TRUE(batch.started);
        EXPECT_EQ(batch.ExitCode(), 0);
        EXPECT_EQ(FileStart(converted, 24), "Varnoxilander model file");
    }
    OrdalisProcess run(u"");
    HWND frame = run.WaitForFrame();
    ASSERT_NE(frame, nullptr);
    SendMessageW(frame, 1025, GlobalAddAtomW(W(converted)), 0);
    EXPECT_EQ(SendMessageW(frame, kDocumentState, DOC_ROOT_CHILDREN, 0), 2);
    EXPECT_EQ(SendMessageW(frame, kDocumentState, DOC_MODIFIED, 0), 0);
    // A render job naming a camera the model does not have is answered without a box.
    RenderClient client;
    EXPECT_EQ(client.Run(frame, WriteTempFile(u"job-camera.ini", "[RENDER]\nInput=" + Narrow(converted) + "\nCamera=99\n")),
              (std::vector<std::string>{"accepted", "finished: Camera not found."}));
    Close(run, frame);
}

// Save As through the real dialog: its hook makes the name end in the chosen type's extension,
// here the native one after an extension no type knows, and the model is saved under that name.
TEST(OrdalisDocument, SaveAsDialogMakesTheNameEndInTheChosenType)
{
    const std::u16string typed = TempPath(u"ordalis-typed.abc"), saved = typed + u".ord";
    DeleteFileW(W(typed));
    DeleteFileW(W(saved));
    OrdalisProcess run(u"");
    HWND frame = run.WaitForFrame();
    ASSERT_NE(frame, nullptr);
    SendMessageW(frame, WM_COMMAND, 10005, 0);
    PostMessageW(frame, WM_COMMAND, 40019, 0);
    if (HWND dialog = WaitForDialog(run)) {
        SetDlgItemTextW(dialog, 0x47c, W(typed));
        SendMessageW(dialog, WM_COMMAND, IDOK, 0);
    }
    for (int i = 0; i < 100 && SendMessageW(frame, kDocumentState, DOC_MODIFIED, 0); ++i)
        Sleep(50);
    EXPECT_EQ(FileStart(saved, 24), "Varnoxilander model file");
    EXPECT_EQ(GetFileAttributesW(W(typed)), INVALID_FILE_ATTRIBUTES);
    Close(run, frame);
}

// A program killed with unsaved changes: the next start offers them back, restores them unsaved
// and removes the folder, so the start after that asks nothing.
TEST(OrdalisDocument, NextStartAfterAKillOffersTheModelBack)
{
    {
        OrdalisProcess run(u"");
        HWND frame = run.WaitForFrame();
        ASSERT_NE(frame, nullptr);
        SendMessageW(frame, WM_COMMAND, 10005, 0);
        SendMessageW(frame, WM_COMMAND, 10005, 0);
        ASSERT_EQ(SendMessageW(frame, kDocumentState, DOC_ROOT_CHILDREN, 0), 2);
        TerminateProcess(run.process.hProcess, 9);
        WaitForSingleObject(run.process.hProcess, kStartMs);
    }
    {
        OrdalisProcess run(u"");
        HWND box = WaitForDialog(run);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(Narrow(BoxText(box)), ResourceText(1388));
        SendMessageW(box, WM_COMMAND, IDYES, 0);
        HWND frame = run.WaitForFrame();
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(SendMessageW(frame, kDocumentState, DOC_ROOT_CHILDREN, 0), 2);
        EXPECT_EQ(SendMessageW(frame, kDocumentState, DOC_MODIFIED, 0), 1);
        Close(run, frame);
    }
    OrdalisProcess run(u"");
    HWND frame = run.WaitForFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(SendMessageW(frame, kDocumentState, DOC_ROOT_CHILDREN, 0), 0);
    Close(run, frame);
}

TEST(OrdalisDocument, HelpWithoutItsFileSaysWhichFileIsMissing)
{
    OrdalisProcess run(u"");
    HWND frame = run.WaitForFrame();
    ASSERT_NE(frame, nullptr);
    PostMessageW(frame, WM_COMMAND, 40047, 0);
    HWND box = WaitForDialog(run);
    ASSERT_NE(box, nullptr);
    const std::string text = Narrow(BoxText(box));
    EXPECT_EQ(text.rfind(ResourceText(1615).substr(0, 14), 0), 0u) << text;
    EXPECT_NE(text.find("Help\\Ordalis.chm"), std::string::npos) << text;
    SendMessageW(box, WM_COMMAND, IDOK, 0);
    Close(run, frame);
}

// With performance logging New and Open log their times; a cancelled Open still logs its total.
TEST(OrdalisDocument, PerformanceLogTimesNewAndOpen)
{
    const std::u16string log = TempPath(u"ordalis-perf.log");
    OrdalisProcess run(u"-perflog \"" + log + u"\"");
    HWND frame = run.WaitForFrame();
    ASSERT_NE(frame, nullptr);
    SendMessageW(frame, WM_COMMAND, 40020, 0);
    PostMessageW(frame, WM_COMMAND, 40001, 0);
    HWND dialog = WaitForDialog(run);
    ASSERT_NE(dialog, nullptr);
    SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    const auto logged = [&](const char* text) { return FileStart(log, 4096).find(text) != std::string::npos; };
    EXPECT_TRUE(WaitUntil([&] { return logged("CMD_OPEN total time: "); }));
    EXPECT_TRUE(logged("CMD_NEW: "));
    EXPECT_TRUE(logged("CMD_Open start\r\n"));
    EXPECT_FALSE(logged("Before LoadFile"));  // nothing was loaded
    Close(run, frame);
}

// With safe saving on, Save asks first, and No saves nothing and asks nothing more.
TEST(OrdalisDocument, SafeSaveAsksBeforeSaving)
{
    const char16_t* settings = kglGetFolder(KGL_FOLDER_SETTINGS);
    kglWritePrivateProfileString(u"Misc", u"Safesave", u"1", settings);
    OrdalisProcess run(u"");
    HWND frame = run.WaitForFrame();
    kglWritePrivateProfileString(u"Misc", u"Safesave", nullptr, settings);
    ASSERT_NE(frame, nullptr);
    SendMessageW(frame, WM_COMMAND, 10005, 0);
    PostMessageW(frame, WM_COMMAND, 40018, 0);
    HWND box = WaitForDialog(run);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(Narrow(BoxText(box)), ResourceText(1451));
    SendMessageW(box, WM_COMMAND, IDNO, 0);
    // Answered once the command is over (or inside the Save As dialog, had it gone on).
    EXPECT_EQ(SendMessageW(frame, kDocumentState, DOC_MODIFIED, 0), 1);
    DialogSearch search{run.process.dwProcessId, nullptr};
    EnumWindows(FindDialog, LPARAM(&search));
    EXPECT_EQ(search.found, nullptr);
    Close(run, frame);
}

struct ViewRects {
    std::vector<RECT> visible;
};

BOOL CALLBACK CollectViews(HWND window, LPARAM data)
{
    WCHAR name[32];
    RECT rect;
    if (GetClassNameW(window, name, 32) && !lstrcmpW(name, L"View3D") && IsWindowVisible(window) &&
        GetWindowRect(window, &rect))
        reinterpret_cast<ViewRects*>(data)->visible.push_back(rect);
    return TRUE;
}

constexpr UINT kSelectionState = WM_APP + 6;
enum { SEL_COUNT, SEL_LAYERS, SEL_CURRENT_LAYER };

// Selecting, grouping and deleting objects, adding layers and reference leaves through the
// frame's commands.
TEST(OrdalisDocument, EditingCommandsSelectGroupAndDeleteObjectsAndAddLayers)
{
    OrdalisProcess run(u"");
    HWND frame = run.WaitForFrame();
    ASSERT_NE(frame, nullptr);
    const auto state = [&](int fact) { return SendMessageW(frame, kSelectionState, fact, 0); };
    const auto children = [&] { return SendMessageW(frame, kDocumentState, DOC_ROOT_CHILDREN, 0); };
    SendMessageW(frame, WM_COMMAND, MAKEWPARAM(10005, 0), 0);
    SendMessageW(frame, WM_COMMAND, MAKEWPARAM(10005, 101), 0);
    ASSERT_EQ(children(), 2);

    SendMessageW(frame, WM_COMMAND, 40071, 0);  // select all
    EXPECT_EQ(state(SEL_COUNT), 2);
    SendMessageW(frame, WM_COMMAND, 40049, 0);  // group
    EXPECT_EQ(children(), 1);
    SendMessageW(frame, WM_COMMAND, 40072, 0);  // select none
    EXPECT_EQ(state(SEL_COUNT), 0);
    SendMessageW(frame, WM_COMMAND, 40071, 0);
    EXPECT_EQ(state(SEL_COUNT), 3);
    SendMessageW(frame, WM_COMMAND, 40007, 0);  // delete
    EXPECT_EQ(children(), 0);
    EXPECT_EQ(state(SEL_COUNT), 0);

    EXPECT_EQ(state(SEL_LAYERS), 1);
    SendMessageW(frame, WM_COMMAND, 40156, 0);  // new layer, twice
    SendMessageW(frame, WM_COMMAND, 40156, 0);
    EXPECT_EQ(state(SEL_LAYERS), 3);
    EXPECT_EQ(state(SEL_CURRENT_LAYER), 2);

    SendMessageW(frame, WM_COMMAND, 10005, 0);
    SendMessageW(frame, WM_COMMAND, 40071, 0);
    SendMessageW(frame, WM_COMMAND, 40285, 0);  // a reference leaf of the new object
    EXPECT_EQ(children(), 2);

    Close(run, frame);
}

// Layout 10: three columns of a third of the client each.
TEST(OrdalisDocument, ViewLayoutFromTheSettingsPlacesThreeColumns)
{
    const char16_t* settings = kglGetFolder(KGL_FOLDER_SETTINGS);
    kglWritePrivateProfileString(u"Windows", u"Layout", u"10", settings);
    OrdalisProcess run(u"");
    HWND frame = run.WaitForFrame();
    kglWritePrivateProfileString(u"Windows", u"Layout", nullptr, settings);
    ASSERT_NE(frame, nullptr);
    ViewRects views;
    EnumChildWindows(frame, CollectViews, LPARAM(&views));
    ASSERT_EQ(views.visible.size(), 3u);
    const LONG width = views.visible[0].right - views.visible[0].left;
    for (const RECT& r : views.visible)
        EXPECT_LE(std::abs((r.right - r.left) - width), 1);
    Close(run, frame);
}

constexpr UINT kToolState = WM_APP + 7;
enum { TOOL_INDEX_OF, TOOL_ACTIVE_ID, TOOL_IN_LOOP, TOOL_ASKED };

// A tool command asks its tool's inputs inside the frame's command, which the program takes from
// its queue: the finish command ends the point input that waits and the next one is asked; a
// command that must not run inside the input ends it and runs once the loop has gone; a second
// tool command ends the first tool's input and starts its own tool afterwards, which the repeat
// command starts once more.
TEST(OrdalisTools, ToolCommandsAskInputsThatFinishAndLaterCommandsEnd)
{
    OrdalisProcess run(u"");
    HWND frame = run.WaitForFrame();
    ASSERT_NE(frame, nullptr);
    const auto tool = [&](int fact) { return SendMessageW(frame, kToolState, fact, 0); };
    const auto reaches = [&](int fact, LRESULT value) { return WaitUntil([&] { return tool(fact) == value; }); };
    const auto layers = [&] { return SendMessageW(frame, kSelectionState, SEL_LAYERS, 0); };
    const LRESULT segment = SendMessageW(frame, kToolState, TOOL_INDEX_OF, 23);
    const LRESULT rectangle = SendMessageW(frame, kToolState, TOOL_INDEX_OF, 22);
    ASSERT_GE(segment, 0);
    ASSERT_GE(rectangle, 0);

    PostMessageW(frame, WM_COMMAND, 11000 + segment, 0);
    ASSERT_TRUE(reaches(TOOL_IN_LOOP, 1));
    EXPECT_EQ(tool(TOOL_ACTIVE_ID), 23);
    EXPECT_EQ(tool(TOOL_ASKED), 0);
    EXPECT_TRUE(SendMessageW(frame, kMenuState, 40023, 0) & MF_GRAYED);  // no undo inside an input
    SendMessageW(frame, WM_COMMAND, 40121, 0);
    EXPECT_TRUE(reaches(TOOL_ASKED, 1));
    EXPECT_EQ(tool(TOOL_IN_LOOP), 1);

    const LRESULT before = layers();
    SendMessageW(frame, WM_COMMAND, 40156, 0);  // new layer
    EXPECT_TRUE(reaches(TOOL_IN_LOOP, 0));
    EXPECT_TRUE(WaitUntil([&] { return layers() == before + 1; }));
    EXPECT_EQ(tool(TOOL_ACTIVE_ID), 23);

    PostMessageW(frame, WM_COMMAND, 11000 + segment, 0);
    ASSERT_TRUE(reaches(TOOL_IN_LOOP, 1));
    PostMessageW(frame, WM_COMMAND, 11000 + rectangle, 0);
    EXPECT_TRUE(reaches(TOOL_ACTIVE_ID, 22));
    EXPECT_TRUE(reaches(TOOL_IN_LOOP, 1));
    EXPECT_EQ(tool(TOOL_ASKED), 0);
    EXPECT_EQ(layers(), before + 1);

    // Repeating the last tool starts it afresh: its first input is asked again.
    SendMessageW(frame, WM_COMMAND, 40121, 0);
    ASSERT_TRUE(reaches(TOOL_ASKED, 1));
    SendMessageW(frame, WM_COMMAND, 40126, 0);
    EXPECT_TRUE(reaches(TOOL_ASKED, 0));
    EXPECT_EQ(tool(TOOL_ACTIVE_ID), 22);
    EXPECT_EQ(tool(TOOL_IN_LOOP), 1);
    Close(run, frame);
}

// A box shown inside a tool's input (help without its file) runs a loop of its own; a command
// that waits for the input, arriving meanwhile, is held until the input loop has gone.
TEST(OrdalisTools, ACommandArrivingUnderABoxInsideTheInputRunsAfterTheInput)
{
    OrdalisProcess run(u"");
    HWND frame = run.WaitForFrame();
    ASSERT_NE(frame, nullptr);
    const auto tool = [&](int fact) { return SendMessageW(frame, kToolState, fact, 0); };
    const auto layers = [&] { return SendMessageW(frame, kSelectionState, SEL_LAYERS, 0); };
    const LRESULT segment = SendMessageW(frame, kToolState, TOOL_INDEX_OF, 23);
    ASSERT_GE(segment, 0);
    PostMessageW(frame, WM_COMMAND, 11000 + segment, 0);
    ASSERT_TRUE(WaitUntil([&] { return tool(TOOL_IN_LOOP) == 1; }));

    PostMessageW(frame, WM_COMMAND, 40047, 0);
    HWND box = WaitForDialog(run);
    ASSERT_NE(box, nullptr);
    const LRESULT before = layers();
    PostMessageW(frame, WM_COMMAND, 40156, 0);
    EXPECT_EQ(layers(), before);  // not while the box is up
    EXPECT_EQ(tool(TOOL_IN_LOOP), 1);
    // Posted behind the command, as a click on the button would come: a box ended by a sent
    // message drops what its loop takes from the queue in the same call.
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(WaitUntil([&] { return layers() == before + 1; }));
    EXPECT_EQ(tool(TOOL_IN_LOOP), 0);
    EXPECT_EQ(tool(TOOL_ACTIVE_ID), 23);
    Close(run, frame);
}

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // Every run is a first start: the program writes its default layout.
    remove(kglString(kglGetFolder(KGL_FOLDER_SETTINGS)).ToUtf8().c_str());
    return RUN_ALL_TESTS();
}
