// The rollback store: deltas as chains of fixed blocks, keyed by table index + 1.
#include "kgl_ps/kglpsDelta.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace {

// used counts the filled bytes of data, and next links the blocks in the order they were written.
struct Block {
    int used = 0;
    Block* next = nullptr;
    char data[FRU_delta_block_size];
};

// mark is whatever the opener for writing passed in. The delta is in write mode while open is set
// and reading is clear, and in read mode while both are set; reading stays set after a close.
// current and position are the cursor within the block chain.
struct Delta {
    int mark = 0;
    bool open = false;
    bool reading = false;
    Block* first = nullptr;
    Block* current = nullptr;
    int position = 0;
};

// Slot i of the table holds the delta with key i + 1, and a null slot is free.
struct Store {
    std::vector<Delta*> table;
    bool initialised = false;
};

Store& D()
{
    static Store store;
    return store;
}

// The delta of the key, or null after printing why not. The messages of each callback
// differ in their full stops, so each passes its own texts.
Delta* Lookup(const char* caller, int key, const char* missing)
{
    Store& s = D();
    // Valid keys run from 1 to the table size; key 0 and any key past the end are refused.
    if (key < 1 || key > int(s.table.size())) {
        printf("*** %s(): Key value %d out of range!\n", caller, key);
        return nullptr;
    }
    Delta* d = s.table[size_t(key) - 1];
    if (!d)
        printf(missing, key);
    return d;
}

}  // namespace

int FRU_delta_capacity() { return int(D().table.size()); }

// Action 1 makes ten empty slots, once; action 2 frees every delta and releases the table. The
// result is 1 on success and 0 if already in that state or the argument is invalid.
int FRU__delta_init(int action)
{
    Store& s = D();
    if (action == 1) {
        if (s.initialised)
            return 0;
        try {
            s.table.assign(10, nullptr);
        } catch (const std::bad_alloc&) {
            return 0;
        }
        s.initialised = true;
        return 1;
    }
    if (action == 2) {
        if (!s.initialised)
            return 0;
        for (size_t i = 0; i < s.table.size(); ++i)
            if (s.table[i])
                free_delta(int(i));
        // Swapping with an empty vector releases the storage itself, not just the entries.
        std::vector<Delta*>().swap(s.table);
        s.initialised = false;
        return 1;
    }
    printf("*** FRU__delta_init(): Invalid argument: %d.\n", action);
    return 0;
}

// Takes a table index (key − 1). It frees the block chain first, then the delta, and empties the
// slot.
void free_delta(int index)
{
    Store& s = D();
    if (index < 0 || index >= int(s.table.size()) || !s.table[size_t(index)]) {
        printf("*** free_delta(): Delta %d isn't there!\n", index);
        return;
    }
    Delta* d = s.table[size_t(index)];
    for (Block* b = d->first; b;) {
        Block* next = b->next;
        delete b;
        b = next;
    }
    delete d;
    s.table[size_t(index)] = nullptr;
}

int FRU_delta_open_for_write(int mark, int* key)
{
    Store& s = D();
    *key = 0;
    // The lowest free slot is reused, so after key 1 is deleted the next delta opened for writing
    // gets key 1 again.
    auto empty = std::find(s.table.begin(), s.table.end(), nullptr);
    size_t index = size_t(empty - s.table.begin());
    // A full table doubles, with a minimum of 10, and the new delta takes the first new slot: a
    // full table of 10 grows to 20 and hands out key 11. This also works before initialisation,
    // starting from an empty table.
    if (empty == s.table.end()) {
        try {
            s.table.resize(std::max<size_t>(s.table.size() * 2, 10), nullptr);
        } catch (const std::bad_alloc&) {
            printf("*** FRU_delta_open_for_write(): Failed to enlarge delta array!\n");
            return FRU_delta_no_memory;
        }
    }
    Delta* d = new (std::nothrow) Delta;
    if (!d) {
        printf("*** FRU_delta_open_for_write(): Failed to allocate delta!\n");
        return FRU_delta_no_memory;
    }
    d->mark = mark;
    d->open = true;
    s.table[index] = d;
    *key = int(index) + 1;
    return FRU_delta_ok;
}

int FRU_delta_open_for_read(int key)
{
    Delta* d = Lookup("FRU_delta_open_for_read", key, "*** FRU_delta_open_for_read(): Delta %d does not exist\n");
    if (!d)
        return FRU_delta_bad_key;
    if (d->open) {
        printf("*** FRU_delta_open_for_read(): Delta %d is already open\n", key);
        return FRU_delta_bad_key;
    }
    d->open = true;
    d->reading = true;
    // Reading starts again from the first block at offset 0.
    d->current = d->first;
    d->position = 0;
    return FRU_delta_ok;
}

int FRU_delta_write(int key, unsigned count, const char* bytes)
{
    Delta* d = Lookup("FRU_delta_write", key, "*** FRU_delta_write(): Delta %d does not exist.\n");
    if (!d)
        return FRU_delta_bad_key;
    if (!d->open) {
        printf("*** FRU_delta_write(): Delta %d is not open.\n", key);
        return FRU_delta_bad_key;
    }
    if (d->reading) {
        printf("*** FRU_delta_write(): Delta %d is open for reading\n", key);
        return FRU_delta_bad_key;
    }
    // A delta gets its first block only on its first write, so one never written has no blocks.
    if (!d->first) {
        d->first = d->current = new (std::nothrow) Block;
        if (!d->first) {
            printf("*** FRU_delta_write(): Can't allocate block\n");
            return FRU_delta_no_memory;
        }
        d->position = 0;
    }
    while (count > 0) {
        if (d->current->used == FRU_delta_block_size) {
            Block* next = new (std::nothrow) Block;
            if (!next) {
                printf("*** FRU_delta_write(): Couldn't allocate following block.\n");
                return FRU_delta_no_memory;
            }
            d->current->next = next;
            d->current = next;
        }
        // The current block takes as many bytes as it has room for, and the rest move on to a
        // newly linked block. If an allocation fails, bytes already copied stay in the delta.
        unsigned piece = std::min(count, unsigned(FRU_delta_block_size - d->current->used));
        std::memcpy(d->current->data + d->current->used, bytes, piece);
        d->current->used += int(piece);
        bytes += piece;
        count -= piece;
    }
    return FRU_delta_ok;
}

int FRU_delta_read(int key, unsigned count, char* buffer)
{
    Delta* d = Lookup("FRU_delta_read", key, "*** FRU_delta_read(): Delta %d does not exist.\n");
    if (!d)
        return FRU_delta_bad_key;
    if (!d->open) {
        printf("*** FRU_delta_read(): Delta %d is not open.\n", key);
        return FRU_delta_bad_key;
    }
    if (!d->reading) {
        printf("*** FRU_delta_read(): Delta %d is open for writing\n", key);
        return FRU_delta_bad_key;
    }
    // Reads end at each block's used count, so nothing past the written bytes is handed out.
    while (count > 0) {
        // When the current block's used bytes are exhausted, the read moves on to the next block.
        // A delta with no blocks, or at the end of its last block, reports past-end for any
        // nonzero count.
        if (!d->current || d->position >= d->current->used) {
            Block* next = d->current ? d->current->next : nullptr;
            if (!next) {
                printf("*** FRU_delta_read(): Attempt to read beyond end of delta.\n");
                return FRU_delta_past_end;
            }
            d->current = next;
            d->position = 0;
        }
        unsigned piece = std::min(count, unsigned(d->current->used - d->position));
        // A null buffer skips the bytes without copying them.
        if (buffer) {
            std::memcpy(buffer, d->current->data + d->position, piece);
            buffer += piece;
        }
        d->position += int(piece);
        count -= piece;
    }
    return FRU_delta_ok;
}

int FRU_delta_close(int key)
{
    Delta* d = Lookup("FRU_delta_close", key, "*** FRU_delta_close(): Delta %d does not exist.\n");
    if (!d)
        return FRU_delta_bad_key;
    if (!d->open) {
        printf("*** FRU_delta_close(): Delta %d is not open\n", key);
        return FRU_delta_bad_key;
    }
    // Unread data only prints a warning, and the close still succeeds. Data counts as unread when
    // more blocks follow or the cursor is short of the current block's used count.
    if (d->reading && d->first && d->current &&
        (d->current->next || d->position != d->current->used))
        printf("*** FRU_delta_close(): Delta %d closed with data unread\n", key);
    d->open = false;
    return FRU_delta_ok;
}

int FRU_delta_delete(int key)
{
    Delta* d = Lookup("FRU_delta_delete", key, "*** FRU_delta_delete(): Delta %d does not exist.\n");
    if (!d)
        return FRU_delta_bad_key;
    // An open delta cannot be deleted; it has to be closed first.
    if (d->open) {
        printf("*** FRU_delta_delete(): Delta %d is open.\n", key);
        return FRU_delta_bad_key;
    }
    free_delta(key - 1);
    return FRU_delta_ok;
}
