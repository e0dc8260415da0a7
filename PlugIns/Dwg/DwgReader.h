// The DWG reader of the Dwg plug-in: the bit source and its primitives, the file header with
// the release check, the section locators, the header variables, classes and object map, and
// the walk over the object data that hands each entity to its builder.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "PlugIns/Dwg/DwgImportOptions.h"
#include "core/kglFastMesh.h"
#include "core/kglVector.h"

struct kglStream;
class kglGroup;
class kglLayer;
class kglLeaf;
class kglLKLD_PolyMesh;
class kglNode;
class kglWorld;

// The reader's error code after a failure.
enum DwgError : int {
    DWG_ERROR_NONE = 0,
    DWG_ERROR_END_OF_FILE = 1,
    DWG_ERROR_FILE_READ = 201,
    DWG_ERROR_OBJECT_DATA = 202,
    DWG_ERROR_RELEASE = 203,
    DWG_ERROR_NOT_DWG = 204,
};

// Object types of the object data that the walk treats apart.
enum DwgObjectType : int {
    DWG_TYPE_ENDBLK = 5,
    DWG_TYPE_BLOCK_HEADER = 49,
    DWG_TYPE_LAYER = 51,
    // The LWPOLYLINE type before the classes name one.
    DWG_TYPE_UNKNOWN = -1000,
    // Release 2000 files have LWPOLYLINE at this fixed type.
    DWG_TYPE_LWPOLYLINE_2000 = 77,
};

// Names (layer and block) are cut to this buffer with its terminating zero.
inline constexpr int kDwgNameSize = 256;

// The layer the entities being read go to: the last LAYER record read, or "DwgImport" when an
// entity names a layer the file does not hold.
struct DwgLayerRecord {
    char name[kDwgNameSize];
    int hidden;
    int frozen;
    int locked;
    kglVector4 colour;

    void Reset(const kglVector4& worldColour);
};

// The colour of an AutoCAD colour index from 1 to 255 (7 is black), w 1; 0 for other indices.
int DwgColourFromIndex(int index, kglVector4* colour);

class DwgReader {
public:
    DwgReader();
    ~DwgReader();
    DwgReader(const DwgReader&) = delete;
    DwgReader& operator=(const DwgReader&) = delete;

    // Resets the reader for a new import on an open file (the release stays as it was).
    void Attach(kglStream* file);
    void SetTarget(kglWorld* targetWorld, kglGroup* group);
    // The whole import: 1 when every object was read, else 0 with the error code set where one
    // applies. What was built before a failure stays in the target group.
    int Import();

    int ReadFileHeader();
    int ReadObjectMap();
    int ReadClasses();
    int ReadAllObjects();
    // Reads the object at the bit index; p (bytes from the block start) grows by the object's
    // size with its MS words and check bytes.
    int ReadNextObject(int64_t* p);
    // Runs the builder of a type-mapping index under the entity switches, or skips the r bytes
    // left of the object.
    int BuildEntity(int index, int64_t r, kglGroup* group);
    // The builder index of an object type (0 for the types no builder reads).
    int BuilderIndex(int type);

    // One VERTEX object at the bit index, from its size on: its point (w 1), or for a face
    // record (type 14) its four indices; quad when the fourth is not 0.
    int ReadVertex(kglVector4* point, int* faceIndices, int* quad, int* flags, uint64_t* handle, int* type);

    // A BLOCK_HEADER record after its type: its base point, name (kDwgNameSize bytes) and the
    // handles of its first and last entity (0 for an external reference).
    int ReadBlockHeader(kglVector4* basePoint, char* name, uint64_t* firstEntity, uint64_t* lastEntity);

    // The bit source. Every primitive answers 1 and writes its value, or 0 without a value.
    int ReadBit(int* out);
    int ReadBitPair(int* out);
    int ReadNibble(int* out);
    int ReadRawChar(int8_t* out);
    int ReadRawChar(uint8_t* out);
    int ReadRawShort(int16_t* out);
    int ReadRawLong(int32_t* out);
    int ReadRawDouble(double* out);
    int ReadBitShort(int16_t* out);
    int ReadBitShortCounted(int16_t* out, int* bits);
    int ReadBitLong(int32_t* out);
    int ReadBitDouble(double* out);
    int ReadDefaultDouble(double* out, double defaultValue);
    int ReadThickness(double* out);
    int ReadExtrusion(kglVector4* out);
    int ReadModularChar(int64_t* out, int* byteCount, int isSigned);
    int ReadModularShort(int32_t* out, int* byteCount);
    int ReadHandle(uint64_t* out);
    int SkipHandle();
    // A text into a buffer of kDwgNameSize bytes, cut there; the counted form adds its bits.
    int ReadText(char* buffer);
    int ReadTextCounted(char* buffer, int* bits);
    // As many raw bytes as the block holds (16 for a section's sentinel).
    int ReadBytes(std::vector<uint8_t>* block);
    // Drops the bits up to the next byte boundary and the two check bytes.
    int EndObject();
    int SeekObjectByte(int64_t offset);
    int SetBitPos(uint64_t index);
    int SkipObjectBytes(int64_t n);
    int LoadObjectData();
    uint64_t BitPos() const { return bitIndex; }

    // The records every entity shares, the layers and the registries of built objects.
    int ReadEntityHeader(uint64_t* handle, int16_t* colour);
    int ReadEntityHandles();
    int SelectLayer(uint64_t handle);
    int ReadLayer(DwgLayerRecord* record);
    int SetLeafColour(kglLeaf* leaf, int index);
    kglLayer* FindOrCreateLayer(const DwgLayerRecord& record, int* created);
    bool IsReadInBlock(uint64_t handle) const { return inBlock.count(handle) != 0; }
    void MarkReadInBlock(uint64_t handle) { inBlock.insert(handle); }
    void RegisterTopLevel(uint64_t handle, kglNode* node) { createdObjects[handle] = node; }
    int RemoveTopLevelCopy(uint64_t handle);

    // Entity builders: each reads its entity at the bit index and answers 1 when its object was
    // built and registered. group is the block being defined, null at top level.
    int BuildLine(kglGroup* group);
    int BuildCircle(kglGroup* group);
    int BuildArc(kglGroup* group);
    int BuildEllipse(kglGroup* group);
    int BuildLwPolyline(kglGroup* group);
    int BuildPolyline(kglGroup* group);
    int Build3dFace(kglGroup* group);
    int BuildSpline(kglGroup* group);
    int BuildDimension(kglGroup* group);
    // Builds the open 3DFACE mesh from its lists and closes it.
    void FinishFaceMesh();
    int BuildSolid(kglGroup* group);
    int BuildTrace(kglGroup* group);
    int BuildInsert(kglGroup* group);
    // Reads the block definition of a BLOCK_HEADER into a new group and lists it.
    int ReadBlockDefinition(uint64_t handle);

    DwgLayerRecord layer{};
    uint64_t layerHandle = ~uint64_t(0);

    int errorCode = DWG_ERROR_NONE;
    int release = 0;  // 10, 11, 13, 14, 2000 or 2004
    uint32_t headerOffset = 0;
    uint32_t classesOffset = 0;
    uint32_t objectMapOffset = 0;
    uint32_t smallestObjectOffset = 0;
    int lwpolylineType = DWG_TYPE_UNKNOWN;
    int skipping = 0;
    // handle → file offset of the object, from the object map.
    std::map<uint64_t, uint32_t> objectMap;
    // handle → the node built for it at top level, and the handles built inside a block.
    std::map<uint64_t, kglNode*> createdObjects;
    std::set<uint64_t> inBlock;
    // The entity header's account of the handles at the end of the entity.
    int hasOwnerHandle = 0;
    int hasLinks = 1;
    int hasLinetype = 0;
    int hasPlotStyle = 0;
    int32_t reactorCount = 0;

    // The type of the object being dispatched (it tells the polyline, insert and dimension
    // kinds apart).
    int objectType = 0;
    // The block definitions read: their BLOCK_HEADER handles and, in the same order, their
    // groups; and the definitions being read now, innermost last.
    std::vector<uint64_t> blockHandles;
    std::vector<kglGroup*> blockGroups;
    std::vector<uint64_t> blocksBeingRead;
    // Nodes that block copies may add in one import; past it an INSERT fails.
    uint64_t nodeBudget = 4000000;
    uint64_t nodesCopied = 0;
    // The open 3DFACE mesh and its lists.
    kglLKLD_PolyMesh* faceMesh = nullptr;
    kglFastMesh<kglVector4> facePoints;
    kglFastMesh<unsigned> faceIndices;
    kglFastMesh<unsigned> faceSizes;
    // Set by the frame: welding of built polygon meshes.
    int weldVertices = 0;
    double weldTolerance = 0.01;

    // Set by the frame before the import: the entity switches.
    const DwgImportOptions* options = nullptr;

    kglWorld* world = nullptr;
    kglGroup* targetGroup = nullptr;

private:
    // Reads n (up to 64) bits, first bit most significant.
    int ReadBits(int n, uint64_t* out);
    int RefillWindow();
    // Seeks the file and empties the bit window, in stream mode.
    int SeekStream(uint32_t offset);
    int ReadSentinel();
    int ReadHeaderVariables();
    // Reads a run of fields written as codes (see DwgFile.cpp); lastShort keeps the last BS.
    int ReadLayout(const char* layout, int16_t* lastShort);
    int ReadExtendedData();
    int ReadPoint(kglVector4* point);
    // The entity header with the colour preset to 256; at top level an entity already read
    // inside a block fails.
    int BeginEntity(kglGroup* group, uint64_t* handle, int16_t* colour);
    kglLeaf* NewLeaf(int kind, const char* name);
    // Deletes a leaf that could not be completed; 0.
    int DropLeaf(kglLeaf* leaf);
    // The leaf's host layer (top level) and colour (none for a negative index), then its
    // registration; 1.
    int AddLeaf(kglLeaf* leaf, uint64_t handle, int colour, kglGroup* group);
    // Puts the node into the target group (and the created-object map) or into the block.
    void Register(uint64_t handle, kglNode* node, kglGroup* group);
    int BuildConic(kglGroup* group, bool arc);
    int BuildOutline(kglGroup* group, bool solid);
    // Builds a polygon mesh from lists, welds it when asked and marks its smooth edges when
    // asked; 0 when the build or the weld fails.
    int FinishMesh(kglLKLD_PolyMesh* mesh, kglFastMesh<kglVector4>& points, kglFastMesh<unsigned>& indices,
                   kglFastMesh<unsigned>& sizes, bool smoothEdges);
    // A new polygon-mesh leaf and its data, or null.
    kglLeaf* NewMeshLeaf(const char* name, kglLKLD_PolyMesh** mesh);
    // The POLYLINE kinds, from the polyline's header on.
    struct Polyline;
    int BuildPolylineCurve(const Polyline& header, int degree);
    int BuildPolygonMesh(const Polyline& header);
    int BuildSmoothMesh(const Polyline& header, int degree);
    int BuildPolyfaceMesh(const Polyline& header);
    // Seeks the polyline's first vertex; 0 when the object map does not hold it.
    int SeekFirstVertex(const Polyline& header);
    // Vertices from the bit index up to the polyline's last, at most limit of them; the points
    // of those without any of the drop flags.
    int ReadVertexPoints(const Polyline& header, uint64_t limit, int dropFlags, kglFastMesh<kglVector4>& points);
    // Puts a polyline's leaf on its matrix and registers it.
    int AddPolylineLeaf(kglLeaf* leaf, const Polyline& header);
    // Reads the object at the bit index into the group (null: the object walk); typeRead is
    // its type.
    int ReadObject(kglGroup* group, int64_t* p, int* typeRead);
    // Reads the objects of a block definition from the bit index up to its end of block.
    int ReadBlockObjects(kglGroup* group);
    // Whether n items of at least bits each fit in the object data left.
    bool Fits(int64_t n, int bits) const;
    int SkipHandles(int64_t n);
    // Does an entity switch let the builder of this index run?
    bool Switched(int index) const;
    void Progress(int step);

    kglStream* stream = nullptr;
    uint32_t fileSize = 0;
    // Stream mode: the window of file bytes and how many of its bits hold data.
    uint8_t window[8192] = {};
    uint32_t windowBits = 0;
    // Memory mode: the object data block, one byte per byte.
    std::vector<uint8_t> objectData;
    uint32_t blockStart = 0;
    uint32_t blockSize = 0;
    uint64_t bitIndex = 0;
    int memoryMode = 0;
};
