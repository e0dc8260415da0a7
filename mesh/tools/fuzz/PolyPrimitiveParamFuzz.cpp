// libFuzzer target of the polygon primitives' parameters: the first byte picks the primitive,
// the second the parameter said to have changed, and the rest fill its values one after another
// (counts, sizes, angles, handle points, cap switches) as a model file or the page may leave
// them. Every primitive rebuilds and draws its handles without a crash, a hang, an allocation
// beyond what the limit on counts allows, or a point that is not finite.
#include "mesh/kglLKLD_PolyMesh.h"
#include "mesh/tools/fuzz/MeshToolFuzzWorld.h"
#include "mesh/tools/kglMeshTools.h"
#include "scene/history/kglModelingTool.h"
#include "scene/history/kglMTParameter.h"
#include "scene/history/kglToolRegistry.h"
#include "scene/kglLeaf.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kPrimitiveIds[] = {125, 126, 82, 124, 127, 128};

// Reads the next bytes into the value, as many as it holds or as are left.
struct Reader {
    const uint8_t* data;
    size_t left;

    void Fill(void* value, size_t size)
    {
        const size_t n = size < left ? size : left;
        std::memcpy(value, data, n);
        data += n;
        left -= n;
    }
};

void FillParameter(kglMTParameter& p, Reader& in)
{
    if (!p.value || p.isArray)
        return;
    switch (p.type) {
        case MTP_DOUBLE: in.Fill(p.value, sizeof(double)); break;
        case MTP_INT: in.Fill(p.value, sizeof(int32_t)); break;
        case MTP_POINT: in.Fill(p.value, 3 * sizeof(double)); break;
        case MTP_FLAGS: in.Fill(p.value, size_t(p.itemCount) * sizeof(int32_t)); break;
        default: break;
    }
}

void ExpectFinite(kglLKLD_PolyMesh* mesh)
{
    if (!mesh || !mesh->pVerts)
        return;
    kglLKLD_PM_WVert* v = mesh->pVerts;
    do {
        for (double c : v->vPos)
            if (!std::isfinite(c))
                abort();
        v = v->pNext;
    } while (v != mesh->pVerts);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static MeshToolFuzzWorld h;
    if (size < 2)
        return 0;
    const int toolId = kPrimitiveIds[data[0] % (sizeof(kPrimitiveIds) / sizeof(kPrimitiveIds[0]))];
    kglModelingTool* tool = kglToolRegistryNewById(toolId);
    if (!tool)
        abort();
    if (tool->Send(MT_MSG_ATTACH, &h.server, 0) != 1)
        abort();
    h.world.history.Append(tool);
    kglMTParamArray params;
    tool->Send(MT_MSG_PARAMETERS, &params);
    Reader in{data + 2, size - 2};
    for (int32_t i = 0; i < params.count; i++)
        FillParameter(params.items[i], in);
    const int changed = int(data[1] % (params.count + 1)) - 1;
    tool->Send(MT_MSG_CHANGED, changed);
    ExpectFinite(kglPolyMeshOf(tool->resultLeaf));
    tool->Send(MT_MSG_DRAW, 1);
    tool->Send(MT_MSG_CHANGED, -1);
    ExpectFinite(kglPolyMeshOf(tool->resultLeaf));
    h.world.Reset();
    return 0;
}
