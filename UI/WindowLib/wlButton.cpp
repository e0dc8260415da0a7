// The picture button: its record, mouse handling, radio runs, group membership and painting.
#include "UI/WindowLib/wlButton.h"

#include "UI/WindowLib/calc/wlControlCalc.h"
#include "UI/WindowLib/wlButtonInternal.h"
#include "UI/WindowLib/wlControlClasses.h"
#include "UI/WindowLib/wlPaint.h"

#include <algorithm>
#include <new>

namespace {

// The hold timer opens the group pop-up when a push button is held for 500 ms.
const UINT_PTR kHoldTimer = 1;

DWORD ButtonType(HWND hwnd) {
    // Only the two low style bits are read, so wlBtnStretch and wlBtnInvertChecked do not change
    // the type, and type 3 does nothing when pressed.
    return GetWindowLongW(hwnd, GWL_STYLE) & 3;
}

void Notify(HWND hwnd, HWND to, WORD code, bool post) {
    // WM_COMMAND carries the control id in the low word, the code in the high word and the button
    // in lParam.
    WPARAM wParam = MAKEWPARAM(GetDlgCtrlID(hwnd) & 0xFFFF, code);
    if (post)
        PostMessageW(to, WM_COMMAND, wParam, reinterpret_cast<LPARAM>(hwnd));
    else
        SendMessageW(to, WM_COMMAND, wParam, reinterpret_cast<LPARAM>(hwnd));
}

void SetChecked(HWND hwnd, wlButtonRecord* rec, int checked) {
    // The button is repainted only when the state changes.
    if (rec->image.checked == checked) return;
    rec->image.checked = checked;
    InvalidateRect(hwnd, nullptr, FALSE);
}

bool IsRadioButton(HWND hwnd) {
    return wlButtonRecordOf(hwnd) && ButtonType(hwnd) == wlBtnRadio;
}

bool HasGroupStyle(HWND hwnd) {
    return GetWindowLongW(hwnd, GWL_STYLE) & WS_GROUP;
}

// Clears the other radio buttons of this button's run; the last of a run carries WS_GROUP.
void ClearRadioRun(HWND hwnd) {
    // UpdateWindow repaints each cleared button at once instead of waiting for the next paint.
    auto clear = [](HWND other) {
        wlButtonRecord* rec = wlButtonRecordOf(other);
        if (rec->image.checked) {
            rec->image.checked = 0;
            InvalidateRect(other, nullptr, FALSE);
            UpdateWindow(other);
        }
    };
    // A button that carries WS_GROUP already ends its run, so only earlier buttons are cleared.
    // Example: with siblings A, B, C (WS_GROUP), D, a click on B clears C going forward and A
    // going back, and D is left alone.
    if (!HasGroupStyle(hwnd))
        for (HWND next = GetWindow(hwnd, GW_HWNDNEXT); next && IsRadioButton(next);
             next = GetWindow(next, GW_HWNDNEXT)) {
            clear(next);
            if (HasGroupStyle(next)) break;
        }
    // The backward walk stops before a button with WS_GROUP, because that button ends the run
    // before this one; both walks stop at the first sibling that is not a radio button.
    for (HWND prev = GetWindow(hwnd, GW_HWNDPREV); prev && !HasGroupStyle(prev) && IsRadioButton(prev);
         prev = GetWindow(prev, GW_HWNDPREV))
        clear(prev);
}

bool PointInClient(HWND hwnd, LPARAM lParam) {
    RECT r;
    GetClientRect(hwnd, &r);
    // The coordinates are read as signed shorts, so a captured pointer left of or above the button
    // gives negative values and lies outside.
    POINT p = {short(LOWORD(lParam)), short(HIWORD(lParam))};
    return PtInRect(&r, p);
}

void EndTracking(HWND hwnd, wlButtonRecord* rec) {
    // Only a press that is being tracked releases the capture and shows the button as released.
    if (!rec->tracking) return;
    rec->tracking = 0;
    ReleaseCapture();
    SetChecked(hwnd, rec, 0);
}

void LeftDown(HWND hwnd, wlButtonRecord* rec) {
    switch (ButtonType(hwnd)) {
    case wlBtnRadio: {
        // checked is set directly rather than through SetChecked, so the button repaints even when
        // it was already checked.
        rec->image.checked = 1;
        InvalidateRect(hwnd, nullptr, FALSE);
        UpdateWindow(hwnd);
        ClearRadioRun(hwnd);
        HWND parent = GetParent(hwnd);
        Notify(hwnd, parent, wlBtnNotifyChecked, false);
        // The notify window is told as well, unless it is the parent, which has already been told.
        if (rec->image.notify && rec->image.notify != parent)
            Notify(hwnd, rec->image.notify, wlBtnNotifyChecked, false);
        break;
    }
    case wlBtnToggle:
        rec->image.checked = !rec->image.checked;
        InvalidateRect(hwnd, nullptr, FALSE);
        UpdateWindow(hwnd);
        // A toggle tells only its notify window, never its parent.
        if (rec->image.notify) Notify(hwnd, rec->image.notify, wlBtnNotifyChecked, false);
        break;
    case wlBtnPush: {
        // For a push button, checked serves as the pressed look while the mouse is held.
        SetCapture(hwnd);
        rec->tracking = 1;
        SetChecked(hwnd, rec, 1);
        const wlButtonRecord* head = wlButtonRecordOf(rec->image.groupHead);
        // The timer starts only when the button's group has at least two members; a button with no
        // group, or a head that is not a "WL_Button", gets no timer.
        if (head && head->members.size() > 1) SetTimer(hwnd, kHoldTimer, 500, nullptr);
        break;
    }
    default:
        break;
    }
}

void LeftUp(HWND hwnd, wlButtonRecord* rec, LPARAM lParam) {
    // The timer always stops on release, so a short press never opens the group.
    KillTimer(hwnd, kHoldTimer);
    if (!rec->tracking) return;
    EndTracking(hwnd, rec);
    // The click is posted only when the button is released over it: a press dragged outside and
    // released there sends nothing.
    if (PointInClient(hwnd, lParam))
        Notify(hwnd, rec->image.notify ? rec->image.notify : GetParent(hwnd), wlBtnNotifyClicked, true);
}

// The group pop-up below right of the button's top left corner; NULL without a group to show.
HWND OpenGroup(HWND hwnd, const wlButtonRecord* rec, bool visible) {
    const wlButtonRecord* head = wlButtonRecordOf(rec->image.groupHead);
    if (!head || head->members.empty()) return nullptr;
    HWND owner = hwnd;
    while (GetParent(owner)) owner = GetParent(owner);
    HWND popup = wlCreateButtonGroupPopup(owner, rec->image.groupHead,
                                          reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(hwnd, GWLP_HINSTANCE)),
                                          visible);
    if (!popup) return nullptr;
    RECT r;
    GetWindowRect(hwnd, &r);
    // Example: a 32 x 32 button whose top left corner is at (100, 50) on screen places the pop-up
    // at (108, 58).
    SetWindowPos(popup, nullptr, r.left + (r.right - r.left) / 4, r.top + (r.bottom - r.top) / 4, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // A pop-up created hidden is shown only after it has been placed.
    if (!visible) ShowWindow(popup, SW_SHOW);
    return popup;
}

void ShowAsMember(HWND hwnd, wlButtonRecord* rec) {
    wlButtonRecord* head = wlButtonRecordOf(rec->image.groupHead);
    if (!head) return;
    HWND previous = nullptr;
    for (HWND member : head->members) {
        wlButtonRecord* m = wlButtonRecordOf(member);
        if (!m) continue;
        if (m->image.shown == 1) previous = member;
        // Every other member is hidden and marked as not shown, so only hwnd is shown afterwards.
        m->image.shown = member == hwnd;
        ShowWindow(member, member == hwnd ? SW_SHOW : SW_HIDE);
    }
    // hwnd takes over the position and size of the member that was shown before, so the group
    // keeps one place on the bar.
    if (previous) wlMoveToPlaceOf(hwnd, previous);
}

HWND ShownMember(HWND hwnd, const wlButtonRecord* rec) {
    const wlButtonRecord* head = wlButtonRecordOf(rec->image.groupHead);
    // A button without a group is its own shown member. A head that is not a "WL_Button", or a
    // group in which no member is shown, gives NULL.
    if (!rec->image.groupHead) return hwnd;
    if (!head) return nullptr;
    for (HWND member : head->members) {
        const wlButtonRecord* m = wlButtonRecordOf(member);
        if (m && m->image.shown == 1) return member;
    }
    return nullptr;
}

// The button hands its own mouse messages to its tool tip: registering it without a subclass
// spares the subclass's window-property look-up on every message the button gets, a call to
// the server under Wine.
void RelayToTooltip(HWND hwnd, const wlButtonRecord* rec, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The relayed messages run from WM_MOUSEMOVE to WM_MBUTTONUP; middle double clicks, the wheel
    // and the X buttons are not passed to the tool tip.
    if (!rec->image.tooltip || msg < WM_MOUSEFIRST || msg > WM_MBUTTONUP) return;
    MSG relayed = {hwnd, msg, wParam, lParam, 0, {}};
    SendMessageW(rec->image.tooltip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
}

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // The record lives in the window's single LONG_PTR of extra bytes at offset 0, which the class
    // reserves.
    wlButtonRecord* rec = reinterpret_cast<wlButtonRecord*>(GetWindowLongPtrW(hwnd, 0));
    if (msg == WM_CREATE) {
        // Value-initialised: the image's tool tip is none until a caller sets one.
        rec = new (std::nothrow) wlButtonRecord();
        // Answering -1 to WM_CREATE makes the window's creation fail.
        if (!rec) return -1;
        rec->theme = OpenThemeData(hwnd, L"toolbar");
        SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(rec));
        return 0;
    }
    // Messages that arrive before WM_CREATE, such as WM_NCCREATE, or after WM_NCDESTROY have no
    // record and go to DefWindowProcW.
    if (!rec) return DefWindowProcW(hwnd, msg, wParam, lParam);
    RelayToTooltip(hwnd, rec, msg, wParam, lParam);
    switch (msg) {
    case WM_NCDESTROY:
        if (rec->theme) CloseThemeData(rec->theme);
        // The slot is cleared before the record is freed, so no later message finds the freed
        // record.
        SetWindowLongPtrW(hwnd, 0, 0);
        delete rec;
        return 0;
    case WM_THEMECHANGED:
        if (rec->theme) CloseThemeData(rec->theme);
        rec->theme = OpenThemeData(hwnd, L"toolbar");
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        wlPaintButton(hwnd, rec, dc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_PRINTCLIENT:
        // The button paints into the DC in wParam only when the client area is asked for, and not
        // when a visibility check was asked for and the button is hidden.
        if ((lParam & PRF_CLIENT) && !((lParam & PRF_CHECKVISIBLE) && !IsWindowVisible(hwnd)))
            wlPaintButton(hwnd, rec, reinterpret_cast<HDC>(wParam));
        return 0;
    case wlBtnSetImage:
        if (lParam) {
            // The whole image is replaced, including checked, the group head and the tool tip; a
            // null lParam changes nothing.
            rec->image = *reinterpret_cast<const wlButtonImage*>(lParam);
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        return 0;
    case wlBtnGetImage:
        if (lParam) *reinterpret_cast<wlButtonImage*>(lParam) = rec->image;
        return 0;
    case wlBtnAddMember: {
        HWND member = reinterpret_cast<HWND>(wParam);
        // The head does not check for duplicates. The member's group head is set only when the
        // member is a "WL_Button", and the member stays hidden until it is made the shown member.
        rec->members.push_back(member);
        if (wlButtonRecord* m = wlButtonRecordOf(member)) m->image.groupHead = hwnd;
        ShowWindow(member, SW_HIDE);
        return 0;
    }
    case wlBtnSetChecked:
        // Unlike a click, this sends no notification and repaints even when the state is
        // unchanged.
        rec->image.checked = int(wParam);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case wlBtnGetChecked:
        return rec->image.checked;
    case wlBtnShowMember:
        ShowAsMember(hwnd, rec);
        // After its group is swapped, the button is raised to the top of the Z order and shown.
        SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
        return 0;
    case wlBtnOpenGroup:
        return reinterpret_cast<LRESULT>(OpenGroup(hwnd, rec, true));
    case wlBtnGetShownMember:
        return reinterpret_cast<LRESULT>(ShownMember(hwnd, rec));
    case wlBtnSetBackground:
        // A null lParam turns the background colour off; TRUE erases the old background on the
        // next paint.
        rec->hasBackground = lParam != 0;
        if (lParam) rec->background = *reinterpret_cast<const COLORREF*>(lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_LBUTTONDOWN:
        LeftDown(hwnd, rec);
        return 0;
    case WM_MOUSEMOVE:
        // While the button is held, its pressed look follows whether the pointer is over it.
        if (rec->tracking) SetChecked(hwnd, rec, PointInClient(hwnd, lParam));
        return 0;
    case WM_LBUTTONUP:
        LeftUp(hwnd, rec, lParam);
        return 0;
    case WM_TIMER:
        if (wParam != kHoldTimer) return 0;
        KillTimer(hwnd, kHoldTimer);
        // Ending the tracking first means the later WM_LBUTTONUP finds nothing tracked, so a hold
        // opens the group without sending a click.
        EndTracking(hwnd, rec);
        OpenGroup(hwnd, rec, false);
        return 0;
    case WM_RBUTTONDOWN:
        // Right-button presses and releases are sent to the parent only, and the notify window is
        // not told.
        Notify(hwnd, GetParent(hwnd), wlBtnNotifyRightDown, false);
        return 0;
    case WM_RBUTTONUP:
        Notify(hwnd, GetParent(hwnd), wlBtnNotifyRightUp, false);
        return 0;
    default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

wlButtonRecord* wlButtonRecordOf(HWND hwnd) {
    WCHAR name[16];
    // Only windows of the "WL_Button" class have a record. The name comparison is case-sensitive,
    // and a 16-character buffer is enough to hold that name.
    if (!hwnd || !GetClassNameW(hwnd, name, 16) || lstrcmpW(name, L"WL_Button")) return nullptr;
    return reinterpret_cast<wlButtonRecord*>(GetWindowLongPtrW(hwnd, 0));
}

void wlMoveToPlaceOf(HWND hwnd, HWND place) {
    RECT r;
    GetWindowRect(place, &r);
    // The rectangle is mapped into the client coordinates of place's parent, so hwnd lands exactly
    // on place only when they share a parent.
    MapWindowPoints(nullptr, GetParent(place), reinterpret_cast<POINT*>(&r), 2);
    MoveWindow(hwnd, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

BOOL wlRegisterButtonClass(HINSTANCE hInstance) {
    // The class has no background brush, so the button's own painting covers its client area.
    return wlRegisterControlClass(hInstance, L"WL_Button", CS_VREDRAW | CS_HREDRAW, sizeof(LONG_PTR),
                                  IDC_ARROW, 0, ButtonProc);
}
