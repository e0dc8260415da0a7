// The rollback store behind the kernel's delta callbacks: each delta a chain of 1024-byte
// blocks under a key the store hands out. Codes are the kernel's error codes; every refusal
// is also printed to standard output.
#pragma once

#include "kgl_ps/kglpsExport.h"

enum : int {
    FRU_delta_ok = 0,
    FRU_delta_bad_key = 565,    // key out of range, no such delta, or wrong state
    FRU_delta_no_memory = 901,
    FRU_delta_past_end = 1082,  // a read asked for more than the delta holds
};

inline constexpr int FRU_delta_block_size = 1024;

KGLPS_API int FRU_delta_open_for_write(int mark, int* key);
KGLPS_API int FRU_delta_open_for_read(int key);
KGLPS_API int FRU_delta_write(int key, unsigned count, const char* bytes);
// A null buffer skips the bytes.
KGLPS_API int FRU_delta_read(int key, unsigned count, char* buffer);
KGLPS_API int FRU_delta_delete(int key);
KGLPS_API int FRU_delta_close(int key);
// Action 1 initialises the store, 2 frees it with every delta; 1 when done, else 0.
KGLPS_API int FRU__delta_init(int action);
// Frees the delta at the table index and its blocks.
KGLPS_API void free_delta(int index);
// The key table's size (0 when the store is not initialised).
KGLPS_API int FRU_delta_capacity();
