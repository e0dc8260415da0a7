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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Harness h;
    h.input.Write(data, size);
    ReadNativeFuzzInput(h.tools.world, h.input, size, UseHistoryTools);
    return 0;
}
