// The flow-layout tool bar: items in order, wrapped into rows, preferably after a separator.
#include "UI/WindowLib/wlToolbar.h"

#include "UI/WindowLib/calc/wlControlCalc.h"
#include "UI/WindowLib/wlButtonInternal.h"
#include "UI/WindowLib/wlControlClasses.h"
#include "UI/WindowLib/wlWindow.h"

#include <new>
#include <vector>

namespace {

struct ToolbarRecord {
    COLORREF faceColour = 0x808080;
    std::vector<wlToolbarButton> items;
    int hasBackground = 0;
    COLORREF background = 0xC0C0C0;
};

// A grouped button that is not its group's shown member stays hidden. The record is read
// directly: a message would pass every subclass of the button (a tool tip's looks up a window
// property, a call to the server under Wine) at every layout, for every item.
bool HiddenMember(HWND hwnd) {
    const wlButtonRecord* rec = wlButtonRecordOf(hwnd);
    return rec && rec->image.groupHead && rec->image.shown != 1;
}

// Lays the items out; raised, when given, is put on top of its siblings in the same call that
// places or shows it.
void LayOut(HWND hwnd, ToolbarRecord* rec, HWND raised = nullptr) {
    RECT client;
    GetClientRect(hwnd, &client);
    std::vector<wlFlowItem> flow;
    std::vector<POINT> placed;  // each window's place now, in the bar's client area
    for (const wlToolbarButton& item : rec->items) {
        wlFlowItem f = {item.window == nullptr, false, 0, 0};
        POINT at = {};
        if (item.window) {
            f.hidden = item.hidden || HiddenMember(item.window);
            RECT r;
            GetWindowRect(item.window, &r);
            f.w = r.right - r.left;
            f.h = r.bottom - r.top;
            at = {r.left, r.top};
            ScreenToClient(hwnd, &at);
        }
        flow.push_back(f);
        placed.push_back(at);
    }
    std::vector<wlRect> rects;
    std::vector<bool> shown;
    const int height = wlFlowLayout(flow, client.right, rects, shown);
    for (size_t i = 0; i < rec->items.size(); i++) {
        wlToolbarButton& item = rec->items[i];
        item.rect = rects[i];
        if (!item.window) continue;
        const bool raise = item.window == raised;
        if (!shown[i]) {
            if (raise)
                SetWindowPos(item.window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            if (GetWindowLongW(item.window, GWL_STYLE) & WS_VISIBLE)
                ShowWindow(item.window, SW_HIDE);
            continue;
        }
        // A layout runs for every item added: the windows already in place are left alone.
        UINT flags = SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW | (raise ? 0 : SWP_NOZORDER);
        if (placed[i].x == rects[i].left && placed[i].y == rects[i].top &&
            (GetWindowLongW(item.window, GWL_STYLE) & WS_VISIBLE)) {
            if (!raise) continue;
            flags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
        }
        SetWindowPos(item.window, raise ? HWND_TOP : nullptr, rects[i].left, rects[i].top, 0, 0, flags);
    }
    if (GetWindowLongW(hwnd, GWL_STYLE) & wlTbOpen) {
        RECT r = {0, 0, client.right, height};
        AdjustWindowRectEx(&r, GetWindowLongW(hwnd, GWL_STYLE), FALSE, GetWindowLongW(hwnd, GWL_EXSTYLE));
        RECT window;
        GetWindowRect(hwnd, &window);
        if (window.bottom - window.top != r.bottom - r.top)
            SetWindowPos(hwnd, nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

LRESULT CALLBACK ToolbarProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* rec = reinterpret_cast<ToolbarRecord*>(GetWindowLongPtrW(hwnd, 0));
    if (msg == WM_CREATE) {
        rec = new (std::nothrow) ToolbarRecord;
        if (!rec) return -1;
        SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(rec));
        return 0;
    }
    if (!rec) return DefWindowProcW(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_DESTROY:
        SetWindowLongPtrW(hwnd, 0, 0);
        delete rec;
        return 0;
    case WM_SIZE:
    case wlTbLayOut:
        LayOut(hwnd, rec);
        return 0;
    case WM_ERASEBKGND: {
        RECT r;
        GetClientRect(hwnd, &r);
        HDC dc = reinterpret_cast<HDC>(wParam);
        if (rec->hasBackground) {
            HBRUSH brush = CreateSolidBrush(rec->background);
            FillRect(dc, &r, brush);
            DeleteObject(brush);
        } else {
            wlFillGradient(hwnd, dc, &r);
        }
        return 0;
    }
    case WM_COMMAND:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_COMPAREITEM:
        return SendMessageW(GetParent(hwnd), msg, wParam, lParam);
    case wlTbSetFaceColour:
        if (lParam) rec->faceColour = COLORREF(reinterpret_cast<const int*>(lParam)[1]);
        return 0;
    case wlTbGetInfo:
        if (lParam) {
            reinterpret_cast<int*>(lParam)[0] = int(rec->items.size());
            reinterpret_cast<int*>(lParam)[1] = int(rec->faceColour);
        }
        return 0;
    case wlTbAddButton: {
        if (!lParam) return 0;
        const wlToolbarButton item = *reinterpret_cast<const wlToolbarButton*>(lParam);
        try {
            rec->items.push_back(item);
        } catch (const std::bad_alloc&) {
            return 0;
        }
        // A button made on the bar is only raised, as re-parenting would, and in the layout's own
        // placing of it: the re-parenting and each separate placing cost server calls under Wine.
        const bool made = item.window && GetParent(item.window) == hwnd;
        if (item.window && !made)
            SetParent(item.window, hwnd);
        LayOut(hwnd, rec, made ? item.window : nullptr);
        return 1;
    }
    case wlTbSetHidden:
        for (wlToolbarButton& item : rec->items)
            if (item.window == reinterpret_cast<HWND>(wParam)) {
                item.hidden = int(lParam);
                break;
            }
        return 0;
    case wlTbSetBackground:
        rec->hasBackground = lParam != 0;
        if (lParam) rec->background = *reinterpret_cast<const COLORREF*>(lParam);
        for (const wlToolbarButton& item : rec->items)
            if (item.window) SendMessageW(item.window, wlBtnSetBackground, 0, lParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

BOOL wlRegisterToolbarClass(HINSTANCE hInstance) {
    return wlRegisterControlClass(hInstance, L"WL_Toolbar", CS_VREDRAW | CS_HREDRAW, sizeof(LONG_PTR),
                                  IDC_ARROW, 0, ToolbarProc);
}
