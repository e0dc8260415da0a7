// The main frame: its creation, its close and destruction, and the private messages other
// instances and the control program send it.
#include "UI/App/WndFrame.h"

#include <commctrl.h>

#include <cmath>

#include "UI/App/App.h"
#include "UI/App/WndEssentials.h"
#include "UI/App/WndFrameAtoms.h"
#include "UI/App/cmdline/AppFileNames.h"
#include "UI/App/cmdline/AppRenderJob.h"
#include "UI/App/document/AppFileFilters.h"
#include "UI/App/shell/MacroRecorder.h"
#include "UI/Views/WndView3D.h"
#include "UI/WindowLib/wlDock.h"
#include "core/kglDebug.h"
#include "core/kglFolders.h"
#include "core/kglSettings.h"
#include "core/kglVersion.h"
#include "scene/kglRenderer.h"
#include "scene/kglUndoStore.h"

namespace {

// Resource ids of the three menus this file loads from the resource module: the model frame's
// menu, the drawing frame's menu, and the popup whose first submenu OnMacroMenu tracks.
constexpr int kMenuModel = 601;
constexpr int kMenuDrawing = 710;
constexpr int kMenuMacro = 709;
constexpr UINT kCommandExit = 40002, kCommandEssentials = 281, kCommandArm = 40052, kCommandToggleAnimation = 50012;
// The pick-kind ids are consecutive. OnKey checks kCommandPickKind0 + 0 for key '1' and + 1 for
// key '2', and OnCommand sends the four ids from kCommandPickKind0 up, plus kCommandPickNone, to
// SetPickFilter.
constexpr UINT kCommandPickKind0 = 40272, kCommandPickKind1 = 40273, kCommandPickNone = 40280;
// String id of the cannot-open text, formatted with the job's short name when a render job's input
// cannot be read.
constexpr uint32_t kTextCannotOpen = 1481;
// Code written to the macro recorder before a recorded command id, so the recording marks the id
// as a command.
constexpr int kMacroCommand = 10;

// An atom's name, empty when the atom names nothing.
bool SameFolder(kglString a, kglString b)
{
    for (kglString* s : {&a, &b})
        if (s->GetLength() && (s->GetAt(int(s->GetLength()) - 1) == u'\\' || s->GetAt(int(s->GetLength()) - 1) == u'/'))
            s->Delete(int(s->GetLength()) - 1, 1);
    // An empty first path never matches, not even an empty second one, so an atom that names
    // nothing never counts as the same folder.
    return !a.IsEmpty() && a.CompareNoCase(b) == 0;
}

}  // namespace

// The zeroed buffer holds 257 characters, and only the n characters the call reports are taken. A
// failed lookup returns 0 and so gives an empty text.
kglString FrameAtomText(ATOM atom)
{
    WCHAR name[257] = {};
    const UINT n = GlobalGetAtomNameW(atom, name, 257);
    kglString text;
    text.Set(std::u16string_view(reinterpret_cast<const char16_t*>(name), n));
    return text;
}

// Readable here means that fopen in binary read mode succeeds on the native form of the path. The
// file is closed again at once.
bool FrameCanRead(const kglString& path)
{
    FILE* file = fopen(AppNativePath(path).ToUtf8().c_str(), "rb");
    if (file)
        fclose(file);
    return file != nullptr;
}

const WCHAR* WndFrame::GetClassName()
{
    // Every run mode except the render server uses one fixed class name.
    if (theApp->runMode != APP_RUN_RENDER_SERVER)
        return L"Ordalis90";
    // In render-server mode the name is formatted from the render client's text into a static
    // buffer, so each call overwrites the previous result.
    static WCHAR name[64];
    wsprintfW(name, L"Ordalis#%s", reinterpret_cast<const WCHAR*>(theApp->renderServerClient));
    return name;
}

HICON WndFrame::GetClassIcon()
{
    return LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(601));
}

void WndFrame::CreateDockingViews(wlWndInnerFrame* inner)
{
    const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
    struct Place {
        uint32_t caption;
        wlRect floating;
        SIZE docked;
    };
    // The tool bars' floating rectangles start two menu-bar heights below the top of the screen.
    const int m = GetSystemMetrics(SM_CYMENU);
    // Each place holds, by view index, a caption string id, a floating rectangle and a docked
    // size, all taken from the screen size. On a 1920x1080 screen view 0 floats at
    // (384,216)-(1152,648) and docks at 240x180.
    const Place places[VIEW_COUNT] = {
        {1307, wlRect(cx / 5, cy / 5, 3 * cx / 5, 3 * cy / 5), {cx / 8, cy / 6}},
        {1398, wlRect((cx - 700) / 2, cy / 3, (cx - 700) / 2 + 700, 2 * cy / 3), {cx / 8, cy / 6}},
        {1304, wlRect(cx - cx / 5, cy - cy / 3, cx, cy), {cx / 8, cy / 6}},
        {1339, wlRect(0, 2 * m, 82, cy / 3 + 2 * m), {90, cy / 6}},
        {1340, wlRect(82, 2 * m, 178, 2 * m + 200), {90, 34}},
        {1464, wlRect(178, 2 * m, 274, 2 * m + 155), {90, 34}},
    };
    // Each view object is stored in dockingViews before its window is created. A view whose
    // creation fails stays stored, with no caption, rectangle or content.
    for (int i = 0; i < VIEW_COUNT; ++i) {
        // Only the tool page's view is a WndDockingView_MT.
        WndDockingView* view = i == VIEW_PARAMS ? new WndDockingView_MT : new WndDockingView;
        dockingViews[i] = view;
        view->extendedStyle = WS_EX_TOOLWINDOW;
        view->layoutIndex = i;
        if (!view->CreateIn(inner))
            continue;
        SetWindowTextW(view->window, AppText(places[i].caption));
        view->floatRect = places[i].floating;
        view->dockedSize = places[i].docked;
        // The material editor's view is the one made undockable.
        if (i == VIEW_MATERIALS)
            view->SetDockable(0);
        // The tool page becomes the content of its view. The browser and material views get an
        // empty static child. The tool bars get a toolbar class, and all except the main tool bar
        // add style bits 3.
        if (i == VIEW_PARAMS) {
            theApp->paramPage.CreateChild(view->window);
            view->content = theApp->paramPage.window;
        } else if (i == VIEW_BROWSER || i == VIEW_MATERIALS)
            view->content = CreateWindowExW(0, L"static", L"", WS_CHILD | WS_VISIBLE, 0, 0, 1, 1, view->window,
                                            nullptr, theApp->instance, nullptr);
        else
            view->content = CreateWindowExW(0, i == VIEW_MAIN_TOOLS ? L"WL_XToolbar" : L"WL_Toolbar", L"",
                                            WS_CHILD | WS_VISIBLE | (i == VIEW_MAIN_TOOLS ? 0 : 3), 0, 0, 1, 1,
                                            view->window, nullptr, theApp->instance, nullptr);
        // The Japanese texts of the tool groups need the larger font of the user interface.
        if (i == VIEW_MAIN_TOOLS && theApp->languages.GetLanguageCode().EqualsText(u"ja"))
            SendMessageW(view->content, WM_SETFONT, WPARAM(theApp->uiFont), FALSE);
        // Every view starts hidden and is placed at its floating rectangle.
        view->SetShown(0);
        wlSetWindowRect(view->window, view->floatRect);
    }
}

void WndFrame::Create3DViews(HWND client)
{
    // Four 3D views share the display object and the document. Each is created in the model
    // client, registered in both views3D and views, and shown without taking activation.
    for (int i = 0; i < 4; ++i) {
        auto* view = new WndView3D(theApp->display, theApp->document);
        theApp->views3D.Append(view);
        view->CreateIn(client);
        theApp->views.Append(&view->appView);
        ShowWindow(view->window, SW_SHOWNA);
    }
    // The first 3D view is activated and becomes both the active view and, through its appView,
    // the current view.
    theApp->views3D[0]->Activate();
    theApp->activeView = theApp->views3D[0];
    theApp->currentView = &theApp->activeView->appView;
}

// The animation panel's window: a grey strip under the model client, shown in animation mode.
void WndFrame::CreateAnimationPanel()
{
    // The class uses the default window procedure, so the panel only paints its grey class brush.
    WNDCLASSW cls = {};
    cls.style = CS_HREDRAW | CS_VREDRAW;
    cls.lpfnWndProc = DefWindowProcW;
    cls.hInstance = theApp->instance;
    cls.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    cls.hbrBackground = CreateSolidBrush(RGB(192, 192, 192));
    cls.lpszClassName = L"qmAnimPanel";
    RegisterClassW(&cls);
    // The panel is a child of the frame and is created with zero size.
    animationPanel = CreateWindowExW(0, L"qmAnimPanel", L"Animation Panel", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                                     0, 0, 0, 0, window, nullptr, theApp->instance, nullptr);
}

int WndFrame::OnCreate()
{
    App& app = *theApp;
    const char16_t* settings = kglGetFolder(KGL_FOLDER_SETTINGS);
    // The OpenGL extension flags come from the settings file. The engine the display actually
    // opened is written back under Engine: 2 for OpenGL, 1 otherwise.
    const int extensions = kglGetPrivateProfileInt(u"LXE", u"OGLExts", 0, settings);
    app.display.Open(kglLX_EngineOpenGL, window, uint32_t(extensions), nullptr);
    const int engine = app.display.GetEngine() == kglLX_EngineOpenGL ? 2 : 1;
    kglWritePrivateProfileString(u"LXE", u"Engine", engine == 2 ? u"2" : u"1", settings);
    tooltip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, TTS_ALWAYSTIP, 0, 0, 0, 0, window, nullptr,
                              app.instance, nullptr);
    tooltipEx.Create(window, nullptr, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, app.instance);
    CreateAnimationPanel();

    // The model frame is appended first and the drawing frame second. GetInnerFrame(0) and
    // SetActiveInnerFrame(0) therefore mean the model frame.
    auto* model = new WndInnerFrame_Model;
    model->world = &app.document;
    model->animationPanel = animationPanel;
    model->name = kglString(app.LoadStringCopy(1521));
    model->menu = LoadMenuW(app.resourceModule, MAKEINTRESOURCEW(kMenuModel));
    innerFrames.Append(model);
    // If the model frame's window cannot be created, OnCreate returns -1. WM_CREATE then returns
    // -1 and the frame window is not created.
    if (!model->CreateIn(this))
        return -1;
    // The client must exist before the 3D views, which are created inside its window. The docking
    // views are created in the model frame.
    model->client = new WndClient;
    model->client->CreateChild(model->window);
    CreateDockingViews(model);
    Create3DViews(model->client->window);
    app.console.Create(window, nullptr, 0, 0, 0, 0, nullptr, app.instance);
    app.console.PlaceOverMenuBar();
    app.BuildModeToolbar();
    app.BuildSnapToolbar();
    app.BuildToolToolbar();

    auto* drawing = new wlWndInnerFrame;
    drawing->name = kglString(app.LoadStringCopy(1522));
    drawing->menu = LoadMenuW(app.resourceModule, MAKEINTRESOURCEW(kMenuDrawing));
    innerFrames.Append(drawing);
    drawing->CreateIn(this);
    drawing->client = new WndClient_Drawing;
    drawing->client->CreateChild(drawing->window);

    SetActiveInnerFrame(0);
    ShowWindow(model->client->window, SW_SHOW);
    // Minutes are turned into milliseconds: 5 minutes gives a 300000 ms period. With zero minutes
    // no timer is set.
    if (app.settings.autosaveMinutes)
        SetTimer(window, autosaveTimer, UINT(app.settings.autosaveMinutes) * 60000u, nullptr);
    // This connection is closed and reopened as the application loses and gains activation, and
    // closed for good on WM_DESTROY.
    mouseConnection = app.mouse3D.Open(window);
    return 0;
}

// Saves a document that has its own native file; a failure keeps it modified and says why.
void WndFrame::OnAutosave()
{
    App& app = *theApp;
    // Nothing is saved while a macro plays, for a document with no path, with autosave off, or
    // when the selected file filter is not index 0.
    if (app.macroPlaying || app.currentPath.IsEmpty() || !app.settings.autosave || app.files.filterIndex != 0)
        return;
    app.files.filterPositions.SetCount(0, 0);
    // Only a successful save clears both modified and changed.
    if (app.SaveFile(app.currentPath.GetBuffer(), 0)) {
        app.modified = app.changed = 0;
        return;
    }
    // A lastError of -1 ends the failure without a box. A null lastError falls back to the
    // cannot-save text.
    if (app.lastError == reinterpret_cast<const char16_t*>(-1))
        return;
    app.MessageBox(app.lastError ? app.lastError : app.LoadStringCopy(kFrameTextCannotSave), app.LoadStringCopy(kFrameTextCaption),
                   MB_ICONWARNING);
}

bool WndFrame::OnKey(WPARAM key, bool down)
{
    App& app = *theApp;
    // Control activates the view under the cursor when pressed. The press counts as handled and
    // the release is left to the base.
    if (key == VK_CONTROL) {
        if (down)
            app.ActivateViewUnderCursor();
        return down;
    }
    if (key != '1' && key != '2')
        return false;
    const int which = int(key - '1');
    // With hotKeys12 off a press is left to the base. The matching release is still handled, and
    // its hot key is removed.
    if (down && !app.hotKeys12)
        return false;
    // Key '1' uses slot 0 and key '2' uses slot 1. The same offset picks the pick-kind menu item
    // that is checked or cleared.
    app.keysHeld[which] = down;
    if (wlWndInnerFrame* model = GetInnerFrame(0))
        CheckMenuItem(model->menu, kCommandPickKind0 + which, MF_BYCOMMAND | (down ? MF_CHECKED : MF_UNCHECKED));
    // The views take the cursor's own position as a mouse move and pick again.
    POINT cursor;
    if (GetCursorPos(&cursor))
        SetCursorPos(cursor.x, cursor.y);
    if (!down && !app.hotKeys12)
        app.RemoveHotKey(int(key), 0);
    return true;
}

void WndFrame::OnDisplayChange()
{
    App& app = *theApp;
    // Monitors are enumerated again before anything is fitted to them.
    app.EnumMonitors();
    // Each docking view that exists is moved onto a monitor of the new layout.
    for (int view : {VIEW_MAIN_TOOLS, VIEW_TOOLS1, VIEW_TOOLS2, VIEW_PARAMS, VIEW_MATERIALS, VIEW_BROWSER})
        if (dockingViews[view])
            app.FitWindowToMonitor(dockingViews[view]->window);
    // The dialogs that remember their place open later where it was moved.
    for (POINT& position : app.dialogPositions)
        app.FitPositionToMonitor(nullptr, position);
}

// The macro menu of a middle click on the frame's caption while a macro is recorded.
void WndFrame::OnMacroMenu()
{
    App& app = *theApp;
    HMENU menu = LoadMenuW(app.resourceModule, MAKEINTRESOURCEW(kMenuMacro));
    if (!menu)
        return;
    POINT cursor = {};
    GetCursorPos(&cursor);
    // TPM_RETURNCMD makes the call return the chosen id, or 0 when the menu is dismissed, instead
    // of posting WM_COMMAND. TPM_NONOTIFY holds back the menu notifications.
    const UINT command = UINT(TrackPopupMenu(GetSubMenu(menu, 0), TPM_RETURNCMD | TPM_NONOTIFY, cursor.x, cursor.y, 0,
                                             window, nullptr));
    // The menu is destroyed before the command runs. The id goes straight to OnMacroCommand and
    // bypasses OnCommand's macro recording.
    DestroyMenu(menu);
    OnMacroCommand(command);
}

// The item's state once the frame's menu state is set, as the user sees it on opening the menu.
LRESULT WndFrame::MenuState(UINT id)
{
    // The menu is the active inner frame's, or the frame's own when there is none. WM_INITMENU is
    // sent first so its checks and greying are current.
    wlWndInnerFrame* inner = GetInnerFrame(unsigned(GetActiveInnerFrame()));
    HMENU menu = inner ? inner->menu : GetMenu(window);
    SendMessageW(window, WM_INITMENU, WPARAM(menu), 0);
    // GetMenuState returns -1 for an id the menu lacks, and it reaches the caller sign-extended
    // through int.
    return LRESULT(int(GetMenuState(menu, id, MF_BYCOMMAND)));
}

LRESULT WndFrame::MenuTitle(UINT position)
{
    wlWndInnerFrame* inner = GetInnerFrame(unsigned(GetActiveInnerFrame()));
    WCHAR title[256] = {};
    // A position without a string gives 0 instead of an atom.
    if (!GetMenuStringW(inner ? inner->menu : GetMenu(window), position, title, 256, MF_BYPOSITION))
        return 0;
    // The title goes back as a global atom, which the receiver reads and deletes.
    return GlobalAddAtomW(title);
}

void WndFrame::AnswerJob(HWND client, const char16_t* error)
{
    // A success posts atom 0. An error adds a global atom of its text and clears the pending job
    // input.
    ATOM atom = error ? GlobalAddAtomW(reinterpret_cast<const WCHAR*>(error)) : 0;
    if (error)
        theApp->renderJobInput.Empty();
    PostMessageW(client, APP_MSG_JOB_FINISHED, atom, 0);
}

// One render job of a render client: the model of the job file loaded and rendered, every
// outcome answered to the client (never a box).
void WndFrame::OnRenderJob(ATOM atom, HWND client)
{
    App& app = *theApp;
    // The job file's atom is read and then deleted before any check, so it is freed even when no
    // client is given.
    const kglString jobFile = FrameAtomText(atom);
    GlobalDeleteAtom(atom);
    if (!client)
        return;
    // The client is told the job was taken before the job file is even read.
    PostMessageW(client, APP_MSG_JOB_ACCEPTED, 0, 0);
    AppRenderJob job;
    if (!AppReadRenderJob(AppNativePath(jobFile).GetBuffer(), job))
        return AnswerJob(client, u"INI file non found.");
    app.renderJobInput = job.input;
    // A waiting input is ended; a running input loop cannot be left for the job.
    if (app.paramPage.IsBusy() && !app.paramPage.CancelInput())
        return AnswerJob(client, u"Cannot enter Server mode.");
    if (!FrameCanRead(job.input)) {
        std::u16string text = kglFormatWide(app.LoadStringCopy(kTextCannotOpen), AppShortJobName(job.input).GetBuffer());
        return AnswerJob(client, text.c_str());
    }
    // An input that is not a model file ends the call without a finishing answer.
    if (!AppIsModelFileName(job.input))
        return;
    // The New command with lParam 1 answers nonzero when its save question was cancelled, and then
    // the job fails.
    if (SendMessageW(window, WM_COMMAND, kAppCommandNew, 1))
        return AnswerJob(client, u"Internal error.");
    app.document.Reset();
    app.currentPath = job.input;
    app.shortName = AppDocumentShortName(job.input);
    // On a failed load the path, name and flags are reset and a new document replaces the
    // half-loaded one. A lastError of -1 gives a fixed text, and a null one gives the cannot-read
    // string.
    if (!app.LoadFile(job.input.GetBuffer(), 1, 2)) {
        app.currentPath.Empty();
        app.shortName.Empty();
        app.modified = app.changed = 0;
        SendMessageW(window, WM_COMMAND, kAppCommandNew, 1);
        const char16_t* error = app.lastError == reinterpret_cast<const char16_t*>(-1) ? u"Error reading file."
                                : app.lastError ? app.lastError
                                                : app.LoadStringCopy(kFrameTextCannotRead);
        return AnswerJob(client, error);
    }
    app.undo.Clear();
    app.modified = app.changed = 0;
    app.UpdateTitle();
    if (!app.cameras.GetCount())
        return AnswerJob(client, u"No cameras in file.");
    // The camera index is compared unsigned, so a negative index also counts as not found: -1
    // becomes 4294967295.
    if (uint32_t(job.camera) >= app.cameras.GetCount())
        return AnswerJob(client, u"Camera not found.");
    kglRenderer* renderer = kglFindRenderer(app.rendererId);
    // Without the selected renderer the document is replaced by a new one, and no finishing answer
    // is posted.
    if (!renderer) {
        SendMessageW(window, WM_COMMAND, kAppCommandNew, 1);
        return;
    }
    if (const char16_t* error = RenderClientJob(*renderer, job))
        return AnswerJob(client, error);
    // On success the answer carries atom 0. The input is then cleared and a new document replaces
    // the rendered one.
    AnswerJob(client, nullptr);
    app.renderJobInput.Empty();
    SendMessageW(window, WM_COMMAND, kAppCommandNew, 1);
}

// Offers the message to the 3D-mouse driver; a motion goes to the active view, scaled to its
// navigation units. 1 when the message was the driver's.
int WndFrame::OnMouseEvent(UINT msg, WPARAM wParam, LPARAM lParam)
{
    // The driver fills six values, three translations followed by three rotations. Each is divided
    // by 512, so 1024 becomes 2.0.
    long values[6];
    if (!theApp->mouse3D.GetMotion(mouseConnection, msg, wParam, lParam, values))
        return 0;
    if (WndView3D* view = theApp->activeView) {
        const kglVector4 translation(values[0] / 512.0, values[1] / 512.0, values[2] / 512.0);
        const kglVector4 rotation(values[3] / 512.0, values[4] / 512.0, values[5] / 512.0);
        view->Navigate6D(translation, rotation);
    }
    // The message counts as the driver's even when no view is active, so it never reaches the
    // base.
    return 1;
}

// Closing asks the New command's save question; a tool asking its inputs in a loop ends first,
// and the close comes again after it. A close arriving while the question is open is dropped:
// the user is being asked already.
void WndFrame::OnClose(WPARAM wParam, LPARAM lParam)
{
    App& app = *theApp;
    // A close that arrives while the question is open returns without asking again.
    if (asking)
        return;
    if (app.paramPage.IsBusy() && !app.paramPage.CancelInput()) {
        // The close is posted again and retried from the message queue.
        PostMessageW(window, WM_CLOSE, wParam, lParam);
        return;
    }
    asking = true;
    // The New command with lParam 1 asks the save question. A nonzero answer means the user
    // cancelled, and the frame stays open.
    const LRESULT cancelled = SendMessageW(window, WM_COMMAND, kAppCommandNew, 1);
    asking = false;
    // The tool is ended whether the close goes on or not.
    app.paramPage.EndTool();
    if (cancelled)
        return;
    // A render server neither leaves animation mode nor saves settings on close.
    if (app.runMode != APP_RUN_RENDER_SERVER) {
        if (app.document.GetAnimationMode())
            SendMessageW(window, WM_COMMAND, kCommandToggleAnimation, 0);
        app.SaveSettings();
    }
    // A tool may be asking its inputs: it ends before the document releases it.
    app.paramPage.EndTool();
    app.document.Reset();
    app.arm.Disconnect();
    DestroyWindow(window);
}

void WndFrame::OnSysCommand(WPARAM command)
{
    // The low four bits of a system command are reserved by the system, so they are masked off
    // before comparing.
    const UINT kind = UINT(command & 0xFFF0);
    if (kind != SC_MINIMIZE && kind != SC_RESTORE)
        return;
    for (HWND browser : theApp->libraryBrowsers)
        if (IsWindow(browser))
            ShowWindow(browser, kind == SC_MINIMIZE ? SW_HIDE : SW_SHOWNA);
}

LRESULT WndFrame::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    // A command that must wait for a running input is posted again, and this call returns.
    if (WaitsForInput(id) && PostAgainWhileBusy(wParam, lParam))
        return 0;
    // Recording happens before any handler runs, so a command OnMacroCommand itself handles is
    // recorded too when IsRecordedCommand accepts it.
    if (MacroRecorder::IsRecordedCommand(id))
        MacroRecorder::WriteCode(kMacroCommand, int(id));
    if (OnMacroCommand(id))
        return 0;
    LRESULT result = 0;
    // Only the document commands pass an answer back; every other handled command returns 0.
    if (OnDocumentCommand(wParam, lParam, result))
        return result;
    if (OnToolCommand(wParam, lParam))
        return 0;
    if (id == kCommandExit) {
        // Exit posts WM_CLOSE, so it goes through the same save question as closing the window.
        PostMessageW(window, WM_CLOSE, 0, 0);
        return 0;
    }
    if (id == kCommandArm) {
        OnArmCommand();
        return 0;
    }
    if (ToggleSwitch(id))
        return 0;
    if (OnViewCommand(id) || OnModeCommand(id) || OnPanelCommand(wParam, lParam) || OnRenderCommand(wParam, lParam) ||
        OnPageCommand(id))
        return 0;
    if (id == kCommandEssentials) {
        WndEssentials::Open(window);
        return 0;
    }
    // The ids kCommandPickKind0 to kCommandPickKind0 + 3, plus the none command, set the pick
    // filter.
    if ((id >= kCommandPickKind0 && id < kCommandPickKind0 + 4) || id == kCommandPickNone) {
        SetPickFilter(id);
        return 0;
    }
    if (OnEditCommand(id))
        return 0;
    if (OnLayerCommand(id))
        return 0;
    // Ids that no handler claims go to the base frame.
    return wlWndFrame::OnCommand(wParam, lParam);
}

LRESULT WndFrame::DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_CREATE:
        // Returning -1 from WM_CREATE makes the window's creation fail.
        if (OnCreate() < 0)
            return -1;
        break;
    case WM_CLOSE:
        // The demo rotation turns a view's camera until it is stopped.
        if (theApp->demoRunning)
            return 0;
        // EndDemoThread is reached only when no demo rotation is running.
        theApp->EndDemoThread();
        OnClose(wParam, lParam);
        return 0;
    case WM_DESTROY:
        // Destruction stops autosave, clears runFlag, empties the undo store and closes the 3D
        // mouse. The connection is zeroed so nothing later closes it twice.
        KillTimer(hwnd, autosaveTimer);
        theApp->runFlag = 0;
        if (theApp->undoStore)
            theApp->undoStore->Clear();
        theApp->mouse3D.Close(mouseConnection);
        mouseConnection = 0;
        break;
    case WM_ACTIVATEAPP:
        // The 3D mouse talks to the active application only.
        if (!wParam) {
            theApp->mouse3D.Close(mouseConnection);
            mouseConnection = 0;
        } else if (!mouseConnection)
            mouseConnection = theApp->mouse3D.Open(window);
        // The activation state is passed on as WM_NCACTIVATE to the default procedure, which
        // redraws the caption for it.
        return DefWindowProcW(hwnd, WM_NCACTIVATE, wParam, 0);
    case WM_NCACTIVATE: {
        // Held Control and Alt give back their snapping when another window takes the focus.
        MSG record = {hwnd, msg, wParam, lParam, 0, {0, 0}};
        theApp->PreTranslateMessage(&record);
        // Returning 1 lets the activation change go ahead without the default procedure repainting
        // the caption here.
        return 1;
    }
    case WM_SYSCOMMAND:
        // SC_KEYMENU, the keyboard's menu activation, is swallowed, so Alt or F10 never opens the
        // frame's menu.
        if ((wParam & 0xFFF0) == SC_KEYMENU)
            return 0;
        OnSysCommand(wParam);
        break;
    case WM_TIMER:
        // Only the autosave timer is handled here; other timers go to the base.
        if (wParam == autosaveTimer) {
            OnAutosave();
            return 0;
        }
        break;
    case WM_KEYDOWN:
    case WM_KEYUP:
        if (OnKey(wParam, msg == WM_KEYDOWN))
            return 0;
        break;
    case WM_DISPLAYCHANGE:
        OnDisplayChange();
        break;
    case WM_MOVE:
    case WM_SIZE: {
        // The base lays out the inner frame first; the console line follows the menu bar.
        const LRESULT result = wlWndFrame::DefProc(hwnd, msg, wParam, lParam);
        theApp->console.PlaceOverMenuBar();
        return result;
    }
    case WM_NCMBUTTONDOWN:
        // A middle click on the non-client area opens the macro menu only while a macro is being
        // recorded.
        if (theApp->macroRecording) {
            OnMacroMenu();
            return 0;
        }
        break;
    case WM_INITMENU:
        OnInitMenu(HMENU(wParam));
        return 0;
    case APP_MSG_CLOSE_RENDER_WINDOW:
        if (theApp->renderWindow)
            PostMessageW(theApp->renderWindow, WM_CLOSE, 0, 0);
        return 0;
    case APP_MSG_RENDER_AGAIN:
        if (theApp->renderWindow)
            PostMessageW(theApp->renderWindow, APP_MSG_RENDER_JOB, 0, 0);
        return 0;
    case APP_MSG_DEMO_FRAMES:
        return theApp->demoFrames;
    case APP_MSG_MENU_STATE:
        return MenuState(UINT(wParam));
    case APP_MSG_MENU_TITLE:
        return MenuTitle(UINT(wParam));
    case APP_MSG_ACTIVE_VIEW:
        // The active view's index in views3D, or -1 when no view matches.
        for (uint32_t i = 0; i < theApp->views3D.GetCount(); ++i)
            if (theApp->views3D[i] == theApp->activeView)
                return LRESULT(i);
        return -1;
    case APP_MSG_RENDER_JOB:
        OnRenderJob(ATOM(wParam), HWND(lParam));
        return 0;
    case APP_MSG_VIEW_MOTION:
        // Motion component wParam, from 0 to 5, is scaled by a million and rounded, so 0.25 gives
        // 250000. An out-of-range index or no active view gives 0.
        return theApp->activeView && wParam < 6 ? LRESULT(std::lround(theApp->activeView->motion[wParam] * 1e6)) : 0;
    case APP_MSG_LOAD_FILE:
        OnLoadFile(ATOM(wParam), lParam);
        return 0;
    case APP_MSG_VERSION:
        return LRESULT(KGL_VERSION_WORD);
    case APP_MSG_OWNS_UNDO_FOLDER:
        // Nonzero when the folder named by the atom is this instance's undo folder. The atom is
        // only read here, not deleted.
        return theApp->undoStore &&
               SameFolder(FrameAtomText(ATOM(wParam)), AppShellPath(theApp->undoStore->GetFolder()));
    case APP_MSG_REGISTRY_COUNT:
        return theApp->RegistryCount(int(wParam));
    case APP_MSG_DOCUMENT_STATE:
        return theApp->DocumentState(int(wParam));
    case APP_MSG_SELECTION_STATE:
        return theApp->SelectionState(int(wParam));
    case APP_MSG_TOOL_STATE:
        return theApp->ToolState(int(wParam), int(lParam));
    case APP_MSG_VIEW_WINDOW:
        // The window of 3D view wParam, or 0 for an index past the end.
        return wParam < theApp->views3D.GetCount() ? LRESULT(theApp->views3D[uint32_t(wParam)]->window) : 0;
    case APP_MSG_VIEW_PIXEL:
        return theApp->ViewPixel(uint32_t(wParam), lParam);
    case APP_MSG_RESULT_VALUE:
        return theApp->ResultValue(int(wParam), int(lParam));
    case APP_MSG_WAITING_POINT:
        return theApp->WaitingPointValue(int(wParam));
    case APP_MSG_VIEW_COLOUR:
        return theApp->ViewColour(uint32_t(wParam), lParam);
    case APP_MSG_CURRENT_ORIGIN:
        return theApp->CurrentOrigin(int(wParam));
    default:
        // The msg test means an arm message id of 0 never matches, even when armMessage is 0.
        if (msg == theApp->armMessage && msg && theApp->armActive) {
            OnArmUpdate();
            return 0;
        }
        // Any message left over is offered to the 3D-mouse driver before the base.
        if (OnMouseEvent(msg, wParam, lParam))
            return 0;
    }
    return wlWndFrame::DefProc(hwnd, msg, wParam, lParam);
}
