// The HEADER section: "$ACADVER" alone for R12, the fixed variables of R13, R14 and 2000, and
// the handle seed, written as a placeholder and patched in place once the entities are out.
#include "PlugIns/Dxf/DxfWriter.h"

#include <cstdlib>
#include <cstring>

#include "core/kglStream.h"

namespace {

// Compared with strcmp against each table name to find the one entry whose stream position is
// remembered, and written again by PatchHandleSeed, so both places must use this exact name.
constexpr char kHandleSeed[] = "$HANDSEED";
// The placeholder is this many '0' characters, and the patch pads the real handle with leading
// zeros to the same width. The rewritten value line therefore has the same byte length as the one
// it overwrites, and nothing written after it shifts.
constexpr int kHandleSeedDigits = 16;

// One bit per version, shifted by the same DXF_ constants that WriteHeader shifts by version, so
// an entry's versions field is tested with a single AND; kAll marks the variables common to R13,
// R14 and 2000.
enum : int { kR13 = 1 << DXF_R13, kR14 = 1 << DXF_R14, k2000 = 1 << DXF_2000, kAll = kR13 | kR14 | k2000 };

// The HEADER variables of R13 and later, each with the versions that carry it and its pairs as
// "code value" items joined by '|'; '@' marks the handle seed's placeholder.
struct HeaderVariable {
    const char* name;
    // A mask built from kR13, kR14 and k2000; an entry whose mask lacks the current version's bit
    // is skipped with none of its pairs written.
    int versions;
    // Each item is split at its first space: the digits before it are read with atoi as the group
    // code and everything after it is the value, so "1  " gives a value of exactly one space.
    const char* pairs;
};

// Entries are written in array order for every version that carries them, so moving an entry moves
// its variable within the HEADER section of all those versions.
constexpr HeaderVariable kHeaderVariables[] = {
    {"$ACADMAINTVER", kR14 | k2000, "70 6"},
    {"$DWGCODEPAGE", kAll, "3 DOS850"},
    {"$INSBASE", kAll, "10 0.0|20 0.0|30 0.0"},
    {"$EXTMIN", kAll, "10 1.000000E+20|20 1.000000E+20|30 1.000000E+20"},
    {"$EXTMAX", kAll, "10 -1.000000E+20|20 -1.000000E+20|30 -1.000000E+20"},
    {"$LIMMIN", kAll, "10 0.0|20 0.0"},
    {"$LIMMAX", kAll, "10 0.0|20 0.0"},
    {"$ORTHOMODE", kAll, "70 0"},
    {"$REGENMODE", kAll, "70 1"},
    {"$FILLMODE", kAll, "70 1"},
    {"$QTEXTMODE", kAll, "70 0"},
    {"$MIRRTEXT", kAll, "70 1"},
    {"$DRAGMODE", kR13 | kR14, "70 2"},
    {"$LTSCALE", kAll, "40 1.0"},
    {"$OSMODE", kR13 | kR14, "70 37"},
    {"$ATTMODE", kAll, "70 1"},
    {"$TEXTSIZE", kAll, "40 0.2"},
    {"$TRACEWID", kAll, "40 0.05"},
    {"$TEXTSTYLE", kAll, "7 Standard"},
    {"$CLAYER", kAll, "8 0"},
    {"$CELTYPE", kAll, "6 Continuous"},
    {"$CECOLOR", kAll, "62 256"},
    {"$CELTSCALE", kAll, "40 1.0"},
    {"$DISPSILH", kAll, "70 0"},
    {"$DIMSCALE", kAll, "40 1.0"},
    {"$DIMASZ", kAll, "40 1.0"},
    {"$DIMEXO", kAll, "40 0.25"},
    {"$DIMDLI", kAll, "40 0.38"},
    {"$DIMRND", kAll, "40 0.0"},
    {"$DIMDLE", kAll, "40 0.0"},
    {"$DIMEXE", kAll, "40 0.5"},
    {"$DIMTP", kAll, "40 0.0"},
    {"$DIMTM", kAll, "40 0.0"},
    {"$DIMTXT", kAll, "40 1.0"},
    {"$DIMCEN", kAll, "40 0.09"},
    {"$DIMTSZ", kAll, "40 0.0"},
    {"$DIMTOL", kAll, "70 0"},
    {"$DIMLIM", kAll, "70 0"},
    {"$DIMTIH", kAll, "70 0"},
    {"$DIMTOH", kAll, "70 0"},
    {"$DIMSE1", kAll, "70 0"},
    {"$DIMSE2", kAll, "70 0"},
    {"$DIMTAD", kAll, "70 1"},
    {"$DIMZIN", kAll, "70 0"},
    {"$DIMBLK", kAll, "1  "},
    {"$DIMASO", kAll, "70 1"},
    {"$DIMSHO", kAll, "70 1"},
    {"$DIMPOST", kAll, "1  "},
    {"$DIMAPOST", kAll, "1  "},
    {"$DIMALT", kAll, "70 0"},
    {"$DIMALTD", kAll, "70 2"},
    {"$DIMALTF", kAll, "40 25.4"},
    {"$DIMLFAC", kAll, "40 1.0"},
    {"$DIMTOFL", kAll, "70 0"},
    {"$DIMTVP", kAll, "40 0.0"},
    {"$DIMTIX", kAll, "70 0"},
    {"$DIMSOXD", kAll, "70 0"},
    {"$DIMSAH", kAll, "70 0"},
    {"$DIMBLK1", kAll, "1  "},
    {"$DIMBLK2", kAll, "1  "},
    {"$DIMSTYLE", kAll, "2 Standard"},
    {"$DIMCLRD", kAll, "70 0"},
    {"$DIMCLRE", kAll, "70 0"},
    {"$DIMCLRT", kAll, "70 0"},
    {"$DIMTFAC", kAll, "40 1.0"},
    {"$DIMGAP", kAll, "40 0.333333"},
    {"$DIMJUST", kAll, "70 0"},
    {"$DIMSD1", kAll, "70 0"},
    {"$DIMSD2", kAll, "70 0"},
    {"$DIMTOLJ", kAll, "70 1"},
    {"$DIMTZIN", kAll, "70 0"},
    {"$DIMALTZ", kAll, "70 0"},
    {"$DIMALTTZ", kAll, "70 0"},
    {"$DIMUPT", kAll, "70 0"},
    {"$DIMDEC", kAll, "70 2"},
    {"$DIMTDEC", kAll, "70 4"},
    {"$DIMALTU", kAll, "70 2"},
    {"$DIMALTTD", kAll, "70 2"},
    {"$DIMTXSTY", kAll, "7 Standard"},
    {"$DIMAUNIT", kAll, "70 0"},
    {"$DIMADEC", k2000, "70 0"},
    {"$DIMALTRND", k2000, "40 0.0"},
    {"$DIMAZIN", k2000, "70 0"},
    {"$DIMDSEP", k2000, "70 0"},
    {"$DIMATFIT", k2000, "70 3"},
    {"$DIMFRAC", k2000, "70 0"},
    {"$DIMLDRBLK", k2000, "1  "},
    {"$DIMLUNIT", k2000, "70 2"},
    {"$DIMLWD", k2000, "70 0"},
    {"$DIMLWE", k2000, "70 0"},
    {"$DIMTMOVE", k2000, "70 0"},
    {"$LUNITS", kAll, "70 2"},
    {"$LUPREC", kAll, "70 4"},
    {"$SKETCHINC", kAll, "40 0.1"},
    {"$FILLETRAD", kAll, "40 0.0"},
    {"$AUNITS", kAll, "70 0"},
    {"$AUPREC", kAll, "70 0"},
    {"$MENU", kAll, "1 acad"},
    {"$ELEVATION", kAll, "40 0.0"},
    {"$PELEVATION", kAll, "40 0.0"},
    {"$THICKNESS", kAll, "40 0.0"},
    {"$LIMCHECK", kAll, "70 0"},
    {"$BLIPMODE", kR13 | kR14, "70 0"},
    {"$CHAMFERA", kAll, "40 0.0"},
    {"$CHAMFERB", kAll, "40 0.0"},
    {"$CHAMFERC", kAll, "40 0.0"},
    {"$CHAMFERD", kAll, "40 0.0"},
    {"$SKPOLY", kAll, "70 0"},
    {"$TDCREATE", kAll, "40 0.000000000"},
    {"$TDUCREATE", k2000, "40 0.000000000"},
    {"$TDUPDATE", kAll, "40 0.000000000"},
    {"$TDUUPDATE", k2000, "40 0.000000000"},
    {"$TDINDWG", kAll, "40 0.000000000"},
    {"$TDUSRTIMER", kAll, "40 0.000000000"},
    {"$USRTIMER", kAll, "70 1"},
    {"$ANGBASE", kAll, "50 0.0"},
    {"$ANGDIR", kAll, "70 0"},
    {"$PDMODE", kAll, "70 0"},
    {"$PDSIZE", kAll, "40 0.0"},
    {"$PLINEWID", kAll, "40 0.0"},
    {"$COORDS", kR13 | kR14, "70 1"},
    {"$SPLFRAME", kAll, "70 0"},
    {"$SPLINETYPE", kAll, "70 6"},
    {"$SPLINESEGS", kAll, "70 8"},
    {"$ATTDIA", kR13 | kR14, "70 0"},
    {"$ATTREQ", kR13 | kR14, "70 1"},
    {"$HANDLING", kR13 | kR14, "70 4097"},
    {"$HANDSEED", kAll, "5 @"},
    {"$SURFTAB1", kAll, "70 6"},
    {"$SURFTAB2", kAll, "70 6"},
    {"$SURFTYPE", kAll, "70 6"},
    {"$SURFU", kAll, "70 6"},
    {"$SURFV", kAll, "70 6"},
    {"$UCSBASE", k2000, "2  "},
    {"$UCSNAME", kAll, "2  "},
    {"$UCSORG", kAll, "10 0.0|20 0.0|30 0.0"},
    {"$UCSXDIR", kAll, "10 1.0|20 0.0|30 0.0"},
    {"$UCSYDIR", kAll, "10 0.0|20 1.0|30 0.0"},
    {"$UCSORTHOREF", k2000, "2  "},
    {"$UCSORTHOVIEW", k2000, "70 0"},
    {"$UCSORGTOP", k2000, "10 0.0|20 0.0|30 0.0"},
    {"$UCSORGBOTTOM", k2000, "10 0.0|20 0.0|30 0.0"},
    {"$UCSORGLEFT", k2000, "10 0.0|20 0.0|30 0.0"},
    {"$UCSORGRIGHT", k2000, "10 0.0|20 0.0|30 0.0"},
    {"$UCSORGFRONT", k2000, "10 0.0|20 0.0|30 0.0"},
    {"$UCSORGBACK", k2000, "10 0.0|20 0.0|30 0.0"},
    {"$PUCSBASE", k2000, "2  "},
    {"$PUCSNAME", kAll, "2  "},
    {"$PUCSORG", kAll, "10 0.0|20 0.0|30 0.0"},
    {"$PUCSXDIR", kAll, "10 1.0|20 0.0|30 0.0"},
    {"$PUCSYDIR", kAll, "10 0.0|20 1.0|30 0.0"},
    {"$PUCSORTHOREF", k2000, "2  "},
    {"$PUCSORTHOVIEW", k2000, "70 0"},
    {"$PUCSORGTOP", k2000, "10 0.0|20 0.0|30 0.0"},
    {"$PUCSORGBOTTOM", k2000, "10 0.0|20 0.0|30 0.0"},
    {"$PUCSORGLEFT", k2000, "10 0.0|20 0.0|30 0.0"},
    {"$PUCSORGRIGHT", k2000, "10 0.0|20 0.0|30 0.0"},
    {"$PUCSORGFRONT", k2000, "10 0.0|20 0.0|30 0.0"},
    {"$PUCSORGBACK", k2000, "10 0.0|20 0.0|30 0.0"},
    {"$USERI1", kAll, "70 0"},
    {"$USERI2", kAll, "70 0"},
    {"$USERI3", kAll, "70 0"},
    {"$USERI4", kAll, "70 0"},
    {"$USERI5", kAll, "70 0"},
    {"$USERR1", kAll, "40 0.0"},
    {"$USERR2", kAll, "40 0.0"},
    {"$USERR3", kAll, "40 0.0"},
    {"$USERR4", kAll, "40 0.0"},
    {"$USERR5", kAll, "40 0.0"},
    {"$WORLDVIEW", kAll, "70 1"},
    {"$SHADEDGE", kAll, "70 3"},
    {"$SHADEDIF", kAll, "70 70"},
    {"$TILEMODE", kAll, "70 1"},
    {"$MAXACTVP", kAll, "70 16"},
    {"$PINSBASE", kAll, "10 0.0|20 0.0|30 0.0"},
    {"$PLIMCHECK", kAll, "70 0"},
    {"$PEXTMIN", kAll, "10 1.000000E+20|20 1.000000E+20|30 1.000000E+20"},
    {"$PEXTMAX", kAll, "10 -1.000000E+20|20 -1.000000E+20|30 -1.000000E+20"},
    {"$PLIMMIN", kAll, "10 0.0|20 0.0"},
    {"$PLIMMAX", kAll, "10 12.0|20 9.0"},
    {"$UNITMODE", kAll, "70 0"},
    {"$VISRETAIN", kAll, "70 0"},
    {"$PLINEGEN", kAll, "70 1"},
    {"$PSLTSCALE", kAll, "70 0"},
    {"$TREEDEPTH", kAll, "70 3020"},
    {"$CMLSTYLE", kAll, "2 Standard"},
    {"$CMLJUST", kAll, "70 0"},
    {"$CMLSCALE", kAll, "40 1.0"},
    {"$PROXYGRAPHICS", kR14 | k2000, "70 0"},
    {"$MEASUREMENT", kR14 | k2000, "70 0"},
    {"$CELWEIGHT", k2000, "370 0"},
    {"$ENDCAPS", k2000, "280 0"},
    {"$JOINSTYLE", k2000, "280 0"},
    {"$LWDISPLAY", k2000, "290 0"},
    {"$INSUNITS", k2000, "70 0"},
    {"$HYPERLINKBASE", k2000, "1  "},
    {"$XEDIT", k2000, "290 1"},
    {"$CEPSNTYPE", k2000, "380 0"},
    {"$PSTYLEMODE", k2000, "290 0"},
    {"$FINGERPRINTGUID", k2000, "2  "},
    {"$VERSIONGUID", k2000, "2 0"},
    {"$EXTNAMES", k2000, "290 1"},
    {"$PSVPSCALE", k2000, "40 0.0"},
};

}  // namespace

// Writes the section for the current version and remembers where $HANDSEED starts, which
// PatchHandleSeed needs once the entities are written; the result is EndSection's.
int DxfWriter::WriteHeader()
{
    // Indexed directly by version: the four strings are the $ACADVER values of R12, R13, R14 and
    // 2000 in that order, so version must be 0 to 3 in that same order.
    static const char* const acadVersions[] = {"AC1009", "AC1012", "AC1014", "AC1015"};
    BeginSection("HEADER");
    WriteVariable("$ACADVER", 1, acadVersions[version]);
    // For R12 the section closes right after $ACADVER and handleSeedPosition is not set, so
    // PatchHandleSeed later finds nothing to patch.
    if (!Modern())
        return EndSection();
    for (const HeaderVariable& v : kHeaderVariables) {
        // Example: with version equal to DXF_R14, an entry marked k2000 alone fails this test and
        // is skipped, while one marked kR14 | k2000 passes and is written.
        if (!(v.versions & (1 << version)))
            continue;
        // The position is taken before the name pair, so the patch rewrites both the 9 line and
        // the 5 line. It can never be 0 here, because the section start and $ACADVER come first,
        // which lets PatchHandleSeed read 0 as "not recorded".
        if (!std::strcmp(v.name, kHandleSeed))
            handleSeedPosition = kglStreamTell(file);
        WritePair(9, v.name);
        // Walks the '|'-separated items in turn; "10 0.0|20 0.0|30 0.0" writes three pairs, with
        // codes 10, 20 and 30, each carrying the value 0.0.
        for (const char* item = v.pairs; *item;) {
            const char* end = std::strchr(item, '|');
            // Without a further '|' the item runs to the terminating zero of the pairs text.
            const std::string pair(item, end ? end : item + std::strlen(item));
            const size_t space = pair.find(' ');
            const std::string value = pair.substr(space + 1);
            // The '@' value becomes kHandleSeedDigits zeros, reserving the width that
            // PatchHandleSeed fills in later.
            WritePair(std::atoi(pair.c_str()), value == "@" ? std::string(kHandleSeedDigits, '0') : value);
            // After the last item this lands on the terminating zero, which ends the loop.
            item = end ? end + 1 : item + pair.size();
        }
    }
    return EndSection();
}

// Called after the entities are out, so that NextHandle supplies the seed value; it overwrites the
// reserved lines in place and then returns the stream to its end.
void DxfWriter::PatchHandleSeed()
{
    // Nothing to patch for R12, or when WriteHeader never reached $HANDSEED and left the position
    // at 0.
    if (!Modern() || !handleSeedPosition)
        return;
    std::string digits = NextHandle();
    // Pads with leading zeros to the placeholder's width; a handle "2A3" becomes thirteen zeros
    // followed by 2A3.
    const std::string seed = std::string(kHandleSeedDigits - digits.size(), '0') + digits;
    // The current end is saved so that writing can resume after the entities once the patch is
    // done.
    const uint32_t end = kglStreamTell(file);
    // 0xFFFFFFFF is the seek failure value; on failure error is set and the stream is left where
    // it was.
    if (kglStreamSeek(file, int32_t(handleSeedPosition), KGL_FILE_BEGIN) == 0xFFFFFFFF) {
        error = 1;
        return;
    }
    // Same name and code as WriteHeader wrote, so both lines come out with the same lengths as the
    // placeholder lines they replace.
    WritePair(9, kHandleSeed);
    WritePair(5, seed);
    // Returning to the saved end lets later sections append after the entities instead of
    // overwriting the header.
    if (kglStreamSeek(file, int32_t(end), KGL_FILE_BEGIN) == 0xFFFFFFFF)
        error = 1;
}
