// Arena contexts of the numerics kit and the storage routines that allocate records in them.
#include <cstdlib>
#include <new>

#include "kits/nl/gwNLib.h"

namespace gwNLib {

// Every allocation is its own block, chained so that the whole arena goes at once.
struct arena {
    // Each allocation is one block: the next pointer, then the caller's bytes from data onward,
    // sized as offsetof(block, data) plus the request; alignas(std::max_align_t) lets data hold
    // any record type.
    struct block {
        block* next;
        alignas(std::max_align_t) unsigned char data[1];
    };
    block* head = nullptr;

    void* Get(size_t bytes) {
        // Half of SIZE_MAX is the cap, so adding the header size can never wrap.
        if (bytes > SIZE_MAX / 2) return nullptr;
        // calloc zeroes the block, so every record starts zeroed; pushing on head lets the
        // destructor free all blocks in one walk.
        void* raw = std::calloc(1, offsetof(block, data) + bytes);
        if (!raw) return nullptr;
        block* b = static_cast<block*>(raw);
        b->next = head;
        head = b;
        return b->data;
    }
    ~arena() {
        while (head) {
            block* next = head->next;
            std::free(head);
            head = next;
        }
    }
};

}  // namespace gwNLib

using namespace gwNLib;

short N_inurbs(context* ctx) {
    if (!ctx) return NL_FAIL;
    // A second call keeps the existing arena and its records; allocation failure answers NL_FAIL.
    if (!ctx->mem) ctx->mem = new (std::nothrow) arena;
    return ctx->mem ? NL_OK : NL_FAIL;
}

short N_enurbs(context* ctx) {
    if (!ctx) return NL_FAIL;
    // Drops every record allocated in this context at once; pointers into them are no longer
    // usable.
    delete ctx->mem;
    ctx->mem = nullptr;
    return NL_OK;
}

context* kglNLibInit(context* ctx) {
    N_inurbs(ctx);
    return ctx;
}

void kglNLibExit(context* ctx) {
    N_enurbs(ctx);
}

void kglNLibReset(context* ctx) {
    N_enurbs(ctx);
    N_inurbs(ctx);
}

namespace {

template <class T>
T* Items(context* ctx, int64_t count) {
    // Null when N_inurbs never ran, when count is negative, or when count times sizeof(T) exceeds
    // half of SIZE_MAX.
    if (!ctx || !ctx->mem || count < 0 || uint64_t(count) > SIZE_MAX / sizeof(T) / 2) return nullptr;
    return static_cast<T*>(ctx->mem->Get(size_t(count) * sizeof(T)));
}

}  // namespace

polygon* S_getpol(int32_t n, context* ctx) {
    polygon* pol = Items<polygon>(ctx, 1);
    // Indices 0..n need n + 1 points; widening to int64_t keeps n = INT32_MAX from overflowing.
    hpoint* pts = pol ? Items<hpoint>(ctx, int64_t(n) + 1) : nullptr;
    if (!pts) return nullptr;
    pol->n = n;
    pol->Pw = pts;
    return pol;
}

knotvector* S_getknt(int32_t m, context* ctx) {
    knotvector* knt = Items<knotvector>(ctx, 1);
    double* u = knt ? Items<double>(ctx, int64_t(m) + 1) : nullptr;
    if (!u) return nullptr;
    knt->m = m;
    knt->U = u;
    return knt;
}

ctrlnet* S_getnet(int32_t n, int32_t m, context* ctx) {
    ctrlnet* net = Items<ctrlnet>(ctx, 1);
    hpoint** rows = net ? Items<hpoint*>(ctx, int64_t(n) + 1) : nullptr;
    hpoint* pts = rows ? Items<hpoint>(ctx, (int64_t(n) + 1) * (int64_t(m) + 1)) : nullptr;
    if (!pts) return nullptr;
    // All rows share one block of (n + 1)(m + 1) points; e.g. n = 1, m = 2 gives rows[0] = pts and
    // rows[1] = pts + 3.
    for (int32_t i = 0; i <= n; i++) rows[i] = pts + int64_t(i) * (int64_t(m) + 1);
    net->n = n;
    net->m = m;
    net->Pw = rows;
    return net;
}

double* S_getr1d(int32_t n, context* ctx) {
    // Exactly n values here, unlike the n + 1 of S_getp1d.
    return Items<double>(ctx, n);
}

point* S_getp1d(int32_t n, context* ctx) {
    return Items<point>(ctx, int64_t(n) + 1);
}

double** S_getr2d(int32_t rows, int32_t cols, context* ctx) {
    double** r = Items<double*>(ctx, rows);
    double* v = r ? Items<double>(ctx, int64_t(rows) * cols) : nullptr;
    if (!v || cols < 0) return nullptr;
    for (int32_t i = 0; i < rows; i++) r[i] = v + int64_t(i) * cols;
    return r;
}
