// The renderers' byte blocks and how they travel in model files.
#include "scene/kglBinaryData.h"

#include "core/kglStream.h"

#include <cstring>
#include <new>

kglBinaryData::~kglBinaryData()
{
    delete[] data;
}

kglBinaryData& kglBinaryData::operator=(const kglBinaryData& other)
{
    if (this != &other)
        SetData(other.size, other.data);
    return *this;
}

int kglBinaryData::SetData(uint32_t n, const void* bytes)
{
    if (!bytes || n == 0) {
        delete[] data;
        data = nullptr;
        size = 0;
        return 1;
    }
    uint8_t* fresh = new (std::nothrow) uint8_t[n];
    if (!fresh)
        return 0;
    std::memcpy(fresh, bytes, n);
    delete[] data;
    data = fresh;
    size = n;
    return 1;
}

int kglBinaryData::Write(kglStream* stream) const
{
    if (!kglStreamWriteInt32(stream, int32_t(size)))
        return 0;
    return size == 0 || kglStreamWrite(stream, data, size);
}

uint32_t kglStreamBytesLeft(const kglStream* stream)
{
    uint32_t pos = kglStreamTell(stream);
    uint32_t end = stream->cache.fileEnd;
    uint32_t limit = kglStreamGetLimit(stream);
    if (limit < end)
        end = limit;
    return end > pos ? end - pos : 0;
}

int kglBinaryData::Read(kglStream* stream)
{
    SetData(0, nullptr);
    int32_t n = 0;
    if (!kglStreamReadInt32(stream, &n) || n < 0 || uint32_t(n) > kglStreamBytesLeft(stream))
        return 0;
    if (n == 0)
        return 1;
    uint8_t* fresh = new (std::nothrow) uint8_t[n];
    if (!fresh || !kglStreamRead(stream, fresh, uint32_t(n))) {
        delete[] fresh;
        return 0;
    }
    data = fresh;
    size = uint32_t(n);
    return 1;
}
