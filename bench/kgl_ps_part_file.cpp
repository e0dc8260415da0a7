// Part files of a 186-face body: the kernel's save and receive (of a file received before, and
// of one it has not seen), and the receive with the import into surface leaves, each beside the
// engine writing and reading the same shape in its binary form directly (the import also beside
// the engine reading it and making its faces B-surfaces); the ratios of our
// processor time to the engine's, with the wall-clock ones beside, close the run.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench/kglpsBenchBlocks.h"
#include "bench/main/kglBenchRatios.h"
#include "kgl_ps/kglpsImporter.h"
#include "kgl_ps/kglpsPlugin.h"
#include "kgl_ps/kglpsSession.h"
#include "kits/pk/bench/occt_anchor.h"
#include "kits/pk/pk_part.h"
#include "nurbs/testing/kglTestNurbsLeaves.h"
#include "scene/kglGroup.h"
#include "scene/kglHostService.h"
#include "scene/kglWorld.h"

namespace {

constexpr int kBumps = 6;  // 6 + 5 x 36 faces

std::string Folder()
{
    static const std::string folder = [] {
        std::string path = std::filesystem::temp_directory_path() / "ordalis_bench_part_file";
        std::filesystem::create_directories(path);
        return path + "/";
    }();
    return folder;
}

const PK_PART_transmit_o_t kBinary{3, PK_transmit_format_binary_c, PK_LOGICAL_true, 0, PK_LOGICAL_false, 0};
const PK_PART_receive_o_t kReceive{6, PK_transmit_format_binary_c, PK_LOGICAL_false, PK_receive_native_c, {},
                                   PK_receive_check_c};

// One receive of the part at key, whose bodies are deleted again.
void ReceiveAndDelete(const std::string& key)
{
    int n = 0;
    int* parts = nullptr;
    PK_PART_receive(key.c_str(), &kReceive, &n, &parts);
    PK_ENTITY_delete(n, parts);
    PK_MEMORY_free(parts);
}

void BM_Save(benchmark::State& state)
{
    kglpsSession::Start(nullptr);
    const int body = kglpsBenchBumpyBlock(kBumps);
    const std::string key = Folder() + "ours.x_b";
    for (auto _ : state) PK_PART_transmit(1, &body, key.c_str(), &kBinary);
    kglpsSession::Stop();
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);

void BM_AnchorWrite(benchmark::State& state)
{
    pk_anchor::Shape* shape = pk_anchor::MakeBumpyBlock(kBumps);
    const std::string path = Folder() + "engine.bin";
    for (auto _ : state) benchmark::DoNotOptimize(pk_anchor::WriteBinary(shape, path.c_str()));
    pk_anchor::Free(shape);
}
BENCHMARK(BM_AnchorWrite)->Unit(benchmark::kMillisecond);

void BM_Receive(benchmark::State& state)
{
    kglpsSession::Start(nullptr);
    const int body = kglpsBenchBumpyBlock(kBumps);
    const std::string key = Folder() + "ours.x_b";
    PK_PART_transmit(1, &body, key.c_str(), &kBinary);
    for (auto _ : state) {
        ReceiveAndDelete(key);
    }
    kglpsSession::Stop();
}
BENCHMARK(BM_Receive)->Unit(benchmark::kMillisecond);

// Each round receives a section the kernel has not seen: the body is turned a little and sent
// again before it, outside the timing, so the shape's check runs every time.
void BM_ReceiveFirstTime(benchmark::State& state)
{
    kglpsSession::Start(nullptr);
    const int body = kglpsBenchBumpyBlock(kBumps);
    const std::string key = Folder() + "ours.x_b";
    const PK_VECTOR_t origin{{0, 0, 0}}, axis{{0, 0, 1}};
    PK_TRANSF_t turn = 0;
    PK_TRANSF_create_rotation(&origin, &axis, 1e-3, &turn);
    for (auto _ : state) {
        state.PauseTiming();
        PK_BODY_transform(body, turn, 1e-6);
        PK_PART_transmit(1, &body, key.c_str(), &kBinary);
        state.ResumeTiming();
        ReceiveAndDelete(key);
    }
    kglpsSession::Stop();
}
BENCHMARK(BM_ReceiveFirstTime)->Unit(benchmark::kMillisecond);

void* Resolver(int service, int, int) { return reinterpret_cast<void*>(kglHostService(service)); }

void BM_ReceiveAndImport(benchmark::State& state)
{
    kglpsPluginProc(-2, reinterpret_cast<intptr_t>(&Resolver), 0);
    kglInitTestNurbsLeafKinds();
    kglpsSession::Start(nullptr);
    const int body = kglpsBenchBumpyBlock(kBumps);
    const std::string file = Folder() + "ours.x_b";
    PK_PART_transmit(1, &body, file.c_str(), &kBinary);
    kglpsImportOptions options;
    options.CreateTopGroup = 0;
    kglpsImport importer(options);
    kglWorld world;
    const kglString name(kglUtf8ToUtf16(file).c_str());
    for (auto _ : state) {
        kglpsImport::ImportResult result{};
        importer.Import(name, world.GetRootGroup(), &result);
        state.PauseTiming();
        world.Reset();
        state.ResumeTiming();
    }
    kglpsSession::Stop();
}
BENCHMARK(BM_ReceiveAndImport)->Unit(benchmark::kMillisecond);

void BM_AnchorRead(benchmark::State& state)
{
    pk_anchor::Shape* made = pk_anchor::MakeBumpyBlock(kBumps);
    const std::string path = Folder() + "engine.bin";
    pk_anchor::WriteBinary(made, path.c_str());
    pk_anchor::Free(made);
    for (auto _ : state) pk_anchor::Free(pk_anchor::ReadBinary(path.c_str()));
}
BENCHMARK(BM_AnchorRead)->Unit(benchmark::kMillisecond);

// The engine's side of the import: the file read and its faces made B-surfaces.
void BM_AnchorReadAndConvert(benchmark::State& state)
{
    pk_anchor::Shape* made = pk_anchor::MakeBumpyBlock(kBumps);
    const std::string path = Folder() + "engine.bin";
    pk_anchor::WriteBinary(made, path.c_str());
    pk_anchor::Free(made);
    for (auto _ : state) state.counters["faces"] = pk_anchor::ReadAndConvertFaces(path.c_str());
}
BENCHMARK(BM_AnchorReadAndConvert)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return kglBenchRunWithRatios(argc, argv,
                                 {{"BM_Save", "BM_AnchorWrite"},
                                  {"BM_Receive", "BM_AnchorRead"},
                                  {"BM_ReceiveFirstTime", "BM_AnchorRead"},
                                  {"BM_ReceiveAndImport", "BM_AnchorRead"},
                                  {"BM_ReceiveAndImport", "BM_AnchorReadAndConvert"}});
}
