// libFuzzer target of the transform tools' records in a model file: any bytes read as a model
// with the program's leaf kinds, the mesh kinds and the transform tools load or fail cleanly,
// and every tool read back (the solid mirror with its private records, the object mirror, the
// combine tools) then takes its list messages (items from the file's current indices and far
// past any list), recomputes and draws its feedback, without a crash, a hang or a leak.
#include "KGL_Lorix/kglRecordingLorix.h"
#include "core/fuzz/FuzzInputFile.h"
#include "kgl_ps/kglpsPlugin.h"
#include "kgl_ps/kglpsSession.h"
#include "kgl_ps/testing/kglpsTestBridge.h"
#include "kits/pk/pk.h"
#include "leaves/kglBuiltInLeaves.h"
#include "mesh/kinds/kglBuiltInMeshKinds.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/fuzz/NativeFileFuzz.h"
#include "scene/history/kglModelingServer.h"
#include "scene/history/kglModelingTool.h"
#include "scene/history/kglToolRegistry.h"
#include "scene/kglHostService.h"
#include "scene/kglMain.h"
#include "scene/kglWorld.h"
#include "tools/transform/kglTransformTools.h"

#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {

// Every tool counts as the page's, so that its feedback is drawn.
class Server final : public kglHeadlessModelingServer {
public:
    using kglHeadlessModelingServer::kglHeadlessModelingServer;
    int IsToolInteractive(kglModelingTool*) override { return 1; }
};

void* HostService(int service, int, int)
{
    return reinterpret_cast<void*>(kglHostService(service));
}

struct Harness {
    Harness()
    {
        // Named as the program's start names them, which keeps the kinds' places.
        if (!kglBuiltInMeshKindsNamed)
            abort();
        kglSetBuiltInToolFactories();
        kglSetTransformToolFactories();
        kglInitLeafKernels(kglBuiltInLeafKernels());
        kglToolRegistryInit();
        if (!kglpsSession::Start(nullptr) || PK_PARTITION_create_empty(&kglGetMain()->partition) != 0)
            abort();
        PK_PARTITION_set_current(kglGetMain()->partition);
        // The solid mirror reaches the kernel through the bridge's translators, as in the program.
        kglpsPluginProc(-2, reinterpret_cast<intptr_t>(&HostService), 0);
        bridge.emplace();
        kglSetLorix(&display);
        OpenNativeFuzzDocument(world, server, input);
    }
    ~Harness()
    {
        world.Reset();
        kglSetLorix(nullptr);
        bridge.reset();
        kglpsPluginProc(-2, 0, 0);
        kglToolRegistryFree();
        kglpsSession::Stop();
        kglGetMain()->partition = 0;
    }

    FuzzInputFile input{"input.ord"};
    kglRecordingLorix display;
    std::optional<kglpsTestBridge> bridge;
    kglWorld world;
    Server server{&world};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Harness h;
    h.input.Write(data, size);
    ReadNativeFuzzInput(h.world, h.input, size, UseHistoryTools);
    return 0;
}
