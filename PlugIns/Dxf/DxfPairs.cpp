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
    if (c == '\n' && !ReadByte(&c))
        return 0;
    int n = 0;
    while (c != '\r' && c != '\n' && c != 0xFF) {
        if (n < 255)
            line[n++] = char(c);
        if (!ReadByte(&c))
            return 0;
    }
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

int DxfReader::ReadBinaryPair(int* groupCode, char* text)
{
    uint8_t c;
    if (!ReadByte(&c))
        return 0;
    *groupCode = c;
    if ((c >= 10 && c <= 59) || c == 210 || c == 220 || c == 230) {
        uint8_t bytes[8];
        for (uint8_t& b : bytes)
            if (!ReadByte(&b))
                return 0;
        uint64_t bits = 0;
        for (int i = 7; i >= 0; i--)
            bits = bits << 8 | bytes[i];
        double d;
        std::memcpy(&d, &bits, 8);
        std::snprintf(text, 256, "%.16g", d);
        return 1;
    }
    if (c >= 60 && c <= 89) {
        uint8_t lo, hi;
        if (!ReadByte(&lo) || !ReadByte(&hi))
            return 0;
        std::snprintf(text, 256, "%d", int(int16_t(uint16_t(lo | hi << 8))));
        return 1;
    }
    int n = 0;
    for (;;) {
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
