// The macro player's host: pointer glides, tool bar buttons, parameter clicks, the views'
// cameras and the console, for the player's thread.
#include "UI/App/AppMacroPlayer.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "UI/App/App.h"
#include "UI/Views/WndParamControls.h"
#include "UI/Views/WndView3D.h"
#include "UI/WindowLib/wlButton.h"
#include "UI/WindowLib/wlToolbar.h"
#include "scene/history/kglMTParameter.h"
#include "scene/history/kglToolRegistry.h"
#include "scene/kglCameraData.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"

// Named rather than anonymous: the program's sources share unity units.
namespace app_macro_player {

// A glide lasts one second in 10 ms steps; 500 ms is the pause around each shown click.
constexpr DWORD kGlideMs = 1000, kGlideStepMs = 10, kClickWaitMs = 500;
// Tool commands are numbered from 11000 by the tool's registry index; ShowToolButton returns that
// number and looks up the popup item by it.
constexpr int kFirstToolCommand = 11000;
// ScrollIntoView keeps 8 pixels between a target and the page's edge and stops each of its loops
// after 20000 one-pixel steps.
constexpr int kPageMargin = 8, kMostScrollSteps = 20000;
// The commands whose buttons on the mode and snap bars the player shows.
constexpr unsigned kModeBarCommands[] = {50000, 50001, 50002, 50003, 50005, 50006, 40140, 40142, 40143};
constexpr unsigned kSnapBarCommands[] = {40131, 40132, 40133, 40134, 40135, 40136, 40137,
                                         40138, 40167, 40168, 40174, 40175};

// Integer midpoint of the window's screen rectangle: left 100 and right 151 give x 125.
POINT Centre(HWND window)
{
    RECT r = {};
    GetWindowRect(window, &r);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

template <size_t n>
bool Listed(const unsigned (&list)[n], unsigned command)
{
    return std::find(std::begin(list), std::end(list), command) != std::end(list);
}

// The window of the control that a click on item of the parameter reaches; null for none.
HWND ClickTarget(WndParam* control, unsigned item)
{
    // Null means nothing to click: array parameters of number, file and string controls, an item
    // index at or past itemCount, an items control with no buttons, or a control of a type not
    // listed.
    const kglMTParameter* param = control->param;
    if (auto* number = dynamic_cast<WndParamNumber*>(control))
        return param->isArray ? nullptr : number->valueEdit;
    if (auto* items = dynamic_cast<WndParamItems*>(control))
        return items->buttons && int(item) < param->itemCount ? items->buttons[item] : nullptr;
    if (auto* file = dynamic_cast<WndParam_File*>(control))
        return param->isArray ? nullptr : file->edit;
    if (auto* text = dynamic_cast<WndParam_String*>(control))
        return param->isArray ? nullptr : text->edit;
    if (auto* button = dynamic_cast<WndParam_Button*>(control))
        return button->button;
    // A list of points or objects starts its input at its pick box, a single object at its own.
    if (auto* points = dynamic_cast<WndParam_PointMesh*>(control))
        return points->pickBox;
    if (auto* objects = dynamic_cast<WndParam_ObjectMesh*>(control))
        return objects->pickBox;
    if (auto* object = dynamic_cast<WndParam_Object*>(control))
        return object->pickBox;
    return nullptr;
}

// Scrolls the page one pixel at a time until the rectangle lies inside it with a margin.
void ScrollIntoView(WndPP_Params& page, HWND target, bool square)
{
    // The target's rectangle in page coordinates; when square, its width is cut to its height, so
    // a wide control counts only its leading square.
    wlRect r = wlGetWindowRect(target, page.window);
    if (square)
        r.right = r.left + (r.bottom - r.top);
    RECT client = {};
    GetClientRect(page.window, &client);
    int moved = 0;
    // Scrolls by -1 while the bottom is inside the 8-pixel margin or below it and the top is still
    // below the top margin; moved tracks the shift. With client bottom 400, a target from 420 to
    // 440 stops at moved -48, bottom 392, top 372. A target taller than the page stops with its
    // top at the margin.
    for (int step = 0; step < kMostScrollSteps && r.bottom + moved > client.bottom - kPageMargin &&
                       r.top + moved > kPageMargin;
         ++step, --moved)
        page.ScrollBy(-1);
    // A target above the top margin is scrolled down until its top is at 8.
    for (int step = 0; step < kMostScrollSteps && r.top + moved < kPageMargin; ++step, ++moved)
        page.ScrollBy(1);
    // The page is repainted only when something moved.
    if (moved)
        InvalidateRect(page.window, nullptr, TRUE);
}

}  // namespace app_macro_player

// SendMessageW returns only after the control's window has run the call, so the lambdas below may
// capture locals by reference, and the std::function's address stays valid throughout.
void AppMacroPlayer::OnUiThread(const std::function<void()>& call)
{
    SendMessageW(control, WNDCONTROL_RUN, WPARAM(&call), 0);
}

// Returns 0 at once when the pointer is already there. Otherwise t is elapsed time over one
// second, capped at 1, eased by e = (1 - cos πt) / 2: going from x 100 to x 300 gives x 129 at t
// 0.25, 200 at t 0.5 and 300 at t 1.
int AppMacroPlayer::GlideCursor(POINT target)
{
    using namespace app_macro_player;
    POINT start = {};
    GetCursorPos(&start);
    if (start.x == target.x && start.y == target.y)
        return 0;
    const DWORD began = GetTickCount();
    for (;;) {
        const double t = std::min(1.0, double(GetTickCount() - began) / kGlideMs);
        const double e = 0.5 + 0.5 * std::sin(M_PI * t - M_PI / 2);
        const POINT p = {LONG(start.x + e * (target.x - start.x)), LONG(start.y + e * (target.y - start.y))};
        // The window under each point is asked for its hit-test code and told to set its cursor as
        // for a mouse move, so the cursor shape follows what the glide passes over.
        if (HWND under = WindowFromPoint(p)) {
            const LRESULT hit = SendMessageW(under, WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y));
            SendMessageW(under, WM_SETCURSOR, WPARAM(under), MAKELPARAM(LOWORD(hit), WM_MOUSEMOVE));
        }
        SetCursorPos(p.x, p.y);
        // Returns 1 on arrival, or as soon as playback stops, leaving the pointer part of the way
        // there.
        if (t >= 0.99999 || !app.macroPlayer.Playing())
            return 1;
        Sleep(kGlideStepMs);
    }
}

int AppMacroPlayer::GlideToWindow(HWND window)
{
    using namespace app_macro_player;
    return GlideCursor(Centre(window));
}

void AppMacroPlayer::StopPlayback()
{
    // The same way as Escape: the popup's window stops playback on its own thread.
    PostMessageW(control, WM_COMMAND, 0xffff, 0);
}

// True only when the page was hidden and this call showed it; HideToolPage takes that value and
// hides the page only then, so a page the user had open stays open.
bool AppMacroPlayer::ShowToolPage()
{
    bool shown = false;
    OnUiThread([&] {
        WndDockingView* page = app.frame.dockingViews[WndFrame::VIEW_PARAMS];
        if (page && page->window && !IsWindowVisible(page->window)) {
            page->SetShown(1);
            shown = true;
        }
    });
    return shown;
}

void AppMacroPlayer::HideToolPage(bool shown)
{
    if (!shown)
        return;
    OnUiThread([&] {
        if (WndDockingView* page = app.frame.dockingViews[WndFrame::VIEW_PARAMS])
            page->SetShown(0);
    });
}

// Shows every hidden docking view that contains the bar and is true when at least one was shown; a
// null bar shows nothing.
bool AppMacroPlayer::ShowBarView(HWND bar)
{
    bool shown = false;
    OnUiThread([&] {
        for (WndDockingView* view : app.frame.dockingViews)
            if (view && view->window && bar && IsChild(view->window, bar) && !IsWindowVisible(view->window)) {
                view->SetShown(1);
                shown = true;
            }
    });
    return shown;
}

// Hides every docking view that holds the bar, whether or not it was hidden before; callers call
// it only when ShowBarView returned true.
void AppMacroPlayer::HideBarView(HWND bar)
{
    OnUiThread([&] {
        for (WndDockingView* view : app.frame.dockingViews)
            if (view && view->window && bar && IsChild(view->window, bar))
                view->SetShown(0);
    });
}

// window and frame are written only when the index names a view; otherwise they keep the caller's
// values and the result is false.
bool AppMacroPlayer::View(int index, uintptr_t& window, MacroViewFrame& frame)
{
    bool found = false;
    OnUiThread([&] {
        if (index < 0 || uint32_t(index) >= app.views3D.GetCount())
            return;
        WndView3D* view = app.views3D[uint32_t(index)];
        RECT client = {};
        GetClientRect(view->window, &client);
        window = uintptr_t(view->window);
        frame = MacroViewScale(client.right, client.bottom, view->CameraKind() == 6, app.document.drawState.imageAspect);
        found = true;
    });
    return found;
}

// x and y are client coordinates of the given window, turned into screen coordinates; SetPointer
// below jumps there without a glide.
void AppMacroPlayer::GlideTo(uintptr_t window, int x, int y)
{
    POINT p = {x, y};
    ClientToScreen(HWND(window), &p);
    GlideCursor(p);
}

void AppMacroPlayer::SetPointer(uintptr_t window, int x, int y)
{
    POINT p = {x, y};
    ClientToScreen(HWND(window), &p);
    SetCursorPos(p.x, p.y);
}

// Compares the button's screen rectangle with the bar's client rectangle mapped to the screen and
// scrolls by the overhang: a button bottom of 520 against a bar bottom of 500 scrolls by -20. A
// button above the top scrolls by a positive amount, and one already inside scrolls nothing.
void AppMacroPlayer::ScrollToButton(HWND bar, HWND button)
{
    RECT b = {}, c = {};
    GetWindowRect(button, &b);
    GetClientRect(bar, &c);
    MapWindowPoints(bar, nullptr, reinterpret_cast<POINT*>(&c), 2);
    if (b.bottom > c.bottom)
        SendMessageW(bar, wlXtbScroll, WPARAM(c.bottom - b.bottom), 0);
    else if (b.top < c.top)
        SendMessageW(bar, wlXtbScroll, WPARAM(c.top - b.top), 0);
}

// Acts only when the button is a group head whose image's shown flag is clear. It checks the shown
// member, waits, opens the group's popup, glides to the item whose id is the command, checks it
// and waits again. The foreground then goes back to the control window.
void AppMacroPlayer::ShowGroupMember(HWND button, int command)
{
    using namespace app_macro_player;
    wlButtonImage image;
    SendMessageW(button, wlBtnGetImage, 0, LPARAM(&image));
    if (!image.groupHead || image.shown)
        return;
    if (HWND member = HWND(SendMessageW(button, wlBtnGetShownMember, 0, 0)))
        SendMessageW(member, wlBtnSetChecked, 1, 0);
    Sleep(kClickWaitMs);
    HWND popup = HWND(SendMessageW(button, wlBtnOpenGroup, 0, 0));
    if (HWND item = popup ? GetDlgItem(popup, command) : nullptr) {
        GlideToWindow(item);
        SendMessageW(item, wlBtnSetChecked, 1, 0);
        Sleep(kClickWaitMs);
    }
    SetForegroundWindow(control);
}

unsigned AppMacroPlayer::ShowToolButton(int toolId)
{
    using namespace app_macro_player;
    // An id the registry does not know returns 0 and moves nothing. The command number is returned
    // even when the tool has no button.
    const int index = kglToolRegistryIndexOf(toolId);
    if (index < 0)
        return 0;
    HWND bar = app.toolBar.window, button = HWND(app.ToolButton(toolId));
    const bool shown = ShowBarView(bar);
    if (button) {
        ScrollToButton(bar, button);
        GlideToWindow(button);
        ShowGroupMember(button, kFirstToolCommand + index);
        // The press is shown, with a pause, only when the bar had to be brought out, and that bar
        // is hidden again afterwards.
        if (shown) {
            SendMessageW(button, wlBtnSetChecked, 1, 0);
            Sleep(kClickWaitMs);
        }
    }
    if (shown)
        HideBarView(bar);
    return unsigned(kFirstToolCommand + index);
}

void AppMacroPlayer::ShowMessage(const std::u16string& text)
{
    // The send is synchronous, so the text's buffer lasts until the control has taken it.
    SendMessageW(control, WNDCONTROL_MESSAGE, WPARAM(text.c_str()), 0);
}

// Looks through the top-level windows of that class and uses the first one owned by this process.
// The char goes to that window's Edit child, and the search ends there even if it has no Edit
// child; with no such console the char is dropped.
void AppMacroPlayer::TypeChar(char16_t c)
{
    // The console's edit field, when the console is open.
    DWORD process = GetCurrentProcessId(), owner = 0;
    for (HWND console = FindWindowExW(nullptr, nullptr, L"Qm_Console", nullptr); console;
         console = FindWindowExW(nullptr, console, L"Qm_Console", nullptr)) {
        GetWindowThreadProcessId(console, &owner);
        if (owner != process)
            continue;
        if (HWND edit = FindWindowExW(console, nullptr, L"Edit", nullptr))
            PostMessageW(edit, WM_CHAR, c, 0);
        return;
    }
}

// The button is looked up on the user-interface thread. The mode bar is tried before the snap bar,
// and a command on neither bar moves nothing. modified is cleared in either case.
void AppMacroPlayer::ShowCommand(unsigned command)
{
    using namespace app_macro_player;
    HWND bar = nullptr, button = nullptr;
    OnUiThread([&] {
        if (Listed(kModeBarCommands, command) && (button = app.modeBar.Button(command)))
            bar = app.modeBar.window;
        else if (Listed(kSnapBarCommands, command) && (button = app.snapBar.Button(command)))
            bar = app.snapBar.window;
    });
    if (button) {
        const bool shown = ShowBarView(bar);
        GlideToWindow(button);
        if (shown) {
            Sleep(kClickWaitMs);
            HideBarView(bar);
        }
    }
    app.modified = 0;
}

// Returns the matching control even when it has no click target; nothing is then scrolled or
// clicked. The click is sent as button-down and button-up messages at the target's client centre,
// and the 500 ms pauses happen only when the glide moved.
WndParam* AppMacroPlayer::ClickParameter(int toolId, int index, unsigned item)
{
    using namespace app_macro_player;
    WndParam* found = nullptr;
    HWND target = nullptr;
    OnUiThread([&] {
        WndParam* control = app.paramPage.HasTool() ? app.paramPage.ControlOf(index) : nullptr;
        if (!control || control->toolId != toolId || !control->param)
            return;
        found = control;
        target = ClickTarget(control, item);
        if (target)
            ScrollIntoView(app.paramPage, target,
                           dynamic_cast<WndParamItems*>(control) || dynamic_cast<WndParam_PointMesh*>(control));
    });
    if (!target)
        return found;
    const int moved = GlideToWindow(target);
    const DWORD wait = moved ? kClickWaitMs : 0;
    Sleep(wait);
    RECT r = {};
    GetClientRect(target, &r);
    const LPARAM centre = MAKELPARAM(r.right / 2, r.bottom / 2);
    SendMessageW(target, WM_LBUTTONDOWN, MK_LBUTTON, centre);
    Sleep(wait);
    SendMessageW(target, WM_LBUTTONUP, 0, centre);
    Sleep(wait);
    // Here control is the member window, not the lambda's local.
    SetForegroundWindow(control);
    return found;
}

// A negative item gives false without a click; true means a matching control, whether or not it
// had a target to click.
bool AppMacroPlayer::ClickParameter(int toolId, int index, int item)
{
    return item >= 0 && ClickParameter(toolId, index, unsigned(item)) != nullptr;
}

// Skips controls without a parameter or value, and array parameters. Each value code goes only
// into the parameter types it is paired with below; any other pair leaves the value as it was and
// neither refreshes nor notifies.
void AppMacroPlayer::SetParameter(int index, const MacroParamValue& value)
{
    OnUiThread([&] {
        WndParam* control = app.paramPage.ControlOf(index);
        kglMTParameter* param = control ? control->param : nullptr;
        if (!param || !param->value || param->isArray)
            return;
        // A value goes only into a parameter of its own type.
        const int type = param->type;
        if (value.code == 11 && (type == MTP_DOUBLE || type == MTP_DOUBLE_INPUT))
            *static_cast<double*>(param->value) = value.number;
        else if (value.code == 12 && type == MTP_INT)
            *static_cast<int32_t*>(param->value) = value.integer;
        else if (value.code >= 13 && (type == MTP_STRING || type == MTP_FILE))
            *static_cast<kglString*>(param->value) = value.text.c_str();
        else
            return;
        // The control shows the new value before the tool is told.
        control->Refresh(0);
        app.paramPage.NotifyTool7(index);
    });
}

// 0 when the view index is out of range.
int AppMacroPlayer::CameraKind(int view)
{
    int kind = 0;
    OnUiThread([&] {
        if (view >= 0 && uint32_t(view) < app.views3D.GetCount())
            kind = app.views3D[uint32_t(view)]->CameraKind();
    });
    return kind;
}

// v holds eye, target, up and zoom in the order WriteCameraRecord wrote them. The camera data is
// changed in place, then the kernel is told and the view is repainted at once.
void AppMacroPlayer::SetCamera(int view, const double v[10])
{
    OnUiThread([&] {
        if (view < 0 || uint32_t(view) >= app.views3D.GetCount())
            return;
        WndView3D* target = app.views3D[uint32_t(view)];
        kglLeaf* camera = target->camera;
        auto* data = camera ? reinterpret_cast<kglCameraData*>(camera->SendKernel(LK_MSG_GET_DATA)) : nullptr;
        if (!data)
            return;
        data->eye.Set(v[0], v[1], v[2]);
        data->target.Set(v[3], v[4], v[5]);
        data->up.Set(v[6], v[7], v[8]);
        data->zoom = v[9];
        camera->SendKernel(LK_MSG_INVALIDATE);
        RedrawWindow(target->window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    });
}

// A view without a camera is skipped. redrawLevel is cleared before the synchronous redraw, so
// that paint sees it.
void AppMacroPlayer::SetDisplayMode(int view, int mode)
{
    OnUiThread([&] {
        if (view < 0 || uint32_t(view) >= app.views3D.GetCount())
            return;
        WndView3D* target = app.views3D[uint32_t(view)];
        if (!target->camera)
            return;
        target->camera->SendKernel(LK_MSG_SET_DISPLAY_MODE, mode);
        target->redrawLevel = 0;
        RedrawWindow(target->window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    });
}

// Read straight from the frame, not through OnUiThread.
uintptr_t AppMacroPlayer::FrameWindow()
{
    return uintptr_t(app.frame.window);
}

uintptr_t AppMacroPlayer::ToolPageWindow()
{
    return uintptr_t(app.paramPage.window);
}
