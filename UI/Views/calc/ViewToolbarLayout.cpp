// Layout of a view's in-view toolbar.
#include "UI/Views/calc/ViewToolbarLayout.h"

#include <cmath>

namespace {

constexpr int kMargin = 2;
constexpr int kGap = 8;
constexpr int kCornerWidth = 16;

}  // namespace

wlRect ViewToolbarLabelRect(const wlRect& client, int textWidth, int textHeight)
{
    // The text gets 5 extra pixels of width, 2 of height and a margin on each side. A 40 x 12 text
    // gives a 49 x 18 label.
    return {client.left, client.top, client.left + textWidth + 5 + 2 * kMargin,
            client.top + textHeight + 2 + 2 * kMargin};
}

ViewToolbarAreas ViewLayoutToolbar(const wlRect& client, const wlRect& label, int w0, int h0, int w12, int h12,
                                   int h14, int h17, bool expanded, bool perspective)
{
    ViewToolbarAreas a;
    const int r = client.right;
    // Seven row images, one gap and 15 margins wide, anchored at the client's right edge. With
    // right 500 and w0 20, the left is 500 - 140 - 8 - 30 = 322.
    a.modeBar = {r - 7 * w0 - kGap - 15 * kMargin, 0, r, 3 * kMargin + h0};
    // The nav bar overlaps the mode bar's bottom by one pixel. Its bottom is set next because it
    // is measured from this top.
    a.navBar = {r - 3 * kMargin - w12, a.modeBar.bottom - 1, r, 0};
    a.navBar.bottom = a.navBar.top + 7 * kMargin + 2 * h14 + h17;
    if (expanded)
        a.navBar.bottom += perspective ? 7 * h12 + 14 * kMargin : 3 * h12 + 6 * kMargin;
    // The corner is twice the mode bar's depth below the label. Half of it lengthens the nav bar,
    // and the mode bar widens left by half the corner width.
    const int corner = 2 * (a.modeBar.bottom - label.bottom);
    a.modeBar.left -= kCornerWidth / 2;
    a.navBar.bottom += corner / 2;
    // Starts one pixel inside the label and ends at the mode bar's widened left edge.
    a.titleStrip = {label.right - 1, label.top, a.modeBar.left, label.bottom};
    return a;
}

ViewToolbarCursor ViewToolbarRowStart(const wlRect& c) { return {float(c.right - kMargin), float(c.top + kMargin)}; }

ViewToolbarCursor ViewToolbarColumnStart(const wlRect& c)
{
    return {float(c.right - kMargin), float(c.top + kMargin + kGap)};
}

wlRect ViewPlaceInRow(ViewToolbarCursor& at, int width, int height)
{
    // The row grows leftwards: the left edge lies width + 2 before the cursor, then 2 more are
    // skipped. At x 100 with width 20, left is 78 and the cursor moves to 76.
    at.x -= width + 2;
    const int left = int(std::lround(at.x)), top = int(std::lround(at.y));
    at.x -= 2;
    return {left, top, left + width, top + height};
}

wlRect ViewPlaceInColumn(ViewToolbarCursor& at, int width, int height)
{
    // The column grows downwards, and the top is taken after the step. At y 10 with height 16, top
    // is 28 and the cursor moves to 30; the right edge sits 2 pixels inside x.
    at.y += height + 2;
    const int left = int(std::lround(at.x - width - 2)), top = int(std::lround(at.y));
    at.y += 2;
    return {left, top, left + width, top + height};
}

int ViewButtonSubImage(int button, const ViewButtonFacts& f)
{
    bool on = f.marked;
    // Buttons 0-3 are display modes, 4-6 solid styles with 6 meaning style 3, and 7-11 navigation
    // modes 1-5.
    if (button <= 3)
        on = on || f.displayMode == button;
    else if (button <= 6)
        on = on || f.solidStyle == (button == 6 ? 3 : button - 4);
    else if (button <= 11)
        on = on || f.navMode == button - 6;
    int index = on ? 0 : 1;
    if (f.hot)
        index += 4;
    // A hot zebra button that is off in its second direction shows 1 + 4 + 6 = 11.
    if (button == 2 && f.zebraDirection == 1)
        index += 6;
    return index;
}

ViewToolbarOpacity ViewToolbarOpacityOf(bool activeView, bool hot)
{
    if (activeView || hot)
        return {1.0f, 0.7f};
    return {0.2f, 0.2f};
}

int ViewNavModeOfButton(int button, bool perspective)
{
    if (button < 7 || button > 11)
        return 0;
    // Parallel cameras give modes only to buttons 9 and 11, which are the column's parallel
    // navigation buttons.
    if (!perspective && button != 9 && button != 11)
        return 0;
    return button - 6;
}
