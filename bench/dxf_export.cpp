// Writing the model imported from a 50 MB ASCII DXF drawing (made by ezdxf, as the import
// benchmark's) as a 2000 DXF file, beside ezdxf's own saveas of the same drawing, timed once in
// a Python process when the benchmark starts. ratio is ezdxf's time over ours; MB_s counts the
// bytes we write.
//
//   bench_dxf_export --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
#include "KGL_Lorix/kglRecordingLorix.h"
#include "PlugIns/Dxf/DxfPlugin.h"
#include "PlugIns/Dxf/testing/DxfTestImport.h"
#include "bench/kglBenchClock.h"
#include "core/kglStream.h"
#include "core/kglString.h"
#include "scene/draw/kglDrawHooks.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/stat.h>

namespace {

constexpr int kMegabytes = 50;

struct SavedDrawing {
    std::string path, folder;
    kglBenchTime ezdxf;
    double ezdxfBytes = 0;
};

std::string Run(const std::string& command)
{
    FILE* script = popen(command.c_str(), "r");
    char line[256] = "";
    if (!script || !std::fgets(line, sizeof(line), script) || pclose(script))
        std::abort();
    return line;
}

// The drawing written by ezdxf, and ezdxf's saveas of it timed, once per process.
const SavedDrawing& Drawing()
{
    static const SavedDrawing drawing = [] {
        SavedDrawing d;
        const char* base = std::getenv("TMPDIR");
        d.folder = std::string(base ? base : "/tmp") + "/";
        d.path = d.folder + "bench-dxf-export.dxf";
        const std::string script = std::string(ORDALIS_PYTHON3) + " " + DXF_EZDXF_SCRIPT;
        Run(script + " --large " + d.path + " " + std::to_string(kMegabytes));
        const std::string timed = Run(script + " --saveas " + d.path + " " + d.folder + "bench-dxf-export-ezdxf.dxf");
        if (std::sscanf(timed.c_str(), "%lf %lf %lf", &d.ezdxf.cpu, &d.ezdxf.wall, &d.ezdxfBytes) != 3)
            std::abort();
        return d;
    }();
    return drawing;
}

void BM_DxfExport(benchmark::State& state)
{
    const SavedDrawing& drawing = Drawing();
    kglRecordingLorix display;
    kglSetLorix(&display);
    auto model = std::make_unique<DxfTestImport>();
    if (model->ImportFile(drawing.path) != 1)
        std::abort();
    const std::u16string out = kglUtf8ToUtf16(drawing.folder + "bench-dxf-export-ours.dxf");
    kglBenchTime ours;
    double bytes = 0;
    for (auto _ : state) {
        ours += Timed([&] {
            kglStream* stream = kglStreamOpen(out.c_str(), KGL_GENERIC_WRITE, KGL_CREATE_ALWAYS, 0, 0);
            if (!stream || DxfExport(&model->world, stream) != 1)
                std::abort();
            bytes = kglStreamTell(stream);
            if (!kglStreamClose(stream))
                std::abort();
        });
    }
    kglSetLorix(nullptr);
    const double n = double(state.iterations());
    state.counters["MB"] = bytes / 1e6;
    state.counters["MB_s"] = bytes / 1e6 * n / ours.cpu;
    state.counters["ezdxf_MB_s"] = drawing.ezdxfBytes / 1e6 / drawing.ezdxf.cpu;
    state.counters["ratio"] = drawing.ezdxf.cpu * n / ours.cpu;
    state.counters["ratio_wall"] = drawing.ezdxf.wall * n / ours.wall;
}
BENCHMARK(BM_DxfExport)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
