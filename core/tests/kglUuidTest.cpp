// New identifiers made on many threads at once, and in a forked child: every one distinct.
#include "core/kglUuid.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

// Each of the eight threads fills only its own preallocated list, so no slot is shared while they
// run. Each id must carry version 4 in the top four bits of Data3 and the variant bits 10 in the
// top of Data4[0]. Its raw bytes go into a set, which reaches 8 × 5000 = 40000 entries only if no
// two ids are equal.
TEST(Uuid, ConcurrentCreationGivesDistinctVersion4Ids) {
    constexpr int kThreads = 8, kEach = 5000;
    std::vector<std::vector<kglGuid>> made(kThreads, std::vector<kglGuid>(kEach));
    std::vector<std::thread> threads;
    for (auto& list : made)
        threads.emplace_back([&list] {
            for (kglGuid& guid : list) kglUuidCreate(&guid);
        });
    for (std::thread& t : threads) t.join();

    std::set<std::string> seen;
    for (const auto& list : made) {
        for (const kglGuid& guid : list) {
            EXPECT_EQ(guid.Data3 >> 12, 4);
            EXPECT_EQ(guid.Data4[0] & 0xC0, 0x80);
            std::string bytes(sizeof guid, '\0');
            std::memcpy(bytes.data(), &guid, sizeof guid);
            seen.insert(bytes);
        }
    }
    EXPECT_EQ(seen.size(), size_t(kThreads * kEach));
}

TEST(Uuid, ForkedChildDoesNotRepeatItsParent) {
    kglGuid before;
    kglUuidCreate(&before);  // the generator exists before the fork
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    // The child makes one id, sends its raw bytes through the pipe, and leaves with _exit so no
    // test teardown or exit handlers run in the copy; a short write gives exit code 1.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        kglGuid guid;
        kglUuidCreate(&guid);
        _exit(write(pipeEnds[1], &guid, sizeof guid) == sizeof guid ? 0 : 1);
    }
    kglGuid mine, theirs;
    kglUuidCreate(&mine);
    // This blocks until the child's id has arrived, so the comparison below always has both ids.
    ASSERT_EQ(read(pipeEnds[0], &theirs, sizeof theirs), ssize_t(sizeof theirs));
    int status = 0;
    waitpid(child, &status, 0);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    // Both processes start from the generator state that existed at the fork, and their next ids
    // must still differ.
    EXPECT_NE(mine, theirs);
}
