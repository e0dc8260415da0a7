// The reader's walk over a DWG file: attaching an import, the file header with its release check
// and section locators, the header variables, classes and object map sections, and the object
// walk with its type mapping.
#include "PlugIns/Dwg/DwgReader.h"

#include <cctype>
#include <cstring>
#include <strings.h>

#include "core/kglStream.h"
#include "scene/kglGroup.h"
#include "scene/kglWorld.h"

namespace {

// Section fields as codes: B bit, S BS, L BL, D BD, R RD, C RC, T text, H handle; a number
// repeats the code after it; <...> holds fields of releases 13 and 14 only, {...} of 2000 only.
constexpr char kHeaderVariables[] =
    "4D4T2L<S>H2B<B>7B<B>4B<2B>2B<B>3B<B>2BS<S>5S<S>S<S>S<S>8S8S3S5D8D8DT7LLS6H{D}8DD4R3D7DH"
    "{HSH4D8D6D}8DD4R3D7DH{HSH4D8D6DTT}<11BCC2B3CB4CS5SH>8DD{6B3S}8D<5T>{DBS4B}3S"
    "{11S2B4SBSH4H2S}8H5H";
// The end of the header variables: releases 13 and 14, and release 2000 around the handle that
// follows only when the last BS read was 3.
constexpr char kHeaderEnd14[] = "7H";
constexpr char kHeaderEnd2000[] = "2S2T3HL2S";
constexpr char kHeaderEnd2000Tail[] = "2T7H";
// Each section's sentinel is this many bytes; ReadSentinel reads them and checks nothing.
constexpr int kSentinelSize = 16;
// A locator record is one number byte and two raw longs, 1 + 4 + 4 bytes.
constexpr int kLocatorSize = 9;
// Only the first three locators are kept, taken in order as the header variables, classes and
// object map.
constexpr int kLocatorsNeeded = 3;

// The release of the two digits after "AC10", 0 for digits not in the table.
int ReleaseOfDigits(int digits)
{
    // Digits 13 and 14 both give 14. For example "AC1015" gives 15 and so 2000, while digits not
    // listed give 0, which ReadFileHeader rejects as below 13.
    switch (digits) {
    case 6:
        return 10;
    case 9:
        return 11;
    case 12:
        return 13;
    case 13:
    case 14:
        return 14;
    case 15:
        return 2000;
    case 18:
        return 2004;
    default:
        return 0;
    }
}

}  // namespace

DwgReader::DwgReader() = default;

DwgReader::~DwgReader() = default;

// Clears the per-import state, since one reader serves every import of the plug-in; release stays,
// and ReadFileHeader sets it again.
void DwgReader::Attach(kglStream* file)
{
    stream = file;
    errorCode = DWG_ERROR_NONE;
    objectMap.clear();
    createdObjects.clear();
    inBlock.clear();
    blockHandles.clear();
    blockGroups.clear();
    blocksBeingRead.clear();
    nodesCopied = 0;
    faceMesh = nullptr;
    facePoints.Clear();
    faceIndices.Clear();
    faceSizes.Clear();
    // All ones stands for no layer selected yet: ReadEntityHandles reads a LAYER record whenever
    // an entity's layer handle differs from the one held here.
    layerHandle = ~uint64_t(0);
    hasOwnerHandle = 0;
    hasLinks = 1;
    hasLinetype = 0;
    hasPlotStyle = 0;
    reactorCount = 0;
    lwpolylineType = DWG_TYPE_UNKNOWN;
    skipping = 0;
    windowBits = 0;
    objectData.clear();
    bitIndex = 0;
    memoryMode = 0;
    blockStart = blockSize = 0;
    headerOffset = classesOffset = objectMapOffset = 0;
    // The end seek gives the size; 0xFFFFFFFF is taken as a failed seek and the size as 0. The
    // stream is then put back at its start.
    fileSize = kglStreamSeek(stream, 0, KGL_FILE_END);
    if (fileSize == 0xFFFFFFFFu)
        fileSize = 0;
    kglStreamSeek(stream, 0, KGL_FILE_BEGIN);
}

// world must not be null here: its colour 5 seeds the default layer record that entities use until
// a LAYER is selected.
void DwgReader::SetTarget(kglWorld* targetWorld, kglGroup* group)
{
    world = targetWorld;
    targetGroup = group;
    layer.Reset(*world->GetColor5());
}

// Event 1 carries the step: Import sends 2 and 4, and ReadAllObjects sends 10 and then one more
// per ninetieth of the object data, about 100 at the end.
void DwgReader::Progress(int step)
{
    if (world)
        world->NotifyEvent(1, step, 0);
}

// Only ReadFileHeader and ReadAllObjects decide the result. The object map and the classes are
// read before the walk because it needs the map's offsets and the LWPOLYLINE type.
int DwgReader::Import()
{
    if (world)
        world->NotifyEvent(0, reinterpret_cast<intptr_t>(u"Loading DWG File..."), 100);
    int result = 0;
    if (ReadFileHeader()) {
        Progress(2);
        ReadObjectMap();
        Progress(4);
        ReadClasses();
        // Release 2000 uses the fixed type 77, over any number ReadClasses took from the class
        // list.
        if (release == 2000)
            lwpolylineType = DWG_TYPE_LWPOLYLINE_2000;
        result = ReadAllObjects();
    }
    // A walk that failed inside a run of faces leaves its mesh open: finish it so the leaf is
    // whole.
    FinishFaceMesh();
    // Cleanup runs on success and failure alike: block definition groups are deleted, the maps and
    // the object data are emptied, and shrink_to_fit also gives back the data's memory between
    // imports.
    blockHandles.clear();
    for (kglGroup* block : blockGroups)
        block->Delete();
    blockGroups.clear();
    objectMap.clear();
    createdObjects.clear();
    inBlock.clear();
    objectData.clear();
    objectData.shrink_to_fit();
    if (world)
        world->NotifyEvent(2, 0, 0);
    return result;
}

// Reads the six-byte version, maps its last two digits to a release and accepts only 13, 14 and
// 2000; any other gives DWG_ERROR_RELEASE, which the frame shows as a warning.
int DwgReader::ReadFileHeader()
{
    uint8_t version[6];
    if (!SeekStream(0))
        return 0;
    for (uint8_t& byte : version)
        if (!ReadRawChar(&byte)) {
            errorCode = DWG_ERROR_NOT_DWG;
            return 0;
        }
    if (std::memcmp(version, "AC10", 4)) {
        errorCode = DWG_ERROR_NOT_DWG;
        return 0;
    }
    release = std::isdigit(version[4]) && std::isdigit(version[5])
                  ? ReleaseOfDigits((version[4] - '0') * 10 + version[5] - '0')
                  : 0;
    if (release < 13 || release > 2000) {
        errorCode = DWG_ERROR_RELEASE;
        return 0;
    }

    constexpr uint32_t kLocatorCountOffset = 21;
    int32_t count;
    // The locator count is a raw long at byte 21. At least three are needed, and count × 9 bytes
    // must fit in the file after the count, computed in 64 bits so a huge count cannot wrap. These
    // checks set no error code.
    if (!SeekStream(kLocatorCountOffset) || !ReadRawLong(&count) || count < kLocatorsNeeded ||
        uint64_t(count) * kLocatorSize > fileSize - kLocatorCountOffset - 4)
        return 0;
    uint32_t offsets[kLocatorsNeeded] = {}, sizes[kLocatorsNeeded] = {};
    // Every record is read, but only the first three are stored.
    for (int i = 0; i < count; i++) {
        uint8_t number;
        int32_t offset, size;
        if (!ReadRawChar(&number) || !ReadRawLong(&offset) || !ReadRawLong(&size))
            return 0;
        if (i < kLocatorsNeeded) {
            offsets[i] = uint32_t(offset);
            sizes[i] = uint32_t(size);
        }
    }
    // Each kept section must end within the file. The sum is taken in 64 bits, so an offset of
    // 0xFFFFFF00 with size 0x200 is rejected rather than wrapping to 0x100, and a negative size
    // read as uint32 is huge and fails too.
    for (int i = 0; i < kLocatorsNeeded; i++)
        if (uint64_t(offsets[i]) + sizes[i] > fileSize)
            return 0;
    headerOffset = offsets[0];
    classesOffset = offsets[1];
    objectMapOffset = offsets[2];
    // The header variables are parsed here, so a file whose header section does not parse fails
    // the import.
    return ReadHeaderVariables();
}

int DwgReader::ReadSentinel()
{
    std::vector<uint8_t> sentinel(kSentinelSize);
    return ReadBytes(&sentinel);
}

// Letters read fields, digits build a repeat count for the next letter, and brackets switch
// reading off for the other release: in release 14 "2B<B>" reads three bits, in 2000 two. A
// closing bracket always switches reading back on, so brackets do not nest, and an unknown letter
// fails. Repeats are consumed even in excluded parts.
int DwgReader::ReadLayout(const char* layout, int16_t* lastShort)
{
    const bool r2000 = release >= 2000;
    bool included = true;
    int repeat = 0;
    char text[kDwgNameSize];
    for (const char* c = layout; *c; c++) {
        if (*c == '<' || *c == '{') {
            included = (*c == '{') == r2000;
            continue;
        }
        if (*c == '>' || *c == '}') {
            included = true;
            continue;
        }
        if (std::isdigit(uint8_t(*c))) {
            repeat = repeat * 10 + (*c - '0');
            continue;
        }
        const int n = repeat ? repeat : 1;
        repeat = 0;
        for (int k = 0; included && k < n; k++) {
            int bit;
            int32_t l;
            double d;
            uint8_t byte;
            int ok = 0;
            switch (*c) {
            case 'B': ok = ReadBit(&bit); break;
            // Each BS lands in lastShort, so after a layout it holds the last BS read in an
            // included part.
            case 'S': ok = ReadBitShort(lastShort); break;
            case 'L': ok = ReadBitLong(&l); break;
            case 'D': ok = ReadBitDouble(&d); break;
            case 'R': ok = ReadRawDouble(&d); break;
            case 'C': ok = ReadRawChar(&byte); break;
            case 'T': ok = ReadText(text); break;
            case 'H': ok = SkipHandle(); break;
            }
            if (!ok)
                return 0;
        }
    }
    return 1;
}

int DwgReader::ReadHeaderVariables()
{
    int32_t size;
    int16_t lastShort = 0;
    if (!SeekStream(headerOffset) || !ReadSentinel() || !ReadRawLong(&size) ||
        !ReadLayout(kHeaderVariables, &lastShort))
        return 0;
    // The tail differs by release. In 2000 the last BS of kHeaderEnd2000 decides whether one more
    // handle follows: lastShort 3 skips a handle and any other value does not.
    if (release < 2000) {
        if (!ReadLayout(kHeaderEnd14, &lastShort))
            return 0;
    } else if (!ReadLayout(kHeaderEnd2000, &lastShort) || (lastShort == 3 && !SkipHandle()) ||
               !ReadLayout(kHeaderEnd2000Tail, &lastShort)) {
        return 0;
    }
    // EndObject drops the pad bits and check bytes before the closing sentinel.
    return EndObject() && ReadSentinel();
}

// The map is a run of sections, each led by a two-byte size, high byte first. The first size − 2
// bytes hold pairs, and EndObject then drops the section's check bytes. A size of 2 ends the map.
int DwgReader::ReadObjectMap()
{
    if (!SeekStream(objectMapOffset))
        return 0;
    smallestObjectOffset = objectMapOffset;
    for (;;) {
        uint8_t high, low;
        if (!ReadRawChar(&high) || !ReadRawChar(&low))
            return 0;
        const int size = high << 8 | low;
        if (size == 2)
            return 1;
        if (size < 2)
            return 0;
        // Handles and offsets are deltas summed from 0 in each section: pairs (1, 100) and (2,
        // −20) give handle 1 at 100 and handle 3 at 80. Offset deltas are signed and handle deltas
        // are not; a later entry for the same handle replaces the earlier one.
        uint64_t handle = 0;
        int64_t offset = 0;
        for (int consumed = 0; consumed < size - 2;) {
            int64_t handleDelta, offsetDelta;
            if (!ReadModularChar(&handleDelta, &consumed, 0) || !ReadModularChar(&offsetDelta, &consumed, 1))
                return 0;
            handle += uint64_t(handleDelta);
            offset += offsetDelta;
            // Only offsets before the map can hold object data; others could not be read.
            if (offset < 0 || offset >= int64_t(objectMapOffset))
                continue;
            objectMap[handle] = uint32_t(offset);
            // smallestObjectOffset starts at the map's offset and falls to the lowest kept offset,
            // where ReadAllObjects starts its block.
            if (uint32_t(offset) < smallestObjectOffset)
                smallestObjectOffset = uint32_t(offset);
        }
        if (!EndObject())
            return 0;
    }
}

// Skips the class records, counting each one's bits, and keeps only the class number whose DXF
// name is LWPOLYLINE. For example, a class 500 named LWPOLYLINE sends type 500 to builder 14.
int DwgReader::ReadClasses()
{
    int32_t size;
    if (!SeekStream(classesOffset) || !ReadSentinel() || !ReadRawLong(&size) || size < 0 ||
        uint32_t(size) > fileSize - classesOffset)
        return 0;
    const int64_t end = int64_t(size) * 8 - 8;
    char application[kDwgNameSize], className[kDwgNameSize], dxfName[kDwgNameSize];
    for (int64_t bits = 0; bits < end;) {
        int16_t number, version, itemClass;
        // recordBits starts at 1 for the flag bit read uncounted, so every record moves bits
        // forward and the loop ends.
        int flag, recordBits = 1;
        if (!ReadBitShortCounted(&number, &recordBits) || !ReadBitShortCounted(&version, &recordBits) ||
            !ReadTextCounted(application, &recordBits) || !ReadTextCounted(className, &recordBits) ||
            !ReadTextCounted(dxfName, &recordBits) || !ReadBit(&flag) || !ReadBitShortCounted(&itemClass, &recordBits))
            return 0;
        bits += recordBits;
        if (!std::strcmp(dxfName, "LWPOLYLINE"))
            lwpolylineType = number;
    }
    return EndObject() && ReadSentinel();
}

// The object data from the smallest mapped offset up to the object map is loaded as one block, and
// p counts bytes from its start. The do-while reads at least one object even when the block is
// empty.
int DwgReader::ReadAllObjects()
{
    blockStart = smallestObjectOffset;
    blockSize = objectMapOffset - blockStart;
    if (!LoadObjectData())
        return 0;
    Progress(10);
    int64_t p = 0, reported = 0;
    int step = 10;
    do {
        if (!ReadNextObject(&p))
            return 0;
        // blockSize / 90 sets the distance between progress steps. With 9000 bytes, a step comes
        // each time p has moved more than 100 bytes; below 90 bytes the divisor is 0 and each
        // object advances a step.
        if (p - reported > int64_t(blockSize / 90)) {
            reported = p;
            Progress(++step);
        }
    } while (p < int64_t(blockSize));
    // A run of faces at the end of the data is only closed here.
    FinishFaceMesh();
    return 1;
}

int DwgReader::ReadNextObject(int64_t* p)
{
    int type;
    return ReadObject(nullptr, p, &type);
}

// p grows by the size prefix bytes and the size now, and by the 2 check bytes at the end: a
// 40-byte object with a one-byte prefix adds 43.
int DwgReader::ReadObject(kglGroup* group, int64_t* p, int* typeRead)
{
    int32_t size;
    int sizeBytes = 0;
    if (!ReadModularShort(&size, &sizeBytes))
        return 0;
    *p += sizeBytes + size;
    int16_t type;
    int typeBits = 0;
    if (!ReadBitShortCounted(&type, &typeBits))
        return 0;
    *typeRead = objectType = type;
    const uint64_t start = bitIndex;
    // rest is the whole bytes after the type: with size 40 and a 10-bit type, (320 − 10) / 8 = 38.
    // skipRest goes back to the end of the type and skips them when a read fails midway.
    const int64_t rest = (int64_t(size) * 8 - typeBits) / 8;
    auto skipRest = [&] { return SetBitPos(start) && SkipObjectBytes(rest); };
    // At top level a block header turns skipping on for every block but *Model_Space, matched
    // without case. A header that fails to read is named ERROR so it never matches, and ENDBLK
    // turns skipping off again.
    if (!group && type == DWG_TYPE_BLOCK_HEADER) {
        skipping = 1;
        kglVector4 base;
        char name[kDwgNameSize];
        uint64_t first, last;
        if (!ReadBlockHeader(&base, name, &first, &last)) {
            std::strcpy(name, "ERROR");
            if (!skipRest())
                return 0;
        }
        if (!strcasecmp(name, "*Model_Space"))
            skipping = 0;
    } else {
        if (!group && type == DWG_TYPE_ENDBLK)
            skipping = 0;
        const int index = BuilderIndex(type);
        // Types without a builder are passed over byte by byte.
        if (!index)
            SkipObjectBytes(rest);
        else if (!BuildEntity(index, rest, group) && !skipRest())
            return 0;
    }
    if (!EndObject())
        return 0;
    *p += 2;
    return 1;
}

// Tests run in order. Types 15, 16, 29 and 30 come before the LWPOLYLINE type, which comes before
// the ranges, so a LWPOLYLINE type inside 10–14 or 20–26 still goes to builder 14.
// DWG_TYPE_UNKNOWN matches no type.
int DwgReader::BuilderIndex(int type)
{
    if (type == 15 || type == 16 || type == 29 || type == 30)
        return 1;
    if (type == lwpolylineType)
        return 14;
    if (type >= 20 && type <= 26)
        return 15;
    if (type >= 10 && type <= 14)
        return 12;
    switch (type) {
    case 28: return 2;
    case 18: return 3;
    case 17: return 4;
    case 35: return 5;
    case 19: return 6;
    case 47: return 7;
    case 31: return 9;
    case 7:
    case 8: return 10;
    case 32: return 11;
    case 36: return 13;
    default: return 0;
    }
}

// With no options every index answers false; indices without a switch here (7, 8 and 12) also
// answer false.
bool DwgReader::Switched(int index) const
{
    if (!options)
        return false;
    switch (index) {
    case 1: return options->polyline;
    case 2: return options->face3d;
    case 3: return options->circle;
    case 4: return options->arc;
    case 5: return options->ellipse;
    case 6: return options->line;
    case 9: return options->solid;
    case 10: return options->blocks;
    case 11: return options->trace;
    case 13: return options->spline;
    case 14: return options->lwpolyline;
    case 15: return options->dimension;
    default: return false;
    }
}
