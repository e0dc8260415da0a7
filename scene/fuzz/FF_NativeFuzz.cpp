// libFuzzer target of the model-file reader: any bytes handed to the native filter as a file are
// read or refused cleanly, never crash, hang or leak. It runs on the test leaf kinds and test
// tools, so that node, kernel, tool and parameter chunks are all reached, into an empty document
// and into one that already holds a layer (the two ways a read goes).
#include "core/kglFile.h"
#include "core/kglFolders.h"
#include "core/kglStream.h"
#include "core/fuzz/FuzzInputFile.h"
#include "scene/FF_Native.h"
#include "scene/kglGroup.h"
#include "scene/kglLayer.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglWorld.h"
#include "scene/testing/kglTestLeafKinds.h"
#include "scene/testing/kglTestTool.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

struct Harness {
    Harness() {
        kglInitTestLeafKinds();
        kglEnvironment env = kglGetEnvironment();
        env.tempFolder.SetUtf8(input.folder.c_str());
        env.documents.SetUtf8(input.folder.c_str());
        kglSetEnvironment(env);
        world.Reset();
        world.modelingServer = &server;
    }

    FuzzInputFile input{"input.ord"};
    kglTestToolRegistry tools;
    kglWorld world;
    MyFakeModelingServer server;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Harness h;
    h.input.Write(data, size);

    // The size picks the load flags and whether the document already holds a layer.
    static const uint32_t loadFlags[] = {0, 0x2c, 0x40, 0x140};
    h.world.loadFlags = loadFlags[size % 4];
    if (size & 4) {
        auto* layer = new kglLayer;
        layer->name = u"WALLS";
        h.world.AddLayer(layer);
    }
    kglStream* stream = kglStreamOpen(h.input.wide.c_str(), KGL_GENERIC_READ, KGL_OPEN_EXISTING,
                                      KGL_FILE_SHARE_READ, KGL_FILE_ATTRIBUTE_NORMAL);
    if (!stream) abort();
    FF_Native::Import(h.world.GetRootGroup(), stream);
    kglStreamClose(stream);
    h.world.Reset();
    return 0;
}
