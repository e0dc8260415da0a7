// The console line: its prompts, the edit field's keys, painting, and what Enter and Space do
// with the typed text.
#include "UI/App/WndConsole.h"

#include "UI/Views/ToolInputHost.h"
#include "UI/Views/ViewHost.h"
#include "UI/Views/WndPP_Params.h"
#include "UI/Views/WndParam.h"
#include "UI/Views/WndView3D.h"
#include "UI/Views/calc/ConsoleInput.h"
#include "scene/history/ModelingServer.h"
#include "scene/history/kglMTMessage.h"
#include "scene/history/kglMTParameter.h"
#include "scene/kglApplication.h"
#include "scene/kglNode.h"
#include "scene/kglWorld.h"

namespace {

// Used both by the console's brush and as the edit field's background, so the prompt and the edit
// field read as one strip.
constexpr COLORREF kConsoleColour = RGB(243, 237, 181);
// Pixels between the end of the painted prompt and the left edge of the edit field.
constexpr int kPromptGap = 8;
// The longest text Enter reads; the buffer holds one more character for the terminator.
constexpr int kMaxTyped = 255;
// The event code under which EditProc records each typed character in the macro.
constexpr int kMacroConsoleChar = 9;
// The window property that keeps the edit field's original procedure, set in WM_CREATE and read by
// EditProc.
const WCHAR kPreviousProc[] = L"WndProc";

const WCHAR* Wide(const std::u16string& text)
{
    // The pointer lives only as long as the string; the two character types are both 16-bit on
    // this platform.
    return reinterpret_cast<const WCHAR*>(text.c_str());
}

void RedrawViews()
{
    kglGetApplication()->RedrawViews(0, 0, 1);
}

}  // namespace

void WndConsole::SetPrompt(const char16_t* text, kglMTParameter* newParam, HWND newControl, int keep)
{
    kglApplication* app = kglGetApplication();
    EnableWindow(GetOwner(), TRUE);
    SetWindowTextW(edit, L"");
    param = nullptr;
    // A freeze only lasts while there is prompt text; clearing the prompt always unfreezes the
    // console.
    frozen = text ? keep : 0;
    // Reset before ConsolePrompt gets its address, so a prompt that sets no position leaves -1.
    numberPosition = -1;

    const bool plain = newParam == PlainPrompt();
    // A plain prompt and a parameter prompt are kept apart, so setting one leaves the other as it
    // was.
    std::optional<std::u16string>& prompt = plain ? plainPrompt : paramPrompt;
    prompt.reset();
    if (text)
        prompt = ConsolePrompt(text, !plain && newParam && newParam->isArray, &numberPosition);

    if (plain) {
        pointMode = text != nullptr;
        if (!frozen)
            RefreshEdit();
    } else if (!text && !newParam && !newControl) {
        pointMode = 0;
        plainPrompt.reset();
        app->pendingObject = nullptr;
    } else if (newParam) {
        param = newParam;
        control = newControl;
        const ModelingServer* server = page.server;
        // The index is the parameter's offset in the server's parameter array, or -1 when the
        // parameter lies outside that array or no server is set.
        paramIndex = server && newParam >= server->params && newParam < server->params + server->paramCount
                         ? int(newParam - server->params)
                         : -1;
        if (!frozen)
            RefreshEdit();
    }

    Repaint();
    // During macro playback the focus is left where it is.
    const bool focus = window && !GetViewHost().MacroPlaying();
    ShowWindow(edit, HasPrompt() ? SW_SHOW : SW_HIDE);
    if (focus)
        SetFocus(HasPrompt() ? edit : GetOwner());
}

void WndConsole::Refresh()
{
    if (!frozen)
        RefreshEdit();
    Repaint();
}

void WndConsole::RefreshEdit()
{
    // Point mode wins over a parameter; with neither, the text is empty.
    const std::u16string text = pointMode ? u"0 0 0" : param ? ConsoleValueText(*param) : u"";
    // An empty text leaves the edit field's contents untouched, but all of it is still selected
    // below.
    if (!text.empty())
        SetWindowTextW(edit, Wide(text));
    SendMessageW(edit, EM_SETSEL, 0, -1);
}

void WndConsole::PlaceOverMenuBar()
{
    RECT r;
    if (!GetWindowRect(GetOwner(), &r))
        return;
    const int width = r.right - r.left;
    // For an owner at left 100 and 800 wide, the strip starts at x = 500 and is 400 minus the
    // frame width wide, just below the caption and frame.
    SetWindowPos(window, nullptr, r.left + width / 2,
                 r.top + GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME),
                 width / 2 - GetSystemMetrics(SM_CXFRAME), GetSystemMetrics(SM_CYMENU) - 1,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

std::u16string WndConsole::PaintedPrompt() const
{
    if (plainPrompt)
        return *plainPrompt;
    if (!paramPrompt)
        return {};
    // The value number is inserted only for an array parameter; for any other parameter -1 is
    // passed.
    return ConsolePaintedPrompt(*paramPrompt, param && param->isArray ? numberPosition : -1,
                                param ? param->currentIndex : 0);
}

void WndConsole::Repaint()
{
    // Without its window (a run without a frame) a null handle would name the whole desktop.
    if (window)
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void WndConsole::OnPaint(HDC dc, const RECT*)
{
    // Without a prompt the width stays zero, so the WM_SIZE below gives the edit field the whole
    // client width.
    promptWidth = 0;
    if (HasPrompt()) {
        const std::u16string text = PaintedPrompt();
        HGDIOBJ font = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_MENUTEXT));
        TextOutW(dc, 0, 0, Wide(text), int(text.size()));
        SIZE size = {};
        GetTextExtentPoint32W(dc, Wide(text), int(text.size()), &size);
        SelectObject(dc, font);
        promptWidth = size.cx + kPromptGap;
    }
    RECT client;
    GetClientRect(window, &client);
    // Sent after promptWidth is known, so the edit field moves to start just right of the newly
    // painted prompt.
    SendMessageW(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
}

LRESULT CALLBACK WndConsole::EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // Read before WM_NCDESTROY removes the property, so the last message still reaches the
    // original procedure.
    auto previous = reinterpret_cast<WNDPROC>(GetPropW(hwnd, kPreviousProc));
    if (msg == WM_NCDESTROY)
        RemovePropW(hwnd, kPreviousProc);
    else if (msg == WM_CHAR) {
        // Space is the only character not recorded in the macro.
        if (wParam != ' ') {
            ParamMacroEvent event;
            event.code = kMacroConsoleChar;
            event.item = int32_t(wParam);
            GetToolInputHost().WriteMacro(event);
        }
        if (wParam == '\r') {
            // Handled by the console and never passed on, so the edit field gets no carriage
            // return.
            SendMessageW(GetParent(hwnd), CONSOLE_MSG_ENTER, 0, 0);
            return 0;
        }
        if (wParam == ' ') {
            // The console returns 0 when there is no list to finish, and the user hears a beep.
            if (!SendMessageW(GetParent(hwnd), CONSOLE_MSG_SPACE, 0, 0))
                kglGetApplication()->Beep(0);
            return 0;
        }
        // Tab is passed on as a blank, so it types a space in the field.
        if (wParam == '\t')
            wParam = ' ';
    }
    return CallWindowProcW(previous, hwnd, msg, wParam, lParam);
}

void WndConsole::OnEnter()
{
    WCHAR typed[kMaxTyped + 1] = {};
    // Copies at most 255 characters plus the terminator; longer text is cut off.
    GetWindowTextW(edit, typed, kMaxTyped + 1);
    const auto* text = reinterpret_cast<const char16_t*>(typed);
    // Point mode comes first, then a point list, then a single value; an array parameter of
    // another type does nothing on Enter.
    if (pointMode)
        PlaceTypedPoint(text);
    else if (param && param->isArray && param->type == MTP_POINT)
        TypeListPoint(text);
    else if (param && !param->isArray)
        TypeValue(text);

    ViewHost& views = GetViewHost();
    if (WndView3D* view = views.ActiveView()) {
        POINT p;
        // The active view takes the current cursor position in its client coordinates and forgets
        // any drag.
        if (views.CursorPos(&p) && ScreenToClient(view->window, &p))
            view->lastPoint = {p.x, p.y};
        view->dragMoved = 0;
    }
    SendMessageW(edit, EM_SETSEL, 0, -1);
}

void WndConsole::PlaceTypedPoint(const char16_t* text)
{
    kglVector4 point;
    // Text that does not read as a point leaves point mode and the prompt as they were.
    if (!ReadConsolePoint(text, point))
        return;
    kglApplication* app = kglGetApplication();
    if (kglNode* node = app->pendingObject) {
        // The default frame is the X axis, the Y axis and the origin; the modeling server's view
        // frame replaces it when there is a server.
        kglVector4 frame[3] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 0, 1}};
        if (kglModelingServer* server = app->GetModelingServer())
            server->GetViewFrame(frame, 0);
        node->matrix = ConsolePlacement(frame, app->world && app->world->currentCPlane, point);
    }
    app->pendingObject = nullptr;
    app->SetPrompt(nullptr);
    // The tool hears index -1, meaning no single parameter changed.
    page.SendToTool(MT_MSG_CHANGED, -1, 0);
    GetViewHost().pick.pickedPoint = {0, 0, 0, 1};
    pointMode = 0;
    plainPrompt.reset();
    RefreshEdit();
    RedrawViews();
}

void WndConsole::TypeListPoint(const char16_t* text)
{
    // The tool's answers may set the console for another input: work on this one's copies.
    kglMTParameter* list = param;
    const int index = paramIndex;
    ConsoleListPoint typed;
    if (!ReadConsoleListPoint(text, typed) || !StoreConsoleListPoint(*list, typed))
        return;
    page.SendToTool(MT_MSG_CHANGED, index, 0);
    // The tool hears the change at the old index before the list's current index moves on and the
    // insert is announced.
    list->currentIndex++;
    page.SendToTool(MT_MSG_INSERT_ITEM, index, 0);
    Repaint();
    RedrawViews();
}

void WndConsole::TypeValue(const char16_t* text)
{
    // The control's end of input clears the console's prompt: work on this input's copies.
    kglMTParameter* target = param;
    const int index = paramIndex;
    ConsoleValue value;
    if (!ReadConsoleValue(*target, text, value))
        return;
    // The control hears the end of input before the value is stored, which is why param and
    // paramIndex were copied first.
    if (control)
        SendMessageW(control, WM_PARAM_INPUT_DONE, 1, 0);
    if (StoreConsoleValue(*target, value))
        kglGetApplication()->Beep(0);
    page.NotifyTool7(index);
    page.RefreshControls(index, 0);
    RedrawViews();
}

LRESULT WndConsole::OnSpace()
{
    // Returning 0 makes EditProc beep: a list can be finished only outside point mode, for an
    // array or MTP_LIST parameter.
    if (pointMode || !param || !(param->isArray || param->type == MTP_LIST))
        return 0;
    kglGetApplication()->OnCommand(kCommandToolFinished);
    return 1;
}

LRESULT WndConsole::DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_CREATE:
        edit = CreateWindowExW(0, L"edit", L"", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | ES_AUTOHSCROLL, 0, 0,
                               0, 0, hwnd, nullptr, GetInstance(), nullptr);
        SendMessageW(edit, WM_SETFONT, WPARAM(GetStockObject(DEFAULT_GUI_FONT)), 0);
        // The original procedure is stored before the edit field is subclassed, so EditProc can
        // always find it.
        SetPropW(edit, kPreviousProc, reinterpret_cast<HANDLE>(GetWindowLongPtrW(edit, GWLP_WNDPROC)));
        SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(EditProc));
        brush = CreateSolidBrush(kConsoleColour);
        break;
    case WM_DESTROY:
        paramPrompt.reset();
        plainPrompt.reset();
        DeleteObject(brush);
        brush = nullptr;
        break;
    case WM_SIZE:
        // The edit field fills the client area right of the painted prompt.
        MoveWindow(edit, promptWidth, 0, LOWORD(lParam) - promptWidth, HIWORD(lParam), TRUE);
        return 0;
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE)
            SetWindowPos(GetOwner(), HWND_TOP, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
        break;
    case WM_SETFOCUS:
        if (IsWindowVisible(edit) && !GetViewHost().MacroPlaying())
            SetFocus(edit);
        return 0;
    case WM_CLOSE:
        // Closing the console closes its owner instead.
        PostMessageW(GetOwner(), WM_CLOSE, 0, 0);
        return 0;
    case WM_ERASEBKGND: {
        RECT client;
        GetClientRect(hwnd, &client);
        // The console colour shows only while there is a prompt; otherwise the strip takes the
        // button face colour.
        FillRect(HDC(wParam), &client, HasPrompt() ? brush : GetSysColorBrush(COLOR_BTNFACE));
        return 1;
    }
    case WM_COMMAND:
        if (HWND(lParam) == edit && HIWORD(wParam) == EN_SETFOCUS) {
            const int type = param ? param->type : -1;
            kglApplication* app = kglGetApplication();
            // While typing, shortcuts stay on only for object, pick and entity parameters, and the
            // extra accelerators are off; losing focus turns both back on.
            app->EnableShortcuts(type == MTP_OBJECT || type == MTP_PICK || type == MTP_ENTITY);
            app->EnableExtraAccelerators(0);
        } else if (HWND(lParam) == edit && HIWORD(wParam) == EN_KILLFOCUS) {
            kglApplication* app = kglGetApplication();
            app->EnableShortcuts(1);
            app->EnableExtraAccelerators(1);
        }
        break;
    case WM_CTLCOLOREDIT:
        SetTextColor(HDC(wParam), RGB(0, 0, 0));
        SetBkColor(HDC(wParam), kConsoleColour);
        // Returning the console brush paints the edit field's background in the same colour as the
        // strip.
        return LRESULT(brush);
    case CONSOLE_MSG_ENTER:
        OnEnter();
        return 0;
    case CONSOLE_MSG_SPACE:
        return OnSpace();
    }
    return wlWindow::DefProc(hwnd, msg, wParam, lParam);
}
