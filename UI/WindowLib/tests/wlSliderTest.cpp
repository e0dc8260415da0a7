// The slider: range handling, knob placement in paint, and the relative drag with its codes.
#include "UI/WindowLib/tests/wlOwnerTestSupport.h"
#include "UI/WindowLib/wlSlider.h"

namespace {

// The slider is 117 by 17 with id 7, and its owner records the notification codes it sends.
class wlSliders : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(owner.CreateTopLevel(wlTestModule(), L"owner"));
        ShowWindow(owner.window, SW_SHOW);
        ASSERT_TRUE(slider.Create(owner.window, nullptr, 0, 0, 117, 17, HMENU(7), nullptr));
    }
    void TearDown() override {
        DestroyWindow(slider.window);
        DestroyWindow(owner.window);
        wlTestDrain();
    }
    // Paints the slider into a DIB and answers the knob's left edge.
    int PaintedKnob() {
        wlTestDib dib(117, 17);
        SendMessageW(slider.window, WM_PRINTCLIENT, WPARAM(dib.dc), PRF_CLIENT);
        return slider.knob.left;
    }
    void SetValue(double value, int clampMax = 1, double step = 0) {
        wlSliderRange r;
        r.max = 1;
        r.value = value;
        r.step = step;
        r.clampMax = clampMax;
        slider.SetRange(&r);
    }
    wlTestOwner owner;
    wlWndSlider slider;
};

TEST_F(wlSliders, RangeAndKnob) {
    // min and max come back ordered as 1 and 5, and the step comes back as 0.25, without its sign.
    wlSliderRange r{5, 1, 3, -0.25, 1, 1};
    slider.SetRange(&r);
    wlSliderRange out;
    slider.GetRange(&out);
    EXPECT_EQ(out.min, 1);
    EXPECT_EQ(out.max, 5);
    EXPECT_EQ(out.step, 0.25);

    // The value 7 lies above max 5. With clampMax set it is held at 5, and with clampMax 0 it is
    // kept at 7, while the knob still stops at the right end, x 100.
    wlSliderRange over{0, 5, 7, 0, 1, 1};
    slider.SetRange(&over);
    slider.GetRange(&out);
    EXPECT_EQ(out.value, 5);
    over.clampMax = 0;
    slider.SetRange(&over);
    slider.GetRange(&out);
    EXPECT_EQ(out.value, 7);
    EXPECT_EQ(PaintedKnob(), 100);

    const struct {
        double value;
        int x;
    } cases[] = {{0.25, 25}, {0.5, 50}, {1, 100}};
    for (const auto& c : cases) {
        SetValue(c.value);
        EXPECT_EQ(PaintedKnob(), c.x) << c.value;
    }
    // With step 0.25, 0.74 reads back as 0.5, two whole steps.
    SetValue(0.74, 1, 0.25);
    slider.GetRange(&out);
    EXPECT_EQ(out.value, 0.5);
    EXPECT_EQ(slider.range.value, 0.74);  // the stored value is not snapped
    // Setting a range sends no notification.
    EXPECT_TRUE(owner.codes.empty());
}

TEST_F(wlSliders, PaintsTrackAndKnob) {
    SetValue(1);
    wlTestDib dib(117, 17, 0xFF00FF);
    SendMessageW(slider.window, WM_PRINTCLIENT, WPARAM(dib.dc), PRF_CLIENT);
    EXPECT_EQ(dib.At(60, 6), 0x878787u);
    EXPECT_EQ(dib.At(60, 8), 0xCCCCCCu);
    // Column 8 on the track row shows the background, so the track's end is rounded, while column
    // 9 is already track.
    EXPECT_EQ(dib.At(8, 6), dib.At(0, 0));  // rounded end
    EXPECT_EQ(dib.At(9, 6), 0x878787u);
    EXPECT_GT(wlTestDib::Red(dib.At(108, 8)), 0xD0);  // the knob's face
    EXPECT_EQ(dib.At(100, 0), dib.At(0, 0));        // its transparent corner
}

// The press at x 55 lands on the knob, whose left edge is at 50. It sends 102, hides the cursor
// and warps it to the screen middle. A later move of 10 pixels right adds 10/100 = 0.1 to the
// value and sends one 100.
TEST_F(wlSliders, DragIsRelativeToTheScreenMiddle) {
    SetValue(0.5);
    PaintedKnob();
    int shown = wlTestCursorCount();
    POINT middle = {GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2};

    SendMessageW(slider.window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(55, 8));
    EXPECT_EQ(owner.codes, std::vector<int>{102});
    EXPECT_EQ(wlTestCursorCount(), shown - 1);
    POINT p;
    GetCursorPos(&p);
    EXPECT_EQ(p.x, middle.x);
    EXPECT_EQ(p.y, middle.y);

    wlTestDrain();  // the warp onto the middle counts nothing
    SetCursorPos(middle.x + 10, middle.y);
    wlTestDrain();
    wlSliderRange out;
    slider.GetRange(&out);
    EXPECT_NEAR(out.value, 0.6, 1e-12);
    EXPECT_EQ(owner.Count(100), 1);

    // Release sends 101, shows the cursor again and releases capture.
    SendMessageW(slider.window, WM_LBUTTONUP, 0, MAKELPARAM(55, 8));
    EXPECT_EQ(owner.codes.back(), 101);
    EXPECT_EQ(wlTestCursorCount(), shown);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(wlSliders, PressBesideTheKnobOrOnANarrowTrackDoesNothing) {
    SetValue(0);
    PaintedKnob();
    // With value 0 the knob starts at x 0, so x 60 is beside it and nothing starts.
    SendMessageW(slider.window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(60, 8));
    EXPECT_TRUE(owner.codes.empty());
    // On a 17-pixel track the knob has no room to travel, so a press on it does not start a drag.
    SetWindowPos(slider.window, nullptr, 0, 0, 17, 17, SWP_NOMOVE | SWP_NOZORDER);
    PaintedKnob();
    SendMessageW(slider.window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 8));
    EXPECT_TRUE(owner.codes.empty());
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(wlSliders, LostCaptureEndsTheDrag) {
    SetValue(0);
    PaintedKnob();
    int shown = wlTestCursorCount();
    SendMessageW(slider.window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 8));
    ASSERT_EQ(GetCapture(), slider.window);
    // Taking capture away ends the drag exactly as a release would. It sends 101 after 102 and
    // restores the cursor.
    SetCapture(owner.window);
    EXPECT_EQ(slider.dragging, 0);
    EXPECT_EQ(owner.codes, (std::vector<int>{102, 101}));
    EXPECT_EQ(wlTestCursorCount(), shown);
    ReleaseCapture();
}

}  // namespace
