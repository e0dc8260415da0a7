// The numeric edit: values in both modes, drag and wheel steps, painting, and the edit box with
// its nested loop driven by keys that a hook posts once the box has the focus.
#include "UI/WindowLib/tests/wlControlsTestSupport.h"
#include "UI/WindowLib/tests/wlOwnerTestSupport.h"
#include "UI/WindowLib/wlNumEdit.h"

#include <cmath>

namespace {

// The keys the hook posts into the next edit box that gets the focus.
std::vector<WPARAM> gKeys;
bool gQuit = false;

LRESULT CALLBACK TypeIntoEditBox(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_SETFOCUS && wParam) {
        WCHAR name[16] = {};
        GetClassNameW(HWND(wParam), name, 16);
        if (lstrcmpiW(name, L"edit") == 0) {
            for (WPARAM key : gKeys) PostMessageW(HWND(wParam), WM_CHAR, key, 0);
            if (gQuit) PostQuitMessage(7);
            gQuit = false;
            gKeys.clear();
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

class wlNumEdits : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(wlTestControlsRegistered(), 1);
        ASSERT_TRUE(owner.CreateTopLevel(wlTestModule(), L"owner"));
        ShowWindow(owner.window, SW_SHOW);
        control = CreateWindowExW(0, L"WL_NumEdit", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 80, 20,
                                  owner.window, HMENU(9), wlTestModule(), nullptr);
        ASSERT_TRUE(control);
        SendMessageW(control, WM_SETFONT, WPARAM(GetStockObject(DEFAULT_GUI_FONT)), 0);
        hook = SetWindowsHookExW(WH_CBT, TypeIntoEditBox, nullptr, GetCurrentThreadId());
        wlTestDrain();
        owner.codes.clear();
    }
    void TearDown() override {
        UnhookWindowsHookEx(hook);
        gKeys.clear();
        gQuit = false;
        DestroyWindow(owner.window);
        wlTestDrain();
    }
    void SetFloat(double v) {
        SendMessageW(control, wlNumEditSetMode, 0, 0);
        SendMessageW(control, wlNumEditSetValue, 0, reinterpret_cast<LPARAM>(&v));
    }
    double Float() {
        double v = 0;
        SendMessageW(control, wlNumEditGetValue, reinterpret_cast<WPARAM>(&v), 0);
        return v;
    }
    int Int() {
        int v = 0;
        SendMessageW(control, wlNumEditGetValue, reinterpret_cast<WPARAM>(&v), 0);
        return v;
    }
    void Move(int x) { SendMessageW(control, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, 10)); }
    // A click, then the edit box's loop with the given keys.
    void ClickAndType(std::vector<WPARAM> keys) {
        gKeys = std::move(keys);
        SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 10));
        SendMessageW(control, WM_LBUTTONUP, 0, MAKELPARAM(40, 10));
        wlTestDrain();
    }
    wlTestOwner owner;
    HWND control = nullptr;
    HHOOK hook = nullptr;
};

TEST_F(wlNumEdits, IntegerDragStepsEveryFourPixels) {
    SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 10));
    Move(41);  // one pixel is no drag yet
    EXPECT_TRUE(owner.codes.empty());
    Move(47);
    EXPECT_EQ(owner.codes, (std::vector<int>{100, 101}));
    EXPECT_EQ(Int(), 1);
    Move(41);  // remainder 3 + 1
    EXPECT_EQ(Int(), 2);
    Move(35);
    EXPECT_EQ(Int(), 1);
    Move(40);  // back at the anchor: nothing
    EXPECT_EQ(owner.Count(101), 3);
    SendMessageW(control, WM_LBUTTONUP, 0, MAKELPARAM(40, 10));
    EXPECT_EQ(owner.codes.back(), 102);
    wlTestDrain();
    EXPECT_EQ(owner.Count(103), 0);  // a drag opens no edit box
}

TEST_F(wlNumEdits, FloatDragSnapsFirstAndWheelSteps) {
    SetFloat(123.4);
    SendMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 10));
    Move(43);
    EXPECT_DOUBLE_EQ(Float(), 150);  // snapped to 120, then 3 pixels of 10
    SendMessageW(control, WM_LBUTTONUP, 0, MAKELPARAM(40, 10));

    SetFloat(0.5);
    owner.codes.clear();
    SendMessageW(control, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    EXPECT_NEAR(Float(), 0.51, 1e-12);
    EXPECT_EQ(owner.codes, std::vector<int>{101});  // 0.5 needed no snapping
    SendMessageW(control, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-120)), 0);
    SendMessageW(control, WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(-120)), 0);
    EXPECT_NEAR(Float(), 0.49, 1e-12);
    // "0.51" is narrower than "150" was wide only by its digits; the width follows the text.
    SetFloat(0.51);
    LRESULT narrow = SendMessageW(control, wlNumEditPreferredWidth, 0, 0);
    SetFloat(1.5e9);
    EXPECT_GT(SendMessageW(control, wlNumEditPreferredWidth, 0, 0), narrow);
    EXPECT_GE(SendMessageW(control, wlNumEditPreferredHeight, 0, 0), 8);
}

TEST_F(wlNumEdits, PaintsBlueRightAlignedWithDots) {
    SendMessageW(control, wlNumEditSetValue, 42, 0);
    wlTestDib dib(80, 20, 0xFFFFFF);
    SendMessageW(control, WM_PRINTCLIENT, WPARAM(dib.dc), PRF_CLIENT);
    EXPECT_EQ(dib.At(79, 19), 0x0000FFu);
    EXPECT_NE(dib.At(78, 19), 0x0000FFu);
    EXPECT_EQ(dib.At(77, 19), 0x0000FFu);
    int blueLeft = 80;
    for (int x = 0; x < 80; x++)
        for (int y = 0; y < 19; y++)
            if (dib.At(x, y) == 0x0000FF) blueLeft = std::min(blueLeft, x);
    EXPECT_GT(blueLeft, 50);  // right-aligned
}

TEST_F(wlNumEdits, EditBoxEnterTabAndEscape) {
    ClickAndType({'4', '2', VK_RETURN});
    EXPECT_EQ(Int(), 42);
    EXPECT_EQ(owner.codes, (std::vector<int>{103, 101, 104}));

    owner.codes.clear();
    ClickAndType({'7', VK_TAB});
    EXPECT_EQ(Int(), 7);
    EXPECT_EQ(owner.codes, (std::vector<int>{103, 101, 105, 104}));

    owner.codes.clear();
    ClickAndType({'9', VK_ESCAPE});
    EXPECT_EQ(Int(), 7);
    EXPECT_EQ(owner.codes, (std::vector<int>{103, 104}));

    // Letters in float mode read as 0.
    SetFloat(2.5);
    owner.codes.clear();
    ClickAndType({'x', VK_RETURN});
    EXPECT_EQ(Float(), 0);
    EXPECT_EQ(owner.Count(101), 1);
}

TEST_F(wlNumEdits, QuitClosesTheBoxUnchangedAndGoesOn) {
    SendMessageW(control, wlNumEditSetValue, 5, 0);
    gKeys = {'8'};
    gQuit = true;
    SendMessageW(control, wlNumEditRunEdit, 0, 0);  // returns when the loop ends
    MSG msg;
    ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 7u);
    wlTestDrain();
    EXPECT_EQ(Int(), 5);
    EXPECT_EQ(owner.codes, (std::vector<int>{103, 104}));
    EXPECT_EQ(GetWindow(control, GW_CHILD), nullptr);
}

}  // namespace
