// Leaf tessellation: one scene leaf read into a stream of vertex records and primitives for a
// receiver, as separate primitives or as an indexed mesh. kglLeafTess is the interface that
// plug-ins get from the object factory; kglLeafTessImp is its one implementation, which also
// receives display-list enumerations and kit polygons and turns them into the same stream.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "KGL_Lorix/kglLorixDisplayList.h"
#include "core/kglFastMesh.h"
#include "core/kglMatrix44.h"
#include "core/kglVector.h"
#include "nurbs/tess/kglTessExecutive.h"

class kglLeaf;
class kglLKLD_NurbsSurf;

// One vertex as the receivers get it, copied by value.
struct kglLeafTess_VertexData {
    kglVector4 position;
    kglVector4 normal;
    kglVector2 texCoords;
    // The vertex's place within a polygon being triangulated, or its running number in the kit
    // receiver's polygons; receivers do not read it.
    uint32_t index;
};

enum kglLeafTessFlags : uint32_t {
    LEAFTESS_INDEXED = 1,      // Vertex for every vertex, then Polygon with vertex numbers
    LEAFTESS_TRIANGLES = 2,    // faces of more than three vertices triangulated; no list lines
    LEAFTESS_LOCAL_COORDS = 4, // the leaf's own coordinates, not transformed by its global matrix
};

// How a NURBS surface leaf is read.
enum kglLeafTessSurfaceMethod : int32_t {
    LEAFTESS_METHOD_DISPLAY_LISTS = 0,  // its shaded display lists
    LEAFTESS_METHOD_POLYMESH = 1,       // a temporary polygon mesh of it
    LEAFTESS_METHOD_KIT = 2,            // the kit tessellation executive
};

// The receiver of a leaf's tessellation. Each operation answers 1 to go on, anything else to
// stop. Between Begin and End either Primitive arrives (separate primitives) or Vertex and then
// Polygon (an indexed mesh, vertices numbered from 0 in the order of their calls).
class kglLeafTessCB {
public:
    virtual int32_t Begin() = 0;
    // Also sent when reading failed.
    virtual int32_t End() = 0;
    virtual int32_t Vertex(const kglLeafTess_VertexData* vertex) = 0;
    // 2 records a segment, 3 a triangle, more a polygon face.
    virtual int32_t Primitive(const kglFastMesh<kglLeafTess_VertexData>* records) = 0;
    // Vertex numbers: 2 a segment, 3 a triangle, more a polygon face.
    virtual int32_t Polygon(const kglFastMesh<uint32_t>* vertices) = 0;

protected:
    ~kglLeafTessCB() = default;
};

// Results of Tessellate.
enum kglLeafTessResult : int32_t {
    LEAFTESS_OK = 0,
    LEAFTESS_FAILED = 1,      // data missing, a receiver stopped, or memory or triangulation failed
    LEAFTESS_NO_LEAF = 2,
    LEAFTESS_UNHANDLED = 3,   // the leaf's kind is not read
};

// Plug-ins call these operations by position: their order is fixed.
class kglLeafTess : public kglLX_EnumDListCB, public kglTess_Callbacks, public kglLeafTessCB {
public:
    virtual ~kglLeafTess() = default;
    // Destroys and frees the object.
    virtual void Release() = 0;
    virtual void SetLeaf(kglLeaf* leaf) = 0;  // not owned
    virtual void SetSurfaceMethod(int32_t method) = 0;
    virtual void SetTolerance(double tolerance) = 0;  // model units
    virtual void SetFlags(uint32_t flags) = 0;        // kglLeafTessFlags, the whole word
    virtual void SetCallback(kglLeafTessCB* callback) = 0;  // not owned; null allowed
    virtual int32_t Tessellate() = 0;
    virtual uint32_t GetVertexCount() = 0;
    virtual uint32_t GetPolygonCount() = 0;
    virtual int32_t GetSurfaceMethod() = 0;
};

class kglLeafTessImp : public kglLeafTess {
public:
    kglLeafTessImp() = default;
    kglLeafTessImp(const kglLeafTessImp&) = delete;
    kglLeafTessImp& operator=(const kglLeafTessImp&) = delete;
    ~kglLeafTessImp() override = default;

    // Display-list enumeration of the leaf's lists.
    int BeginDList(kglLorix& lorix) override;
    int BeginPrimitive(kglLorix& lorix, kglLX_Primitives kind, int hasNormals, unsigned texCoordSets) override;
    int Vertex(kglLorix& lorix, unsigned vertexIndex, const float* position, const float* normal,
               const float* texCoords) override;
    int EndPrimitive(kglLorix& lorix) override;
    int EndDList(kglLorix& lorix) override;

    void Release() override;
    void SetLeaf(kglLeaf* l) override { leaf = l; }
    void SetSurfaceMethod(int32_t method) override { surfaceMethod = method; }
    void SetTolerance(double t) override { tolerance = t; }
    void SetFlags(uint32_t f) override { flags = f; }
    void SetCallback(kglLeafTessCB* cb) override { callback = cb; }
    int32_t Tessellate() override;
    uint32_t GetVertexCount() override { return vertexCount; }
    uint32_t GetPolygonCount() override { return polygonCount; }
    int32_t GetSurfaceMethod() override { return surfaceMethod; }

    // The kit executive's receiver.
    int32_t Proc(uint32_t code, ...) override;

    // For the readers of other layers' kinds: the settings, and a record with the leaf's matrix
    // applied unless local coordinates were asked for.
    uint32_t GetFlags() const { return flags; }
    double GetTolerance() const { return tolerance; }
    kglLeafTess_VertexData Placed(kglLeafTess_VertexData record, const kglMatrix44& matrix) const;

    // Forwarding to the receiver, keeping the counts; 1 when no receiver is set.
    int32_t Begin() override;
    int32_t End() override;
    int32_t Vertex(const kglLeafTess_VertexData* vertex) override;
    // Counts its records as vertices and one polygon.
    int32_t Primitive(const kglFastMesh<kglLeafTess_VertexData>* records) override;
    int32_t Polygon(const kglFastMesh<uint32_t>* vertices) override;

private:
    // The readers by leaf kind; each answers LEAFTESS_OK or LEAFTESS_FAILED.
    int32_t ReadCurve(kglLeaf* source);
    int32_t ReadSurface(kglLeaf* source);
    int32_t ReadSurfaceLists(kglLeaf* source);
    int32_t ReadSurfaceThroughMesh(kglLeaf* source);
    int32_t ReadSurfaceThroughKit(kglLeaf* source);
    int32_t ReadPolyMesh2(kglLeaf* source);
    // One polygon of the kit executive into the stream (indexed: its vertices now, its
    // triangles into the index list until the kit's end).
    void KitPolygon(uint32_t n, const double* points, const double* normals, const double* texCoords);

    kglLeaf* leaf = nullptr;
    int32_t surfaceMethod = LEAFTESS_METHOD_POLYMESH;
    double tolerance = 0.1;
    uint32_t flags = 0;
    kglLeafTessCB* callback = nullptr;
    uint32_t vertexCount = 0;
    uint32_t polygonCount = 0;

    // The primitive being enumerated from a display list.
    kglLX_Primitives primitiveKind = kglLX_Points;
    int32_t hasNormals = 0;
    uint32_t texCoordSets = 0;
    kglMatrix44 leafMatrix;
    kglFastMesh<uint32_t> indexList;
    kglFastMesh<kglLeafTess_VertexData> recordList;
    int32_t primitiveCounter = 0;
    uint32_t runningVertex = 0;
    kglLeafTess_VertexData lastVertex{};
    kglLeafTess_VertexData firstVertex{};
    // Set to 1 at the start of each kit output; read after a successful kit run.
    int32_t kitStatus = 1;
};

// A new tessellator for the object factory; its Release frees it.
kglLeafTessImp* kglNewLeafTess();

// Readers of the kinds whose data the mesh layer above owns; it fills them when the program
// starts. Each answers LEAFTESS_OK or LEAFTESS_FAILED; a kind without its reader is unhandled.
struct kglLeafTessReaders {
    int32_t (*triMesh)(kglLeafTessImp& tess, kglLeaf* source) = nullptr;
    int32_t (*polyMesh)(kglLeafTessImp& tess, kglLeaf* source) = nullptr;
    int32_t (*triMesh2)(kglLeafTessImp& tess, kglLeaf* source) = nullptr;
    // The surfaces meshed within the tessellator's tolerance, read as a polygon mesh placed by
    // the matrix.
    int32_t (*surfacesThroughMesh)(kglLeafTessImp& tess, kglLKLD_NurbsSurf* surfaces, const kglMatrix44& matrix) = nullptr;
};
kglLeafTessReaders& kglGetLeafTessReaders();

// Records of three vertices, for one triangle.
kglFastMesh<kglLeafTess_VertexData> kglLeafTessTriangle(const kglLeafTess_VertexData& a, const kglLeafTess_VertexData& b,
                                                        const kglLeafTess_VertexData& c);
// A list of vertex numbers, for Polygon.
kglFastMesh<uint32_t> kglLeafTessNumbers(std::initializer_list<uint32_t> numbers);
