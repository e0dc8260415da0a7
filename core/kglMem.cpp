// The raw allocator with exact block sizes, the per-deliverable hook table, hooked blocks and
// the byte and word utilities.
#include "core/kglMem.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// In front of every block: its exact size and, for hooked blocks, the allocating deliverable's
// table. 16 bytes keep the data aligned for any element type.
struct alignas(16) Header {
    // The exact size the caller asked for, not the size malloc reserved; kglMemExpand may lower it
    // while the allocation itself stays as large as before.
    size_t size;
    // Null for blocks from kglMemAlloc and set by kglMemNewBlock; kglMemBlockRealloc,
    // kglMemBlockSize and kglMemBlockFree call through it, so only blocks made by kglMemNewBlock
    // may be passed to them.
    const kglMemHooks* hooks;
};
static_assert(sizeof(Header) == 16);

constexpr size_t kPage = 4096;

Header* HeaderOf(const void* block) { return const_cast<Header*>(static_cast<const Header*>(block) - 1); }

void* DataOf(Header* header) { return header + 1; }

const kglMemHooks hookTable = {kglMemExpand, kglMemRealloc, kglMemSizeOf, kglMemRelease};

// Moves a block into a new allocation of size bytes, giving the old memory back.
void* MoveBlock(void* block, size_t size)
{
    // On failure the old block is left untouched and still owned by the caller. The hook pointer
    // is copied by hand because kglMemAlloc leaves it null.
    void* moved = kglMemAlloc(size);
    if (!moved)
        return nullptr;
    std::memcpy(moved, block, std::min(size, kglMemSizeOf(block)));
    HeaderOf(moved)->hooks = HeaderOf(block)->hooks;
    kglMemRelease(block);
    return moved;
}

} // namespace

void* kglMemAlloc(size_t size)
{
    // Guards the addition sizeof(Header) + size against wrapping round to a small allocation.
    if (size > SIZE_MAX - sizeof(Header))
        return nullptr;
    auto* header = static_cast<Header*>(std::malloc(sizeof(Header) + size));
    if (!header)
        return nullptr;
    *header = Header{size, nullptr};
    return DataOf(header);
}

size_t kglMemSizeOf(const void* block) { return block ? HeaderOf(block)->size : 0; }

// Shrinking keeps the block where it is; growth in place is not offered.
void* kglMemExpand(void* block, size_t size)
{
    // Only a size at or below the recorded one succeeds; the recorded size drops but no memory is
    // returned to the heap.
    if (!block || size > HeaderOf(block)->size)
        return nullptr;
    HeaderOf(block)->size = size;
    return block;
}

void* kglMemRealloc(void* block, size_t size)
{
    if (!block)
        return kglMemAlloc(size);
    size_t old = kglMemSizeOf(block);
    // Traced: old 12000, size 5000 rounds up to 8192, which is below 12000, so the block moves;
    // old 6000, size 5000 stays with realloc; old 200, size 100 moves because it is a small
    // shrink.
    size_t roundedUp = (size + kPage - 1) / kPage * kPage;
    // A small block that shrinks, or a large one that shrinks below its last page, moves.
    if ((size < kPage && size < old) || roundedUp < old)
        return MoveBlock(block, size);
    if (size > SIZE_MAX - sizeof(Header))
        return nullptr;
    // The header travels with the data, so the hook pointer survives the realloc unchanged.
    auto* header = static_cast<Header*>(std::realloc(HeaderOf(block), sizeof(Header) + size));
    if (!header)
        return nullptr;
    header->size = size;
    return DataOf(header);
}

void kglMemRelease(void* block)
{
    if (block)
        std::free(HeaderOf(block));
}

const kglMemHooks* kglMemGetHooks() { return &hookTable; }

void* kglMemNewBlock(uint32_t flags, size_t size)
{
    void* block = kglMemAlloc(size);
    if (!block)
        return nullptr;
    HeaderOf(block)->hooks = kglMemGetHooks();
    // Without KGL_MEM_ZERO the data bytes are left as malloc returned them.
    if (flags & KGL_MEM_ZERO)
        std::memset(block, 0, size);
    return block;
}

void* kglMemBlockRealloc(void* block, size_t size, uint32_t flags)
{
    if (!block)
        return nullptr;
    const kglMemHooks* hooks = HeaderOf(block)->hooks;
    // The old size is read before reallocating, because afterwards the old block may be gone. Only
    // bytes past it are zeroed: old 10, size 16 clears bytes 10 to 15.
    size_t old = hooks->size(block);
    void* resized = hooks->reallocate(block, size);
    if (resized && (flags & KGL_MEM_ZERO) && size > old)
        std::memset(static_cast<char*>(resized) + old, 0, size - old);
    return resized;
}

size_t kglMemBlockSize(const void* block) { return block ? HeaderOf(block)->hooks->size(block) : 0; }

void kglMemBlockFree(void* block)
{
    if (block)
        HeaderOf(block)->hooks->release(block);
}

int kglMemResize(void** data, size_t size, uint32_t flags)
{
    if (!data)
        return 0;
    // A null block with size 0 allocates nothing and still reports success.
    if (!*data) {
        if (size == 0)
            return 1;
        void* block = kglMemNewBlock(flags, size);
        if (!block)
            return 0;
        *data = block;
        return 1;
    }
    if (size == 0) {
        kglMemBlockFree(*data);
        *data = nullptr;
        return 1;
    }
    // On failure *data keeps the old pointer, so the caller's block stays valid.
    void* block = kglMemBlockRealloc(*data, size, flags);
    if (!block)
        return 0;
    *data = block;
    return 1;
}

void kglMemFree(void** data) { kglMemResize(data, 0, 0); }

void kglMemCopy(void* dst, const void* src, size_t n) { std::memmove(dst, src, n); }

void kglMemMoveDwords(void* dst, const void* src, size_t n) { std::memmove(dst, src, n * 4); }

void kglMemMove(void* dst, const void* src, size_t n) { std::memmove(dst, src, n); }

void kglMemFill(void* dst, uint8_t value, size_t n) { std::memset(dst, value, n); }

void kglMemFillDwords(void* dst, uint32_t value, size_t n)
{
    // n counts words; each is copied bytewise, so dst need not be 4-byte aligned.
    auto* bytes = static_cast<uint8_t*>(dst);
    for (size_t i = 0; i < n; ++i)
        std::memcpy(bytes + 4 * i, &value, 4);
}

void kglMemZero(void* dst, size_t n) { std::memset(dst, 0, n); }

int kglMemCompare(const void* a, const void* b, size_t n) { return std::memcmp(a, b, n); }

int kglMemEqual(const void* a, const void* b, size_t n) { return std::memcmp(a, b, n) == 0; }

int kglMemEqualDwords(const void* a, const void* b, size_t n) { return std::memcmp(a, b, n * 4) == 0; }

const uint32_t* kglFindDword(const uint32_t* words, size_t n, uint32_t key)
{
    const uint32_t* found = std::find(words, words + n, key);
    return found == words + n ? nullptr : found;
}

void* const* kglFindPointer(void* const* pointers, size_t n, const void* key)
{
    void* const* found = std::find(pointers, pointers + n, key);
    return found == pointers + n ? nullptr : found;
}

int kglRemapValues(double* values, int n, double a, double b)
{
    if (!values || n <= 0)
        return 1;
    // Any value equal to the first maps to a even if it is not first, and if first equals last
    // everything becomes a. Traced with {2, 5, 4}, a 0, b 10: 2 gives 0, 5 gives 15, 4 gives 10.
    const double first = values[0], last = values[n - 1];
    for (int i = 0; i < n; ++i) {
        double v = values[i];
        if (v == first || first == last)
            values[i] = a;
        else if (v == last)
            values[i] = b;
        else
            values[i] = a + (v - first) * (b - a) / (last - first);
    }
    return 1;
}

void kglSnapValues(double* values, int n, double step)
{
    double s = std::fabs(step);
    // Written as !(s >= 1e-12) so that a NaN step is also rejected.
    if (!values || !(s >= 1e-12))
        return;
    for (int i = 0; i < n; ++i)
        values[i] = s * std::floor(values[i] * (1.0 / s) + 0.5);
}
