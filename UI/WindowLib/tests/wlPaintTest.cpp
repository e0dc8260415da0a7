// Painting helpers: inverted drag frames, edges, dotted lines, scaled fonts, parent backgrounds
// and the enabled state of a window chain.
#include "UI/WindowLib/tests/wlTestSupport.h"

#include "UI/WindowLib/wlPaint.h"

namespace {

// The frame is 100x50 with 4-pixel sides, so it covers 100*50 - 92*42 = 1136 pixels. Half of them,
// 568, are inverted.
TEST(wlDragFrames, InvertedFrameIsHalfItsPixelsAndUndoesItself) {
    wlTestDib dib(120, 70);
    wlRect r(10, 10, 110, 60);
    SIZE t = {4, 4};
    wlInvertDragRect(dib.dc, &r, &t);
    EXPECT_EQ(dib.Count(0xFFFFFF), 568);  // a checkerboard over the 1136 frame pixels
    EXPECT_EQ(dib.At(50, 30), 0u);        // inside the frame
    // Inverting the same frame a second time restores every pixel to black.
    wlInvertDragRect(dib.dc, &r, &t);
    EXPECT_EQ(dib.Count(0), 120 * 70);

    // Without a thickness the whole 100x50 rectangle is inverted in the checkerboard, 2500 pixels.
    wlInvertDragRect(dib.dc, &r, nullptr);
    EXPECT_EQ(dib.Count(0xFFFFFF), 100 * 50 / 2);
}

TEST(wlDragFrames, MovingAFrameErasesTheLastOne) {
    wlTestDib dib(200, 100), expected(200, 100);
    RECT first = {10, 10, 110, 60}, second = {30, 20, 150, 90};
    wlRect none(0, 0, 0, 0), firstRect(10, 10, 110, 60);
    SIZE four = {4, 4}, one = {1, 1};
    // The old frame is the empty rectangle, so only the new one is drawn.
    wlMoveDragRect(dib.dc, &first, &four, &none, &four);
    EXPECT_EQ(dib.Count(0xFFFFFF), 568);
    // When the new frame equals the old frame in rectangle and thickness, the call leaves the
    // pixels as they are.
    wlMoveDragRect(dib.dc, &first, &four, &firstRect, &four);  // same frame: nothing changes
    EXPECT_EQ(dib.Count(0xFFFFFF), 568);
    // The 4-pixel first frame is erased and the 1-pixel second frame drawn. The result is compared
    // byte for byte, at 4 bytes per pixel, with a DIB that only ever had the second frame.
    wlMoveDragRect(dib.dc, &second, &one, &firstRect, &four);
    wlRect secondRect(30, 20, 150, 90);
    wlInvertDragRect(expected.dc, &secondRect, &one);
    EXPECT_EQ(0, memcmp(dib.bits, expected.bits, 200 * 100 * 4));
}

TEST(wlEdges, TypesAndTheRectangleLeft) {
    const uint32_t light = GetSysColor(COLOR_BTNHIGHLIGHT), shadow = GetSysColor(COLOR_BTNSHADOW);
    // Turns a 0x00BBGGRR COLORREF into the 0x00RRGGBB layout that wlTestDib::At answers.
    auto rgb = [](COLORREF c) {
        return uint32_t(GetRValue(c)) << 16 | GetGValue(c) << 8 | GetBValue(c);
    };
    // Each edge type leaves the rectangle shrunk by what it painted. Types 0 to 2 shrink 1 pixel
    // per side and type 3 shrinks 2. Type 4 shrinks 2 at top-left and 1 at bottom-right. Type 5
    // leaves the rectangle unchanged and paints nothing.
    struct Case {
        unsigned type;
        RECT after;
    } cases[] = {
        {0, {11, 11, 49, 29}}, {1, {11, 11, 49, 29}}, {2, {11, 11, 49, 29}},
        {3, {12, 12, 48, 28}}, {4, {12, 12, 49, 29}}, {5, {10, 10, 50, 30}},
    };
    for (const Case& c : cases) {
        wlTestDib dib(60, 40, 0x123456);
        RECT r = {10, 10, 50, 30};
        wlDrawEdge(dib.dc, &r, c.type);
        EXPECT_TRUE(EqualRect(&r, &c.after)) << c.type;
        // Type 2 paints highlight on the left and top rows and shadow on the right and bottom
        // rows, and leaves the inside untouched.
        if (c.type == 2) {
            EXPECT_EQ(dib.At(10, 15), rgb(light));
            EXPECT_EQ(dib.At(20, 10), rgb(light));
            EXPECT_EQ(dib.At(49, 15), rgb(shadow));
            EXPECT_EQ(dib.At(20, 29), rgb(shadow));
            EXPECT_EQ(dib.At(20, 20), 0x123456u);
        }
        // Type 4 has a black outer line at the left, shadow just inside it and highlight on the
        // right.
        if (c.type == 4) {
            EXPECT_EQ(dib.At(10, 15), 0u);
            EXPECT_EQ(dib.At(11, 15), rgb(shadow));
            EXPECT_EQ(dib.At(49, 15), rgb(light));
        }
        if (c.type == 5) {
            EXPECT_EQ(dib.Count(0x123456), 60 * 40);
        }
    }
}

TEST(wlDottedLines, EveryOtherPixelGreyAndTheDcRestored) {
    wlTestDib dib(20, 20, 0xFFFFFF);
    SetTextColor(dib.dc, RGB(1, 2, 3));
    // Ten rows from y 2 to 12 dotted every other pixel give 5 grey pixels. The horizontal line
    // adds the other five, and the text colour set before the calls comes back unchanged.
    wlDrawDottedVLine(dib.dc, 5, 2, 12);
    wlDrawDottedHLine(dib.dc, 2, 12, 15);
    EXPECT_EQ(GetTextColor(dib.dc), RGB(1, 2, 3));
    int grey = 0;
    for (int y = 2; y < 12; y++) grey += dib.At(5, y) == 0x808080;
    EXPECT_EQ(grey, 5);
    EXPECT_EQ(dib.At(6, 5), 0xFFFFFFu);
    EXPECT_EQ(dib.Count(0x808080), 10);
}

TEST(wlFonts, ScaledHeightAndWeight) {
    LOGFONTW lf = {};
    lf.lfHeight = -16;
    lstrcpyW(lf.lfFaceName, L"Arial");
    HFONT base = CreateFontIndirectW(&lf);
    HDC screen = GetDC(nullptr);
    HGDIOBJ old = SelectObject(screen, base);
    TEXTMETRICW tm;
    GetTextMetricsW(screen, &tm);  // measured: Liberation Sans stands in for Arial
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);

    // Scales 0, -1 and 1 all keep the base size. The result's lfHeight is the measured cell height
    // tmHeight rather than the requested -16, and its weight is the measured one.
    for (float keep : {0.0f, -1.0f, 1.0f}) {
        HFONT f = wlCreateScaledFont(base, keep, 0);
        LOGFONTW got;
        GetObjectW(f, sizeof got, &got);
        EXPECT_EQ(got.lfHeight, tm.tmHeight) << keep;
        EXPECT_EQ(got.lfWeight, tm.tmWeight);
        EXPECT_EQ(wlTestNarrow(got.lfFaceName), "Arial");
        DeleteObject(f);
    }
    // Scale 1.5 multiplies the measured height and truncates it, and a nonzero weight replaces the
    // measured one.
    HFONT big = wlCreateScaledFont(base, 1.5f, FW_BOLD);
    LOGFONTW got;
    GetObjectW(big, sizeof got, &got);
    EXPECT_EQ(got.lfHeight, LONG(tm.tmHeight * 1.5f));
    EXPECT_EQ(got.lfWeight, FW_BOLD);
    DeleteObject(big);
    // A null base font still yields a font.
    HFONT screenFont = wlCreateScaledFont(nullptr, 2, 0);
    EXPECT_TRUE(screenFont);
    DeleteObject(screenFont);
    DeleteObject(base);
}

// A parent that paints its top 50 pixels red and the rest in its colour (nothing for
// CLR_INVALID), and may call itself transparent.
class Painted : public wlWindow {
public:
    const WCHAR* GetClassName() override { return L"wlTestPainted"; }
    DWORD GetStyle() override { return style; }
    LRESULT DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override {
        // Answers the transparency query with the field, so a test can make a window transparent.
        if (msg == wlMsgTransparentBackground) return transparent;
        if (msg == WM_ERASEBKGND) {
            HDC dc = reinterpret_cast<HDC>(wParam);
            RECT top = {0, 0, 400, 50}, rest = {0, 50, 400, 400};
            HBRUSH red = CreateSolidBrush(RGB(255, 0, 0)), blue = CreateSolidBrush(colour);
            FillRect(dc, &top, red);
            // With CLR_INVALID only the red band is painted, and the rest is left to whatever
            // painted before.
            if (colour != CLR_INVALID) FillRect(dc, &rest, blue);
            DeleteObject(red);
            DeleteObject(blue);
            return 1;
        }
        return wlWindow::DefProc(hwnd, msg, wParam, lParam);
    }
    DWORD style = WS_POPUP;
    int transparent = 0;
    COLORREF colour = RGB(0, 0, 255);
};

// The child sits at (10,20) in the parent, whose red band ends at y 50. Child row 29 (parent row
// 49) is red and row 30 (parent row 50) is blue. The viewport origin shifted for painting must end
// up back at 0.
TEST(wlParentBackground, ThePartBehindTheChild) {
    Painted parent, middle;
    ASSERT_TRUE(parent.Create(nullptr, nullptr, 0, 0, 400, 400, nullptr, wlTestModule()));
    middle.style = WS_CHILD | WS_VISIBLE;
    middle.colour = CLR_INVALID;
    middle.transparent = 1;
    // The middle window sits at y 20 in the parent. It paints only its own red band and reports
    // itself transparent.
    ASSERT_TRUE(middle.Create(parent.window, nullptr, 0, 20, 300, 300, nullptr, nullptr));
    HWND child = CreateWindowW(L"static", L"", WS_CHILD | WS_VISIBLE, 10, 20, 50, 40, parent.window,
                               nullptr, wlTestModule(), nullptr);
    wlTestDib dib(50, 40);
    SetViewportOrgEx(dib.dc, 0, 0, nullptr);
    wlPaintParentBackground(child, dib.dc);
    EXPECT_EQ(dib.At(5, 29), 0xFF0000u);
    EXPECT_EQ(dib.At(5, 30), 0x0000FFu);
    POINT origin;
    GetViewportOrgEx(dib.dc, &origin);
    EXPECT_EQ(origin.y, 0);

    // A transparent parent lets its own parent paint first: the middle window paints only its
    // top 50 pixels (red), the outer parent's blue shows below them.
    HWND grandchild = CreateWindowW(L"static", L"", WS_CHILD | WS_VISIBLE, 0, 40, 50, 40,
                                    middle.window, nullptr, wlTestModule(), nullptr);
    wlTestDib nested(50, 40);
    // The grandchild's row 10 is middle row 50, parent row 70. Above it the middle window's red
    // shows. From there down the parent's blue shows, because the transparent middle let its
    // parent paint first.
    wlPaintParentBackground(grandchild, nested.dc);
    EXPECT_EQ(nested.At(5, 9), 0xFF0000u);
    EXPECT_EQ(nested.At(5, 10), 0x0000FFu);
    // Every window up the chain is enabled, so the answer is 1. A null window also answers 1, and
    // disabling the middle window makes it 0.
    EXPECT_EQ(wlIsWindowChainEnabled(grandchild), 1);
    EXPECT_EQ(wlIsWindowChainEnabled(nullptr), 1);
    EnableWindow(middle.window, FALSE);
    EXPECT_EQ(wlIsWindowChainEnabled(grandchild), 0);
    wlPaintParentBackground(parent.window, nested.dc);  // no parent: nothing happens
}

}  // namespace
