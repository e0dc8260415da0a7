// libFuzzer target of the mesh edit tools on the polygon meshes of a model file: the first byte
// tells how many bytes of the split tool's private data follow, then come eight pick bytes and
// the model file. On each polygon-mesh object read, the face-to-face weld tool takes two picks;
// then the split tool takes the private data and the picks as clicks on its offered edges
// (items past the list, ends, middles and a point that is no number among them). Both draw,
// without a crash, a hang or a mesh left broken.
#include "KGL_Lorix/kglLorix.h"
#include "KGL_Lorix/kglMemoryPresentTarget.h"
#include "core/fuzz/FuzzInputFile.h"
#include "mesh/kglLKLD_PolyMesh.h"
#include "mesh/tools/MT_PMFaceExtend.h"
#include "mesh/tools/MT_PMSplitPoly.h"
#include "mesh/tools/fuzz/MeshToolFuzzWorld.h"
#include "scene/draw/kglHitRecord.h"
#include "scene/fuzz/NativeFileFuzz.h"
#include "scene/kglGroup.h"
#include "scene/kglLeaf.h"

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

namespace {

constexpr size_t kPicks = 8;
// Where along its edge each click lands, from the tail.
const double kClickAt[] = {0.5, 0.0, 0.005, 0.995, 1.0, std::numeric_limits<double>::quiet_NaN()};

// Hands the tools the hit of the pick being made, as the views would.
class EditFuzzServer final : public kglHeadlessModelingServer {
public:
    using kglHeadlessModelingServer::kglHeadlessModelingServer;
    int IsToolInteractive(kglModelingTool*) override { return 1; }
    kglHitRecord* ChooseHit() override { return hit; }
    kglHitRecord* hit = nullptr;
};

struct Harness {
    Harness()
    {
        OpenNativeFuzzDocument(tools.world, tools.server, input);
        if (lorix.Open(kglLX_EngineOpenGL) != 1 || lorix.AttachView(&view) != 1 || lorix.SetCurrentView(&view) != 1)
            abort();
    }
    ~Harness() { lorix.Close(); }

    // The pick of the tool's item on the leaf: the names 1, the tool, the leaf, 0 and the item.
    void Pick(kglModelingTool* tool, kglLeaf* leaf, uint32_t item, const kglVector4* point)
    {
        uint32_t buffer[16];
        lorix.EnterSelectionMode(buffer, 16);
        lorix.InitNames();
        lorix.PushNamePtr(tool);
        lorix.PushNamePtr(leaf);
        lorix.ExitSelectionMode();
        const uint32_t toolName = lorix.GetNamePtr(1) == tool ? 1 : 2;
        const uint32_t words[] = {5, 0, 0, 1, toolName, 3 - toolName, 0, item};
        kglHitRecord record(words, lorix);
        server.hit = &record;
        tool->Send(MT_MSG_SELECT_ITEM, 0, point);
        server.hit = nullptr;
    }

    // A mesh whole before the tool's picks is whole after them.
    static void ExpectWhole(kglLKLD_PolyMesh* mesh, bool whole)
    {
        if (whole && mesh->CheckConsistency(0) != 1)
            abort();
    }

    void Split(const uint8_t* picks)
    {
        auto* tool = static_cast<MT_PMSplitPoly*>(kglToolRegistryNewById(MT_PMSplitPoly::kToolId));
        if (tool->Send(MT_MSG_ATTACH, &server) == 1) {
            kglLKLD_PolyMesh* mesh = tool->target.mesh;
            const bool whole = mesh->CheckConsistency(0) == 1;
            if (kglStream* stream = kglStreamOpen(data.wide.c_str(), KGL_GENERIC_READ, KGL_OPEN_EXISTING, 0, 0)) {
                tool->Send(MT_MSG_LOAD_DATA, stream, intptr_t(tools.world.fileVersion));
                kglStreamClose(stream);
            }
            for (size_t i = 0; i < kPicks; i++) {
                const uint32_t item = picks[i];
                kglVector4 point{0, 0, 0, 1};
                if (item < tool->candidates.GetCount()) {
                    const double* a = tool->candidates[item]->pTailVert->vPos;
                    const double* b = tool->candidates[item]->pHeadVert->vPos;
                    const double t = kClickAt[i % 6];
                    point = kglVector4{a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1]), a[2] + t * (b[2] - a[2]), 1};
                }
                Pick(tool, tool->target.leaf, item, &point);
                if (i == kPicks / 2)
                    tool->Send(MT_MSG_CHANGED, MT_PMSplitPoly::NEW_CHAIN);
            }
            tool->Send(MT_MSG_DRAW, 1);
            ExpectWhole(mesh, whole);
            tool->Send(MT_MSG_END);
        }
        tool->Release();
    }

    void Weld(const uint8_t* picks)
    {
        auto* tool = static_cast<MT_PMFaceExtend*>(kglToolRegistryNewById(MT_PMFaceExtend::kToolId));
        if (tool->Send(MT_MSG_ATTACH, &server) == 1) {
            kglLKLD_PolyMesh* mesh = tool->target.mesh;
            const bool whole = mesh->CheckConsistency(0) == 1;
            tool->Send(MT_MSG_DRAW, 1);
            Pick(tool, tool->target.leaf, picks[0], nullptr);
            Pick(tool, tool->target.leaf, picks[1], nullptr);
            tool->Send(MT_MSG_DRAW, 1);
            ExpectWhole(mesh, whole);
            tool->Send(MT_MSG_END);
        }
        tool->Release();
    }

    FuzzInputFile input{"input.ord"};
    FuzzInputFile data{"chain.dat"};
    MeshToolFuzzWorld tools;
    EditFuzzServer server{&tools.world};
    kglLorix lorix;
    kglMemoryPresentTarget view{16, 16};
    const uint8_t* picks = nullptr;
};

Harness* harness = nullptr;

// Each tool edits the objects read as the one before left them; the copies the tools make of
// history results are not listed.
void EditMeshes(kglWorld& world)
{
    std::vector<kglLeaf*> meshes;
    for (kglNode* node : world.GetRootGroup()->children)
        if (kglPolyMeshOf(node))
            meshes.push_back(static_cast<kglLeaf*>(node));
    for (kglLeaf* leaf : meshes) {
        harness->server.SetCurrentNode(leaf);
        harness->Weld(harness->picks);
        harness->Split(harness->picks);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Harness h;
    harness = &h;
    if (size < 1)
        return 0;
    const size_t chain = data[0] < size - 1 ? data[0] : size - 1;
    if (size < 1 + chain + kPicks)
        return 0;
    h.data.Write(data + 1, chain);
    h.picks = data + 1 + chain;
    const size_t rest = size - 1 - chain - kPicks;
    h.input.Write(h.picks + kPicks, rest);
    ReadNativeFuzzInput(h.tools.world, h.input, rest, EditMeshes);
    return 0;
}
