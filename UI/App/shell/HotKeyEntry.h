// The keyboard shortcut list's rows, without windows: each row's two texts split from one
// resource text "keys|meaning|...", and where the sheet paints the rows and headings.
#pragma once

#include <cstdint>
#include <vector>

#include "core/kglString.h"

struct HotKeyEntry {
    kglString left, right;

    // The resource text of the id, split at its "|" characters.
    static HotKeyEntry FromText(uint32_t id);
    // Left: the part before the first "|"; right: the part up to the second "|" (or the end).
    // Without "|" both stay empty; with one "|" only the left text is kept.
    static HotKeyEntry Split(const char16_t* text);
    // A row without a right text is a section heading.
    bool IsHeading() const { return right.IsEmpty(); }
};

// The text ids of the shortcut list's rows in order, and of its caption.
std::vector<uint32_t> HotKeyTextIds();
inline constexpr uint32_t kHotKeyCaptionText = 4000;

// One text painted on the sheet, unclipped, in the box from (left, top) to (right, bottom).
struct HotKeyText {
    enum Align : uint8_t { Left, Centre, Right };
    const kglString* text;
    int left, top, right, bottom;
    Align align;
    bool heading;  // bold, in the heading colour
};

// The texts of the entries as the sheet paints them: rows 10 high and 12 apart from y = 10, 8
// more before a heading that is not first and 2 after any heading; a row's keys right-aligned up
// to x = 200, "=" centred from 200 to 225, the meaning from 225 to 388; a heading centred in the
// "=" column.
std::vector<HotKeyText> LayoutHotKeySheet(const std::vector<HotKeyEntry>& entries);
