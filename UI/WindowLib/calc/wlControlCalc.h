// Arithmetic of the library's own controls: the runs of a list box item with image references,
// the label edit's layout, a button's title tokens, the flow layout of a tool bar and the
// scrolling of the extended tool bar.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "UI/WindowLib/calc/wlGeometry.h"

// One run of a list box item: text [start, start + length) of the item, or an image reference
// "~N/I~" naming strip N and image I (0 without the slash part).
struct wlMarkupRun {
    bool image;
    int start, length;
    uint32_t strip;
    int index;
};
// The runs of an item in order. A line feed ends a text run and is skipped.
std::vector<wlMarkupRun> wlParseMarkup(std::u16string_view item);

// The inner edit of a label edit of client size (w, h) as x, y, width, height; labelWidth < 0
// when there is no label.
wlRect wlLabelEditPlace(int w, int h, int labelWidth);

// The tokens of a button's window text, "~" separated, each a letter and its value.
struct wlButtonTitle {
    std::u16string bitmapName;  // "B": a bitmap resource name
    intptr_t bitmapHandle = 0;  // "H": a bitmap handle the caller owns
    int image = -1;             // "I": image list index, -1 when missing
    std::u16string text;        // "T": the text below the image
};
wlButtonTitle wlParseButtonTitle(std::u16string_view title);

// Luminance of a pixel as the embossed disabled image reads it.
inline int wlLuminance(int r, int g, int b) {
    return int(0.11 * b + 0.59 * g + 0.30 * r);
}

// One item of a tool bar's flow layout: a separator, or a window of size (w, h) that takes part
// unless it is hidden (hidden by its flag, or a group member not shown).
struct wlFlowItem {
    bool separator;
    bool hidden;
    int w, h;
};
// Places the items left to right in rows of the given width, wrapping after the last separator
// of a row when there is one; a row always takes at least one window. Sets each window's place
// and whether it is shown, and answers the height of the rows.
int wlFlowLayout(const std::vector<wlFlowItem>& items, int width, std::vector<wlRect>& rects,
                 std::vector<bool>& shown);

// The extended tool bar's scroll offset (0 or negative) clamped so the content stays in view.
int wlClampScroll(int offset, int clientHeight, int contentHeight);
// The scroll of a wheel delta: one notch forward 64 pixels, one back 63.
int wlWheelScroll(int delta);
