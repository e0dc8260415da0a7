// The kernel's session: frustrum calls, errors, memory, tags and partitions.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kits/pk/pk.h"

namespace {

// Global counts are never reset, so tests read a value before acting and compare the change.
int starts = 0, stops = 0, gets = 0, returns = 0;
void Start(int* status) { ++starts, *status = 0; }
void Stop(int* status) { ++stops, *status = 0; }
// Every block the kernel takes through the frustrum comes from new[], and Return gives it back
// with delete[].
void Get(int* size, char** block, int* status)
{
    ++gets;
    *block = new char[size_t(*size)];
    *status = 0;
}
void Return(int* size, char** block, int* status)
{
    ++returns;
    delete[] *block;
    *status = 0;
}

std::vector<PK_ERROR_sf_t> handled;
// Records each error the kernel reports and returns the error's own code.
int Handler(PK_ERROR_sf_t* error)
{
    handled.push_back(*error);
    return error->code;
}

class PkSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Zero-initialised, so any frustrum entry not set here stays null.
        PK_SESSION_frustrum_t f{};
        f.session_start = Start;
        f.session_stop = Stop;
        f.memory_get = Get;
        f.memory_return = Return;
        ASSERT_EQ(PK_SESSION_register_frustrum(&f), 0);
        PK_ERROR_register_callbacks(PK_ERROR_frustrum_t{Handler});
        PK_SESSION_start_o_t options;
        PK_SESSION_start_o_m(options);
        ASSERT_EQ(PK_SESSION_start(&options), 0);
        // Cleared after the start, so only errors from a test's own calls are recorded.
        handled.clear();
    }
    void TearDown() override
    {
        PK_LOGICAL_t running = 0;
        PK_SESSION_is_running(&running);
        // Stops only a running session, since some tests stop it themselves.
        if (running)
            PK_SESSION_stop();
        PK_ERROR_register_callbacks(PK_ERROR_frustrum_t{nullptr});
    }
};

TEST_F(PkSession, FrustrumEntriesFrameTheSession)
{
    int before = stops;
    PK_DELTA_frustrum_t deltas{};
    // Delta callbacks are refused while a session runs and accepted once it has stopped.
    EXPECT_EQ(PK_DELTA_register_callbacks(deltas), PK_ERROR_in_session);
    PK_SESSION_start_o_t options;
    PK_SESSION_start_o_m(options);
    EXPECT_EQ(PK_SESSION_start(&options), PK_ERROR_session_running);
    ASSERT_EQ(PK_SESSION_stop(), 0);
    EXPECT_EQ(stops, before + 1);
    EXPECT_EQ(PK_DELTA_register_callbacks(deltas), 0);
    int body = 0;
    // With no session running, creating a body gives not_in_session.
    EXPECT_EQ(PK_BODY_create_solid_block(1, 1, 1, nullptr, &body), PK_ERROR_not_in_session);
}

TEST_F(PkSession, SystemAttributeDefinitionsExist)
{
    for (const char* name : {"SDL/TYSA_NAME", "SDL/TYSA_UNAME", "SDL/TYSA_COLOUR", "SDL/TYSA_COLOUR_2"}) {
        int attdef = 0;
        EXPECT_EQ(PK_ATTDEF_find(name, &attdef), 0);
        EXPECT_NE(attdef, 0) << name;
    }
}

TEST_F(PkSession, ErrorsReachTheHandlerAndTheLastErrorOnce)
{
    int body = 0;
    EXPECT_EQ(PK_BODY_create_solid_block(1, NAN, 1, nullptr, &body), PK_ERROR_bad_value);
    EXPECT_EQ(body, 0);
    ASSERT_EQ(handled.size(), 1u);
    EXPECT_STREQ(handled[0].function, "PK_BODY_create_solid_block");
    EXPECT_EQ(handled[0].code, PK_ERROR_bad_value);
    PK_LOGICAL_t was = 0;
    PK_ERROR_sf_t last;
    PK_ERROR_ask_last(&was, &last);
    EXPECT_TRUE(was);
    EXPECT_EQ(last.code, PK_ERROR_bad_value);
    // Asking for the last error clears it, so the second ask reports none; a null record is
    // accepted.
    PK_ERROR_ask_last(&was, nullptr);
    EXPECT_FALSE(was);

    // Injects the given error into the next call of the named function only; the call after that
    // succeeds.
    PK_TEST_fail_next("PK_ENTITY_ask_class", PK_ERROR_not_a_tag);
    int cls = 0;
    ASSERT_EQ(PK_BODY_create_solid_block(1, 1, 1, nullptr, &body), 0);
    EXPECT_EQ(PK_ENTITY_ask_class(body, &cls), PK_ERROR_not_a_tag);
    EXPECT_EQ(PK_ENTITY_ask_class(body, &cls), 0);
    EXPECT_EQ(cls, PK_CLASS_body);
}

TEST_F(PkSession, MemoryGoesThroughTheFrustrum)
{
    int g = gets, r = returns;
    void* block = nullptr;
    ASSERT_EQ(PK_MEMORY_alloc(100, &block), 0);
    std::fill_n(static_cast<char*>(block), 100, 'k');
    ASSERT_EQ(PK_MEMORY_free(block), 0);
    EXPECT_EQ(gets, g + 1);
    EXPECT_EQ(returns, r + 1);
    // Freeing a null pointer returns 0.
    EXPECT_EQ(PK_MEMORY_free(nullptr), 0);
}

TEST_F(PkSession, TagsRiseAndAreNeverReused)
{
    int first = 0, second = 0;
    ASSERT_EQ(PK_BODY_create_solid_block(1, 1, 1, nullptr, &first), 0);
    ASSERT_EQ(PK_ENTITY_delete(1, &first), 0);
    PK_LOGICAL_t is = 1;
    PK_ENTITY_is(first, &is);
    EXPECT_FALSE(is);
    PK_SESSION_stop();
    PK_SESSION_start_o_t options;
    PK_SESSION_start_o_m(options);
    ASSERT_EQ(PK_SESSION_start(&options), 0);
    ASSERT_EQ(PK_BODY_create_solid_block(1, 1, 1, nullptr, &second), 0);
    // Tags keep rising across a stop and a restart, so a tag that was deleted is not handed out
    // again.
    EXPECT_GT(second, first);
}

TEST_F(PkSession, PartitionsTakeNewEntities)
{
    int start = 0, partition = 0, current = 0;
    ASSERT_EQ(PK_SESSION_ask_curr_partition(&start), 0);
    EXPECT_NE(start, 0);
    ASSERT_EQ(PK_PARTITION_create_empty(&partition), 0);
    EXPECT_EQ(PK_SESSION_ask_curr_partition(&current), 0);
    EXPECT_EQ(current, start);  // creating does not switch
    ASSERT_EQ(PK_PARTITION_set_current(partition), 0);
    PK_SESSION_ask_curr_partition(&current);
    EXPECT_EQ(current, partition);
    int body = 0;
    PK_BODY_create_solid_block(1, 1, 1, nullptr, &body);
    // A body tag is not a partition, so it cannot be made current.
    EXPECT_EQ(PK_PARTITION_set_current(body), PK_ERROR_wrong_class);
}

}  // namespace
