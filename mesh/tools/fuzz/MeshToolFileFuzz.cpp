// libFuzzer target of the mesh tools' records in a model file: any bytes read as a model with
// the mesh kinds and the mesh tools load or fail cleanly, and every tool read back then takes
// its list messages (items from the file's current indices and far past any list), recomputes
// and draws its feedback, without a crash, a hang, a leak or an allocation beyond the level a
// subdivision takes.
#include "core/fuzz/FuzzInputFile.h"
#include "mesh/tools/fuzz/MeshToolFuzzWorld.h"
#include "scene/fuzz/NativeFileFuzz.h"
#include "scene/history/kglModelingTool.h"
#include "scene/kglWorld.h"

#include <cstdint>

namespace {

// The input file outlives the document that reads it.
struct Harness {
    Harness() { OpenNativeFuzzDocument(tools.world, tools.server, input); }

    FuzzInputFile input{"input.ord"};
    MeshToolFuzzWorld tools;
};

void UseTools(kglWorld& world)
{
    for (kglModelingTool* tool : world.history) {
        for (uint32_t message : {MT_MSG_SELECT_ITEM, MT_MSG_TOGGLE_ITEM, MT_MSG_SELECT_ALL_ITEMS, MT_MSG_TOGGLE_ALL_ITEMS,
                                 MT_MSG_SELECT_ITEM_RANGE, MT_MSG_IS_ITEM_SELECTED, MT_MSG_DESELECT_ITEM})
            for (intptr_t index : {intptr_t(-1), intptr_t(3), intptr_t(1) << 40})
                tool->Send(message, 0, index);
        tool->Send(MT_MSG_CHANGED, -1);
        tool->Send(MT_MSG_DRAW, 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Harness h;
    h.input.Write(data, size);
    ReadNativeFuzzInput(h.tools.world, h.input, size, UseTools);
    return 0;
}
