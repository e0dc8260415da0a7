// The picture button: radio runs, push clicks, title tokens, the disabled image and groups with
// their pop-up.
#include "UI/WindowLib/tests/wlControlsTestSupport.h"

#include "UI/WindowLib/testres/wl_controls_testres.h"
#include "UI/WindowLib/wlButton.h"

namespace {

// A dialog procedure that handles nothing, enough for CreateDialogParamW to build the template's
// controls.
INT_PTR CALLBACK NoDialogProc(HWND, UINT, WPARAM, LPARAM) {
    return 0;
}

class wlButtons : public wlControlsTest {
protected:
    // Creates a square WL_Button child of the fixture's parent, with id in the menu slot so its
    // WM_COMMAND carries the id in the low word.
    HWND Button(const WCHAR* title, DWORD style, int x, int y, int id = 0, int size = 24) {
        return CreateWindowExW(0, L"WL_Button", title, WS_CHILD | WS_VISIBLE | style, x, y, size, size,
                               parent, reinterpret_cast<HMENU>(INT_PTR(id)), wlTestModule(), nullptr);
    }
    static int Checked(HWND b) { return int(SendMessageW(b, wlBtnGetChecked, 0, 0)); }
    static wlButtonImage Image(HWND b) {
        wlButtonImage image;
        SendMessageW(b, wlBtnGetImage, 0, reinterpret_cast<LPARAM>(&image));
        return image;
    }
    // Presses at (5, 5) and releases at (x, y), so a release outside the button can be tested.
    static void Click(HWND b, int x, int y) {
        SendMessageW(b, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        SendMessageW(b, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }
    // Drains the queue so posted notifications arrive, then answers the high words, the
    // notification codes, of every recorded WM_COMMAND.
    std::vector<WORD> Codes() {
        wlTestDrain();
        std::vector<WORD> codes;
        for (const auto& c : commands) codes.push_back(HIWORD(c.wParam));
        return codes;
    }
    // A 16 x 16 image list of four images: 0 and 1 magenta, 2 with a red and a green square on
    // magenta, 3 all blue; magenta is transparent.
    HIMAGELIST FourImages() {
        // The strip is 64 pixels wide and image k covers columns 16k to 16k + 15, so the squares
        // go in at offset 32 (image 2) and the blue fill at 48 (image 3). The bitmap is deselected
        // from the strip's DC for ImageList_AddMasked and selected back after.
        HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 4, 0);
        wlTestDib strip(64, 16, 0xFF00FF);
        for (int y = 0; y < 16; y++)
            for (int x = 0; x < 16; x++) {
                if (x >= 2 && x <= 5 && y >= 2 && y <= 5) strip.bits[y * 64 + 32 + x] = 0xFF0000;
                if (x >= 9 && x <= 12 && y >= 9 && y <= 12) strip.bits[y * 64 + 32 + x] = 0x00FF00;
                strip.bits[y * 64 + 48 + x] = 0x0000FF;
            }
        SelectObject(strip.dc, strip.old);
        ImageList_AddMasked(list, strip.bitmap, RGB(255, 0, 255));
        SelectObject(strip.dc, strip.bitmap);
        return list;
    }
};

TEST_F(wlButtons, RadioRunsEndAtWsGroup) {
    HWND r[5];
    const DWORD group[5] = {0, 0, WS_GROUP, 0, WS_GROUP};
    // Buttons 0 to 4, where 2 and 4 carry WS_GROUP.
    for (int i = 0; i < 5; i++) r[i] = Button(L"", wlBtnRadio | group[i], 30 * i, 0);
    auto setAll = [&] {
        for (HWND b : r) SendMessageW(b, wlBtnSetChecked, 1, 0);
    };
    setAll();
    SendMessageW(r[1], WM_LBUTTONDOWN, MK_LBUTTON, 0);
    // Each press is checked in the button's five-digit result. Pressing r1 leaves 0 1 0 1 1,
    // clearing r0 and r2 but not r3. Pressing r3 clears only r4, and pressing r4 clears only r3.
    EXPECT_EQ(Checked(r[0]) * 10000 + Checked(r[1]) * 1000 + Checked(r[2]) * 100 + Checked(r[3]) * 10 + Checked(r[4]),
              1011);
    setAll();
    SendMessageW(r[3], WM_LBUTTONDOWN, MK_LBUTTON, 0);
    EXPECT_EQ(Checked(r[0]) * 10000 + Checked(r[1]) * 1000 + Checked(r[2]) * 100 + Checked(r[3]) * 10 + Checked(r[4]),
              11110);
    setAll();
    SendMessageW(r[4], WM_LBUTTONDOWN, MK_LBUTTON, 0);  // WS_GROUP: clears only back to r3
    EXPECT_EQ(Checked(r[2]) * 100 + Checked(r[3]) * 10 + Checked(r[4]), 101);
    // Each of the three presses posts one notification, code 100.
    EXPECT_EQ(Codes(), (std::vector<WORD>{100, 100, 100}));
}

TEST_F(wlButtons, PushPostsOnlyWhenReleasedInside) {
    // A push button with id 42. Pressing and releasing inside posts one wlBtnNotifyClicked whose
    // low word is the id and whose lParam is the button handle.
    HWND b = Button(L"~Tgo", wlBtnPush, 0, 0, 42);
    Click(b, 5, 5);
    std::vector<WORD> codes = Codes();
    ASSERT_EQ(codes, std::vector<WORD>{wlBtnNotifyClicked});
    EXPECT_EQ(LOWORD(commands[0].wParam), 42);
    EXPECT_EQ(commands[0].lParam, reinterpret_cast<LPARAM>(b));
    commands.clear();
    // While held, the button reads as checked. Dragging outside unchecks it, and releasing there
    // posts nothing.
    SendMessageW(b, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    EXPECT_EQ(Checked(b), 1);
    SendMessageW(b, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(100, 5));
    EXPECT_EQ(Checked(b), 0);
    SendMessageW(b, WM_LBUTTONUP, 0, MAKELPARAM(100, 100));
    EXPECT_TRUE(Codes().empty());
    // Right button down and up each post their own notification.
    SendMessageW(b, WM_RBUTTONDOWN, 0, 0);
    SendMessageW(b, WM_RBUTTONUP, 0, 0);
    EXPECT_EQ(Codes(), (std::vector<WORD>{wlBtnNotifyRightDown, wlBtnNotifyRightUp}));
    // Without a group, the button is its own shown member.
    EXPECT_EQ(SendMessageW(b, wlBtnGetShownMember, 0, 0), reinterpret_cast<LRESULT>(b));
    EXPECT_EQ(SendMessageW(b, wlBtnOpenGroup, 0, 0), 0);  // no group: nothing
}

TEST_F(wlButtons, ToggleWithoutNotifyWindowIsSilent) {
    // A toggle flips its check on each press. With no notify window set, no WM_COMMAND reaches the
    // parent.
    HWND b = Button(L"", wlBtnToggle, 0, 0);
    SendMessageW(b, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    EXPECT_EQ(Checked(b), 1);
    SendMessageW(b, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    EXPECT_EQ(Checked(b), 0);
    EXPECT_TRUE(Codes().empty());
}

TEST_F(wlButtons, BitmapTokenWinsOverTheImageList) {
    HIMAGELIST list = FourImages();
    // The ~B token names a bitmap and ~I3 picks image 3 from the list. The bitmap is drawn, so
    // only 4 blue pixels appear instead of the 16 x 16 blue image. Centred in 24 x 24, the 4 x 2
    // bitmap starts at ((24 - 4) / 2, (24 - 2) / 2) = (10, 11).
    HWND b = Button(L"~BWLTESTBUTTON~I3", wlBtnPush, 0, 0);
    wlButtonImage image;
    image.imageList = list;
    SendMessageW(b, wlBtnSetImage, 0, reinterpret_cast<LPARAM>(&image));
    wlTestDib dib(24, 24);
    SendMessageW(b, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dib.dc), PRF_CLIENT);
    EXPECT_EQ(dib.At(10, 11), 0x0000FFu);  // the 4 x 2 bitmap centred: blue row above red
    EXPECT_EQ(dib.At(13, 12), 0xFF0000u);
    EXPECT_EQ(dib.Count(0x0000FF), 4);
    ImageList_Destroy(list);
}

TEST_F(wlButtons, HandleTokenDrawsOnlyARealBitmap) {
    wlTestDib source(4, 4, 0x00FF00);
    SelectObject(source.dc, source.old);
    WCHAR title[40];
    // ~H takes a bitmap handle in decimal. The source bitmap was deselected above so the button
    // can use it, and it is selected back at the end.
    wsprintfW(title, L"~H%lu", static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(source.bitmap)));
    HWND b = Button(title, wlBtnPush, 0, 0);
    wlTestDib dib(24, 24);
    SendMessageW(b, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dib.dc), PRF_CLIENT);
    EXPECT_EQ(dib.Count(0x00FF00), 16);
    EXPECT_NE(GetObjectType(source.bitmap), 0u);  // the caller's bitmap stays

    // A number that is no bitmap handle draws nothing.
    HWND bogus = Button(L"~H12345", wlBtnPush, 30, 0);
    wlTestDib other(24, 24);
    SendMessageW(bogus, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(other.dc), PRF_CLIENT);
    EXPECT_EQ(other.Count(0x00FF00), 0);
    SelectObject(source.dc, source.bitmap);
}

TEST_F(wlButtons, DisabledImageIsEmbossedGrey) {
    HIMAGELIST list = FourImages();
    HWND b = Button(L"~I2", wlBtnPush | WS_DISABLED, 0, 0);
    wlButtonImage image;
    image.imageList = list;
    SendMessageW(b, wlBtnSetImage, 0, reinterpret_cast<LPARAM>(&image));
    // The image is centred at (24 - 16) / 2 = 4. Drawn disabled on white, the red square turns
    // grey 0x808080 with white just right of and below it. A point inside the green square and one
    // outside the image both show the button face colour.
    wlTestDib dib(24, 24, 0xFFFFFF);
    SendMessageW(b, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dib.dc), PRF_CLIENT);
    ASSERT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));  // the parent is white
    // The image sits at (4, 4): red square at 6..9, green at 13..16.
    EXPECT_EQ(dib.At(6, 6), 0x808080u);
    EXPECT_EQ(dib.At(9, 9), 0x808080u);
    EXPECT_EQ(dib.At(10, 10), 0xFFFFFFu);
    EXPECT_EQ(dib.At(10, 7), 0xFFFFFFu);
    EXPECT_EQ(dib.At(14, 14), wlTestRgb(GetSysColor(COLOR_BTNFACE)));
    EXPECT_EQ(dib.At(5, 5), wlTestRgb(GetSysColor(COLOR_BTNFACE)));
    ImageList_Destroy(list);
}

TEST_F(wlButtons, GroupPopupPicksAMember) {
    HIMAGELIST list = FourImages();
    HWND m[3];
    // Three buttons at the same place with ids 11 to 13. m[0] is the head, and all three are added
    // to it as members.
    for (int i = 0; i < 3; i++) m[i] = Button(L"~I3", wlBtnPush, 10, 10, 11 + i);
    for (HWND member : m) SendMessageW(m[0], wlBtnAddMember, reinterpret_cast<WPARAM>(member), 0);
    for (int i = 0; i < 3; i++) {
        wlButtonImage image;
        image.imageList = list;
        image.groupHead = m[0];
        // Only m[0] is marked shown, and every member names parent as its notify window.
        image.shown = i == 0;
        image.notify = parent;
        SendMessageW(m[i], wlBtnSetImage, 0, reinterpret_cast<LPARAM>(&image));
    }
    ShowWindow(m[0], SW_SHOW);
    // Any member answers the group's shown member.
    EXPECT_EQ(SendMessageW(m[2], wlBtnGetShownMember, 0, 0), reinterpret_cast<LRESULT>(m[0]));

    SendMessageW(m[0], WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    // A press followed by timer 1 opens the group pop-up instead of clicking, so the head is left
    // unchecked.
    SendMessageW(m[0], WM_TIMER, 1, 0);
    EXPECT_EQ(Checked(m[0]), 0);
    HWND popup = FindWindowExW(nullptr, nullptr, L"WL_Btn_Group", nullptr);
    ASSERT_NE(popup, nullptr);
    RECT pr, br;
    GetWindowRect(popup, &pr);
    GetWindowRect(m[0], &br);
    // The pop-up is 73 x 25 and sits 6 pixels right of and below the head's top left corner.
    EXPECT_EQ(pr.right - pr.left, 73);
    EXPECT_EQ(pr.bottom - pr.top, 25);
    EXPECT_EQ(pr.left, br.left + 6);
    EXPECT_EQ(pr.top, br.top + 6);

    // A second pop-up closes the first.
    HWND second = reinterpret_cast<HWND>(SendMessageW(m[1], wlBtnOpenGroup, 0, 0));
    EXPECT_FALSE(IsWindow(popup));
    ASSERT_TRUE(IsWindow(second));

    // The pop-up's third child stands for m[2]. Clicking it posts one click with id 13, closes the
    // pop-up, and makes m[2] the shown member, placed where the head was at (10, 10, 34, 34).
    HWND third = GetWindow(GetWindow(GetWindow(second, GW_CHILD), GW_HWNDNEXT), GW_HWNDNEXT);
    ASSERT_NE(third, nullptr);
    Click(third, 5, 5);
    std::vector<WORD> codes = Codes();
    ASSERT_EQ(codes, std::vector<WORD>{wlBtnNotifyClicked});
    EXPECT_EQ(LOWORD(commands[0].wParam), 13);
    EXPECT_FALSE(IsWindow(second));
    EXPECT_EQ(Image(m[2]).shown, 1);
    EXPECT_EQ(Image(m[0]).shown, 0);
    EXPECT_EQ(SendMessageW(m[0], wlBtnGetShownMember, 0, 0), reinterpret_cast<LRESULT>(m[2]));
    EXPECT_EQ(ChildPlace(m[2]), (RECT{10, 10, 34, 34}));
    ImageList_Destroy(list);
}

TEST_F(wlButtons, DialogTemplateNamesTheButton) {
    // The button here is created by the dialog template, not by Button. It starts unchecked and
    // shown.
    HWND dialog = CreateDialogParamW(wlTestModule(), MAKEINTRESOURCEW(IDD_OWNBUTTON), parent,
                                     NoDialogProc, 0);
    ASSERT_NE(dialog, nullptr);
    HWND b = GetDlgItem(dialog, IDC_OWNBUTTON);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(SendMessageW(b, wlBtnGetChecked, 0, 0), 0);
    EXPECT_EQ(Image(b).shown, 1);
    DestroyWindow(dialog);
}

// What a tool-tip window is handed to relay: the message and the window it was sent to.
std::vector<MSG> relayed;

LRESULT CALLBACK RelayRecorderProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Keeps a copy of each MSG handed in with TTM_RELAYEVENT and skips null lParams.
    if (msg == TTM_RELAYEVENT && lParam) relayed.push_back(*reinterpret_cast<const MSG*>(lParam));
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

TEST_F(wlButtons, MouseMessagesReachTheToolTipItWasGiven) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = RelayRecorderProc;
    wc.hInstance = wlTestModule();
    wc.lpszClassName = L"RelayRecorder";
    RegisterClassW(&wc);
    HWND tip = CreateWindowExW(0, L"RelayRecorder", L"", WS_POPUP, 0, 0, 0, 0, parent, nullptr, wlTestModule(),
                               nullptr);
    HWND silent = Button(L"", wlBtnPush, 0, 0);
    HWND b = Button(L"", wlBtnToggle, 30, 0);
    wlButtonImage image;
    image.tooltipText = L"tip";
    image.tooltip = tip;
    SendMessageW(b, wlBtnSetImage, 0, reinterpret_cast<LPARAM>(&image));
    relayed.clear();
    // Six messages go to each of two buttons, yet five relays are expected, all from b and in the
    // sent order. The button without a tool tip relays nothing, and WM_TIMER is not relayed.
    const UINT sent[] = {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_TIMER};
    for (HWND button : {silent, b})
        for (UINT msg : sent) SendMessageW(button, msg, 0, MAKELPARAM(3, 4));
    ASSERT_EQ(relayed.size(), 5u);
    for (size_t i = 0; i < relayed.size(); i++) {
        EXPECT_EQ(relayed[i].hwnd, b);
        EXPECT_EQ(relayed[i].message, sent[i]);
        EXPECT_EQ(relayed[i].lParam, MAKELPARAM(3, 4));
    }
    DestroyWindow(tip);
}

}  // namespace
