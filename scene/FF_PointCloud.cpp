// Point-cloud import: lines of any length, three numbers taken from each, one point-mesh leaf.
#include "scene/FF_PointCloud.h"

#include "core/kglFile.h"
#include "core/kglStream.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

const char* SkipDigits(const char* p) {
    while (IsDigit(*p)) ++p;
    return p;
}

// Numbers are read the same whatever locale the program runs in.
double ParseNumber(const char* start, const char* end) {
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    std::string text(start, end);
    for (char& c : text)
        if (c == 'D' || c == 'd') c = 'e';
    return strtod_l(text.c_str(), nullptr, cLocale);
}

}  // namespace

int kglReadNextDouble(double* value, const char** position) {
    const char* p = *position;
    *value = 0;
    for (;;) {
        while (*p && !IsDigit(*p) && *p != '+' && *p != '-' && *p != '.') ++p;
        if (!*p) {
            *position = p;
            return 0;
        }
        const char* start = p;
        if (*p == '+' || *p == '-') ++p;
        const char* mantissa = p;
        p = SkipDigits(p);
        bool digits = p != mantissa;
        if (*p == '.') {
            const char* fraction = ++p;
            p = SkipDigits(p);
            digits = digits || p != fraction;
        }
        // A lone sign or point: the scan goes on after what was looked at.
        if (!digits) continue;
        if (*p == 'E' || *p == 'e' || *p == 'D' || *p == 'd') {
            const char* exponent = p + 1;
            if (*exponent == '+' || *exponent == '-') ++exponent;
            if (IsDigit(*exponent)) p = SkipDigits(exponent);
        }
        *value = ParseNumber(start, p);
        *position = p;
        return 1;
    }
}

kglStreamLineReader::kglStreamLineReader(kglStream* stream) : stream(stream) {
    uint32_t start = kglStreamTell(stream);
    end = kglStreamSeek(stream, 0, KGL_FILE_END);
    kglStreamSeek(stream, int32_t(start), KGL_FILE_BEGIN);
    // Reads past the limit would deliver nothing, so the limit ends the text as well.
    if (end > kglStreamGetLimit(stream)) end = kglStreamGetLimit(stream);
    if (end == 0xFFFFFFFFu || end < start) end = start;
}

bool kglStreamLineReader::Fill() {
    uint32_t position = kglStreamTell(stream);
    uint32_t count = end - position < sizeof block ? end - position : uint32_t(sizeof block);
    if (count == 0 || !kglStreamRead(stream, block, count)) {
        end = position;
        return false;
    }
    blockSize = count;
    blockPos = 0;
    return true;
}

bool kglStreamLineReader::Next(std::string& line) {
    line.clear();
    bool any = false;
    for (;;) {
        if (blockPos == blockSize && !Fill()) return any;
        any = true;
        const char* from = block + blockPos;
        uint32_t left = blockSize - blockPos;
        uint32_t n = 0;
        while (n < left && from[n] != '\r' && from[n] != '\n') ++n;
        line.append(from, n);
        blockPos += n;
        if (n < left) {
            ++blockPos;
            return true;
        }
    }
}

uintptr_t FF_PointCloud::Do(uint32_t code, uintptr_t object, uintptr_t argument) {
    switch (code) {
        case FF_OP_DESCRIPTION:
            return object ? 0 : uintptr_t(u"Point cloud (.cld; .txt)");
        case FF_OP_EXTENSIONS:
            return object ? 0 : uintptr_t(u"cld\0txt\0");
        case FF_OP_FILTER_ID:
            return 1;
        default:
            return 0;
    }
}
