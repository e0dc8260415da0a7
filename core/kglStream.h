// The chunk stream: a file with a 4096-byte write-back window and a read limit confining reads to
// the current chunk; chunks of a four-character id and a payload size; length-prefixed UTF-8
// strings. Every model file, undo snapshot and clipboard file is written and read through here.
//
// Files are little-endian; offsets are 32-bit, and anything that would pass 4 GiB fails.
#pragma once

#include "core/kglFile.h"
#include "core/kglString.h"

#include <cstdint>
#include <memory>

constexpr uint32_t KGL_STREAM_NO_LIMIT = 0xFFFFFFFFu;
// Code pages for decoding strings that are read.
constexpr int KGL_CP_ANSI = 0;
constexpr int KGL_CP_UTF8 = 65001;

// Four-character chunk id: the first character is the least significant byte.
constexpr uint32_t kglChunkId(const char (&id)[5])
{
    return uint32_t(uint8_t(id[0])) | uint32_t(uint8_t(id[1])) << 8 | uint32_t(uint8_t(id[2])) << 16 |
           uint32_t(uint8_t(id[3])) << 24;
}

struct kglStreamCache {
    uint32_t windowSize = 0;
    // The window's own bytes, for a stream without a block below it.
    std::unique_ptr<uint8_t[]> window;
    // The loaded window's bytes: its stretch of the block, or the window's own bytes.
    uint8_t* bytes = nullptr;
    uint32_t windowStart = 0;
    uint32_t position = 0;
    uint32_t fileEnd = 0;
    bool reload = true;
    bool dirty = false;
};

// A larger stretch of the file below the window, aligned to its own size (a multiple of the
// window's): a loaded window is a stretch of it, so loading and writing back a window copies
// nothing, and it reaches the file in a few large transfers, so a save or load costs a few
// hundred system calls however many windows pass. Its bytes are what the file holds or will hold
// in its range.
struct kglStreamBlock {
    uint32_t size = 0;  // 0: no block, windows go straight to the file
    std::unique_ptr<uint8_t[]> bytes;
    uint32_t start = 0;
    bool loaded = false;
    // Bytes from here on hold nothing yet (they read as zeros once asked for): appending writers
    // fill blocks without clearing them first.
    uint32_t known = 0;
    // Bytes [dirtyFrom, dirtyTo) of the block are not in the file yet.
    uint32_t dirtyFrom = 0;
    uint32_t dirtyTo = 0;
};

struct kglStream {
    std::unique_ptr<kglFile> file;
    uint32_t limit = KGL_STREAM_NO_LIMIT;
    uint32_t flags = 1;
    kglStreamCache cache;
    // Set by the first failed write to the file; every later write, chunk end and the close
    // then report failure, so no save can succeed after bytes were lost.
    bool writeFailed = false;
    // What the file itself holds (the window and the block may hold more).
    uint64_t fileSize = 0;
    kglStreamBlock block;
};

kglStream* kglStreamOpen(const char16_t* name, uint32_t access, uint32_t disposition, uint32_t share,
                         uint32_t flags);
// Writes back the window, closes the file and frees the stream; 0 when any write to the file failed.
int kglStreamClose(kglStream* stream);
inline uint32_t kglStreamTell(const kglStream* stream) { return stream ? stream->cache.position : 0; }
// The new offset, or 0xFFFFFFFF (offset unchanged) when the target lies outside 0..4 GiB.
uint32_t kglStreamSeek(kglStream* stream, int32_t distance, uint32_t method);
int kglStreamWrite(kglStream* stream, const void* bytes, uint32_t count, int numeric = 0);
int kglStreamRead(kglStream* stream, void* buffer, uint32_t count, int numeric = 0);
int kglStreamWriteDwords(kglStream* stream, const uint32_t* values, uint32_t count);
int kglStreamReadDwords(kglStream* stream, uint32_t* buffer, uint32_t count);
void kglStreamSetLimit(kglStream* stream, uint32_t value, int absolute);
inline uint32_t kglStreamGetLimit(const kglStream* stream) { return stream ? stream->limit : 0; }
inline int kglStreamAtLimit(const kglStream* stream) { return !stream || stream->cache.position >= stream->limit; }
inline int kglStreamAtEnd(const kglStream* stream) { return !stream || stream->cache.position >= stream->cache.fileEnd; }
int kglStreamGetByteOrder(const kglStream* stream);
int kglGetHostByteOrder();
void kglSetStreamCodePage(int codePage);
int kglGetStreamCodePage();
// Bytes per write-back window of streams opened from now on; 0 works directly on the file.
void kglSetStreamWindowSize(uint32_t size);

struct kglChunk {
    uint32_t id = 0;
    uint32_t size = 0;
    uint32_t start = 0;
    uint32_t end = 0;
    uint32_t savedLimit = 0;

    kglChunk() = default;
    explicit kglChunk(uint32_t chunkId) : id(chunkId) {}

    inline int BeginWrite(kglStream* stream);
    // Patches the size where the header lies now (the window, the block below it, or the file)
    // without moving the window.
    inline int EndWrite(kglStream* stream);
    // 0 when the header cannot be read or the chunk would pass its parent's end or the file end.
    // A header cut off by the parent's end reads as an empty chunk ending there (result 1).
    inline int BeginRead(kglStream* stream);
    inline int EndRead(kglStream* stream);

private:
    int BeginWriteSlow(kglStream* stream);
    int EndWriteSlow(kglStream* stream);
    int BeginReadSlow(kglStream* stream);
    int Enter(kglStream* stream);
};

// Strings: terminator mode 0 (none), 1 (written, not counted), 2 (written and counted); prefix of
// 1, 2 or 4 bytes. A text too long for a narrow prefix is cut at a character boundary.
int kglStreamWriteString(kglStream* stream, const kglString& text, int mode, int prefixSize = 4);
int kglStreamReadString(kglStream* stream, kglString& text, int mode, int prefixSize = 4);
int kglStreamWriteText(kglStream* stream, const char16_t* text, int mode);
// *text becomes a new[] array the caller deletes, or null when the stored count is 0.
int kglStreamReadText(kglStream* stream, char16_t** text, int mode);

// The moves inside the loaded window that every number and chunk header makes: one copy, when
// the bytes lie before the window's end (so no other window is due), the read limit and the
// file's end. False when the general routines must run. A span is the bytes themselves, passed
// over without a copy (null when the general routines must run).
inline const uint8_t* kglStreamFastSpan(kglStream* stream, uint32_t count)
{
    if (!stream)
        return nullptr;
    kglStreamCache& c = stream->cache;
    uint64_t after = uint64_t(c.position) + count;
    if (c.reload || after >= uint64_t(c.windowStart) + c.windowSize || after > stream->limit || after > c.fileEnd)
        return nullptr;
    const uint8_t* at = c.bytes + (c.position - c.windowStart);
    c.position = uint32_t(after);
    return at;
}

inline bool kglStreamFastRead(kglStream* stream, void* buffer, uint32_t count)
{
    const uint8_t* at = kglStreamFastSpan(stream, count);
    if (at)
        __builtin_memcpy(buffer, at, count);
    return at;
}

inline bool kglStreamFastWrite(kglStream* stream, const void* bytes, uint32_t count)
{
    if (!stream || stream->writeFailed)
        return false;
    kglStreamCache& c = stream->cache;
    uint64_t after = uint64_t(c.position) + count;
    // Past the end, the bytes skipped must become zeros first.
    if (c.reload || after >= uint64_t(c.windowStart) + c.windowSize || c.position > c.fileEnd)
        return false;
    __builtin_memcpy(c.bytes + (c.position - c.windowStart), bytes, count);
    c.dirty = true;
    c.position = uint32_t(after);
    if (c.position > c.fileEnd)
        c.fileEnd = c.position;
    return true;
}

// Typed numbers.
inline int kglStreamWriteInt32(kglStream* stream, int32_t value)
{
    return kglStreamFastWrite(stream, &value, 4) || kglStreamWrite(stream, &value, 4, 1);
}

inline int kglStreamReadInt32(kglStream* stream, int32_t* value)
{
    return kglStreamFastRead(stream, value, 4) || kglStreamRead(stream, value, 4, 1);
}

inline int kglStreamWriteDouble(kglStream* stream, double value)
{
    return kglStreamFastWrite(stream, &value, 8) || kglStreamWrite(stream, &value, 8, 1);
}

inline int kglStreamReadDouble(kglStream* stream, double* value)
{
    return kglStreamFastRead(stream, value, 8) || kglStreamRead(stream, value, 8, 1);
}

inline int kglChunk::BeginWrite(kglStream* stream)
{
    if (!stream)
        return 0;
    uint32_t header[2] = {id, size};
    uint32_t at = stream->cache.position;
    if (kglStreamFastWrite(stream, header, 8)) {
        start = at;
        return 1;
    }
    return BeginWriteSlow(stream);
}

inline int kglChunk::EndWrite(kglStream* stream)
{
    if (!stream || stream->writeFailed)
        return 0;
    kglStreamCache& c = stream->cache;
    uint64_t field = uint64_t(start) + 4;
    if (c.reload || field < c.windowStart || field + 4 > c.position)
        return EndWriteSlow(stream);
    size = c.position - start - 8;
    __builtin_memcpy(c.bytes + (field - c.windowStart), &size, 4);
    c.dirty = true;
    return 1;
}

inline int kglChunk::BeginRead(kglStream* stream)
{
    if (!stream)
        return 0;
    uint32_t at = stream->cache.position;
    uint32_t header[2];
    if (!kglStreamFastRead(stream, header, 8))
        return BeginReadSlow(stream);
    start = at;
    savedLimit = stream->limit;
    id = header[0];
    size = header[1];
    return Enter(stream);
}

inline int kglChunk::EndRead(kglStream* stream)
{
    if (!stream)
        return 0;
    kglStreamCache& c = stream->cache;
    if (end >= c.windowStart && uint64_t(end) < uint64_t(c.windowStart) + c.windowSize)
        c.position = end;
    else
        kglStreamSeek(stream, int32_t(end), KGL_FILE_BEGIN);
    stream->limit = savedLimit;
    return 1;
}
