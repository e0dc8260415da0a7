// The DXF tokenizer: bytes through the reader's own buffer, lines of ASCII files, group pairs of
// both file forms (numbers always handed on as text), entity kinds and skipping an entity.
#include "PlugIns/Dxf/DxfReader.h"

#include <cstdio>
#include <cstring>

#include "core/kglStream.h"
#include "scene/kglWorld.h"

namespace {

// The shortest record a count can stand for: a code-0 pair with a short name in a binary file.
constexpr uint64_t kMinRecordBytes = 4;

}  // namespace

int DxfReader::ReadByte(uint8_t* byte)
{
    if (bufferPos >= sizeof(buffer)) {
        uint32_t position = kglStreamTell(stream);
        if (position >= fileSize) {
            state = DXF_STATE_DATA_ENDED;
            return 0;
        }
        uint32_t n = fileSize - position < sizeof(buffer) ? fileSize - position : uint32_t(sizeof(buffer));
        if (!kglStreamRead(stream, buffer + sizeof(buffer) - n, n)) {
            state = DXF_STATE_READ_FAILED;
            return 0;
        }
        // A short last block sits at the buffer's end, so the empty mark stays the buffer size.
        bufferPos = uint32_t(sizeof(buffer)) - n;
    }
    *byte = buffer[bufferPos++];
    consumed++;
    if (consumed - progressMark > progressStep)
        ReportProgress();
    return 1;
}

void DxfReader::ReportProgress()
{
    progressMark += progressStep;
    if (world && fileSize)
        world->NotifyEvent(1, intptr_t(uint64_t(progressMark) * 100 / fileSize), 0);
}

uint64_t DxfReader::BytesLeft() const
{
    uint64_t taken = uint64_t(dataStart) + consumed;
    return taken < fileSize ? fileSize - taken : 0;
}

bool DxfReader::CountFits(uint64_t n) const
{
    return n <= BytesLeft() / kMinRecordBytes;
}

int DxfReader::ReadLine(char* line)
{
    uint8_t c;
    if (!ReadByte(&c))
        return 0;
    // The LF of a CR LF pair ends the line before; a LF after a LF is an empty line of its own.
    if (c == '\n' && lineEndedByCR && !ReadByte(&c))
        return 0;
    int n = 0;
    while (c != '\r' && c != '\n' && c != 0xFF) {
        if (n < 255)
            line[n++] = char(c);
        if (!ReadByte(&c))
            return 0;
    }
    lineEndedByCR = c == '\r';
    line[n] = 0;
    return 1;
}

namespace {

// The decimal integer a line begins with after white space, as " %d " reads it.
bool LeadingInteger(const char* line, int* out)
{
    while (*line == ' ' || (*line >= '\t' && *line <= '\r'))
        line++;
    bool negative = *line == '-';
    if (*line == '-' || *line == '+')
        line++;
    if (*line < '0' || *line > '9')
        return false;
    long long n = 0;
    for (; *line >= '0' && *line <= '9'; line++)
        if (n < 0x7FFFFFFF)
            n = n * 10 + (*line - '0');
    *out = int(negative ? -n : n);
    return true;
}

// The words of the line joined by single spaces (only the space character separates words).
void JoinWords(const char* line, char* value)
{
    int n = 0;
    for (const char* p = line; *p;) {
        while (*p == ' ')
            p++;
        if (!*p)
            break;
        if (n)
            value[n++] = ' ';
        while (*p && *p != ' ')
            value[n++] = *p++;
    }
    value[n] = 0;
}

}  // namespace

int DxfReader::ReadAsciiPair(int* groupCode, char* text, int* empty)
{
    char line[256];
    for (;;) {
        do {
            if (!ReadLine(line))
                return 0;
        } while (!LeadingInteger(line, groupCode));
        if (!ReadLine(line))
            return 0;
        JoinWords(line, text);
        if (*groupCode == 999)
            continue;
        if (empty)
            *empty = !*text;
        return 1;
    }
}

namespace {

enum BinaryValue { kString, kReal, kInt8, kInt16, kInt32, kInt64, kChunk };

bool Within(int code, int first, int last)
{
    return code >= first && code <= last;
}

// How a binary file stores the value of a group code. Files of one-byte codes know reals,
// 16-bit integers and strings only; files of two-byte codes store every type in binary.
BinaryValue BinaryValueOf(int code, bool twoByteCodes)
{
    if (Within(code, 10, 59))
        return kReal;
    if (twoByteCodes ? Within(code, 210, 239) : code == 210 || code == 220 || code == 230)
        return kReal;
    if (Within(code, 60, 89))
        return kInt16;
    if (!twoByteCodes)
        return kString;
    if (Within(code, 110, 149) || Within(code, 460, 469) || Within(code, 1010, 1059))
        return kReal;
    if (Within(code, 170, 179) || Within(code, 270, 279) || Within(code, 370, 389) || Within(code, 400, 409) ||
        Within(code, 1060, 1070))
        return kInt16;
    if (Within(code, 280, 299))
        return kInt8;
    if (Within(code, 90, 99) || Within(code, 420, 459) || code == 1071)
        return kInt32;
    if (Within(code, 160, 169))
        return kInt64;
    if (Within(code, 310, 319) || code == 1004)
        return kChunk;
    return kString;
}

}  // namespace

int DxfReader::ReadLittleEndian(int bytes, uint64_t* out)
{
    uint64_t v = 0;
    for (int i = 0; i < bytes; i++) {
        uint8_t b;
        if (!ReadByte(&b))
            return 0;
        v |= uint64_t(b) << (8 * i);
    }
    *out = v;
    return 1;
}

int DxfReader::ReadBinaryPair(int* groupCode, char* text)
{
    uint64_t bits;
    if (!ReadLittleEndian(binary, &bits))
        return 0;
    *groupCode = binary == 2 ? int(int16_t(bits)) : int(bits);
    switch (BinaryValueOf(*groupCode, binary == 2)) {
        case kReal: {
            if (!ReadLittleEndian(8, &bits))
                return 0;
            double d;
            std::memcpy(&d, &bits, 8);
            std::snprintf(text, 256, "%.16g", d);
            return 1;
        }
        case kInt8:
        case kInt16:
        case kInt32:
        case kInt64: {
            static const int sizes[] = {0, 0, 1, 2, 4, 8};
            int size = sizes[BinaryValueOf(*groupCode, binary == 2)];
            if (!ReadLittleEndian(size, &bits))
                return 0;
            int shift = 64 - 8 * size;
            std::snprintf(text, 256, "%lld", (long long)(int64_t(bits << shift) >> shift));
            return 1;
        }
        case kChunk: {
            // A length byte and the bytes, handed on in hex as ASCII files write them.
            uint64_t length;
            if (!ReadLittleEndian(1, &length))
                return 0;
            int n = 0;
            for (uint64_t i = 0; i < length; i++) {
                uint8_t b;
                if (!ReadByte(&b))
                    return 0;
                if (n < 254)
                    n += std::snprintf(text + n, 256 - size_t(n), "%02X", b);
            }
            text[n] = 0;
            return 1;
        }
        case kString: break;
    }
    int n = 0;
    for (;;) {
        uint8_t c;
        if (!ReadByte(&c))
            return 0;
        if (!c)
            break;
        if (n < 255)
            text[n++] = char(c);
    }
    text[n] = 0;
    return 1;
}

int DxfReader::ReadPair(int* groupCode, char* text, int* empty)
{
    if (binary) {
        if (empty)
            *empty = 0;
        return ReadBinaryPair(groupCode, text);
    }
    return ReadAsciiPair(groupCode, text, empty);
}

int DxfReader::EntityKind(int groupCode, const char* text)
{
    if (groupCode != 0)
        return DXF_NONE;
    static const struct {
        const char* name;
        int kind;
    } kinds[] = {
        {"VERTEX", DXF_VERTEX}, {"LINE", DXF_LINE}, {"3DFACE", DXF_3DFACE}, {"POLYLINE", DXF_POLYLINE},
        {"SEQEND", DXF_SEQEND}, {"CIRCLE", DXF_CIRCLE}, {"ARC", DXF_ARC}, {"LWPOLYLINE", DXF_LWPOLYLINE},
        {"ELLIPSE", DXF_ELLIPSE}, {"SPLINE", DXF_SPLINE}, {"INSERT", DXF_INSERT}, {"SOLID", DXF_SOLID},
        {"TRACE", DXF_TRACE}, {"MLINE", DXF_MLINE}, {"DIMENSION", DXF_DIMENSION}, {"3DSOLID", DXF_3DSOLID},
        {"BODY", DXF_BODY}, {"REGION", DXF_REGION}, {"ENDSEC", DXF_ENDSEC}, {"EOF", DXF_EOF},
        {"ENDBLK", DXF_ENDBLK}, {"ENDTAB", DXF_ENDTAB},
    };
    for (const auto& k : kinds)
        if (!std::strcmp(text, k.name))
            return k.kind;
    return DXF_OTHER;
}

int DxfReader::SkipEntity()
{
    for (;;) {
        if (!ReadPair(&code, value, nullptr))
            return 0;
        int kind = EntityKind(code, value);
        if (kind == DXF_NONE || kind == DXF_VERTEX || kind == DXF_SEQEND)
            continue;
        if (kind == DXF_ENDSEC)
            state = DXF_STATE_SECTION_END;
        return kind;
    }
}
