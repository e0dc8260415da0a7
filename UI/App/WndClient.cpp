// The model client: the window that holds the four 3D views and places them by the view layout.
#include "UI/App/App.h"
#include "UI/App/document/AppViewLayout.h"
#include "UI/Views/WndView3D.h"

// Paints an etched border round the client area and, on each resize, places the four 3D views in
// the cells of the settings' view layout. A view whose style is maximised gets the whole client
// area, and while any view is maximised only a maximised one is shown again.
void WndClient::OnPaint(HDC dc, const RECT*)
{
    RECT client;
    GetClientRect(window, &client);
    DrawEdge(dc, &client, EDGE_ETCHED, BF_RECT);
}

LRESULT WndClient::DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg != WM_SIZE)
        return wlWndClient::DefProc(hwnd, msg, wParam, lParam);
    App& app = *theApp;
    // With fewer or more than four views there are no cells to fill, so the resize is swallowed.
    if (app.views3D.GetCount() != 4)
        return 0;
    const int w = LOWORD(lParam), h = HIWORD(lParam);
    AppViewCell cells[4];
    AppArrangeViews(app.settings.viewLayout, w, h, cells);
    bool anyMaximised = false;
    for (int i = 0; i < 4; ++i) {
        HWND view = app.views3D[uint32_t(i)]->window;
        ShowWindow(view, SW_HIDE);
        const bool maximised = GetWindowLongW(view, GWL_STYLE) & WS_MAXIMIZE;
        anyMaximised = anyMaximised || maximised;
        // A maximised view takes the full client rectangle in place of its layout cell and always
        // counts as shown.
        if (maximised)
            cells[i] = {0, 0, w, h, true};
        if (cells[i].shown)
            SetWindowPos(view, nullptr, cells[i].left, cells[i].top, cells[i].right - cells[i].left,
                         cells[i].bottom - cells[i].top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    // Every view was hidden in the first pass, so this pass decides alone which ones come back.
    for (int i = 0; i < 4; ++i) {
        HWND view = app.views3D[uint32_t(i)]->window;
        const bool maximised = GetWindowLongW(view, GWL_STYLE) & WS_MAXIMIZE;
        // Once any view is maximised, the views that are not maximised stay hidden even when their
        // cell is shown.
        if (cells[i].shown && (!anyMaximised || maximised))
            ShowWindow(view, SW_SHOWNA);
    }
    return 0;
}
