// Integer lists through the chunk stream.
#include "scene/kglStreamIntList.h"

#include "core/kglStream.h"
#include "scene/kglBinaryData.h"

int kglStreamWriteIntList(kglStream* stream, const kglFastMesh<int32_t>& list)
{
    uint32_t n = list.GetCount();
    return kglStreamWriteInt32(stream, int32_t(n)) &&
           (n == 0 || kglStreamWriteDwords(stream, reinterpret_cast<const uint32_t*>(list.GetItems()), n));
}

// The list is emptied before the count is read, so a refused count leaves it empty.
int kglStreamReadIntList(kglStream* stream, kglFastMesh<int32_t>& list)
{
    list.Clear();
    int32_t n = 0;
    // A negative count, or one needing more bytes than the stream holds, is refused before
    // allocating. For example, a count of 1000 with 400 bytes left needs 4000 bytes and fails; the
    // 64-bit product cannot overflow.
    if (!kglStreamReadInt32(stream, &n) || n < 0 || uint64_t(n) * sizeof(int32_t) > kglStreamBytesLeft(stream))
        return 0;
    if (n == 0)
        return 1;
    if (!list.SetCount(uint32_t(n), 0))
        return 0;
    return kglStreamReadDwords(stream, reinterpret_cast<uint32_t*>(list.GetItems()), uint32_t(n));
}
