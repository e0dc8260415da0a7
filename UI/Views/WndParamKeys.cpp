// Keyboard procedures of the parameter controls' edit fields, label edits, list boxes and radio
// and check buttons: the page gives the focus back to the last field, leaving a field commits it,
// arrows step or move the choice, Tab walks the page's fields.
#include "UI/Views/WndParam.h"
#include "UI/Views/WndPP_Params.h"
#include "UI/WindowLib/wlPaint.h"

namespace {

const WCHAR kPreviousProc[] = L"WndProc";

LRESULT CallPrevious(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto previous = reinterpret_cast<WNDPROC>(GetPropW(hwnd, kPreviousProc));
    LRESULT answer = previous ? CallWindowProcW(previous, hwnd, msg, wParam, lParam)
                              : DefWindowProcW(hwnd, msg, wParam, lParam);
    // The system leaves a destroyed window's properties to whoever set them.
    if (msg == WM_NCDESTROY)
        RemovePropW(hwnd, kPreviousProc);
    return answer;
}

void Subclass(HWND child, WNDPROC proc)
{
    auto previous = GetWindowLongPtrW(child, GWLP_WNDPROC);
    SetPropW(child, kPreviousProc, reinterpret_cast<HANDLE>(previous));
    SetWindowLongPtrW(child, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc));
}

// The first window up from hwnd that carries the page's mark.
HWND FindPage(HWND hwnd)
{
    const WCHAR* mark = WndPP_Params::PageMark();
    if (!*mark)
        return nullptr;
    for (HWND w = GetParent(hwnd); w; w = GetParent(w))
        if (GetPropW(w, mark))
            return w;
    return nullptr;
}

void RecordFocus(HWND field)
{
    if (auto* page = dynamic_cast<WndPP_Params*>(wlWindowFromHandle(FindPage(field))))
        page->focusReturn = field;
}

bool IsTabStop(HWND w)
{
    return (GetWindowLongW(w, GWL_STYLE) & WS_TABSTOP) != 0;
}

HWND Step(HWND w, bool back)
{
    return GetWindow(w, back ? GW_HWNDPREV : GW_HWNDNEXT);
}

// The next (previous) window after from among its siblings with the tab-stop style.
HWND SiblingTabStop(HWND from, bool back)
{
    for (HWND w = Step(from, back); w; w = Step(w, back))
        if (IsTabStop(w))
            return w;
    return nullptr;
}

// The first (last) child of parent with the tab-stop style.
HWND ChildTabStop(HWND parent, bool back)
{
    HWND w = GetWindow(parent, GW_CHILD);
    if (w && back)
        w = GetWindow(w, GW_HWNDLAST);
    if (!w || IsTabStop(w))
        return w;
    return SiblingTabStop(w, back);
}

// Leaving and re-entering the field commits it, as leaving it for good would.
void Refocus(HWND field)
{
    SetFocus(nullptr);
    SetFocus(field);
}

void TabOn(HWND field, bool back)
{
    if (HWND next = SiblingTabStop(field, back)) {
        SetFocus(next);
        return;
    }
    HWND control = GetParent(field);
    if (!control || control == FindPage(field))
        return;
    for (HWND other = Step(control, back); other; other = Step(other, back))
        if (HWND next = ChildTabStop(other, back)) {
            SetFocus(next);
            return;
        }
    Refocus(field);
}

// The control may take Tab itself (answering nonzero); else the walk goes on.
void TabWithHandshake(HWND field)
{
    bool back = GetKeyState(VK_SHIFT) < 0;
    if (!SendMessageW(GetParent(field), WM_PARAM_TAB, back ? 3 : 2, '\t'))
        TabOn(field, back);
}

// Tab walks on; the control's own line end (carriage return for edits, line feed for buttons)
// hands the focus back: true when the character was one of them.
bool TabOrLineEnd(HWND field, WPARAM ch, WPARAM lineEnd)
{
    if (ch == '\t')
        TabWithHandshake(field);
    else if (ch == lineEnd)
        Refocus(field);
    else
        return false;
    return true;
}

bool NoShiftOrCtrl()
{
    return GetKeyState(VK_SHIFT) >= 0 && GetKeyState(VK_CONTROL) >= 0;
}

// The field lets go of the focus, then the control commits the field it knows (the field
// itself, or the label edit around an inner edit).
LRESULT KillFocus(HWND field, HWND known, WPARAM wParam, LPARAM lParam)
{
    CallPrevious(field, WM_KILLFOCUS, wParam, lParam);
    SendMessageW(GetParent(known), WM_PARAM_KILLFOCUS, wParam, reinterpret_cast<LPARAM>(known));
    return 0;
}

// Focus and mouse activation of every edit field; true when the message was answered.
bool EditFocus(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* answer)
{
    if (msg == WM_SETFOCUS) {
        RecordFocus(hwnd);
        CallPrevious(hwnd, msg, wParam, lParam);
        SendMessageW(hwnd, EM_SETSEL, 0, -1);
        *answer = 0;
        return true;
    }
    if (msg == WM_MOUSEACTIVATE) {
        // The first click into a field selects its whole text rather than placing the caret.
        *answer = MA_ACTIVATE;
        if (GetFocus() != hwnd) {
            SetFocus(hwnd);
            *answer = MA_ACTIVATEANDEAT;
        }
        return true;
    }
    return false;
}

// Numbers take an exponent, so e and E are the only letters that reach a number field.
bool IsSwallowedLetter(WPARAM c)
{
    return IsCharAlphaW(WCHAR(c)) && c != 'e' && c != 'E';
}

LRESULT ParamEditKeys(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    HWND parent = GetParent(hwnd);
    LRESULT answer;
    if (EditFocus(hwnd, msg, wParam, lParam, &answer))
        return answer;
    switch (msg) {
    case WM_KILLFOCUS:
        return KillFocus(hwnd, hwnd, wParam, lParam);
    case WM_KEYDOWN:
        if ((wParam == VK_DOWN || wParam == VK_UP) && NoShiftOrCtrl()) {
            PostMessageW(parent, wParam == VK_DOWN ? WM_PARAM_STEP_DOWN : WM_PARAM_STEP_UP, 0,
                         reinterpret_cast<LPARAM>(hwnd));
            return 0;
        }
        if (wParam == VK_INSERT) {
            PostMessageW(parent, WM_PARAM_BEGIN_LIST, 0, 0);
            return 0;
        }
        break;
    case WM_CHAR:
        if (TabOrLineEnd(hwnd, wParam, '\r'))
            return 0;
        break;
    }
    return CallPrevious(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK ParamEditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return ParamEditKeys(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK ParamNumEditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_CHAR && IsSwallowedLetter(wParam))
        return 0;
    return ParamEditKeys(hwnd, msg, wParam, lParam);
}

// The label edits of the point controls see only the characters their inner edit hands on.
LRESULT CALLBACK ParamLabelEditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_CHAR && TabOrLineEnd(hwnd, wParam, '\r'))
        return 0;
    return CallPrevious(hwnd, msg, wParam, lParam);
}

LRESULT CALLBACK ParamLabelInnerEditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    HWND label = GetParent(hwnd);
    LRESULT answer;
    if (EditFocus(hwnd, msg, wParam, lParam, &answer))
        return answer;
    if (msg == WM_KILLFOCUS)
        return KillFocus(hwnd, label, wParam, lParam);
    if (msg == WM_CHAR && (wParam == '\t' || wParam == '\r'))
        return SendMessageW(label, WM_CHAR, wParam, lParam);
    if (msg == WM_CHAR && IsSwallowedLetter(wParam))
        return 0;
    return CallPrevious(hwnd, msg, wParam, lParam);
}

// The list boxes of the object and entity list controls: Tab and Return both move on, with no
// handshake with the control.
LRESULT CALLBACK ParamListBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_SETFOCUS:
        RecordFocus(hwnd);
        break;
    case WM_KILLFOCUS:
        return KillFocus(hwnd, hwnd, wParam, lParam);
    case WM_KEYDOWN:
        if (wParam == VK_INSERT && NoShiftOrCtrl()) {
            PostMessageW(GetParent(hwnd), WM_PARAM_BEGIN_LIST, 0, 0);
            return 0;
        }
        break;
    case WM_CHAR:
        if (wParam == '\t' || wParam == '\r') {
            TabOn(hwnd, GetKeyState(VK_SHIFT) < 0);
            return 0;
        }
        break;
    }
    return CallPrevious(hwnd, msg, wParam, lParam);
}

// The next (previous) button of the group the user can choose: hidden and disabled items are
// passed over.
HWND NextChoosable(HWND button, bool back)
{
    for (HWND w = Step(button, back); w; w = Step(w, back))
        if ((GetWindowLongW(w, GWL_STYLE) & WS_VISIBLE) && IsWindowEnabled(w))
            return w;
    return nullptr;
}

// The radio and check buttons: the arrows move the choice (and the tab stop) along the group.
LRESULT CALLBACK ParamArrowButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    HWND parent = GetParent(hwnd);
    switch (msg) {
    case WM_SETFOCUS:
        RecordFocus(hwnd);
        break;
    case WM_ERASEBKGND:
        wlPaintParentBackground(hwnd, reinterpret_cast<HDC>(wParam));
        return 1;
    case WM_KEYDOWN:
        if ((wParam == VK_DOWN || wParam == VK_UP) && NoShiftOrCtrl()) {
            if (HWND next = NextChoosable(hwnd, wParam == VK_UP)) {
                SetWindowLongW(hwnd, GWL_STYLE, GetWindowLongW(hwnd, GWL_STYLE) & ~WS_TABSTOP);
                SetWindowLongW(next, GWL_STYLE, GetWindowLongW(next, GWL_STYLE) | WS_TABSTOP);
                SetFocus(next);
                SendMessageW(parent, WM_PARAM_ARROW_CHOICE, reinterpret_cast<WPARAM>(hwnd),
                             reinterpret_cast<LPARAM>(next));
            }
            return 0;
        }
        break;
    case WM_CHAR:
        if (TabOrLineEnd(hwnd, wParam, '\n'))
            return 0;
        break;
    }
    return CallPrevious(hwnd, msg, wParam, lParam);
}

// The drop-down list of the point-list controls, a popup whose user data names its control: every
// way of leaving it tells the control which one it was.
LRESULT CALLBACK ParamDropListProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto control = reinterpret_cast<HWND>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    bool closes = msg == WM_KILLFOCUS || msg == WM_LBUTTONDOWN || (msg == WM_KEYDOWN && wParam == VK_RETURN);
    if (closes && control)
        PostMessageW(control, WM_PARAM_DROP_CLOSED, msg, 0);
    if (msg == WM_COMMAND && control)
        return SendMessageW(control, msg, wParam, lParam);
    if (msg == WM_MOUSEACTIVATE)
        return MA_ACTIVATE;
    return CallPrevious(hwnd, msg, wParam, lParam);
}

}  // namespace

void WndParam::SubclassDropList(HWND list)
{
    Subclass(list, ParamDropListProc);
}

void WndParam::SubclassLabelEdit(HWND label)
{
    Subclass(label, ParamLabelEditProc);
    // The label edit answers its inner edit to this message.
    if (HWND inner = reinterpret_cast<HWND>(SendMessageW(label, WM_APP + 2, 0, 0)))
        Subclass(inner, ParamLabelInnerEditProc);
}

void WndParam::SubclassArrowButton(HWND button)
{
    Subclass(button, ParamArrowButtonProc);
}

void WndParam::SubclassListBox(HWND list)
{
    Subclass(list, ParamListBoxProc);
}

void WndParam::SubclassEdit(HWND edit)
{
    Subclass(edit, ParamEditProc);
}

void WndParam::SubclassNumEdit(HWND edit)
{
    Subclass(edit, ParamNumEditProc);
}

void WndParam::RestoreProc(HWND child)
{
    if (HANDLE previous = RemovePropW(child, kPreviousProc))
        SetWindowLongPtrW(child, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
}
