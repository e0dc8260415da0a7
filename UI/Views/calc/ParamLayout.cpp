// Layout arithmetic of the tool parameter page and its number controls.
#include "UI/Views/calc/ParamLayout.h"

#include <algorithm>

#include "scene/history/kglMTParameter.h"

namespace {

const int kMargin = 4;
const int kRowGap = 8;
const int kButtonHeight = 24;
// A parameter flag of the page: the row shows no caption box.
const uint32_t kNoCaption = 0x1000;

}  // namespace

// Font 16 with edge 2 gives 20. A result of 0 or below gives 0.
int ParamEditHeight(int fontHeight, int edgeHeight)
{
    int h = fontHeight + 2 * edgeHeight;
    return h < 1 ? 0 : h;
}

ParamNumberLayout LayoutParamNumber(int width, int height, bool isInt, bool readOnly, bool altLowerOn,
                                    bool altUpperOn)
{
    ParamNumberLayout l{};
    if (readOnly) {
        l.value = {0, 0, width, height};
        return l;
    }
    // With width 200, a double and both bounds on, q = 50. Upper spans 150..200, lower 98..148,
    // value 46..96 and the slider 0..44.
    int q = width / (isInt ? 6 : 4);
    int right = width;
    // Each present edit takes its quarter from the right, the gap only after one was placed.
    auto place = [&](wlRect& r) {
        r = {right - q, 0, right, height};
        right -= q + 2;
    };
    if (altUpperOn)
        place(l.upper);
    if (altLowerOn)
        place(l.lower);
    place(l.value);
    // Clamped at 0 when the edits use more than the width.
    l.slider = {0, 0, std::max(right, 0), height};
    return l;
}

ParamRow ParamRowOf(const kglMTParameter& param, int controlHeight)
{
    // Visible unless MTP_FLAG_HIDDEN is set. Buttons never have a caption box.
    return {param.indent, controlHeight, !(param.flags & MTP_FLAG_HIDDEN),
            param.type != MTP_BUTTON && !(param.flags & kNoCaption)};
}

ParamPageLayout LayoutParamPage(const ParamPageFrame& frame, const std::vector<ParamRow>& rows, bool hasDone,
                                bool hasRestart)
{
    ParamPageLayout l{};
    int h = frame.lineHeight;
    int captionWidth = frame.clientWidth - (frame.restack ? 4 : 2) * kMargin;
    int y = frame.top;
    for (const ParamRow& row : rows) {
        int x = row.indent * frame.unit;
        l.captions.push_back({x + kMargin, y, x + kMargin + captionWidth, y + h});
        // With a caption, the control starts one line and a gap below it.
        int top = row.hasCaption ? y + h + kRowGap : y;
        int left = x + 2 * kMargin;
        l.controls.push_back({left, top, left + frame.clientWidth - 4 * kMargin, top + row.controlHeight});
        // Hidden rows still get rectangles at the current y but do not advance it, so the next row
        // lands in the same place.
        if (row.visible)
            y += row.controlHeight + h + (row.hasCaption ? 3 * kRowGap : 0);
    }
    auto button = [&](wlRect& r) {
        // Done and restart stack below the rows, each 2 gaps below y. y then advances by kRowGap +
        // 28.
        r = {4 * kMargin, y + 2 * kRowGap, frame.clientWidth - 4 * kMargin, y + 2 * kRowGap + kButtonHeight};
        y += kRowGap + 28;
    };
    if (hasDone)
        button(l.done);
    if (hasRestart)
        button(l.restart);
    l.contentHeight = y + kRowGap;
    return l;
}

bool ParamMnemonicEntry(const char16_t* name, int index, ParamAccelEntry* entry)
{
    if (!name)
        return false;
    for (; *name && *name != u'&'; name++) {
    }
    // Only the first '&' counts. "&&" gives '&' as the key, and a '&' at the end marks nothing.
    char16_t c = *name ? name[1] : 0;
    if (!c)
        return false;
    if (c >= u'a' && c <= u'z')
        c = char16_t(c - u'a' + u'A');
    *entry = {ParamAccelAlt | ParamAccelVirtKey | ParamAccelNoInvert, c, uint16_t(0x8000 | index)};
    return true;
}

int ParamDisplayIndex(const int32_t* order, int count, int position)
{
    // An entry outside 0..count-1 falls back to the position. When an order is given, position
    // must index into it.
    if (order && order[position] >= 0 && order[position] < count)
        return order[position];
    return position;
}
