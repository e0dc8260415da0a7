// What the export benchmarks do with the bodies an export made: count them and their faces
// into the run's counters, then delete them, all outside the timing, so that the next
// iteration starts from the same partition.
#pragma once

#include <benchmark/benchmark.h>

#include <vector>

#include "kits/pk/pk.h"

inline void kglpsBenchCountAndDeleteBodies(benchmark::State& state, std::vector<int>& bodies)
{
    state.PauseTiming();
    int faces = 0;
    for (int body : bodies) {
        int n = 0;
        PK_BODY_ask_faces(body, &n, nullptr);
        faces += n;
    }
    state.counters["faces"] = faces;
    state.counters["bodies"] = double(bodies.size());
    PK_ENTITY_delete(int(bodies.size()), bodies.data());
    state.ResumeTiming();
}
