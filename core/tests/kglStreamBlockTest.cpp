// The window's way to the file through the block below it: any mix of seeks, writes, reads and
// chunk ends gives the bytes a plain model of the file gives, and a chunk's end patches its size
// wherever the header lies without moving the window.
#include "core/kglStream.h"
#include "core/tests/kglTestFolder.h"

#include <gtest/gtest.h>

#include <random>

namespace {

class kglStreamBlockTest : public ::testing::Test {
protected:
    void TearDown() override { kglSetStreamWindowSize(4096); }

    kglStream* Open(uint32_t disposition)
    {
        return kglStreamOpen(kglWide(folder / "block.bin").c_str(), KGL_GENERIC_WRITE, disposition, 0, 0);
    }

    kglTestFolder folder;
};

// The file as plain bytes: what every operation of the stream must amount to.
struct FileModel {
    std::string bytes;
    uint32_t position = 0;

    void Write(const std::string& data)
    {
        if (bytes.size() < position + data.size())
            bytes.resize(position + data.size(), '\0');
        bytes.replace(position, data.size(), data);
        position += uint32_t(data.size());
    }
    // What a read delivers: nothing past the end.
    std::string Read(uint32_t count)
    {
        uint32_t cut = position < bytes.size() ? std::min<uint32_t>(count, uint32_t(bytes.size()) - position) : 0;
        std::string got = bytes.substr(position, cut);
        position += cut;
        return got;
    }
};

TEST_F(kglStreamBlockTest, AnyMixOfOperationsGivesThePlainFileBytes)
{
    for (uint32_t window : {4096u, 16u, 5000u, 0u}) {
        SCOPED_TRACE(window);
        kglSetStreamWindowSize(window);
        std::mt19937 random(window + 1);
        auto below = [&](uint32_t n) { return uint32_t(random() % n); };
        std::string pool(4000000, '\0');
        for (char& c : pool)
            c = char('a' + below(26));
        auto data = [&](uint32_t n) { return pool.substr(below(uint32_t(pool.size()) - n), n); };
        FileModel model;
        model.bytes = data(1300000);
        kglTestFolder::Write(folder / "block.bin", model.bytes);
        kglStream* s = Open(KGL_OPEN_EXISTING);
        ASSERT_NE(s, nullptr);
        for (int step = 0; step < 300; ++step) {
            switch (below(4)) {
            case 0:
                model.position = below(uint32_t(model.bytes.size()) + 20000);
                ASSERT_EQ(kglStreamSeek(s, int32_t(model.position), KGL_FILE_BEGIN), model.position);
                break;
            case 1: {
                std::string d = data(1 + below(below(2) ? 40 : 100000));
                ASSERT_EQ(kglStreamWrite(s, d.data(), uint32_t(d.size())), 1);
                model.Write(d);
                break;
            }
            case 2: {
                uint32_t count = 1 + below(below(2) ? 40 : 100000);
                std::string expected = model.Read(count);
                std::string got(count, '\0');
                ASSERT_EQ(kglStreamRead(s, got.data(), count), expected.size() == count ? 1 : 0);
                ASSERT_EQ(got.substr(0, expected.size()), expected);
                break;
            }
            default: {
                // A chunk whose payload may pass windows and blocks.
                kglChunk chunk(kglChunkId("rand"));
                uint32_t start = model.position;
                ASSERT_EQ(chunk.BeginWrite(s), 1);
                std::string payload = data(below(2) ? below(100) : below(2200000));
                ASSERT_EQ(kglStreamWrite(s, payload.data(), uint32_t(payload.size())), 1);
                ASSERT_EQ(chunk.EndWrite(s), 1);
                uint32_t size = uint32_t(payload.size());
                model.Write("rand" + std::string(reinterpret_cast<const char*>(&size), 4) + payload);
                ASSERT_EQ(kglStreamTell(s), start + 8 + size);
                break;
            }
            }
            ASSERT_EQ(kglStreamTell(s), model.position);
        }
        EXPECT_EQ(kglStreamClose(s), 1);
        std::string file = kglTestFolder::Read(folder / "block.bin");
        ASSERT_EQ(file.size(), model.bytes.size());
        EXPECT_TRUE(file == model.bytes);
    }
}

// Wherever a chunk's header lies relative to the position, its end writes the size there and
// leaves position and window as they were.
TEST_F(kglStreamBlockTest, EndWriteLeavesTheWindowWhereItIs)
{
    const struct {
        const char* where;
        uint32_t headerAt;
        uint32_t payload;
    } cases[] = {
        {"the same window", 100, 50},
        {"an earlier window of the block", 100, 20000},
        {"the size field across the window's start", 4091, 300},
        {"the size field across two earlier windows", 4090, 9000},
        {"a block already written", 100, 3000000},
        {"the size field across two blocks", (1u << 20) - 6, 1500000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        kglStream* s = Open(KGL_CREATE_ALWAYS);
        ASSERT_NE(s, nullptr);
        std::string before(c.headerAt, 'b'), payload(c.payload, 'p');
        kglStreamWrite(s, before.data(), c.headerAt);
        kglChunk chunk(kglChunkId("wher"));
        ASSERT_EQ(chunk.BeginWrite(s), 1);
        kglStreamWrite(s, payload.data(), c.payload);
        kglStreamWriteInt32(s, 7);
        kglStreamSeek(s, -4, KGL_FILE_CURRENT);
        const kglStreamCache& cache = s->cache;
        uint32_t windowStart = cache.windowStart, position = cache.position;
        ASSERT_FALSE(cache.reload);
        EXPECT_EQ(chunk.EndWrite(s), 1);
        EXPECT_EQ(chunk.size, c.payload);
        EXPECT_EQ(cache.windowStart, windowStart);
        EXPECT_EQ(cache.position, position);
        EXPECT_FALSE(cache.reload);
        EXPECT_EQ(kglStreamClose(s), 1);
        uint32_t size = c.payload;
        std::string expected = before + "wher" + std::string(reinterpret_cast<const char*>(&size), 4) + payload +
                               std::string("\x07\0\0\0", 4);
        std::string file = kglTestFolder::Read(folder / "block.bin");
        ASSERT_EQ(file.size(), expected.size());
        EXPECT_TRUE(file == expected);
    }
}

// Bytes a write skips past the end read as zeros, in the loaded window and in windows before it,
// even where the block under them held another file's bytes (a closed stream hands its block to
// the next).
TEST_F(kglStreamBlockTest, BytesSkippedPastTheEndAreZeros)
{
    const struct {
        const char* how;
        bool number;  // the skipping write is a single number, else a run of bytes
        uint32_t skip;
    } cases[] = {
        {"a number in the same window", true, 700},
        {"bytes in the same window", false, 700},
        {"a number windows further on", true, 20000},
        {"bytes windows further on", false, 20000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        kglStream* earlier = Open(KGL_CREATE_ALWAYS);
        std::string other(3000000, 'o');
        kglStreamWrite(earlier, other.data(), uint32_t(other.size()));
        ASSERT_EQ(kglStreamClose(earlier), 1);
        kglStream* s = Open(KGL_CREATE_ALWAYS);
        ASSERT_NE(s, nullptr);
        kglStreamWrite(s, "head", 4);
        ASSERT_EQ(kglStreamSeek(s, int32_t(c.skip), KGL_FILE_CURRENT), 4 + c.skip);
        ASSERT_EQ(c.number ? kglStreamWriteInt32(s, 0x64616574) : kglStreamWrite(s, "tead", 4), 1);
        std::string expected = "head" + std::string(c.skip, '\0') + "tead";
        std::string got(expected.size(), 'x');
        ASSERT_EQ(kglStreamSeek(s, 0, KGL_FILE_BEGIN), 0u);
        ASSERT_EQ(kglStreamRead(s, got.data(), uint32_t(got.size())), 1);
        EXPECT_TRUE(got == expected);
        EXPECT_EQ(kglStreamClose(s), 1);
        EXPECT_TRUE(kglTestFolder::Read(folder / "block.bin") == expected);
    }
}

} // namespace
