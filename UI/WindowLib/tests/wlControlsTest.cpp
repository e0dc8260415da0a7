// The small own controls: registration, the list box with image references, image strips, the
// colour swatch, the caption box and the label edit.
#include "UI/WindowLib/tests/wlControlsTestSupport.h"

#include "UI/WindowLib/wlImageStrip.h"

namespace {

// The test module was already registered once through wlTestControlsRegistered, so registering it
// again answers 0, and a null module also answers 0. A freshly loaded module answers 1 the first
// time and 0 the second, so the answer tells whether that call registered anything.
TEST(wlRegisterControls, OnceForEachModule) {
    EXPECT_EQ(wlTestControlsRegistered(), 1);
    EXPECT_EQ(wlRegisterControls(wlTestModule()), 0);
    EXPECT_EQ(wlRegisterControls(nullptr), 0);
    HMODULE other = LoadLibraryW(L"wl_testres.dll.so");
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(wlRegisterControls(other), 1);
    EXPECT_EQ(wlRegisterControls(other), 0);
    // The ten classes with their styles, state bytes and backgrounds.
    struct Row {
        const WCHAR* name;
        UINT style;
        int extra;
        INT_PTR background;
    };
    // Eight of the ten classes keep one pointer-sized slot in their window extra bytes; the two
    // edit classes keep none.
    const int state = int(sizeof(LONG_PTR));
    const Row rows[] = {
        {L"wlListboxXText", 0, state, 0},
        {L"WL_Button", CS_VREDRAW | CS_HREDRAW, state, 0},
        {L"WL_Toolbar", CS_VREDRAW | CS_HREDRAW, state, 0},
        {L"WL_XToolbar", CS_VREDRAW | CS_HREDRAW, state, COLOR_BTNFACE + 1},
        {L"WL_XTB_Tab", CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS, state, 0},
        {L"WL_Btn_Group", CS_VREDRAW | CS_HREDRAW | CS_SAVEBITS, state, COLOR_BTNFACE + 1},
        {L"WL_Color", CS_VREDRAW | CS_HREDRAW, state, 0},
        {L"WL_CBox", CS_VREDRAW | CS_HREDRAW, state, 0},
        {L"WL_NumEdit", 0, 0, 0},
        {L"WL_LabelEdit", 0, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(wlTestNarrow(row.name));
        WNDCLASSW wc = {};
        ASSERT_TRUE(GetClassInfoW(other, row.name, &wc));
        EXPECT_EQ(wc.style, row.style);
        EXPECT_EQ(wc.cbWndExtra, row.extra);
        // The brush is compared as a plain integer, because a class background of COLOR_BTNFACE +
        // 1 is the system-colour form rather than a real brush handle.
        EXPECT_EQ(INT_PTR(wc.hbrBackground), row.background);
    }
}

// A bitmap of three 16 x 16 images, red, green and blue, each with a magenta pixel at (5, 5).
HBITMAP ThreeImages() {
    BITMAPINFO bi = {};
    // The width of 48 holds three 16-pixel images side by side. The negative height makes a
    // top-down DIB, so row y of bits is row y on screen.
    bi.bmiHeader = {sizeof bi.bmiHeader, 48, -16, 1, 32, BI_RGB};
    uint32_t* bits = nullptr;
    HBITMAP bitmap =
        CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
    const uint32_t colours[] = {0xFF0000, 0x00FF00, 0x0000FF};
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 48; x++) bits[y * 48 + x] = (x % 16 == 5 && y == 5) ? 0xFF00FF : colours[x / 16];
    return bitmap;
}

TEST(wlImageStrip, DrawsWithTheTransparentColourAndKnowsItsKey) {
    HBITMAP source = ThreeImages();
    // The key outlives the inner block, so after the strip is destroyed the test can check that
    // FromKey no longer finds it.
    uint32_t key;
    {
        wlImageStrip strip;
        // A strip that has not been created refuses to draw, even when given a null DC.
        EXPECT_FALSE(strip.Draw(nullptr, 0, 0, 0, nullptr));  // empty: draws nothing
        // Create cuts the 48-pixel-wide source into 16-pixel images, so GetCount gives 48 / 16 =
        // 3.
        ASSERT_EQ(strip.Create(source, 16, 0xFF00FF), 1);
        EXPECT_EQ(strip.GetCount(), 3);
        EXPECT_EQ(strip.GetWidth(), 16);
        EXPECT_EQ(strip.GetHeight(), 16);
        key = strip.GetKey();
        EXPECT_EQ(wlImageStrip::FromKey(key), &strip);
        wlTestDib dib(20, 20, 0x123456);
        // Image 1 is drawn at (2, 2), so its top-left pixel lands there and is green. Its magenta
        // pixel at (5, 5) maps to (7, 7) and leaves the background 0x123456 showing, and (1, 1)
        // lies outside the image.
        EXPECT_TRUE(strip.Draw(dib.dc, 2, 2, 1, nullptr));
        EXPECT_EQ(dib.At(2, 2), 0x00FF00u);
        EXPECT_EQ(dib.At(7, 7), 0x123456u);
        EXPECT_EQ(dib.At(1, 1), 0x123456u);
    }
    // Destroying the strip takes its key out of the lookup.
    EXPECT_EQ(wlImageStrip::FromKey(key), nullptr);
    DeleteObject(source);
}

class wlListboxXText : public wlControlsTest {};

TEST_F(wlListboxXText, ItemWithAnImageReference) {
    HBITMAP source = ThreeImages();
    wlImageStrip strip;
    ASSERT_EQ(strip.Create(source, 16, 0xFF00FF), 1);
    HWND box = CreateWindowExW(0, L"wlListboxXText", L"", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL,
                               0, 0, 150, 100, parent, nullptr, wlTestModule(), nullptr);
    ASSERT_NE(box, nullptr);
    // The box drops the border and scroll bar styles it was asked for. The inner list, whose
    // handle the box keeps at extra offset 0, is 146 wide, 4 pixels narrower than the 150-pixel
    // box.
    EXPECT_EQ(GetWindowLongW(box, GWL_STYLE) & (WS_BORDER | WS_VSCROLL), 0);
    HWND list = reinterpret_cast<HWND>(GetWindowLongPtrW(box, 0));
    RECT r;
    GetWindowRect(list, &r);
    EXPECT_EQ(r.right - r.left, 146);
    SendMessageW(box, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    EXPECT_EQ(SendMessageW(box, WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(font));
    // The font must be shorter than the 16-pixel images, so the item heights below follow from the
    // image and not from the text.
    ASSERT_LT(FontHeight(), 16);

    WCHAR item[32];
    // The image reference sits between tildes as the strip key, a slash and an image index, here
    // image 2 (blue), with "A" before it and "B" after it.
    wsprintfW(item, L"A~%u/2~B", strip.GetKey());
    SendMessageW(box, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    SendMessageW(box, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"~999999/1~plain"));
    EXPECT_EQ(SendMessageW(box, LB_GETCOUNT, 0, 0), 2);
    // An item whose key finds a strip is 18 high, which is the 16-pixel image plus 2. An item
    // whose key matches no strip falls back to the font height plus 2.
    EXPECT_EQ(SendMessageW(box, LB_GETITEMHEIGHT, 0, 0), 18);
    EXPECT_EQ(SendMessageW(box, LB_GETITEMHEIGHT, 1, 0), FontHeight() + 2);  // unknown strip

    wlTestDib dib(146, 18, 0x010203);
    // This imitates the inner list asking its owner to draw all of item 0 into an 18-pixel-high
    // DIB.
    DRAWITEMSTRUCT di = {ODT_LISTBOX, 0, 0, ODA_DRAWENTIRE, 0, list, dib.dc, {0, 0, 146, 18}, 0};
    EXPECT_EQ(SendMessageW(box, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&di)), 1);
    // The image starts after a 1-pixel margin plus the width of the text before the reference.
    const int x = 1 + TextWidth(L"A");
    // Blue at (x, 1) and at (x + 15, 16) places the image one row below the item's top. The key
    // pixel and the row below the image show the item filled with COLOR_WINDOW.
    EXPECT_EQ(dib.At(x, 1), 0x0000FFu);
    EXPECT_EQ(dib.At(x + 15, 16), 0x0000FFu);
    EXPECT_EQ(dib.At(x + 5, 6), wlTestRgb(GetSysColor(COLOR_WINDOW)));  // magenta shows through
    EXPECT_EQ(dib.At(x - 1 + 0, 17), wlTestRgb(GetSysColor(COLOR_WINDOW)));

    // The unknown strip draws nothing: the text starts at x = 1.
    wlTestDib other(146, 18), plain(146, 18);
    di.itemID = 1;
    di.hDC = other.dc;
    SendMessageW(box, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&di));
    SendMessageW(box, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"plain"));
    di.itemID = 2;
    di.hDC = plain.dc;
    SendMessageW(box, WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&di));
    // The item with an unknown reference draws exactly like a plain "plain" item. So the reference
    // text is removed from the drawn text and no image or gap is left.
    EXPECT_EQ(0, memcmp(other.bits, plain.bits, 146 * 18 * 4));
    DestroyWindow(box);
    DeleteObject(source);
}

TEST_F(wlListboxXText, NotificationsReachTheParent) {
    HWND box = CreateWindowExW(0, L"wlListboxXText", L"", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100,
                               parent, nullptr, wlTestModule(), nullptr);
    HWND list = reinterpret_cast<HWND>(GetWindowLongPtrW(box, 0));
    // Two notifications from the inner list are sent to the box. Only LBN_SELCHANGE reaches the
    // parent, and it still carries the inner list's handle as lParam; LBN_ERRSPACE is not
    // forwarded.
    SendMessageW(box, WM_COMMAND, MAKEWPARAM(0, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    SendMessageW(box, WM_COMMAND, MAKEWPARAM(0, LBN_ERRSPACE), reinterpret_cast<LPARAM>(list));
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(HIWORD(commands[0].wParam), LBN_SELCHANGE);
    EXPECT_EQ(commands[0].lParam, reinterpret_cast<LPARAM>(list));
    DestroyWindow(box);
}

class wlSmallControls : public wlControlsTest {};

TEST_F(wlSmallControls, ColourSwatchFillsWithItsColour) {
    HWND swatch = CreateWindowExW(0, L"WL_Color", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10,
                                  parent, nullptr, wlTestModule(), nullptr);
    // WM_USER + 1 sets the swatch colour. UpdateWindow paints it before BitBlt copies its pixels
    // out.
    SendMessageW(swatch, WM_USER + 1, 0, RGB(10, 20, 30));
    UpdateWindow(swatch);
    wlTestDib dib(10, 10, 0xFFFFFF);
    HDC dc = GetDC(swatch);
    BitBlt(dib.dc, 0, 0, 10, 10, dc, 0, 0, SRCCOPY);
    ReleaseDC(swatch, dc);
    EXPECT_EQ(dib.At(0, 0), 0x0A141Eu);
    // All 100 pixels of the 10 x 10 swatch carry RGB(10, 20, 30), which is 0x0A141E in the DIB's
    // layout, so the whole client area is filled and no border is drawn.
    EXPECT_EQ(dib.Count(0x0A141E), 100);
    DestroyWindow(swatch);
}

TEST_F(wlSmallControls, CaptionBoxKeepsAValueAndLetsClicksThrough) {
    HWND box = CreateWindowExW(0, L"WL_CBox", L"Caption", WS_CHILD | WS_VISIBLE | 7, 0, 0, 80, 20,
                               parent, nullptr, wlTestModule(), nullptr);
    // WM_USER + 2 reads the value stored by WM_USER + 1, and the value starts at 0.
    EXPECT_EQ(SendMessageW(box, WM_USER + 2, 0, 0), 0);
    SendMessageW(box, WM_USER + 1, 42, 0);
    EXPECT_EQ(SendMessageW(box, WM_USER + 2, 0, 0), 42);
    // Hit tests answer HTTRANSPARENT, so clicks go to the window beneath. Background erasing is
    // declined with 0.
    EXPECT_EQ(SendMessageW(box, WM_NCHITTEST, 0, 0), HTTRANSPARENT);
    EXPECT_EQ(SendMessageW(box, WM_ERASEBKGND, 0, 0), 0);
    wlTestDib dib(80, 20, 0xFFFFFF);
    SendMessageW(box, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    SendMessageW(box, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dib.dc), PRF_CLIENT);
    EXPECT_GT(dib.Count(0), 10);  // the text, in black at the top left
    DestroyWindow(box);
}

TEST_F(wlSmallControls, LabelEditLayoutAndForwarding) {
    // ID 77 is passed in the menu argument so the forwarded EN_CHANGE can be checked later. The
    // window text given here does not reach the inner edit.
    HWND le = CreateWindowExW(0, L"WL_LabelEdit", L"ignored", WS_CHILD | WS_VISIBLE,
                              0, 0, 200, 20, parent, HMENU(77), wlTestModule(), nullptr);
    ASSERT_NE(le, nullptr);
    SendMessageW(le, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    // WM_APP + 2 returns the inner edit window.
    HWND edit = reinterpret_cast<HWND>(SendMessageW(le, WM_APP + 2, 0, 0));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(SendMessageW(le, WM_GETTEXTLENGTH, 0, 0), 0);  // starts empty
    // With no label, the edit spans the full width of 200, from y 1 to 20.
    EXPECT_EQ(ChildPlace(edit), (RECT{0, 1, 200, 20}));

    // WM_APP + 1 sets the label text, which puts the edit 4 pixels past the label's width. A null
    // label returns the edit to x 0.
    SendMessageW(le, WM_APP + 1, reinterpret_cast<WPARAM>(L"Size"), 0);
    const int tw = TextWidth(L"Size");
    EXPECT_EQ(ChildPlace(edit), (RECT{tw + 4, 1, 200, 20}));  // x, y, w = 196 - tw, h = 18
    SendMessageW(le, WM_APP + 1, 0, 0);
    EXPECT_EQ(ChildPlace(edit), (RECT{0, 1, 200, 20}));

    commands.clear();
    // WM_SETTEXT is passed on to the inner edit. The parent then receives EN_CHANGE carrying the
    // label edit's ID 77 and handle, not the inner edit's.
    SendMessageW(le, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"12"));
    WCHAR text[8] = {};
    GetWindowTextW(edit, text, 8);
    EXPECT_EQ(wlTestNarrow(text), "12");
    bool changed = false;
    for (const auto& c : commands)
        changed |= HIWORD(c.wParam) == EN_CHANGE && LOWORD(c.wParam) == 77 &&
                   c.lParam == reinterpret_cast<LPARAM>(le);
    EXPECT_TRUE(changed);
    EXPECT_EQ(SendMessageW(le, WM_NCHITTEST, 0, 0), HTTRANSPARENT);
    DestroyWindow(le);
}

}  // namespace
