// The console line's prompts and typed values on UTF-16 text, read without the C library's locale.
#include "UI/Views/calc/ConsoleInput.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "UI/WindowLib/calc/wlNumberText.h"
#include "core/kglFastMesh.h"
#include "scene/history/kglMTParameter.h"

namespace {

// Characters NumberChars keeps. 'e' and 'E' stay so exponents such as 1e3 survive, while commas
// and parentheses become blanks, so "(1, 2, 3)" reads as three numbers.
bool IsNumberChar(char16_t c)
{
    return wlIsDigit(c) || c == u'-' || c == u'+' || c == u'.' || c == u'e' || c == u'E';
}

char16_t Upper(char16_t c)
{
    return c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c;
}

// The text with every character that cannot be part of a number as a blank, in ASCII.
std::string NumberChars(std::u16string_view text)
{
    std::string out;
    for (char16_t c : text)
        out += IsNumberChar(c) ? char(c) : ' ';
    return out;
}

// Reads up to count numbers separated by blanks into values, one after the other as "%lf" reads
// them; the number read, or -1 when something where a number must be is no finite number.
int ReadNumbers(const std::string& text, double* values, int count)
{
    const char* p = text.data();
    const char* end = p + text.size();
    int n = 0;
    while (n < count) {
        while (p < end && *p == ' ')
            p++;
        if (p == end)
            break;
        // std::from_chars rejects a leading '+', so one '+' before a number is stepped over.
        // "+-1", or a '+' at the end, stays and makes from_chars fail, which answers -1.
        if (*p == '+' && p + 1 < end && p[1] != '-')
            p++;
        double v = 0;
        // from_chars reads without a locale and stops where the number cannot go on, so "1-2"
        // reads 1 and then -2.
        auto r = std::from_chars(p, end, v);
        // Out-of-range text such as 1e999 fails in from_chars, and any other non-finite result is
        // refused too.
        if (r.ec != std::errc() || !std::isfinite(v))
            return -1;
        values[n++] = v;
        p = r.ptr;
    }
    return n;
}

// The letter after the label's '&', 0 when it marks none.
char16_t MarkedLetter(const char16_t* label)
{
    // Only the first '&' counts. "&&" answers '&' itself, a '&' at the end answers the terminating
    // 0 (none), and a null label answers 0.
    for (; label && *label; label++)
        if (*label == u'&')
            return label[1];
    return 0;
}

// The item whose label marks the letter (upper case compared), -1 for none.
int ChoiceOfLetter(const kglMTParameter& param, char16_t letter)
{
    // Items are tried in order and the first match wins. Without item texts nothing matches.
    for (int i = 0; param.itemTexts && i < param.itemCount; i++) {
        const char16_t marked = MarkedLetter(param.itemTexts[i]);
        if (marked && Upper(marked) == Upper(letter))
            return i;
    }
    return -1;
}

void AppendNumber(std::u16string& out, double x)
{
    char16_t text[32];
    wlFormatDouble(text, 32, x, nullptr);
    out += text;
}

std::u16string PointText(const kglVector4& p)
{
    std::u16string out;
    AppendNumber(out, p.x);
    out += u',';
    AppendNumber(out, p.y);
    out += u',';
    AppendNumber(out, p.z);
    return out;
}

kglFastMesh<kglVector4>& PointList(kglMTParameter& param)
{
    return *static_cast<kglFastMesh<kglVector4>*>(param.value);
}

}  // namespace

std::u16string ConsolePrompt(const char16_t* text, bool severalValues, int* numberPosition)
{
    std::u16string prompt;
    for (; text && *text; text++)
        if (*text != u'&')
            prompt += *text;
    prompt += u':';
    *numberPosition = -1;
    if (!severalValues)
        return prompt;
    // The last character is the appended ':', so a '#' just before it still qualifies. In "A ##
    // #:" the pair is stepped over with both characters kept, and the lone '#' gives position 6.
    for (size_t i = 0; i + 1 < prompt.size(); i++) {
        if (prompt[i] != u'#')
            continue;
        if (prompt[i + 1] != u'#') {
            *numberPosition = int(i + 1);
            break;
        }
        i++;  // "##" stands for itself
    }
    return prompt;
}

std::u16string ConsolePaintedPrompt(const std::u16string& prompt, int numberPosition, int valueIndex)
{
    // A position equal to the length inserts at the end. Position 7 with value index 0 paints
    // "Point #:" as "Point #1:".
    if (numberPosition < 0 || size_t(numberPosition) > prompt.size())
        return prompt;
    char16_t number[16];
    wlFormatInt(number, 16, valueIndex + 1, nullptr);
    std::u16string painted = prompt;
    painted.insert(size_t(numberPosition), number);
    return painted;
}

std::u16string ConsoleValueText(const kglMTParameter& param)
{
    if (!param.value)
        return {};
    // A list shows only points, and only the item at currentIndex. An index at or past the count,
    // such as the slot of the next point to type, shows empty.
    if (param.isArray) {
        if (param.type != MTP_POINT)
            return {};
        const auto& list = *static_cast<const kglFastMesh<kglVector4>*>(param.value);
        if (param.currentIndex < 0 || uint32_t(param.currentIndex) >= list.GetCount())
            return {};
        return PointText(list[uint32_t(param.currentIndex)]);
    }
    std::u16string out;
    switch (param.type) {
    case MTP_POINT:
        return PointText(*static_cast<const kglVector4*>(param.value));
    case MTP_DOUBLE_INPUT:
    case MTP_DOUBLE:
        AppendNumber(out, *static_cast<const double*>(param.value));
        return out;
    case MTP_INT: {
        char16_t number[16];
        wlFormatInt(number, 16, *static_cast<const int32_t*>(param.value), nullptr);
        return number;
    }
    case MTP_CHOICE: {
        const auto* flags = static_cast<const int32_t*>(param.value);
        for (int i = 0; param.itemTexts && i < param.itemCount; i++)
            if (flags[i]) {
                if (char16_t letter = MarkedLetter(param.itemTexts[i]))
                    out += letter;
                break;
            }
        return out;
    }
    default:
        return {};
    }
}

bool ReadConsolePoint(const char16_t* text, kglVector4& point)
{
    double v[3] = {0, 0, 0};
    // With no number, or a failed one, the point is left untouched. Fewer than three numbers fill
    // the rest with 0, so "5" gives (5, 0, 0, 1).
    if (ReadNumbers(NumberChars(text ? text : u""), v, 3) <= 0)
        return false;
    point = {v[0], v[1], v[2], 1};
    return true;
}

bool ReadConsoleListPoint(const char16_t* text, ConsoleListPoint& typed)
{
    std::u16string_view rest = text ? text : u"";
    bool relative = false;
    int axis = -1;
    // The scan runs up to the first axis letter. An '@' before it, or the letter itself, makes the
    // point relative, and only the text after the letter is read.
    for (size_t i = 0; i < rest.size() && axis < 0; i++) {
        const char16_t c = rest[i];
        if (c == u'@')
            relative = true;
        else if (c == u'x' || c == u'X' || c == u'y' || c == u'Y' || c == u'z' || c == u'Z') {
            relative = true;
            axis = (c | 0x20) - u'x';
            rest = rest.substr(i + 1);
        }
    }
    double v[3] = {0, 0, 0};
    if (axis >= 0) {
        double along = 0;
        // Exactly one number is read after an axis letter. "x 2.5" gives the offset (2.5, 0, 0),
        // and anything after that number is ignored.
        if (ReadNumbers(NumberChars(rest), &along, 1) != 1)
            return false;
        v[axis] = along;
    } else if (ReadNumbers(NumberChars(rest), v, 3) <= 0)
        return false;
    typed = {{v[0], v[1], v[2], 1}, relative};
    return true;
}

bool StoreConsoleListPoint(kglMTParameter& param, const ConsoleListPoint& typed)
{
    if (param.type != MTP_POINT || !param.isArray || !param.value)
        return false;
    kglFastMesh<kglVector4>& list = PointList(param);
    const int32_t index = param.currentIndex;
    // The index may equal the count, which appends. Anything past that is refused.
    if (index < 0 || uint32_t(index) > list.GetCount())
        return false;
    kglVector4 p = typed.point;
    // At index 0 a relative point is stored as typed. For an append, index - 1 is the last point:
    // with last (1, 2, 0), typing "@1,0" stores (2, 2, 0).
    if (typed.relative && index > 0) {
        const kglVector4& previous = list[uint32_t(index - 1)];
        p = {previous.x + p.x, previous.y + p.y, previous.z + p.z, 1};
    }
    if (uint32_t(index) == list.GetCount())
        return list.Append(p) != 0;
    list[uint32_t(index)] = p;
    return true;
}

bool ReadConsoleValue(const kglMTParameter& param, const char16_t* text, ConsoleValue& value)
{
    if (!param.value || param.isArray || !text)
        return false;
    switch (param.type) {
    case MTP_POINT:
        return ReadConsolePoint(text, value.point);
    case MTP_DOUBLE_INPUT:
    case MTP_DOUBLE:
        return wlParseDouble(text, &value.number) != 0;
    case MTP_INT:
        return wlParseInt(text, &value.integer) != 0;
    case MTP_CHOICE:
        // Only the first character is looked at. Empty text leaves -1 and answers false.
        value.integer = text[0] ? ChoiceOfLetter(param, text[0]) : -1;
        return value.integer >= 0;
    default:
        return false;
    }
}

bool StoreConsoleValue(kglMTParameter& param, const ConsoleValue& value)
{
    // Expects a value that ReadConsoleValue accepted for this parameter. The value pointer is not
    // checked here.
    switch (param.type) {
    case MTP_POINT:
        *static_cast<kglVector4*>(param.value) = value.point;
        return false;
    case MTP_DOUBLE_INPUT:
    case MTP_DOUBLE:
        *static_cast<double*>(param.value) = value.number;
        return param.ClampDouble() != 0;
    case MTP_INT:
        *static_cast<int32_t*>(param.value) = value.integer;
        return param.ClampInt() != 0;
    case MTP_CHOICE:
        for (int i = 0; i < param.itemCount; i++)
            static_cast<int32_t*>(param.value)[i] = i == value.integer;
        return false;
    default:
        return false;
    }
}

kglMatrix44 ConsolePlacement(const kglVector4 frame[3], bool onPlane, const kglVector4& point)
{
    kglMatrix44 m;
    if (onPlane) {
        // On a plane, the frame's own origin frame[2] and its axes go in first and the point is
        // then applied by Translate. Otherwise the point takes the origin's place.
        m.MultiplyFrame(frame[2], frame[0], frame[1]);
        m.Translate(point);
    } else
        m.MultiplyFrame(point, frame[0], frame[1]);
    return m;
}
