// The chunk stream: the write-back window, the block below it, the read limit, chunks and strings.
//
// The window holds the W bytes at a multiple of W around the position; bytes are copied in and
// out of it. It is a stretch of a block of about 1 MiB, which alone touches the file: loaded with
// one read, written in one piece when the position leaves it and at the close. Offsets are
// computed in 64 bits so that nothing wraps at 4 GiB, and a chunk that claims more bytes than its
// parent or the file holds is refused before anything is read or allocated.
#include "core/kglStream.h"
#include "core/kglUtf8Encode.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <new>

static_assert(std::endian::native == std::endian::little, "files and hosts are little-endian");

namespace {

constexpr uint64_t kMaxOffset = 0xFFFFFFFFull;

std::atomic<uint32_t> windowSizeSetting{4096};
std::atomic<int> codePage{KGL_CP_UTF8};

constexpr uint32_t kBlockBytes = 1u << 20;

// The block of the last stream closed, kept for the next one to open: a new block costs its
// pages faulted in one by one, every save and load again.
std::atomic<uint8_t*> spareBlock{nullptr};

std::unique_ptr<uint8_t[]> NewBlock(uint32_t size)
{
    if (size == kBlockBytes)
        if (uint8_t* spare = spareBlock.exchange(nullptr))
            return std::unique_ptr<uint8_t[]>(spare);
    return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[size]);
}

void KeepBlock(kglStreamBlock& b)
{
    if (b.size == kBlockBytes)
        delete[] spareBlock.exchange(b.bytes.release());
}

bool FileWrite(kglStream* stream, uint32_t offset, const void* bytes, uint32_t count)
{
    if (stream->writeFailed || !stream->file->WriteAt(offset, bytes, count)) {
        stream->writeFailed = true;
        return false;
    }
    stream->fileSize = std::max<uint64_t>(stream->fileSize, uint64_t(offset) + count);
    return true;
}

// Reads what the file holds of [offset, offset + count) and answers how many bytes came. Nothing
// is read past what the file holds, which spares appending writers every read.
bool FileRead(kglStream* stream, uint32_t offset, uint8_t* bytes, uint32_t count, uint32_t& got)
{
    got = 0;
    return offset >= stream->fileSize || stream->file->ReadAt(offset, bytes, count, got);
}

uint64_t BlockEnd(const kglStreamBlock& b) { return uint64_t(b.start) + b.size; }

bool InBlock(const kglStreamBlock& b, uint64_t offset) { return b.loaded && offset >= b.start && offset < BlockEnd(b); }

// Writes the block's pending bytes; a failure stays with the stream.
bool FlushBlock(kglStream* stream)
{
    kglStreamBlock& b = stream->block;
    if (b.dirtyFrom >= b.dirtyTo)
        return !stream->writeFailed;
    uint32_t from = b.dirtyFrom, to = b.dirtyTo;
    b.dirtyFrom = b.dirtyTo = 0;
    return FileWrite(stream, b.start + from, b.bytes.get() + from, to - from);
}

// Makes the block the one holding offset, loading it from the file.
bool PlaceBlock(kglStream* stream, uint32_t offset)
{
    kglStreamBlock& b = stream->block;
    if (InBlock(b, offset))
        return true;
    bool flushed = FlushBlock(stream);
    b.start = offset - offset % b.size;
    uint32_t count = uint32_t(std::min<uint64_t>(b.size, kMaxOffset + 1 - b.start));
    b.loaded = FileRead(stream, b.start, b.bytes.get(), count, b.known);
    return flushed && b.loaded;
}

// Marks [from, to) of the block as pending.
void MarkBlock(kglStreamBlock& b, uint32_t from, uint32_t to)
{
    if (b.dirtyFrom >= b.dirtyTo) {
        b.dirtyFrom = from;
        b.dirtyTo = to;
        return;
    }
    b.dirtyFrom = std::min(b.dirtyFrom, from);
    b.dirtyTo = std::max(b.dirtyTo, to);
}

// Bytes of the block below `to` that hold nothing yet become zeros. (Those at and above it stay
// as they are: a window over them is written from its start or read only up to the file's end.)
void ClearBlockTo(kglStreamBlock& b, uint32_t to)
{
    if (to <= b.known)
        return;
    std::memset(b.bytes.get() + b.known, 0, to - b.known);
    b.known = to;
}

// Bytes [from, to) of the block were written: they are pending, and what lies before them reads
// as zeros.
void WroteBlock(kglStreamBlock& b, uint32_t from, uint32_t to)
{
    ClearBlockTo(b, from);
    b.known = std::max(b.known, to);
    MarkBlock(b, from, to);
}

// Loads the window: its stretch of the block, placed over it first, or without a block its own
// bytes read from the file (unless the caller overwrites them all). A window that cannot be
// loaded stays unloaded.
bool LoadWindow(kglStream* stream, bool overwritten = false)
{
    kglStreamCache& c = stream->cache;
    kglStreamBlock& b = stream->block;
    if (b.size) {
        if (!PlaceBlock(stream, c.windowStart) && !b.loaded)
            return false;
        c.bytes = b.bytes.get() + (c.windowStart - b.start);
    } else {
        uint32_t got = 0;
        if (!overwritten && !FileRead(stream, c.windowStart, c.window.get(), c.windowSize, got))
            return false;
        std::fill(c.window.get() + got, c.window.get() + c.windowSize, uint8_t(0));
        c.bytes = c.window.get();
    }
    c.reload = false;
    c.dirty = false;
    return true;
}

bool WriteBack(kglStream* stream)
{
    kglStreamCache& c = stream->cache;
    if (c.reload || !c.dirty)
        return !stream->writeFailed;
    c.dirty = false;
    uint32_t count = c.fileEnd > c.windowStart ? std::min(c.windowSize, c.fileEnd - c.windowStart) : 0;
    kglStreamBlock& b = stream->block;
    if (!b.size)
        return FileWrite(stream, c.windowStart, c.window.get(), count);
    uint32_t at = c.windowStart - b.start;
    WroteBlock(b, at, at + count);
    return !stream->writeFailed;
}

// A write past the end: the bytes of the window between the end and the position become zeros,
// as the file will read there.
void ClearWindowGap(kglStreamCache& c)
{
    if (c.position <= c.fileEnd)
        return;
    uint32_t from = std::max(c.fileEnd, c.windowStart);
    std::memset(c.bytes + (from - c.windowStart), 0, c.position - from);
}

// The window moved to a new start: a block it left goes to the file.
bool WindowMoved(kglStream* stream)
{
    const kglStreamBlock& b = stream->block;
    if (b.loaded && b.dirtyFrom < b.dirtyTo && !InBlock(b, stream->cache.windowStart))
        return FlushBlock(stream);
    return !stream->writeFailed;
}

// Writes bytes below the position where they live now: the loaded window, the block, or the file.
bool Patch(kglStream* stream, uint32_t offset, const uint8_t* bytes, uint32_t count)
{
    kglStreamCache& c = stream->cache;
    kglStreamBlock& b = stream->block;
    bool ok = true;
    while (count > 0) {
        // Window and block boundaries are multiples of the window size.
        uint32_t piece = count;
        if (c.windowSize)
            piece = std::min(count, c.windowSize - offset % c.windowSize);
        if (!c.reload && offset >= c.windowStart && offset - c.windowStart < c.windowSize) {
            std::memcpy(c.bytes + (offset - c.windowStart), bytes, piece);
            c.dirty = true;
        } else if (InBlock(b, offset)) {
            std::memcpy(b.bytes.get() + (offset - b.start), bytes, piece);
            WroteBlock(b, offset - b.start, offset - b.start + piece);
        } else {
            ok = FileWrite(stream, offset, bytes, piece) && ok;
        }
        offset += piece;
        bytes += piece;
        count -= piece;
    }
    return ok && !stream->writeFailed;
}

uint64_t WindowEnd(const kglStreamCache& c) { return uint64_t(c.windowStart) + c.windowSize; }

void MoveTo(kglStream* stream, uint32_t position)
{
    kglStreamCache& c = stream->cache;
    c.position = position;
    if (c.windowSize && (position < c.windowStart || position >= WindowEnd(c))) {
        WriteBack(stream);
        c.windowStart = position - position % c.windowSize;
        c.reload = true;
        WindowMoved(stream);
    }
}

// After a full window was passed, the next one starts.
bool AdvanceWindow(kglStream* stream)
{
    kglStreamCache& c = stream->cache;
    if (c.position != WindowEnd(c))
        return true;
    bool ok = WriteBack(stream);
    c.windowStart += c.windowSize;
    c.reload = true;
    return WindowMoved(stream) && ok;
}

bool LimitApplies(const kglStream* stream, uint64_t count)
{
    return stream->limit != KGL_STREAM_NO_LIMIT && uint64_t(stream->cache.position) + count > stream->limit;
}

// The count as a little-endian number of width bytes.
int WritePrefix(kglStream* stream, uint32_t count, int width)
{
    uint8_t bytes[4] = {uint8_t(count), uint8_t(count >> 8), uint8_t(count >> 16), uint8_t(count >> 24)};
    return kglStreamWrite(stream, bytes, uint32_t(width), 1);
}

bool IsPrefixSize(int width) { return width == 1 || width == 2 || width == 4; }

// Room for count bytes at the position inside the loaded window, taken as written; null when
// the general write must run.
uint8_t* TakeWindowRoom(kglStream* stream, uint32_t count)
{
    kglStreamCache& c = stream->cache;
    uint32_t at = c.position;
    if (c.reload || stream->writeFailed || uint64_t(at) + count >= WindowEnd(c) || at > c.fileEnd)
        return nullptr;
    c.dirty = true;
    c.position += count;
    c.fileEnd = std::max(c.fileEnd, c.position);
    return c.bytes + (at - c.windowStart);
}

// Writes count (bytes, plus the terminator in mode 2) and the UTF-8 bytes, cut at a character
// boundary when the prefix cannot hold the count. A text that fits the window is encoded
// straight into it: at the end of the file in one pass, into room for its longest form whose
// unused tail is handed back (nothing lies after the end to be overwritten); elsewhere after
// measuring it.
int WriteUtf8(kglStream* stream, std::u16string_view text, int mode, int width)
{
    uint64_t maxCount = width == 1 ? 0xFF : width == 2 ? 0xFFFF : kMaxOffset;
    uint64_t maxBytes = mode == 2 ? maxCount - 1 : maxCount;
    kglStreamCache& c = stream->cache;
    const uint64_t longest = 3 * uint64_t(text.size());
    if (c.position == c.fileEnd && longest <= maxBytes && longest < c.windowSize) {
        if (uint8_t* at = TakeWindowRoom(stream, uint32_t(width + longest + 1))) {
            const size_t length = kglUtf8Encode(text, reinterpret_cast<char*>(at + width));
            const uint32_t count = uint32_t(length) + (mode == 2 ? 1 : 0);
            const uint32_t terminator = count && mode != 0 ? 1 : 0;
            for (int i = 0; i < width; ++i)
                at[i] = uint8_t(count >> (8 * i));
            if (terminator)
                at[width + length] = 0;
            c.position -= uint32_t(longest + 1 - length - terminator);
            c.fileEnd = c.position;
            return 1;
        }
    }
    size_t length = kglUtf8Length(text);
    if (length <= maxBytes && length < stream->cache.windowSize) {
        uint32_t count = uint32_t(length) + (mode == 2 ? 1 : 0);
        uint32_t terminator = count && mode != 0 ? 1 : 0;
        if (uint8_t* at = TakeWindowRoom(stream, uint32_t(width + length + terminator))) {
            for (int i = 0; i < width; ++i)
                at[i] = uint8_t(count >> (8 * i));
            kglUtf16ToUtf8(text, reinterpret_cast<char*>(at + width));
            if (terminator)
                at[width + length] = 0;
            return 1;
        }
    }
    std::string utf8 = kglUtf16ToUtf8(text);
    if (utf8.size() > maxBytes) {
        size_t cut = size_t(maxBytes);
        while (cut > 0 && (uint8_t(utf8[cut]) & 0xC0) == 0x80)
            --cut;
        utf8.resize(cut);
    }
    uint32_t count = uint32_t(utf8.size()) + (mode == 2 ? 1 : 0);
    if (!WritePrefix(stream, count, width))
        return 0;
    if (count == 0)
        return 1;
    if (!kglStreamWrite(stream, utf8.data(), uint32_t(utf8.size())))
        return 0;
    const uint8_t zero = 0;
    return (mode == 1 || mode == 2) ? kglStreamWrite(stream, &zero, 1) : 1;
}

// Reads a count and finds its bytes, up to the first zero byte: in the window when they lie
// there, else copied into spill. present is false when nothing was stored; the bytes stay empty
// when they lie past the read limit. A count larger than the rest of the file fails before
// anything is allocated.
int ReadStored(kglStream* stream, int mode, int width, std::string& spill, std::string_view& bytes, bool& present)
{
    present = false;
    bytes = std::string_view();
    if (!stream || !IsPrefixSize(width))
        return 0;
    uint8_t prefix[4] = {};
    if (!kglStreamFastRead(stream, prefix, uint32_t(width)) && !kglStreamRead(stream, prefix, uint32_t(width), 1))
        return 0;
    uint32_t count = uint32_t(prefix[0]) | uint32_t(prefix[1]) << 8 | uint32_t(prefix[2]) << 16 |
                     uint32_t(prefix[3]) << 24;
    if (count == 0)
        return 1;
    uint64_t need = uint64_t(count) + (mode == 1 ? 1 : 0);
    if (LimitApplies(stream, need)) {
        MoveTo(stream, stream->limit);
        present = true;
        return 1;
    }
    kglStreamCache& c = stream->cache;
    if (uint64_t(c.position) + need > c.fileEnd) {
        MoveTo(stream, std::max(c.position, c.fileEnd));
        return 0;
    }
    present = true;
    const char* from;
    int result = 1;
    if (!c.reload && uint64_t(c.position) + need < WindowEnd(c)) {
        from = reinterpret_cast<const char*>(c.bytes + (c.position - c.windowStart));
        c.position += uint32_t(need);
    } else {
        spill.assign(size_t(need), '\0');
        result = kglStreamRead(stream, spill.data(), uint32_t(need));
        from = spill.data();
    }
    bytes = std::string_view(from, strnlen(from, size_t(need)));
    return result;
}

bool AnsiStrings() { return codePage.load() == KGL_CP_ANSI; }

} // namespace

kglStream* kglStreamOpen(const char16_t* name, uint32_t access, uint32_t disposition, uint32_t share,
                         uint32_t flags)
{
    std::unique_ptr<kglFile> file = kglFile::Open(name, access, disposition, share, flags);
    uint64_t size = 0;
    if (!file || !file->Size(size) || size > kMaxOffset)
        return nullptr;
    auto* stream = new kglStream;
    stream->file = std::move(file);
    kglStreamCache& c = stream->cache;
    c.fileEnd = uint32_t(size);
    stream->fileSize = size;
    c.windowSize = windowSizeSetting.load();
    kglStreamBlock& b = stream->block;
    if (c.windowSize) {
        b.size = std::max(c.windowSize, kBlockBytes - kBlockBytes % c.windowSize);
        b.bytes = NewBlock(b.size);
        if (!b.bytes) {
            b.size = 0;
            c.window.reset(new (std::nothrow) uint8_t[c.windowSize]);
            if (!c.window)
                c.windowSize = 0;
        }
    }
    return stream;
}

int kglStreamClose(kglStream* stream)
{
    if (!stream)
        return 0;
    if (stream->cache.windowSize) {
        WriteBack(stream);
        FlushBlock(stream);
    }
    int ok = stream->writeFailed ? 0 : 1;
    KeepBlock(stream->block);
    delete stream;
    return ok;
}

uint32_t kglStreamSeek(kglStream* stream, int32_t distance, uint32_t method)
{
    if (!stream)
        return 0;
    const kglStreamCache& c = stream->cache;
    int64_t target;
    switch (method) {
    // An absolute offset is the whole unsigned 32-bit range.
    case KGL_FILE_BEGIN: target = int64_t(uint32_t(distance)); break;
    case KGL_FILE_CURRENT: target = int64_t(c.position) + distance; break;
    case KGL_FILE_END: target = int64_t(c.fileEnd) + distance; break;
    default: return 0xFFFFFFFFu;
    }
    if (target < 0 || uint64_t(target) > kMaxOffset)
        return 0xFFFFFFFFu;
    MoveTo(stream, uint32_t(target));
    return c.position;
}

int kglStreamWrite(kglStream* stream, const void* bytes, uint32_t count, int numeric)
{
    if (!stream || stream->writeFailed)
        return 0;
    kglStreamCache& c = stream->cache;
    if (uint64_t(c.position) + count > kMaxOffset)
        return 0;
    const auto* src = static_cast<const uint8_t*>(bytes);
    if (!c.windowSize) {
        if (!FileWrite(stream, c.position, src, count))
            return 0;
        c.position += count;
        c.fileEnd = std::max(c.fileEnd, c.position);
        return 1;
    }
    while (count > 0) {
        // A write that covers the whole window needs none of its old bytes.
        if (c.reload && !LoadWindow(stream, c.position == c.windowStart && count >= c.windowSize))
            return 0;
        ClearWindowGap(c);
        uint32_t k = uint32_t(std::min<uint64_t>(count, WindowEnd(c) - c.position));
        std::memcpy(c.bytes + (c.position - c.windowStart), src, k);
        c.dirty = true;
        c.position += k;
        c.fileEnd = std::max(c.fileEnd, c.position);
        src += k;
        count -= k;
        if (!AdvanceWindow(stream))
            return 0;
    }
    return 1;
}

int kglStreamRead(kglStream* stream, void* buffer, uint32_t count, int numeric)
{
    if (!stream)
        return 0;
    if (LimitApplies(stream, count)) {
        MoveTo(stream, stream->limit);
        return 1;
    }
    kglStreamCache& c = stream->cache;
    uint32_t cut = c.position < c.fileEnd ? std::min(count, c.fileEnd - c.position) : 0;
    auto* dst = static_cast<uint8_t*>(buffer);
    if (!c.windowSize) {
        uint32_t got = 0;
        bool ok = stream->file->ReadAt(c.position, dst, cut, got);
        c.position += got;
        return ok && got == count;
    }
    for (uint32_t left = cut; left > 0;) {
        if (c.reload && !LoadWindow(stream))
            return 0;
        uint32_t k = uint32_t(std::min<uint64_t>(left, WindowEnd(c) - c.position));
        std::memcpy(dst, c.bytes + (c.position - c.windowStart), k);
        c.position += k;
        dst += k;
        left -= k;
        AdvanceWindow(stream);
    }
    return cut == count;
}

int kglStreamWriteDwords(kglStream* stream, const uint32_t* values, uint32_t count)
{
    if (uint64_t(count) * 4 > kMaxOffset)
        return 0;
    return kglStreamWrite(stream, values, count * 4);
}

int kglStreamReadDwords(kglStream* stream, uint32_t* buffer, uint32_t count)
{
    if (uint64_t(count) * 4 > kMaxOffset)
        return 0;
    return kglStreamRead(stream, buffer, count * 4);
}

void kglStreamSetLimit(kglStream* stream, uint32_t value, int absolute)
{
    if (!stream)
        return;
    uint64_t limit = absolute ? value : uint64_t(stream->cache.position) + value;
    stream->limit = uint32_t(std::min(limit, kMaxOffset));
}

int kglStreamGetByteOrder(const kglStream* stream) { return stream ? int(stream->flags & 1) : 0; }

int kglGetHostByteOrder() { return 1; }

void kglSetStreamCodePage(int page) { codePage = page; }

int kglGetStreamCodePage() { return codePage; }

void kglSetStreamWindowSize(uint32_t size) { windowSizeSetting = size; }

int kglChunk::BeginWriteSlow(kglStream* stream)
{
    start = stream->cache.position;
    return kglStreamWrite(stream, &id, 4, 1) && kglStreamWrite(stream, &size, 4, 1);
}

int kglChunk::EndWriteSlow(kglStream* stream)
{
    uint32_t here = stream->cache.position;
    if (here < uint64_t(start) + 8)
        return 0;
    size = here - start - 8;
    if (Patch(stream, start + 4, reinterpret_cast<const uint8_t*>(&size), 4))
        return 1;
    // As a failed write of the size field would have left it.
    MoveTo(stream, start + 8);
    return 0;
}

int kglChunk::BeginReadSlow(kglStream* stream)
{
    start = stream->cache.position;
    end = start;
    savedLimit = stream->limit;
    if (!kglStreamRead(stream, &id, 4, 1) || !kglStreamRead(stream, &size, 4, 1))
        return 0;
    // Fewer than 8 bytes left before the enclosing chunk's end (a trailing field a newer writer
    // added) read as an empty chunk that ends there: its reader skips it and the loop ends.
    if (stream->cache.position != uint64_t(start) + 8) {
        end = stream->limit;
        return 1;
    }
    return Enter(stream);
}

int kglChunk::Enter(kglStream* stream)
{
    end = start;
    uint64_t chunkEnd = uint64_t(start) + 8 + size;
    if (chunkEnd > kMaxOffset || chunkEnd > stream->cache.fileEnd ||
        (stream->limit != KGL_STREAM_NO_LIMIT && chunkEnd > stream->limit))
        return 0;
    end = uint32_t(chunkEnd);
    stream->limit = end;
    return 1;
}

int kglStreamWriteString(kglStream* stream, const kglString& text, int mode, int prefixSize)
{
    if (!stream || !IsPrefixSize(prefixSize))
        return 0;
    if (text.IsEmpty())
        return WritePrefix(stream, 0, prefixSize);
    return WriteUtf8(stream, text.View(), mode, prefixSize);
}

int kglStreamReadString(kglStream* stream, kglString& text, int mode, int prefixSize)
{
    std::string spill;
    std::string_view bytes;
    bool present = false;
    int result = ReadStored(stream, mode, prefixSize, spill, bytes, present);
    if (bytes.empty() || !(AnsiStrings() ? text.SetFromAnsi(bytes) : text.SetFromUtf8(bytes)))
        text.Empty();
    return result;
}

int kglStreamWriteText(kglStream* stream, const char16_t* text, int mode)
{
    if (!stream)
        return 0;
    if (!text)
        return WritePrefix(stream, 0, 4);
    return WriteUtf8(stream, text, mode, 4);
}

int kglStreamReadText(kglStream* stream, char16_t** text, int mode)
{
    if (!text)
        return 0;
    *text = nullptr;
    std::string spill;
    std::string_view bytes;
    bool present = false;
    int result = ReadStored(stream, mode, 4, spill, bytes, present);
    if (present) {
        bool ansi = AnsiStrings();
        size_t length = ansi ? bytes.size() : kglUtf16Length(bytes);
        *text = new char16_t[length + 1];
        if (ansi)
            kglAnsiToUtf16(bytes, *text);
        else
            kglUtf8ToUtf16(bytes, *text);
        (*text)[length] = 0;
    }
    return result;
}
