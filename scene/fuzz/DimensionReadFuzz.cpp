// libFuzzer target of the dimension records: any bytes read as the "ldat" chunk of each of the
// four dimension kinds load or fail without a crash, a hang or a leak, and whatever loaded
// gives its text, its box and its record again.
#include "core/fuzz/FuzzInputFile.h"
#include "core/kglBBox.h"
#include "core/kglFile.h"
#include "core/kglStream.h"
#include "scene/kglLeafKernel.h"

#include <cstdint>
#include <cstdlib>

namespace {

struct Harness {
    Harness() { kglInitBuiltInLeafKernels(); }
    FuzzInputFile input{"input.bin"};
    FuzzInputFile output{"output.bin"};
};

void LoadAndUse(const Harness& h, int kind)
{
    kglLeafKernel* kernel = kglCreateKernelByKind(kind);
    if (!kernel)
        abort();
    kglStream* in = kglStreamOpen(h.input.wide.c_str(), KGL_GENERIC_READ, KGL_OPEN_EXISTING, KGL_FILE_SHARE_READ,
                                  KGL_FILE_ATTRIBUTE_NORMAL);
    if (!in)
        abort();
    kernel->Send(LK_MSG_LOAD, in);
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
    for (int kind = 11; kind <= 14; kind++)
        LoadAndUse(h, kind);
    return 0;
}
