// The application object: construction, the scene model's questions, and the start steps that
// read the command line and the environment file.
#include "UI/App/App.h"

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "UI/App/AppFontDialog.h"
#include "UI/App/AppImageHost.h"
#include "UI/App/AppLayout.h"
#include "UI/App/AppMacroPlayer.h"
#include "UI/App/AppPlugins.h"
#include "UI/App/AppResources.h"
#include "UI/App/shell/MacroRecorder.h"
#include "UI/App/shell/kglMonitorFit.h"
#include "UI/App/shell/kglPluginFolder.h"
#include "UI/App/shell/kglTextCache.h"
#include "UI/App/wiring/AppWiring.h"
#include "UI/Views/WndView3D.h"
#include "UI/WindowLib/calc/wlGradientCalc.h"
#include "core/kglDebug.h"
#include "core/kglFolders.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/history/kglModelingTool.h"
#include "scene/history/kglToolRegistry.h"
#include "scene/kglFileFilter.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglMain.h"
#include "scene/kglRenderer.h"
#include "scene/kglTextTable.h"

// Set by the constructor and cleared by the destructor. The monitor-fit lambda in RestoreLayout
// captures nothing and reaches the application through this pointer.
App* theApp = nullptr;

// Only paths starting with '/' are converted through Wine to the shell's form; any other path, or
// a failed conversion, is returned unchanged. The converted buffer belongs to the process heap and
// is freed there after it has been copied.
kglString AppShellPath(const kglString& path)
{
    if (path.IsEmpty() || path.GetAt(0) != u'/')
        return path;
    WCHAR* dos = wine_get_dos_file_name(path.ToUtf8().c_str());
    if (!dos)
        return path;
    kglString text(reinterpret_cast<const char16_t*>(dos));
    HeapFree(GetProcessHeap(), 0, dos);
    return text;
}

// Converts in the other direction. An empty string, whose buffer may be null, is passed as u"" so
// the Wine call always receives a valid string.
kglString AppNativePath(const kglString& path)
{
    char* unix = wine_get_unix_file_name(reinterpret_cast<const WCHAR*>(path.GetBuffer() ? path.GetBuffer() : u""));
    if (!unix)
        return path;
    kglString text;
    text.SetUtf8(unix);
    HeapFree(GetProcessHeap(), 0, unix);
    return text;
}

// Points world, the undo store and both watchers at the document member, so every later step uses
// this one document.
App::App()
{
    theApp = this;
    mode = APP_MODE_INTERACTIVE;
    world = &document;
    undoStore = &undo;
    undo.world = &document;
    selectionState.Watch(&document);
    layerWatch.Watch(&document);
}

App::~App()
{
    // The playback thread uses the application until it has seen its macro stopped.
    if (macroThread) {
        constexpr DWORD kMacroThreadEndMs = 5000;  // longer than any wait inside one step
        MacroMessage release;
        macroPlayer.Stop(release);
        WaitForSingleObject(macroThread, kMacroThreadEndMs);
        CloseHandle(macroThread);
    }
    // The document is reset and its tool lists emptied, and its pointer to the standing tools is
    // cleared, before each standing tool is released. This keeps the document from holding tools
    // already released.
    N_enurbs(&numerics);
    if (uiFont)
        DeleteObject(uiFont);
    views3D.Clear();
    AppFreeBarImages(toolBar);
    AppFreeBarImages(modeBar);
    AppFreeBarImages(snapBar);
    document.Reset();
    document.editingTools.Clear();
    document.standingTools = nullptr;
    for (kglModelingTool* tool : standingTools)
        tool->Release();
    kglToolRegistryFree();
    display.Close();
    kglSetLorix(nullptr);
    kglSetApplication(nullptr);
    kglFreeStrings();
    theApp = nullptr;
}

// Only docking views with the popup style are switched besides the frame, since enabling or
// disabling an owner window does not change the popups it owns.
void App::EnablePanels(HWND frameWindow, int enable)
{
    if (frameWindow)
        EnableWindow(frameWindow, enable);
    for (WndDockingView* view : frame.dockingViews)
        if (view && view->window && (GetWindowLongW(view->window, GWL_STYLE) & WS_POPUP))
            EnableWindow(view->window, enable);
}

void App::EnableMainWindows(int enable)
{
    EnablePanels(frame.window, enable);
}

void App::EnableShortcuts(int on)
{
    // The main accelerator table is always removed first, so enabling twice does not add it twice.
    RemoveAccelerators(mainShortcuts);
    const bool blockedByBoth = keysHeld[0] && keysHeld[1];
    const bool blockedByEither = keysHeld[0] || keysHeld[1];
    if (on) {
        // While the parameter page is busy the main accelerators stay off even when enabling.
        if (mainShortcuts && !paramPage.IsBusy())
            AddAccelerators(wlAccTable(frame.window, mainShortcuts));
        // Hot keys 1 and 2 are registered only once, tracked by hotKeys12, and not while both
        // keysHeld entries are set. They are left registered when either entry is set, but
        // hotKeys12 is cleared regardless.
        if (!hotKeys12 && !blockedByBoth) {
            AddHotKey(wlHotKey(frame.window, '1', 0));
            AddHotKey(wlHotKey(frame.window, '2', 0));
            hotKeys12 = 1;
        }
    } else {
        if (!blockedByEither) {
            RemoveHotKey('1', 0);
            RemoveHotKey('2', 0);
        }
        hotKeys12 = 0;
    }
}

void App::EnableExtraAccelerators(int on)
{
    RemoveAccelerators(extraShortcuts);
    if (on && extraShortcuts)
        AddAccelerators(wlAccTable(frame.window, extraShortcuts));
}

// A null view clears both the active window view and its appView.
void App::SetActiveView(WndView3D* view)
{
    activeView = view;
    currentView = view ? &view->appView : nullptr;
}

HWND App::TooltipWindow() { return frame.tooltipEx.window; }

void App::RefreshCameraTool()
{
    kglModelingTool* tool = paramPage.GetTool();
    // Only a camera tool's controls are refreshed; any other tool, or none, is left as it is.
    if (tool && tool->Send(MT_MSG_KIND, 0, 0) == MT_KIND_CAMERA)
        paramPage.RefreshControls(-1, 0);
}

ViewSettings App::Settings()
{
    ViewSettings v;
    v.mouseNoLimit = settings.mouseNoLimit;
    v.reverseMouseWheel = settings.reverseMouseWheel;
    v.perfLog = settings.perfLog;
    v.preHighlighting = settings.preHighlighting;
    v.gridInOrtho = settings.gridInOrtho;
    v.gridInPersp = settings.gridInPersp;
    v.dragAndTranslate = settings.dragAndTranslate;
    v.snap3D = settings.snap3D;
    return v;
}

void App::ActivateViewUnderCursor()
{
    POINT cursor;
    // Nothing changes when there is no active view or the cursor position cannot be read.
    if (!activeView || !GetCursorPos(&cursor))
        return;
    HWND under = WindowFromPoint(cursor);
    for (uint32_t i = 0; i < views3D.GetCount(); ++i) {
        WndView3D* view = views3D[i];
        if (view->window != under || view == activeView)
            continue;
        // Only a view whose window is under the cursor and is not already active is marked active
        // and told it was activated.
        SendMessageW(under, WM_NCACTIVATE, TRUE, 0);
        activeView = view;
        currentView = &view->appView;
    }
}

// Control and Alt change the snapping while they are held; Alt with the left button down
// suspends it for a drag.
int App::PreTranslateMessage(MSG* msg)
{
    // A reference, so every change below edits the document's snap flags directly.
    int32_t& snapFlags = document.GetSnap()->flags;
    UINT message = msg->message;
    // Bit 30 of lParam is the key's previous state, which is set on auto-repeat.
    const bool repeat = msg->lParam & (1 << 30);
    // Handles the first Alt press or any Alt release. A suspension is undone first, then started
    // again only if both the left button and Alt are down right now.
    if ((message == WM_SYSKEYDOWN && msg->wParam == VK_MENU && !repeat) ||
        (message == WM_SYSKEYUP && msg->wParam == VK_MENU)) {
        if (activeView && activeView->window)
            SendMessageW(activeView->window, 1124, 0, 0);
        if (snapsSuspended) {
            snapFlags = suspendedSnapFlags;
            snapsSuspended = 0;
        }
        if ((GetAsyncKeyState(VK_LBUTTON) & 0x8000) && (GetAsyncKeyState(VK_MENU) & 0x8000)) {
            suspendedSnapFlags = snapFlags;
            snapFlags = 0;
            snapsSuspended = 1;
        }
    }
    // Alt turns key messages into system-key messages, so they are mapped back and Control and Alt
    // are handled by the same branches.
    if (message == WM_SYSKEYDOWN)
        message = WM_KEYDOWN;
    else if (message == WM_SYSKEYUP)
        message = WM_KEYUP;
    // Control owns bits 0x180 and Alt owns 0x60; together they form the 0x1e0 restored below.
    const int32_t bits = msg->wParam == VK_CONTROL ? 0x180 : msg->wParam == VK_MENU ? 0x60 : 0;
    if (bits && message == WM_KEYDOWN && !repeat) {
        // Only this key's bits are saved and then forced on. For example, with flags 0x20,
        // pressing Alt saves 0x20 within 0x60 and sets 0x60, and releasing Alt puts back 0x20.
        savedSnapBits = (savedSnapBits & ~bits) | (snapFlags & bits);
        snapFlags |= bits;
        heldSnapBits |= bits;
        // During a drag the candidates are rebuilt at once; otherwise the rebuild waits for the
        // next left button down.
        if (GetAsyncKeyState(VK_LBUTTON) & 0x8000)
            document.UpdateSnapCandidates();
        else
            snapRebuildPending = 1;
        SyncToolbarButtons();
    } else if (bits && message == WM_KEYUP) {
        snapFlags = (snapFlags & ~bits) | (savedSnapBits & bits);
        heldSnapBits &= ~bits;
        snapRebuildPending = 0;
        SyncToolbarButtons();
    } else if (message == WM_LBUTTONDOWN && snapRebuildPending)
        document.UpdateSnapCandidates();
    else if (message == WM_NCACTIVATE && !msg->wParam && heldSnapBits && HWND(msg->lParam) != focusAfterClick) {
        snapFlags = (snapFlags & ~0x1e0) | (savedSnapBits & 0x1e0);
        heldSnapBits = 0;
        SyncToolbarButtons();
    }
    return 1;
}

const char16_t* App::LoadStringCopy(uint32_t id)
{
    return kglLoadString(id);
}

// Unattended runs return IDOK without showing any message box.
int App::MessageBox(const char16_t* text, const char16_t* caption, uint32_t type)
{
    // Batch runs answer every question without a window.
    if (unattended)
        return IDOK;
    return ::MessageBoxW(frame.window, reinterpret_cast<const WCHAR*>(text), reinterpret_cast<const WCHAR*>(caption),
                       type);
}

void App::OnCommand(uint32_t command)
{
    // SendMessageW runs the command before returning, while PostCommand below only queues it.
    SendMessageW(frame.window, WM_COMMAND, command, 0);
}

void App::PostCommand(uint32_t command)
{
    PostMessageW(frame.window, WM_COMMAND, command, 0);
}

// Each event code is written with its own set of fields; any code not listed is written as the
// code alone.
void App::WriteMacro(const ParamMacroEvent& event)
{
    switch (event.code) {
    case 9:
        return MacroRecorder::WriteChar(char16_t(event.item));
    case 11:
        return MacroRecorder::WriteValue(event.toolId, event.index, event.value);
    case 12:
    case 17:
    case 18:
        return MacroRecorder::WriteInts(event.code, event.toolId, event.index, event.item);
    case 13:
    case 14:
        return MacroRecorder::WriteText(event.code, event.toolId, event.index, event.text);
    case 15:
    case 16:
    case 19:
        return MacroRecorder::WritePair(event.code, event.toolId, event.index);
    default:
        return MacroRecorder::WriteCode(event.code);
    }
}

void App::SuspendMacro(int flag)
{
    MacroRecorder::Suspend(flag);
}

int App::IsControlKeyDown()
{
    return GetAsyncKeyState(VK_CONTROL) < 0;
}

void App::RedrawViews(uintptr_t skip, int level, int force)
{
    for (WndView3D* view : views3D) {
        // skip is compared with each window handle, so 0 skips no view.
        if (uintptr_t(view->window) == skip)
            continue;
        InvalidateRect(view->window, nullptr, TRUE);
        // A view keeps the fuller of the redraws asked of it before its next paint.
        if (level < view->redrawLevel || force)
            view->redrawLevel = level;
        if (force)
            UpdateWindow(view->window);
    }
    // Levels 0, 3 and 4 also clear the document's changed marks, after every view has been
    // invalidated.
    if (level == 0 || level == 3 || level == 4)
        document.ClearChangedMarks();
}

void App::DoFullRedraw()
{
    // The pending flag is cleared before redrawing every view at level 0.
    fullRedrawPending = 0;
    RedrawViews(0, 0, 0);
}

void App::ApplyEnvironmentFile()
{
    std::string path = kglString(kglGetFolder(KGL_FOLDER_PROGRAM)).ToUtf8() + "Ordalis.env";
    // The native side reads the C library's environment, the Win32 side its own block.
    AppApplyEnvironmentFile(path.c_str(), [](const char* line) {
        std::string setting(line);
        size_t equals = setting.find('=');
        SetEnvironmentVariableA(setting.substr(0, equals).c_str(), setting.c_str() + equals + 1);
        // POSIX putenv keeps the pointer it is given, so the line is duplicated rather than passed
        // from the reader's buffer.
        putenv(strdup(line));
    });
}

void App::ParseCommandLine(const WCHAR* commandLine)
{
    AppCommandLine::ParseCommandLine(reinterpret_cast<const char16_t*>(commandLine), AppShellPath);
}

int App::ReadFileList(const WCHAR* path, kglStringList& list)
{
    // The list's own path is turned into a native path for reading, while its entries are
    // converted back to shell paths.
    return AppReadFileList(AppNativePath(reinterpret_cast<const char16_t*>(path)).ToUtf8().c_str(), list, AppShellPath);
}

int App::StartLibraries()
{
    // The text and bitmap loaders came with the resource module.
    return AppStartLibraries(
        {this, &display, &document, &server, &worldServer, nullptr, nullptr, AppChooseFont, &standingTools});
}

void App::ReadSettings()
{
    // The settings file is prepared before it is read. Button sizes are chosen from the freshly
    // read values before the settings are applied to the document.
    kglPrepareSettingsFile();
    kglReadAppSettings(settings, *document.GetSnap());
    ChooseButtonSizes();
    kglApplyAppSettings(settings, document);
    undo.SetBudget(uint32_t(settings.undoBufferSize));
    uiFont = AppCreateUIFont();
    // Passes the first three gradient colours and the three that follow them.
    wlSetGradientColors(settings.gradientColors, settings.gradientColors + 3);
}

int App::LoadResourceModule()
{
    resourceModule = AppLoadResourceModule(languages);
    // The bitmap loaders and image host are installed only when the resource module loaded, and
    // the result is 1 or 0 to match.
    if (resourceModule) {
        AppInstallBitmapLoaders(instance);
        AppInstallImageHost(instance);
    }
    return resourceModule != nullptr;
}

void App::LoadPlugins()
{
    // The renderer id from the settings is copied before plug-ins load, so AppLoadPlugins works
    // from it.
    rendererId = settings.rendererId;
    currentRenderer = AppLoadPlugins(&renderSettings, rendererId, aboutText);
}

void App::AddAboutText(const char16_t* text)
{
    kglAddAboutText(aboutText, text);
}

void App::RestoreLayout()
{
    // Monitors are enumerated first, so the fit callback used during layout has a current list.
    EnumMonitors();
    AppLayoutWindows windows;
    windows.frame = frame.window;
    windows.fitToMonitor = [](const wlRect& r) {
        wlRect fitted = r;
        theApp->FitRectToMonitor(fitted);
        return fitted;
    };
    windows.innerFrame = frame.GetInnerFrame(0);
    for (int i = 0; i < WndFrame::VIEW_COUNT; ++i)
        windows.panels[i] = frame.dockingViews[i];
    if (WndDockingView* tools = frame.dockingViews[WndFrame::VIEW_MAIN_TOOLS])
        windows.toolsToolbar = tools->content;
    // The frame is sized to 1024 by 768 and shown before the saved layout is applied over it.
    SetWindowPos(frame.window, nullptr, 0, 0, 1024, 768, SWP_NOZORDER);
    ShowWindow(frame.window, SW_SHOW);
    const char16_t* file = kglGetFolder(KGL_FOLDER_SETTINGS);
    AppLayoutResult layout = AppRestoreLayout(windows, file);
    SyncToolbarButtons();
    // Only dialogs the layout placed get new positions; the others keep theirs.
    for (size_t i = 0; i < std::size(dialogPositions); ++i)
        if (layout.dialogPlaced[i])
            dialogPositions[i] = layout.dialogPositions[i];
    // Commands saved with the layout are replayed synchronously through the frame.
    for (int command : layout.commands)
        SendMessageW(frame.window, WM_COMMAND, WPARAM(command), 0);
    // Colours are read from the same settings folder after the layout.
    uiColors.Read(file);
    uiColors.Apply(*this);
    layoutRestored = 1;
    if (layout.orthoAdjust)
        SendMessageW(frame.window, WM_COMMAND, 40143, 0);
}

namespace {

// Appends each monitor's rectangle to the vector passed through the LPARAM. Returning TRUE keeps
// the enumeration going.
BOOL CALLBACK AddMonitor(HMONITOR, HDC, LPRECT rect, LPARAM list)
{
    reinterpret_cast<std::vector<wlRect>*>(list)->emplace_back(rect->left, rect->top, rect->right, rect->bottom);
    return TRUE;
}

}  // namespace

void App::EnumMonitors()
{
    // Cleared first so repeated enumeration does not duplicate monitors.
    monitors.clear();
    EnumDisplayMonitors(nullptr, nullptr, AddMonitor, LPARAM(&monitors));
}

bool App::FitRectToMonitor(wlRect& r) const
{
    return kglFitRectToMonitor(r, monitors);
}

void App::FitWindowToMonitor(HWND window) const
{
    RECT r;
    if (!window || !GetWindowRect(window, &r))
        return;
    wlRect fitted(r.left, r.top, r.right, r.bottom);
    // The window is moved only when the fit reports a change, and its size is never altered.
    if (FitRectToMonitor(fitted))
        SetWindowPos(window, nullptr, fitted.left, fitted.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void App::FitPositionToMonitor(HWND window, POINT& position) const
{
    // Without a valid window, a 100 by 100 box at the position is fitted instead; the position
    // changes only when the fit reports a change.
    RECT r = {position.x, position.y, position.x + 100, position.y + 100};
    if (!IsWindow(window))
        window = nullptr;
    if (window)
        GetWindowRect(window, &r);
    wlRect fitted(r.left, r.top, r.right, r.bottom);
    if (!FitRectToMonitor(fitted))
        return;
    position = {fitted.left, fitted.top};
    if (window)
        SetWindowPos(window, nullptr, fitted.left, fitted.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void App::SaveSettings()
{
    // Values reach the settings file where they change; the close writes nothing.
}

void kglColorRefToVector4(COLORREF colour, kglVector4& out)
{
    // Each channel is scaled from 0..255 to 0..1, so 255 gives 1.0 and 51 gives 0.2; alpha is
    // always 1.
    out = kglVector4(GetRValue(colour) / 255.0, GetGValue(colour) / 255.0, GetBValue(colour) / 255.0, 1.0);
}

// An unknown kind answers -1, and the partition entry answers only 0 or 1.
int App::RegistryCount(int which)
{
    switch (which) {
    case APP_REG_LEAF_KINDS:
        return kglLeafKernelCount();
    case APP_REG_TOOLS:
        return kglToolRegistryCount();
    case APP_REG_FILTERS:
        return kglFileFilterCount();
    case APP_REG_RENDERERS:
        return kglRendererCount();
    case APP_REG_PARTITION:
        return kglGetMain()->partition != 0;
    }
    return -1;
}
