// Settings files: the profile-function semantics on one fixed file text, minimal edits, the
// encodings a file may have, and writers racing on one file.
#include "core/kglSettings.h"
#include "core/tests/kglTestFolder.h"

#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace {

// One file text for every read case: a comment line, spaces around '=' and after a quoted value,
// single quotes, an empty value, digits followed by letters, a signed hex number, a line ended by
// LF alone, a blank line, and a section with no keys at the end.
const std::string kFixed = "; comment line\r\n"
                           "[General]\r\n"
                           "Name = \"My Model\" \r\n"
                           "Quoted='x'\r\n"
                           "Empty=\r\n"
                           "Count=12abc\r\n"
                           "Hex=-0x10\r\n"
                           "Word=abc\n"
                           "\r\n"
                           "[Paths]\r\n"
                           "Models=/m/\r\n"
                           "[EMPTY]\r\n";

// A list or value as text, zeros shown as '|'.
std::string Shown(const char16_t* buffer, size_t count)
{
    // The text is converted whole, zeros included, and each zero is then shown as '|', so a
    // zero-separated list ending in two zeros compares as an ordinary string.
    std::string out = kglUtf16ToUtf8(std::u16string_view(buffer, count));
    for (char& c : out)
        if (c == 0)
            c = '|';
    return out;
}

class kglSettingsTest : public ::testing::Test {
protected:
    // Each test starts from kFixed in a new file of its own folder.
    void SetUp() override { kglTestFolder::Write(Path(), kFixed); }
    std::string Path() const { return folder / "s.ini"; }
    std::u16string File() const { return kglWide(Path()); }

    // The buffer after a read, up to size units, and the result.
    std::pair<std::string, uint32_t> Get(const char16_t* section, const char16_t* key, uint32_t size = 64,
                                         const char16_t* fallback = u"dflt")
    {
        // The buffer is prefilled with '#' so the scan below can find the first unit the call left
        // alone; what comes before it is what the call wrote.
        std::vector<char16_t> buffer(size, u'#');
        uint32_t n = kglGetPrivateProfileString(section, key, fallback, buffer.data(), size, File().c_str());
        size_t shown = 0;
        while (shown < size && buffer[shown] != u'#')
            ++shown;
        return {Shown(buffer.data(), shown), n};
    }

    kglTestFolder folder;
};

// Expectations, traced from the cases: section and key names match in any case. A listing that
// overflows is cut and still ends in two zeros; for example, size 10 gives "General" and two zeros
// and answers 8, size minus 2. A value that overflows is cut and ends in one zero, answering size
// minus 1: "My " for size 4. Quotes and the spaces around a value are stripped. A key is found
// only in its own section. An empty section, a missing section or a missing key gives the default.
TEST_F(kglSettingsTest, ReadsLikeTheProfileFunctions)
{
    struct Case {
        const char16_t* section;
        const char16_t* key;
        uint32_t size;
        const char* shown;
        uint32_t result;
    };
    const Case cases[] = {
        {nullptr, nullptr, 64, "General|Paths|EMPTY||", 20},
        {nullptr, nullptr, 10, "General|||", 8},
        {nullptr, nullptr, 12, "General|Pa||", 10},
        {u"general", nullptr, 64, "Name|Quoted|Empty|Count|Hex|Word||", 33},
        {u"EMPTY", nullptr, 64, "dflt|", 4},
        {u"missing", nullptr, 64, "dflt|", 4},
        {u"GENERAL", u"name", 64, "My Model|", 8},
        {u"General", u"Name", 4, "My |", 3},
        {u"General", u"Quoted", 64, "x|", 1},
        {u"General", u"Empty", 64, "|", 0},
        {u"General", u"Word", 64, "abc|", 3},
        {u"General", u"Models", 64, "dflt|", 4},
        {u"Nowhere", u"Name", 64, "dflt|", 4},
        {u"Paths", u"Models", 64, "/m/|", 3},
        {u"Paths", u"Models", 1, "|", 0},
    };
    for (const Case& c : cases) {
        // Every read passes "dflt  ". The cases expect "dflt" with answer 4, so the trailing
        // spaces of a default are dropped.
        auto [shown, result] = Get(c.section, c.key, c.size, u"dflt  ");
        EXPECT_EQ(shown, c.shown) << kglUtf16ToUtf8(c.section ? c.section : u"(null)") << " "
                                  << kglUtf16ToUtf8(c.key ? c.key : u"(null)") << " size " << c.size;
        EXPECT_EQ(result, c.result) << shown;
    }
    // The same key read with a different default still gives the file's value.
    auto [missingFile, n] = Get(u"General", u"Name", 64, u"d");
    EXPECT_EQ(missingFile, "My Model|");
    std::u16string absent = kglWide(folder / "absent.ini");
    char16_t buffer[8];
    // For a file that does not exist, the default is copied with its terminator and its length, 3,
    // is the answer.
    EXPECT_EQ(kglGetPrivateProfileString(u"S", u"K", u"def", buffer, 8, absent.c_str()), 3u);
    EXPECT_EQ(std::u16string(buffer), u"def");
}

// Listing sections and keys of files of one, two and three names into buffers of every size from
// 0 to two past the whole list, each buffer exactly as large as it claims (a sanitized run sees
// any write past it). The expected buffers and answers are those Wine's GetPrivateProfileStringW
// gives on the same files (UI/tests/profile_listing_test.cpp compares the two under Wine); '#'
// marks a character left alone.
TEST_F(kglSettingsTest, ListsAsTheWindowsProfileFunctionsForEveryBufferSize)
{
    // shown[n] and answers[n] are the buffer contents and the answer for a buffer of n units.
    struct Case {
        const char* text;
        const char16_t* section;
        std::vector<std::string> shown; // by buffer size
        std::vector<uint32_t> answers;
    };
    // Traced on "[ab]" "[c]": size 3 holds "a" and two zeros and answers 1; size 5 has no room for
    // "c" and its two zeros, so the list ends after "ab" with a third zero, answering 3; size 6
    // holds the whole list and answers 4; larger buffers keep their extra '#'. Sizes 0 to 2 answer
    // 0. In the key listings, a buffer of 2 holds the default's first unit and answers 1.
    const Case cases[] = {
        {"[ab]\r\n", nullptr,
         {"", "|", "||", "a||", "ab||", "ab||#", "ab||##"},
         {0, 0, 0, 1, 2, 3, 3}},
        {"[ab]\r\n[c]\r\n", nullptr,
         {"", "|", "||", "a||", "ab||", "ab|||", "ab|c||", "ab|c||#", "ab|c||##"},
         {0, 0, 0, 1, 2, 3, 4, 5, 5}},
        {"[ab]\r\n[c]\r\n[def]\r\n", nullptr,
         {"", "|", "||", "a||", "ab||", "ab|||", "ab|c||", "ab|c|||", "ab|c|d||", "ab|c|de||", "ab|c|def||", "ab|c|def||#", "ab|c|def||##"},
         {0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 9}},
        {"[s]\r\nab=1\r\n", u"s",
         {"", "|", "d|", "a||", "ab||", "ab||#", "ab||##"},
         {0, 0, 1, 1, 2, 3, 3}},
        {"[s]\r\nab=1\r\nc=2\r\n", u"s",
         {"", "|", "d|", "a||", "ab||", "ab||#", "ab|c||", "ab|c||#", "ab|c||##"},
         {0, 0, 1, 1, 2, 3, 4, 5, 5}},
        {"[s]\r\nab=1\r\nc=2\r\ndef=3\r\n", u"s",
         {"", "|", "d|", "a||", "ab||", "ab||#", "ab|c||", "ab|c||#", "ab|c|d||", "ab|c|de||", "ab|c|def||", "ab|c|def||#", "ab|c|def||##"},
         {0, 0, 1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 9}},
    };
    for (const Case& c : cases) {
        kglTestFolder::Write(Path(), c.text);
        for (uint32_t size = 0; size < c.shown.size(); size++) {
            // A buffer of size 0 is null, so any write into it would fault rather than pass
            // unnoticed.
            std::unique_ptr<char16_t[]> buffer(size ? new char16_t[size] : nullptr);
            std::fill_n(buffer.get(), size, u'#');
            uint32_t answer = kglGetPrivateProfileString(c.section, nullptr, u"dflt", buffer.get(), size, File().c_str());
            EXPECT_EQ(Shown(buffer.get(), size), c.shown[size]) << c.text << " into " << size;
            EXPECT_EQ(answer, c.answers[size]) << c.text << " into " << size;
        }
    }
}

TEST_F(kglSettingsTest, Integers)
{
    // A value's leading number is taken ("12abc" gives 12, "-0x10" gives -16). Text without digits
    // gives 0, while an empty value gives the default, as a missing key does.
    const std::tuple<const char16_t*, int32_t> cases[] = {
        {u"Hex", -16}, {u"Count", 12}, {u"Word", 0}, {u"Empty", 55}, {u"Missing", 55}, {u"Quoted", 0},
    };
    for (auto [key, expected] : cases)
        EXPECT_EQ(kglGetPrivateProfileInt(u"General", key, 55, File().c_str()), expected) << kglUtf16ToUtf8(key);
    kglWritePrivateProfileString(u"N", u"big", u"4294967295", File().c_str());
    kglWritePrivateProfileString(u"N", u"plus", u"+0X1f", File().c_str());
    // 4294967295 does not fit in int32 and reads back as -1.
    EXPECT_EQ(kglGetPrivateProfileInt(u"N", u"big", 0, File().c_str()), -1);
    // A plus sign and an upper-case "0X" are accepted: "+0X1f" gives 31.
    EXPECT_EQ(kglGetPrivateProfileInt(u"N", u"plus", 0, File().c_str()), 31);
}

TEST_F(kglSettingsTest, EditsKeepEveryOtherLine)
{
    std::u16string path = File();
    const char16_t* file = path.c_str();
    // Matching ignores case, and the existing line keeps its own spelling, "Count", as the
    // expected file shows.
    EXPECT_EQ(kglWritePrivateProfileString(u"general", u"COUNT", u"13", file), 1);
    // A new key goes after the section's last key and before the blank line that follows it.
    EXPECT_EQ(kglWritePrivateProfileString(u"General", u"Added", u"1", file), 1);
    // A section not in the file is appended at its end with the key.
    EXPECT_EQ(kglWritePrivateProfileString(u"New", u"k", u"v", file), 1);
    // A null value deletes the key's line.
    EXPECT_EQ(kglWritePrivateProfileString(u"General", u"Quoted", nullptr, file), 1);
    // A null key deletes the section header and all its lines.
    EXPECT_EQ(kglWritePrivateProfileString(u"paths", nullptr, nullptr, file), 1);
    // Deleting a section or a key that is not there still answers 1 and changes nothing.
    EXPECT_EQ(kglWritePrivateProfileString(u"Nowhere", nullptr, nullptr, file), 1);
    EXPECT_EQ(kglWritePrivateProfileString(u"General", u"Nothing", nullptr, file), 1);
    // Only a null section is refused.
    EXPECT_EQ(kglWritePrivateProfileString(nullptr, u"k", u"v", file), 0);
    // Every line not edited keeps its bytes, including the comment and the line ended by LF alone.
    EXPECT_EQ(kglTestFolder::Read(Path()), "; comment line\r\n"
                                           "[General]\r\n"
                                           "Name = \"My Model\" \r\n"
                                           "Empty=\r\n"
                                           "Count=13\r\n"
                                           "Hex=-0x10\r\n"
                                           "Word=abc\n"
                                           "Added=1\r\n"
                                           "\r\n"
                                           "[EMPTY]\r\n"
                                           "[New]\r\n"
                                           "k=v\r\n");
    EXPECT_EQ(Get(u"New", u"k").first, "v|");
}

TEST_F(kglSettingsTest, NewFilesAndUnendedLastLines)
{
    std::u16string fresh = kglWide(folder / "fresh.ini");
    // Writing to a file that does not exist creates it, holding just the section and the key, with
    // CRLF line ends.
    EXPECT_EQ(kglWritePrivateProfileString(u"Directories", u"Images", u"/data/img/", fresh.c_str()), 1);
    EXPECT_EQ(kglTestFolder::Read(folder / "fresh.ini"), "[Directories]\r\nImages=/data/img/\r\n");

    kglTestFolder::Write(Path(), "[a]\nx=1");
    kglWritePrivateProfileString(u"a", u"y", u"2", File().c_str());
    // The last line had no line end, so one is added before the new key is put after it.
    EXPECT_EQ(kglTestFolder::Read(Path()), "[a]\nx=1\r\ny=2\r\n");

    std::u16string nowhere = kglWide(folder / "no/such/folder.ini");
    // A file in a folder that does not exist cannot be written, so the answer is 0.
    EXPECT_EQ(kglWritePrivateProfileString(u"a", u"b", u"c", nowhere.c_str()), 0);
}

TEST_F(kglSettingsTest, EncodingsAreKept)
{
    struct Case {
        const char* name;
        std::string before;
        std::string after;
        const char* value;
    };
    // Each file is expected back in the encoding its case name gives, with any mark kept, and the
    // new value "€" is written in that encoding.
    const Case cases[] = {
        {"UTF-8 with its mark", "\xEF\xBB\xBF[S]\r\nk=\xC3\xA9\r\n", "\xEF\xBB\xBF[S]\r\nk=\xC3\xA9\r\nn=\xE2\x82\xAC\r\n",
         "é"},
        {"Windows-1252", "[S]\r\nk=\xE9\r\n", "[S]\r\nk=\xE9\r\nn=\x80\r\n", "é"},
        {"UTF-16 with its mark", std::string("\xFF\xFE[\0S\0]\0\r\0\n\0k\0=\0\xE9\0\r\0\n\0", 22),
         std::string("\xFF\xFE[\0S\0]\0\r\0\n\0k\0=\0\xE9\0\r\0\n\0n\0=\0\xAC\x20\r\0\n\0", 32), "é"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kglTestFolder::Write(Path(), c.before);
        // The existing value must decode as "é" in all three encodings before the write.
        EXPECT_EQ(Get(u"S", u"k").first, std::string(c.value) + "|");
        EXPECT_EQ(kglWritePrivateProfileString(u"S", u"n", u"€", File().c_str()), 1);
        EXPECT_EQ(kglTestFolder::Read(Path()), c.after);
        EXPECT_EQ(Get(u"S", u"n").first, "€|");
    }
}

// Files whose last bytes a plain edit would misread: half a UTF-16 character, a last line ended by
// a carriage return alone, and an 8-bit file that an edit leaves with UTF-8 bytes only. Every
// write that answers 1 reads back, and rewriting a key keeps one section.
TEST_F(kglSettingsTest, WritesReadBackWhateverTheFileEndsWith)
{
    struct Case {
        const char* name;
        std::string before;
        const char16_t* section;
        const char* keptKey; // a key of the file that keeps its value, or null
        const char* keptValue;
    };
    // keptKey names a key whose value must survive the three writes; null means the file has none
    // to check.
    const Case cases[] = {
        {"UTF-16 with an odd last byte", std::string("\xFF\xFE\x41", 3), u"S", nullptr, nullptr},
        {"UTF-16 key, then half a character", std::string("\xFF\xFE[\0S\0]\0\r\0\n\0a\0=\0\x31\0\x0A", 19), u"S", "a", "1"},
        {"a lone carriage return at the end", "[S]\r\na=1\r", u"S", "a", "1"},
        {"8-bit text an edit turns into UTF-8", "[\xEF\xBF\xBDS]\r\nk=\xC1\r\n", u"\u00EF\u00BF\u00BDS", nullptr,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kglTestFolder::Write(Path(), c.before);
        for (const char16_t* value : {u"v", u"w", u"x"}) {
            // Each of three writes to the same key must succeed and read back at once.
            ASSERT_EQ(kglWritePrivateProfileString(c.section, u"k", value, File().c_str()), 1);
            EXPECT_EQ(Get(c.section, u"k").first, kglUtf16ToUtf8(value) + "|");
        }
        std::vector<char16_t> sections(64);
        // One section name of length n lists as n plus one units, so this proves the rewrites
        // never added a second copy of the section.
        EXPECT_EQ(kglGetPrivateProfileString(nullptr, nullptr, u"", sections.data(), 64, File().c_str()),
                  std::u16string_view(c.section).size() + 1);
        if (c.keptKey)
            EXPECT_EQ(Get(c.section, kglWide(c.keptKey).c_str()).first, std::string(c.keptValue) + "|");
    }
    // The mark and one section of three writes, in whole characters.
    kglTestFolder::Write(Path(), std::string("\xFF\xFE\x41", 3));
    for (const char16_t* value : {u"v", u"w", u"v"})
        kglWritePrivateProfileString(u"S", u"k", value, File().c_str());
    // After the three writes the file holds the mark, the section and one key line with the last
    // value, all in whole UTF-16 characters; the stray byte after the mark does not survive.
    EXPECT_EQ(kglTestFolder::Read(Path()), std::string("\xFF\xFE[\0S\0]\0\r\0\n\0k\0=\0v\0\r\0\n\0", 22));
}

TEST_F(kglSettingsTest, WritersOnOneFileLoseNothing)
{
    // Each thread writes 100 keys of its own to one section, so the two writers edit the same file
    // at the same time.
    auto writer = [this](char tag) {
        std::u16string file = File();
        for (int i = 0; i < 100; ++i) {
            std::u16string key = kglWide(std::string(1, tag) + std::to_string(i));
            kglWritePrivateProfileString(u"Directory", key.c_str(), u"1", file.c_str());
        }
    };
    std::thread a(writer, 'a'), b(writer, 'b');
    a.join();
    b.join();
    // 4096 units hold the whole list: 200 keys of at most four characters, each followed by a
    // zero, need under 1000.
    std::vector<char16_t> keys(4096);
    kglGetPrivateProfileString(u"Directory", nullptr, u"", keys.data(), 4096, File().c_str());
    int count = 0;
    // The walk moves past each name and its zero and stops at the empty name that ends the list.
    for (const char16_t* p = keys.data(); *p; p += kglWcsLen(p) + 1)
        ++count;
    // Both writers' 100 keys must all be present, so neither edit was overwritten by the other.
    EXPECT_EQ(count, 200);
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        ++files;
    // Only s.ini may remain in the folder after the writes.
    EXPECT_EQ(files, 1);
}

} // namespace
