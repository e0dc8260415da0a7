// Inside the kernel: a partition's entities as bytes and back, for partition marks. Every
// entity keeps its tag, class, owner and attributes; attribute definitions belong to the session
// and are left out, as are partitions and marks.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "kits/pk/pk_internal.h"

namespace pk {

// A decoded snapshot, not yet put back.
struct Snapshot {
    PK_PARTITION_t partition = 0;
    std::vector<std::pair<PK_ENTITY_t, Entity>> entities;
};

// The partition's entities; false for an entity whose payload has no record.
bool EncodeSnapshot(PK_PARTITION_t partition, std::string& bytes);
// False, with the session untouched, for bytes that are not a snapshot of the partition or are
// damaged: every count is checked against the bytes that remain. Engine failures throw.
bool DecodeSnapshot(const std::string& bytes, PK_PARTITION_t partition, Snapshot& snapshot);
// The partition becomes the snapshot: its entities made since go, the others take their old state.
void ApplySnapshot(Snapshot& snapshot);

}  // namespace pk
