// The rollback store: block chains, keys, states and their printed refusals.
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "kgl_ps/kglpsDelta.h"

namespace {

class DeltaStore : public ::testing::Test {
protected:
    // Each test starts from a freshly initialised store, which is why the first key handed out is
    // 1 and the capacity starts at 10. SetUp asserts that init with 1 returns 1, and TearDown
    // terminates the store with 2, so no delta outlives its test.
    void SetUp() override { ASSERT_EQ(FRU__delta_init(1), 1); }
    void TearDown() override { FRU__delta_init(2); }

    // Runs fn and returns everything it printed to standard output, so a test can compare a
    // refusal's message line exactly.
    template <class Fn>
    static std::string Printed(Fn fn)
    {
        ::testing::internal::CaptureStdout();
        fn();
        // The store prints through C stdio, so its buffer is flushed before the capture ends;
        // unflushed text would be missing from the returned string.
        fflush(stdout);
        return ::testing::internal::GetCapturedStdout();
    }
};

TEST_F(DeltaStore, ThreeThousandBytesMakeThreeBlocksAndReadBackInPieces)
{
    std::vector<char> bytes(3000);
    // Each byte holds its position's low bits, so a piece read back into the wrong place shows up
    // in the comparison.
    std::iota(bytes.begin(), bytes.end(), char(0));
    int key = 0;
    // The store chooses the key, not the first argument: 5 here still gives key 1.
    ASSERT_EQ(FRU_delta_open_for_write(5, &key), 0);
    EXPECT_EQ(key, 1);
    ASSERT_EQ(FRU_delta_write(key, 1000, bytes.data()), 0);
    ASSERT_EQ(FRU_delta_write(key, 2000, bytes.data() + 1000), 0);
    ASSERT_EQ(FRU_delta_close(key), 0);
    ASSERT_EQ(FRU_delta_open_for_read(key), 0);
    // The block sizes show in where a read must stop: 1024 + 1024 + 952.
    std::vector<char> back(3000);
    // Thirty reads of 100 bytes each, some of them crossing a block edge; the read at 1000 takes
    // 24 bytes from the first block and 76 from the second.
    for (size_t at = 0; at < 3000; at += 100)
        ASSERT_EQ(FRU_delta_read(key, 100, back.data() + at), 0);
    EXPECT_EQ(back, bytes);
    // Once all 3000 bytes are read, even a single byte more is refused with 1082. A null buffer is
    // accepted here because the call fails before anything would be copied.
    std::string printed = Printed([&] { EXPECT_EQ(FRU_delta_read(key, 1, nullptr), 1082); });
    EXPECT_EQ(printed, "*** FRU_delta_read(): Attempt to read beyond end of delta.\n");
    EXPECT_EQ(FRU_delta_close(key), 0);
}

TEST_F(DeltaStore, ReadsStopAtTheWrittenBytesOfTheLastBlock)
{
    int key = 0;
    ASSERT_EQ(FRU_delta_open_for_write(0, &key), 0);
    ASSERT_EQ(FRU_delta_write(key, 952, std::string(952, 'x').data()), 0);
    ASSERT_EQ(FRU_delta_close(key), 0);
    ASSERT_EQ(FRU_delta_open_for_read(key), 0);
    // A null buffer is accepted and still moves the read position, so the next read starts past
    // all 952 bytes.
    ASSERT_EQ(FRU_delta_read(key, 952, nullptr), 0);
    Printed([&] { EXPECT_EQ(FRU_delta_read(key, 10, nullptr), 1082); });
}

TEST_F(DeltaStore, EleventhOpenDeltaDoublesTheTable)
{
    for (int i = 1; i <= 10; ++i) {
        int key = 0;
        ASSERT_EQ(FRU_delta_open_for_write(i, &key), 0);
        EXPECT_EQ(key, i);
    }
    // The table starts with room for ten deltas.
    EXPECT_EQ(FRU_delta_capacity(), 10);
    int key = 0;
    ASSERT_EQ(FRU_delta_open_for_write(11, &key), 0);
    EXPECT_EQ(key, 11);
    EXPECT_EQ(FRU_delta_capacity(), 20);
    // Keys are reused from the lowest empty entry.
    ASSERT_EQ(FRU_delta_close(3), 0);
    ASSERT_EQ(FRU_delta_delete(3), 0);
    ASSERT_EQ(FRU_delta_open_for_write(0, &key), 0);
    EXPECT_EQ(key, 3);
}

// The valid keys run from 1 to the current capacity, so 11 is out of range while 2 is in range but
// unused. The messages differ in their final full stop, and the comparisons are exact.
TEST_F(DeltaStore, BadKeysAndStatesAnswer565WithTheirLines)
{
    int key = 0;
    ASSERT_EQ(FRU_delta_open_for_write(0, &key), 0);
    struct Case {
        int (*call)(int);
        int key;
        const char* line;
    } cases[] = {
        {FRU_delta_open_for_read, 0, "*** FRU_delta_open_for_read(): Key value 0 out of range!\n"},
        {FRU_delta_open_for_read, 11, "*** FRU_delta_open_for_read(): Key value 11 out of range!\n"},
        {FRU_delta_open_for_read, 2, "*** FRU_delta_open_for_read(): Delta 2 does not exist\n"},
        {FRU_delta_open_for_read, 1, "*** FRU_delta_open_for_read(): Delta 1 is already open\n"},
        {FRU_delta_delete, 0, "*** FRU_delta_delete(): Key value 0 out of range!\n"},
        {FRU_delta_delete, 2, "*** FRU_delta_delete(): Delta 2 does not exist.\n"},
        {FRU_delta_delete, 1, "*** FRU_delta_delete(): Delta 1 is open.\n"},
        {FRU_delta_close, 0, "*** FRU_delta_close(): Key value 0 out of range!\n"},
        {FRU_delta_close, 2, "*** FRU_delta_close(): Delta 2 does not exist.\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Printed([&] { EXPECT_EQ(c.call(c.key), 565); }), c.line);
    EXPECT_EQ(Printed([] { EXPECT_EQ(FRU_delta_write(0, 1, "x"), 565); }),
              "*** FRU_delta_write(): Key value 0 out of range!\n");
    EXPECT_EQ(Printed([] { EXPECT_EQ(FRU_delta_read(1, 1, nullptr), 565); }),
              "*** FRU_delta_read(): Delta 1 is open for writing\n");
    ASSERT_EQ(FRU_delta_close(1), 0);
    // A delta that is already closed cannot be closed again.
    EXPECT_EQ(Printed([] { EXPECT_EQ(FRU_delta_close(1), 565); }), "*** FRU_delta_close(): Delta 1 is not open\n");
    EXPECT_EQ(Printed([] { EXPECT_EQ(FRU_delta_write(1, 1, "x"), 565); }),
              "*** FRU_delta_write(): Delta 1 is not open.\n");
    ASSERT_EQ(FRU_delta_open_for_read(1), 0);
    EXPECT_EQ(Printed([] { EXPECT_EQ(FRU_delta_write(1, 1, "x"), 565); }),
              "*** FRU_delta_write(): Delta 1 is open for reading\n");
    EXPECT_EQ(Printed([] { EXPECT_EQ(FRU__delta_init(7), 0); }), "*** FRU__delta_init(): Invalid argument: 7.\n");
}

TEST_F(DeltaStore, ClosingAHalfReadDeltaSaysSoAndCloses)
{
    int key = 0;
    ASSERT_EQ(FRU_delta_open_for_write(0, &key), 0);
    ASSERT_EQ(FRU_delta_write(key, 2000, std::string(2000, 'd').data()), 0);
    ASSERT_EQ(FRU_delta_close(key), 0);
    ASSERT_EQ(FRU_delta_open_for_read(key), 0);
    ASSERT_EQ(FRU_delta_read(key, 500, nullptr), 0);
    // Closing with unread data still succeeds and returns 0, but it prints a notice.
    EXPECT_EQ(Printed([&] { EXPECT_EQ(FRU_delta_close(key), 0); }),
              "*** FRU_delta_close(): Delta 1 closed with data unread\n");
    EXPECT_EQ(FRU_delta_delete(key), 0);
    // Key 0 never names a delta, so freeing it only prints that it is missing.
    EXPECT_EQ(Printed([] { free_delta(0); }), "*** free_delta(): Delta 0 isn't there!\n");
}

// A plain TEST, with no fixture, so the store starts uninitialised. Terminating it then returns 0,
// a first init returns 1, and a repeated init returns 0.
TEST(DeltaStoreLife, InitialisesOnceAndTerminatesOnce)
{
    EXPECT_EQ(FRU__delta_init(2), 0);
    EXPECT_EQ(FRU__delta_init(1), 1);
    EXPECT_EQ(FRU__delta_init(1), 0);
    int key = 0;
    ASSERT_EQ(FRU_delta_open_for_write(0, &key), 0);
    // Terminating with a delta still open returns 1 and leaves the capacity at 0.
    EXPECT_EQ(FRU__delta_init(2), 1);
    EXPECT_EQ(FRU_delta_capacity(), 0);
}

}  // namespace
