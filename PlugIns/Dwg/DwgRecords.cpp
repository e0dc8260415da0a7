// Records the object walk reads for itself: the extended data every object may carry and the
// BLOCK_HEADER record that opens and names a block definition.
#include "PlugIns/Dwg/DwgReader.h"

int DwgReader::ReadExtendedData()
{
    // Each entry is a bit-short byte count, then a handle and that many bytes. A count of zero
    // ends the list and answers 1; any failed read answers 0.
    for (;;) {
        int16_t n;
        if (!ReadBitShort(&n))
            return 0;
        if (!n)
            return 1;
        if (!SkipHandle() || !SkipObjectBytes(uint16_t(n)))
            return 0;
    }
}

int DwgReader::ReadBlockHeader(kglVector4* basePoint, char* name, uint64_t* firstEntity, uint64_t* lastEntity)
{
    const bool r2000 = release >= 2000;
    int32_t dropped, reactors;
    int16_t xrefIndex;
    int flag, isXref, overlaid;
    char path[kDwgNameSize];
    // From release 2000 on, the size long comes before the handle; before 2000 it comes after the
    // extended data. This matches the order DwgTestWriter::ObjectHead writes. name goes straight
    // to ReadText, so it may be filled even when a later read fails.
    if ((r2000 && !ReadRawLong(&dropped)) || !SkipHandle() || !ReadExtendedData() ||
        (!r2000 && !ReadRawLong(&dropped)) || !ReadBitLong(&reactors) || !ReadText(name) || !ReadBit(&flag) ||
        !ReadBitShort(&xrefIndex) || !ReadBit(&flag) || !ReadBit(&flag) || !ReadBit(&flag) ||
        !ReadBit(&isXref) || !ReadBit(&overlaid) || (r2000 && !ReadBit(&flag)))
        return 0;
    double x, y, z;
    if (!ReadBitDouble(&x) || !ReadBitDouble(&y) || !ReadBitDouble(&z) || !ReadText(path))
        return 0;
    int64_t inserts = 0;
    if (r2000) {
        // Counts the non-zero bytes up to the first zero byte. Bytes 1, 1, 0 leave inserts at 2,
        // and that many plus one handles are skipped at the end.
        for (uint8_t byte = 1; byte; inserts += byte != 0)
            if (!ReadRawChar(&byte))
                return 0;
        int32_t preview;
        if (!ReadText(path) || !ReadBitLong(&preview) || !SkipObjectBytes(preview))
            return 0;
    }
    // The count is widened before adding 4, so a reactor count near the int32 limit cannot
    // overflow.
    for (int64_t i = 0; i < int64_t(reactors) + 4; i++)
        if (!SkipHandle())
            return 0;
    uint64_t first = 0, last = 0;
    // Xref and overlaid blocks carry no entity range, so both handles stay 0.
    if (!isXref && !overlaid && (!ReadHandle(&first) || !ReadHandle(&last)))
        return 0;
    if (!SkipHandle())
        return 0;
    for (int64_t i = 0; r2000 && i <= inserts; i++)
        if (!SkipHandle())
            return 0;
    *basePoint = kglVector4(x, y, z, 1);
    *firstEntity = first;
    *lastEntity = last;
    return 1;
}
