// The fixed sections around the entities of R13, R14 and 2000 files (CLASSES, TABLES, BLOCKS,
// OBJECTS) with their fixed handles below 100, and the LAYER table computed from the world.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "PlugIns/Dxf/DxfWriter.h"
#include "core/kglStream.h"
#include "core/kglString.h"
#include "scene/kglLayer.h"
#include "scene/kglWorld.h"

// Where the application names of the Express Tool classes send their users.
#define DXF_SUPPORT_ADDRESS "support@ordalis.example"

namespace {

// Each text is a run of "code value;" items; (empty) stands for an empty value line and
// (space) for a line of one space. The objects name their owners only in their reactor lists,
// as drafting programs of these releases wrote them.
constexpr char kClasses2000[] =
    "0 SECTION;2 CLASSES;"
    "0 CLASS;1 LWPOLYLINE;2 AcDbPolyline;3 AutoCAD 2000;90 0;280 0;281 1;"
    "0 CLASS;1 IMAGE;2 AcDbRasterImage;3 ISM;90 127;280 0;281 1;"
    "0 CLASS;1 OLE2FRAME;2 AcDbOle2Frame;3 AutoCAD 2000;90 0;280 0;281 1;"
    "0 CLASS;1 HATCH;2 AcDbHatch;3 AutoCAD 2000;90 0;280 0;281 1;"
    "0 CLASS;1 DICTIONARYVAR;2 AcDbDictionaryVar;3 AutoCAD 2000;90 0;280 0;281 0;"
    "0 CLASS;1 RASTERVARIABLES;2 AcDbRasterVariables;3 ISM;90 0;280 0;281 0;"
    "0 CLASS;1 IMAGEDEF;2 AcDbRasterImageDef;3 ISM;90 0;280 0;281 0;"
    "0 CLASS;1 IMAGEDEF_REACTOR;2 AcDbRasterImageDefReactor;3 ISM;90 1;280 0;281 0;"
    "0 CLASS;1 IDBUFFER;2 AcDbIdBuffer;3 AutoCAD 2000;90 0;280 0;281 0;"
    "0 CLASS;1 SPATIAL_FILTER;2 AcDbSpatialFilter;3 AutoCAD 2000;90 0;280 0;281 0;"
    "0 CLASS;1 XRECORD;2 AcDbXrecord;3 AutoCAD 2000;90 0;280 0;281 0;"
    "0 CLASS;1 SORTENTSTABLE;2 AcDbSortentsTable;3 AutoCAD 2000;90 0;280 0;281 0;"
    "0 CLASS;1 LAYER_INDEX;2 AcDbLayerIndex;3 AutoCAD 2000;90 0;280 0;281 0;"
    "0 CLASS;1 SPATIAL_INDEX;2 AcDbSpatialIndex;3 AutoCAD 2000;90 0;280 0;281 0;"
    "0 CLASS;1 OBJECT_PTR;2 CAseDLPNTableRecord;3 ASE-LPNTableRecord;90 1;280 0;281 0;"
    "0 CLASS;1 LAYOUT;2 AcDbLayout;3 AutoCAD 2000;90 1;280 0;281 0;"
    "0 CLASS;1 PLOTSETTINGS;2 AcDbPlotSettings;3 AutoCAD 2000;90 1;280 0;281 0;"
    "0 CLASS;1 ACDBDICTIONARYWDFLT;2 AcDbDictionaryWithDefault;3 AutoCAD 2000;90 1;280 0;281 0;"
    "0 CLASS;1 ACDBPLACEHOLDER;2 AcDbPlaceHolder;3 AutoCAD 2000;90 1;280 0;281 0;"
    "0 ENDSEC;";

// Used for both R13 and R14 files. Most application names are quoted here, and five classes follow
// the 2000 list. The '|' characters inside values stay as they are, because LayOut splits items
// only at ';'.
constexpr char kClassesR14[] =
    "0 SECTION;2 CLASSES;"
    "0 CLASS;1 LWPOLYLINE;2 AcDbPolyline;3 \"AutoCAD\";90 0;280 0;281 1;"
    "0 CLASS;1 IMAGE;2 AcDbRasterImage;3 ISM;90 127;280 0;281 1;"
    "0 CLASS;1 OLE2FRAME;2 AcDbOle2Frame;3 \"\";90 0;280 0;281 1;"
    "0 CLASS;1 HATCH;2 AcDbHatch;3 \"ACAD_SEDONA\";90 0;280 0;281 1;"
    "0 CLASS;1 DICTIONARYVAR;2 AcDbDictionaryVar;3 \"AutoCAD\";90 0;280 0;281 0;"
    "0 CLASS;1 RASTERVARIABLES;2 AcDbRasterVariables;3 ISM;90 0;280 0;281 0;"
    "0 CLASS;1 IMAGEDEF;2 AcDbRasterImageDef;3 ISM;90 0;280 0;281 0;"
    "0 CLASS;1 IMAGEDEF_REACTOR;2 AcDbRasterImageDefReactor;3 ISM;90 1;280 0;281 0;"
    "0 CLASS;1 IDBUFFER;2 AcDbIdBuffer;3 \"Acad\";90 0;280 0;281 0;"
    "0 CLASS;1 SPATIAL_FILTER;2 AcDbSpatialFilter;3 \"Acad\";90 0;280 0;281 0;"
    "0 CLASS;1 XRECORD;2 AcDbXrecord;3 \"<Built In>\";90 0;280 0;281 0;"
    "0 CLASS;1 SORTENTSTABLE;2 AcDbSortentsTable;3 \"AutoCAD\";90 0;280 0;281 0;"
    "0 CLASS;1 LAYER_INDEX;2 AcDbLayerIndex;3 \"Acad\";90 0;280 0;281 0;"
    "0 CLASS;1 SPATIAL_INDEX;2 AcDbSpatialIndex;3 \"Acad\";90 0;280 0;281 0;"
    "0 CLASS;1 OBJECT_PTR;2 CAseDLPNTableRecord;3 \"ASE-LPNTableRecord\";90 1;280 0;281 0;"
    "0 CLASS;1 LAYOUT;2 AcDbLayout;3 \"AutoCAD 2000\";90 1;280 0;281 0;"
    "0 CLASS;1 PLOTSETTINGS;2 AcDbPlotSettings;3 \"AutoCAD 2000\";90 1;280 0;281 0;"
    "0 CLASS;1 ACDBDICTIONARYWDFLT;2 AcDbDictionaryWithDefault;3 \"AutoCAD 2000\";90 1;280 0;281 0;"
    "0 CLASS;1 ACDBPLACEHOLDER;2 AcDbPlaceHolder;3 \"AutoCAD 2000\";90 1;280 0;281 0;"
    "0 CLASS;1 VBA_PROJECT;2 AcDbVbaProject;3 \"acadvba\";90 1;280 0;281 0;"
    "0 CLASS;1 WIPEOUT;2 AcDbWipeout;3 WipeOut|AutoCAD Express Tool|" DXF_SUPPORT_ADDRESS
    ";90 127;280 0;281 1;"
    "0 CLASS;1 WIPEOUTVARIABLES;2 AcDbWipeoutVariables;3 WipeOut|AutoCAD Express "
    "Tool|" DXF_SUPPORT_ADDRESS
    ";90 0;280 0;281 0;"
    "0 CLASS;1 RTEXT;2 RText;3 RText|AutoCAD Express Tool|" DXF_SUPPORT_ADDRESS
    ";90 0;280 0;281 1;"
    "0 CLASS;1 ARCALIGNEDTEXT;2 AcDbArcAlignedText;3 ATEXT|AutoCAD Express "
    "Tool|" DXF_SUPPORT_ADDRESS
    ";90 0;280 0;281 1;"
    "0 ENDSEC;";

// Opens the TABLES section and holds VPORT and LTYPE; WriteTables writes the LAYER table straight
// after this text. Its 5 values, like all handles in these texts, are hexadecimal.
constexpr char kTables2000First[] =
    "0 SECTION;2 TABLES;"
    "0 TABLE;2 VPORT;5 7;100 AcDbSymbolTable;70 1;"
    "0 VPORT;5 15;100 AcDbSymbolTableRecord;100 AcDbViewportTableRecord;2 *ACTIVE;70 0;10 0.0;20 "
    "0.0;11 1.0;"
    "21 1.0;12 6.591288;22 4.579184;13 0.0;23 0.0;14 1.0;24 1.0;15 0.0;25 0.0;16 0.0;26 0.0;36 "
    "1.0;17 0.0;"
    "27 0.0;37 0.0;40 9.158369;41 0.688564;42 50.0;43 0.0;44 0.0;50 0.0;51 0.0;71 0;72 100;73 1;74 "
    "1;75 0;76 0;"
    "77 0;78 0;281 0;65 0;110 0.0;120 0.0;130 0.0;111 1.0;121 0.0;131 0.0;112 0.0;122 1.0;132 "
    "0.0;345 0;346 0;"
    "79 0;146 0.0;"
    "0 ENDTAB;"
    "0 TABLE;2 LTYPE;5 4;100 AcDbSymbolTable;70 3;"
    "0 LTYPE;5 11;100 AcDbSymbolTableRecord;100 AcDbLinetypeTableRecord;2 ByBlock;70 64;3 "
    "(empty);72 65;73 0;"
    "40 0.0;"
    "0 LTYPE;5 12;100 AcDbSymbolTableRecord;100 AcDbLinetypeTableRecord;2 ByLayer;70 64;3 "
    "(empty);72 65;73 0;"
    "40 0.0;"
    "0 LTYPE;5 13;100 AcDbSymbolTableRecord;100 AcDbLinetypeTableRecord;2 Continuous;70 64;3 Solid "
    "line;72 65;"
    "73 0;40 0.0;"
    "0 ENDTAB;";

// Continues after the LAYER table and closes TABLES. The block records' 340 20 and 340 21 name the
// LAYOUT objects 20 and 21 of kObjects2000, which point back with 330 A and 330 B, so handles must
// change in both texts together. DIMSTYLE records carry their handle under 105 rather than 5.
constexpr char kTables2000Second[] =
    "0 TABLE;2 STYLE;5 3;100 AcDbSymbolTable;70 1;"
    "0 STYLE;5 17;100 AcDbSymbolTableRecord;100 AcDbTextStyleTableRecord;2 Standard;70 0;40 0.0;41 "
    "1.0;50 0.0;"
    "71 0;42 0.0;3 txt;4 (empty);"
    "0 ENDTAB;"
    "0 TABLE;2 VIEW;5 5;100 AcDbSymbolTable;70 0;"
    "0 ENDTAB;"
    "0 TABLE;2 UCS;5 6;100 AcDbSymbolTable;70 0;"
    "0 ENDTAB;"
    "0 TABLE;2 APPID;5 8;100 AcDbSymbolTable;70 1;"
    "0 APPID;5 16;100 AcDbSymbolTableRecord;100 AcDbRegAppTableRecord;2 ACAD;70 0;"
    "0 ENDTAB;"
    "0 TABLE;2 DIMSTYLE;5 9;100 AcDbSymbolTable;70 1;100 AcDbDimStyleTable;71 0;"
    "0 DIMSTYLE;105 18;100 AcDbSymbolTableRecord;100 AcDbDimStyleTableRecord;2 Standard;70 0;3 "
    "(empty);"
    "4 (empty);40 1.0;41 0.18;42 0.0625;43 0.38;44 0.18;45 0.0;46 0.0;47 0.0;48 0.0;71 0;72 0;73 "
    "1;74 1;75 0;"
    "76 0;77 0;78 0;79 0;140 0.18;141 0.09;142 0.0;143 25.4;144 1.0;145 0.0;146 1.0;147 0.09;148 "
    "0.0;170 0;"
    "171 2;172 0;173 0;174 0;175 0;176 0;177 0;178 0;179 0;271 4;272 4;273 2;274 2;275 0;276 0;277 "
    "2;278 46;"
    "279 0;280 0;281 0;282 0;283 1;284 0;285 0;286 0;288 0;340 17;341 0;342 0;343 0;344 0;371 "
    "-2;372 -2;"
    "0 ENDTAB;"
    "0 TABLE;2 BLOCK_RECORD;5 1;100 AcDbSymbolTable;70 0;"
    "0 BLOCK_RECORD;5 A;100 AcDbSymbolTableRecord;100 AcDbBlockTableRecord;2 *MODEL_SPACE;340 20;"
    "0 BLOCK_RECORD;5 B;100 AcDbSymbolTableRecord;100 AcDbBlockTableRecord;2 *PAPER_SPACE;340 21;"
    "0 ENDTAB;"
    "0 ENDSEC;";

// Shared by all versions that call WriteBlocks: empty model-space and paper-space blocks with
// handles D, E, F and 10; 67 1 marks the paper-space pair.
constexpr char kBlocks[] =
    "0 SECTION;2 BLOCKS;"
    "0 BLOCK;5 D;100 AcDbEntity;8 0;100 AcDbBlockBegin;2 *MODEL_SPACE;70 0;10 0.0;20 0.0;30 0.0;3 "
    "*MODEL_SPACE;"
    "1 (space);"
    "0 ENDBLK;5 E;100 AcDbEntity;8 0;100 AcDbBlockEnd;"
    "0 BLOCK;5 F;100 AcDbEntity;67 1;8 0;100 AcDbBlockBegin;2 *PAPER_SPACE;70 0;10 0.0;20 0.0;30 "
    "0.0;"
    "3 *PAPER_SPACE;1 (space);"
    "0 ENDBLK;5 10;100 AcDbEntity;67 1;8 0;100 AcDbBlockEnd;"
    "0 ENDSEC;";

// Root dictionary 19 names the group dictionary 1A and the multiline-style dictionary 1B, which
// holds the STANDARD style 1C.
constexpr char kObjectsR14[] =
    "0 SECTION;2 OBJECTS;"
    "0 DICTIONARY;5 19;100 AcDbDictionary;3 ACAD_GROUP;350 1A;3 ACAD_MLINESTYLE;350 1B;"
    "0 DICTIONARY;5 1A;102 {ACAD_REACTORS;330 19;102 };100 AcDbDictionary;"
    "0 DICTIONARY;5 1B;102 {ACAD_REACTORS;330 19;102 };100 AcDbDictionary;3 STANDARD;350 1C;"
    "0 MLINESTYLE;5 1C;102 {ACAD_REACTORS;330 1B;102 };100 AcDbMlineStyle;2 STANDARD;70 0;3 "
    "(empty);62 0;"
    "51 90.0;52 90.0;71 2;49 0.5;62 256;6 BYLAYER;49 -0.5;62 256;6 BYLAYER;"
    "0 ENDSEC;";

// Adds the layout dictionary 1E with layouts 20 (Model) and 21 (Layout1), the plot-settings
// dictionary 22, and the plot-style dictionary 1F whose default is the placeholder 1D;
// WriteLayerRecord's 390 values point at 1F and 1D.
constexpr char kObjects2000[] =
    "0 SECTION;2 OBJECTS;"
    "0 DICTIONARY;5 19;100 AcDbDictionary;280 0;281 1;3 ACAD_GROUP;350 1A;3 ACAD_MLINESTYLE;350 1B;"
    "3 ACAD_LAYOUT;350 1E;3 ACAD_PLOTSETTINGS;350 22;3 ACAD_PLOTSTYLENAME;350 1F;"
    "0 DICTIONARY;5 1A;102 {ACAD_REACTORS;330 19;102 };100 AcDbDictionary;280 0;281 1;"
    "0 DICTIONARY;5 1B;102 {ACAD_REACTORS;330 19;102 };100 AcDbDictionary;280 0;281 1;3 "
    "Standard;350 1C;"
    "0 MLINESTYLE;5 1C;102 {ACAD_REACTORS;330 1B;102 };100 AcDbMlineStyle;2 Standard;70 0;3 "
    "(space);62 0;"
    "51 90.0;52 90.0;71 2;49 0.5;62 256;6 BYLAYER;49 -0.5;62 256;6 BYLAYER;"
    "0 ACDBDICTIONARYWDFLT;5 1F;102 {ACAD_REACTORS;330 19;102 };100 AcDbDictionary;281 1;3 "
    "Normal;350 1D;"
    "100 AcDbDictionaryWithDefault;340 1D;"
    "0 ACDBPLACEHOLDER;5 1D;102 {ACAD_REACTORS;330 1F;102 };"
    "0 LAYOUT;5 20;102 {ACAD_REACTORS;330 1E;102 };100 AcDbPlotSettings;1 (empty);2 "
    "(empty);4 (empty);6 (empty);"
    "40 0.0;41 0.0;42 0.0;43 0.0;44 0.0;45 0.0;46 0.0;47 0.0;48 0.0;49 0.0;140 0.0;141 0.0;142 "
    "1.0;143 1.0;70 0;"
    "72 0;73 0;74 0;7 (empty);75 0;147 1.0;148 0.0;149 0.0;100 AcDbLayout;1 Model;70 0;71 0;10 "
    "0.0;20 0.0;"
    "11 0.0;21 0.0;12 0.0;22 0.0;32 0.0;14 0.0;24 0.0;34 0.0;15 0.0;25 0.0;35 0.0;146 0.0;13 "
    "0.0;23 0.0;33 0.0;"
    "16 0.0;26 0.0;36 0.0;17 0.0;27 0.0;37 0.0;76 0;330 A;331 0;345 0;346 0;"
    "0 LAYOUT;5 21;102 {ACAD_REACTORS;330 1E;102 };100 AcDbPlotSettings;1 (empty);2 "
    "(empty);4 (empty);6 (empty);"
    "40 0.0;41 0.0;42 0.0;43 0.0;44 0.0;45 0.0;46 0.0;47 0.0;48 0.0;49 0.0;140 0.0;141 0.0;142 "
    "1.0;143 1.0;70 0;"
    "72 0;73 0;74 0;7 (empty);75 0;147 1.0;148 0.0;149 0.0;100 AcDbLayout;1 Layout1;70 0;71 0;10 "
    "0.0;20 0.0;"
    "11 0.0;21 0.0;12 0.0;22 0.0;32 0.0;14 0.0;24 0.0;34 0.0;15 0.0;25 0.0;35 0.0;146 0.0;13 "
    "0.0;23 0.0;33 0.0;"
    "16 0.0;26 0.0;36 0.0;17 0.0;27 0.0;37 0.0;76 0;330 B;331 0;345 0;346 0;"
    "0 DICTIONARY;5 1E;102 {ACAD_REACTORS;330 19;102 };100 AcDbDictionary;280 0;281 1;3 "
    "Layout1;350 21;3 Model;"
    "350 20;"
    "0 DICTIONARY;5 22;102 {ACAD_REACTORS;330 19;102 };100 AcDbDictionary;280 0;281 1;"
    "0 ENDSEC;";

// The R13 and R14 form of the first half: upper-case linetype names, and a VPORT record that ends
// at code 78.
constexpr char kTablesR14First[] =
    "0 SECTION;2 TABLES;"
    "0 TABLE;2 VPORT;5 7;100 AcDbSymbolTable;70 1;"
    "0 VPORT;5 15;100 AcDbSymbolTableRecord;100 AcDbViewportTableRecord;2 *ACTIVE;70 0;10 0.0;20 "
    "0.0;11 1.0;"
    "21 1.0;12 6.591288;22 4.579184;13 0.0;23 0.0;14 1.0;24 1.0;15 0.0;25 0.0;16 0.0;26 0.0;36 "
    "1.0;17 0.0;"
    "27 0.0;37 0.0;40 9.158369;41 0.688564;42 50.0;43 0.0;44 0.0;50 0.0;51 0.0;71 0;72 100;73 1;74 "
    "1;75 0;76 0;"
    "77 0;78 0;"
    "0 ENDTAB;"
    "0 TABLE;2 LTYPE;5 4;100 AcDbSymbolTable;70 3;"
    "0 LTYPE;5 11;100 AcDbSymbolTableRecord;100 AcDbLinetypeTableRecord;2 BYBLOCK;70 64;3 "
    "(empty);72 65;73 0;"
    "40 0.0;"
    "0 LTYPE;5 12;100 AcDbSymbolTableRecord;100 AcDbLinetypeTableRecord;2 BYLAYER;70 64;3 "
    "(empty);72 65;73 0;"
    "40 0.0;"
    "0 LTYPE;5 13;100 AcDbSymbolTableRecord;100 AcDbLinetypeTableRecord;2 CONTINUOUS;70 64;3 Solid "
    "line;72 65;"
    "73 0;40 0.0;"
    "0 ENDTAB;";

// Block records here carry no 340 layout link, as kObjectsR14 holds no layouts; DIMSTYLE carries
// codes 5, 6, 7, 270 and 287, which the 2000 text leaves out.
constexpr char kTablesR14Second[] =
    "0 TABLE;2 STYLE;5 3;100 AcDbSymbolTable;70 1;"
    "0 STYLE;5 17;100 AcDbSymbolTableRecord;100 AcDbTextStyleTableRecord;2 STANDARD;70 0;40 0.0;41 "
    "1.0;50 0.0;"
    "71 0;42 0.0;3 txt;4 (empty);"
    "0 ENDTAB;"
    "0 TABLE;2 VIEW;5 5;100 AcDbSymbolTable;70 0;"
    "0 ENDTAB;"
    "0 TABLE;2 UCS;5 6;100 AcDbSymbolTable;70 0;"
    "0 ENDTAB;"
    "0 TABLE;2 APPID;5 8;100 AcDbSymbolTable;70 1;"
    "0 APPID;5 16;100 AcDbSymbolTableRecord;100 AcDbRegAppTableRecord;2 ACAD;70 0;"
    "0 ENDTAB;"
    "0 TABLE;2 DIMSTYLE;5 9;100 AcDbSymbolTable;70 1;"
    "0 DIMSTYLE;105 18;100 AcDbSymbolTableRecord;100 AcDbDimStyleTableRecord;2 STANDARD;70 0;3 "
    "(empty);"
    "4 (empty);5 (empty);6 (empty);7 (empty);40 1.0;41 0.18;42 0.0625;43 0.38;44 0.18;45 0.0;46 "
    "0.0;47 0.0;"
    "48 0.0;71 0;72 0;73 1;74 1;75 0;76 0;77 0;78 0;140 0.18;141 0.09;142 0.0;143 25.4;144 1.0;145 "
    "0.0;146 1.0;"
    "147 0.09;170 0;171 2;172 0;173 0;174 0;175 0;176 0;177 0;178 0;270 2;271 4;272 4;273 2;274 "
    "2;275 0;280 0;"
    "281 0;282 0;283 1;284 0;285 0;286 0;287 0;288 0;340 17;"
    "0 ENDTAB;"
    "0 TABLE;2 BLOCK_RECORD;5 1;100 AcDbSymbolTable;70 0;"
    "0 BLOCK_RECORD;5 A;100 AcDbSymbolTableRecord;100 AcDbBlockTableRecord;2 *MODEL_SPACE;"
    "0 BLOCK_RECORD;5 B;100 AcDbSymbolTableRecord;100 AcDbBlockTableRecord;2 *PAPER_SPACE;"
    "0 ENDTAB;"
    "0 ENDSEC;";

// Integer codes whose values stand right-aligned: six characters, or nine for 90 to 99.
int ValueWidth(int code)
{
    // Example: code 70 with value "1" gets five spaces before the 1, code 90 with "127" gets six,
    // and code 10 gets no padding.
    if ((code >= 60 && code <= 79) || (code >= 170 && code <= 179) || (code >= 270 && code <= 289) ||
        (code >= 370 && code <= 389))
        return 6;
    return code >= 90 && code <= 99 ? 9 : 0;
}

// The file's bytes of a fixed text: codes right-aligned in three characters, CR LF line ends.
std::string LayOut(const char* items)
{
    std::string out;
    // Holds one code line; 32 bytes fit any int plus the CR LF.
    char text[32];
    for (const char* item = items; *item;) {
        // Every item, the last included, must end in ';'. The value runs from the first space up
        // to that ';', so values with inner spaces such as "Solid line" stay whole.
        const char* end = std::strchr(item, ';');
        const char* space = std::strchr(item, ' ');
        // atoi stops at the space, so "100 AcDbSymbolTable" gives 100.
        const int code = std::atoi(item);
        std::string value(space + 1, end);
        // The (empty) and (space) placeholders become the real empty value and one-space value
        // here.
        if (value == "(empty)")
            value.clear();
        else if (value == "(space)")
            value = " ";
        // %3d right-aligns the code: 0 becomes "  0", 70 becomes " 70", and 330 stays "330".
        std::snprintf(text, sizeof(text), "%3d\r\n", code);
        out += text;
        // Values already as wide as the field, or wider, get no padding.
        if (const int width = ValueWidth(code); width && value.size() < size_t(width))
            out.append(size_t(width) - value.size(), ' ');
        out += value;
        out += "\r\n";
        // Steps past the ';'; after the last item this is the terminating zero, which ends the
        // loop.
        item = end + 1;
    }
    return out;
}

}  // namespace

int DxfWriter::WriteFixed(const char* items)
{
    // The whole text is laid out in memory and written with one call.
    const std::string bytes = LayOut(items);
    const int written = kglStreamWrite(file, bytes.data(), uint32_t(bytes.size()), 0);
    // A write that returns 0 sets both error and lost; the caller gets the write's own result.
    if (!written)
        error = lost = 1;
    return written;
}

int DxfWriter::WriteClasses2000()
{
    return WriteFixed(kClasses2000);
}
int DxfWriter::WriteClassesR14()
{
    return WriteFixed(kClassesR14);
}
int DxfWriter::WriteClassesR13()
{
    // R13 files get the same CLASSES text as R14.
    return WriteFixed(kClassesR14);
}

int DxfWriter::WriteTables(const char* first, const char* second)
{
    // LAYER goes between the two halves, so the tables come out as VPORT, LTYPE, LAYER, STYLE,
    // VIEW, UCS, APPID, DIMSTYLE, BLOCK_RECORD.
    WriteFixed(first);
    // A failed LAYER table only sets error; the second half is still written, and the result is
    // that of the second write.
    if (!WriteLayerTable())
        error = 1;
    return WriteFixed(second);
}

int DxfWriter::WriteTables2000()
{
    return WriteTables(kTables2000First, kTables2000Second);
}
int DxfWriter::WriteTablesR14()
{
    return WriteTables(kTablesR14First, kTablesR14Second);
}
int DxfWriter::WriteTablesR13()
{
    // R13 files use the R14 table texts.
    return WriteTables(kTablesR14First, kTablesR14Second);
}

int DxfWriter::WriteLayerTable()
{
    // With no layers the table is left out and 0 comes back, which WriteTables records in error.
    if (layerCount <= 0)
        return 0;
    WritePair(0, "TABLE");
    WritePair(2, "LAYER");
    // Handle 2 is the fixed LAYER table handle, alongside the other fixed handles in the texts;
    // each record takes a fresh handle from NextHandle.
    WritePair(5, "2");
    WritePair(100, "AcDbSymbolTable");
    // One record is written with no layer, plus one per world layer, except that a layer named "0"
    // gets none; the count then drops back to layerCount. Layers "0", "A" and "B" give 3, and so
    // do "A" and "B".
    int count = layerCount + 1;
    for (int32_t i = 0; i < layerCount; i++) {
        kglLayer* layer = world->GetLayer(uint32_t(i));
        // A layer index that yields null stops the table with 0, after its opening pairs have been
        // written.
        if (!layer)
            return 0;
        if (layer->name.ToUtf8() == "0")
            count = layerCount;
    }
    WriteInt(70, count);
    // The record for no layer always comes first; LayerName decides its name.
    WriteLayerRecord(nullptr);
    for (int32_t i = 0; i < layerCount; i++) {
        kglLayer* layer = world->GetLayer(uint32_t(i));
        if (!layer)
            return 0;
        // The "0" test matches the counting loop, so the 70 count equals the records written.
        if (layer->name.ToUtf8() != "0" && !WriteLayerRecord(layer))
            return 0;
    }
    WritePair(0, "ENDTAB");
    return 1;
}

int DxfWriter::WriteLayerRecord(kglLayer* layer)
{
    WritePair(0, "LAYER");
    WritePair(5, NextHandle());
    WritePair(100, "AcDbSymbolTableRecord");
    WritePair(100, "AcDbLayerTableRecord");
    std::string name;
    LayerName(layer, &name);
    WritePair(2, name);
    // layer is null for the first record, whose state then counts as 0.
    const int state = layer ? layer->hidden : 0;
    // hidden 2 sets flag 4, DXF's locked bit; hidden 1 writes colour -7, whose negative sign marks
    // the layer off; any other value gives flag 0 and colour 7.
    WritePair(70, state == 2 ? "4" : "0");
    WritePair(62, state == 1 ? "-7" : "7");
    WritePair(6, "Continuous");
    // Only 2000 layers carry the plot flag, lineweight and plot-style handle: 390 points at 1F,
    // the plot-style dictionary of kObjects2000, for world layers, and at its placeholder 1D for
    // the record without a layer.
    if (version == DXF_2000) {
        WritePair(290, "1");
        WritePair(370, "-3");
        WritePair(390, layer ? "1F" : "1D");
    }
    return Checkpoint();
}

int DxfWriter::WriteBlocks()
{
    return WriteFixed(kBlocks);
}
int DxfWriter::WriteObjects2000()
{
    return WriteFixed(kObjects2000);
}
int DxfWriter::WriteObjectsR14()
{
    return WriteFixed(kObjectsR14);
}
int DxfWriter::WriteObjectsR13()
{
    // R13 files use the R14 OBJECTS text.
    return WriteFixed(kObjectsR14);
}
