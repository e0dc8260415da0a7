// libFuzzer target of the model-file reader with the program's own leaf kinds and tools: any
// bytes handed to the native filter as a file are read or refused cleanly, never crash, hang or
// leak. The kinds are those the program starts with, and a solid-kernel session runs through the
// bridge with the program's partition, so that the NURBS records, their parts and every other
// built-in record reach their kernels as a loaded model does; the size picks the load flags and
// whether the document already holds a layer.
#include "core/fuzz/FuzzInputFile.h"
#include "kgl_ps/kglpsSession.h"
#include "kits/pk/pk.h"
#include "leaves/kglBuiltInLeaves.h"
#include "scene/fuzz/NativeFileFuzz.h"
#include "scene/history/kglModelingServer.h"
#include "scene/history/kglToolRegistry.h"
#include "scene/kglMain.h"
#include "scene/kglWorld.h"

#include <cstdint>
#include <cstdlib>

namespace {

struct Harness {
    Harness()
    {
        kglSetBuiltInToolFactories();
        kglInitLeafKernels(kglBuiltInLeafKernels());
        kglToolRegistryInit();
        if (!kglpsSession::Start(nullptr) || PK_PARTITION_create_empty(&kglGetMain()->partition) != 0)
            abort();
        PK_PARTITION_set_current(kglGetMain()->partition);
        OpenNativeFuzzDocument(world, server, input);
    }
    ~Harness()
    {
        world.Reset();
        kglToolRegistryFree();
        kglpsSession::Stop();
        kglGetMain()->partition = 0;
    }

    FuzzInputFile input{"input.ord"};
    kglWorld world;
    MyFakeModelingServer server;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Harness h;
    h.input.Write(data, size);
    ReadNativeFuzzInput(h.world, h.input, size);
    return 0;
}
