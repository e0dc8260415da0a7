// Memory hooks under the growable arrays, the raw allocator behind them, byte and word utilities,
// and the two value-array helpers (remap, snap).
//
// Every block remembers the hook table of the deliverable that allocated it, so a block handed
// across a deliverable boundary is resized and freed by the allocator that made it. A block is
// addressed by its data pointer; its header (hook table and exact size) sits in front of it.
#pragma once

#include <cstddef>
#include <cstdint>

// Flag of kglMemNewBlock, kglMemBlockRealloc and kglMemResize: zero the new data bytes.
constexpr uint32_t KGL_MEM_ZERO = 0x40;

struct kglMemHooks {
    void* (*expand)(void* block, size_t size);
    void* (*reallocate)(void* block, size_t size);
    size_t (*size)(const void* block);
    void (*release)(void* block);
};

// Raw allocation with exact sizes; the reallocation gives small shrinking blocks back to the heap.
void* kglMemAlloc(size_t size);
size_t kglMemSizeOf(const void* block);
void* kglMemExpand(void* block, size_t size);
void* kglMemRealloc(void* block, size_t size);
void kglMemRelease(void* block);

// This deliverable's hook table.
const kglMemHooks* kglMemGetHooks();

void* kglMemNewBlock(uint32_t flags, size_t size);
void* kglMemBlockRealloc(void* block, size_t size, uint32_t flags);
size_t kglMemBlockSize(const void* block);
void kglMemBlockFree(void* block);
// Resizes the block behind *data (null: none); size 0 frees it. 1 on success, 0 on failure with
// *data and its bytes unchanged.
int kglMemResize(void** data, size_t size, uint32_t flags);
void kglMemFree(void** data);

template <class T>
int kglMemResize(T** data, size_t size, uint32_t flags)
{
    return kglMemResize(reinterpret_cast<void**>(data), size, flags);
}
template <class T>
void kglMemFree(T** data)
{
    kglMemFree(reinterpret_cast<void**>(data));
}

void kglMemCopy(void* dst, const void* src, size_t n);
void kglMemMoveDwords(void* dst, const void* src, size_t n);
void kglMemMove(void* dst, const void* src, size_t n);
void kglMemFill(void* dst, uint8_t value, size_t n);
void kglMemFillDwords(void* dst, uint32_t value, size_t n);
void kglMemZero(void* dst, size_t n);
int kglMemCompare(const void* a, const void* b, size_t n);
int kglMemEqual(const void* a, const void* b, size_t n);
int kglMemEqualDwords(const void* a, const void* b, size_t n);
const uint32_t* kglFindDword(const uint32_t* words, size_t n, uint32_t key);
void* const* kglFindPointer(void* const* pointers, size_t n, const void* key);

// Maps the n values linearly so that the first becomes a and the last b. Returns 1.
int kglRemapValues(double* values, int n, double a, double b);
// Rounds every value to the nearest multiple of |step|; nothing for a step below 1e-12.
void kglSnapValues(double* values, int n, double step);
