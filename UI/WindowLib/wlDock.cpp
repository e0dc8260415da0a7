// Docking bars: views entering and leaving, layout, painting, and edge and splitter drags.
#include "UI/WindowLib/wlDock.h"

#include <algorithm>

#include "UI/WindowLib/calc/wlDockCalc.h"
#include "UI/WindowLib/wlDockingView.h"
#include "UI/WindowLib/wlFrame.h"
#include "UI/WindowLib/wlPaint.h"

// 1 while InsertView or RemoveView replaces a view's window, back to 0 on every path out of them.
int wlDockRecreating = 0;

namespace {

// The title a view's window carries over while it is re-created.
WCHAR gTitle[256];

// Moves every child of from into to, the first moved on top.
void MoveChildren(HWND from, HWND to) {
    HWND first = nullptr;
    // GetWindow returns the current first child each time, so the loop ends once SetParent has
    // moved them all.
    while (HWND child = GetWindow(from, GW_CHILD)) {
        SetParent(child, to);
        if (!first) first = child;
    }
    if (first) SetWindowPos(first, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// Replaces the view's window by fresh, which was created bound to the view.
void SwapWindow(wlWndDockingView* view, HWND old, HWND fresh) {
    // Children move before DestroyWindow would destroy them with old; fresh is assigned afterwards
    // so old's last message cannot clear it.
    MoveChildren(old, fresh);
    DestroyWindow(old);  // its last message clears the view's window
    view->window = fresh;
}

void SendClientSize(HWND hwnd) {
    RECT r;
    GetClientRect(hwnd, &r);
    // A WM_SIZE with the current client size makes the window lay itself out without a size
    // change; the client rectangle starts at 0, 0.
    SendMessageW(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(r.right, r.bottom));
}

}  // namespace

bool wlIsFrameShown(HWND frame) {
    // A NULL or destroyed handle reads as style 0 and counts as not shown, as does a minimized
    // frame.
    LONG style = frame && IsWindow(frame) ? GetWindowLongW(frame, GWL_STYLE) : 0;
    return (style & WS_VISIBLE) && !(style & WS_MINIMIZE);
}

wlWndDock::wlWndDock(wlWndInnerFrame* inner, int s, int position) {
    if (!inner) return;
    innerFrame = inner;
    side = s;
    // A bar whose window is not created stays out of the side's list; the position is clamped, so
    // with two bars -1 inserts first and 9 last.
    if (!Create(inner->window, nullptr, 0, 0, 0, 0, nullptr, nullptr)) return;
    kglFastMesh<wlWndDock*>& list = inner->docks[side];
    list.Insert(uint32_t(std::clamp(position, 0, int(list.GetCount()))), this);
}

wlWndDock::~wlWndDock() {
    // Its own WM_DESTROY takes the bar out of the inner frame's list.
    if (window) DestroyWindow(window);
}

INT_PTR wlWndDock::GetClassBrush() {
    return COLOR_APPWORKSPACE + 1;
}
const WCHAR* wlWndDock::GetClassName() {
    return L"wlWndDock";
}
DWORD wlWndDock::GetStyle() {
    return WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
}

HWND wlWndDock::Create(HWND parent, const WCHAR*, int, int, int, int, HMENU, HINSTANCE) {
    return wlWindow::Create(parent, nullptr, 0, 0, 0, 0, nullptr, nullptr);
}

int wlWndDock::IndexOf(const wlWndDockingView* view) const {
    for (uint32_t i = 0; i < views.GetCount(); i++)
        if (views[i].view == view) return int(i);
    return -1;
}

void wlWndDock::InsertView(wlWndDockingView* view, int position, int evenShare) {
    // Only a floating view enters: a docked one leaves its bar first.
    if (!window || !innerFrame || view->bar) return;
    HWND old = view->window;
    GetWindowTextW(old, gTitle, 256);
    wlDockRecreating = 1;
    HINSTANCE module = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(old, GWLP_HINSTANCE));
    // The docked window is a child of the bar in the view's docked styles and dockedSize, takes
    // the old title and gets the view as creation parameter.
    HWND fresh = CreateWindowExW(
        view->GetDockedExStyle(), view->GetClassName(), gTitle,
        view->GetDockedStyle() | WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0,
        view->dockedSize.cx, view->dockedSize.cy, window, nullptr, module, view);
    if (!fresh) {
        // The view stays floating as it was.
        view->window = old;
        wlDockRecreating = 0;
        return;
    }
    SwapWindow(view, old, fresh);
    view->bar = this;
    innerFrame->views.FindAndRemove(view, 0);
    SendClientSize(fresh);
    wlDockRecreating = 0;

    int n = int(views.GetCount());
    int at = std::clamp(position, 0, n);
    kglFastMesh<double> shares = Shares();
    // The shares go to wlInsertShare as an array and are stored back before the new record is
    // inserted at the same index.
    double share = wlInsertShare(shares.GetItems(), n, at, evenShare);
    SetShares(shares);
    views.Insert(uint32_t(at), wlDockingViewInfo{view, share});

    RECT r;
    GetWindowRect(window, &r);
    bool across = wlIsHorizontalBar(side);
    int thickness = across ? r.bottom - r.top : r.right - r.left;
    int extent = across ? view->dockedSize.cy : view->dockedSize.cx;
    // Example: a left bar 100 wide and a view docked 150 wide give 100 - wlDockGap < 150, so the
    // bar becomes 150 + wlDockGap wide at its current height.
    if (thickness - wlDockGap < extent) {
        // Placed by the inner frame's layout, which every caller runs next.
        int w = across ? r.right - r.left : extent + wlDockGap;
        int h = across ? extent + wlDockGap : r.bottom - r.top;
        SetWindowPos(window, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER);
    } else {
        Relayout();
    }
    InvalidateRect(window, nullptr, TRUE);
}

void wlWndDock::InsertViewAt(wlWndDockingView* view, int x, int y) {
    kglFastMesh<wlRect> rects;
    // wlInsertPosition picks the index from the point and the views' window rectangles; the view
    // enters there with evenShare 0.
    for (const wlDockingViewInfo& v : views) rects.Append(wlGetWindowRect(v.view->window, nullptr));
    InsertView(view, wlInsertPosition(side, rects.GetItems(), int(rects.GetCount()), {x, y}), 0);
}

int wlWndDock::RemoveView(wlWndDockingView* view) {
    int index = IndexOf(view);
    // A view not in this bar, or a bar out of its inner frame, changes nothing and answers the
    // current count.
    if (index < 0 || !innerFrame) return int(views.GetCount());
    HWND old = view->window;
    GetWindowTextW(old, gTitle, 256);
    wlDockRecreating = 1;
    view->bar = nullptr;
    HINSTANCE module = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(old, GWLP_HINSTANCE));
    const wlRect& f = view->floatRect;
    HWND fresh = CreateWindowExW(view->GetExStyle(), view->GetClassName(), gTitle,
                                 view->GetStyle() & ~WS_VISIBLE, f.left, f.top, f.Width(),
                                 f.Height(), innerFrame->window, nullptr, module, view);
    if (fresh) {
        SwapWindow(view, old, fresh);
    } else {
        // Without a floating window the view keeps its docked one, out of the bar.
        view->window = old;
        ShowWindow(old, SW_HIDE);
    }
    // Either way the view counts as shown and joins the floating list; the new window shows only
    // while the frame is visible and not minimized.
    view->shown = 1;
    innerFrame->views.Append(view);
    Relayout();
    if (fresh && innerFrame->frame && wlIsFrameShown(innerFrame->frame->window))
        ShowWindow(fresh, SW_SHOW);
    wlDockRecreating = 0;
    // The record leaves last, through TakeRecord, which spreads its share over the remaining
    // views.
    TakeRecord(uint32_t(index));
    return int(views.GetCount());
}

void wlWndDock::DropView(wlWndDockingView* view) {
    int index = IndexOf(view);
    // Unlike RemoveView, only the record goes; the view's window and the inner frame's list stay.
    if (index >= 0) TakeRecord(uint32_t(index));
}

void wlWndDock::TakeRecord(uint32_t index) {
    double removed = views[index].share;
    views.Remove(index, 1);
    int n = int(views.GetCount());
    if (!n) return;
    kglFastMesh<double> shares = Shares();
    wlSpreadShare(shares.GetItems(), n, removed);
    SetShares(shares);
    if (window) Relayout();
}

void wlWndDock::Relayout() {
    SendClientSize(window);
}

kglFastMesh<double> wlWndDock::Shares() const {
    kglFastMesh<double> shares;
    for (const wlDockingViewInfo& v : views) shares.Append(v.share);
    return shares;
}

void wlWndDock::SetShares(const kglFastMesh<double>& shares) {
    for (uint32_t i = 0; i < views.GetCount(); i++) views[i].share = shares[i];
}

kglFastMesh<wlRect> wlWndDock::ViewRects(wlRect* edge) const {
    wlRect client, unused;
    GetClientRect(window, wlAsRect(&client));
    kglFastMesh<wlRect> rects;
    rects.SetCount(views.GetCount(), 1);
    // edge receives the bar's edge rectangle, or a throwaway for NULL; rects holds one rectangle
    // per view, in order.
    wlLayoutDockBar(side, client, Shares().GetItems(), int(views.GetCount()), edge ? edge : &unused,
                    rects.GetItems());
    return rects;
}

void wlWndDock::LayoutViews() {
    // edgeRect changes only here, so painting, pressing and the cursor use the edge of the last
    // layout.
    kglFastMesh<wlRect> rects = ViewRects(&edgeRect);
    for (uint32_t i = 0; i < views.GetCount(); i++)
        wlSetWindowRect(views[i].view->window, rects[i]);
}

void wlWndDock::OnPaint(HDC dc, const RECT*) {
    wlFillGradient(window, dc, nullptr);
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    HGDIOBJ old = SelectObject(dc, pen);
    const wlRect& e = edgeRect;
    // Right and bottom lines sit one pixel inside because those coordinates are exclusive; any
    // side not named uses the bottom line.
    switch (side) {
        case wlSideLeft:
            MoveToEx(dc, e.left, e.top, nullptr);
            LineTo(dc, e.left, e.bottom);
            break;
        case wlSideRight:
            MoveToEx(dc, e.right - 1, e.top, nullptr);
            LineTo(dc, e.right - 1, e.bottom);
            break;
        case wlSideTop:
            MoveToEx(dc, e.left, e.top, nullptr);
            LineTo(dc, e.right, e.top);
            break;
        default:
            MoveToEx(dc, e.left, e.bottom - 1, nullptr);
            LineTo(dc, e.right, e.bottom - 1);
            break;
    }
    SelectObject(dc, old);
    DeleteObject(pen);

    kglFastMesh<wlRect> rects = ViewRects(nullptr);
    bool across = wlIsHorizontalBar(side);
    // Each view but the last is followed by a wlDockGap-wide raised strip, to its right on a
    // horizontal bar, below it otherwise.
    for (uint32_t i = 0; i + 1 < rects.GetCount(); i++) {
        const wlRect& v = rects[i];
        RECT gap = across ? RECT{v.right, v.top, v.right + wlDockGap, v.bottom}
                          : RECT{v.left, v.bottom, v.right, v.bottom + wlDockGap};
        DrawEdge(dc, &gap, EDGE_RAISED,
                 BF_MIDDLE | (across ? BF_LEFT | BF_RIGHT : BF_TOP | BF_BOTTOM));
    }
}

void wlWndDock::Press(wlPoint p) {
    kglFastMesh<wlRect> rects = ViewRects(nullptr);
    int hit = wlDockHitTest(side, edgeRect, rects.GetItems(), int(rects.GetCount()), p);
    // -2 starts nothing; -1 drags the edge, an index the splitter after that view.
    if (hit == -2) return;
    wlRect start = edgeRect;
    if (hit >= 0) {
        const wlRect& v = rects[uint32_t(hit)];
        start = wlIsHorizontalBar(side) ? wlRect(v.right, v.top, v.right + wlDockGap, v.bottom)
                                        : wlRect(v.left, v.bottom, v.right, v.bottom + wlDockGap);
    }
    // Capture keeps the moves and release coming outside the bar; the ghost lives in screen
    // coordinates and is inverted here, twice per Drag and once in Release, so it shows exactly
    // while dragging.
    SetCapture(window);
    dragging = 1;
    POINT screen = {p.x, p.y};
    ClientToScreen(window, &screen);
    dragStart = {screen.x, screen.y};
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&start), 2);
    ghostStart = ghost = start;
    dragIndex = hit;
    wlInvertDragRect(nullptr, &ghost, nullptr);
}

void wlWndDock::Drag(wlPoint p) {
    POINT screen = {p.x, p.y};
    ClientToScreen(window, &screen);
    wlInvertDragRect(nullptr, &ghost, nullptr);
    // Offsets run from the press point and the ghost is recomputed from its start: pressed at
    // (200, 300), now at (215, 290), gives 15 and -10.
    ghost = wlMoveDockGhost(side, dragIndex, ghostStart, screen.x - dragStart.x,
                            screen.y - dragStart.y);
    wlInvertDragRect(nullptr, &ghost, nullptr);
}

void wlWndDock::Release() {
    ReleaseCapture();
    dragging = 0;
    wlInvertDragRect(nullptr, &ghost, nullptr);
    if (dragIndex == -1) {
        // An edge drop changes only the bar's thickness, keeping its length, and the inner frame
        // lays out again.
        wlRect w = wlGetWindowRect(window, nullptr);
        int t = wlEdgeDropThickness(side, w, ghost);
        bool across = wlIsHorizontalBar(side);
        SetWindowPos(window, nullptr, 0, 0, across ? w.Width() : t, across ? t : w.Height(),
                     SWP_NOMOVE | SWP_NOZORDER);
        if (innerFrame) innerFrame->Layout();
        return;
    }
    uint32_t i = uint32_t(dragIndex);
    // A splitter after the last view has no neighbour, so nothing changes.
    if (i + 1 >= views.GetCount()) return;
    wlRect client;
    GetClientRect(window, wlAsRect(&client));
    bool across = wlIsHorizontalBar(side);
    kglFastMesh<double> shares = Shares();
    // wlSplitterDrop gets the bar's length along the views, both neighbours' rectangles and the
    // ghost's left (horizontal bar) or top; the shares it leaves are stored.
    wlSplitterDrop(
        side, shares.GetItems(), int(views.GetCount()), int(i),
        across ? client.Width() : client.Height(), wlGetWindowRect(views[i].view->window, nullptr),
        wlGetWindowRect(views[i + 1].view->window, nullptr), across ? ghost.left : ghost.top);
    SetShares(shares);
    Relayout();
}

LRESULT wlWndDock::DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    wlPoint p;
    switch (msg) {
        case WM_SIZE:
            LayoutViews();
            return 0;
        case WM_SETCURSOR: {
            POINT c;
            GetCursorPos(&c);
            ScreenToClient(hwnd, &c);
            kglFastMesh<wlRect> rects = ViewRects(nullptr);
            int hit =
                wlDockHitTest(side, edgeRect, rects.GetItems(), int(rects.GetCount()), {c.x, c.y});
            if (hit == -2) break;
            // Example: on a horizontal bar the edge gives the north-south cursor and a splitter
            // the west-east one; a vertical bar swaps them.
            bool northSouth = (hit == -1) == wlIsHorizontalBar(side);
            SetCursor(LoadCursorW(nullptr, northSouth ? IDC_SIZENS : IDC_SIZEWE));
            return 0;
        }
        case WM_LBUTTONDOWN:
            wlPointFromLParam(lParam, &p);
            Press(p);
            return 0;
        case WM_MOUSEMOVE:
            if (!dragging) break;
            wlPointFromLParam(lParam, &p);
            Drag(p);
            return 0;
        case WM_LBUTTONUP:
            if (!dragging) break;
            Release();
            return 0;
        case WM_CREATE:
            dragging = 0;
            break;
        case WM_DESTROY:
            // After this InsertView and RemoveView do nothing for the bar.
            if (innerFrame) innerFrame->docks[side].FindAndRemove(this, 0);
            innerFrame = nullptr;
            break;
        default:
            break;
    }
    return wlWindow::DefProc(hwnd, msg, wParam, lParam);
}
