// Node memory: per-size free lists over slabs that are never given back.
#include "scene/kglNodeMemory.h"

#include <algorithm>
#include <cstdint>
#include <malloc.h>
#include <mutex>
#include <new>
#include <sys/mman.h>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)

// The sanitizer must see every node allocated and freed on its own.
void* kglNodeAlloc(size_t size) { return ::operator new(size); }
void kglNodeFree(void* node, size_t) { ::operator delete(node); }

#else

namespace {

constexpr size_t kAlignment = 16;
constexpr size_t kHugePage = size_t(2) << 20;
constexpr size_t kSlabBytes = size_t(32) << 20;
constexpr int kKeptFreeBytes = 256 << 20;

struct FreeNode {
    FreeNode* next;
};

struct NodeMemory {
    std::mutex lock;
    // A free list per node size; a program has a handful of node classes.
    std::vector<std::pair<size_t, FreeNode*>> freeLists;
    uint8_t* next = nullptr;
    uint8_t* end = nullptr;

    FreeNode*& FreeList(size_t size)
    {
        for (auto& list : freeLists)
            if (list.first == size)
                return list.second;
        freeLists.emplace_back(size, nullptr);
        return freeLists.back().second;
    }

    // A new slab, aligned so that the kernel can back it with huge pages where it offers them.
    void NewSlab(size_t atLeast)
    {
        size_t bytes = std::max(kSlabBytes, (atLeast + kHugePage - 1) / kHugePage * kHugePage);
        void* mapped = mmap(nullptr, bytes + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED)
            throw std::bad_alloc();
        auto start = (reinterpret_cast<uintptr_t>(mapped) + kHugePage - 1) / kHugePage * kHugePage;
        next = reinterpret_cast<uint8_t*>(start);
        end = next + bytes;
        madvise(next, bytes, MADV_HUGEPAGE);
    }
};

// Never destroyed: nodes of static worlds are freed after every static object is gone. The
// small blocks each node owns (names, kernels) are kept by the C library once freed, too, rather
// than given back at the end of every reset and faulted in again by the next load.
NodeMemory& Memory()
{
    static NodeMemory* memory = [] {
        mallopt(M_TRIM_THRESHOLD, kKeptFreeBytes);
        return new NodeMemory;
    }();
    return *memory;
}

size_t SizeClass(size_t size) { return (std::max(size, sizeof(FreeNode)) + kAlignment - 1) / kAlignment * kAlignment; }

} // namespace

void* kglNodeAlloc(size_t size)
{
    size = SizeClass(size);
    NodeMemory& memory = Memory();
    std::lock_guard<std::mutex> hold(memory.lock);
    FreeNode*& list = memory.FreeList(size);
    if (FreeNode* node = list) {
        list = node->next;
        return node;
    }
    if (size_t(memory.end - memory.next) < size)
        memory.NewSlab(size);
    void* node = memory.next;
    memory.next += size;
    return node;
}

void kglNodeFree(void* node, size_t size)
{
    if (!node)
        return;
    NodeMemory& memory = Memory();
    std::lock_guard<std::mutex> hold(memory.lock);
    FreeNode*& list = memory.FreeList(SizeClass(size));
    list = new (node) FreeNode{list};
}

#endif
