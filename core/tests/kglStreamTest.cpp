// The chunk stream: exact bytes of chunks, numbers and strings, the read limit, the write-back
// window, and damaged or failing files.
#include "core/kglStream.h"
#include "core/tests/kglTestFolder.h"

#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// TearDown restores the window size and the code page, which are set without any stream and so
// would outlast the test.
class kglStreamTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        kglSetStreamWindowSize(4096);
        kglSetStreamCodePage(KGL_CP_UTF8);
    }

    std::u16string FilePath() const { return kglWide(folder / "stream.bin"); }

    // The bytes a writer leaves in a new file; the writer's own checks run inside.
    std::string Written(const std::function<void(kglStream*)>& writer)
    {
        // Written checks that the close answers 1 because some bytes reach the file only at the
        // close, so a failure there would change what is read back.
        kglStream* stream = kglStreamOpen(FilePath().c_str(), KGL_GENERIC_WRITE, KGL_CREATE_ALWAYS, 0,
                                          KGL_FILE_ATTRIBUTE_NORMAL);
        EXPECT_NE(stream, nullptr);
        writer(stream);
        EXPECT_EQ(kglStreamClose(stream), 1);
        return kglTestFolder::Read(folder / "stream.bin");
    }

    // A stream reading the given bytes.
    kglStream* Reading(const std::string& bytes)
    {
        kglTestFolder::Write(folder / "stream.bin", bytes);
        // Opens the file shared for reading, positioned at its start.
        return kglStreamOpen(FilePath().c_str(), KGL_GENERIC_READ, KGL_OPEN_EXISTING, KGL_FILE_SHARE_READ, 0);
    }

    kglTestFolder folder;
};

// A chunk is a four-byte id, then the payload size in four little-endian bytes, then the payload:
// here 8 + 5 puts the end at 13.
TEST_F(kglStreamTest, ChunkBytes)
{
    std::string hello = Written([](kglStream* s) {
        kglChunk chunk(kglChunkId("abcd"));
        EXPECT_EQ(chunk.BeginWrite(s), 1);
        EXPECT_EQ(kglStreamWrite(s, "HELLO", 5), 1);
        EXPECT_EQ(chunk.EndWrite(s), 1);
        EXPECT_EQ(kglStreamTell(s), 13u);
    });
    EXPECT_EQ(kglHex(hello), "61 62 63 64 05 00 00 00 48 45 4C 4C 4F");

    // Worked sizes: the inner payload is the 4-byte int plus a string with a 4-byte count and the
    // 2 UTF-8 bytes of "é", 4 + 4 + 2 = 10; the outer payload is the inner header and payload, 8 +
    // 10 = 18.
    std::string nested = Written([](kglStream* s) {
        kglChunk outer(kglChunkId("OUTR")), inner(kglChunkId("INNR"));
        outer.BeginWrite(s);
        inner.BeginWrite(s);
        kglStreamWriteInt32(s, 7);
        kglStreamWriteString(s, kglString(u"é"), 0, 4);
        EXPECT_EQ(inner.EndWrite(s), 1);
        EXPECT_EQ(outer.EndWrite(s), 1);
        EXPECT_EQ(inner.size, 10u);
        EXPECT_EQ(outer.size, 18u);
    });
    EXPECT_EQ(kglHex(nested), "4F 55 54 52 12 00 00 00 49 4E 4E 52 0A 00 00 00 07 00 00 00 02 00 00 00 C3 A9");

    // A double is stored as its eight little-endian bytes.
    EXPECT_EQ(kglHex(Written([](kglStream* s) { kglStreamWriteDouble(s, 1.0); })), "00 00 00 00 00 00 F0 3F");
    // BeginWrite puts the header down with size 0; without EndWrite that zero stays in the file.
    EXPECT_EQ(kglHex(Written([](kglStream* s) { kglChunk(kglChunkId("e   ")).BeginWrite(s); })),
              "65 20 20 20 00 00 00 00");

    // BeginRead sets a limit at the chunk's end, so after the inner chunk's two fields the stream
    // is at its limit; ending both chunks removes every limit.
    kglStream* s = Reading(nested);
    kglChunk outer, inner;
    ASSERT_EQ(outer.BeginRead(s), 1);
    ASSERT_EQ(inner.BeginRead(s), 1);
    int32_t value = 0;
    kglString text;
    EXPECT_EQ(kglStreamReadInt32(s, &value), 1);
    EXPECT_EQ(kglStreamReadString(s, text, 0, 4), 1);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(text.ToUtf8(), "é");
    EXPECT_EQ(inner.id, kglChunkId("INNR"));
    EXPECT_EQ(kglStreamAtLimit(s), 1);
    inner.EndRead(s);
    outer.EndRead(s);
    EXPECT_EQ(kglStreamGetLimit(s), KGL_STREAM_NO_LIMIT);
    EXPECT_EQ(kglStreamAtEnd(s), 1);
    kglStreamClose(s);
}

// mode and prefix are passed on to the writer and reader as they stand; hex is the exact file and
// result the write's answer.
struct StringCase {
    const char16_t* text; // null: the null form / a null text
    int mode;
    int prefix;
    bool asText; // through kglStreamWriteText
    const char* hex;
    int result;
};

TEST_F(kglStreamTest, StringEncodings)
{
    // Traced from the cases: mode 0 writes the count and the bytes with no terminator, mode 1 adds
    // a zero that the count leaves out, and mode 2 counts it. prefix is the count's width in
    // bytes, and 3 is refused with nothing written. Through kglStreamWriteText, an empty text in
    // mode 2 stores a count of 1 and its zero while a null one stores 0; kglStreamWriteString
    // gives both a count of 0. "é€" is 2 + 3 UTF-8 bytes, so its mode 2 count is 6.
    const StringCase cases[] = {
        {u"abc", 0, 4, false, "03 00 00 00 61 62 63", 1},
        {u"abc", 1, 4, false, "03 00 00 00 61 62 63 00", 1},
        {u"abc", 2, 4, false, "04 00 00 00 61 62 63 00", 1},
        {u"abc", 0, 1, false, "03 61 62 63", 1},
        {u"abc", 0, 2, false, "03 00 61 62 63", 1},
        {u"abc", 0, 3, false, "", 0},
        {u"", 2, 4, false, "00 00 00 00", 1},
        {nullptr, 1, 4, false, "00 00 00 00", 1},
        {u"", 2, 4, true, "01 00 00 00 00", 1},
        {u"", 1, 4, true, "00 00 00 00", 1},
        {nullptr, 2, 4, true, "00 00 00 00", 1},
        {u"é€", 2, 2, false, "06 00 C3 A9 E2 82 AC 00", 1},
        {u"abc", 1, 4, true, "03 00 00 00 61 62 63 00", 1},
    };
    for (const StringCase& c : cases) {
        SCOPED_TRACE(std::string(c.text ? kglUtf16ToUtf8(c.text) : "(null)") + " mode " + std::to_string(c.mode) +
                     " prefix " + std::to_string(c.prefix) + (c.asText ? " text" : ""));
        std::string bytes = Written([&](kglStream* s) {
            int result = c.asText ? kglStreamWriteText(s, c.text, c.mode)
                                  : kglStreamWriteString(s, kglString(c.text), c.mode, c.prefix);
            EXPECT_EQ(result, c.result);
        });
        EXPECT_EQ(kglHex(bytes), c.hex);
        if (!c.result)
            continue;
        kglStream* s = Reading(bytes);
        kglString back(u"old");
        char16_t* text = nullptr;
        // kglStreamReadText is expected to allocate only when the record holds more than its
        // four-byte count; the caller frees the text with delete[].
        EXPECT_EQ(c.asText ? kglStreamReadText(s, &text, c.mode) : kglStreamReadString(s, back, c.mode, c.prefix), 1);
        if (c.asText) {
            bool stored = bytes.size() > 4;
            ASSERT_EQ(text != nullptr, stored);
            if (stored) {
                EXPECT_EQ(std::u16string(text), c.text);
            }
            delete[] text;
        } else {
            // Reading into a kglString that held "old" replaces its contents; a record of the null
            // form reads back as empty.
            EXPECT_EQ(std::u16string(back.View()), std::u16string(c.text ? c.text : u""));
        }
        EXPECT_EQ(kglStreamAtEnd(s), 1);
        kglStreamClose(s);
    }
}

TEST_F(kglStreamTest, NarrowPrefixCutsAtCharacterBoundary)
{
    // 254 'a' and the two bytes of "é" make 256 bytes, one more than a one-byte count can give.
    // The writer keeps only whole characters, so the count is 254 and the file has 255 bytes.
    std::u16string long1(254, u'a');
    long1 += u"é";
    std::string bytes = Written([&](kglStream* s) { kglStreamWriteString(s, kglString(long1.c_str()), 0, 1); });
    ASSERT_EQ(bytes.size(), 255u);
    EXPECT_EQ(uint8_t(bytes[0]), 254);
    kglStream* s = Reading(bytes);
    kglString back;
    EXPECT_EQ(kglStreamReadString(s, back, 0, 1), 1);
    EXPECT_EQ(back.GetLength(), 254u);
    kglStreamClose(s);
}

TEST_F(kglStreamTest, ReadLimitConfinesReadsToTheChunk)
{
    // A chunk whose payload has only 2 bytes.
    kglStream* s = Reading(kglUnhex("61 62 63 64 02 00 00 00 78 79"));
    kglChunk chunk;
    ASSERT_EQ(chunk.BeginRead(s), 1);
    uint32_t value = 0x11223344;
    // A four-byte read against two remaining bytes is expected to answer 1, leave value untouched
    // and put the position at the chunk's end, 8 + 2 = 10.
    EXPECT_EQ(kglStreamRead(s, &value, 4, 1), 1);
    EXPECT_EQ(value, 0x11223344u);
    EXPECT_EQ(kglStreamAtLimit(s), 1);
    EXPECT_EQ(kglStreamTell(s), 10u);
    chunk.EndRead(s);
    kglStreamClose(s);

    // An unknown chunk is skipped by its reader's loop and the known one after it is read.
    std::string bytes = Written([](kglStream* s) {
        // Inside "list" an unknown chunk comes first, then a known one; an int follows outside
        // "list".
        kglChunk outer(kglChunkId("list"));
        outer.BeginWrite(s);
        kglChunk unknown(kglChunkId("zzzz"));
        unknown.BeginWrite(s);
        kglStreamWriteInt32(s, 99);
        kglStreamWriteString(s, kglString(u"skipped"), 0, 4);
        unknown.EndWrite(s);
        kglChunk known(kglChunkId("knwn"));
        known.BeginWrite(s);
        kglStreamWriteInt32(s, 42);
        known.EndWrite(s);
        outer.EndWrite(s);
        kglStreamWriteInt32(s, 5);
    });
    s = Reading(bytes);
    kglChunk outer;
    ASSERT_EQ(outer.BeginRead(s), 1);
    std::vector<uint32_t> ids;
    int32_t known = 0, missing = -1;
    while (!kglStreamAtLimit(s)) {
        kglChunk chunk;
        ASSERT_EQ(chunk.BeginRead(s), 1);
        ids.push_back(chunk.id);
        if (chunk.id == kglChunkId("knwn")) {
            kglStreamReadInt32(s, &known);
            // A trailing field an older writer did not write keeps its default.
            EXPECT_EQ(kglStreamReadInt32(s, &missing), 1);
        }
        // EndRead moves to the chunk's end, which skips whatever of it was not read, here the
        // whole unknown chunk.
        chunk.EndRead(s);
    }
    outer.EndRead(s);
    int32_t after = 0;
    // After the outer chunk ends, the int written after it reads as 5, so the skips left the
    // position exactly at its end.
    kglStreamReadInt32(s, &after);
    kglStreamClose(s);
    EXPECT_EQ(ids, (std::vector<uint32_t>{kglChunkId("zzzz"), kglChunkId("knwn")}));
    EXPECT_EQ(known, 42);
    EXPECT_EQ(missing, -1);
    EXPECT_EQ(after, 5);
}

// The same large chunk written through windows of several sizes, and directly to the file,
// equals a buffer built here byte for byte.
TEST_F(kglStreamTest, WindowWritesExactBytes)
{
    // 100000 four-byte ints make a payload of 400000 bytes.
    const uint32_t size = 400000;
    std::string expected = "bigc" + std::string(reinterpret_cast<const char*>(&size), 4);
    for (int32_t i = 0; i < 100000; ++i)
        expected.append(reinterpret_cast<const char*>(&i), 4);
    // A window of 7 splits many ints across two windows, since 7 is not a multiple of 4; 0 writes
    // with no window.
    for (uint32_t window : {4096u, 0u, 7u, 65536u}) {
        SCOPED_TRACE(window);
        kglSetStreamWindowSize(window);
        std::string bytes = Written([](kglStream* s) {
            kglChunk chunk(kglChunkId("bigc"));
            chunk.BeginWrite(s);
            for (int32_t i = 0; i < 100000; ++i)
                ASSERT_EQ(kglStreamWriteInt32(s, i), 1);
            // The header's window went out long ago: the size goes where those bytes are now.
            EXPECT_EQ(chunk.EndWrite(s), 1);
        });
        ASSERT_EQ(bytes.size(), expected.size());
        EXPECT_TRUE(bytes == expected);

        kglStream* s = Reading(bytes);
        kglChunk chunk;
        ASSERT_EQ(chunk.BeginRead(s), 1);
        std::vector<uint32_t> values(100000);
        // The whole payload reads back and the stream is then exactly at the chunk's limit.
        EXPECT_EQ(kglStreamReadDwords(s, values.data(), 100000), 1);
        EXPECT_EQ(values[99999], 99999u);
        EXPECT_EQ(kglStreamAtLimit(s), 1);
        kglStreamClose(s);
    }
}

TEST_F(kglStreamTest, WindowKeepsExistingBytesAroundAnOverwrite)
{
    std::string original(10000, 'x');
    kglTestFolder::Write(folder / "stream.bin", original);
    kglStream* s = kglStreamOpen(FilePath().c_str(), KGL_GENERIC_WRITE, KGL_OPEN_EXISTING, 0, 0);
    ASSERT_NE(s, nullptr);
    // With the default window of 4096, a write of 4 bytes at 4094 crosses from one window into the
    // next.
    EXPECT_EQ(kglStreamSeek(s, 4094, KGL_FILE_BEGIN), 4094u);
    kglStreamWrite(s, "ABCD", 4);
    EXPECT_EQ(kglStreamSeek(s, -2, KGL_FILE_END), 9998u);
    // Two bytes from the end, the write replaces the last 2 bytes and grows the file from 10000 to
    // 10002.
    kglStreamWrite(s, "EFGH", 4);
    char head[2];
    // Reading from the start moves the window away from the written bytes before the close.
    kglStreamSeek(s, 0, KGL_FILE_BEGIN);
    EXPECT_EQ(kglStreamRead(s, head, 2), 1);
    EXPECT_EQ(kglStreamClose(s), 1);
    original.replace(4094, 4, "ABCD");
    original.replace(9998, 2, "EFGH");
    EXPECT_EQ(kglTestFolder::Read(folder / "stream.bin"), original);
}

// A string encoded straight into the window replaces only its own bytes inside the file and
// extends the file at its end.
TEST_F(kglStreamTest, StringsKeepTheBytesAfterThem)
{
    std::string original(64, 'x');
    kglTestFolder::Write(folder / "stream.bin", original);
    kglStream* s = kglStreamOpen(FilePath().c_str(), KGL_GENERIC_WRITE, KGL_OPEN_EXISTING, 0, 0);
    ASSERT_NE(s, nullptr);
    kglStreamSeek(s, 8, KGL_FILE_BEGIN);
    // Mode 0 with a one-byte count: the count and the 5 UTF-8 bytes of "été" replace bytes 8 to
    // 13, and the 'x' bytes after them must stay.
    EXPECT_EQ(kglStreamWriteString(s, kglString(u"\u00E9t\u00E9"), 0, 1), 1);
    kglStreamSeek(s, 0, KGL_FILE_END);
    // Four characters of three UTF-8 bytes each give a count of 12; with the two-byte count and
    // the mode 1 zero, 15 bytes are appended.
    EXPECT_EQ(kglStreamWriteString(s, kglString(u"\u4E00\u4E01\u4E02\u4E03"), 1, 2), 1);
    EXPECT_EQ(kglStreamClose(s), 1);
    original.replace(8, 6, "\x05\xC3\xA9t\xC3\xA9");
    original += std::string("\x0C\x00\xE4\xB8\x80\xE4\xB8\x81\xE4\xB8\x82\xE4\xB8\x83\x00", 15);
    EXPECT_EQ(kglHex(kglTestFolder::Read(folder / "stream.bin")), kglHex(original));
}

// Texts appended at the end are encoded in one pass: each count, terminator and the bytes after
// them land where a measured write puts them.
TEST_F(kglStreamTest, StringsAppendedBackToBack)
{
    const std::string bytes = Written([](kglStream* s) {
        // Worked bytes: "ab" takes 4 + 2. The four-byte character under mode 2 with a one-byte
        // count takes 1 + 4 + 1, and its count is 5. The unpaired surrogate is written as three
        // bytes, counted as 3 under mode 1, so it takes 2 + 3 + 1. The int adds 4, giving 22 bytes
        // in all.
        EXPECT_EQ(kglStreamWriteString(s, kglString(u"ab"), 0, 4), 1);
        EXPECT_EQ(kglStreamWriteString(s, kglString(u"\U0001F600"), 2, 1), 1);
        EXPECT_EQ(kglStreamWriteString(s, kglString(u"\xD800"), 1, 2), 1);
        EXPECT_EQ(kglStreamWriteInt32(s, 7), 1);
    });
    EXPECT_EQ(kglHex(bytes), kglHex(std::string("\x02\x00\x00\x00" "ab"
                                                 "\x05\xF0\x9F\x98\x80\x00"
                                                 "\x03\x00\xEF\xBF\xBD\x00"
                                                 "\x07\x00\x00\x00",
                                                 22)));
}

TEST_F(kglStreamTest, ShortReadAtTheFileEnd)
{
    kglStream* s = Reading("xyz");
    char buffer[8] = {};
    // The file holds 3 of the 8 bytes asked for: they are copied, the read answers 0, and the
    // stream is at its end.
    EXPECT_EQ(kglStreamRead(s, buffer, 8), 0);
    EXPECT_STREQ(buffer, "xyz");
    EXPECT_EQ(kglStreamAtEnd(s), 1);
    kglStreamClose(s);
}

TEST_F(kglStreamTest, DamagedHeadersEndTheReaderLoop)
{
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The names give the damage: a size larger than the bytes left in the file, a child whose size
    // passes its parent's end, and a file ending inside a header.
    const Case cases[] = {
        {"size past the file end", kglUnhex("61 62 63 64 F0 FF FF FF") + std::string(12, '\0')},
        {"child past its parent", kglUnhex("6F 75 74 72 0C 00 00 00 69 6E 6E 72 40 00 00 00") + std::string(60, '\0')},
        {"header cut by the file end", kglUnhex("61 62 63 64 02 00")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kglStream* s = Reading(c.bytes);
        int chunks = 0;
        bool failed = false;
        // The loop every chunk reader runs, descending into each chunk.
        std::function<void()> readLevel = [&] {
            while (!failed && !kglStreamAtLimit(s)) {
                kglChunk chunk;
                if (!chunk.BeginRead(s)) {
                    failed = true;
                    return;
                }
                // Stops a loop that would otherwise keep reading chunks without ever failing.
                ASSERT_LT(++chunks, 10);
                if (chunk.id == kglChunkId("outr"))
                    readLevel();
                chunk.EndRead(s);
            }
        };
        readLevel();
        EXPECT_TRUE(failed);
        kglStreamClose(s);
    }
}

// Fewer than 8 bytes after a parent's last child are no damage: a newer writer may have added
// a trailing field there. They read as one empty chunk, and the parent's reader goes on.
TEST_F(kglStreamTest, TrailingBytesInAParentReadAsAnEmptyChunk)
{
    for (int trailing = 1; trailing < 8; ++trailing) {
        SCOPED_TRACE(trailing);
        // The parent's size is 8 + trailing: an empty child's header plus the trailing bytes.
        std::string outer = kglUnhex("6F 75 74 72") + std::string(1, char(8 + trailing)) + std::string(3, '\0');
        kglStream* s = Reading(outer + kglUnhex("69 6E 6E 72 00 00 00 00") + std::string(size_t(trailing), 'x') +
                               kglUnhex("07 00 00 00"));
        kglChunk parent;
        ASSERT_EQ(parent.BeginRead(s), 1);
        std::vector<uint32_t> ids;
        while (!kglStreamAtLimit(s)) {
            kglChunk chunk;
            ASSERT_EQ(chunk.BeginRead(s), 1);
            ASSERT_LT(ids.size(), 3u);
            ids.push_back(chunk.id);
            EXPECT_EQ(chunk.size, 0u);
            chunk.EndRead(s);
            // The empty chunk read from the trailing bytes must not carry the position past the
            // parent's end.
            EXPECT_LE(kglStreamTell(s), parent.end);
        }
        parent.EndRead(s);
        int32_t after = 0;
        // The int after the parent still reads as 7, so the trailing bytes did not shift what
        // follows.
        EXPECT_EQ(kglStreamReadInt32(s, &after), 1);
        EXPECT_EQ(after, 7);
        kglStreamClose(s);
        ASSERT_EQ(ids.size(), 2u);
        EXPECT_EQ(ids[0], kglChunkId("innr"));
        // Four trailing bytes or more fill the id; fewer leave the record's cleared id.
        EXPECT_EQ(ids[1], trailing >= 4 ? kglChunkId("xxxx") : 0u);
    }
}

#if !defined(__SANITIZE_ADDRESS__)
// Limits the address space of a death-test child so that a huge allocation would abort it.
void LimitMemory()
{
    // The first field of /proc/self/statm is the process's size in pages. The limit is set to that
    // size plus 256 MiB, so an allocation of several gigabytes driven by a hostile count fails in
    // the child.
    struct rlimit limit = {size_t(1) << 31, size_t(1) << 31};
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0;
    statm >> pages;
    limit.rlim_cur = limit.rlim_max = pages * size_t(sysconf(_SC_PAGESIZE)) + (size_t(256) << 20);
    setrlimit(RLIMIT_AS, &limit);
}
#else
// With AddressSanitizer no address-space limit is set.
void LimitMemory() {}
#endif

TEST_F(kglStreamTest, HostileStringCountsAllocateNothing)
{
    // At top level a count past the file's end fails.
    std::string topLevel = kglUnhex("FF FF FF FF 61 62 63");
    // The reads run in a child process. It exits 0 only if both reads answered 0 and left their
    // outputs null.
    EXPECT_EXIT(
        {
            LimitMemory();
            kglStream* s = Reading(topLevel);
            kglString text;
            char16_t* raw = nullptr;
            int first = kglStreamReadString(s, text, 0, 4);
            kglStreamSeek(s, 0, KGL_FILE_BEGIN);
            int second = kglStreamReadText(s, &raw, 1);
            kglStreamClose(s);
            exit(first == 0 && second == 0 && text.GetBuffer() == nullptr && raw == nullptr ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");

    // Inside a chunk the limit rule applies: nothing is read and the chunk is at its end.
    kglStream* s = Reading(kglUnhex("73 74 72 67 08 00 00 00 FF FF FF 7F 61 62 63 64 6E 65 78 74 00 00 00 00"));
    kglChunk chunk;
    ASSERT_EQ(chunk.BeginRead(s), 1);
    kglString text(u"old");
    // Inside a chunk, a count past the limit is expected to answer 1, empty the text and put the
    // stream at the limit, so EndRead then reaches the next chunk.
    EXPECT_EQ(kglStreamReadString(s, text, 0, 4), 1);
    EXPECT_EQ(text.GetBuffer(), nullptr);
    EXPECT_EQ(kglStreamAtLimit(s), 1);
    chunk.EndRead(s);
    ASSERT_EQ(chunk.BeginRead(s), 1);
    EXPECT_EQ(chunk.id, kglChunkId("next"));
    kglStreamClose(s);
}

// The file sees bytes when a block fills, when the position leaves it and at the close; the
// first failure stays with the stream, every later write and chunk end answers 0, and the close
// reports it whatever came before.
TEST_F(kglStreamTest, FailedWriteBackIsSticky)
{
    // /dev/full accepts opening but refuses every write with a full-device error, which makes each
    // write-back to the file fail.
    if (access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no /dev/full";
    struct Case {
        const char* name;
        std::function<void(kglStream*)> writes;
    };
    const std::string piece(4096, 'x');
    // At most 1000 pieces of 4096 bytes are tried; a full block must be written back, and refused,
    // before that.
    auto writeUntilRefused = [&](kglStream* s) {
        int written = 0;
        while (written < 1000 && kglStreamWrite(s, piece.data(), 4096))
            ++written;
        EXPECT_LT(written, 1000);
    };
    const Case cases[] = {
        {"bytes only the close writes", [](kglStream* s) { EXPECT_EQ(kglStreamWriteInt32(s, 1), 1); }},
        {"a chunk ended inside its window",
         [](kglStream* s) {
             kglChunk chunk(kglChunkId("full"));
             EXPECT_EQ(chunk.BeginWrite(s), 1);
             EXPECT_EQ(chunk.EndWrite(s), 1);
         }},
        {"a block that fills",
         [&](kglStream* s) {
             kglChunk chunk(kglChunkId("full"));
             chunk.BeginWrite(s);
             writeUntilRefused(s);
             // Once a write-back has failed, every later write, whatever its kind, answers 0.
             EXPECT_EQ(kglStreamWriteInt32(s, 1), 0);
             EXPECT_EQ(kglStreamWriteDouble(s, 1), 0);
             EXPECT_EQ(kglStreamWriteString(s, kglString(u"abc"), 0, 4), 0);
             EXPECT_EQ(chunk.EndWrite(s), 0);
         }},
        {"a seek away from a written block",
         [](kglStream* s) {
             EXPECT_EQ(kglStreamWriteInt32(s, 1), 1);
             // Seeking 5 MiB away makes the written block go back to the file, which fails, so the
             // next write answers 0.
             kglStreamSeek(s, 5 << 20, KGL_FILE_BEGIN);
             EXPECT_EQ(kglStreamWriteInt32(s, 1), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kglStream* s = kglStreamOpen(u"/dev/full", KGL_GENERIC_WRITE, KGL_OPEN_EXISTING, 0, 0);
        ASSERT_NE(s, nullptr);
        c.writes(s);
        // Every case must see the close answer 0, including those whose writes all answered 1.
        EXPECT_EQ(kglStreamClose(s), 0);
    }
}

TEST_F(kglStreamTest, NothingPassesFourGigabytes)
{
    kglTestFolder::Write(folder / "stream.bin", "abc");
    kglStream* s = kglStreamOpen(FilePath().c_str(), KGL_GENERIC_WRITE, KGL_OPEN_EXISTING, 0, 0);
    ASSERT_NE(s, nullptr);
    // The int32 argument is taken as an unsigned offset from the start, so 0xFFFFFFF0 is reached.
    EXPECT_EQ(kglStreamSeek(s, int32_t(0xFFFFFFF0u), KGL_FILE_BEGIN), 0xFFFFFFF0u);
    // 0x20 more would pass 4 GiB, so the seek answers 0xFFFFFFFF and the position stays where it
    // was.
    EXPECT_EQ(kglStreamSeek(s, 0x20, KGL_FILE_CURRENT), 0xFFFFFFFFu);
    EXPECT_EQ(kglStreamTell(s), 0xFFFFFFF0u);
    // 0xFFFFFFF0 + 16 is exactly 4 GiB, one past the largest position, so the write is refused.
    EXPECT_EQ(kglStreamWrite(s, "0123456789abcdef", 16), 0);
    // An offset of -4 from the start is read as the unsigned 0xFFFFFFFC.
    EXPECT_EQ(kglStreamSeek(s, -4, KGL_FILE_BEGIN), 0xFFFFFFFCu);
    kglStreamSeek(s, 0, KGL_FILE_BEGIN);
    // Seeks before the start, 4 bytes back from the end of a 3-byte file, and with an unknown
    // origin all answer 0xFFFFFFFF and leave the position at 0.
    EXPECT_EQ(kglStreamSeek(s, -1, KGL_FILE_CURRENT), 0xFFFFFFFFu);
    EXPECT_EQ(kglStreamSeek(s, -4, KGL_FILE_END), 0xFFFFFFFFu);
    EXPECT_EQ(kglStreamSeek(s, 7, 9), 0xFFFFFFFFu);
    EXPECT_EQ(kglStreamTell(s), 0u);
    // A limit can be set at 0xFFFFFFF0 and read back unchanged.
    kglStreamSetLimit(s, 0xFFFFFFF0u, 0);
    EXPECT_EQ(kglStreamGetLimit(s), 0xFFFFFFF0u);
    kglStreamClose(s);
    // The refused write and the seeks past the end left the file as it was.
    EXPECT_EQ(kglTestFolder::Read(folder / "stream.bin"), "abc");
}

TEST_F(kglStreamTest, AnsiCodePageDecodesOldStrings)
{
    std::string bytes = kglUnhex("02 00 00 00 E9 80");
    // The two stored bytes decode under the ANSI code page as the two characters expected below.
    kglSetStreamCodePage(KGL_CP_ANSI);
    kglStream* s = Reading(bytes);
    kglString text;
    EXPECT_EQ(kglStreamReadString(s, text, 0, 4), 1);
    EXPECT_EQ(std::u16string(text.View()), u"é€");
    kglStreamClose(s);
    kglSetStreamCodePage(KGL_CP_UTF8);
    s = Reading(bytes);
    kglStreamReadString(s, text, 0, 4);
    // The same bytes are not valid UTF-8 and decode to a single U+FFFD.
    EXPECT_EQ(std::u16string(text.View()), u"\uFFFD");
    kglStreamClose(s);
}

TEST_F(kglStreamTest, OpenSemantics)
{
    kglTestFolder::Write(folder / "ro.bin", "old");
    // Create-always on a file made read-only still opens it and replaces its contents.
    chmod((folder / "ro.bin").c_str(), 0444);
    std::u16string readOnly = kglWide(folder / "ro.bin");
    kglStream* s = kglStreamOpen(readOnly.c_str(), KGL_GENERIC_WRITE, KGL_CREATE_ALWAYS, 0, 0);
    ASSERT_NE(s, nullptr);
    kglStreamWrite(s, "new", 3);
    EXPECT_EQ(kglStreamClose(s), 1);
    EXPECT_EQ(kglTestFolder::Read(folder / "ro.bin"), "new");

    std::u16string missing = kglWide(folder / "missing.bin");
    // Opening fails for a missing file to be opened, create-new on an existing file, a folder, and
    // a null path.
    EXPECT_EQ(kglStreamOpen(missing.c_str(), KGL_GENERIC_READ, KGL_OPEN_EXISTING, 0, 0), nullptr);
    EXPECT_EQ(kglStreamOpen(readOnly.c_str(), KGL_GENERIC_WRITE, KGL_CREATE_NEW, 0, 0), nullptr);
    EXPECT_EQ(kglStreamOpen(kglWide(folder.Path()).c_str(), KGL_GENERIC_READ, KGL_OPEN_EXISTING, 0, 0), nullptr);
    EXPECT_EQ(kglStreamOpen(nullptr, KGL_GENERIC_READ, KGL_OPEN_EXISTING, 0, 0), nullptr);
    // A null stream counts as at its limit, so reader loops end at once, and its close answers 0.
    EXPECT_EQ(kglStreamAtLimit(nullptr), 1);
    EXPECT_EQ(kglStreamClose(nullptr), 0);
}

} // namespace
