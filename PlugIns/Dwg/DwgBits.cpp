// The bit source of the DWG reader and its primitives: a window of file bytes while the
// sections are read, and the object data block, loaded whole, during the object walk. Both keep
// one byte per byte and a bit index; bits of a byte come most significant first.
#include "PlugIns/Dwg/DwgReader.h"

#include <algorithm>
#include <cstring>

#include "core/kglStream.h"

// Reads the next bytes from the stream's current position, up to the size of the window, and
// restarts the bit index. Example: a 1000-byte file at position 990 with a 512-byte window reads n
// = 10 bytes, giving windowBits = 80. At or past the end it fails with END_OF_FILE.
int DwgReader::RefillWindow()
{
    uint32_t p = kglStreamTell(stream);
    if (p >= fileSize) {
        errorCode = DWG_ERROR_END_OF_FILE;
        return 0;
    }
    uint32_t n = std::min<uint32_t>(sizeof(window), fileSize - p);
    if (!kglStreamRead(stream, window, n)) {
        errorCode = DWG_ERROR_FILE_READ;
        return 0;
    }
    windowBits = n * 8;
    bitIndex = 0;
    return 1;
}

int DwgReader::SeekStream(uint32_t offset)
{
    // The seek must land exactly on offset; an offset past fileSize fails before seeking.
    if (offset > fileSize || kglStreamSeek(stream, int32_t(offset), KGL_FILE_BEGIN) != offset)
        return 0;
    // Emptying the window makes the next stream-mode read refill from the new position.
    windowBits = 0;
    bitIndex = 0;
    return 1;
}

// Returns n bits in the low bits of *out, first bit read highest. In memory mode the whole request
// is bounds-checked first, so a failure leaves bitIndex unmoved. In stream mode bits are taken one
// at a time, so a failure can leave some bits consumed. On any failure *out is left untouched.
int DwgReader::ReadBits(int n, uint64_t* out)
{
    uint64_t value = 0;
    if (memoryMode) {
        if (bitIndex + uint64_t(n) > uint64_t(objectData.size()) * 8)
            return 0;
        // A byte's worth of bits at a time: the rest of the current byte, or as many as asked.
        while (n > 0) {
            // Example: at bitIndex 5 with n = 6, the first pass takes the 3 low bits of this byte
            // (left = 3), and the second takes the top 3 bits of the next byte (byte >> 5).
            const int left = 8 - int(bitIndex & 7);
            const int take = n < left ? n : left;
            const unsigned byte = objectData[bitIndex >> 3];
            value = value << take | ((byte >> (left - take)) & ((1u << take) - 1));
            bitIndex += uint64_t(take);
            n -= take;
        }
    } else {
        for (int k = 0; k < n; k++, bitIndex++) {
            // The window is refilled only once all its bits are used, and bitIndex restarts at 0
            // inside it.
            if (bitIndex >= windowBits && !RefillWindow())
                return 0;
            value = value << 1 | ((window[bitIndex >> 3] >> (7 - (bitIndex & 7))) & 1);
        }
    }
    *out = value;
    return 1;
}

int DwgReader::ReadBit(int* out)
{
    uint64_t v;
    if (!ReadBits(1, &v))
        return 0;
    *out = int(v);
    return 1;
}

int DwgReader::ReadBitPair(int* out)
{
    uint64_t v;
    if (!ReadBits(2, &v))
        return 0;
    *out = int((v >> 1) | (v & 1) << 1);
    return 1;
}

int DwgReader::ReadNibble(int* out)
{
    uint64_t v;
    if (!ReadBits(4, &v))
        return 0;
    *out = int(v);
    return 1;
}

// The eight bits need not start on a byte boundary, since they come through ReadBits.
int DwgReader::ReadRawChar(uint8_t* out)
{
    uint64_t v;
    if (!ReadBits(8, &v))
        return 0;
    *out = uint8_t(v);
    return 1;
}

int DwgReader::ReadRawChar(int8_t* out)
{
    uint8_t v;
    if (!ReadRawChar(&v))
        return 0;
    *out = int8_t(v);
    return 1;
}

namespace {

// Reads n raw bytes, least significant first, into the low bytes of a 64-bit value.
template <class Reader>
int ReadLittleEndian(Reader& reader, int n, uint64_t* out)
{
    // Example: bytes 0x34 then 0x12 give 0x1234. Each byte goes through ReadRawChar, so the bytes
    // may sit at any bit offset.
    uint64_t value = 0;
    for (int i = 0; i < n; i++) {
        uint8_t byte;
        if (!reader.ReadRawChar(&byte))
            return 0;
        value |= uint64_t(byte) << (8 * i);
    }
    *out = value;
    return 1;
}

}  // namespace

int DwgReader::ReadRawShort(int16_t* out)
{
    uint64_t v;
    if (!ReadLittleEndian(*this, 2, &v))
        return 0;
    *out = int16_t(uint16_t(v));
    return 1;
}

int DwgReader::ReadRawLong(int32_t* out)
{
    uint64_t v;
    if (!ReadLittleEndian(*this, 4, &v))
        return 0;
    *out = int32_t(uint32_t(v));
    return 1;
}

int DwgReader::ReadRawDouble(double* out)
{
    uint64_t v;
    if (!ReadLittleEndian(*this, 8, &v))
        return 0;
    // The 64 bits read are copied as-is into the double's storage.
    std::memcpy(out, &v, sizeof(double));
    return 1;
}

// The two-bit codes below are named by their bits in the order read: 0b01 is first bit 0,
// second bit 1.
int DwgReader::ReadBitShortCounted(int16_t* out, int* bits)
{
    // 00 is followed by a raw 16-bit value, 01 by one unsigned byte, 10 means 0 and 11 means 256.
    // used counts the bits consumed (2, 10 or 18) and is added to *bits only when bits is given.
    uint64_t code;
    if (!ReadBits(2, &code))
        return 0;
    int used = 2;
    if (code == 0b00) {
        if (!ReadRawShort(out))
            return 0;
        used = 18;
    } else if (code == 0b01) {
        uint8_t byte;
        if (!ReadRawChar(&byte))
            return 0;
        *out = byte;
        used = 10;
    } else {
        *out = code == 0b10 ? 0 : 256;
    }
    if (bits)
        *bits += used;
    return 1;
}

int DwgReader::ReadBitShort(int16_t* out)
{
    return ReadBitShortCounted(out, nullptr);
}

int DwgReader::ReadBitLong(int32_t* out)
{
    uint64_t code;
    // Code 11 has no meaning for a long and fails. 00 is followed by a raw 32-bit value, 10 means
    // 0 and 01 is followed by one unsigned byte.
    if (!ReadBits(2, &code) || code == 0b11)
        return 0;
    if (code == 0b00)
        return ReadRawLong(out);
    if (code == 0b10) {
        *out = 0;
        return 1;
    }
    uint8_t byte;
    if (!ReadRawChar(&byte))
        return 0;
    *out = byte;
    return 1;
}

int DwgReader::ReadBitDouble(double* out)
{
    uint64_t code;
    // 00 is followed by a raw double, 01 means 1.0 and 10 means 0.0; 11 fails.
    if (!ReadBits(2, &code) || code == 0b11)
        return 0;
    if (code == 0b00)
        return ReadRawDouble(out);
    *out = code == 0b01 ? 1.0 : 0.0;
    return 1;
}

int DwgReader::ReadDefaultDouble(double* out, double defaultValue)
{
    *out = defaultValue;
    uint64_t code;
    if (!ReadBits(2, &code))
        return 0;
    if (code == 0b00)
        return 1;
    if (code == 0b11)
        return ReadRawDouble(out);
    // Codes 01 and 10 overwrite bytes of the default's in-memory image. 10 reads six bytes, the
    // first two into bytes 4-5 and the next four into bytes 0-3; 01 reads only the four.
    uint8_t bytes[8];
    std::memcpy(bytes, &defaultValue, sizeof(bytes));
    auto patch = [&](int first, int count) {
        for (int i = first; i < first + count; i++)
            if (!ReadRawChar(&bytes[i]))
                return false;
        return true;
    };
    // Short-circuit order matters: with code 10, bytes 4-5 are read before bytes 0-3.
    if ((code == 0b10 && !patch(4, 2)) || !patch(0, 4))
        return 0;
    std::memcpy(out, bytes, sizeof(bytes));
    return 1;
}

int DwgReader::ReadThickness(double* out)
{
    // From release 2000 a leading 1 bit stands for thickness 0 with no value following; older
    // releases always read a BitDouble.
    if (release >= 2000) {
        int zero;
        if (!ReadBit(&zero))
            return 0;
        if (zero) {
            *out = 0.0;
            return 1;
        }
    }
    return ReadBitDouble(out);
}

int DwgReader::ReadExtrusion(kglVector4* out)
{
    // From release 2000 a leading 1 bit stands for the unit z extrusion (0, 0, 1) with no
    // coordinates following.
    if (release >= 2000) {
        int unitZ;
        if (!ReadBit(&unitZ))
            return 0;
        if (unitZ) {
            *out = kglVector4(0, 0, 1, 1);
            return 1;
        }
    }
    double x, y, z;
    if (!ReadBitDouble(&x) || !ReadBitDouble(&y) || !ReadBitDouble(&z))
        return 0;
    *out = kglVector4(x, y, z, 1);
    return 1;
}

int DwgReader::ReadModularChar(int64_t* out, int* byteCount, int isSigned)
{
    constexpr int kMaxBytes = 32;
    uint64_t value = 0;
    // Seven-bit groups come least significant first, and a set high bit means another byte
    // follows. Example: 0x81, 0x01 gives 1 + (1 << 7) = 129. A value still unfinished after 32
    // bytes fails.
    for (int i = 0; i < kMaxBytes; i++) {
        uint8_t byte;
        if (!ReadRawChar(&byte))
            return 0;
        bool more = byte & 0x80;
        bool negative = false;
        // In the last byte of a signed value, bit 0x40 is the sign and is cleared before use. A
        // single 0x45 gives -5.
        if (!more && isSigned) {
            negative = byte & 0x40;
            byte &= 0xBF;
        }
        // Groups past the 64 bits of the value add nothing.
        if (7 * i < 64)
            value |= uint64_t(byte & 0x7F) << (7 * i);
        if (!more) {
            if (byteCount)
                *byteCount += i + 1;
            *out = negative ? int64_t(0 - value) : int64_t(value);
            return 1;
        }
    }
    return 0;
}

int DwgReader::ReadModularShort(int32_t* out, int* byteCount)
{
    int16_t first;
    if (!ReadRawShort(&first))
        return 0;
    // Each raw short carries 15 value bits, and its top bit says whether a second short follows,
    // so the result has at most 30 bits. Example: 0x8001 then 0x0002 gives 1 + (2 << 15) = 65537
    // and adds 4 to byteCount.
    int32_t value = uint16_t(first) & 0x7FFF;
    int bytes = 2;
    if (uint16_t(first) & 0x8000) {
        int16_t second;
        if (!ReadRawShort(&second))
            return 0;
        value += int32_t(uint16_t(second) & 0x7FFF) << 15;
        bytes = 4;
    }
    if (byteCount)
        *byteCount += bytes;
    *out = value;
    return 1;
}

int DwgReader::ReadHandle(uint64_t* out)
{
    int code, counter;
    // The code nibble is read and dropped. More than 8 counted bytes would overflow 64 bits, so
    // such a handle fails. The bytes are read most significant first, and a counter of 0 gives
    // handle 0.
    if (!ReadNibble(&code) || !ReadNibble(&counter) || counter > 8)
        return 0;
    uint64_t value = 0;
    for (int i = 0; i < counter; i++) {
        uint8_t byte;
        if (!ReadRawChar(&byte))
            return 0;
        value = value << 8 | byte;
    }
    *out = value;
    return 1;
}

int DwgReader::SkipHandle()
{
    uint64_t dropped;
    return ReadHandle(&dropped);
}

int DwgReader::ReadTextCounted(char* buffer, int* bits)
{
    int16_t length;
    if (!ReadBitShortCounted(&length, bits))
        return 0;
    // The length is taken as unsigned, so it can run to 65535. Every byte is consumed, so the
    // reading stays in step, but only kDwgNameSize - 1 bytes are kept and then terminated. The
    // buffer must hold kDwgNameSize chars.
    int n = uint16_t(length);
    for (int i = 0; i < n; i++) {
        uint8_t byte;
        if (!ReadRawChar(&byte))
            return 0;
        if (i < kDwgNameSize - 1)
            buffer[i] = char(byte);
    }
    buffer[std::min(n, kDwgNameSize - 1)] = 0;
    if (bits)
        *bits += 8 * n;
    return 1;
}

int DwgReader::ReadText(char* buffer)
{
    return ReadTextCounted(buffer, nullptr);
}

int DwgReader::ReadBytes(std::vector<uint8_t>* block)
{
    // The block's current size sets how many bytes are read; reading into a temporary leaves
    // *block unchanged on failure.
    std::vector<uint8_t> bytes(block->size());
    for (uint8_t& byte : bytes)
        if (!ReadRawChar(&byte))
            return 0;
    *block = std::move(bytes);
    return 1;
}

int DwgReader::EndObject()
{
    uint64_t dropped;
    // Moves to the next byte boundary and then drops 16 more bits. Example: bitIndex 13 gives pad
    // 3, then moves on by 16 to 32.
    int pad = int((8 - bitIndex % 8) % 8);
    return (!pad || ReadBits(pad, &dropped)) && ReadBits(16, &dropped);
}

int DwgReader::SeekObjectByte(int64_t offset)
{
    // Turns a file offset into a position in the loaded block. Example: blockStart 1000 and offset
    // 1010 give bitIndex 80. The block's end itself is accepted.
    int64_t d = offset - int64_t(blockStart);
    if (d < 0 || d > int64_t(blockSize))
        return 0;
    bitIndex = uint64_t(d) * 8;
    return 1;
}

int DwgReader::SetBitPos(uint64_t index)
{
    // The end of the block, blockSize * 8, is a valid position.
    if (index > uint64_t(blockSize) * 8)
        return 0;
    bitIndex = index;
    return 1;
}

int DwgReader::SkipObjectBytes(int64_t n)
{
    // Moves n whole bytes from the current bit position, which need not be byte-aligned; a failure
    // leaves the position unmoved.
    if (n < 0 || bitIndex + uint64_t(n) * 8 > uint64_t(blockSize) * 8)
        return 0;
    bitIndex += uint64_t(n) * 8;
    return 1;
}

int DwgReader::LoadObjectData()
{
    // The block lies inside the file, so its size is bounded by the file's before allocating.
    if (uint64_t(blockStart) + blockSize > fileSize || kglStreamSeek(stream, int32_t(blockStart), KGL_FILE_BEGIN) != blockStart) {
        errorCode = DWG_ERROR_OBJECT_DATA;
        return 0;
    }
    objectData.assign(blockSize, 0);
    if (blockSize && !kglStreamRead(stream, objectData.data(), blockSize)) {
        // Clearing on failure leaves no partly read block behind.
        objectData.clear();
        errorCode = DWG_ERROR_OBJECT_DATA;
        return 0;
    }
    bitIndex = 0;
    // memoryMode is set only after a full read, so every failure above leaves the reader in stream
    // mode.
    memoryMode = 1;
    return 1;
}
