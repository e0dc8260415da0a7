// libFuzzer target of the "surf" record reader: any bytes read as the payload of a surface
// leaf's chunk are read or refused cleanly, never crash, hang or allocate without bound; what was
// read is repaired, copied and written again. A solid-kernel session runs, so that a "brep"
// chunk is received as it would be in the program.
#include <cstdint>
#include <cstdlib>

#include "core/fuzz/FuzzInputFile.h"
#include "core/kglFile.h"
#include "core/kglStream.h"
#include "kits/pk/pk.h"
#include "nurbs/kglLKLD_NurbsSurf.h"

namespace {

void NoStatus(int* status) { *status = 0; }

struct Harness {
    Harness() {
        PK_SESSION_frustrum_t f{};
        f.session_start = NoStatus;
        PK_SESSION_register_frustrum(&f);
        PK_SESSION_start_o_t options;
        PK_SESSION_start_o_m(options);
        PK_SESSION_start(&options);
    }
    FuzzInputFile input{"input.surf"};
    FuzzInputFile output{"output.surf"};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Harness h;
    h.input.Write(data, size);
    kglStream* in = kglStreamOpen(h.input.wide.c_str(), KGL_GENERIC_READ, KGL_OPEN_EXISTING, KGL_FILE_SHARE_READ,
                                  KGL_FILE_ATTRIBUTE_NORMAL);
    if (!in) abort();
    kglStreamSetLimit(in, uint32_t(size), 1);
    kglLKLD_NurbsSurf surf;
    surf.Read(nullptr, in, uint32_t(size));
    kglStreamClose(in);

    surf.IsValid(0);
    surf.Repair();
    kglLKLD_NurbsSurf copy;
    copy.Copy(surf);
    kglStream* out = kglStreamOpen(h.output.wide.c_str(), KGL_GENERIC_WRITE, KGL_CREATE_ALWAYS, 0,
                                   KGL_FILE_ATTRIBUTE_NORMAL);
    if (!out) abort();
    copy.Write(nullptr, out);
    kglStreamClose(out);
    return 0;
}
