// The main frame's small windows under Wine: the tooltip keeps its size for an empty text, and
// the model inner frame gives the animation panel its strip in animation mode.
#include "UI/testing/wine_gtest.h"

#include "UI/App/WndFrameWindows.h"
#include "scene/kglWorld.h"

namespace {

// Returns the window's outer rectangle in screen coordinates, so the tooltip's left edge can be
// compared with the 40 given at creation.
RECT WindowRect(HWND window)
{
    RECT r;
    GetWindowRect(window, &r);
    return r;
}

TEST(TooltipEx, TakesTheTextsSizeAndKeepsItForAnEmptyText)
{
    WndTooltipEx tip;
    ASSERT_NE(tip.Create(nullptr, nullptr, 40, 50, 10, 10, nullptr, GetModuleHandleW(nullptr)), nullptr);
    // Setting a text is what sizes and shows the tooltip; the checks below read the result.
    SendMessageW(tip.window, WM_SETTEXT, 0, LPARAM(L"A longer tooltip text"));
    const RECT sized = WindowRect(tip.window);
    EXPECT_GT(sized.right - sized.left, 17);
    EXPECT_EQ(sized.left, 40);
    EXPECT_TRUE(IsWindowVisible(tip.window));

    // An empty string must leave all four edges exactly where the longer text put them.
    SendMessageW(tip.window, WM_SETTEXT, 0, LPARAM(L""));
    const RECT kept = WindowRect(tip.window);
    EXPECT_TRUE(EqualRect(&sized, &kept));
    SendMessageW(tip.window, WM_SETTEXT, 0, 0);  // no text at all only frees the old one
    const RECT still = WindowRect(tip.window);
    EXPECT_TRUE(EqualRect(&sized, &still));
    DestroyWindow(tip.window);
}

TEST(ModelInnerFrame, AnimationModeTakesThirtySixPixelsOffTheClient)
{
    kglWorld world;
    wlWndFrame frame;
    ASSERT_NE(frame.CreateTopLevel(GetModuleHandleW(nullptr), L"frame"), nullptr);
    SetWindowPos(frame.window, nullptr, 0, 0, 800, 600, SWP_NOZORDER);
    // The model is appended to the frame's inner frames before CreateIn, and its client is made as
    // a child of the model's window only after that.
    auto* model = new WndInnerFrame_Model;
    model->world = &world;
    // Without WS_VISIBLE the panel starts hidden, and the model's layout decides when it shows.
    model->animationPanel = CreateWindowW(L"static", L"", WS_CHILD, 0, 0, 0, 0, frame.window, nullptr, nullptr, nullptr);
    frame.innerFrames.Append(model);
    ASSERT_NE(model->CreateIn(&frame), nullptr);
    model->client = new WndClient_Drawing;
    model->client->CreateChild(model->window);
    ShowWindow(frame.window, SW_SHOW);
    frame.SetActiveInnerFrame(0);
    frame.Layout();

    // The height is read after a fresh Layout, so the current animationMode is applied before
    // measuring.
    auto clientHeight = [&] {
        model->Layout();
        RECT r;
        GetClientRect(model->client->window, &r);
        return r.bottom - r.top;
    };
    const int normal = clientHeight();
    EXPECT_FALSE(IsWindowVisible(model->animationPanel));
    world.animationMode = 1;
    // A normal height of 500, for example, becomes 500 minus animationPanelHeight in animation
    // mode.
    EXPECT_EQ(clientHeight(), normal - WndInnerFrame_Model::animationPanelHeight);
    RECT panel;
    GetClientRect(model->animationPanel, &panel);
    // A client rectangle always starts at 0, so its bottom is the panel's height.
    EXPECT_EQ(panel.bottom, WndInnerFrame_Model::animationPanelHeight);
    world.animationMode = 0;
    EXPECT_EQ(clientHeight(), normal);
    DestroyWindow(frame.window);
}

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
