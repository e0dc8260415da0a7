// libFuzzer target of the model-file reader: any bytes handed to the native filter as a file are
// read or refused cleanly, never crash, hang or leak. It runs on the test leaf kinds and test
// tools, so that node, kernel, tool and parameter chunks are all reached, into an empty document
// and into one that already holds a layer (the two ways a read goes).
#include "core/fuzz/FuzzInputFile.h"
#include "scene/fuzz/NativeFileFuzz.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglWorld.h"
#include "scene/testing/kglTestLeafKinds.h"
#include "scene/testing/kglTestTool.h"

#include <cstdint>

namespace {

struct Harness {
    Harness() {
        kglInitTestLeafKinds();
        OpenNativeFuzzDocument(world, server, input);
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
    ReadNativeFuzzInput(h.world, h.input, size);
    return 0;
}
