// Partition marks: making a mark writes a snapshot of its partition through the session's
// rollback callbacks, under the key the store hands out; going to the mark reads it back and
// puts the partition as it was. A session started without rollback callbacks keeps the snapshot
// in the mark itself.
#include <climits>

#include "kits/pk/pk_occt.h"
#include "kits/pk/pk_part.h"
#include "kits/pk/pk_snapshot.h"
#include "kits/pk/pk_stream.h"

namespace pk {
namespace {

struct MarkData : Payload {
    PK_PARTITION_t partition = 0;
    PK_DELTA_frustrum_t store{};  // the callbacks that hold the snapshot under key
    int key = 0;
    std::string held;  // the snapshot when no callbacks were registered
    // What was written, to know the store gives back the same.
    uint64_t length = 0, sum = 0;

    ~MarkData() override
    {
        if (key)
            store.del(key);
    }
};

bool HasStore(const PK_DELTA_frustrum_t& d)
{
    return d.open_for_write && d.open_for_read && d.close && d.write && d.read && d.del;
}

// The snapshot into a new delta of the store; the store's code when it refuses, with nothing
// left behind in it.
int WriteDelta(MarkData& m, PK_PMARK_t pmark, const std::string& bytes)
{
    const PK_DELTA_frustrum_t& d = m.store;
    int key = 0;
    if (bytes.size() > UINT_MAX)
        return PK_ERROR_memory_full;
    if (int code = d.open_for_write(pmark, &key))
        return code;
    const int written = d.write(key, unsigned(bytes.size()), bytes.data());
    const int closed = d.close(key);
    if (written || closed) {
        d.del(key);
        return written ? written : closed;
    }
    m.key = key;
    return PK_ERROR_no_errors;
}

// Exactly the bytes the mark wrote, however many the store holds.
int ReadDelta(const MarkData& m, std::string& bytes)
{
    if (!m.key) {
        bytes = m.held;
        return PK_ERROR_no_errors;
    }
    const PK_DELTA_frustrum_t& d = m.store;
    if (int code = d.open_for_read(m.key))
        return code;
    bytes.assign(size_t(m.length), '\0');
    const int read = d.read(m.key, unsigned(m.length), bytes.data());
    const int closed = d.close(m.key);
    return read ? read : closed;
}

}  // namespace
}  // namespace pk

using namespace pk;

PK_ERROR_code_t PK_PARTITION_make_pmark(PK_PARTITION_t partition, PK_PMARK_t* pmark)
{
    const char* name = "PK_PARTITION_make_pmark";
    PK_ENTRY(name);
    *pmark = 0;
    if (!partition)
        PK_SESSION_ask_curr_partition(&partition);
    Entity* p = Find(partition);
    if (!p || p->cls != PK_CLASS_partition)
        return Fail(name, PK_ERROR_wrong_class, partition);
    return Guard(name, PK_ERROR_geometry_failed, [&]() -> PK_ERROR_code_t {
        std::string bytes;
        if (!EncodeSnapshot(partition, bytes))
            return Fail(name, PK_ERROR_geometry_failed, partition);
        auto data = std::make_unique<MarkData>();
        MarkData* mark = data.get();
        mark->partition = partition;
        mark->length = bytes.size();
        mark->sum = Sum(bytes.data(), bytes.size());
        const PK_PMARK_t tag = NewEntity(PK_CLASS_pmark, std::move(data));
        Find(tag)->partition = partition;  // the mark goes with its partition
        if (!HasStore(DeltaEntries())) {
            mark->held = std::move(bytes);
        } else {
            mark->store = DeltaEntries();
            if (int code = WriteDelta(*mark, tag, bytes)) {
                RemoveEntity(tag, false);
                return Fail(name, code, partition);
            }
        }
        *pmark = tag;
        return PK_ERROR_no_errors;
    });
}

PK_ERROR_code_t PK_PMARK_goto(PK_PMARK_t pmark)
{
    const char* name = "PK_PMARK_goto";
    PK_ENTRY(name);
    auto* mark = FindData<MarkData>(pmark, PK_CLASS_pmark);
    if (!mark)
        return Fail(name, PK_ERROR_wrong_class, pmark);
    return Guard(name, PK_ERROR_bad_stream, [&]() -> PK_ERROR_code_t {
        std::string bytes;
        if (int code = ReadDelta(*mark, bytes))
            return Fail(name, code, pmark);
        Snapshot snapshot;
        if (!SumHolds(bytes.data(), bytes.size(), mark->sum) || !DecodeSnapshot(bytes, mark->partition, snapshot))
            return Fail(name, PK_ERROR_bad_stream, pmark);
        ApplySnapshot(snapshot);
        return PK_ERROR_no_errors;
    });
}

PK_ERROR_code_t PK_PMARK_delete(PK_PMARK_t pmark)
{
    PK_ENTRY("PK_PMARK_delete");
    if (!FindData<MarkData>(pmark, PK_CLASS_pmark))
        return Fail("PK_PMARK_delete", PK_ERROR_wrong_class, pmark);
    RemoveEntity(pmark, false);
    return PK_ERROR_no_errors;
}
