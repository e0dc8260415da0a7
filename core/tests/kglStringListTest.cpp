// String lists (packed texts with selection marks) and UUIDs.
#include "core/kglStringList.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

#include "core/kglString.h"
#include "core/kglUuid.h"

namespace {

// Returns the text at i, or the marker "<null>" when GetAt yields null, so a failed lookup shows
// up in the test message and never equals a real text.
std::u16string At(const kglStringList& list, uint32_t i) {
    const char16_t* text = list.GetAt(i);
    return text ? std::u16string(text) : u"<null>";
}

// Exposes the packed arrays so that tests can check the layout.
struct Inspected : kglStringList {
    // Copies mshOffsets; the assertions below treat each entry as the start of one text in the
    // packed mshText array, where every text is followed by a terminator.
    std::vector<uint32_t> Offsets() const { return {mshOffsets.begin(), mshOffsets.end()}; }
    uint32_t TextSize() const { return mshText.GetCount(); }
};

// Each one-letter text takes two units with its terminator, so a, b, c sit at 0, 2 and 4 in six
// units. Adding "longer" (7 units) at 0 and "" (1 unit) at 2 gives 0, 7, 9, 10, 12.
// Insert(nullptr) still returns 1 but adds nothing.
TEST(StringList, InsertKeepsTextsPackedInOrder) {
    Inspected list;
    EXPECT_EQ(list.Insert(u"a", 0), 1);
    EXPECT_EQ(list.Insert(u"c", 5), 1);  // past the count: appended
    EXPECT_EQ(list.Insert(u"b", 1), 1);
    EXPECT_EQ(list.Insert(nullptr, 0), 1);
    ASSERT_EQ(list.GetCount(), 3u);
    EXPECT_EQ(At(list, 0), u"a");
    EXPECT_EQ(At(list, 1), u"b");
    EXPECT_EQ(At(list, 2), u"c");
    EXPECT_EQ(list.Offsets(), (std::vector<uint32_t>{0, 2, 4}));
    EXPECT_EQ(list.TextSize(), 6u);

    list.Insert(u"longer", 0);
    list.Insert(u"", 2);
    EXPECT_EQ(list.Offsets(), (std::vector<uint32_t>{0, 7, 9, 10, 12}));
    EXPECT_EQ(At(list, 2), u"");
    EXPECT_EQ(At(list, 4), u"c");
    // A text of the list itself, which moves as the array grows.
    for (int i = 0; i < 20; i++) list.Insert(list.GetAt(0), 1);
    // The list was longer, a, "", b, c; twenty copies go in at index 1, so indexes 0 to 20 hold
    // "longer" and c moves to 24.
    EXPECT_EQ(At(list, 20), u"longer");
    EXPECT_EQ(At(list, 1), u"longer");
    EXPECT_EQ(At(list, 24), u"c");
}

// Any index at or past the count, including UINT32_MAX, gives null or 0 from every accessor rather
// than touching the arrays.
TEST(StringList, GetAtPastTheCountIsNull) {
    kglStringList list;
    EXPECT_EQ(list.GetAt(0), nullptr);
    list.Insert(u"x", 0);
    EXPECT_EQ(list.GetAt(1), nullptr);
    EXPECT_EQ(list.GetAt(UINT32_MAX), nullptr);
    EXPECT_EQ(list.IsSelected(7), 0);
    EXPECT_EQ(list.SetSelected(7, 1), 0);
    EXPECT_EQ(list.Remove(1), 0);
}

// SetSelected stores the given value and IsSelected returns it (5 here), while GetSelectedCount
// counts entries whose value is nonzero. Removing "two" from one(0), two(4), three(8) shifts the
// later offset down by four.
TEST(StringList, RemoveAndSelectionCounts) {
    Inspected list;
    for (const char16_t* t : {u"one", u"two", u"three"}) list.Insert(t, 99);
    list.SetSelected(0, 2);
    list.SetSelected(0, 5);  // already selected: counted once
    list.SetSelected(2, 1);
    EXPECT_EQ(list.GetSelectedCount(), 2);
    EXPECT_EQ(list.IsSelected(0), 5);
    list.SetSelected(2, 0);
    EXPECT_EQ(list.GetSelectedCount(), 1);

    EXPECT_EQ(list.Remove(1), 1);  // unselected
    EXPECT_EQ(list.GetSelectedCount(), 1);
    EXPECT_EQ(At(list, 1), u"three");
    EXPECT_EQ(list.Offsets(), (std::vector<uint32_t>{0, 4}));
    EXPECT_EQ(list.Remove(0), 1);  // selected
    EXPECT_EQ(list.GetSelectedCount(), 0);
    EXPECT_EQ(list.IsSelected(0), 0);
    EXPECT_EQ(list.Remove(0), 1);
    EXPECT_EQ(list.GetCount(), 0u);
    EXPECT_EQ(list.TextSize(), 0u);
}

// InvertSelection sets the value to 1 for each unselected entry and 0 for each selected one, so
// after two inversions entry 1 reads 1, not its original 3.
TEST(StringList, SelectAllAndInvert) {
    kglStringList list;
    for (const char16_t* t : {u"a", u"b", u"c"}) list.Insert(t, 99);
    list.SetSelected(1, 3);
    list.InvertSelection();
    EXPECT_EQ(list.GetSelectedCount(), 2);
    EXPECT_EQ(list.IsSelected(0), 1);
    EXPECT_EQ(list.IsSelected(1), 0);
    list.InvertSelection();
    EXPECT_EQ(list.GetSelectedCount(), 1);
    EXPECT_EQ(list.IsSelected(1), 1);
    list.SelectAll(1);
    EXPECT_EQ(list.GetSelectedCount(), 3);
    list.SelectAll(0);
    EXPECT_EQ(list.GetSelectedCount(), 0);
    EXPECT_EQ(list.IsSelected(2), 0);
}

// Copy construction and assignment give each list its own texts and marks. Self-assignment keeps
// all three entries, and Clear returns 1 and drops the selection.
TEST(StringList, CopyIsIndependent) {
    kglStringList source;
    source.Insert(u"a", 0);
    source.Insert(u"b", 1);
    source.SetSelected(1, 1);
    kglStringList copy(source);
    copy.Insert(u"z", 0);
    copy.SetSelected(0, 1);
    EXPECT_EQ(source.GetCount(), 2u);
    EXPECT_EQ(At(source, 0), u"a");
    EXPECT_EQ(source.GetSelectedCount(), 1);
    EXPECT_EQ(copy.GetSelectedCount(), 2);
    kglStringList assigned;
    assigned.Insert(u"old", 0);
    assigned = copy;
    EXPECT_EQ(At(assigned, 2), u"b");
    assigned = assigned;
    EXPECT_EQ(assigned.GetCount(), 3u);
    EXPECT_EQ(assigned.Clear(), 1);
    EXPECT_EQ(assigned.GetSelectedCount(), 0);
}

// The pattern requires lowercase hex, a 4 as the version digit and 8, 9, a or b as the variant
// digit. kglUuidToString returns the buffer it was given, each text must parse back to the same
// value, and all 10000 must differ.
TEST(Uuid, NewUuidsAreVersion4TextsThatParseBack) {
    const std::regex form("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    std::set<std::string> seen;
    for (int i = 0; i < 10000; i++) {
        kglGuid guid;
        kglUuidCreate(&guid);
        char16_t text[kglUuidTextSize];
        EXPECT_EQ(kglUuidToString(&guid, text), text);
        std::string narrow = kglString(text).ToUtf8();
        ASSERT_TRUE(std::regex_match(narrow, form)) << narrow;
        kglGuid back;
        EXPECT_EQ(*kglUuidFromString(&back, text), guid);
        seen.insert(narrow);
    }
    EXPECT_EQ(seen.size(), 10000u);

    // With a null argument the text goes into one buffer owned by the library, and the same
    // pointer is returned on each call, so the next call overwrites the previous text.
    char16_t* kept = kglNewUuidString(nullptr);
    EXPECT_EQ(std::u16string(kept).size(), 36u);
    EXPECT_EQ(kglNewUuidString(nullptr), kept) << "the library's own buffer";
}

TEST(Uuid, TextFormAndParsing) {
    // The first field prints as 8 digits, the next two as 4 each, then the first two bytes and the
    // last six bytes. Output is lowercase, and parsing also accepts uppercase.
    kglGuid guid = {0x01234567, 0x89AB, 0x4DEF, {0x8F, 0xED, 0xCB, 0xA9, 0x87, 0x65, 0x43, 0x21}};
    char16_t text[kglUuidTextSize];
    kglUuidToString(&guid, text);
    EXPECT_EQ(std::u16string(text), u"01234567-89ab-4def-8fed-cba987654321");
    kglGuid back;
    EXPECT_EQ(*kglUuidFromString(&back, u"01234567-89AB-4DEF-8FED-CBA987654321"), guid);

    const kglGuid nil = {};
    for (const char16_t* bad :
         {static_cast<const char16_t*>(nullptr), u"", u"01234567-89ab-4def-8fed-cba98765432",
          u"01234567-89ab-4def-8fed-cba9876543210", u"01234567+89ab-4def-8fed-cba987654321",
          u"{01234567-89ab-4def-8fed-cba987654321}", u"0123456g-89ab-4def-8fed-cba987654321"}) {
        // back is preloaded with a real value, so the check shows that each rejected input (null,
        // empty, one digit short or long, a wrong separator, braces, a non-hex digit) resets the
        // result to zeros.
        back = guid;
        EXPECT_EQ(*kglUuidFromString(&back, bad), nil);
    }
}

}  // namespace
