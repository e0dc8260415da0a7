// The kernel session as importers and exporters start and stop it, its memory entries, and
// the plug-in entry with its host-service stubs.
#include "kgl_ps/kglpsDelta.h"
#include "kgl_ps/kglpsFrustrum.h"
#include "kgl_ps/kglpsPlugin.h"
#include "kgl_ps/kglpsUtils.h"
#include "kgl_ps/tests/kglpsTestSession.h"

namespace {

// What an importer or exporter does with the session around its life.
struct Owner {
    // started tells whether a session is there to use; startedNow tells whether this very call
    // began it, which decides who stops it.
    Owner() { started = kglpsSession::Start(&startedNow); }
    ~Owner()
    {
        // Only the owner that began the session ends it, clearing the bridge's flag along with the
        // kernel's session.
        if (startedNow) {
            PK_SESSION_stop();
            kglpsSession::bStarted = false;
        }
    }
    bool started = false;
    bool startedNow = false;
};

PK_LOGICAL_t Running()
{
    PK_LOGICAL_t running = 0;
    PK_SESSION_is_running(&running);
    return running;
}

TEST(KglpsSession, FirstOwnerStartsAndStopsTheSession)
{
    int stream = 0, delta = 0;
    {
        // The first owner begins the session; the nested second finds it running and so leaves it
        // running when it goes.
        Owner first;
        ASSERT_TRUE(first.started);
        EXPECT_TRUE(first.startedNow);
        {
            Owner second;
            EXPECT_TRUE(second.started);
            EXPECT_FALSE(second.startedNow);
        }
        EXPECT_TRUE(kglpsSession::Started());
        EXPECT_TRUE(Running());

        // Leave a file stream and a delta open: the stop must take both.
        std::string name = (kglpsScratchFolder("session") / "open").string();
        int guise = 3, format = 2, length = int(name.size()), headerLength = 0, status;
        // A write stream opened through the bridge's own entry, with status 0 asserted as success.
        FRU_open_for_write(&guise, &format, name.data(), &length, "", &headerLength, &stream, &status);
        ASSERT_EQ(status, 0);
        ASSERT_EQ(FRU_delta_open_for_write(1, &delta), 0);
    }
    // The first owner's end stopped the session.
    EXPECT_FALSE(kglpsSession::Started());
    EXPECT_FALSE(Running());
    int guise = 3, one = 1, status;
    FRU_write(&guise, &stream, &one, "x", &status);
    // The stream opened before the stop is gone: writing to it now answers status 99.
    EXPECT_EQ(status, 99);
    // The open delta went with the session too.
    EXPECT_EQ(FRU_delta_capacity(), 0);

    // A null flag works as a dropped one, and a new owner starts a new session.
    ASSERT_TRUE(kglpsSession::Start(nullptr));
    EXPECT_TRUE(Running());
    EXPECT_TRUE(kglpsSession::Stop());
    EXPECT_FALSE(Running());
}

TEST(KglpsSession, FailedStartLeavesNothingForTheOwnerToStop)
{
    // The next kernel start is made to fail; startedNow is preset to true to show that Start
    // writes false on failure.
    PK_TEST_fail_next("PK_SESSION_start", PK_ERROR_no_frustrum);
    bool startedNow = true;
    EXPECT_FALSE(kglpsSession::Start(&startedNow));
    EXPECT_FALSE(startedNow);
    EXPECT_FALSE(kglpsSession::Started());
    EXPECT_FALSE(Running());
}

void OtherStart(int* status) { *status = 0; }

TEST(KglpsSession, SessionOfAnotherModuleIsUsedWithItsFrustrumKept)
{
    // Another module registers a frustrum with only its start entry and starts the session itself.
    PK_SESSION_frustrum_t other{};
    other.session_start = OtherStart;
    ASSERT_EQ(PK_SESSION_register_frustrum(&other), 0);
    PK_SESSION_start_o_t options;
    PK_SESSION_start_o_m(options);
    ASSERT_EQ(PK_SESSION_start(&options), 0);

    bool startedNow = true;
    // Start joins the running session without claiming it, and the foreign frustrum stays
    // registered, its open_read still null.
    EXPECT_TRUE(kglpsSession::Start(&startedNow));
    EXPECT_FALSE(startedNow);
    EXPECT_TRUE(kglpsSession::Started());
    PK_SESSION_frustrum_t now;
    PK_SESSION_ask_frustrum(&now);
    EXPECT_EQ(now.session_start, &OtherStart);
    EXPECT_EQ(now.open_read, nullptr);

    // No owner took the session, so it and the flag are put down by hand.
    PK_SESSION_stop();
    kglpsSession::bStarted = false;
}

TEST(KglpsSession, FrustrumRecordHoldsTheBridgeEntries)
{
    Owner owner;
    PK_SESSION_frustrum_t f;
    PK_SESSION_ask_frustrum(&f);
    EXPECT_EQ(f.session_start, &kglpsSession::StartFrustrum);
    EXPECT_EQ(f.abort, &FRU_abort);
    EXPECT_EQ(f.session_stop, &kglpsSession::StopFrustrum);
    EXPECT_EQ(f.memory_get, &kglpsSession::GetMemory);
    EXPECT_EQ(f.memory_return, &kglpsSession::ReturnMemory);
    EXPECT_EQ(f.open_read, &FRU_open_for_read);
    EXPECT_EQ(f.open_write, &FRU_open_for_write);
    EXPECT_EQ(f.close, &FRU_close);
    EXPECT_EQ(f.read, &FRU_read);
    EXPECT_EQ(f.write, &FRU_write);
    // The graphics and further slots are left empty.
    for (auto entry : f.graphics)
        EXPECT_EQ(entry, nullptr);
    for (auto entry : f.further)
        EXPECT_EQ(entry, nullptr);
    int status = 5;
    // The abort entry answers status 0 whatever status it was given.
    FRU_abort(&status);
    EXPECT_EQ(status, 0);
}

TEST(KglpsSession, MemoryComesInWholeWords)
{
    // Under the address sanitizer, writing the whole rounded size proves it was allocated.
    for (auto [asked, rounded] : {std::pair{1, 4}, {4, 4}, {5, 8}}) {
        // Requests of 1, 4 and 5 bytes give blocks of 4, 4 and 8: the size is rounded up to a
        // multiple of 4.
        int size = asked, status = -1;
        char* block = nullptr;
        kglpsSession::GetMemory(&size, &block, &status);
        ASSERT_EQ(status, 0);
        ASSERT_NE(block, nullptr);
        std::fill(block, block + rounded, 'm');
        // The block goes back with the same size variable that GetMemory was called with.
        kglpsSession::ReturnMemory(&size, &block, &status);
        EXPECT_EQ(status, 0);
    }
}

TEST(KglpsSession, ErrorHandlerAnswersTheRecordsCode)
{
    PK_ERROR_sf_t error{};
    error.code = 1082;
    // The handler returns whatever code the error record carries.
    EXPECT_EQ(kglpsSession::PKerrorHandler(&error), 1082);
}

TEST(KglpsPlugin, EntryAnswersTheVersionAndNothingElse)
{
    // Message -3 answers the version word; -1 and messages 0 to 7 all answer 0.
    EXPECT_EQ(kglpsPluginProc(-3, 0, 0), 0x0E000F81);
    EXPECT_EQ(kglpsPluginProc(-1, 0, 0), 0);
    for (int message = 0; message <= 7; ++message)
        EXPECT_EQ(kglpsPluginProc(message, 0, 0), 0);
}

TEST(KglpsSession, DefinitionTagsAreForgottenWithTheSession)
{
    {
        Owner owner;
        kglpsUtils::RealizeFIDAttr();
        // Realizing the attribute definition inside a session sets a nonzero tag.
        EXPECT_NE(kglpsUtils::attdefFID, 0);
    }
    // The owner's stop resets the tag to 0.
    EXPECT_EQ(kglpsUtils::attdefFID, 0);
}

}  // namespace
