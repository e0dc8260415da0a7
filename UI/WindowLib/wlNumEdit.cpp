// The numeric edit control: its record, painting, drag and wheel, and the in-place edit box.
#include "UI/WindowLib/wlNumEdit.h"

#include "UI/WindowLib/calc/wlGeometry.h"
#include "UI/WindowLib/calc/wlNumEditCalc.h"
#include "UI/WindowLib/wlPaint.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace {

const WCHAR kOldProc[] = L"qm_WndProcOld";
const WCHAR kButtonDownInside[] = L"qm_ButtonDownInside";

// One record per control: created on WM_CREATE, kept in GWLP_USERDATA and deleted on WM_DESTROY.
// The mode chooses which of intValue and floatValue is shown. edit is the open edit box and null
// otherwise. anchor is where the button went down and where the cursor is put back. step and
// precision are set by Snap.
struct NumEdit {
    HWND window = nullptr;
    int intValue = 0;
    double floatValue = 0;
    bool integerMode = true;
    int textLength = 0;
    WCHAR text[256] = {};
    HFONT font = nullptr;  // bold, owned
    COLORREF textColour = 0xFF0000;
    HWND edit = nullptr;
    bool dragging = false;
    wlPoint anchor{0, 0};
    int remainder = 0;
    double step = 0.01;
    int precision = 0;
};

NumEdit* Record(HWND hwnd) {
    return reinterpret_cast<NumEdit*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

void Notify(const NumEdit* r, int code, bool post) {
    HWND parent = GetParent(r->window);
    // Laid out like a standard control notification: the code in the high word and the control's
    // id in the low word.
    WPARAM wParam = WPARAM((code << 16) | (GetWindowLongPtrW(r->window, GWLP_ID) & 0xFFFF));
    LPARAM lParam = reinterpret_cast<LPARAM>(r->window);
    if (post)
        PostMessageW(parent, WM_COMMAND, wParam, lParam);
    else
        SendMessageW(parent, WM_COMMAND, wParam, lParam);
}

void Format(NumEdit* r) {
    auto* text = reinterpret_cast<char16_t*>(r->text);
    if (r->integerMode)
        wlFormatNumEditInt(r->intValue, text, 256);
    else
        wlFormatNumEditFloat(r->floatValue, r->precision, text, 256);
    // The length is kept so painting and measuring need not count the text again.
    r->textLength = lstrlenW(r->text);
}

// Repaints without erasing; WM_ERASEBKGND does nothing, because Paint covers the whole client
// area.
void Refresh(NumEdit* r) {
    Format(r);
    InvalidateRect(r->window, nullptr, FALSE);
}

// Rounds a float to two significant digits, which also sets the drag step and the decimals kept.
void Snap(NumEdit* r) {
    if (r->integerMode) return;
    wlNumEditSnap snap = wlSnapNumEdit(r->floatValue);
    r->step = snap.step;
    r->precision = snap.precision;
    // The parent hears of a change only when snapping actually moved the value.
    if (snap.value != r->floatValue) {
        r->floatValue = snap.value;
        Notify(r, wlNumEditChanged, false);
        Refresh(r);
    }
}

void AddSteps(NumEdit* r, long long steps) {
    // The sum is taken in long long and clamped, so INT_MAX plus 5 steps stays INT_MAX. In float
    // mode each step adds step; for example, 3 steps of 0.01 add 0.03.
    if (r->integerMode)
        r->intValue = int(std::clamp<long long>(r->intValue + steps, INT_MIN, INT_MAX));
    else
        r->floatValue += double(steps) * r->step;
}

int TextWidth(const NumEdit* r, HDC dc) {
    SIZE size = {};
    GetTextExtentPoint32W(dc, r->text, r->textLength, &size);
    return size.cx;
}

void Paint(NumEdit* r, HDC target) {
    RECT client;
    GetClientRect(r->window, &client);
    HDC dc = CreateCompatibleDC(target);
    // The bitmap is at least 1 by 1, so an empty client area still gets a valid bitmap to select.
    HBITMAP bitmap = CreateCompatibleBitmap(target, std::max<LONG>(client.right, 1),
                                            std::max<LONG>(client.bottom, 1));
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    // The parent's background is drawn first, so only the text and underline cover it.
    wlPaintParentBackground(r->window, dc);
    COLORREF colour =
        wlIsWindowChainEnabled(r->window) ? r->textColour : GetSysColor(COLOR_GRAYTEXT);
    HGDIOBJ oldFont = r->font ? SelectObject(dc, r->font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
    DrawTextW(dc, r->text, r->textLength, &client,
              DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX);
    int width = TextWidth(r, dc);
    // One dot every two pixels from the right edge, over the text's width. With right 50 and width
    // 7, dots fall at x 49, 47 and 45.
    for (int x = client.right - 1; x > client.right - width; x -= 2)
        SetPixel(dc, x, client.bottom - 1, colour);
    BitBlt(target, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
    if (oldFont) SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

LRESULT Measure(NumEdit* r, UINT msg) {
    HDC dc = GetDC(r->window);
    HGDIOBJ old = r->font ? SelectObject(dc, r->font) : nullptr;
    int size;
    // The height is the font height plus two borders, and the width is the text width plus two
    // borders, never less than 8. A 16-pixel font with 1-pixel borders gives 18.
    if (msg == wlNumEditPreferredHeight) {
        TEXTMETRICW tm = {};
        GetTextMetricsW(dc, &tm);
        size = tm.tmHeight + 2 * GetSystemMetrics(SM_CYBORDER);
    } else {
        size = TextWidth(r, dc) + 2 * GetSystemMetrics(SM_CXBORDER);
    }
    if (old) SelectObject(dc, old);
    ReleaseDC(r->window, dc);
    return std::max(size, 8);
}

// The edit box's procedure in front of the system one, which its property keeps.
WNDPROC OldProc(HWND edit) {
    return reinterpret_cast<WNDPROC>(GetPropW(edit, kOldProc));
}

// Gives the edit box back its own procedure and tells the control how it ended: the new text as
// an atom (0 when unchanged or dropped) and whether it was left with Tab.
WNDPROC RestoreEditBox(HWND edit) {
    WNDPROC old = OldProc(edit);
    SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
    RemovePropW(edit, kOldProc);
    RemovePropW(edit, kButtonDownInside);
    return old;
}

void EndEditBox(HWND edit, bool keepText, bool tab, bool dropFocus) {
    // The procedure is restored first, so the focus loss and destruction that follow go to the
    // system procedure rather than back into EndEditBox.
    WNDPROC old = RestoreEditBox(edit);
    ATOM atom = 0;
    if (keepText && CallWindowProcW(old, edit, EM_GETMODIFY, 0, 0)) {
        WCHAR text[513] = {};
        CallWindowProcW(old, edit, WM_GETTEXT, 513, reinterpret_cast<LPARAM>(text));
        // The box is destroyed before the posted message arrives, so its text travels as an atom,
        // up to 512 characters. EndEdit deletes the atom.
        atom = AddAtomW(text);
    }
    PostMessageW(GetParent(edit), wlNumEditEndEdit, tab ? 1 : 0, atom);
    // After Enter, Tab or Escape the focus is cleared here. On WM_KILLFOCUS the focus is already
    // moving.
    if (dropFocus) SetFocus(nullptr);
    DestroyWindow(edit);
}

bool InsideClient(HWND edit, LPARAM lParam) {
    wlPoint p;
    wlPointFromLParam(lParam, &p);
    RECT r;
    GetClientRect(edit, &r);
    return wlRect(r.left, r.top, r.right, r.bottom).Contains(p.x, p.y);
}

LRESULT CALLBACK EditBoxProc(HWND edit, UINT msg, WPARAM wParam, LPARAM lParam) {
    WNDPROC old = OldProc(edit);
    // Without the property the box has already been restored, so messages fall through to the
    // default procedure.
    if (!old) return DefWindowProcW(edit, msg, wParam, lParam);
    switch (msg) {
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
            // The box holds the capture, so clicks anywhere arrive here. A press outside the
            // client area is swallowed and is not marked as starting inside.
            if (!InsideClient(edit, lParam)) return 0;
            SetPropW(edit, kButtonDownInside, HANDLE(1));
            break;
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP: {
            // A click that began outside closes the box through the loss of focus.
            if (!GetPropW(edit, kButtonDownInside)) {
                SetFocus(nullptr);
                return 0;
            }
            RemovePropW(edit, kButtonDownInside);
            LRESULT result = CallWindowProcW(old, edit, msg, wParam, lParam);
            // Capture is taken again after the system procedure handles the release, so later
            // clicks outside still reach this procedure.
            SetCapture(edit);
            return result;
        }
        case WM_MOUSEMOVE:
            // Outside the box, and with no press that began inside, the cursor shows that a click
            // there will not edit.
            if (!InsideClient(edit, lParam) && !GetPropW(edit, kButtonDownInside)) {
                SetCursor(LoadCursorW(nullptr, IDC_NO));
                return 0;
            }
            SetCursor(LoadCursorW(nullptr, IDC_IBEAM));
            break;
        case WM_SETFOCUS:
            // Focus selects all of the text, so typing replaces the number.
            CallWindowProcW(old, edit, EM_SETSEL, 0, -1);
            break;
        case WM_KILLFOCUS:
            EndEditBox(edit, true, false, false);
            return 0;
        case WM_CHAR:
            if (wParam == VK_RETURN || wParam == VK_TAB) {
                EndEditBox(edit, true, wParam == VK_TAB, true);
                return 0;
            }
            if (wParam == VK_ESCAPE) {
                EndEditBox(edit, false, false, true);
                return 0;
            }
            break;
        default:
            break;
    }
    return CallWindowProcW(old, edit, msg, wParam, lParam);
}

// The box covers the whole control, starts with its text and is right-aligned like the painted
// number. Its procedure is replaced by EditBoxProc, with the system one kept in a property. If the
// box cannot be made, the parent is told it closed.
void RunEditBox(NumEdit* r) {
    Notify(r, wlNumEditOpened, false);
    RECT client;
    GetClientRect(r->window, &client);
    auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(r->window, GWLP_HINSTANCE));
    HWND edit = CreateWindowExW(0, L"edit", r->text, WS_CHILD | ES_AUTOHSCROLL | ES_RIGHT, 0, 0,
                                client.right, client.bottom, r->window, nullptr, instance, nullptr);
    if (!edit) {
        Notify(r, wlNumEditClosed, true);
        return;
    }
    r->edit = edit;
    SendMessageW(edit, WM_SETFONT, WPARAM(r->font), 0);
    SetPropW(edit, kOldProc, reinterpret_cast<HANDLE>(GetWindowLongPtrW(edit, GWLP_WNDPROC)));
    SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(EditBoxProc));
    ShowWindow(edit, SW_SHOW);
    SetFocus(edit);
    SetCapture(edit);

    MSG msg;
    HWND self = r->window;
    // The local loop runs until EndEdit posts wlNumEditLeaveLoop to this control, the control is
    // destroyed, or GetMessage returns 0 or -1. The leave message itself is not dispatched.
    for (;;) {
        BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0 || got == -1) {
            // The program is quitting: the box closes unchanged and the quit goes on outward.
            if (IsWindow(edit) && OldProc(edit)) {
                RestoreEditBox(edit);
                SetFocus(nullptr);  // else the control would get it back and open a new box
                DestroyWindow(edit);
            }
            if (NumEdit* rec = IsWindow(self) ? Record(self) : nullptr) {
                rec->edit = nullptr;
                Notify(rec, wlNumEditClosed, true);
            }
            // The quit is posted again so the outer loop also ends.
            if (got == 0) PostQuitMessage(int(msg.wParam));
            return;
        }
        if (msg.message == wlNumEditLeaveLoop && msg.hwnd == self) return;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
        if (!IsWindow(self)) return;  // destroyed with its box meanwhile
    }
}

// This runs inside RunEditBox's loop, from the posted wlNumEditEndEdit. A zero atom leaves the
// value untouched. Otherwise the text is read into the current mode's value and the atom is
// deleted.
void EndEdit(NumEdit* r, WPARAM tab, ATOM atom) {
    r->edit = nullptr;
    if (atom) {
        WCHAR text[513] = {};
        GetAtomNameW(atom, text, 513);
        DeleteAtom(atom);
        auto* typed = reinterpret_cast<const char16_t*>(text);
        if (r->integerMode)
            r->intValue = wlReadNumEditInt(typed);
        else
            r->floatValue = wlReadNumEditFloat(typed);
        Notify(r, wlNumEditChanged, false);
        Refresh(r);
    }
    // Tabbed is posted before Closed, so the parent receives them in that order.
    if (tab) Notify(r, wlNumEditTabbed, true);
    PostMessageW(r->window, wlNumEditLeaveLoop, 0, 0);
    Notify(r, wlNumEditClosed, true);
}

void EndDrag(NumEdit* r) {
    r->dragging = false;
    // The cursor returns from the hidden state it had during the drag.
    SetCursor(LoadCursorW(nullptr, IDC_SIZEWE));
    Notify(r, wlNumEditDragEnded, false);
}

LRESULT OnMouse(NumEdit* r, UINT msg, WPARAM wParam, LPARAM lParam) {
    HWND hwnd = r->window;
    wlPoint p;
    wlPointFromLParam(lParam, &p);
    switch (msg) {
        case WM_LBUTTONDOWN:
            // The cursor hides and the mouse is captured until the button comes up.
            r->anchor = p;
            SetCapture(hwnd);
            SetCursor(nullptr);
            return 0;
        case WM_MOUSEMOVE: {
            if (!(wParam & MK_LBUTTON) || p == r->anchor) return 0;
            // A drag starts only after a move of more than one pixel on either axis. From an
            // anchor at (10,5), a move to (12,5) starts it and (11,6) does not. Snap at the start
            // fixes the float step for this drag.
            if (!r->dragging && (std::abs(p.x - r->anchor.x) > 1 || std::abs(p.y - r->anchor.y) > 1)) {
                r->dragging = true;
                r->remainder = 0;
                Notify(r, wlNumEditDragBegun, false);
                Snap(r);
            }
            if (!r->dragging) return 0;
            int dx = p.x - r->anchor.x;
            if (r->integerMode)
                AddSteps(r, wlNumEditIntegerSteps(dx, &r->remainder));
            else
                AddSteps(r, dx);
            Notify(r, wlNumEditChanged, false);
            Refresh(r);
            POINT back = {r->anchor.x, r->anchor.y};
            ClientToScreen(hwnd, &back);
            // The cursor goes back to the anchor, so each move is measured from the same point.
            // The move this causes lands on the anchor and returns early.
            SetCursorPos(back.x, back.y);
            return 0;
        }
        case WM_LBUTTONUP:
            // A release without a drag is a click, which opens the edit box once the current
            // message is done. ReleaseCapture then brings WM_CAPTURECHANGED, which ends any drag.
            if (!r->dragging) PostMessageW(hwnd, wlNumEditRunEdit, 0, 0);
            ReleaseCapture();
            return 0;
        case WM_CAPTURECHANGED:
            if (r->dragging) EndDrag(r);
            return 0;
        default: {  // WM_MOUSEWHEEL
            Snap(r);
            // One step per wheel message in the direction of the delta, whatever its size. The
            // value is snapped first so float steps match its magnitude.
            AddSteps(r, GET_WHEEL_DELTA_WPARAM(wParam) >= 0 ? 1 : -1);
            Notify(r, wlNumEditChanged, false);
            Refresh(r);
            return 0;
        }
    }
}

LRESULT CALLBACK NumEditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CREATE) {
        auto* r = new NumEdit;
        r->window = hwnd;
        Format(r);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(r));
        return 0;
    }
    NumEdit* r = Record(hwnd);
    // Messages before WM_CREATE or after WM_DESTROY have no record and go to the default
    // procedure.
    if (!r) return DefWindowProcW(hwnd, msg, wParam, lParam);
    switch (msg) {
        case WM_DESTROY:
            if (r->font) DeleteObject(r->font);
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
            delete r;
            return 0;
        case WM_SETFONT:
            if (r->font) DeleteObject(r->font);
            // A bold font made from the given one, owned by the record and deleted when replaced
            // or destroyed.
            r->font = wlCreateScaledFont(reinterpret_cast<HFONT>(wParam), 0, FW_BOLD);
            return 0;
        case WM_SETFOCUS:
        case wlNumEditOpen:
            // Opening is posted, so the edit box starts after the focus change or the caller's
            // message has finished.
            PostMessageW(hwnd, wlNumEditRunEdit, 0, 0);
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            Paint(r, dc);
            EndPaint(hwnd, &ps);
            return 0;
        }
        case WM_PRINTCLIENT:
            Paint(r, reinterpret_cast<HDC>(wParam));
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case WM_LBUTTONDOWN:
        case WM_MOUSEMOVE:
        case WM_LBUTTONUP:
        case WM_CAPTURECHANGED:
        case WM_MOUSEWHEEL:
            return OnMouse(r, msg, wParam, lParam);
        case wlNumEditSetMode:
            // Only the mode changes. The text keeps its old formatting until the next Refresh, for
            // example on wlNumEditReformat.
            r->integerMode = wParam != 0;
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case wlNumEditGetValue:
            // wParam must point to an int in integer mode and to a double otherwise.
            if (r->integerMode)
                *reinterpret_cast<int*>(wParam) = r->intValue;
            else
                *reinterpret_cast<double*>(wParam) = r->floatValue;
            return 0;
        case wlNumEditSetValue:
            if (r->integerMode)
                r->intValue = int(wParam);
            else
                r->floatValue = *reinterpret_cast<const double*>(lParam);
            Refresh(r);
            return 0;
        case wlNumEditReformat:
            Refresh(r);
            return 0;
        case wlNumEditPreferredHeight:
        case wlNumEditPreferredWidth:
            return Measure(r, msg);
        case wlNumEditEndEdit:
            EndEdit(r, wParam, ATOM(lParam));
            return 0;
        case wlNumEditRunEdit:
            RunEditBox(r);
            return 0;
        default:
            return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

BOOL wlRegisterNumEditClass(HINSTANCE hInstance) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = NumEditProc;
    wc.hInstance = hInstance;
    // The class has no brush, because the control paints its parent's background. The sideways
    // arrows show that it can be dragged.
    wc.hCursor = LoadCursorW(nullptr, IDC_SIZEWE);
    wc.lpszClassName = L"WL_NumEdit";
    return RegisterClassW(&wc) != 0;
}
