// Insertion place of point lists, drop-down lines and name texts of the pick controls.
#include "UI/Views/calc/ParamPickLists.h"

#include <algorithm>
#include <charconv>

#include "core/kglVector.h"
#include "scene/history/kglMTParameter.h"
#include "scene/kglApplication.h"
#include "scene/kglNode.h"

namespace {

// These are string resource ids handed to LoadStringCopy.
const uint32_t kTextNoName = 1302;
const uint32_t kTextNoNode = 1327;

std::u16string Widened(const char* first, const char* last)
{
    return std::u16string(first, last);
}

void AppendFixed(std::u16string& line, double x, int precision)
{
    char text[400];
    auto r = std::to_chars(text, text + sizeof text, x, std::chars_format::fixed, precision);
    // If to_chars fails, the range text..text is empty and nothing is appended.
    line += Widened(text, r.ec == std::errc() ? r.ptr : text);
}

std::u16string Loaded(uint32_t id)
{
    const char16_t* text = kglGetApplication()->LoadStringCopy(id);
    // A null string from the application becomes an empty text.
    return text ? text : u"";
}

}  // namespace

int ParamListInputItem(int count, const std::function<bool(int)>& selected, const std::function<bool(int)>& exists)
{
    int first = -1;
    int second = -1;
    // The loop stops at the second selected item, so only the first two selected positions count.
    for (int i = 0; i < count && second < 0; i++)
        if (selected(i))
            (first < 0 ? first : second) = i;
    if (first < 0)
        return kParamListKeepItem;
    // With count 5 and items 2 and 3 selected, the answer is 3.
    if (second == first + 1)
        return first + 1;
    if (first == count - 1)
        return count;
    // With count 5, item 3 selected and item 4 missing, the answer is 4.
    if (first == count - 2 && !exists(count - 1))
        return count - 1;
    // With items 1 and 3 selected and item 2 missing, the answer is 3.
    if (second == first + 2 && !exists(first + 1))
        return second;
    if (first == 0)
        return 0;
    return kParamListRefused;
}

std::u16string ParamPointLine(int item, int precision, const kglVector4& point)
{
    // Decimals past what a double holds only pad with zeros.
    precision = std::clamp(precision, 0, 60);
    char number[16];
    auto r = std::to_chars(number, number + sizeof number, item + 1);
    std::u16string line = u"#";
    // Numbers 1 to 9 get a leading zero: item 0 gives "#01", and item 11 gives "#12".
    if (item + 1 >= 0 && item + 1 < 10)
        line += u'0';
    line += Widened(number, r.ptr);
    // Item 0 at precision 2 with point (1, -0.5, 3) gives "#01   1.00   -0.50   3.00".
    for (double x : {point.x, point.y, point.z}) {
        line += u"   ";
        AppendFixed(line, x, precision);
    }
    return line;
}

std::u16string ParamObjectName(const kglNode* node)
{
    if (!node)
        return Loaded(kTextNoNode);
    if (node->name.IsEmpty())
        return Loaded(kTextNoName);
    return node->name.GetBuffer();
}

std::u16string ParamEntityName(const kglEntityRef* ref)
{
    std::u16string text = ParamObjectName(ref ? ref->node : nullptr);
    // The name is cut first, so the ids only get the room that is left after it.
    if (text.size() > kParamNameCapacity)
        text.resize(kParamNameCapacity);
    if (!ref || !ref->node || ref->entity == 0)
        return text;
    std::u16string ids;
    for (uint32_t id : ref->ids) {
        char number[16];
        // The ids are printed as the signed numbers they were given as.
        auto r = std::to_chars(number, number + sizeof number, int32_t(id));
        std::u16string next = (ids.empty() ? u"{" : u",") + Widened(number, r.ptr);
        // The + 1 keeps room for the closing brace. The first id that does not fit whole ends the
        // list.
        if (text.size() + ids.size() + next.size() + 1 > kParamNameCapacity)
            break;
        ids += next;
    }
    if (ids.empty()) {
        // An empty id list shows "{}" when it fits. If ids exist but none fit, only the name is
        // shown.
        if (!ref->ids.GetCount() && text.size() + 2 <= kParamNameCapacity)
            return text + u"{}";
        return text;
    }
    return text + ids + u"}";
}
