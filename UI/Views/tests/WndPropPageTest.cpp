// The property page base under Wine: its style and the slice of the frame's gradient it erases
// with.
#include "UI/Views/WndPropPage.h"

#include "UI/Views/tests/ViewsTestSupport.h"
#include "UI/WindowLib/calc/wlGradientCalc.h"

namespace {

// Red to blue for the test, the library's start colours again after it.
struct RedToBlue {
    RedToBlue()
    {
        const double top[3] = {1, 0, 0}, bottom[3] = {0, 0, 1};
        wlSetGradientColors(top, bottom);
    }
    ~RedToBlue()
    {
        const double top[3] = {251 / 255.0, 253 / 255.0, 252 / 255.0};
        const double bottom[3] = {153 / 255.0, 185 / 255.0, 206 / 255.0};
        wlSetGradientColors(top, bottom);
    }
};

TEST(PropPage, ErasesWithTheFramesGradientAtItsHeight)
{
    RedToBlue gradient;
    ViewsTestHost frame;
    ASSERT_TRUE(frame.Create(nullptr, nullptr, 0, 0, 200, 600, nullptr, wlTestModule()));
    WndPropPage page;
    ASSERT_TRUE(page.CreateChild(frame.window));
    SetWindowPos(page.window, nullptr, 0, 100, 200, 200, SWP_NOZORDER);
    EXPECT_EQ(GetWindowLongW(page.window, GWL_STYLE), WS_CHILD | WS_VISIBLE);
    EXPECT_EQ(GetClassLongPtrW(page.window, GCLP_HBRBACKGROUND), 0);

    wlTestDib dib(200, 200);
    EXPECT_EQ(SendMessageW(page.window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dib.dc), 0), 0);
    // The fill's own rounding allows one more step at the far end.
    for (auto [row, tolerance] : {std::pair{0, 1}, std::pair{199, 2}}) {
        double expected[3];
        wlGradientColourAt(100 + row, 600, expected);
        EXPECT_NEAR(wlTestDib::Red(dib.At(50, row)), expected[0] * 255, tolerance) << row;
        EXPECT_NEAR(wlTestDib::Blue(dib.At(50, row)), expected[2] * 255, tolerance) << row;
    }
    DestroyWindow(frame.window);
}

}  // namespace
