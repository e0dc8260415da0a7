// The keyboard shortcut list's rows and sheet layout.
#include "UI/App/shell/HotKeyEntry.h"

#include "scene/kglTextTable.h"

namespace {

constexpr int kFirstRowY = 10, kRowHeight = 10, kRowStep = 12, kBeforeHeading = 8, kAfterHeading = 2;
constexpr int kKeysLeft = 2, kEqualsLeft = 200, kMeaningLeft = 225, kMeaningRight = 388;
// The row ids run 4001 to 4070 with kUnusedText skipped, 69 ids in all.
constexpr uint32_t kFirstText = 4001, kLastText = 4070, kUnusedText = 4042;

// Built once as a function-local static, so every row's "=" text points at the same object, which
// outlives the returned layout.
const kglString& EqualsSign()
{
    static const kglString sign(u"=");
    return sign;
}

}  // namespace

HotKeyEntry HotKeyEntry::FromText(uint32_t id)
{
    return Split(kglLoadString(id));
}

HotKeyEntry HotKeyEntry::Split(const char16_t* text)
{
    HotKeyEntry entry;
    // A null text counts as empty, so both parts stay empty.
    const std::u16string_view all = text ? text : u"";
    const size_t first = all.find(u'|');
    if (first == all.npos)
        return entry;
    entry.left.Set(all.substr(0, first));
    const std::u16string_view rest = all.substr(first + 1);
    const size_t second = rest.find(u'|');
    // Without a second "|" the right text stays empty, so the row becomes a heading.
    // "Ctrl+S|Save|" gives a row; "Files|" gives a heading.
    if (second != rest.npos)
        entry.right.Set(rest.substr(0, second));
    return entry;
}

std::vector<uint32_t> HotKeyTextIds()
{
    std::vector<uint32_t> ids;
    for (uint32_t id = kFirstText; id <= kLastText; id++)
        if (id != kUnusedText)
            ids.push_back(id);
    return ids;
}

// The texts point into entries, so the entries must outlive the result and must not be
// reallocated.
std::vector<HotKeyText> LayoutHotKeySheet(const std::vector<HotKeyEntry>& entries)
{
    std::vector<HotKeyText> texts;
    int y = kFirstRowY;
    for (size_t i = 0; i < entries.size(); i++) {
        const HotKeyEntry& e = entries[i];
        // Every row after the first moves down 12, and a later heading moves 8 more. A heading
        // then a row gives y = 10 and 24, since the heading adds 2 after it.
        if (i > 0)
            y += kRowStep;
        const int bottom = y + kRowHeight;
        if (e.IsHeading()) {
            if (i > 0)
                y += kBeforeHeading;
            texts.push_back({&e.left, kEqualsLeft, y, kMeaningLeft, bottom, HotKeyText::Centre, true});
            y += kAfterHeading;
            continue;
        }
        texts.push_back({&e.left, kKeysLeft, y, kEqualsLeft, bottom, HotKeyText::Right, false});
        texts.push_back({&EqualsSign(), kEqualsLeft, y, kMeaningLeft, bottom, HotKeyText::Centre, false});
        texts.push_back({&e.right, kMeaningLeft, y, kMeaningRight, bottom, HotKeyText::Left, false});
    }
    return texts;
}
