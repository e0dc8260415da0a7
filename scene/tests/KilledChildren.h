// Children killed at random moments: each runs its work in a forked process and reports lines
// through a pipe; it is killed (SIGKILL) at a random moment after its first line. A few run at
// once, so that many kills take little time.
#pragma once

#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "core/tests/kglTestRepeats.h"

// work(slot, fd) runs in the child and never returns; check(slot, lines) runs in the parent once
// that child is dead, with everything it wrote. kills children in all (fewer outside nightly
// builds: kglTestRepeats), parallel at a time, each killed within maxDelayUs of its first line.
inline void KillChildrenAtRandom(int kills, int parallel, unsigned maxDelayUs,
                                 const std::function<void(int slot, int fd)>& work,
                                 const std::function<void(int slot, const std::string& lines)>& check) {
    std::mt19937 random(kills * 7919u + parallel);
    kills = kglTestRepeats(kills, 10, 5);
    for (int done = 0; done < kills;) {
        int n = std::min(parallel, kills - done);
        std::vector<pid_t> children(size_t(n), -1);
        std::vector<int> pipes(size_t(n), -1);
        std::vector<std::string> lines(children.size());
        auto start = [&](int slot) {
            int ends[2];
            if (pipe(ends) != 0) return false;
            pid_t child = fork();
            if (child == 0) {
                close(ends[0]);
                work(slot, ends[1]);
                _exit(0);
            }
            close(ends[1]);
            children[size_t(slot)] = child;
            pipes[size_t(slot)] = ends[0];
            return true;
        };
        for (int slot = 0; slot < n; slot++)
            if (!start(slot)) return;
        auto readSome = [&](int slot) {
            char buffer[4096];
            ssize_t got = read(pipes[size_t(slot)], buffer, sizeof buffer);
            if (got > 0) lines[size_t(slot)].append(buffer, size_t(got));
            return got > 0;
        };
        // Each child dies at its own random moment after its first line.
        std::vector<std::pair<std::chrono::steady_clock::time_point, int>> deaths;
        // A child forked from this multithreaded process can hang inside the sanitizers' allocator
        // before it reports (a lock another thread held at the fork stays locked in the child):
        // such a child has done nothing yet, so it is killed and its slot started again.
        auto reported = [&](int slot) {
            pollfd ready{pipes[size_t(slot)], POLLIN, 0};
            while (lines[size_t(slot)].find('\n') == std::string::npos) {
                if (poll(&ready, 1, 20000) <= 0) return false;
                if (!readSome(slot)) return true;
            }
            return true;
        };
        for (int slot = 0; slot < n; slot++) {
            for (int tries = 0; !reported(slot) && tries < 5; tries++) {
                kill(children[size_t(slot)], SIGKILL);
                waitpid(children[size_t(slot)], nullptr, 0);
                close(pipes[size_t(slot)]);
                lines[size_t(slot)].clear();
                if (!start(slot)) return;
            }
            deaths.push_back({std::chrono::steady_clock::now() + std::chrono::microseconds(random() % maxDelayUs), slot});
        }
        std::sort(deaths.begin(), deaths.end());
        for (const auto& [moment, slot] : deaths) {
            std::this_thread::sleep_until(moment);
            kill(children[size_t(slot)], SIGKILL);
        }
        for (int slot = 0; slot < n; slot++) {
            waitpid(children[size_t(slot)], nullptr, 0);
            while (readSome(slot)) {
            }
            close(pipes[size_t(slot)]);
            check(slot, lines[size_t(slot)]);
        }
        done += n;
    }
}

inline void WriteLine(int fd, const std::string& line) {
    std::string text = line + "\n";
    if (write(fd, text.data(), text.size()) != ssize_t(text.size())) _exit(1);
}
