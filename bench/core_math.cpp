// Speed of the hottest foundation paths beside the standard library doing the same work: the
// in-place point transform, and appending ten million items to a growable array.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "core/kglFastMesh.h"
#include "core/kglMatrix44.h"

namespace {

constexpr uint32_t kPoints = 1'000'000;
constexpr uint32_t kAppends = 10'000'000;

// One fixed matrix, mixing translation, rotation and scale, shared by all three transform
// benchmarks so they do the same arithmetic.
kglMatrix44 SomeTransform() {
    kglMatrix44 m;
    m.Translate({1, 2, 3});
    m.RotateAxisDeg({1, 1, 0}, 30);
    m.Scale({2, 2, 2});
    return m;
}

// The points are never reset, so each iteration transforms the previous iteration's results; the
// work per pass is the same, but the values change.
void BM_TransformPointsInPlace(benchmark::State& state) {
    kglMatrix44 m = SomeTransform();
    std::vector<kglVector4> points(kPoints, kglVector4(1, 2, 3));
    for (auto _ : state) {
        m.TransformPointsInPlace(points.data(), kPoints);
        // This makes the writes to the points count as observable, so the loop cannot be dropped
        // as dead stores.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPoints);
}
BENCHMARK(BM_TransformPointsInPlace)->Unit(benchmark::kMillisecond);

// One call per point, as picking and snapping transform single points.
void BM_TransformOnePointPerCall(benchmark::State& state) {
    kglMatrix44 m = SomeTransform();
    std::vector<kglVector4> points(kPoints, kglVector4(1, 2, 3));
    for (auto _ : state) {
        // Each point gets its own call, so against the batched call above this shows the cost per
        // call.
        for (kglVector4& p : points) m.TransformPointsInPlace(&p, 1);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPoints);
}
BENCHMARK(BM_TransformOnePointPerCall)->Unit(benchmark::kMillisecond);

// The same row-vector product written directly over a std::vector of plain arrays.
void BM_StdVectorTransform(benchmark::State& state) {
    kglMatrix44 matrix = SomeTransform();
    // The indices follow a row-vector layout, with the translation in m[12..14]: for the point (1,
    // 2, 3), p[0] = m[0] + 2*m[4] + 3*m[8] + m[12]. The fourth component keeps its 1 and is never
    // written, and nothing divides by w.
    const double* m = matrix.m;
    std::vector<std::array<double, 4>> points(kPoints, std::array<double, 4>{1, 2, 3, 1});
    for (auto _ : state) {
        for (std::array<double, 4>& p : points) {
            // The inputs are copied first because p[0] is overwritten before p[1] and p[2] are
            // computed from x.
            double x = p[0], y = p[1], z = p[2];
            p[0] = x * m[0] + y * m[4] + z * m[8] + m[12];
            p[1] = x * m[1] + y * m[5] + z * m[9] + m[13];
            p[2] = x * m[2] + y * m[6] + z * m[10] + m[14];
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kPoints);
}
BENCHMARK(BM_StdVectorTransform)->Unit(benchmark::kMillisecond);

template <class T>
T Item(uint32_t i) {
    // A kglVector4 carries the index in x with zeros elsewhere; any other type is converted from
    // the index directly.
    if constexpr (std::is_same_v<T, kglVector4>)
        return kglVector4(i, 0, 0);
    else
        return T(i);
}

template <class T>
void FastMeshAppend(benchmark::State& state) {
    for (auto _ : state) {
        // The array is made inside the loop, so each iteration grows it from empty, reallocations
        // included, and its destruction is timed too.
        kglFastMesh<T> array;
        for (uint32_t i = 0; i < kAppends; i++) array.Append(Item<T>(i));
        benchmark::DoNotOptimize(array.GetItems());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kAppends);
}

template <class T>
void StdVectorPushBack(benchmark::State& state) {
    for (auto _ : state) {
        std::vector<T> array;
        for (uint32_t i = 0; i < kAppends; i++) array.push_back(Item<T>(i));
        benchmark::DoNotOptimize(array.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kAppends);
}

void BM_FastMeshAppendUint32(benchmark::State& state) {
    FastMeshAppend<uint32_t>(state);
}
void BM_StdVectorPushBackUint32(benchmark::State& state) {
    StdVectorPushBack<uint32_t>(state);
}
void BM_FastMeshAppendVector4(benchmark::State& state) {
    FastMeshAppend<kglVector4>(state);
}
void BM_StdVectorPushBackVector4(benchmark::State& state) {
    StdVectorPushBack<kglVector4>(state);
}
BENCHMARK(BM_FastMeshAppendUint32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdVectorPushBackUint32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FastMeshAppendVector4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdVectorPushBackVector4)->Unit(benchmark::kMillisecond);

}  // namespace
