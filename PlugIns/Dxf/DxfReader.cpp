// The reader's walk over a DXF file: opening an import, the sections, the two HEADER variables
// that matter and the LAYER table.
#include "PlugIns/Dxf/DxfBuild.h"

#include <cstdio>
#include <cstring>

#include "core/kglStream.h"
#include "scene/kglGroup.h"
#include "scene/kglWorld.h"

DxfTranslatorProc CTImport = nullptr;
DxfTranslatorProc (*DxfBindTranslator)() = nullptr;

DxfReader::DxfReader() = default;

DxfReader::~DxfReader() = default;

void DxfReader::Open(kglStream* source)
{
    // The translator is bound only when the options ask for 3D solids, none is bound yet and a
    // binder exists; once set, CTImport is never cleared here.
    if (options && options->solids3d && !CTImport && DxfBindTranslator)
        CTImport = DxfBindTranslator();
    stream = source;
    solCounter = 0;
    deleteTemporaryFiles = 1;
    acadRelease = 0;
    state = DXF_STATE_READING;
    progressMark = 0;
    consumed = 0;
    // A position at the buffer size marks the buffer empty, so the first ReadByte loads a block.
    bufferPos = sizeof(buffer);
    faceMesh = nullptr;
    facePoints.Clear();
    faceIndices.Clear();
    faceSizes.Clear();
    layerTable.Clear();
    nodesCopied = 0;
    nonFinite = 0;
    lineEndedByCR = 0;

    kglStreamSeek(stream, 0, KGL_FILE_END);
    fileSize = kglStreamTell(stream);
    kglStreamSeek(stream, 0, KGL_FILE_BEGIN);
    // One hundredth of the file size; for example, a 50000-byte file reports progress about every
    // 500 bytes.
    progressStep = fileSize / 100;

    static const uint8_t sentinel[22] = {'A', 'u', 't', 'o', 'C', 'A', 'D', ' ', 'B', 'i', 'n',
                                         'a', 'r', 'y', ' ', 'D', 'X', 'F', 0x0D, 0x0A, 0x1A, 0x00};
    // Behind the sentinel, a file of two-byte group codes starts with the code 0 as two zeros;
    // one of one-byte codes has the text "SECTION" after its zero.
    uint8_t head[24] = {};
    uint32_t n = fileSize < sizeof(head) ? fileSize : uint32_t(sizeof(head));
    // An ASCII file is any file shorter than the sentinel, any file whose read fails, or any file
    // whose first 22 bytes differ from the sentinel; a match sets binary to 1.
    binary = n >= sizeof(sentinel) && kglStreamRead(stream, head, n) && !std::memcmp(head, sentinel, sizeof(sentinel));
    // Two zero bytes after the sentinel mean two-byte codes; one-byte files have the 'S' of
    // "SECTION" at byte 23, so they stay at 1.
    if (binary && n == sizeof(head) && head[22] == 0 && head[23] == 0)
        binary = 2;
    kglStreamSeek(stream, binary ? int32_t(sizeof(sentinel)) : 0, KGL_FILE_BEGIN);
    // BytesLeft counts from here, so the sentinel of a binary file is not counted as data.
    dataStart = kglStreamTell(stream);
    angleSign = 1.0;
}

int DxfReader::Run()
{
    int ok = 1;
    // Only an "EOF" pair sets COMPLETE; any section that fails stops the loop, and its failure
    // state is left for the caller.
    while (state != DXF_STATE_COMPLETE)
        if (!ReadSection()) {
            ok = 0;
            break;
        }
    if (ok)
        state = DXF_STATE_READING;
    // A failure inside an entity run leaves its mesh open: finish it so the leaf is whole.
    FlushFaceMesh();
    // References whose block never came are dropped. The collected block groups are deleted and
    // the list emptied, so nothing carries over to the next import.
    pendingInserts.Clear();
    for (kglGroup* block : blocks)
        block->Delete();
    blocks.Clear();
    return ok;
}

int DxfReader::ReadSection()
{
    if (!ReadPair(&code, value, nullptr))
        return 0;
    // The value is compared before the code is checked, so "EOF" ends the file whatever its group
    // code.
    if (!std::strcmp(value, "EOF")) {
        state = DXF_STATE_COMPLETE;
        return 1;
    }
    if (code != 0 || std::strcmp(value, "SECTION")) {
        state = DXF_STATE_STRAY_PAIR;
        return 0;
    }
    if (!ReadPair(&code, value, nullptr))
        return 0;
    if (code != 2) {
        state = DXF_STATE_SECTION_UNNAMED;
        return 0;
    }
    int result;
    if (!std::strcmp(value, "HEADER"))
        result = ReadHeader();
    else if (!std::strcmp(value, "TABLES"))
        result = ReadTables();
    else if (!std::strcmp(value, "ENTITIES"))
        result = ReadEntities();
    else if (!std::strcmp(value, "BLOCKS"))
        result = ReadBlocks();
    else
        result = SkipSection();
    // Readers that ran into ENDSEC leave SECTION_END; resetting it lets the outer loop read the
    // next section. SkipSection stops at ENDSEC without setting it.
    if (result && state == DXF_STATE_SECTION_END)
        state = DXF_STATE_READING;
    return result;
}

int DxfReader::SkipSection()
{
    do {
        if (!ReadPair(&code, value, nullptr))
            return 0;
    } while (EntityKind(code, value) != DXF_ENDSEC);
    return 1;
}

int DxfReader::ReadHeader()
{
    if (!ReadPair(&code, value, nullptr))
        return 0;
    // A HEADER with no variables ends at once. Otherwise each ReadHeaderVariable call starts with
    // the variable's name pair already in text.
    if (EntityKind(code, value) == DXF_ENDSEC)
        return 1;
    while (state != DXF_STATE_SECTION_END)
        if (!ReadHeaderVariable(&code, value))
            return 0;
    return 1;
}

int DxfReader::ReadHeaderVariable(int* groupCode, char* text)
{
    auto endsSection = [&] {
        if (EntityKind(*groupCode, text) == DXF_ENDSEC)
            state = DXF_STATE_SECTION_END;
    };
    if (!std::strcmp(text, "$ACADVER")) {
        if (!ReadPair(groupCode, text, nullptr))
            return 0;
        // A value such as "AC1015" gives acadRelease 1015; any other value leaves it at 0.
        if (*groupCode == 1 && !std::strncmp(text, "AC", 2))
            acadRelease = DxfInt(text + 2, 0);
        // This reads the pair after the one value, normally the next code-9 name or ENDSEC, which
        // the next call starts from.
        if (!ReadPair(groupCode, text, nullptr))
            return 0;
        endsSection();
        return 1;
    }
    if (!std::strcmp(text, "$ANGDIR")) {
        if (!ReadPair(groupCode, text, nullptr))
            return 0;
        // Only 70 = 1 turns the sign; Open resets it to 1 for each import. The following pair is
        // not read here, so the next call treats this value pair as an unknown variable and skips
        // ahead to the next code-9 pair.
        if (*groupCode == 70 && DxfInt(text, 0) == 1)
            angleSign = -1.0;
        endsSection();
        return 1;
    }
    // An unknown variable is skipped through all its value pairs, up to the next code-9 name or
    // ENDSEC.
    do {
        if (!ReadPair(groupCode, text, nullptr))
            return 0;
        endsSection();
    } while (*groupCode != 9 && state != DXF_STATE_SECTION_END);
    return 1;
}

int DxfReader::ReadTables()
{
    int result = 1;
    bool layersRead = false;
    for (;;) {
        if (!ReadPair(&code, value, nullptr))
            return 0;
        int kind = EntityKind(code, value);
        if (kind == DXF_ENDSEC)
            return result;
        // Only (0, "TABLE") pairs start a table. Once the LAYER table has been read, every later
        // pair, including other tables, is passed over until ENDSEC.
        if (layersRead || kind != DXF_OTHER || std::strcmp(value, "TABLE"))
            continue;
        if (!ReadPair(&code, value, nullptr))
            return 0;
        if (code != 2) {
            state = DXF_STATE_TABLE_UNNAMED;
            return 0;
        }
        if (!std::strcmp(value, "LAYER")) {
            result = ReadLayerTable();
            if (!result)
                return 0;
            layersRead = true;
        } else if (!SkipTable()) {
            return 0;
        } else if (state == DXF_STATE_SECTION_END) {
            return 1;
        }
    }
}

int DxfReader::SkipTable()
{
    for (;;) {
        if (!ReadPair(&code, value, nullptr))
            return 0;
        int kind = EntityKind(code, value);
        if (kind == DXF_ENDTAB)
            return 1;
        if (kind == DXF_ENDSEC) {
            state = DXF_STATE_SECTION_END;
            return 1;
        }
    }
}

int DxfReader::ReadLayerTable()
{
    // Skips the table's own header pairs up to the first code-0 pair, which is either the first
    // record or ENDTAB.
    do {
        if (!ReadPair(&code, value, nullptr))
            return 0;
    } while (code != 0);
    while (EntityKind(code, value) != DXF_ENDTAB) {
        // Each record runs from one code-0 pair to the next, and its record type is not checked. A
        // record without name or colour keeps "DxfImport" and the world's colour 5, or black
        // without a world.
        DxfLayer layer{"DxfImport", 0, 0, 0, world ? *world->GetColor5() : kglVector4(0, 0, 0, 1)};
        for (;;) {
            if (!ReadPair(&code, value, nullptr))
                return 0;
            if (code == 0)
                break;
            if (code == 2) {
                std::snprintf(layer.name, sizeof(layer.name), "%s", value);
            } else if (code == 62) {
                // A negative colour marks the layer off while keeping its magnitude; for example,
                // -3 gives off and index 3. Below -255 the index becomes 0, which leaves the
                // colour unchanged. A value that is not a number counts as 1.
                int n = DxfInt(value, 1);
                layer.off = n < 0;
                DxfAciToRgb(n < -255 ? 0 : n < 0 ? -n : n, &layer.colour);
            } else if (code == 70) {
                int n = DxfInt(value, 0);
                // Bit 1 of the flags is frozen and bit 4 is locked; for example, 5 sets both.
                layer.frozen = (n & 1) != 0;
                layer.locked = (n & 4) != 0;
            }
        }
        if (!layerTable.Append(layer))
            return 0;
    }
    return 1;
}
