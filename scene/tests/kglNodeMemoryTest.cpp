// Node memory: nodes freed are made again from the same memory, also by another thread once the
// thread that freed them has ended, and threads coming and going reuse what they leave.
#include "scene/kglNodeMemory.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace {

constexpr size_t kSize = 4000;  // a size no node class has

std::vector<void*> Allocate(int n)
{
    std::vector<void*> made;
    for (int i = 0; i < n; i++)
        made.push_back(kglNodeAlloc(kSize));
    return made;
}

void Free(const std::vector<void*>& nodes)
{
    for (void* node : nodes)
        kglNodeFree(node, kSize);
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
TEST(NodeMemory, FreedNodesAreReused) { GTEST_SKIP() << "the sanitizer sees every node on its own"; }
#else
TEST(NodeMemory, FreedNodesAreReused)
{
    std::vector<void*> first = Allocate(100);
    Free(first);
    std::vector<void*> second = Allocate(100);
    EXPECT_EQ(std::set<void*>(first.begin(), first.end()), std::set<void*>(second.begin(), second.end()));
    Free(second);
}

TEST(NodeMemory, NodesFreedByAThreadThatEndedServeOtherThreads)
{
    std::vector<void*> freed;
    std::thread([&] {
        freed = Allocate(100);
        Free(freed);
    }).join();
    void* again = nullptr;
    std::thread([&] { again = kglNodeAlloc(kSize); }).join();
    EXPECT_EQ(std::set<void*>(freed.begin(), freed.end()).count(again), 1u);
    kglNodeFree(again, kSize);
}

// A thread that frees nodes others made, and never makes one, still gives them back.
TEST(NodeMemory, NodesFreedByAThreadThatMadeNoneServeOtherThreads)
{
    constexpr size_t kOwnSize = kSize * 3;
    void* node = kglNodeAlloc(kOwnSize);
    std::thread([&] { kglNodeFree(node, kOwnSize); }).join();
    void* again = nullptr;
    std::thread([&] { again = kglNodeAlloc(kOwnSize); }).join();
    EXPECT_EQ(again, node);
    kglNodeFree(again, kOwnSize);
}

// A thread takes memory a piece at a time; what it left unused serves the next thread.
TEST(NodeMemory, ThePieceAnEndedThreadLeftServesTheNext)
{
    void* first = nullptr;
    void* next = nullptr;
    std::thread([&] { first = kglNodeAlloc(kSize * 2); }).join();
    std::thread([&] { next = kglNodeAlloc(kSize * 2); }).join();
    EXPECT_EQ(static_cast<char*>(next), static_cast<char*>(first) + kSize * 2);
    kglNodeFree(first, kSize * 2);
    kglNodeFree(next, kSize * 2);
}
#endif
