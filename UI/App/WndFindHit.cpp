// The hit chooser: its rows, its pointer tracking with the capture, and the message loop that
// waits for the choice.
#include "UI/App/WndFindHit.h"

#include <algorithm>

namespace {

constexpr BYTE kOpacity = 192;  // three quarters
constexpr int kMargin = 4;

}  // namespace

const uint32_t* WndFindHit::Choose(HWND owner, HWND keys)
{
    chosen = nullptr;
    done = false;
    currentRow = -1;
    // With one candidate the choice needs no window: its hit is returned at once, and an empty
    // list returns null.
    if (candidates.size() < 2)
        return candidates.empty() ? nullptr : candidates[0].hit;
    if (!Create(owner, L"", 0, 0, 0, 0, nullptr, GetModuleHandleW(nullptr)))
        return nullptr;
    MSG msg;
    // Runs a local message loop until WM_DESTROY sets done, whether the choice was made or
    // cancelled.
    while (!done) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        // 0 is WM_QUIT and -1 an error; either way the window goes and null is returned.
        if (got <= 0) {
            // The outer loop must still see the quit: the choice ends unmade.
            chosen = nullptr;
            ReleaseCapture();
            // Releasing the capture may already have destroyed the window through
            // WM_CAPTURECHANGED, which sets done; this avoids destroying it twice.
            if (!done)
                DestroyWindow(window);
            if (got == 0)
                PostQuitMessage(int(msg.wParam));
            return nullptr;
        }
        // Key releases are sent straight to the keys window and to the chooser rather than
        // dispatched, so Escape reaches WM_KEYUP here.
        if (msg.message == WM_KEYUP) {
            if (keys)
                SendMessageW(keys, msg.message, msg.wParam, msg.lParam);
            SendMessageW(window, msg.message, msg.wParam, msg.lParam);
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return chosen;
}

int WndFindHit::OnCreate()
{
    // An alpha of 192 out of 255 leaves the list partly see-through.
    SetLayeredWindowAttributes(window, 0, kOpacity, LWA_ALPHA);
    EnableWindow(GetOwner(), FALSE);
    // The cursor position is kept so WM_DESTROY can put the pointer back there.
    GetCursorPos(&restore);

    HDC dc = GetDC();
    HGDIOBJ old = SelectObject(dc, font ? HGDIOBJ(font) : GetStockObject(DEFAULT_GUI_FONT));
    int width = 0;
    for (const Candidate& c : candidates) {
        SIZE size{};
        GetTextExtentPoint32W(dc, reinterpret_cast<const WCHAR*>(c.name.c_str()), int(c.name.size()), &size);
        width = std::max(width, int(size.cx));
        textHeight = std::max(textHeight, int(size.cy));
    }
    SelectObject(dc, old);
    ReleaseDC(dc);
    // Each row is 4 pixels taller than the tallest name.
    rowHeight = textHeight + 4;

    // The pointer sits at the middle of the first row.
    const int clientWidth = width + 2 * kMargin, clientHeight = int(candidates.size()) * rowHeight;
    RECT frame{0, 0, clientWidth, clientHeight};
    AdjustWindowRectEx(&frame, GetStyle(), FALSE, GetExStyle());
    // With text 100 wide and 16 high, the client is 108 wide and rows are 20 high; a cursor at
    // (500, 300) gives a client top-left of (446, 290), shifted by the frame's offset.
    SetWindowPos(window, nullptr, restore.x - clientWidth / 2 + frame.left, restore.y - rowHeight / 2 + frame.top,
                 frame.right - frame.left, frame.bottom - frame.top, SWP_NOZORDER | SWP_NOACTIVATE);
    // The capture keeps mouse moves coming when the pointer leaves the window; losing it destroys
    // the window.
    SetCapture(window);
    return 0;
}

void WndFindHit::Highlight(const uint32_t* hit)
{
    if (highlight)
        highlight(hit);
}

void WndFindHit::Cancel()
{
    // The active view gets a button release at the restore point, in its client coordinates.
    if (activeView) {
        POINT at = restore;
        ScreenToClient(activeView, &at);
        PostMessageW(activeView, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    }
    chosen = nullptr;
    // Releasing the capture destroys the window through WM_CAPTURECHANGED, so the choice ends
    // null.
    ReleaseCapture();
}

void WndFindHit::OnMouseMove(POINT p)
{
    RECT client;
    GetClientRect(window, &client);
    POINT screen = p;
    ClientToScreen(window, &screen);
    // Leaving both the allowed screen area and the list cancels; restore takes the current
    // position so the pointer is not moved back.
    if (!PtInRect(&allowed, screen) && !PtInRect(&client, p)) {
        Cancel();
        restore = screen;
        return;
    }
    // Past an edge the window follows the pointer, which stays on the edge row or column.
    const int dx = p.x < 0 ? p.x : p.x >= client.right ? p.x - client.right + 1 : 0;
    const int dy = p.y < 0 ? p.y : p.y >= client.bottom ? p.y - client.bottom + 1 : 0;
    if (dx || dy) {
        RECT placed;
        GetWindowRect(window, &placed);
        SetWindowPos(window, nullptr, placed.left + dx, placed.top + dy, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        p.x -= dx;
        p.y -= dy;
    }
    // The rowHeight check guards the division; rows outside the list and the row already current
    // change nothing.
    const int row = rowHeight ? p.y / rowHeight : -1;
    if (row == currentRow || row < 0 || row >= int(candidates.size()))
        return;
    currentRow = row;
    chosen = candidates[size_t(row)].hit;
    InvalidateRect(window, nullptr, FALSE);
    Highlight(chosen);
}

void WndFindHit::OnPaint(HDC dc, const RECT*)
{
    RECT client;
    GetClientRect(window, &client);
    // The rows are drawn into an off-screen bitmap and copied in one blit.
    HDC buffer = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, client.right, client.bottom);
    HGDIOBJ oldBitmap = SelectObject(buffer, bitmap);
    HGDIOBJ oldFont = SelectObject(buffer, font ? HGDIOBJ(font) : GetStockObject(DEFAULT_GUI_FONT));
    FillRect(buffer, &client, GetSysColorBrush(COLOR_MENU));
    SetBkMode(buffer, TRANSPARENT);
    for (size_t i = 0; i < candidates.size(); i++) {
        const int top = int(i) * rowHeight;
        const bool current = int(i) == currentRow;
        if (current) {
            RECT row{0, top, client.right, top + rowHeight};
            FillRect(buffer, &row, GetSysColorBrush(COLOR_MENUHILIGHT));
        }
        SetTextColor(buffer, GetSysColor(current ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
        const std::u16string& name = candidates[i].name;
        TextOutW(buffer, kMargin, top + (rowHeight - textHeight) / 2, reinterpret_cast<const WCHAR*>(name.c_str()),
                 int(name.size()));
    }
    BitBlt(dc, 0, 0, client.right, client.bottom, buffer, 0, 0, SRCCOPY);
    SelectObject(buffer, oldFont);
    SelectObject(buffer, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(buffer);
}

LRESULT WndFindHit::DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_CREATE:
        return OnCreate();
    case WM_MOUSEMOVE:
        OnMouseMove(POINT{short(LOWORD(lParam)), short(HIWORD(lParam))});
        return 0;
    case WM_LBUTTONDOWN:
        // A click releases the capture, which destroys the window and keeps the row under the
        // pointer as the choice.
        ReleaseCapture();
        return 0;
    case WM_CAPTURECHANGED:
        DestroyWindow(hwnd);
        return 0;
    case WM_KEYUP:
        if (wParam == VK_ESCAPE)
            Cancel();
        return 0;
    case WM_DESTROY:
        SetCursorPos(restore.x, restore.y);
        EnableWindow(GetOwner(), TRUE);
        done = true;
        // The highlight callback hears null, so any shown highlight is cleared.
        Highlight(nullptr);
        return 0;
    default:
        return wlWindow::DefProc(hwnd, msg, wParam, lParam);
    }
}
