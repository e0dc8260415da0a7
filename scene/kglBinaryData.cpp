// The renderers' byte blocks and how they travel in model files.
#include "scene/kglBinaryData.h"

#include "core/kglStream.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

kglBinaryData::~kglBinaryData()
{
    delete[] data;
}

kglBinaryData& kglBinaryData::operator=(const kglBinaryData& other)
{
    // Skips the copy when the block is assigned to itself.
    if (this != &other)
        SetData(other.size, other.data);
    return *this;
}

int kglBinaryData::SetData(uint32_t n, const void* bytes)
{
    // Emptying counts as success and frees the old bytes.
    if (!bytes || n == 0) {
        delete[] data;
        data = nullptr;
        size = 0;
        return 1;
    }
    // The old block is freed only after the copy, so a failed allocation returns 0 with the block
    // unchanged, and bytes may even point into the old block.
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
    // A size of 0 writes only the count.
    return size == 0 || kglStreamWrite(stream, data, size);
}

uint32_t kglStreamBytesLeft(const kglStream* stream)
{
    // Takes the smaller of the file end and the read limit, minus the position. For example,
    // position 100, file end 500 and limit 300 give 200; a position at or past the end gives 0.
    uint32_t pos = kglStreamTell(stream);
    uint32_t end = stream->cache.fileEnd;
    uint32_t limit = kglStreamGetLimit(stream);
    if (limit < end)
        end = limit;
    return end > pos ? end - pos : 0;
}

int kglBinaryData::Read(kglStream* stream)
{
    // Emptying first means every failure below leaves the block empty.
    SetData(0, nullptr);
    int32_t n = 0;
    if (!kglStreamReadInt32(stream, &n) || n < 0 || uint32_t(n) > kglStreamBytesLeft(stream))
        return 0;
    if (n == 0)
        return 1;
    uint8_t* fresh = new (std::nothrow) uint8_t[n];
    // On a short read the new buffer is freed; data is still null from the SetData call above.
    if (!fresh || !kglStreamRead(stream, fresh, uint32_t(n))) {
        delete[] fresh;
        return 0;
    }
    data = fresh;
    size = uint32_t(n);
    return 1;
}

namespace {

// Returns 0 to 15, or -1 for any character that is not a hex digit, including the terminating
// zero.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

}  // namespace

int kglBinaryData::ToHexText(char* text, size_t bufferSize) const
{
    static const char digits[] = "0123456789ABCDEF";
    char count[16];
    // For size 3 this gives "3 " (length 2), so the buffer needs 2 + 2 + 6 + 1 = 11 characters.
    int countLength = std::snprintf(count, sizeof count, "%u ", size);
    // Prefix, size and blank, two digits a byte, the terminating zero.
    if (bufferSize < 2 + size_t(countLength) + 2 * size_t(size) + 1)
        return 0;
    char* out = text + 2;
    std::memcpy(out, count, size_t(countLength));
    out += countLength;
    for (uint32_t i = 0; i < size; i++) {
        *out++ = digits[data[i] >> 4];
        *out++ = digits[data[i] & 15];
    }
    *out = 0;
    return 1;
}

int kglBinaryData::FromHexText(const char* text)
{
    SetData(0, nullptr);
    // The two prefix characters must be present before the size.
    if (!text || !text[0] || !text[1])
        return 0;
    const char* p = text + 2;
    // Requiring a digit here refuses the leading blanks and signs that strtoull would otherwise
    // accept.
    if (*p < '0' || *p > '9')
        return 0;
    char* end = nullptr;
    unsigned long long n = std::strtoull(p, &end, 10);
    // Exactly one blank must follow the size. In the digit check below, the text's terminating
    // zero fails HexDigit, so a short text stops there instead of being read past.
    if (n > UINT32_MAX || *end != ' ')
        return 0;
    const char* hex = end + 1;
    // The digits must all be there before the block is allocated: a large size in a short
    // text is refused without asking for its memory.
    for (unsigned long long i = 0; i < 2 * n; i++)
        if (HexDigit(hex[i]) < 0)
            return 0;
    // "0 " is a valid empty block.
    if (n == 0)
        return 1;
    uint8_t* fresh = new (std::nothrow) uint8_t[n];
    if (!fresh)
        return 0;
    // Each pair is already checked. The high digit comes first, so "1A" gives 26; anything after
    // the 2n digits is ignored.
    for (uint32_t i = 0; i < n; i++)
        fresh[i] = uint8_t(HexDigit(hex[2 * i]) << 4 | HexDigit(hex[2 * i + 1]));
    data = fresh;
    size = uint32_t(n);
    return 1;
}
