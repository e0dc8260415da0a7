// The DXF reader of the Dxf plug-in: the byte source and group-pair tokenizer of ASCII and
// binary files, the walk over sections, tables and blocks, and the entity builders that turn
// drawing entities into curve, surface, mesh and dimension leaves under the import group.
#pragma once

#include <cstdint>

#include "core/kglFastMesh.h"
#include "core/kglMatrix44.h"
#include "core/kglVector.h"
#include "PlugIns/Dxf/DxfImportOptions.h"

struct kglStream;
class kglGroup;
class kglLayer;
class kglLeaf;
class kglLKLD_PolyMesh;
class kglNode;
class kglNURBS;
class kglWorld;

// The solid translator that reads a SAT file into a group that already belongs to a world;
// non-zero on success.
using DxfTranslatorProc = int (*)(const char16_t* file, kglGroup* group);
// Null until bound; once bound it stays bound for the life of the process.
extern DxfTranslatorProc CTImport;
// Loads the translator beside the plug-in and answers its entry, or null; the Win32 side of the
// plug-in fills it in. Asked at the start of an import that reads solids while none is bound.
extern DxfTranslatorProc (*DxfBindTranslator)();

// The kind of a group pair: only pairs of group code 0 have one.
enum DxfEntityKind : int {
    DXF_NONE = 0,
    DXF_POLYLINE = 1,
    DXF_3DFACE = 2,
    DXF_CIRCLE = 3,
    DXF_ARC = 4,
    DXF_ELLIPSE = 5,
    DXF_LINE = 6,
    DXF_MLINE = 7,
    DXF_SOLID = 9,
    DXF_INSERT = 10,
    DXF_TRACE = 11,
    DXF_VERTEX = 12,
    DXF_SPLINE = 13,
    DXF_LWPOLYLINE = 14,
    DXF_DIMENSION = 15,
    DXF_3DSOLID = 16,
    DXF_BODY = 17,
    DXF_REGION = 18,
    DXF_OTHER = 100,
    DXF_ENDSEC = -1,
    DXF_EOF = -2,
    DXF_SEQEND = -3,
    DXF_ENDBLK = -4,
    DXF_ENDTAB = -5,
};

// Reader states: 0 reading, -1 a section ended, -2 the file is complete; the others are failures.
enum DxfReaderState : int {
    DXF_STATE_READING = 0,
    DXF_STATE_SECTION_END = -1,
    DXF_STATE_COMPLETE = -2,
    DXF_STATE_DATA_ENDED = 1,
    DXF_STATE_READ_FAILED = 101,
    DXF_STATE_STRAY_PAIR = 102,
    DXF_STATE_SECTION_UNNAMED = 103,
    DXF_STATE_TABLE_UNNAMED = 104,
    // Block copies would have passed the node budget: nested or self-referring blocks.
    DXF_STATE_TOO_MANY_NODES = 105,
};

// One record of the file's LAYER table.
struct DxfLayer {
    char name[256];
    int off;
    int frozen;
    int locked;
    kglVector4 colour;
};

// A block reference waiting for its block.
struct DxfInsert {
    kglVector4 scale;
    kglVector4 insertionPoint;
    kglVector4 extrusion;
    double rotation;  // degrees, already turned by the file's angle direction
    char blockName[256];
    kglGroup* target;
};

// The AutoCAD colour index 1 to 255 as a colour (w 1); 0 and the colour untouched otherwise.
int DxfAciToRgb(int index, kglVector4* colour);
// Object to world coordinates for an extrusion direction (the arbitrary axis rule).
kglMatrix44 DxfOcsMatrix(kglVector4 normal);
// Makes shape the arc from p1 to p2 that bulges by b (the tangent of a quarter of the included
// angle, negative clockwise); 0 for a null shape or a bulge no arc can take.
int DxfBulgeArc(kglNURBS* shape, const kglVector4& p1, const kglVector4& p2, double bulge);

class DxfReader {
public:
    DxfReader();
    ~DxfReader();
    DxfReader(const DxfReader&) = delete;
    DxfReader& operator=(const DxfReader&) = delete;

    // Prepares an import on an open stream; the frame then sets world and targetGroup.
    void Open(kglStream* stream);
    // Reads the whole file: 1 when it was read to its "EOF" pair. What was built before a
    // failure stays in targetGroup.
    int Run();

    // The next group pair; 1, or 0 at the end of the data or on a read error. empty (when
    // given) tells an ASCII value line that was empty or spaces only.
    int ReadPair(int* code, char* value, int* empty);
    static int EntityKind(int code, const char* value);
    // Skips the rest of the entity with its VERTEX and SEQEND records: the kind that starts the
    // next entity, -1 after ENDSEC, 0 when the data ended.
    int SkipEntity();

    kglLayer* FindOrCreateLayer(const char* name, int* created);
    int SetLeafColour(kglLeaf* leaf, int colourIndex);
    int AssignLayer(kglNode* node, kglLayer* layer);
    void FlushFaceMesh();

    // Entity builders: called when the entity's (0, name) pair has been read; they answer the
    // kind of the pair that starts the next entity (a POLYLINE reads past its SEQEND), 0 when
    // the data ended or a read failed. target is the block group being read, null at top level.
    int BuildLine(kglGroup* target);
    int BuildCircle(kglGroup* target);
    int BuildArc(kglGroup* target);
    int BuildEllipse(kglGroup* target);
    int BuildTrace(kglGroup* target);
    int BuildSolid(kglGroup* target);
    int BuildLwPolyline(kglGroup* target);
    int BuildPolyline(kglGroup* target);
    int Build3dFace(kglGroup* target);
    int BuildDimension(kglGroup* target);
    int BuildSpline(kglGroup* target);
    int BuildAcisSolid(kglGroup* target);
    int BuildInsert(kglGroup* target);

    // A group value as a real; a value that is no finite number gives 0 and drops the entity
    // being read.
    double Real(const char* value);

    int solCounter = 0;
    int deleteTemporaryFiles = 1;
    kglStream* stream = nullptr;
    int state = DXF_STATE_READING;
    uint32_t progressMark = 0;
    uint32_t progressStep = 0;
    uint32_t consumed = 0;
    kglFastMesh<kglGroup*> blocks;
    kglFastMesh<DxfInsert> pendingInserts;
    kglFastMesh<DxfLayer> layerTable;
    kglLKLD_PolyMesh* faceMesh = nullptr;
    kglFastMesh<kglVector4> facePoints;
    kglFastMesh<unsigned> faceIndices;
    kglFastMesh<unsigned> faceSizes;
    kglGroup* targetGroup = nullptr;
    kglWorld* world = nullptr;
    uint8_t buffer[8192];
    uint32_t bufferPos = 8192;
    uint32_t fileSize = 0;
    int binary = 0;  // 0 ASCII; else the bytes of a group code (1, or 2 from release 13 on)
    int acadRelease = 0;
    double angleSign = 1.0;

    // Set by the frame before Open: the entity switches, and the welding of built meshes.
    const DxfImportOptions* options = nullptr;
    int weldVertices = 0;
    double weldTolerance = 0.01;
    // Nodes that block copies may add in one import; past it the import fails.
    uint64_t nodeBudget = 4000000;

private:
    struct Polyline;
    struct Vertex;

    int ReadByte(uint8_t* byte);
    int ReadLine(char* line);
    int ReadAsciiPair(int* code, char* value, int* empty);
    int ReadBinaryPair(int* code, char* value);
    int ReadLittleEndian(int bytes, uint64_t* out);
    void ReportProgress();
    // Bytes of the file not yet taken from the buffer.
    uint64_t BytesLeft() const;
    // Whether n records (of at least a few bytes each) can still follow.
    bool CountFits(uint64_t n) const;

    int ReadSection();
    int SkipSection();
    int ReadHeader();
    int ReadHeaderVariable(int* code, char* value);
    int ReadTables();
    int SkipTable();
    int ReadLayerTable();
    int ReadEntities();
    int ReadEntity(int previousKind);
    int Dispatch(int kind, kglGroup* target);
    int ReadBlocks();
    int ReadBlock();
    void ResolvePending(kglGroup* block, const char* name);
    // A copy of the block placed by the reference, or null (also past the node budget).
    kglNode* CopyBlock(kglGroup* block, const DxfInsert& insert);

    // Builder helpers.
    kglLeaf* NewLeaf(int kind, const char* name);
    // Puts the leaf on the layer (top level) and into its group; a leaf that met a non-finite
    // number is deleted instead (0).
    int AddLeaf(kglLeaf* leaf, kglGroup* target, const char* layerName);
    int AddLeaf(kglLeaf* leaf, kglGroup* target, kglLayer* layer);
    // Reads the pairs of the entity up to the next pair of group code 0, handing each to read;
    // the kind of that pair, 0 when the data ended.
    template <class F>
    int ReadGroups(F read);
    int DropEntity(kglLeaf* leaf, int next);
    // Reads VERTEX records from the one whose kind is given, at most records of them, keeping
    // those without any of the drop flags; the kind where reading stopped, 0 when the data ended.
    int ReadVertices(int kind, uint64_t records, kglFastMesh<Vertex>& out, int dropFlags);
    int ReadVertex(kglVector4* point, double* bulge, int* indices, int* flags, int* hasFourth);
    int BuildBulgeSegments(kglLeaf* leaf, kglFastMesh<kglVector4>& vertices, kglFastMesh<double>& bulges,
                           const kglVector4& extrusion, int closed, double thickness);
    int BuildOutline(const char* name, kglGroup* target, int readsThickness);
    int BuildConic(const char* name, kglGroup* target, bool arc);
    // The POLYLINE sub-builders answer the kind where they stopped reading (SEQEND after a whole
    // sequence), 0 when the data ended.
    int BuildPolylineCurve(const Polyline& header);
    int BuildPolygonMesh(const Polyline& header);
    int BuildPolyfaceMesh(const Polyline& header);
    int BuildSmoothMesh(const Polyline& header, int degree);
    // A new mesh leaf with its data, or null (nothing left behind).
    kglLeaf* NewMeshLeaf(const char* name, kglLKLD_PolyMesh** mesh);
    // Builds the mesh from the lists, welds it when asked and marks its smooth edges; 0 with the
    // leaf deleted when the build or the weld fails.
    int FinishMesh(kglLeaf* leaf, kglLKLD_PolyMesh* mesh, kglFastMesh<kglVector4>& points,
                   kglFastMesh<unsigned>& indices, kglFastMesh<unsigned>& sizes, bool smoothEdges);

    kglLeaf* faceLeaf = nullptr;  // the leaf of faceMesh
    uint32_t dataStart = 0;
    int lineEndedByCR = 0;
    uint64_t nodesCopied = 0;
    // Set when a value of the entity being read is not a finite number.
    int nonFinite = 0;
    int code = 0;
    char value[256];
};
