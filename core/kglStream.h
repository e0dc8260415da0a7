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
    std::unique_ptr<uint8_t[]> window;
    uint32_t windowStart = 0;
    uint32_t position = 0;
    uint32_t fileEnd = 0;
    bool reload = true;
    bool dirty = false;
};

struct kglStream {
    std::unique_ptr<kglFile> file;
    uint32_t limit = KGL_STREAM_NO_LIMIT;
    uint32_t flags = 1;
    kglStreamCache cache;
    // Set by the first failed write to the file; every later write, chunk end and the close
    // then report failure, so no save can succeed after bytes were lost.
    bool writeFailed = false;
    // What the file itself holds (the window may hold more).
    uint64_t fileSize = 0;
};

kglStream* kglStreamOpen(const char16_t* name, uint32_t access, uint32_t disposition, uint32_t share,
                         uint32_t flags);
// Writes back the window, closes the file and frees the stream; 0 when any write to the file failed.
int kglStreamClose(kglStream* stream);
uint32_t kglStreamTell(const kglStream* stream);
// The new offset, or 0xFFFFFFFF (offset unchanged) when the target lies outside 0..4 GiB.
uint32_t kglStreamSeek(kglStream* stream, int32_t distance, uint32_t method);
int kglStreamWrite(kglStream* stream, const void* bytes, uint32_t count, int numeric = 0);
int kglStreamRead(kglStream* stream, void* buffer, uint32_t count, int numeric = 0);
int kglStreamWriteDwords(kglStream* stream, const uint32_t* values, uint32_t count);
int kglStreamReadDwords(kglStream* stream, uint32_t* buffer, uint32_t count);
void kglStreamSetLimit(kglStream* stream, uint32_t value, int absolute);
uint32_t kglStreamGetLimit(const kglStream* stream);
int kglStreamAtLimit(const kglStream* stream);
int kglStreamAtEnd(const kglStream* stream);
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

    int BeginWrite(kglStream* stream);
    int EndWrite(kglStream* stream);
    // 0 when the header cannot be read or the chunk would pass its parent's end or the file end.
    // A header cut off by the parent's end reads as an empty chunk ending there (result 1).
    int BeginRead(kglStream* stream);
    int EndRead(kglStream* stream);
};

// Strings: terminator mode 0 (none), 1 (written, not counted), 2 (written and counted); prefix of
// 1, 2 or 4 bytes. A text too long for a narrow prefix is cut at a character boundary.
int kglStreamWriteString(kglStream* stream, const kglString& text, int mode, int prefixSize = 4);
int kglStreamReadString(kglStream* stream, kglString& text, int mode, int prefixSize = 4);
int kglStreamWriteText(kglStream* stream, const char16_t* text, int mode);
// *text becomes a new[] array the caller deletes, or null when the stored count is 0.
int kglStreamReadText(kglStream* stream, char16_t** text, int mode);

// Typed numbers.
int kglStreamWriteInt32(kglStream* stream, int32_t value);
int kglStreamReadInt32(kglStream* stream, int32_t* value);
int kglStreamWriteDouble(kglStream* stream, double value);
int kglStreamReadDouble(kglStream* stream, double* value);
