// A document for the benchmarks of the modelling tools, as the tools meet it: a world with the
// built-in leaf kernels and a headless server; and the timing of a tool's recomputes.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench/kglBenchClock.h"
#include "leaves/kglBuiltInLeaves.h"
#include "scene/history/kglModelingServer.h"
#include "scene/history/kglModelingTool.h"
#include "scene/kglWorld.h"

struct kglBenchToolDocument {
    kglWorld world;
    kglHeadlessModelingServer server{&world};
    kglBenchToolDocument()
    {
        kglInitLeafKernels(kglBuiltInLeafKernels());
        world.modelingServer = &server;
    }
};

// Both clocks over reps recomputes of the tool, each answering a change of the parameter index.
inline kglBenchTime kglBenchRecomputes(kglModelingTool& tool, int reps, intptr_t index)
{
    return Timed([&] {
        for (int r = 0; r < reps; r++)
            benchmark::DoNotOptimize(tool.Send(MT_MSG_CHANGED, index));
    });
}
