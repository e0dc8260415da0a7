// Scrolling the tool parameter page: wheel, scroll bar, hand drag and the indicator's thumb.
#include <gtest/gtest.h>

#include "UI/Views/calc/ParamScroll.h"

namespace {

// Notches of the wheel, each as the page runs it: four clamped moves.
int Wheel(int notches, int delta, int offset, int client, int content)
{
    for (int n = 0; n < notches; n++) {
        int moves[4];
        int next = ParamWheelSteps(delta, offset, client, content, moves);
        // The four moves must add up exactly to the offset returned, so the page lands where the
        // function says it will.
        EXPECT_EQ(offset + moves[0] + moves[1] + moves[2] + moves[3], next);
        offset = next;
    }
    return offset;
}

TEST(ParamWheelSteps, Notches)
{
    struct Case {
        int notches, delta, offset, content, expected;
    } cases[] = {
        {1, -120, 0, 1000, -128},
        {5, -120, 0, 1000, -600},  // held at client - content
        {1, 120, -128, 1000, 0},
        {3, 120, 0, 1000, 0},      // never above the top
        {1, -120, 0, 300, 0},      // content fits: nothing
        {1, 0, -64, 1000, -64},
    };
    // An offset of -120 is one notch down, 128 pixels in four moves. With client 400 and content
    // 1000 the offset stays between -600 and 0.
    for (const Case& c : cases)
        EXPECT_EQ(Wheel(c.notches, c.delta, c.offset, 400, c.content), c.expected) << c.notches << " " << c.content;
}

TEST(ParamWheelSteps, FourVisibleStepsThenNone)
{
    int moves[4];
    ParamWheelSteps(-120, 0, 400, 1000, moves);
    for (int m : moves)
        EXPECT_EQ(m, -32);
    ParamWheelSteps(-120, -580, 400, 1000, moves);
    // At -580 only 20 pixels remain above -600, so the first move takes them all and the rest are
    // 0.
    EXPECT_EQ(moves[0], -20);
    EXPECT_EQ(moves[1], 0);
}

TEST(ParamScrollTarget, ScrollBarRequests)
{
    struct Case {
        int code, thumb, offset, expected;
    } cases[] = {
        {ParamLineUp, 0, -100, -96},
        {ParamLineDown, 0, -100, -104},
        {ParamPageUp, 0, -500, -100},
        {ParamPageDown, 0, -100, -500},
        {ParamPageDown, 0, -500, -600},
        {ParamLineUp, 0, 0, 0},
        {ParamThumbTrack, 250, -100, -250},
        {ParamThumbTrack, 900, 0, -600},
        {ParamThumbPosition, 250, -100, -100},
    };
    // A line is 4 pixels and a page is the 400-pixel client, so a page down from -500 would reach
    // -900 and stops at -600. Tracking sets the offset to minus the thumb, while the final thumb
    // position leaves it unchanged.
    for (const Case& c : cases)
        EXPECT_EQ(ParamScrollTarget(c.code, c.thumb, c.offset, 400, 1000), c.expected) << c.code;
}

TEST(ClampParamScroll, ContentShorterThanClientGoesBackToTop)
{
    EXPECT_EQ(ClampParamScroll(-50, 400, 300), 0);
    EXPECT_EQ(ClampParamScroll(20, 400, 1000), 0);
    EXPECT_EQ(ClampParamScroll(-700, 400, 1000), -600);
    // Both values at 400 already count as scrolling, but 400 and 399 do not.
    EXPECT_TRUE(ParamPageScrolls(400, 400));
    EXPECT_FALSE(ParamPageScrolls(400, 399));
}

TEST(ParamDragThumb, PointerMovesUpScrollsDown)
{
    // The result is how far the pointer rose plus the current depth (-offset), held within
    // 0..content: 128 + 100 = 228, while 500 + 900 = 1400 stops at 1000.
    EXPECT_EQ(ParamDragThumb(300, 200, 0, 1000), 100);
    EXPECT_EQ(ParamDragThumb(300, 200, -128, 1000), 228);
    EXPECT_EQ(ParamDragThumb(200, 300, 0, 1000), 0);
    EXPECT_EQ(ParamDragThumb(900, 0, -500, 1000), 1000);
}

TEST(ParamScrollThumb, GreyRows)
{
    int top = 0, bottom = 0;
    // The thumb length is client squared over content, 400 x 400 / 1000 = 160 rows. It starts at
    // 128 x 400 / 1000 = 51.2, cut to 51, and content that fits gives no thumb.
    ASSERT_TRUE(ParamScrollThumb(-128, 400, 1000, &top, &bottom));
    EXPECT_EQ(top, 51);
    EXPECT_EQ(bottom, 211);
    ASSERT_TRUE(ParamScrollThumb(0, 400, 1000, &top, &bottom));
    EXPECT_EQ(top, 0);
    EXPECT_EQ(bottom, 160);
    EXPECT_FALSE(ParamScrollThumb(0, 400, 400, &top, &bottom));
    EXPECT_FALSE(ParamScrollThumb(0, 400, 300, &top, &bottom));
}

}  // namespace
