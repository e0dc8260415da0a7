// Point-cloud import: lines of any length, three numbers taken from each, one point-mesh leaf.
#include "scene/FF_PointCloud.h"

#include "core/kglFile.h"
#include "core/kglStream.h"
#include "scene/kglFFError.h"
#include "scene/kglGroup.h"
#include "scene/kglLayer.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafPointList.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglWorld.h"
#include "scene/kglWorldServer.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace {

// Only ASCII digits count, whatever the locale.
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The terminating null is not a digit, so this stops at the end of the text.
const char* SkipDigits(const char* p) {
    while (IsDigit(*p)) ++p;
    return p;
}

// Numbers are read the same whatever locale the program runs in.
double ParseNumber(const char* start, const char* end) {
    // Built once on first use and kept; with the C locale the decimal point is always '.'.
    static locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    std::string text(start, end);
    for (char& c : text)
        if (c == 'D' || c == 'd') c = 'e';
    return strtod_l(text.c_str(), nullptr, cLocale);
}

}  // namespace

// Skips anything that cannot start a number, so "x=3, y=-2" gives 3 and then -2; returns 0, with
// value 0, once the text runs out.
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
            // The exponent is taken only when digits follow, so "2e" reads as 2 and leaves the e
            // to the next scan.
            if (IsDigit(*exponent)) p = SkipDigits(exponent);
        }
        *value = ParseNumber(start, p);
        *position = p;
        return 1;
    }
}

// The end is found by seeking to the file's end, and the starting position is then restored.
kglStreamLineReader::kglStreamLineReader(kglStream* stream) : stream(stream) {
    uint32_t start = kglStreamTell(stream);
    end = kglStreamSeek(stream, 0, KGL_FILE_END);
    kglStreamSeek(stream, int32_t(start), KGL_FILE_BEGIN);
    // Reads past the limit would deliver nothing, so the limit ends the text as well.
    if (end > kglStreamGetLimit(stream)) end = kglStreamGetLimit(stream);
    // An end of 0xFFFFFFFF or one before the start leaves the reader empty, because Fill then
    // finds a count of zero.
    if (end == 0xFFFFFFFFu || end < start) end = start;
}

bool kglStreamLineReader::Fill() {
    uint32_t position = kglStreamTell(stream);
    // Reads a block at most and never past end.
    uint32_t count = end - position < sizeof block ? end - position : uint32_t(sizeof block);
    if (count == 0 || !kglStreamRead(stream, block, count)) {
        // After a failed read, end is set to the position, so every later Fill stops at once.
        end = position;
        return false;
    }
    blockSize = count;
    blockPos = 0;
    return true;
}

// A line ends at \r or \n, so CRLF text yields an empty line between lines; a last line with no
// terminator is still returned, and false comes only when no byte was left.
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
            // Steps over the terminator, which is left out of the line.
            ++blockPos;
            return true;
        }
    }
}

uintptr_t FF_PointCloud::Do(uint32_t code, uintptr_t object, uintptr_t argument) {
    switch (code) {
        case FF_OP_IMPORT:
            return Import(reinterpret_cast<kglGroup*>(object),
                          reinterpret_cast<kglStream*>(argument));
        case FF_OP_DESCRIPTION:
            // The description and the extensions are given only when the object is 0.
            return object ? 0 : uintptr_t(u"Point cloud (.cld; .txt)");
        case FF_OP_EXTENSIONS:
            return object ? 0 : uintptr_t(u"cld\0txt\0");
        case FF_OP_FILTER_ID:
            return 1;
        default:
            return 0;
    }
}

namespace {

constexpr int32_t kKindPointMesh = 9;
// A load flag by which a caller keeps the import on the current layer.
constexpr uint32_t kLoadOnCurrentLayer = 0x1;

// Every line that holds three numbers gives one point.
bool ReadPoints(kglWorld& world, kglStream* stream, kglFastMesh<kglVector4>& points) {
    kglStreamLineReader lines(stream);
    for (std::string line; lines.Next(line);) {
        if (line.empty()) continue;
        const char* scan = line.c_str();
        kglVector4 p{0, 0, 0, 1};
        // A line with fewer than three numbers adds no point, numbers after the third are ignored,
        // and only a failed Append stops the read.
        if (kglReadNextDouble(&p.x, &scan) && kglReadNextDouble(&p.y, &scan) &&
            kglReadNextDouble(&p.z, &scan) && !points.Append(p))
            return false;
        // The stream position is reported after each non-empty line.
        world.NotifyEvent(1, int32_t(kglStreamTell(stream)), 0);
    }
    return true;
}

void AddDefaultLayer(kglWorld& world) {
    auto* layer = new kglLayer;
    layer->Init();
    layer->name = u"Default Layer";
    layer->hidden = 0;
    // The new layer takes its colour from the world.
    layer->color = *world.GetColor5();
    // When the world refuses the layer, it is deleted and the current layer stays as it was.
    if (world.AddLayer(layer) < 0) {
        delete layer;
        return;
    }
    world.SetCurrentLayer(layer);
}

}  // namespace

// The points are read before anything is added, so a file without a single point adds neither
// a layer nor an empty leaf and reports the failure.
int FF_PointCloud::Import(kglGroup* root, kglStream* stream) {
    kglWorld* world = root ? root->GetWorld() : nullptr;
    if (!world || !stream) {
        kglFFErrorReport();
        return 0;
    }
    kglOpenProgress(world, u"Loading file...", kglStreamFileSize(stream));
    kglFastMesh<kglVector4> points;
    bool read = ReadPoints(*world, stream, points);
    // No leaf is made when reading failed or found no point.
    kglLeaf* leaf = read && points.GetCount() ? kglNewLeafByKind(kKindPointMesh) : nullptr;
    kglFastMesh<kglVector4>* list = kglLeafPointList(leaf);
    // A missing list or a failed copy of the points deletes the leaf, sends the event and reports
    // the failure.
    if (!list || !list->SetFrom(points.GetItems(), points.GetCount())) {
        delete leaf;
        world->NotifyEvent(2, 0, 0);
        kglFFErrorReport();
        return 0;
    }
    // With the flag set, the leaf goes onto whatever layer is current instead of a new default
    // layer.
    if (!(world->loadFlags & kLoadOnCurrentLayer)) AddDefaultLayer(*world);
    // A nonzero result from AddChild counts as added; otherwise the leaf is deleted.
    int added = root->AddChild(leaf) != 0;
    if (!added) {
        delete leaf;
    } else if ((world->loadFlags & WORLD_LOAD_SELECT) && world->worldServer) {
        world->worldServer->Clear();
        world->worldServer->CollectNode(leaf);
        world->worldServer->SelectListed();
    }
    if (added) leaf->leafFlags |= LEAF_FLAG_CHANGED;
    world->NotifyEvent(2, 0, 0);
    return added;
}
