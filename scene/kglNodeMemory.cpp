// Node memory: per-size free lists over slabs that are never given back, kept per thread.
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
constexpr size_t kPieceBytes = size_t(1) << 20;
constexpr size_t kKeptSpareBytes = 4096;  // the rest of a piece below this is left unused
constexpr int kKeptFreeBytes = 256 << 20;
// A program has a handful of node classes; sizes past these lists go to the shared ones.
constexpr int kThreadLists = 8;

struct FreeNode {
    FreeNode* next;
};

struct NodeMemory {
    std::mutex lock;
    // A free list per node size.
    std::vector<std::pair<size_t, FreeNode*>> freeLists;
    uint8_t* next = nullptr;
    uint8_t* end = nullptr;
    // What ended threads left of their pieces, for the threads after them.
    std::vector<std::pair<uint8_t*, uint8_t*>> spares;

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

    uint8_t* Carve(size_t bytes)
    {
        if (size_t(end - next) < bytes)
            NewSlab(bytes);
        uint8_t* piece = next;
        next += bytes;
        return piece;
    }

    // A thread's piece: the rest of one an ended thread left (the latest first), else a new one.
    std::pair<uint8_t*, uint8_t*> TakePiece(size_t size)
    {
        for (size_t i = spares.size(); i-- > 0;) {
            auto piece = spares[i];
            if (size_t(piece.second - piece.first) >= size) {
                spares.erase(spares.begin() + long(i));
                return piece;
            }
        }
        uint8_t* piece = Carve(kPieceBytes);
        return {piece, piece + kPieceBytes};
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

// What one thread allocates from: a piece of a slab and the nodes it freed, so that a load or a
// reset takes the shared lock once a piece instead of once a node. Plain data, usable until the
// thread ends, also while static objects are destroyed.
struct ThreadNodes {
    std::pair<size_t, FreeNode*> lists[kThreadLists];
    uint8_t* next = nullptr;
    uint8_t* end = nullptr;

    FreeNode** FreeList(size_t size)
    {
        for (auto& list : lists) {
            if (list.first == size)
                return &list.second;
            if (list.first == 0) {
                list.first = size;
                return &list.second;
            }
        }
        return nullptr;
    }
};

thread_local ThreadNodes threadNodes;

// A thread that ends gives the nodes it freed and the rest of its piece back, where the others
// find them, so that threads coming and going do not make the memory grow.
struct ThreadNodesReturn {
    ~ThreadNodesReturn()
    {
        NodeMemory& memory = Memory();
        std::lock_guard<std::mutex> hold(memory.lock);
        if (size_t(threadNodes.end - threadNodes.next) >= kKeptSpareBytes)
            memory.spares.emplace_back(threadNodes.next, threadNodes.end);
        threadNodes.next = threadNodes.end = nullptr;
        for (auto& [size, list] : threadNodes.lists) {
            while (FreeNode* node = list) {
                list = node->next;
                FreeNode*& shared = memory.FreeList(size);
                shared = new (node) FreeNode{shared};
            }
        }
    }
};

thread_local ThreadNodesReturn threadNodesReturn;

// The thread's own free list of this size, or null for sizes only the shared lists keep. A
// thread that only frees nodes others made gives them back at its end too.
FreeNode** ThreadList(size_t size)
{
    if (size > kPieceBytes)
        return nullptr;
    (void)&threadNodesReturn;
    return threadNodes.FreeList(size);
}

// The thread's next piece, or the nodes of this size other threads gave back.
void* AllocShared(size_t size, FreeNode** threadList)
{
    NodeMemory& memory = Memory();
    std::lock_guard<std::mutex> hold(memory.lock);
    FreeNode*& shared = memory.FreeList(size);
    if (FreeNode* node = shared) {
        shared = node->next;
        if (threadList) {
            *threadList = shared;
            shared = nullptr;
        }
        return node;
    }
    if (!threadList)
        return memory.Carve(size);
    auto [piece, end] = memory.TakePiece(size);
    threadNodes.next = piece + size;
    threadNodes.end = end;
    return piece;
}

} // namespace

void* kglNodeAlloc(size_t size)
{
    size = SizeClass(size);
    FreeNode** list = ThreadList(size);
    if (list && *list) {
        FreeNode* node = *list;
        *list = node->next;
        return node;
    }
    if (list && size_t(threadNodes.end - threadNodes.next) >= size) {
        void* node = threadNodes.next;
        threadNodes.next += size;
        return node;
    }
    return AllocShared(size, list);
}

void kglNodeFree(void* node, size_t size)
{
    if (!node)
        return;
    size = SizeClass(size);
    if (FreeNode** list = ThreadList(size)) {
        *list = new (node) FreeNode{*list};
        return;
    }
    NodeMemory& memory = Memory();
    std::lock_guard<std::mutex> hold(memory.lock);
    FreeNode*& shared = memory.FreeList(size);
    shared = new (node) FreeNode{shared};
}

#endif
