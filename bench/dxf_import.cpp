// Importing a 50 MB ASCII DXF drawing (made by ezdxf: lines, circles, arcs, solids, 3D faces,
// 2D and 3D polylines, light polylines, ellipses and splines on three layers) into a model,
// beside ezdxf's own readfile of the same file, timed once in a Python process when the
// benchmark starts. The goal is ten times ezdxf's speed: ratio is ezdxf's time over ours.
//
//   bench_dxf_import --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
#include "PlugIns/Dxf/testing/DxfTestImport.h"
#include "bench/kglBenchClock.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace {

constexpr int kMegabytes = 50;

struct LargeDrawing {
    std::string path;
    kglBenchTime ezdxf;
    double bytes = 0;
};

// The drawing, written and read by ezdxf once per process.
const LargeDrawing& Drawing()
{
    static const LargeDrawing drawing = [] {
        LargeDrawing d;
        const char* base = std::getenv("TMPDIR");
        d.path = std::string(base ? base : "/tmp") + "/bench-dxf-import.dxf";
        std::string command = std::string(ORDALIS_PYTHON3) + " " + DXF_EZDXF_SCRIPT + " --large " + d.path + " " +
                              std::to_string(kMegabytes);
        FILE* script = popen(command.c_str(), "r");
        if (!script || std::fscanf(script, "%lf %lf", &d.ezdxf.cpu, &d.ezdxf.wall) != 2 || pclose(script))
            std::abort();
        struct stat info;
        if (stat(d.path.c_str(), &info))
            std::abort();
        d.bytes = double(info.st_size);
        return d;
    }();
    return drawing;
}

void BM_DxfImport(benchmark::State& state)
{
    const LargeDrawing& drawing = Drawing();
    kglBenchTime ours;
    uint32_t leaves = 0;
    for (auto _ : state) {
        DxfTestImport import;
        ours += Timed([&] {
            if (import.ImportFile(drawing.path) != 1)
                std::abort();
        });
        leaves = import.ChildCount();
    }
    const double n = double(state.iterations());
    state.counters["MB"] = drawing.bytes / 1e6;
    state.counters["leaves"] = leaves;
    state.counters["MB_s"] = drawing.bytes / 1e6 * n / ours.cpu;
    state.counters["ezdxf_MB_s"] = drawing.bytes / 1e6 / drawing.ezdxf.cpu;
    state.counters["ratio"] = drawing.ezdxf.cpu * n / ours.cpu;
    state.counters["ratio_wall"] = drawing.ezdxf.wall * n / ours.wall;
}
BENCHMARK(BM_DxfImport)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
