// Frame, inner frame and client windows.
#include "UI/WindowLib/wlFrame.h"

#include "UI/WindowLib/calc/wlDockCalc.h"
#include "UI/WindowLib/wlDock.h"
#include "UI/WindowLib/wlDockingView.h"
#include "UI/WindowLib/wlTabs.h"

#include <new>

// Deletes the tab strip object; a null strip is fine.
wlWndFrame::~wlWndFrame() {
    delete tabs;
}

INT_PTR wlWndFrame::GetClassBrush() {
    return 0;
}
const WCHAR* wlWndFrame::GetClassName() {
    return L"wlWndFrame";
}
DWORD wlWndFrame::GetStyle() {
    return WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
}

LRESULT wlWndFrame::DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_DESTROY:
            // Closing the frame ends the application's message loop.
            PostQuitMessage(0);
            return 0;
        case WM_SIZE:
            Layout();
            return 0;
        case WM_COMMAND:
            // A tab picked in the strip shows its inner frame.
            if (tabs && HWND(lParam) == tabs->window && HIWORD(wParam) == wlTabsSelected) {
                SetActiveInnerFrame(unsigned(tabs->selected));
                return 0;
            }
            return OnCommand(wParam, lParam);
        case WM_QUERYNEWPALETTE: {
            // With no palette it answers 0; otherwise it realizes the palette, repaints everything
            // and answers 1.
            if (!palette) return 0;
            HDC dc = ::GetDC(hwnd);
            HPALETTE old = SelectPalette(dc, palette, FALSE);
            RealizePalette(dc);
            InvalidateRect(hwnd, nullptr, TRUE);
            if (old) SelectPalette(dc, old, FALSE);
            ::ReleaseDC(hwnd, dc);
            return 1;
        }
        default:
            return wlWindow::DefProc(hwnd, msg, wParam, lParam);
    }
}

// By default commands go to DefWindowProcW; subclasses override this.
LRESULT wlWndFrame::OnCommand(WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(window, WM_COMMAND, wParam, lParam);
}

void wlWndFrame::SetActiveInnerFrame(unsigned n) {
    // An index past the end is ignored. Every inner frame and all of its views are hidden before
    // the chosen one is shown.
    if (n >= innerFrames.GetCount()) return;
    for (wlWndInnerFrame* inner : innerFrames) {
        ShowWindow(inner->window, SW_HIDE);
        for (wlWndDockingView* view : inner->views) ShowWindow(view->window, SW_HIDE);
    }
    active = int(n);
    wlWndInnerFrame* inner = innerFrames[n];
    if (inner->menu) SetMenu(window, inner->menu);
    ShowWindow(inner->window, SW_SHOW);
    // While the frame is hidden or minimised its floating views stay hidden.
    if (inner->frame && inner->frame->window &&
        (GetWindowLongW(inner->frame->window, GWL_STYLE) & WS_VISIBLE))
        for (wlWndDockingView* view : inner->views)
            if (view->shown) ShowWindow(view->window, SW_SHOW);
}

// Out of range gives null; an active index of -1 becomes huge as unsigned, so IsActive is false
// for every inner frame.
wlWndInnerFrame* wlWndFrame::GetInnerFrame(unsigned n) const {
    return n < innerFrames.GetCount() ? innerFrames[n] : nullptr;
}

// The tab strip takes its thickness from one side and every inner frame, shown or hidden, gets the
// rest: 800x600 with top tabs of 24 gives strip (0,0,800,24) and inner (0,24,800,600).
int wlWndFrame::Layout() {
    wlRect r;
    GetClientRect(window, wlAsRect(&r));
    if (tabs && tabs->window) {
        int t = tabs->GetThickness();
        wlRect strip = r;
        switch (tabs->side) {
            case wlTabsTop:
                // The chained assignment moves r's edge and copies it to the strip in one step.
                strip.bottom = r.top += t;
                break;
            case wlTabsBottom:
                strip.top = r.bottom -= t;
                break;
            case wlTabsLeft:
                strip.right = r.left += t;
                break;
            default:
                strip.left = r.right -= t;
                break;
        }
        wlSetWindowRect(tabs->window, strip);
    }
    for (wlWndInnerFrame* inner : innerFrames) {
        wlSetWindowRect(inner->window, r);
        inner->Layout();
    }
    return 1;
}

int wlWndFrame::SetTabs(int placement) {
    // The old strip always goes. Placements 1 to 4 become sides 0 to 3, and any other value leaves
    // no strip; on failure it answers 0 without laying out.
    delete tabs;
    tabs = nullptr;
    if (placement >= 1 && placement <= 4) {
        auto* strip = new (std::nothrow) wlWndTabs;
        if (!strip) return 0;
        strip->SetSide(placement - 1);
        if (!strip->CreateChild(window)) {
            delete strip;
            return 0;
        }
        // Tabs follow the inner frame order, so a tab's index is its inner frame's index, as
        // WM_COMMAND relies on.
        for (wlWndInnerFrame* inner : innerFrames) strip->AddTab(inner->name);
        if (active >= 0) strip->Select(active);
        tabs = strip;
    }
    return Layout();
}

wlWndInnerFrame::~wlWndInnerFrame() {
    delete client;
    client = nullptr;
    // Views and bars outlive it; they must not reach back to it.
    for (wlWndDockingView* view : views) view->innerFrame = nullptr;
    for (kglFastMesh<wlWndDock*>& side : docks)
        for (wlWndDock* bar : side) {
            for (wlDockingViewInfo& info : bar->views) info.view->innerFrame = nullptr;
            bar->innerFrame = nullptr;
        }
    // The bars take themselves out of the lists as their windows go, so the window goes while
    // the lists are still here.
    if (window) DestroyWindow(window);
}

// Following the Win32 convention, a system colour index plus one stands for that colour's brush.
INT_PTR wlWndInnerFrame::GetClassBrush() {
    return COLOR_APPWORKSPACE + 1;
}
const WCHAR* wlWndInnerFrame::GetClassName() {
    return L"wlWndInnerFrame";
}
DWORD wlWndInnerFrame::GetStyle() {
    return WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
}

LRESULT wlWndInnerFrame::DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_SIZE) {
        Layout();
        return 0;
    }
    return wlWindow::DefProc(hwnd, msg, wParam, lParam);
}

// This is a hook to shrink the area before the bars are placed; by default it leaves it alone.
void wlWndInnerFrame::AdjustLayout(RECT*) {}

HWND wlWndInnerFrame::CreateIn(wlWndFrame* f) {
    if (!f) return nullptr;
    frame = f;
    return Create(f->window, nullptr, CW_USEDEFAULT, 0, CW_USEDEFAULT, 0, nullptr, nullptr);
}

void wlWndInnerFrame::Layout() {
    wlRect r;
    GetClientRect(window, wlAsRect(&r));
    AdjustLayout(wlAsRect(&r));
    kglFastMesh<int> thickness[4];
    kglFastMesh<wlRect> placed[4];
    const int* t[4];
    int count[4];
    wlRect* out[4];
    for (int side = 0; side < 4; side++) {
        for (wlWndDock* bar : docks[side]) {
            wlRect w = wlGetWindowRect(bar->window, window);
            // Each bar keeps its current thickness: height for top and bottom bars, width for left
            // and right.
            thickness[side].Append(wlIsHorizontalBar(side) ? w.Height() : w.Width());
        }
        count[side] = int(thickness[side].GetCount());
        // The output rects are sized one per bar, and the pointers are taken only after every
        // append, so growth cannot move the storage under them.
        placed[side].SetCount(thickness[side].GetCount(), 1);
        t[side] = thickness[side].GetItems();
        out[side] = placed[side].GetItems();
    }
    // wlLayoutDockBars fills the bar rects and answers the area left, which goes to the client.
    wlRect free = wlLayoutDockBars(r, t, count, out);
    for (int side = 0; side < 4; side++)
        for (int i = 0; i < count[side]; i++) wlSetWindowRect(docks[side][i]->window, out[side][i]);
    if (client) wlSetWindowRect(client->window, free);
}

int wlWndInnerFrame::IsActive() const {
    if (!frame) return 0;
    return frame->GetInnerFrame(unsigned(frame->active)) == this;
}

const WCHAR* wlWndClient::GetClassName() {
    return L"wlWndClient";
}
// Without WS_VISIBLE the client starts hidden.
DWORD wlWndClient::GetStyle() {
    return WS_CHILD;
}
