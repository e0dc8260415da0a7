// libFuzzer target of the built-in leaf records other than the NURBS ones: any bytes read as the
// record of a light, either camera, a construction plane or any of the four dimension kinds, as
// an old and as a current file, load or fail without a crash, a hang or a leak, and whatever
// loaded gives its box and its record again.
#include "core/fuzz/FuzzInputFile.h"
#include "core/kglBBox.h"
#include "core/kglFile.h"
#include "core/kglStream.h"
#include "leaves/kglBuiltInLeaves.h"
#include "scene/kglLeafKernel.h"

#include <cstdint>
#include <initializer_list>
#include <cstdlib>

namespace {

struct Harness {
    Harness()
    {
        // Read as the program's start reads it, which keeps the kinds' places in the target.
        if (!kglBuiltInLeavesNamed)
            abort();
        kglInitBuiltInLeafKernels();
    }
    FuzzInputFile input{"input.bin"};
    FuzzInputFile output{"output.bin"};
};

void LoadAndUse(const Harness& h, int kind, intptr_t fileVersion)
{
    kglLeafKernel* kernel = kglCreateKernelByKind(kind);
    if (!kernel)
        abort();
    kglStream* in = kglStreamOpen(h.input.wide.c_str(), KGL_GENERIC_READ, KGL_OPEN_EXISTING, KGL_FILE_SHARE_READ,
                                  KGL_FILE_ATTRIBUTE_NORMAL);
    if (!in)
        abort();
    kernel->Send(LK_MSG_LOAD, in, fileVersion);
    kglStreamClose(in);
    kglBBox box;
    kernel->Send(LK_MSG_BOUNDING_BOX, &box);
    kglStream* out = kglStreamOpen(h.output.wide.c_str(), KGL_GENERIC_WRITE, KGL_CREATE_ALWAYS, 0,
                                   KGL_FILE_ATTRIBUTE_NORMAL);
    if (!out)
        abort();
    kernel->Send(LK_MSG_SAVE, out);
    kglStreamClose(out);
    kernel->Send(LK_MSG_RELEASE);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Harness h;
    h.input.Write(data, size);
    // Light, parallel and perspective camera, construction plane, the four dimensions.
    for (int kind : {2, 5, 6, 10, 11, 12, 13, 14})
        for (intptr_t version : {intptr_t(0), intptr_t(0xFFFF)})
            LoadAndUse(h, kind, version);
    return 0;
}
