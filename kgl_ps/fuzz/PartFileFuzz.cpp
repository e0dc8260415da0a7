// libFuzzer target of the part-file reader: any bytes, read as a text and as a binary part file
// through the bridge's frustrum (a fuzzing build takes any checksum, so changed shapes reach the
// engine's reader), neither crash, hang nor leak, and whatever parts and assemblies they give
// survive being measured, checked, faceted, written back and deleted.
#include "core/fuzz/FuzzInputFile.h"
#include "kgl_ps/kglpsKernel.h"
#include "kgl_ps/kglpsSession.h"
#include "kits/pk/pk_part.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// The parts and every part their assemblies hold, each once.
std::vector<int> WithHeldParts(const int* parts, int n) {
    std::vector<int> all, pending(parts, parts + n);
    while (!pending.empty()) {
        const int part = pending.back();
        pending.pop_back();
        if (std::find(all.begin(), all.end(), part) != all.end()) continue;
        all.push_back(part);
        const std::vector<int> held = kglpsAskList(PK_ASSEMBLY_ask_parts, part);
        pending.insert(pending.end(), held.begin(), held.end());
    }
    return all;
}

// The body's check and its faceting at a display's tolerances each finish, with or without an
// error; a part that is no body is refused by both.
void CheckAndFacet(int part) {
    PK_BODY_check_o_t check{};
    check.o_t_version = 4;
    int n = 0;
    PK_check_fault_t* faults = nullptr;
    if (PK_BODY_check(part, &check, &n, &faults) == PK_ERROR_no_errors) PK_MEMORY_free(faults);
    PK_TOPOL_facet_2_o_t facet{};
    facet.control.chord_tolerance = {PK_LOGICAL_true, 0.01};
    facet.control.angular_tolerance = {PK_LOGICAL_true, 0.35};
    facet.choice.want[PK_TOPOL_fctab_point_vec - PK_TOPOL_fctab_first] = PK_LOGICAL_true;
    PK_TOPOL_facet_2_r_t tables{};
    if (PK_TOPOL_facet_2(1, &part, nullptr, &facet, &tables) == PK_ERROR_no_errors) PK_TOPOL_facet_2_r_f(&tables);
}

void Exercise(const int* parts, int n, const FuzzInputFile& out) {
    std::vector<int> all = WithHeldParts(parts, n);
    for (int part : all) {
        double volume = 0;
        PK_TOPOL_eval_mass_props(part, &volume);
        kglpsAskList(PK_BODY_ask_faces, part);
        CheckAndFacet(part);
    }
    const PK_PART_transmit_o_t options{3, PK_transmit_format_text_c, PK_LOGICAL_true, 0, PK_LOGICAL_false, 0};
    PK_PART_transmit(n, parts, out.path.c_str(), &options);
    PK_ENTITY_delete(int(all.size()), all.data());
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
