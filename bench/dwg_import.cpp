// Importing a 50 MB DWG drawing of the test writer (lines, circles, arcs, light polylines with
// bulges, 3D faces and solids on two layers) into a model, beside the DXF import of the same
// drawing written as ASCII group pairs. The goal is not slower than the DXF import: ratio is the
// DXF import's time over the DWG import's.
//
//   bench_dwg_import --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
#include "PlugIns/Dwg/testing/DwgTestImport.h"
#include "PlugIns/Dwg/testing/DwgTestWriter.h"
#include "PlugIns/Dxf/testing/DxfTestImport.h"
#include "bench/kglBenchClock.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

constexpr double kMegabytes = 50;

std::string Number(double v)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.17g", v);
    return text;
}

// One round of entities written both ways, moved along x by the round.
void AddRound(DwgTestWriter& dwg, DxfPairs& dxf, uint64_t walls, uint64_t pipes, int round)
{
    const double x = 10.0 * round;
    auto point = [&](int code, double px, double py, double pz) {
        dxf.insert(dxf.end(), {{code, Number(px)}, {code + 10, Number(py)}, {code + 20, Number(pz)}});
    };
    dwg.AddLine({walls}, {x, 0, 0}, {x + 4, 1, 2});
    dxf.insert(dxf.end(), {{0, "LINE"}, {8, "Walls"}});
    point(10, x, 0, 0);
    point(11, x + 4, 1, 2);
    dwg.AddCircle({pipes}, {x + 2, 2, 0}, 1.5);
    dxf.insert(dxf.end(), {{0, "CIRCLE"}, {8, "Pipes"}});
    point(10, x + 2, 2, 0);
    dxf.push_back({40, "1.5"});
    dwg.AddArc({walls}, {x, 5, 0}, 2, 0.5, 2.5);
    dxf.insert(dxf.end(), {{0, "ARC"}, {8, "Walls"}});
    point(10, x, 5, 0);
    dxf.insert(dxf.end(), {{40, "2"}, {50, Number(0.5 * 57.29577951308)}, {51, Number(2.5 * 57.29577951308)}});
    dwg.AddLwPolyline({walls}, {{x, 0}, {x + 2, 0}, {x + 2, 2}, {x, 3}}, {0, 0.5, 0, -1}, 512);
    dxf.insert(dxf.end(), {{0, "LWPOLYLINE"}, {8, "Walls"}, {90, "4"}, {70, "1"}});
    const double lw[4][3] = {{x, 0, 0}, {x + 2, 0, 0.5}, {x + 2, 2, 0}, {x, 3, -1}};
    for (const auto& v : lw)
        dxf.insert(dxf.end(), {{10, Number(v[0])}, {20, Number(v[1])}, {42, Number(v[2])}});
    dwg.Add3dFace({pipes}, {{x, 0, 0}, {x + 1, 0, 0}, {x + 1, 1, 0}, {x, 1, 1}});
    dxf.insert(dxf.end(), {{0, "3DFACE"}, {8, "Pipes"}});
    const double face[4][3] = {{x, 0, 0}, {x + 1, 0, 0}, {x + 1, 1, 0}, {x, 1, 1}};
    for (int i = 0; i < 4; i++)
        point(10 + i, face[i][0], face[i][1], face[i][2]);
    dwg.AddOutline(31, {walls}, {{x, 0}, {x + 1, 0}, {x, 1}, {x + 1, 1}});
    dxf.insert(dxf.end(), {{0, "SOLID"}, {8, "Walls"}});
    const double solid[4][2] = {{x, 0}, {x + 1, 0}, {x, 1}, {x + 1, 1}};
    for (int i = 0; i < 4; i++)
        point(10 + i, solid[i][0], solid[i][1], 0);
}

struct LargeDrawing {
    std::string dwgPath, dxfPath;
    double bytes = 0;
};

// Both files, written once per process.
const LargeDrawing& Drawing()
{
    static const LargeDrawing drawing = [] {
        LargeDrawing d;
        const char* base = std::getenv("TMPDIR");
        const std::string folder = base ? base : "/tmp";
        d.dwgPath = folder + "/bench-dwg-import.dwg";
        d.dxfPath = folder + "/bench-dwg-import.dxf";
        DwgTestWriter dwg("AC1015");
        dwg.AddBlockHeader("*Model_Space");
        const uint64_t walls = dwg.AddLayer("Walls", 1), pipes = dwg.AddLayer("Pipes", 5);
        DxfPairs dxf;
        // A round takes about 435 bytes of DWG.
        const int rounds = int(kMegabytes * 1e6 / 435);
        for (int r = 0; r < rounds; r++)
            AddRound(dwg, dxf, walls, pipes, r);
        const std::string bytes = dwg.File();
        d.bytes = double(bytes.size());
        std::ofstream(d.dwgPath, std::ios::binary) << bytes;
        std::ofstream(d.dxfPath, std::ios::binary) << DxfAscii(DxfEntities(dxf));
        return d;
    }();
    return drawing;
}

void BM_DwgImport(benchmark::State& state)
{
    const LargeDrawing& drawing = Drawing();
    kglBenchTime dwgTime, dxfTime;
    uint32_t leaves = 0;
    for (auto _ : state) {
        DwgTestImport dwg;
        dwgTime += Timed([&] {
            if (dwg.ImportFile(drawing.dwgPath) != 1)
                std::abort();
        });
        leaves = dwg.ChildCount();
        DxfTestImport dxf;
        dxfTime += Timed([&] {
            if (dxf.ImportFile(drawing.dxfPath) != 1 || dxf.ChildCount() != leaves)
                std::abort();
        });
    }
    const double n = double(state.iterations());
    state.counters["MB"] = drawing.bytes / 1e6;
    state.counters["leaves"] = leaves;
    state.counters["MB_s"] = drawing.bytes / 1e6 * n / dwgTime.cpu;
    state.counters["ratio"] = dxfTime.cpu / dwgTime.cpu;
    state.counters["ratio_wall"] = dxfTime.wall / dwgTime.wall;
}
BENCHMARK(BM_DwgImport)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
