// Arithmetic of the library's own controls.
#include "UI/WindowLib/calc/wlControlCalc.h"

#include <algorithm>
#include <cstdlib>

#include "UI/WindowLib/calc/wlNumberText.h"

namespace {

// A decimal number at pos, saturating instead of overflowing; pos moves past its digits.
uint32_t ReadNumber(std::u16string_view s, size_t& pos) {
    uint64_t n = 0;
    // Capping at UINT32_MAX on every digit keeps n * 10 far from overflowing 64 bits.
    for (; pos < s.size() && wlIsDigit(s[pos]); pos++) n = std::min<uint64_t>(n * 10 + (s[pos] - u'0'), UINT32_MAX);
    return uint32_t(n);
}

}  // namespace

std::vector<wlMarkupRun> wlParseMarkup(std::u16string_view item) {
    std::vector<wlMarkupRun> runs;
    size_t pos = 0;
    while (pos < item.size()) {
        if (item[pos] == u'\n') {
            pos++;
        } else if (item[pos] == u'~') {
            // The run starts at its opening tilde; strip and index stay 0 unless digits follow.
            wlMarkupRun run = {true, int(pos), 0, 0, 0};
            pos++;
            run.strip = ReadNumber(item, pos);
            if (pos < item.size() && item[pos] == u'/') {
                pos++;
                // The index is capped so the cast to int stays in range.
                run.index = int(std::min<uint32_t>(ReadNumber(item, pos), INT32_MAX));
            }
            while (pos < item.size() && item[pos] != u'~') pos++;
            if (pos < item.size()) pos++;
            // The length counts both tildes, 6 for ~12/2~.
            run.length = int(pos) - run.start;
            runs.push_back(run);
        } else {
            size_t end = pos;
            while (end < item.size() && item[end] != u'~' && item[end] != u'\n') end++;
            runs.push_back({false, int(pos), int(end - pos), 0, 0});
            pos = end;
        }
    }
    return runs;
}

wlRect wlLabelEditPlace(int w, int h, int labelWidth) {
    if (labelWidth < 0) return wlRect(0, 1, w, h - 1);
    // The edit starts 4 pixels after the label, and with or without one it sits 1 pixel down with
    // height h - 1.
    return wlRect(labelWidth + 4, 1, w - labelWidth - 4, h - 1);
}

wlButtonTitle wlParseButtonTitle(std::u16string_view title) {
    wlButtonTitle out;
    size_t pos = 0;
    while (pos < title.size()) {
        size_t end = title.find(u'~', pos);
        if (end == std::u16string_view::npos) end = title.size();
        std::u16string_view token = title.substr(pos, end - pos);
        // When no tilde is left pos becomes size + 1, which ends the loop.
        pos = end + 1;
        // A leading or doubled tilde gives an empty token, which is skipped.
        if (token.empty()) continue;
        std::u16string_view value = token.substr(1);
        size_t digits = 0;
        bool negative = !value.empty() && value[0] == u'-';
        int64_t n = 0;
        for (size_t i = negative; i < value.size() && wlIsDigit(value[i]); i++, digits++)
            n = std::min<int64_t>(n * 10 + (value[i] - u'0'), INT64_MAX / 16);
        if (negative) n = -n;
        switch (token[0]) {
        case u'B': out.bitmapName = value; break;
        // A letter with no digits, such as H alone, gives no handle.
        case u'H': out.bitmapHandle = digits ? intptr_t(n) : 0; break;
        // Any negative index is raised to -1, and a missing number gives -1.
        case u'I': out.image = digits ? int(std::clamp<int64_t>(n, -1, INT32_MAX)) : -1; break;
        case u'T': out.text = value; break;
        default: break;
        }
    }
    return out;
}

int wlFlowLayout(const std::vector<wlFlowItem>& items, int width, std::vector<wlRect>& rects,
                 std::vector<bool>& shown) {
    const size_t n = items.size();
    rects.assign(n, wlRect(0, 0, 0, 0));
    shown.assign(n, false);
    size_t i = 0;
    while (i < n && (items[i].separator || items[i].hidden)) i++;
    int x = 0, y = 0, rowWidth = 0, rowHeight = 0, buttonsInRow = 0;
    long lastSeparator = -1;
    while (i < n) {
        const wlFlowItem& item = items[i];
        if (!item.separator && item.hidden) {
            shown[i] = false;
            i++;
            continue;
        }
        // A separator is 8 wide and 4 high; its width joins rowWidth only after it is placed,
        // while a window's width is added before the overflow test.
        const int w = item.separator ? 8 : item.w, h = item.separator ? 4 : item.h;
        if (item.separator) {
            lastSeparator = long(i);
        } else {
            shown[i] = true;
            rowWidth += w;
        }
        rects[i] = wlRect(x, y, x + w, y + h);
        // A row that overflows after at least one window wraps; i is not advanced, so the item is
        // placed again on the next row, and when a separator was met the row restarts just after
        // it, 4 pixels lower, taking the windows after it down too. A separator can cause the wrap
        // itself when the row is already over.
        if (rowWidth > width && buttonsInRow > 0) {
            x = 0;
            y += rowHeight;
            rowWidth = 0;
            if (lastSeparator >= 0) {
                i = size_t(lastSeparator) + 1;
                y += 4;
            }
            buttonsInRow = 0;
            lastSeparator = -1;
            rowHeight = 0;
            continue;
        }
        rowHeight = std::max(rowHeight, h);
        x += w;
        if (item.separator)
            rowWidth += 8;
        else
            buttonsInRow++;
        i++;
    }
    // The height is the last row's top plus its height, 0 for no items.
    return y + rowHeight;
}

int wlClampScroll(int offset, int clientHeight, int contentHeight) {
    if (offset > 0) return 0;
    const int lowest = clientHeight - contentHeight;
    if (offset < lowest) offset = lowest;
    // When the content fits, lowest is positive and the offset becomes 0; with 300 of 500 shown
    // the lowest is -200.
    return offset > 0 ? 0 : offset;
}

int wlWheelScroll(int delta) {
    // Adding 0.5 then truncating toward zero gives 64 for 64.5 and -63 for -63.5.
    return int(delta / 120.0 * 64 + 0.5);
}
