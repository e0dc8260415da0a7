// kglString: the two empty forms, editing, searching, the checksum and the text conversions.
#include "core/kglString.h"
#include "core/tests/kglTestFolder.h"

#include <gtest/gtest.h>

namespace {

// Renders each UTF-16 unit as four uppercase hex digits, separated by spaces, so u"hé" becomes
// "0068 00E9". Eight chars hold a space, four digits and the terminator.
std::string Hex(std::u16string_view text)
{
    std::string out;
    char unit[8];
    for (char16_t c : text) {
        snprintf(unit, sizeof unit, "%s%04X", out.empty() ? "" : " ", unsigned(c));
        out += unit;
    }
    return out;
}

std::u16string Text(const kglString& s) { return std::u16string(s.View()); }

// A default kglString has no buffer, while Set(u"") allocates an empty text. Both are IsEmpty, but
// they compare unequal and the bufferless form sorts first (-1). CopyTo from it still writes a
// terminator and returns 0.
TEST(kglString, NullFormAndEmptyTextDiffer)
{
    kglString null1, null2, empty;
    empty.Set(u"");
    EXPECT_TRUE(null1 == null2);
    EXPECT_FALSE(null1 == empty);
    EXPECT_TRUE(null1.IsEmpty() && empty.IsEmpty());
    EXPECT_EQ(null1.GetBuffer(), nullptr);
    ASSERT_NE(empty.GetBuffer(), nullptr);
    EXPECT_FALSE(null1.EqualsText(u""));
    EXPECT_TRUE(empty.EqualsText(u""));
    EXPECT_TRUE(null1 != u"");
    char16_t out[4] = {u'x', u'x'};
    EXPECT_EQ(null1.CopyTo(out), 0u);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(null1.Compare(empty), -1);
    EXPECT_EQ(null1.Compare(null2), 0);
}

TEST(kglString, ChecksumFollowsEveryChange)
{
    kglString s(u"AB");
    // 131 matches the sum of the units 65 and 66.
    EXPECT_EQ(s.GetChecksum(), 131);
    kglString upper(u"ABC"), lower(u"abc");
    lower.MakeUpper();
    EXPECT_TRUE(lower == upper);
    // Same length and checksum, other text.
    kglString ad(u"AD"), bc(u"BC");
    // 65+68 and 66+67 both give 133, so equality must compare the text and not only the length and
    // checksum.
    EXPECT_EQ(ad.GetChecksum(), bc.GetChecksum());
    EXPECT_FALSE(ad == bc);
    kglString edited(u"xABy");
    // Delete returns the string itself, so the calls chain: "xABy" loses x to give "ABy", then
    // index 2 goes to give "AB".
    edited.Delete(0, 1).Delete(2, 1);
    EXPECT_TRUE(edited == s);
    edited.Append(u"é");
    kglString expected(u"ABé");
    EXPECT_TRUE(edited == expected);
    // Replace returns how many units it changed.
    EXPECT_EQ(edited.Replace(u'é', u'C'), 1);
    EXPECT_TRUE(edited == upper);
}

// One search row: for the reverse searches, a from of -1 starts at the last unit.
struct FindCase {
    const char16_t* text;
    const char* op;
    const char16_t* pattern;
    int from;
    int expected;
};

TEST(kglString, Searches)
{
    // Find from 5 finds b at 6, while a start at or past the length returns -1. ReverseFind of
    // "aa" in "aaaa" gives 2, the last start. In "baba" from 1 it gives 1, so the start index is
    // included, and "bbba" from 1 finds nothing.
    const FindCase cases[] = {
        {u"aaaaaab", "Find", u"b", 5, 6},
        {u"aaaaaab", "Find", u"b", 7, -1},
        {u"aaaaaab", "Find", u"b", 100, -1},
        {u"aaaaaab", "Find", nullptr, 0, -1},
        {u"aaaa", "ReverseFind", u"aa", -1, 2},
        {u"baba", "ReverseFind", u"a", 1, 1},
        {u"bbba", "ReverseFind", u"a", 1, -1},
        {u"abcabc", "FindChar", u"c", 3, 5},
        {u"abcabc", "ReverseFindChar", u"b", 3, 1},
        {u"abcabc", "ReverseFindChar", u"b", -1, 4},
        {u"a,b;c", "FindOneOf", u";,", 0, 1},
        {u"a,b;c", "ReverseFindOneOf", u";,", -1, 3},
        {u"  ab ", "FindNoneOf", u" ", 0, 2},
        {u"  ab ", "ReverseFindNoneOf", u" ", -1, 3},
        {u"abc", "FindOneOf", nullptr, 0, -1},
    };
    for (const FindCase& c : cases) {
        kglString s(c.text);
        std::string op = c.op;
        // The Char variants take the first unit of the pattern.
        int got = op == "Find"               ? s.Find(c.pattern, c.from)
                  : op == "ReverseFind"      ? s.ReverseFind(c.pattern, c.from)
                  : op == "FindChar"         ? s.FindChar(c.pattern[0], c.from)
                  : op == "ReverseFindChar"  ? s.ReverseFindChar(c.pattern[0], c.from)
                  : op == "FindOneOf"        ? s.FindOneOf(c.pattern, c.from)
                  : op == "ReverseFindOneOf" ? s.ReverseFindOneOf(c.pattern, c.from)
                  : op == "FindNoneOf"       ? s.FindNoneOf(c.pattern, c.from)
                                             : s.ReverseFindNoneOf(c.pattern, c.from);
        EXPECT_EQ(got, c.expected) << op << " on " << kglUtf16ToUtf8(c.text);
    }
}

TEST(kglString, Editing)
{
    kglString s(u"abcdef");
    // Delete and Mid clip counts to the end of the text. Mid starting at the length yields the
    // bufferless form, Delete there changes nothing, Insert past the end appends, a count of 2
    // inserts only "XY", and a null insert is a no-op.
    EXPECT_EQ(Text(s.Delete(2, 100)), u"ab");
    EXPECT_EQ(Text(kglString(u"abcdef").Mid(4, 10)), u"ef");
    EXPECT_EQ(kglString(u"abcdef").Mid(6, 1).GetBuffer(), nullptr);
    EXPECT_EQ(Text(kglString(u"abcdef").Delete(6, 1)), u"abcdef");
    EXPECT_EQ(Text(kglString(u"abc").Insert(100, u"XY")), u"abcXY");
    EXPECT_EQ(Text(kglString(u"abc").Insert(1, u"XYZ", 2)), u"aXYbc");
    EXPECT_EQ(Text(kglString(u"abc").Insert(1, nullptr)), u"abc");
    // With -1 every quote from the start index on goes. With 1 and 3 only the quote at index 2
    // goes and those at 0 and 4 stay, and a start at the length removes nothing.
    EXPECT_EQ(Text(kglString(u"\"a\"b\"").RemoveChar(u'"', 0, -1)), u"ab");
    EXPECT_EQ(Text(kglString(u"\"a\"b\"").RemoveChar(u'"', 1, 3)), u"\"ab\"");
    EXPECT_EQ(Text(kglString(u"ab\"").RemoveChar(u'"', 3, -1)), u"ab\"");
    kglString self(u"ab");
    // The argument is the target itself, so appending must read the text before the target
    // changes.
    self.AppendString(self);
    EXPECT_EQ(Text(self), u"abab");
    EXPECT_EQ(Text(kglString(u"ab") + u"cd"), u"abcd");
    EXPECT_EQ(Text(kglString::Concat(kglString(u"x"), kglString(u"y"))), u"xy");
    kglString fill;
    fill.SetFill(3, u'z');
    EXPECT_EQ(Text(fill), u"zzz");
    // Lowering reaches past ASCII: U+0132 becomes U+0133 and U+0178 becomes U+00FF.
    kglString lower(u"ÀÉĲŸ");
    lower.MakeLower();
    EXPECT_EQ(Text(lower), u"àéĳÿ");
    // Case is folded unit by unit, so ß does not match SS, while Ä and ä do.
    EXPECT_EQ(kglString(u"Straße").CompareNoCase(kglString(u"STRASSE")) != 0, true);
    EXPECT_EQ(kglString(u"Ärger").CompareNoCase(kglString(u"äRGER")), 0);
}

// Letters (non-ASCII ones too), digits, underscore, hyphen and inner spaces pass; a text that is
// empty or only spaces fails, as does one with a dot or slash.
TEST(kglString, Identifiers)
{
    const std::pair<const char16_t*, bool> cases[] = {
        {u"Part_1-a b", true}, {u"   ", false}, {u"", false}, {u"a.b", false}, {u"Größe", true}, {u"x/y", false},
    };
    for (auto [text, expected] : cases)
        EXPECT_EQ(kglString(text).IsIdentifier(), expected) << kglUtf16ToUtf8(text);
}

// A negative count fails with 0 and also discards the earlier "abc", leaving no buffer.
TEST(kglString, FailedFillLeavesNullForm)
{
    kglString s(u"abc");
    EXPECT_EQ(s.SetFill(-1, u'a'), 0);
    EXPECT_EQ(s.GetBuffer(), nullptr);
}

// A four-byte sequence becomes a surrogate pair, and a truncated sequence becomes one U+FFFD. An
// overlong form and an encoded surrogate give one U+FFFD per byte. The ANSI rows follow code page
// 1252: 0x80 gives U+20AC, 0x9F gives U+0178, and 0x81 passes through as U+0081.
TEST(kglString, Utf8AndAnsi)
{
    struct Case {
        std::string bytes;
        bool ansi;
        const char* units;
    };
    const Case cases[] = {
        {"\xF0\x9F\x98\x80", false, "D83D DE00"},
        {"\xC3", false, "FFFD"},
        {"a\xC3", false, "0061 FFFD"},
        {"\xE2\x82", false, "FFFD"},
        {"\xC0\xAF", false, "FFFD FFFD"},
        {"\xED\xA0\x80", false, "FFFD FFFD FFFD"},
        {"\xC3\xA9", false, "00E9"},
        {"\x80", true, "20AC"},
        {"\xE9\x81\x9F", true, "00E9 0081 0178"},
    };
    for (const Case& c : cases) {
        kglString s;
        c.ansi ? s.SetAnsi(c.bytes.c_str()) : s.SetUtf8(c.bytes.c_str());
        EXPECT_EQ(Hex(s.View()), c.units) << c.bytes;
    }
    kglString smile;
    smile.SetUtf8("\xF0\x9F\x98\x80");
    EXPECT_EQ(smile.ToUtf8(), "\xF0\x9F\x98\x80");
    // A lone high surrogate encodes as U+FFFD, and U+4E00, which has no ANSI byte, becomes '?'.
    EXPECT_EQ(kglUtf16ToUtf8(u"\xD83D"), "\xEF\xBF\xBD");
    EXPECT_EQ(kglUtf16ToAnsi(u"\u20AC\u00E9\u0081\u4E00"), "\x80\xE9\x81?");
    kglUtf8ToWide wide("h\xC3\xA9");
    // Count and Size report 4 and 9, more than the 2 decoded units and 3 encoded bytes.
    EXPECT_EQ(wide.Count(), 4);
    EXPECT_EQ(std::u16string(wide.Get()), u"hé");
    kglWideToUtf8 narrow(u"hé");
    EXPECT_EQ(narrow.Size(), 9);
    EXPECT_EQ(std::string(narrow.Get()), "h\xC3\xA9");
    // Null input gives a null pointer rather than an empty text.
    EXPECT_EQ(kglUtf8ToWide(nullptr).Get(), nullptr);
}

// Encoding to UTF-8 around the four-unit runs of ASCII: pairs, lone halves and wider characters
// at every place inside and across a run, into exactly the bytes kglUtf8Length counts.
TEST(kglString, Utf16ToUtf8AcrossAsciiRuns)
{
    struct Case {
        std::u16string text;
        const char* hex;
    };
    // Cases cover a surrogate pair inside a run, a lone high surrogate at the end, a lone low
    // surrogate at the start, and the edges U+007F, U+0080, U+0100 and U+FFFF, which take one,
    // two, two and three bytes.
    const Case cases[] = {
        {u"", ""},
        {u"abcd", "61 62 63 64"},
        {u"abcde\u00E9", "61 62 63 64 65 C3 A9"},
        {u"\u00C9l\u00E9ment 12", "C3 89 6C C3 A9 6D 65 6E 74 20 31 32"},
        {u"abc\xD83D\xDE00" u"d", "61 62 63 F0 9F 98 80 64"},
        {u"abcdefg\xD83D", "61 62 63 64 65 66 67 EF BF BD"},
        {u"\xDE00" u"abcd", "EF BF BD 61 62 63 64"},
        {u"ab\u0080cdefgh", "61 62 C2 80 63 64 65 66 67 68"},
        {u"abcd\u4E00efgh\uFFFF", "61 62 63 64 E4 B8 80 65 66 67 68 EF BF BF"},
        {u"a\u007F\u0100b", "61 7F C4 80 62"},
    };
    for (const Case& c : cases) {
        // The string is sized by kglUtf8Length, so if the encoder wrote fewer bytes the leftover
        // zero bytes would show in the hex.
        std::string bytes(kglUtf8Length(c.text), '\0');
        kglUtf16ToUtf8(c.text, bytes.data());
        EXPECT_EQ(kglHex(bytes), c.hex) << Hex(c.text);
    }
}

TEST(kglString, WideCStrings)
{
    char16_t buffer[8] = {};
    // With count 3 only "abc" is copied and then terminated. A null source writes an empty text,
    // kglWcsLen of null is 0, and a null destination returns null.
    kglWcsCopy(buffer, u"abcdef", 3);
    EXPECT_EQ(std::u16string(buffer), u"abc");
    kglWcsCat(buffer, u"XY");
    EXPECT_EQ(std::u16string(buffer), u"abcXY");
    kglWcsCopy(buffer, nullptr);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(kglWcsLen(nullptr), 0u);
    EXPECT_EQ(kglWcsCopy(nullptr, u"a"), nullptr);
}

TEST(kglString, WideFormat)
{
    // %s and %c take wide arguments, %hs takes narrow UTF-8 that is decoded, and widths, precision
    // and left alignment apply as in printf.
    EXPECT_EQ(kglFormatWide(u"%s=%d|%5.2f|%-4s|%hs|%x|%c|%%", u"ké", -12, 3.14159, u"ab", "n\xC3\xA9", 255, u'é'),
              u"ké=-12| 3.14|ab  |né|ff|é|%");
    // Both %lld and %I64d read 64-bit values, so 1<<40 prints in full.
    EXPECT_EQ(kglFormatWide(u"%lld %I64d %3d", 1ll << 40, 5ll, 7), u"1099511627776 5   7");
}

// A trailing <n> becomes the index, and -1 when it is empty or absent. The name keeps everything
// before it, and the extension starts at the last dot.
TEST(kglString, SplitNameIndex)
{
    struct Case {
        const char16_t* input;
        const char16_t* name;
        const char16_t* ext;
        int index;
    };
    const Case cases[] = {
        {u"/m/part.ord<3>", u"/m/part.ord", u".ord", 3},
        {u"part.ord<>", u"part.ord", u".ord", -1},
        {u"part", u"part", u"", -1},
        {u"a.b.c<12>", u"a.b.c", u".c", 12},
    };
    for (const Case& c : cases) {
        kglString ext, name;
        int index = 0;
        kglString::SplitNameIndex(kglString(c.input), ext, name, index);
        EXPECT_EQ(Text(name), c.name);
        EXPECT_EQ(Text(ext), c.ext);
        EXPECT_EQ(index, c.index);
    }
}

} // namespace
