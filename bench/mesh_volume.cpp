// The enclosed volume of a polygon soup: a 300 x 300 grid of unit quads at z = 1, every quad on
// corners of its own, once all walked alike and once with every second row walked the other way
// (each such quad then stays a piece of its own through the weld and is turned by the
// orientation). Both must give the grid's volume against the origin, 300² / 3.
//
//   bench_mesh_volume --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
#include "KGL_Lorix/kglRecordingLorix.h"
#include "bench/kglBenchClock.h"
#include "mesh/kglLKLD_PolyMesh.h"
#include "mesh/testing/kglTestPolyMeshes.h"
#include "scene/draw/kglDrawHooks.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

namespace {

constexpr unsigned kSide = 300;

// The grid's quads, each given its own four corners, the rows with turnRows set walked backwards.
void Soup(kglLKLD_PolyMesh& mesh, bool turnRows)
{
    kglFastMesh<kglVector4> grid, points;
    kglFastMesh<unsigned int> corners, sizes, indices;
    kglTestQuadGrid(kSide, grid, corners, sizes);
    for (uint32_t q = 0; q < sizes.GetCount(); ++q) {
        const bool turned = turnRows && (q / kSide) % 2 == 1;
        for (uint32_t k = 0; k < 4; ++k) {
            kglVector4 p = grid[corners[4 * q + (turned ? 3 - k : k)]];
            p.z = 1;
            points.Append(p);
            indices.Append(points.GetCount() - 1);
        }
    }
    if (!mesh.BuildFromPolygons(&points, &indices, &sizes, nullptr, nullptr))
        std::abort();
}

void BM_VolumeOfAQuadSoup(benchmark::State& state)
{
    // The measure cuts the quads into triangles with the display's tessellator.
    kglRecordingLorix display;
    kglSetLorix(&display);
    kglLKLD_PolyMesh mesh;
    Soup(mesh, state.range(0) != 0);
    double seconds = 0;
    for (auto _ : state) {
        double volume = 0;
        seconds += Seconds([&] { volume = mesh.GetVolume(); });
        if (std::fabs(volume - kSide * kSide / 3.0) > 1e-6)
            std::abort();
    }
    state.counters["cpu_s"] = seconds / double(state.iterations());
    kglSetLorix(nullptr);
}
BENCHMARK(BM_VolumeOfAQuadSoup)->ArgName("turned_rows")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
