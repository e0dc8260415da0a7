// The slider: painting of track and knob, and the relative knob drag.
#include "UI/WindowLib/wlSlider.h"

#include "UI/WindowLib/wlAlphaBitmap.h"
#include "UI/WindowLib/wlPaint.h"

#include <algorithm>
#include <cmath>

namespace {

// The round knob: an anti-aliased grey rim of 0x7C7C7C around a near-white face that lightens
// towards the top, transparent outside the circle. Made once and kept for the whole run.
const wlAlphaBitmap* KnobPicture() {
    // This function-local static is built on the first call only, and the bitmap is never freed.
    static wlAlphaBitmap* picture = [] {
        const int n = wlSliderKnobSize;
        unsigned char rgba[n * n * 4];
        // For an even n, centre lies between two pixels. cover falls from 1 to 0 over the last
        // pixel and reaches 0 at d = n/2, which anti-aliases the edge.
        const double centre = (n - 1) / 2.0, radius = n / 2.0 - 0.5;
        for (int row = 0; row < n; row++)  // row 0 is the bottom row
            for (int x = 0; x < n; x++) {
                double d = std::hypot(x - centre, row - centre);
                double cover = std::clamp(radius + 0.5 - d, 0.0, 1.0);
                // rim rises from 0 at d = radius - 1.5 to 1 at radius - 0.5, blending the face
                // into the rim grey over one pixel.
                double rim = std::clamp(d - (radius - 1.5), 0.0, 1.0);
                // The face grey runs from 232 on the bottom row to 252 on the top row.
                double face = 232 + 20.0 * row / (n - 1);
                double grey = rim * 0x7C + (1 - rim) * face;
                unsigned char* p = rgba + (row * n + x) * 4;
                // All three colour channels get the same grey, so the channel order does not
                // matter.
                p[0] = p[1] = p[2] = (unsigned char)std::lround(grey);
                p[3] = (unsigned char)std::lround(cover * 255);
            }
        return wlAlphaBitmapCreate(n, n, rgba);
    }();
    return picture;
}

// LineTo leaves out its end point, so the line covers x1 to x2 - 1.
void Line(HDC dc, COLORREF colour, int x1, int x2, int y) {
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, x1, y, nullptr);
    LineTo(dc, x2, y);
    SelectObject(dc, old);
    DeleteObject(pen);
}

// The middle of the primary screen, where the cursor is held during a drag.
POINT ScreenMiddle() {
    return {GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2};
}

}  // namespace

UINT wlWndSlider::GetClassStyle() {
    return CS_VREDRAW | CS_HREDRAW;
}
HICON wlWndSlider::GetClassIcon() {
    return nullptr;
}
INT_PTR wlWndSlider::GetClassBrush() {
    return 0;
}
const WCHAR* wlWndSlider::GetClassName() {
    return L"wlSlider";
}
DWORD wlWndSlider::GetStyle() {
    return WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
}
DWORD wlWndSlider::GetExStyle() {
    return WS_EX_TRANSPARENT;
}

void wlWndSlider::SetRange(const wlSliderRange* in) {
    range = *in;
    // Stores the normalized range along with the snapping flag and step inverse that GetRange
    // uses.
    snapping = wlNormalizeSliderRange(&range, &stepInverse);
    if (window) {
        InvalidateRect(window, nullptr, FALSE);
        UpdateWindow(window);
    }
}

void wlWndSlider::GetRange(wlSliderRange* out) const {
    *out = range;
    // Only the returned copy is snapped; range.value itself is kept as it is.
    out->value = wlSnapSliderValue(range.value, snapping, stepInverse);
}

void wlWndSlider::PlaceKnob() {
    // Track and knob are measured at paint time, and the mouse handling hit-tests against these
    // last painted places.
    GetClientRect(window, wlAsRect(&track));
    int x = wlSliderKnobX(range, track.left, track.right);
    // The knob is wlSliderKnobSize wide and as high as the client area.
    knob = wlRect(x, track.top, x + wlSliderKnobSize, track.top + track.Height());
}

void wlWndSlider::OnPaint(HDC dc, const RECT*) {
    PlaceKnob();
    // The class has no brush and the window is WS_EX_TRANSPARENT, so the parent's background is
    // painted first.
    wlPaintParentBackground(window, dc);
    COLORREF c[5] = {0x878787, 0xB8B8B8, 0xCCCCCC, 0xD6D6D6, 0xBCBCBC};
    int alpha = 255;
    if (GetWindowLongW(window, GWL_STYLE) & WS_DISABLED) {
        // When disabled, every track line gets the same flat grey and the knob is drawn at 64 of
        // 255 opacity.
        for (COLORREF& colour : c) colour = 0xB4B4B4;
        alpha = 64;
    }
    const int l = track.left, r = track.right, y = (track.top + track.bottom) / 2;
    // Five lines, the outer two shorter by a pixel: a track with rounded ends.
    for (int i = 0; i < 5; i++) {
        // For a track from 0 to 100, the middle three lines cover x 8 to 91 and the outer two x 9
        // to 90, since Line leaves out its end point. The five rows run from y - 2 to y + 2.
        int inset = i == 0 || i == 4 ? 9 : 8;
        Line(dc, c[i], l + inset, r - inset, y - 2 + i);
    }
    if (const wlAlphaBitmap* picture = KnobPicture())
        wlAlphaBitmapDraw(dc, knob.left, knob.top, picture, alpha);
}

void wlWndSlider::Notify(int code) {
    HWND owner = GetOwner();
    if (!owner) owner = GetParent(window);
    LONG_PTR id = GetWindowLongPtrW(window, GWLP_ID);
    // WM_COMMAND carries the code in the high word, the control identifier in the low word, and
    // the slider's handle in lParam. With no owner, the parent gets it.
    SendMessageW(owner, WM_COMMAND, WPARAM((code << 16) | (id & 0xFFFF)),
                 reinterpret_cast<LPARAM>(window));
}

void wlWndSlider::EndDrag() {
    // Cleared first: releasing the capture comes back here as WM_CAPTURECHANGED.
    dragging = 0;
    if (GetCapture() == window) ReleaseCapture();
    // The cursor returns to where the button went down. ShowCursor(TRUE) balances the
    // ShowCursor(FALSE) made at the start of the drag.
    SetCursorPos(anchor.x, anchor.y);
    ShowCursor(TRUE);
    Notify(wlSliderDragEnded);
}

LRESULT wlWndSlider::DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_LBUTTONDOWN: {
            // anchor is in client coordinates for the knob test and becomes screen coordinates
            // only once the drag starts.
            wlPointFromLParam(lParam, &anchor);
            // A track no wider than the knob leaves nothing to drag along.
            if (dragging || !knob.Contains(anchor.x, anchor.y) ||
                track.Width() <= wlSliderKnobSize)
                return 0;
            // Capture keeps mouse moves and the button release arriving while the hidden cursor
            // sits at the middle of the screen, outside the slider.
            SetCapture(hwnd);
            dragging = 1;
            ShowCursor(FALSE);
            ClientToScreen(hwnd, reinterpret_cast<POINT*>(&anchor));
            POINT middle = ScreenMiddle();
            // From here on, every move is measured as an offset from the middle of the screen.
            SetCursorPos(middle.x, middle.y);
            Notify(wlSliderDragBegun);
            return 0;
        }
        case WM_MOUSEMOVE: {
            if (!dragging) return 0;
            wlPoint p;
            wlPointFromLParam(lParam, &p);
            ClientToScreen(hwnd, reinterpret_cast<POINT*>(&p));
            POINT middle = ScreenMiddle();
            // The warp back to the middle arrives as a move onto it: nothing to count.
            if (p.x == middle.x && p.y == middle.y) return 0;
            SetCursorPos(middle.x, middle.y);
            // Only the horizontal offset moves the value. Example: a move reported 7 pixels right
            // of the middle drags by +7 over the track width. The owner is told only when
            // wlSliderDrag returns non-zero.
            if (p.x == middle.x || !wlSliderDrag(&range, p.x - middle.x, track.Width())) return 0;
            Notify(wlSliderChanged);
            InvalidateRect(hwnd, nullptr, FALSE);
            UpdateWindow(hwnd);
            return 0;
        }
        // Either event ends the drag. EndDrag clears dragging first, so the WM_CAPTURECHANGED that
        // follows a button release finds nothing to do.
        case WM_LBUTTONUP:
            if (dragging) EndDrag();
            return 0;
        case WM_CAPTURECHANGED:
            if (dragging) EndDrag();
            return 0;
        default:
            return wlWindow::DefProc(hwnd, msg, wParam, lParam);
    }
}
