// libFuzzer target of the rollback path: a partition is marked, the bridge's store then holds
// any bytes under the mark's key (a fuzzing build takes them whatever their checksum, so they
// reach the snapshot and shape readers), and going to the mark either fails with the partition
// as it was or restores it; neither crashes, hangs nor leaks.
#include "kgl_ps/kglpsDelta.h"
#include "kgl_ps/kglpsSession.h"
#include "kits/pk/pk.h"

#include <cstdint>
#include <cstdlib>
#include <initializer_list>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = kglpsSession::Start(nullptr);
    if (!started) abort();
    PK_VECTOR_t corner{{0, 0, 0}};
    int body = 0, later = 0, mark = 0, partition = 0, key = 0;
    PK_BODY_create_solid_block(1, 1, 1, &corner, &body);
    PK_SESSION_ask_curr_partition(&partition);
    if (PK_PARTITION_make_pmark(partition, &mark) != PK_ERROR_no_errors) abort();
    PK_BODY_create_solid_block(2, 1, 1, &corner, &later);
    // The mark's delta is the store's only one: its key comes back to the next delta.
    FRU_delta_delete(1);
    if (FRU_delta_open_for_write(0, &key) != FRU_delta_ok || key != 1) abort();
    FRU_delta_write(key, unsigned(size), reinterpret_cast<const char*>(data));
    FRU_delta_close(key);
    if (PK_PMARK_goto(mark) != PK_ERROR_no_errors) {
        PK_LOGICAL_t is = 0;
        PK_ENTITY_is(later, &is);
        if (!is) abort();  // a refused delta changes nothing
    }
    PK_PMARK_delete(mark);
    for (int tag : {body, later}) {
        PK_LOGICAL_t is = 0;
        PK_ENTITY_is(tag, &is);
        if (is) PK_ENTITY_delete(1, &tag);
    }
    return 0;
}
