// The worker pool: thread count, start and stop, job order and the drain of finished results.
#include "scene/kglWorkerPool.h"

#include <gtest/gtest.h>

#include "core/tests/kglTestRepeats.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "core/kglCrashReport.h"
#include "core/kglFolders.h"
#include "core/tests/kglTestFolder.h"
#include "scene/tests/ProcessThreads.h"

namespace {

// Distinct, non-null pointer values that no job dereferences; jobs and checks only compare them.
// Leaf i is 0x1000 + 16 x i.
kglLeaf* FakeLeaf(int i) { return reinterpret_cast<kglLeaf*>(intptr_t(0x1000 + 16 * i)); }

// Jobs that wait at a gate until the test lets a given number of them through.
struct Gate
{
    std::mutex m;
    std::condition_variable cv;
    // passes counts releases not yet used, waiting counts jobs blocked at the gate, and ran lists
    // RecordJob arguments in the order they ran. All three change only while m is held.
    int passes = 0;
    int waiting = 0;
    std::vector<intptr_t> ran;

    // Allows n more jobs through and wakes every waiter; each GatedJob takes exactly one pass.
    void Pass(int n)
    {
        std::lock_guard<std::mutex> lock(m);
        passes += n;
        cv.notify_all();
    }
    // Blocks until waiting equals n exactly.
    void WaitForWaiters(int n)
    {
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return waiting == n; });
    }
};

// Jobs are plain functions that get only a leaf and an integer, so they reach the gate through
// this global, which each test sets before queueing.
Gate* theGate;

// Raises waiting and notifies so WaitForWaiters can see it, then blocks until a pass is free,
// takes it and lowers waiting again. m is held throughout except during the wait.
void GatedJob(kglLeaf*, intptr_t)
{
    std::unique_lock<std::mutex> lock(theGate->m);
    theGate->waiting++;
    theGate->cv.notify_all();
    theGate->cv.wait(lock, [] { return theGate->passes > 0; });
    theGate->passes--;
    theGate->waiting--;
}

// Records its argument and notifies the test thread waiting for ran to grow.
void RecordJob(kglLeaf*, intptr_t arg)
{
    std::lock_guard<std::mutex> lock(theGate->m);
    theGate->ran.push_back(arg);
    theGate->cv.notify_all();
}

struct PoolAndValue
{
    kglWorkerPool* pool;
    intptr_t value;
};

// arg points at a PoolAndValue, which carries the pool and the value to post along with the job's
// own leaf.
void PostingJob(kglLeaf* leaf, intptr_t arg)
{
    auto* p = reinterpret_cast<PoolAndValue*>(arg);
    p->pool->PostFinishedJob(leaf, p->value);
}

void SilentJob(kglLeaf*, intptr_t) {}

}  // namespace

TEST(WorkerPool, OneThreadPerProcessorAndNoneLeftAfterStop)
{
    { kglWorkerPool warmUp; }  // sanitizers start their own helper thread with the first one
    // Counted after the warm-up pool, so only this pool's threads change the number.
    int before = ThreadsInProcess();
    {
        kglWorkerPool pool;
        EXPECT_EQ(pool.ThreadCount(), kglProcessorCount());
        EXPECT_EQ(ThreadsInProcess(), before + int(kglProcessorCount()));
    }
    EXPECT_EQ(ThreadsInProcess(), before);
}

TEST(WorkerPool, StartsAndStopsThousandsOfTimes)
{
    int before = ThreadsInProcess();
    for (int i = 0, n = kglTestRepeats(2000, 200, 200); i < n; i++)
        kglWorkerPool pool;
    // The count is back where it started: every pool stopped all the threads it started.
    EXPECT_EQ(ThreadsInProcess(), before);
}

TEST(WorkerPool, DrainAnswersAtOnceWhenNothingWasQueued)
{
    kglWorkerPool pool;
    kglLeaf* leaf = FakeLeaf(1);
    intptr_t arg = 7;
    auto t0 = std::chrono::steady_clock::now();
    // With nothing queued, NextFinishedJob returns 0 at once and writes neither output, so leaf
    // and arg keep their values.
    EXPECT_EQ(pool.NextFinishedJob(&leaf, &arg), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1));
    EXPECT_EQ(leaf, FakeLeaf(1));
    EXPECT_EQ(arg, 7);
}

TEST(WorkerPool, MostRecentJobIsTakenFirst)
{
    Gate gate;
    theGate = &gate;
    kglWorkerPool pool;
    int workers = int(pool.ThreadCount());
    // One gated job per worker occupies every thread, so the three jobs queued next stay in the
    // queue.
    for (int i = 0; i < workers; i++)
        pool.QueueJob(FakeLeaf(i), 0, GatedJob);
    gate.WaitForWaiters(workers);  // every worker is busy now
    pool.QueueJob(FakeLeaf(100), 1, RecordJob);
    pool.QueueJob(FakeLeaf(101), 2, RecordJob);
    pool.QueueJob(FakeLeaf(102), 3, RecordJob);
    gate.Pass(1);  // one worker comes free and works through the queue alone
    // waiting drops to workers - 1 once the released job leaves the gate.
    gate.WaitForWaiters(workers - 1);
    {
        std::unique_lock<std::mutex> lock(gate.m);
        // The wait is bounded: if the jobs never run, the check of ran below fails instead of
        // hanging.
        gate.cv.wait_for(lock, std::chrono::seconds(10), [&] { return gate.ran.size() == 3; });
    }
    // Every remaining gated job gets a pass, so the pool can stop when it goes out of scope.
    gate.Pass(workers);
    kglLeaf* leaf;
    intptr_t arg;
    EXPECT_EQ(pool.NextFinishedJob(&leaf, &arg), 0);  // nothing posted, nothing to wait for
    // The jobs were queued as 1, 2, 3 but ran as 3, 2, 1: the free worker took the newest queued
    // job each time.
    EXPECT_EQ(gate.ran, (std::vector<intptr_t>{3, 2, 1}));
}

TEST(WorkerPool, DrainReturnsEveryPostedResultAndEndsWithoutWaitingForSilentJobs)
{
    kglWorkerPool pool;
    std::vector<PoolAndValue> jobs;
    // jobs is filled in its own loop before any address is taken, so no later push_back can move
    // an element that a queued job points at.
    for (int i = 0; i < 50; i++)
        jobs.push_back({&pool, 1000 + i});
    for (int i = 0; i < 50; i++) {
        pool.QueueJob(FakeLeaf(i), reinterpret_cast<intptr_t>(&jobs[i]), PostingJob);
        pool.QueueJob(FakeLeaf(i), 0, SilentJob);
        pool.QueueJob(nullptr, reinterpret_cast<intptr_t>(&jobs[i]), PostingJob);  // posts nothing
    }
    std::vector<bool> seen(50, false);
    kglLeaf* leaf;
    intptr_t arg;
    int results = 0;
    // The loop ends when NextFinishedJob returns 0. It must return each of the 50 posted results
    // exactly once, with the leaf it was posted with, and end without anything from the silent or
    // null-leaf jobs.
    while (pool.NextFinishedJob(&leaf, &arg)) {
        int i = int(arg - 1000);
        // ASSERT stops the test before an unexpected value is used to index seen.
        ASSERT_TRUE(i >= 0 && i < 50);
        EXPECT_EQ(leaf, FakeLeaf(i));
        EXPECT_FALSE(seen[i]);
        seen[i] = true;
        results++;
    }
    EXPECT_EQ(results, 50);
}

namespace {

volatile bool stopOverflow = false;  // never set: the compiler cannot know that

// noinline keeps each call a real frame, and the volatile 512-byte buffer keeps that frame on the
// stack. Adding buffer[0] after the call keeps it from being a tail call, so the stack grows until
// it overflows.
__attribute__((noinline)) int OverflowingRecursion(int depth)
{
    if (stopOverflow)
        return 0;
    volatile char buffer[512];
    buffer[depth % sizeof buffer] = char(depth);
    return OverflowingRecursion(depth + 1) + buffer[0];
}

void OverflowingJob(kglLeaf*, intptr_t) { OverflowingRecursion(0); }

}  // namespace

// Worker threads handle faults on alternate stacks of their own.
TEST(WorkerPool, AJobOverflowingItsStackLeavesACrashReport)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer keeps its own, smaller alternate stack in every thread";
#else
    kglTestFolder folder;
    kglEnvironment env;
    // The environment's local data folder points at a temporary folder, and the logs folder under
    // it is created so the crash handler has somewhere to write its report.
    env.localData.Set(kglWide(folder.Path()));
    kglSetEnvironment(env);
    std::string logs = kglUtf16ToUtf8(kglGetFolder(KGL_FOLDER_LOGS));
    std::filesystem::create_directories(logs);
    // The child process installs the handler, starts a pool and queues the job; the overflow must
    // end it with SIGSEGV before the 60-second sleep runs out.
    EXPECT_EXIT(
        {
            kglCrashHandlerInstall();
            kglWorkerPool pool;
            pool.QueueJob(nullptr, 0, OverflowingJob);
            sleep(60);
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    // The default environment is restored for later tests.
    kglSetEnvironment(kglEnvironment());
    std::ifstream in(logs + "Ordalis.rpt", std::ios::binary);
    std::string report((std::istreambuf_iterator<char>(in)), {});
    // The report must name the stack overflow and show the recursing function with an offset.
    EXPECT_NE(report.find("Exception code: C00000FD STACK_OVERFLOW\r\n"), std::string::npos) << report.substr(0, 1500);
    EXPECT_NE(report.find("OverflowingRecursion + "), std::string::npos);
#endif
}
