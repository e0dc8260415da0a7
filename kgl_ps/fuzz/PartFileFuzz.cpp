// libFuzzer target of the part-file reader: any bytes, read as a text and as a binary part file
// through the bridge's frustrum, neither crash, hang nor leak, and whatever parts they give
// survive being measured, written back and deleted.
#include "core/fuzz/FuzzInputFile.h"
#include "kgl_ps/kglpsKernel.h"
#include "kgl_ps/kglpsSession.h"
#include "kits/pk/pk_part.h"

#include <cstdint>
#include <cstdlib>

namespace {

void Exercise(const int* parts, int n, const FuzzInputFile& out) {
    for (int i = 0; i < n; ++i) {
        double volume = 0;
        PK_TOPOL_eval_mass_props(parts[i], &volume);
        kglpsAskList(PK_BODY_ask_faces, parts[i]);
    }
    const PK_PART_transmit_o_t options{3, PK_transmit_format_text_c, PK_LOGICAL_true, 0, PK_LOGICAL_false, 0};
    PK_PART_transmit(n, parts, out.path.c_str(), &options);
    PK_ENTITY_delete(n, parts);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = kglpsSession::Start(nullptr);
    static FuzzInputFile text{"part.x_t"}, binary{"part.x_b"}, out{"out.x_t"};
    if (!started) abort();
    for (const FuzzInputFile* file : {&text, &binary}) {
        file->Write(data, size);
        const bool isText = file == &text;
        const PK_PART_receive_o_t options{6, isText ? PK_transmit_format_text_c : PK_transmit_format_xt_binary_c,
                                          PK_LOGICAL_false, PK_receive_native_c, {}, PK_receive_check_c};
        int n = 0;
        int* parts = nullptr;
        if (PK_PART_receive(file->path.c_str(), &options, &n, &parts) == PK_ERROR_no_errors) {
            kglpsKernelArray<int> hold(parts);
            Exercise(parts, n, out);
        }
    }
    return 0;
}
