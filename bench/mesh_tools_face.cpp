// Speed of the face edit tool's live offset: 10,000 selected faces (a 100 x 100 block) of a
// 200 x 200 quad grid dragged through 100 offset steps, beside the same moves done by plain
// arithmetic on arrays of the starting positions and directions. Before timing, the two results
// are compared; the ratio of processor times (tool / arrays) closes the run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "bench/main/kglBenchRatios.h"
#include "mesh/kglLKLD_PolyMesh.h"
#include "mesh/kinds/kglBuiltInMeshKinds.h"
#include "mesh/testing/kglTestPolyMeshes.h"
#include "mesh/tools/MT_PMFace.h"
#include "mesh/tools/kglMeshTools.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglGroup.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglWorld.h"

namespace {

constexpr unsigned kGrid = 200, kBlockFrom = 50, kBlockTo = 150;
constexpr int kSteps = 100;
constexpr double kStep = 0.01;

// The offset of drag step s.
double OffsetAt(int s) { return kStep * (s + 1); }

// The grid in a leaf of the document, its middle block of faces selected and the leaf current.
struct GridDocument {
    kglWorld world;
    kglHeadlessModelingServer server{&world};
    kglLeaf* leaf = nullptr;
    kglLKLD_PolyMesh* mesh = nullptr;

    GridDocument()
    {
        kglInitLeafKernels(kglBuiltInLeafKernels());
        world.modelingServer = &server;
        leaf = kglNewLeafByKind(MT_KIND_POLYMESH);
        world.GetRootGroup()->AddChild(leaf);
        mesh = kglPolyMeshOf(leaf);
        kglFastMesh<kglVector4> points;
        kglFastMesh<unsigned int> indices, sizes;
        kglTestQuadGrid(kGrid, points, indices, sizes);
        mesh->BuildFromPolygons(&points, &indices, &sizes, nullptr, nullptr);
        unsigned place = 0;
        kglRingForEach(mesh->GetFirstFace(), [&](kglLKLD_PM_WFace* f) {
            const unsigned i = place % kGrid, j = place / kGrid;
            if (i >= kBlockFrom && i < kBlockTo && j >= kBlockFrom && j < kBlockTo)
                mesh->SelectFace(f);
            place++;
        });
        server.SetCurrentNode(leaf);
    }
    ~GridDocument() { world.Reset(); }
};

// The tool's move taken as arrays: starts, normal and inset directions, three doubles a vertex.
struct ArrayMove {
    std::vector<double> start, normal, in, position;

    explicit ArrayMove(const MT_PMFace& tool)
    {
        for (uint32_t i = 0; i < tool.moveVerts.GetCount(); i++)
            for (int k = 0; k < 3; k++) {
                start.push_back((&tool.moveStarts[i].x)[k]);
                normal.push_back((&tool.moveNormals[i].x)[k]);
                in.push_back((&tool.moveInsets[i].x)[k]);
            }
        position.resize(start.size());
    }
    void Step(double offset, double inset)
    {
        for (size_t i = 0; i < position.size(); i++)
            position[i] = start[i] + inset * in[i] + offset * normal[i];
    }
};

// The tool on the document, its move begun by a first drag step.
MT_PMFace* DraggingTool(GridDocument& doc)
{
    auto* tool = new MT_PMFace;
    tool->Send(MT_MSG_ATTACH, &doc.server);
    tool->offset = OffsetAt(0);
    tool->Send(MT_MSG_CHANGING, MT_PMFace::OFFSET);
    return tool;
}

// The largest distance between where the tool put the moved vertices and the arrays' result.
double Disagreement(const MT_PMFace& tool, const ArrayMove& arrays)
{
    double worst = 0;
    for (uint32_t i = 0; i < tool.moveVerts.GetCount(); i++)
        for (int k = 0; k < 3; k++)
            worst = std::max(worst, std::abs(tool.moveVerts[i]->vPos[k] - arrays.position[3 * i + k]));
    return worst;
}

void BM_FaceToolOffsetDrag(benchmark::State& state)
{
    if (!kglBuiltInMeshKindsNamed)
        state.SkipWithError("mesh kinds");
    GridDocument doc;
    MT_PMFace* tool = DraggingTool(doc);
    {
        ArrayMove arrays(*tool);
        tool->offset = OffsetAt(kSteps - 1);
        tool->Send(MT_MSG_CHANGING, MT_PMFace::OFFSET);
        arrays.Step(tool->offset, 0);
        state.counters["max_diff"] = Disagreement(*tool, arrays);
    }
    for (auto _ : state)
        for (int s = 0; s < kSteps; s++) {
            tool->offset = OffsetAt(s);
            benchmark::DoNotOptimize(tool->Send(MT_MSG_CHANGING, MT_PMFace::OFFSET));
        }
    state.counters["vertices"] = tool->moveVerts.GetCount();
    tool->Send(MT_MSG_END);
    tool->Release();
}
BENCHMARK(BM_FaceToolOffsetDrag)->Unit(benchmark::kMillisecond)->Repetitions(5);

void BM_ArrayOffsetDrag(benchmark::State& state)
{
    GridDocument doc;
    MT_PMFace* tool = DraggingTool(doc);
    ArrayMove arrays(*tool);
    tool->Send(MT_MSG_END);
    tool->Release();
    for (auto _ : state)
        for (int s = 0; s < kSteps; s++) {
            arrays.Step(OffsetAt(s), 0);
            benchmark::DoNotOptimize(arrays.position.data());
            benchmark::ClobberMemory();
        }
}
BENCHMARK(BM_ArrayOffsetDrag)->Unit(benchmark::kMillisecond)->Repetitions(5);

}  // namespace

int main(int argc, char** argv)
{
    return kglBenchRunWithRatios(argc, argv, {{"BM_FaceToolOffsetDrag", "BM_ArrayOffsetDrag"}});
}
