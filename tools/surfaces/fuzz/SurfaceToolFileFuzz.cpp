// libFuzzer target of the surface tools' records in a model file: any bytes read as a model with
// the program's leaf kinds and its curve and surface tools load or fail cleanly, and every tool
// read back (skins with their marks and seams, the solid primitives with their frames, text
// with its font record, planar fills) then takes its list messages (items from the file's
// current indices and far past any list), recomputes and draws its feedback, without a crash, a
// hang or a leak.
#include "KGL_Lorix/kglRecordingLorix.h"
#include "core/fuzz/FuzzInputFile.h"
#include "kgl_ps/kglpsSession.h"
#include "kits/pk/pk.h"
#include "leaves/kglBuiltInLeaves.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/fuzz/NativeFileFuzz.h"
#include "scene/history/kglModelingServer.h"
#include "scene/history/kglModelingTool.h"
#include "scene/history/kglToolRegistry.h"
#include "scene/kglMain.h"
#include "scene/kglWorld.h"
#include "tools/curves/kglCurveTools.h"
#include "tools/surfaces/kglSurfaceTools.h"

#include <fontconfig/fontconfig.h>

#include <cstdint>
#include <cstdlib>

namespace {

// Every tool counts as the page's, so that its feedback is drawn.
class Server final : public kglHeadlessModelingServer {
public:
    using kglHeadlessModelingServer::kglHeadlessModelingServer;
    int IsToolInteractive(kglModelingTool*) override { return 1; }
};

struct Harness {
    Harness()
    {
        // Named as the program's start names them.
        kglSetBuiltInToolFactories();
        kglSetCurveToolFactories();
        kglSetSurfaceToolFactories();
        kglInitLeafKernels(kglBuiltInLeafKernels());
        kglToolRegistryInit();
        if (!kglpsSession::Start(nullptr) || PK_PARTITION_create_empty(&kglGetMain()->partition) != 0)
            abort();
        PK_PARTITION_set_current(kglGetMain()->partition);
        kglSetLorix(&display);
        OpenNativeFuzzDocument(world, server, input);
    }
    ~Harness()
    {
        world.Reset();
        kglSetLorix(nullptr);
        kglToolRegistryFree();
        kglpsSession::Stop();
        kglGetMain()->partition = 0;
        // The text tool's font lookups load fontconfig's configuration once for the process;
        // released here, so that what is left at the end is what the tools leaked.
        FcFini();
    }

    FuzzInputFile input{"input.ord"};
    kglRecordingLorix display;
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
