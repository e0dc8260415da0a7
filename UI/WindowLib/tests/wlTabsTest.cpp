// The tab strip: measures from its font, clicks on tabs of unequal width on every side, painting,
// and the frame's strip with one tab per inner frame.
#include "UI/WindowLib/tests/wlOwnerTestSupport.h"
#include "UI/WindowLib/wlFrame.h"
#include "UI/WindowLib/wlTabs.h"

namespace {

class wlTabStrips : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(owner.CreateTopLevel(wlTestModule(), L"owner"));
        ASSERT_TRUE(strip.Create(owner.window, nullptr, 0, 0, 400, 400, HMENU(4), nullptr));
    }
    void TearDown() override {
        DestroyWindow(owner.window);
        wlTestDrain();
    }
    int TextWidth(const WCHAR* text, bool bold) {
        HDC dc = GetDC(strip.window);
        HGDIOBJ old = SelectObject(dc, bold ? strip.boldFont : strip.font);
        SIZE size = {};
        GetTextExtentPoint32W(dc, text, lstrlenW(text), &size);
        SelectObject(dc, old);
        ReleaseDC(strip.window, dc);
        return size.cx;
    }
    void Paint() {
        wlTestDib dib(400, 400);
        SendMessageW(strip.window, WM_PRINTCLIENT, WPARAM(dib.dc), PRF_CLIENT);
    }
    wlTestOwner owner;
    wlWndTabs strip;
};

// Thickness is the font height plus 9, and an empty strip is half a thickness long. Each tab then
// adds its text width plus 32 plus another half-thickness. For example, with t = 22 (h = 11) and
// text widths of 20 and 60, the length is (52 + 11) + (92 + 11) + 11 = 177.
TEST_F(wlTabStrips, MeasuresFollowTheFont) {
    int t = strip.GetThickness();
    EXPECT_EQ(t, strip.metrics.tmHeight + 9);
    EXPECT_EQ(strip.fontDescription.lfHeight, 14);
    EXPECT_EQ(wlTestNarrow(strip.fontDescription.lfFaceName), "MS Sans Serif");
    int h = t / 2;
    EXPECT_EQ(strip.GetLength(), h);
    strip.AddTab(kglString(u"One"));
    strip.AddTab(kglString(u"Second tab"));
    // The first tab is measured in the bold font and the second in the regular one, because the
    // first added tab is the selected one.
    int w0 = TextWidth(L"One", true) + 32, w1 = TextWidth(L"Second tab", false) + 32;
    EXPECT_EQ(strip.GetLength(), (w0 + h) + (w1 + h) + h);

    // After SetFont the cached font handle is null, yet the next GetThickness already reflects the
    // taller metrics of the new description.
    strip.SetFont(L"Tahoma", 20, 0);
    EXPECT_EQ(strip.font, nullptr);
    int bigger = strip.GetThickness();
    EXPECT_EQ(bigger, strip.metrics.tmHeight + 9);
    EXPECT_GT(bigger, t);
    EXPECT_EQ(strip.fontDescription.lfHeight, 20);
}

// On each of the four sides, clicking the middle of a tab selects it and sends the owner one
// notification. Clicking the tab that is already selected sends none.
TEST_F(wlTabStrips, ClickSelectsTheTabDrawnThereOnEverySide) {
    strip.AddTab(kglString(u"A"));
    strip.AddTab(kglString(u"A much longer tab text"));
    for (int side = 0; side < 4; side++) {
        strip.SetSide(side);
        strip.Select(0);
        Paint();
        // Cleared after Select and the first paint, so only notifications caused by the clicks
        // below are counted.
        owner.codes.clear();
        int t = strip.GetThickness();
        // The middle of each painted tab along the strip, a few pixels into it across.
        int across = side == wlTabsTop || side == wlTabsLeft ? wlTabsInset + 6
                                                             : t - 1 - wlTabsInset - 6;
        // Tab 0 starts selected, so clicking tab 1 and then tab 0 changes the selection twice and
        // must give exactly two notifications.
        for (int i : {1, 0}) {
            const wlRect& span = strip.tabRects[i];
            int along = (span.left + span.right) / 2;
            bool horizontal = side == wlTabsTop || side == wlTabsBottom;
            // On top and bottom the position along the strip is x; on left and right it is y, so
            // the coordinates swap.
            LPARAM at = horizontal ? MAKELPARAM(along, across) : MAKELPARAM(across, along);
            SendMessageW(strip.window, WM_LBUTTONDOWN, MK_LBUTTON, at);
            EXPECT_EQ(strip.selected, i) << side;
            // Repainted so the next click reads tabRects laid out for the new selection, whose
            // bold tab has a different width.
            Paint();
        }
        EXPECT_EQ(owner.codes, (std::vector<int>{100, 100})) << side;
        // On the selected tab: no notification.
        const wlRect& span = strip.tabRects[0];
        int along = (span.left + span.right) / 2;
        bool horizontal = side == wlTabsTop || side == wlTabsBottom;
        SendMessageW(strip.window, WM_LBUTTONDOWN, MK_LBUTTON,
                     horizontal ? MAKELPARAM(along, across) : MAKELPARAM(across, along));
        EXPECT_EQ(owner.codes.size(), 2u) << side;
    }
}

// With no tabs, a left-side strip still draws its edge lines, and no pixel has the selected-tab
// colour. After two tabs are added, the first (selected) tab and the second paint different fills.
TEST_F(wlTabStrips, PaintsTabsAndFrameLines) {
    strip.SetSide(wlTabsLeft);
    SetWindowPos(strip.window, nullptr, 0, 0, strip.GetThickness(), 300, SWP_NOMOVE | SWP_NOZORDER);
    wlTestDib empty(strip.GetThickness(), 300);
    SendMessageW(strip.window, WM_PRINTCLIENT, WPARAM(empty.dc), PRF_CLIENT);
    EXPECT_EQ(empty.At(0, 100), 0x808080u);
    EXPECT_EQ(empty.At(1, 100), 0x000000u);
    EXPECT_EQ(empty.At(10, 100), 0xA0A0A0u);
    EXPECT_EQ(empty.Count(0xE0E0E0), 0);

    strip.AddTab(kglString(u"First"));
    strip.AddTab(kglString(u"Second"));
    wlTestDib dib(strip.GetThickness(), 300);
    SendMessageW(strip.window, WM_PRINTCLIENT, WPARAM(dib.dc), PRF_CLIENT);
    const wlRect& first = strip.tabRects[0];
    // On the left side x = 12 is across the strip and y runs along it, so the point lies 20 pixels
    // below the middle of the first tab.
    EXPECT_EQ(dib.At(12, (first.left + first.right) / 2 + 20), 0xE0E0E0u);  // selected: lighter
    const wlRect& second = strip.tabRects[1];
    EXPECT_EQ(dib.At(12, second.right - 20), 0xC0C0C0u);
}

// SetTabs(3) docks the strip down the left edge at full client height and the active inner frame
// takes the remaining width. SetTabs(2) moves the strip to the bottom, and SetTabs(0) removes it
// so the inner frame fills the client area. Each call returns 1.
TEST(wlFrameTabs, OneTabPerInnerFrameAlongTheChosenSide) {
    wlWndFrame frame;
    ASSERT_TRUE(frame.CreateTopLevel(wlTestModule(), L"frame"));
    for (const char16_t* name : {u"Model", u"Drawing"}) {
        auto* inner = new wlWndInnerFrame;
        // The name is set before CreateIn, and it is what the tab shows, as the "Drawing" check
        // below confirms.
        inner->name = kglString(name);
        frame.innerFrames.Append(inner);
        ASSERT_TRUE(inner->CreateIn(&frame));
    }
    frame.SetActiveInnerFrame(0);
    // Resized before GetClientRect so every expected rectangle is built from the final client
    // size.
    SetWindowPos(frame.window, nullptr, 0, 0, 640, 480, SWP_NOMOVE | SWP_NOZORDER);
    RECT client;
    GetClientRect(frame.window, &client);

    ASSERT_EQ(frame.SetTabs(3), 1);
    ASSERT_TRUE(frame.tabs);
    EXPECT_EQ(frame.tabs->side, wlTabsLeft);
    ASSERT_EQ(frame.tabs->tabs.GetCount(), 2u);
    EXPECT_EQ(frame.tabs->tabs[1].text.ToUtf8(), "Drawing");
    int t = frame.tabs->GetThickness();
    EXPECT_EQ(wlGetWindowRect(frame.tabs->window, frame.window),
              wlRect(0, 0, t, client.bottom));
    EXPECT_EQ(wlGetWindowRect(frame.innerFrames[0]->window, frame.window),
              wlRect(t, 0, client.right, client.bottom));

    ASSERT_EQ(frame.SetTabs(2), 1);
    EXPECT_EQ(wlGetWindowRect(frame.tabs->window, frame.window),
              wlRect(0, client.bottom - t, client.right, client.bottom));
    // A click on the second tab shows the second inner frame.
    wlTestDib dib(client.right, t);
    // Painted first so tabRects holds the bottom-side layout before the click position is taken
    // from it.
    SendMessageW(frame.tabs->window, WM_PRINTCLIENT, WPARAM(dib.dc), PRF_CLIENT);
    const wlRect& span = frame.tabs->tabRects[1];
    SendMessageW(frame.tabs->window, WM_LBUTTONDOWN, MK_LBUTTON,
                 MAKELPARAM((span.left + span.right) / 2, t - 1 - wlTabsInset - 6));
    EXPECT_EQ(frame.GetActiveInnerFrame(), 1);

    ASSERT_EQ(frame.SetTabs(0), 1);
    EXPECT_EQ(frame.tabs, nullptr);
    // The second inner frame, now active after the click, fills the whole client area once the
    // strip is gone.
    EXPECT_EQ(wlGetWindowRect(frame.innerFrames[1]->window, frame.window),
              wlRect(0, 0, client.right, client.bottom));
    // The frame object dies at scope end, so waiting messages are dispatched while it still
    // exists.
    wlTestDrain();
}

}  // namespace
