// Text conversions between UTF-8, Windows-1252 and UTF-16, the case folding of case-insensitive
// comparisons, and printf over wide text (the C library's wide functions assume 4-byte wchar_t).
#include "core/kglString.h"
#include "core/kglUtf8Encode.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Windows-1252 bytes 0x80-0x9F; the unassigned ones keep their C1 code so that text round-trips.
constexpr char16_t kAnsiHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Besides standing in for undecodable text, this is the marker DecodeOne returns for a malformed
// sequence, so kglIsValidUtf8 has to tell it apart from a genuine encoded U+FFFD.
constexpr char16_t kReplacement = 0xFFFD;

bool IsContinuation(uint8_t b) { return (b & 0xC0) == 0x80; }

// Decodes one UTF-8 sequence at text[i]; a malformed sequence yields U+FFFD and consumes its
// longest valid prefix (at least one byte).
char32_t DecodeOne(std::string_view text, size_t& i)
{
    // Needs i < text.size(); the lead byte is always consumed, so every caller's loop advances.
    uint8_t lead = uint8_t(text[i++]);
    if (lead < 0x80)
        return lead;
    int extra;
    char32_t cp;
    // lo and hi bound only the first continuation byte; the later ones need only be 0x80-0xBF.
    uint8_t lo = 0x80, hi = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2;
        cp = lead & 0x0F;
        // E0 must be followed by A0-BF, which rules out overlong forms below U+0800; ED by 80-9F,
        // which rules out the surrogates D800-DFFF.
        if (lead == 0xE0)
            lo = 0xA0;
        if (lead == 0xED)
            hi = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3;
        cp = lead & 0x07;
        // F0 must be followed by 90-BF, which rules out overlong forms below U+10000; F4 by 80-8F,
        // which caps the result at U+10FFFF.
        if (lead == 0xF0)
            lo = 0x90;
        if (lead == 0xF4)
            hi = 0x8F;
    } else {
        // C0, C1, F5-FF and a stray continuation byte each give U+FFFD after one byte.
        return kReplacement;
    }
    for (int k = 0; k < extra; ++k) {
        if (i >= text.size())
            return kReplacement;
        uint8_t b = uint8_t(text[i]);
        // The failing byte is not consumed and starts the next decode: "\xE2\x82A" gives U+FFFD
        // and then 'A'.
        if (k == 0 ? (b < lo || b > hi) : !IsContinuation(b))
            return kReplacement;
        // E2 82 AC: cp starts at 2, becomes 2<<6|2 = 0x82, then 0x82<<6|0x2C = 0x20AC.
        cp = cp << 6 | (b & 0x3F);
        ++i;
    }
    return cp;
}

// Lower-case partner of an upper-case letter in the folded ranges, or 0.
char16_t LowerOf(char16_t c)
{
    if (c >= 'A' && c <= 'Z')
        return c + 32;
    // Latin-1 capitals C0-DE lie 32 below their lower case; 0xD7 is the multiplication sign and
    // has no partner.
    if (c < 0xC0)
        return 0;
    if (c <= 0xDE)
        return c == 0xD7 ? 0 : c + 32;
    // In Latin Extended-A each capital sits just before its lower case, and the capital's parity
    // flips at 0x139 and at 0x179: 0x100 gives 0x101, 0x139 gives 0x13A.
    if (c >= 0x100 && c <= 0x137)
        return (c & 1) ? 0 : c + 1;
    if (c >= 0x139 && c <= 0x148)
        return (c & 1) ? c + 1 : 0;
    if (c >= 0x14A && c <= 0x177)
        return (c & 1) ? 0 : c + 1;
    // 0x178 pairs with 0xFF, outside its own block.
    if (c == 0x178)
        return 0xFF;
    if (c >= 0x179 && c <= 0x17E)
        return (c & 1) ? c + 1 : 0;
    // Greek capitals, skipping the unassigned 0x3A2.
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2)
        return c + 32;
    // Cyrillic 0x400-0x40F fold to 0x450-0x45F (+80), and 0x410-0x42F to 0x430-0x44F (+32).
    if (c >= 0x400 && c <= 0x40F)
        return c + 80;
    if (c >= 0x410 && c <= 0x42F)
        return c + 32;
    return 0;
}

// Inverse of LowerOf range by range, 0 when there is no partner; 0xF7, the division sign, and
// 0x3C2, the final sigma, are left out.
char16_t UpperOf(char16_t c)
{
    if (c >= 'a' && c <= 'z')
        return c - 32;
    if (c < 0xE0)
        return 0;
    if (c <= 0xFE)
        return c == 0xF7 ? 0 : c - 32;
    if (c == 0xFF)
        return 0x178;
    if (c >= 0x101 && c <= 0x137)
        return (c & 1) ? c - 1 : 0;
    if (c >= 0x13A && c <= 0x148)
        return (c & 1) ? 0 : c - 1;
    if (c >= 0x14B && c <= 0x177)
        return (c & 1) ? c - 1 : 0;
    if (c >= 0x17A && c <= 0x17E)
        return (c & 1) ? 0 : c - 1;
    if (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2)
        return c - 32;
    if (c >= 0x430 && c <= 0x44F)
        return c - 32;
    if (c >= 0x450 && c <= 0x45F)
        return c - 80;
    return 0;
}

void AppendPadded(std::u16string& out, std::u16string_view text, bool leftAlign, int width, int precision)
{
    // Precision counts UTF-16 units; a negative one sets no limit.
    if (precision >= 0 && size_t(precision) < text.size())
        text = text.substr(0, precision);
    // A width no larger than the text pads nothing: "abc" at width 5 gets two spaces, at width 2
    // none.
    size_t pad = width > 0 && size_t(width) > text.size() ? size_t(width) - text.size() : 0;
    if (!leftAlign)
        out.append(pad, u' ');
    out += text;
    if (leftAlign)
        out.append(pad, u' ');
}

// Names and texts of models are mostly plain ASCII, one unit a byte: checked and widened a
// block at a time, without decoding.
bool IsAscii(std::string_view bytes)
{
    // The OR of all bytes has its top bit set just when some byte is 0x80 or above; empty input
    // counts as ASCII.
    uint8_t any = 0;
    for (char c : bytes)
        any |= uint8_t(c);
    return any < 0x80;
}

// Calls put(unit) for each UTF-16 unit the bytes decode to, until it answers false.
template <class Put>
bool EachUtf16Unit(std::string_view utf8, Put put)
{
    // put answers whether to go on; a false answer stops the walk and the function returns false.
    for (size_t i = 0; i < utf8.size();) {
        // Runs of ASCII, the common case, need no decoding.
        if (uint8_t(utf8[i]) < 0x80) {
            if (!put(char16_t(utf8[i++])))
                return false;
            continue;
        }
        char32_t cp = DecodeOne(utf8, i);
        if (cp >= 0x10000) {
            // Above U+FFFF a code point becomes a surrogate pair: 0x1F600 gives 0xD83D, 0xDE00.
            if (!put(char16_t(0xD800 + ((cp - 0x10000) >> 10))) || !put(char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF))))
                return false;
        } else if (!put(char16_t(cp))) {
            return false;
        }
    }
    return true;
}

// Only 0x80-0x9F go through the table; every other byte equals its Latin-1 code point.
char16_t AnsiUnit(uint8_t b) { return (b >= 0x80 && b < 0xA0) ? kAnsiHigh[b - 0x80] : char16_t(b); }

// Whether the four units from i are all ASCII, the bulk of most text, taken four at a time.
bool FourAscii(std::u16string_view wide, size_t i)
{
    uint64_t four;
    // The size check comes before the memcpy, so the 8-byte read stays inside the view; since i <
    // size, the subtraction cannot wrap.
    if (wide.size() - i < 4)
        return false;
    std::memcpy(&four, wide.data() + i, 8);
    // The mask keeps bits 7-15 of each 16-bit lane, and a lane holds a whole unit in either byte
    // order.
    return !(four & 0xFF80FF80FF80FF80ull);
}

} // namespace

size_t kglUtf16Length(std::string_view utf8)
{
    // All-ASCII text has one unit per byte.
    if (IsAscii(utf8))
        return utf8.size();
    size_t n = 0;
    // The lambda returns the new count, which is nonzero and so true, so the walk never stops
    // early.
    EachUtf16Unit(utf8, [&](char16_t) { return ++n; });
    return n;
}

// out must have room for kglUtf16Length(utf8) units; no terminator is written.
void kglUtf8ToUtf16(std::string_view utf8, char16_t* out)
{
    if (IsAscii(utf8)) {
        for (char c : utf8)
            *out++ = char16_t(uint8_t(c));
        return;
    }
    EachUtf16Unit(utf8, [&](char16_t unit) {
        *out++ = unit;
        return true;
    });
}

// Writes exactly ansi.size() units, with no terminator.
void kglAnsiToUtf16(std::string_view ansi, char16_t* out)
{
    for (char b : ansi)
        *out++ = AnsiUnit(uint8_t(b));
}

bool kglUtf8Equals(std::string_view utf8, std::u16string_view wide)
{
    size_t i = 0;
    // Fails at the first mismatch or when utf8 yields more units than wide has; the final test
    // rejects a wide text with units left over.
    return EachUtf16Unit(utf8, [&](char16_t unit) { return i < wide.size() && wide[i++] == unit; }) &&
           i == wide.size();
}

bool kglAnsiEquals(std::string_view ansi, std::u16string_view wide)
{
    // Each byte gives one unit, so differing lengths cannot match.
    if (ansi.size() != wide.size())
        return false;
    for (size_t i = 0; i < ansi.size(); ++i)
        if (AnsiUnit(uint8_t(ansi[i])) != wide[i])
            return false;
    return true;
}

size_t kglUtf8Length(std::u16string_view wide)
{
    // One byte a unit below U+0080, two below U+0800, three above; a high surrogate followed by
    // a low one is four bytes for the two, two fewer than the pair's units count. Lone
    // surrogates become U+FFFD, three bytes.
    size_t n = 0;
    for (size_t i = 0; i < wide.size(); ++i) {
        if (FourAscii(wide, i)) {
            // i += 3 together with the loop's ++i skips the four units.
            n += 4, i += 3;
            continue;
        }
        char16_t u = wide[i];
        n += 1 + (u >= 0x80) + (u >= 0x800);
        // A pair: the high surrogate counts 3, less 2 is 1, and the low one counts 3, so 4 in all.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF)
            n -= 2;
    }
    return n;
}

size_t kglUtf8Encode(std::u16string_view wide, char* out)
{
    char* const start = out;
    for (size_t i = 0; i < wide.size(); ++i) {
        if (FourAscii(wide, i)) {
            for (size_t k = 0; k < 4; ++k)
                *out++ = char(wide[i + k]);
            i += 3;
            continue;
        }
        // Unpaired surrogates become U+FFFD.
        char32_t cp = wide[i];
        // 0xD83D, 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600; the ++i consumes the low
        // surrogate.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF)
            cp = 0x10000 + ((cp - 0xD800) << 10) + (wide[++i] - 0xDC00);
        else if (cp >= 0xD800 && cp <= 0xDFFF)
            cp = kReplacement;
        if (cp < 0x80) {
            *out++ = char(cp);
        } else if (cp < 0x800) {
            *out++ = char(0xC0 | cp >> 6);
            *out++ = char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            *out++ = char(0xE0 | cp >> 12);
            *out++ = char(0x80 | (cp >> 6 & 0x3F));
            *out++ = char(0x80 | (cp & 0x3F));
        } else {
            *out++ = char(0xF0 | cp >> 18);
            *out++ = char(0x80 | (cp >> 12 & 0x3F));
            *out++ = char(0x80 | (cp >> 6 & 0x3F));
            *out++ = char(0x80 | (cp & 0x3F));
        }
    }
    // The bytes written, with no terminator; this equals kglUtf8Length(wide).
    return size_t(out - start);
}

void kglUtf16ToUtf8(std::u16string_view wide, char* out)
{
    // out must have room for kglUtf8Length(wide) bytes.
    kglUtf8Encode(wide, out);
}

std::u16string kglUtf8ToUtf16(std::string_view utf8)
{
    // The string is sized exactly first and then filled in place.
    std::u16string out(kglUtf16Length(utf8), u'\0');
    kglUtf8ToUtf16(utf8, out.data());
    return out;
}

std::string kglUtf16ToUtf8(std::u16string_view wide)
{
    std::string out(kglUtf8Length(wide), '\0');
    kglUtf16ToUtf8(wide, out.data());
    return out;
}

bool kglIsValidUtf8(std::string_view bytes)
{
    for (size_t i = 0; i < bytes.size();) {
        size_t at = i;
        // Real bytes EF BF BD also decode to U+FFFD and are accepted; "\xC3(" is rejected.
        if (DecodeOne(bytes, i) == kReplacement && bytes.substr(at, 3) != "\xEF\xBF\xBD")
            return false;
    }
    return true;
}

std::u16string kglAnsiToUtf16(std::string_view ansi)
{
    std::u16string out(ansi.size(), u'\0');
    kglAnsiToUtf16(ansi, out.data());
    return out;
}

std::string kglUtf16ToAnsi(std::u16string_view wide)
{
    std::string out;
    out.reserve(wide.size());
    for (char16_t c : wide) {
        char byte = '?';
        // ASCII and 0xA0-0xFF map directly; a unit in the table gets its byte, including the C1
        // codes kept there; anything else becomes '?'.
        if (c < 0x80 || (c >= 0xA0 && c < 0x100)) {
            byte = char(c);
        } else {
            for (int k = 0; k < 32; ++k)
                if (kAnsiHigh[k] == c)
                    byte = char(0x80 + k);
        }
        out += byte;
    }
    return out;
}

char16_t kglCharLower(char16_t ch)
{
    char16_t lower = LowerOf(ch);
    // A character outside the folded ranges comes back unchanged.
    return lower ? lower : ch;
}

char16_t kglCharUpper(char16_t ch)
{
    char16_t upper = UpperOf(ch);
    // A character outside the folded ranges comes back unchanged.
    return upper ? upper : ch;
}

std::u16string kglFormatWide(const char16_t* format, ...)
{
    va_list args;
    va_start(args, format);
    std::u16string text = kglFormatWideV(format, args);
    va_end(args);
    return text;
}

std::u16string kglFormatWideV(const char16_t* format, va_list args)
{
    std::u16string out;
    // A null format gives empty text.
    if (!format)
        return out;
    va_list ap;
    // Arguments are read from the copy ap, not from args.
    va_copy(ap, args);
    for (const char16_t* p = format; *p; ++p) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        // Collect one conversion as a narrow printf directive.
        std::string directive = "%";
        ++p;
        bool leftAlign = false;
        // Flags pass into the narrow directive; '-' is also kept for padding strings and
        // characters.
        while (*p && std::u16string_view(u"-+ #0").find(*p) != std::u16string_view::npos) {
            leftAlign |= *p == '-';
            directive += char(*p++);
        }
        int width = -1, precision = -1;
        // '*' takes the width from the next int argument; a negative width means left alignment at
        // its magnitude.
        if (*p == '*') {
            width = va_arg(ap, int);
            if (width < 0) {
                leftAlign = true;
                width = -width;
            }
            directive += std::to_string(width);
            ++p;
        } else {
            for (width = 0; *p >= '0' && *p <= '9'; ++p) {
                width = width * 10 + (*p - '0');
                directive += char(*p);
            }
        }
        if (*p == '.') {
            directive += '.';
            ++p;
            if (*p == '*') {
                // A negative precision is kept as it is, so AppendPadded does not truncate
                // strings.
                precision = va_arg(ap, int);
                directive += std::to_string(precision < 0 ? 0 : precision);
                ++p;
            } else {
                for (precision = 0; *p >= '0' && *p <= '9'; ++p) {
                    precision = precision * 10 + (*p - '0');
                    directive += char(*p);
                }
            }
        }
        std::string length;
        // The Windows I64 length maps to ll.
        if (p[0] == 'I' && p[1] == '6' && p[2] == '4') {
            length = "ll";
            p += 3;
        }
        while (*p && std::u16string_view(u"hlLjzt").find(*p) != std::u16string_view::npos)
            length += char(*p++);
        char16_t conv = *p;
        // A format that ends after '%' or its modifiers stops the output there.
        if (!conv)
            break;
        char buffer[512];
        switch (conv) {
        case '%':
            out += u'%';
            break;
        case 'c':
            // The int argument becomes one UTF-16 unit; width applies, precision does not.
            AppendPadded(out, std::u16string(1, char16_t(va_arg(ap, int))), leftAlign, width, -1);
            break;
        case 's':
        case 'S':
            // %s and %ls are wide, %hs and %S narrow UTF-8, as in the Windows wide printf.
            if ((conv == 's' && length != "h") || (conv == 'S' && length == "l")) {
                const char16_t* text = va_arg(ap, const char16_t*);
                AppendPadded(out, text ? text : u"(null)", leftAlign, width, precision);
            } else {
                const char* text = va_arg(ap, const char*);
                AppendPadded(out, kglUtf8ToUtf16(text ? text : "(null)"), leftAlign, width, precision);
            }
            break;
        case 'd':
        case 'i':
        case 'u':
        case 'o':
        case 'x':
        case 'X':
            directive += length + char(conv);
            // The length picks the type va_arg reads; h and hh arguments arrive promoted to int,
            // so they take the last branch.
            if (length == "ll" || length == "j")
                snprintf(buffer, sizeof buffer, directive.c_str(), va_arg(ap, long long));
            else if (length == "l" || length == "z" || length == "t")
                snprintf(buffer, sizeof buffer, directive.c_str(), va_arg(ap, long));
            else
                snprintf(buffer, sizeof buffer, directive.c_str(), va_arg(ap, int));
            // snprintf writes narrow text, which is widened as UTF-8.
            out += kglUtf8ToUtf16(buffer);
            break;
        case 'e':
        case 'E':
        case 'f':
        case 'F':
        case 'g':
        case 'G':
        case 'a':
        case 'A':
            // The length modifier is not added, and the argument is read as a double.
            directive += char(conv);
            snprintf(buffer, sizeof buffer, directive.c_str(), va_arg(ap, double));
            out += kglUtf8ToUtf16(buffer);
            break;
        case 'p':
            // Flags, width and precision are ignored for %p.
            snprintf(buffer, sizeof buffer, "%p", va_arg(ap, void*));
            out += kglUtf8ToUtf16(buffer);
            break;
        default:
            // An unknown conversion prints its own character and consumes no argument.
            out += conv;
            break;
        }
    }
    va_end(ap);
    return out;
}
