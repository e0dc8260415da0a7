// libFuzzer target of the point-cloud importer: any bytes as a point file are imported into a
// world without a crash, a hang or a leak, with and without the import's own layer.
#include "core/kglFile.h"
#include "core/kglStream.h"
#include "core/fuzz/FuzzInputFile.h"
#include "scene/FF_PointCloud.h"
#include "scene/kglGroup.h"
#include "scene/kglWorld.h"
#include "scene/testing/kglTestPointMesh.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

struct Harness {
    Harness() {
        kglInitTestLeafKindsWithPointMesh();
        world.Reset();
    }
    FuzzInputFile input{"input.txt"};
    kglWorld world;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Harness h;
    h.input.Write(data, size);
    // Load flag 0x1 leaves the layer out.
    h.world.loadFlags = size % 2;
    kglStream* stream = kglStreamOpen(h.input.wide.c_str(), KGL_GENERIC_READ, KGL_OPEN_EXISTING,
                                      KGL_FILE_SHARE_READ, KGL_FILE_ATTRIBUTE_NORMAL);
    if (!stream) abort();
    FF_PointCloud::Import(h.world.GetRootGroup(), stream);
    kglStreamClose(stream);
    h.world.Reset();
    return 0;
}
