// The extended tool bar: a vertical stack of sections (a caption tab over a tool bar) that folds
// per section and scrolls with the wheel, by dragging a tab, or by a right-button drag on a
// button while a right click without movement still reaches the button.
#include "UI/WindowLib/calc/wlControlCalc.h"
#include "UI/WindowLib/wlButton.h"
#include "UI/WindowLib/wlControlClasses.h"
#include "UI/WindowLib/wlToolbar.h"

#include <new>
#include <string>
#include <vector>

// GetAsyncKeyState reads the keys as they are at the call, not as they were when the button's
// message was posted.
SHORT(WINAPI* wlXToolbarKeyState)(int key) = GetAsyncKeyState;

namespace {

struct TBInfo {
    HWND bar;
    int tag;
    std::u16string title;  // a copy: the bar's own text may change or go
    HWND tab;
};

// Kept in window slot 0. defaultFont is made and deleted here; font is whatever WM_SETFONT gave
// and is never deleted. scrollOffset is the first tab's top and contentHeight the sections' total
// height, both as of the last layout.
struct XToolbarRecord {
    wlXToolbarColors settings;
    std::vector<TBInfo> sections;
    HFONT defaultFont = nullptr;
    HFONT font = nullptr;
    int tabHeight = 0;
    int scrollOffset = 0;
    int contentHeight = 0;
    int pinCursor = 1;
};

// The owner fields are captured at each press, so a drag keeps scrolling the stack it started on
// with the height it had then.
struct TabRecord {
    COLORREF colours[3] = {0xFF8000, 0xC0C0C0, 0xC0C0C0};
    HFONT font = nullptr;
    HWND bar = nullptr;
    int dragging = 0;
    POINT anchor = {};
    XToolbarRecord* owner = nullptr;
    HWND ownerWindow = nullptr;
    int ownerWidth = 0, ownerHeight = 0;
    HCURSOR cursor = nullptr;
};

// One drag at a time for the whole library.
int rightDrag = 0, moved = 0;

// Slot 0 is read as a record only after the class name matches, since other windows keep other
// data there; a name over 15 characters is cut and can't match.
XToolbarRecord* XRecord(HWND hwnd) {
    WCHAR name[16];
    if (!hwnd || !GetClassNameW(hwnd, name, 16) || lstrcmpW(name, L"WL_XToolbar")) return nullptr;
    return reinterpret_cast<XToolbarRecord*>(GetWindowLongPtrW(hwnd, 0));
}

// Stacks tab over bar per section from the scroll offset. Example: tabs 17 high, an open bar 40
// high, then a folded one: tab 1 at 0, bar 1 at 17, tab 2 at 57, bar 2 at 74 with height 0,
// content height 74.
void LayOut(HWND hwnd, XToolbarRecord* rec) {
    RECT client;
    GetClientRect(hwnd, &client);
    const int w = client.right;
    int y = rec->scrollOffset;
    for (const TBInfo& s : rec->sections) {
        MoveWindow(s.tab, 0, y, w, rec->tabHeight, TRUE);
        InvalidateRect(s.tab, nullptr, TRUE);
        y += rec->tabHeight;
        // The bar is squeezed to zero height and told to lay out at the new width: an open bar
        // (wlTbOpen) grows to its rows, a folded one stays at zero, so the rectangle read next is
        // the section's height.
        MoveWindow(s.bar, 0, y, w, 0, TRUE);
        SendMessageW(s.bar, WM_SIZE, SIZE_RESTORED, MAKELPARAM(w, 0));
        RECT r;
        GetWindowRect(s.bar, &r);
        y += r.bottom - r.top;
    }
    rec->contentHeight = y - rec->scrollOffset;
}

// Prints a window and, since the system's WM_PRINT leaves them out, its visible children.
void PrintTree(HWND hwnd, HDC dc, HWND root) {
    SendMessageW(hwnd, WM_PRINT, reinterpret_cast<WPARAM>(dc),
                 PRF_CHECKVISIBLE | PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND);
    for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindowVisible(child)) continue;
        RECT r;
        GetWindowRect(child, &r);
        // Only the top-left corner is mapped, into root's client coordinates, and the origin is
        // set absolutely, so offsets don't add up down the tree.
        MapWindowPoints(nullptr, root, reinterpret_cast<POINT*>(&r), 1);
        POINT old;
        SetViewportOrgEx(dc, r.left, r.top, &old);
        PrintTree(child, dc, root);
        SetViewportOrgEx(dc, old.x, old.y, nullptr);
    }
}

// Moves the sections to the scroll offset in one pass and repaints the whole stack at once.
void Reposition(HWND hwnd, XToolbarRecord* rec) {
    HDWP pass = BeginDeferWindowPos(int(rec->sections.size() * 2));
    if (!pass) return;
    int y = rec->scrollOffset;
    // No redraw during the moves: the whole stack is drawn once below.
    const UINT flags = SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE;
    for (const TBInfo& s : rec->sections) {
        pass = DeferWindowPos(pass, s.tab, nullptr, 0, y, 0, 0, flags);
        y += rec->tabHeight;
        pass = DeferWindowPos(pass, s.bar, nullptr, 0, y, 0, 0, flags);
        RECT r;
        GetWindowRect(s.bar, &r);
        y += r.bottom - r.top;
        // A failed DeferWindowPos has already discarded the pass, so nothing moves and no repaint
        // is tried.
        if (!pass) return;
    }
    EndDeferWindowPos(pass);

    RECT client;
    GetClientRect(hwnd, &client);
    const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
    // Without WS_CLIPCHILDREN the window's DC also covers its children, so the blit of the printed
    // tree lands over them; the style is put back afterwards.
    SetWindowLongW(hwnd, GWL_STYLE, style & ~WS_CLIPCHILDREN);
    HDC window = GetDC(hwnd);
    HDC dc = CreateCompatibleDC(window);
    HBITMAP bitmap = CreateCompatibleBitmap(window, client.right, client.bottom);
    HGDIOBJ old = SelectObject(dc, bitmap);
    // The tree is printed into an offscreen bitmap and copied in one blit, so no section shows at
    // its old place while others show at new ones.
    PrintTree(hwnd, dc, hwnd);
    BitBlt(window, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(hwnd, window);
    SetWindowLongW(hwnd, GWL_STYLE, style);
    // The blit already shows the whole client area, so no pending paint of this window is left to
    // redo it.
    ValidateRect(hwnd, nullptr);
}

void ScrollTo(HWND hwnd, XToolbarRecord* rec, int offset, int clientHeight) {
    // wlClampScroll bounds the offset from the visible and content heights.
    rec->scrollOffset = wlClampScroll(offset, clientHeight, rec->contentHeight);
    Reposition(hwnd, rec);
}

int ClientHeight(HWND hwnd) {
    RECT r;
    GetClientRect(hwnd, &r);
    return r.bottom;
}

void SetBarFace(HWND bar, COLORREF face) {
    int info[2] = {0, 0};
    SendMessageW(bar, wlTbGetInfo, 0, reinterpret_cast<LPARAM>(info));
    info[1] = int(face);
    SendMessageW(bar, wlTbSetFaceColour, 0, reinterpret_cast<LPARAM>(info));
    InvalidateRect(bar, nullptr, TRUE);
}

LRESULT AddSection(HWND hwnd, XToolbarRecord* rec, const wlDockedBar* given) {
    // A missing bar, a failed tab window or a failed append answers 0; otherwise 1.
    if (!given || !given->bar) return 0;
    SetParent(given->bar, hwnd);
    WCHAR text[80] = {};
    // The caption is cut to 79 characters, matching the 80-character buffer PaintTab reads it back
    // with.
    if (given->title)
        lstrcpynW(text, given->title, 80);
    else
        GetWindowTextW(given->bar, text, 80);
    HWND tab = CreateWindowExW(0, L"WL_XTB_Tab", text, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                               0, 0, 0, 0, hwnd, nullptr,
                               reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(hwnd, GWLP_HINSTANCE)), nullptr);
    if (!tab) return 0;
    // The tab gets the WM_SETFONT font or the default one, then its bar (WM_USER + 1) and cursor
    // (WM_USER + 2) through its private messages.
    SendMessageW(tab, WM_SETFONT, reinterpret_cast<WPARAM>(rec->font ? rec->font : rec->defaultFont), 1);
    SendMessageW(tab, WM_USER + 1, reinterpret_cast<WPARAM>(given->bar), 0);
    SendMessageW(tab, WM_USER + 2, reinterpret_cast<WPARAM>(rec->settings.cursor), 0);
    try {
        // WCHAR and char16_t are both 16-bit on Windows, so the text is copied unchanged; the copy
        // keeps wlXtbGetSection's title valid whatever the bar's text becomes.
        rec->sections.push_back({given->bar, given->tag, reinterpret_cast<const char16_t*>(text), tab});
    } catch (const std::bad_alloc&) {
        DestroyWindow(tab);
        return 0;
    }
    SetBarFace(given->bar, rec->settings.face);
    LayOut(hwnd, rec);
    return 1;
}

// A right press on a button starts a drag of the first tab unless a modifier is held.
bool StartRightDrag(XToolbarRecord* rec, WPARAM wParam) {
    // The states are ORed and the top bit tested, so any one of Shift, Ctrl or Alt held down
    // cancels the drag.
    const bool modifier = (wlXToolbarKeyState(VK_SHIFT) | wlXToolbarKeyState(VK_CONTROL) |
                           wlXToolbarKeyState(VK_MENU)) & 0x8000;
    if (HIWORD(wParam) != wlBtnNotifyRightDown || modifier || rec->sections.empty()) return false;
    rightDrag = 1;
    HWND tab = rec->sections[0].tab;
    POINT p;
    GetCursorPos(&p);
    ScreenToClient(tab, &p);
    // The press reaches the first tab as a left press at the cursor, in that tab's coordinates
    // even outside it, so TabDown captures the mouse and the movement that follows scrolls the
    // stack.
    SendMessageW(tab, WM_LBUTTONDOWN, 0, MAKELPARAM(p.x, p.y));
    return true;
}

LRESULT CALLBACK XToolbarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Slot 0 stays zero until WM_CREATE stores the record, so earlier messages get default
    // handling.
    auto* rec = reinterpret_cast<XToolbarRecord*>(GetWindowLongPtrW(hwnd, 0));
    if (msg == WM_CREATE) {
        rec = new (std::nothrow) XToolbarRecord;
        if (!rec) return -1;
        rec->settings.cursor = LoadCursorW(nullptr, IDC_ARROW);
        LOGFONTW lf = {};
        lf.lfHeight = 11;
        lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
        lstrcpyW(lf.lfFaceName, L"Tahoma");
        rec->defaultFont = CreateFontIndirectW(&lf);
        HDC dc = GetDC(hwnd);
        HGDIOBJ old = SelectObject(dc, rec->defaultFont);
        TEXTMETRICW tm = {};
        GetTextMetricsW(dc, &tm);
        SelectObject(dc, old);
        ReleaseDC(hwnd, dc);
        // The tab height comes once from the default font's height plus 4; a later WM_SETFONT
        // changes the tabs' text but not this height.
        rec->tabHeight = tm.tmHeight + 4;
        SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(rec));
        return 0;
    }
    if (!rec) return DefWindowProcW(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_DESTROY:
        // Only the default font is deleted; one set by WM_SETFONT stays the sender's.
        DeleteObject(rec->defaultFont);
        SetWindowLongPtrW(hwnd, 0, 0);
        delete rec;
        return 0;
    case WM_SIZE:
        LayOut(hwnd, rec);
        return 0;
    case WM_SETFONT:
        rec->font = reinterpret_cast<HFONT>(wParam);
        for (const TBInfo& s : rec->sections)
            SendMessageW(s.tab, WM_SETFONT, reinterpret_cast<WPARAM>(rec->font ? rec->font : rec->defaultFont), 1);
        LayOut(hwnd, rec);
        return 0;
    case wlXtbAddSection:
        return AddSection(hwnd, rec, reinterpret_cast<const wlDockedBar*>(lParam));
    case wlXtbGetSection: {
        // wParam is unsigned, so a negative index arrives large and is refused.
        if (wParam >= rec->sections.size() || !lParam) return 0;
        const TBInfo& s = rec->sections[wParam];
        auto* out = reinterpret_cast<wlDockedBar*>(lParam);
        *out = {s.bar, s.tag, reinterpret_cast<const WCHAR*>(s.title.c_str())};
        return 1;
    }
    case wlXtbSetColors:
        if (!lParam) return 0;
        // The whole structure is taken, cursor and notify window included; tab colours and bar
        // faces follow at once, but the cursor reaches only tabs added later.
        rec->settings = *reinterpret_cast<const wlXToolbarColors*>(lParam);
        for (const TBInfo& s : rec->sections) {
            if (auto* tab = reinterpret_cast<TabRecord*>(GetWindowLongPtrW(s.tab, 0))) {
                tab->colours[0] = rec->settings.highlight;
                tab->colours[1] = rec->settings.face2;
                tab->colours[2] = rec->settings.face;
            }
            InvalidateRect(s.tab, nullptr, TRUE);
            SetBarFace(s.bar, rec->settings.face);
        }
        return 0;
    case wlXtbGetColors:
        if (lParam) *reinterpret_cast<wlXToolbarColors*>(lParam) = rec->settings;
        return 0;
    case wlXtbScroll:
        ScrollTo(hwnd, rec, rec->scrollOffset + int(INT_PTR(wParam)), ClientHeight(hwnd));
        return 0;
    case wlXtbPinCursor:
        rec->pinCursor = int(wParam);
        return 0;
    case wlXtbSetBackground:
        for (const TBInfo& s : rec->sections) SendMessageW(s.bar, wlTbSetBackground, 0, lParam);
        return 0;
    case WM_COMMAND:
        // A right press that starts a drag is swallowed; every other command goes to the notify
        // window, or to the parent without one.
        if (StartRightDrag(rec, wParam)) return 0;
        return SendMessageW(rec->settings.notify ? rec->settings.notify : GetParent(hwnd), msg, wParam, lParam);
    case WM_MOUSEWHEEL:
        ScrollTo(hwnd, rec, rec->scrollOffset + wlWheelScroll(short(HIWORD(wParam))), ClientHeight(hwnd));
        return 0;
    default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

// A fixed gray background with one centred line of text inset 4 pixels per side; ampersands show
// as they are.
void PaintTab(HWND hwnd, const TabRecord* tab, HDC dc) {
    RECT r;
    GetClientRect(hwnd, &r);
    HBRUSH brush = CreateSolidBrush(0xD5D5D5);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    WCHAR text[80];
    int n = GetWindowTextW(hwnd, text, 80);
    HGDIOBJ old = tab->font ? SelectObject(dc, tab->font) : nullptr;
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    int oldMode = SetBkMode(dc, TRANSPARENT);
    r.left += 4;
    r.right -= 4;
    DrawTextW(dc, text, n, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
    SetBkMode(dc, oldMode);
    if (old) SelectObject(dc, old);
}

// The owner is found through the bar's parent, so a tab not yet told its bar, or whose bar lives
// under another window, starts no drag.
void TabDown(HWND hwnd, TabRecord* tab, LPARAM lParam) {
    HWND ownerWindow = GetParent(tab->bar);
    XToolbarRecord* owner = XRecord(ownerWindow);
    if (!owner) return;
    RECT r;
    GetClientRect(ownerWindow, &r);
    tab->owner = owner;
    tab->ownerWindow = ownerWindow;
    tab->ownerWidth = r.right;
    tab->ownerHeight = r.bottom;
    tab->dragging = 1;
    // The casts to short keep negative coordinates, which a press forwarded by StartRightDrag has
    // when the cursor is above or left of the tab.
    tab->anchor = {short(LOWORD(lParam)), short(HIWORD(lParam))};
    ClientToScreen(hwnd, &tab->anchor);
    SetCapture(hwnd);
    SetCursor(tab->cursor);
    moved = 0;
}

// Relative drags measure from the anchor; with the cursor pinned the pointer is put back there.
void TabMove(HWND hwnd, TabRecord* tab, LPARAM lParam) {
    POINT p = {short(LOWORD(lParam)), short(HIWORD(lParam))};
    ClientToScreen(hwnd, &p);
    // Pinned, the hidden pointer is put back at the anchor, so each move measures from one point.
    // Example: anchor y 200, pointer at 212 gives dy 12, scrolls 12 and returns the pointer to
    // 200; the move that causes has dy 0.
    if (tab->owner->pinCursor == 1) {
        SetCursor(nullptr);
        if (p.x != tab->anchor.x || p.y != tab->anchor.y) SetCursorPos(tab->anchor.x, tab->anchor.y);
    }
    const int dy = p.y - tab->anchor.y;
    if (dy) moved = 1;
    // Unpinned, the anchor follows the pointer, so each move scrolls by the distance since the
    // previous one.
    if (tab->owner->pinCursor != 1) tab->anchor = p;
    if (dy) ScrollTo(tab->ownerWindow, tab->owner, tab->owner->scrollOffset + dy, tab->ownerHeight);
}

void TabUp(UINT msg, WPARAM wParam, TabRecord* tab) {
    tab->dragging = 0;
    ReleaseCapture();
    // A right drag that never moved was a right click: the up message, as it came, goes to the
    // window under the cursor so the button still gets its click.
    if (!moved && rightDrag) {
        POINT p;
        GetCursorPos(&p);
        if (HWND under = WindowFromPoint(p)) {
            POINT q = p;
            ScreenToClient(under, &q);
            SendMessageW(under, msg, wParam, MAKELPARAM(q.x, q.y));
        }
    }
    rightDrag = 0;
}

LRESULT CALLBACK TabProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* tab = reinterpret_cast<TabRecord*>(GetWindowLongPtrW(hwnd, 0));
    if (msg == WM_CREATE) {
        tab = new (std::nothrow) TabRecord;
        if (!tab) return -1;
        tab->cursor = LoadCursorW(nullptr, IDC_ARROW);
        SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(tab));
        return 0;
    }
    if (!tab) return DefWindowProcW(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_DESTROY:
        SetWindowLongPtrW(hwnd, 0, 0);
        delete tab;
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        PaintTab(hwnd, tab, dc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_PRINTCLIENT:
        if ((lParam & PRF_CLIENT) && !((lParam & PRF_CHECKVISIBLE) && !IsWindowVisible(hwnd)))
            PaintTab(hwnd, tab, reinterpret_cast<HDC>(wParam));
        return 0;
    case WM_SETFONT:
        tab->font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam)) InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_SETCURSOR:
        // The cursor is hidden while dragging; answering TRUE ends the handling here, so no parent
        // sets one instead.
        SetCursor(tab->dragging ? nullptr : tab->cursor);
        return TRUE;
    case WM_USER + 1:
        tab->bar = reinterpret_cast<HWND>(wParam);
        return 0;
    case WM_USER + 2:
        tab->cursor = reinterpret_cast<HCURSOR>(wParam);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        TabDown(hwnd, tab, lParam);
        return 0;
    case WM_MOUSEMOVE:
        if (tab->dragging) TabMove(hwnd, tab, lParam);
        return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
        if (tab->dragging) TabUp(msg, wParam, tab);
        return 0;
    case WM_LBUTTONDBLCLK:
        // Flipping wlTbOpen and laying the stack out again folds or unfolds the bar: an open bar
        // takes its rows' height, a folded one zero.
        if (tab->bar) {
            SetWindowLongW(tab->bar, GWL_STYLE, GetWindowLongW(tab->bar, GWL_STYLE) ^ wlTbOpen);
            HWND owner = GetParent(hwnd);
            if (XToolbarRecord* rec = XRecord(owner)) LayOut(owner, rec);
        }
        return 0;
    default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

BOOL wlRegisterXToolbarClass(HINSTANCE hInstance) {
    return wlRegisterControlClass(hInstance, L"WL_XToolbar", CS_VREDRAW | CS_HREDRAW, sizeof(LONG_PTR),
                                  IDC_ARROW, COLOR_BTNFACE + 1, XToolbarProc);
}

BOOL wlRegisterXToolbarTabClass(HINSTANCE hInstance) {
    // CS_DBLCLKS lets a tab receive the double click that folds its bar; there is no class brush
    // since PaintTab fills the whole tab, and no class cursor since WM_SETCURSOR sets one.
    return wlRegisterControlClass(hInstance, L"WL_XTB_Tab", CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS,
                                  sizeof(LONG_PTR), nullptr, 0, TabProc);
}
