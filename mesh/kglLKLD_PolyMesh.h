// The polygon mesh: faces of any size in the winged-edge records, with its selection counts,
// cached box and centre, display blocks and texture, and the drawing hooks tools set. The
// polygon-mesh leaf kind embeds one; every polygon-mesh tool works on it.
#pragma once

#include <cstdint>

#include "KGL_Lorix/kglLorixTypes.h"
#include "core/kglBBox.h"
#include "mesh/kglLKLD_PM_Records.h"
#include "render/kglTexInverseMap.h"

struct kglStream;
class kglLKLD_TriMesh;
class kglLKLD_NurbsSurf;
class kglTess_Executive;
class IwPolyBrep;

// Bits of the mesh's nDirty word.
enum : uint32_t {
    PM_MESH_DIRTY_BBOX = 0x2,
    // The renderer's texture is to be asked for again. A bit of its own: a box query must not
    // take the texture's turn, nor a texture rebuild leave the box stale.
    PM_MESH_DIRTY_TEXTURE = 0x4,
    PM_MESH_DIRTY_CENTER = 0x8,
    PM_MESH_DIRTY_FACE_BLOCK = 0x10,
    PM_MESH_DIRTY_EDGE_BLOCK = 0x80,
    PM_MESH_DIRTY_GEOMETRY = 0x9a,  // what InvalidateAll sets
};

// Bits of the mesh's nFlags word.
enum : uint32_t {
    PM_MESH_FLAT = 0x1,         // every corner of a face takes the face normal
    PM_MESH_RECLASSIFY = 0x2,   // point edits classify the smoothness of the edges again
};

// Nonzero when the hook has drawn the faces itself.
using kglPMDrawFacesHook = int (*)(void* data, int drawMode);
// Nonzero when the edge (in the face pass: the face) is not to be drawn.
using kglPMDrawEdgeHook = int (*)(void* data, int drawMode, void* record);

// What a move of some vertices puts out of date beside their own normals: the faces around them
// and the corners of those faces that stay, whose normals sum the faces'. Listed once when a drag
// begins, marked at every step.
struct kglPMMoveSpread {
    kglFastMesh<kglLKLD_PM_WFace*> faces;
    kglFastMesh<kglLKLD_PM_WVert*> verts;
};

class kglLKLD_PolyMesh {
public:
    kglLKLD_PolyMesh() = default;
    kglLKLD_PolyMesh(const kglLKLD_PolyMesh&) = delete;
    kglLKLD_PolyMesh& operator=(const kglLKLD_PolyMesh&) = delete;

    virtual uint32_t GetTypeCode();
    // Rebuilds an empty mesh from the "pmsh" chunk found before the stream's read limit; 0 with
    // the mesh cleared on a failed read or a bad index.
    virtual int Read(kglStream* stream);
    virtual int Write(kglStream* stream);
    virtual double* GetSmoothAnglePtr() { return &dSmoothAngle; }
    virtual int* GetTexCoordsFlagPtr() { return &bTexCoords; }
    virtual void Clear();
    // A copy of the source, its vertices moved by the matrix when one is given; 0 with this mesh
    // cleared when a record cannot be made.
    virtual int Copy(kglLKLD_PolyMesh* source, const kglMatrix44* matrix);
    // Adds the source's records: taken over (the source left empty) with move, else copied.
    // Welding the seam is not available yet: a merge that asks for it answers 0 and changes nothing.
    virtual int Merge(kglLKLD_PolyMesh* source, int weld, int move, const kglMatrix44* matrix);
    virtual uint32_t GetFlags(int dirty) { return dirty ? nDirty : nFlags; }
    virtual void SetFlags(uint32_t bits, int dirty) { (dirty ? nDirty : nFlags) |= bits; }
    virtual void ResetFlags(int dirty) { (dirty ? nDirty = PM_DIRTY_ALL : nFlags = 0); }
    virtual void ClearFlags(uint32_t bits, int dirty) { (dirty ? nDirty : nFlags) &= ~bits; }
    virtual uint32_t TestFlags(uint32_t bits, int dirty) { return (dirty ? nDirty : nFlags) & bits; }
    virtual void ToggleFlags(uint32_t bits, int dirty) { (dirty ? nDirty : nFlags) ^= bits; }
    virtual kglLKLD_PM_WEdge* GetFirstEdge() { return pEdges; }
    virtual kglLKLD_PM_WFace* GetFirstFace() { return pFaces; }
    virtual kglLKLD_PM_WVert* GetFirstVert() { return pVerts; }
    virtual uint32_t GetVertexCount() { return nVertices; }
    virtual uint32_t GetEdgeCount() { return nEdges; }
    virtual uint32_t GetFaceCount() { return nFaces; }
    virtual uint32_t GetSelVertCount() { return nSelVert; }
    virtual uint32_t GetSelFaceCount() { return nSelFace; }
    virtual uint32_t GetSelEdgeCount() { return nSelEdge; }
    virtual void SelectVert(kglLKLD_PM_WVert* v) { Select(v, nSelVert, true); }
    virtual void DeselectVert(kglLKLD_PM_WVert* v) { Select(v, nSelVert, false); }
    virtual void SelectFace(kglLKLD_PM_WFace* f) { Select(f, nSelFace, true); }
    virtual void DeselectFace(kglLKLD_PM_WFace* f) { Select(f, nSelFace, false); }
    virtual void SelectEdge(kglLKLD_PM_WEdge* e) { Select(e, nSelEdge, true); }
    virtual void DeselectEdge(kglLKLD_PM_WEdge* e) { Select(e, nSelEdge, false); }

    // Collection queries, in ring order; 0 when the array cannot be sized.
    virtual int GetVertPosPtrs(kglFastMesh<double*>* out);
    virtual int GetVertPositions(kglFastMesh<kglVector4>* out, int setW);
    virtual int GetAllVerts(kglFastMesh<kglLKLD_PM_WVert*>* out);
    virtual int GetSelectedVerts(kglFastMesh<kglLKLD_PM_WVert*>* out);
    virtual int GetBorderVerts(kglFastMesh<kglLKLD_PM_WVert*>* out);
    virtual int GetSelectedBorderVerts(kglFastMesh<kglLKLD_PM_WVert*>* out);
    virtual int GetVertsOfSelectedFaces(kglFastMesh<kglLKLD_PM_WVert*>* out);
    virtual int GetAllEdges(kglFastMesh<kglLKLD_PM_WEdge*>* out);
    virtual int GetSelectedEdges(kglFastMesh<kglLKLD_PM_WEdge*>* out);
    virtual int GetSelectionBorderEdges(kglFastMesh<kglLKLD_PM_WEdge*>* out, int withBorder);
    virtual int GetBorderEdges(kglFastMesh<kglLKLD_PM_WEdge*>* out);
    virtual int GetEdgesOfVerts(kglFastMesh<kglLKLD_PM_WVert*>* verts, kglFastMesh<kglLKLD_PM_WEdge*>* out);
    virtual int GetEdgesOfFaces(kglFastMesh<kglLKLD_PM_WFace*>* faces, kglFastMesh<kglLKLD_PM_WEdge*>* out);
    virtual int GetAllFaces(kglFastMesh<kglLKLD_PM_WFace*>* out);
    virtual int GetSelectedFaces(kglFastMesh<kglLKLD_PM_WFace*>* out);
    virtual int GetSelectedVertPosPtrs(kglFastMesh<double*>* out);
    virtual int GetSelectedEdgeVertPosPtrs(kglFastMesh<double*>* out);
    virtual int GetSelectedFaceVertPosPtrs(kglFastMesh<double*>* out);

    // The box of the vertices under the matrix (null: identity), computed again only when the
    // box is out of date or the matrix differs from the last one.
    virtual kglBBox* GetBBox(const kglMatrix44* matrix);
    virtual kglVector4* GetCenter(kglVector4* out);
    virtual void InvalidateAll();
    virtual void MarkBorders();
    // Tags start, start + 1, ... (or start throughout when step is 0); the ring's first record.
    virtual kglLKLD_PM_WVert* NumberVerts(uintptr_t start, int step);
    virtual kglLKLD_PM_WEdge* NumberEdges(uintptr_t start, int step);
    virtual kglLKLD_PM_WFace* NumberFaces(uintptr_t start, int step);
    // Reports to the debug log; 1 when nothing was wrong. With repair the counts are corrected.
    virtual int CheckConsistency(int repair);
    virtual int CheckFaces();
    virtual void Dump();
    // The distance under which vertices count as coincident, from the shortest edge.
    virtual int GetWeldTolerance(double* out);
    virtual int OrientFaces();
    virtual int FlipAll();
    virtual int FlipSelectedFaces();

    // Topology editing: Euler-style steps that keep the winged-edge links whole. Each answers
    // 1, or 0 with the mesh unchanged when a precondition fails.
    virtual int MergeEdges(kglLKLD_PM_WEdge* e1, kglLKLD_PM_WEdge* e2, kglLKLD_PM_WVert* vert);
    // Removes the edge and merges the face into the one across it; the marks (indexed by the
    // records' uTag) get a 1 for every edge and vertex deleted. Border edges are refused.
    virtual int DeleteEdgeMergeFaces(kglLKLD_PM_WEdge* edge, kglLKLD_PM_WFace* face, int allowOpen,
                                     kglFastMesh<unsigned char>* edgeMarks, kglFastMesh<unsigned char>* vertMarks);
    virtual int DissolveVert(kglLKLD_PM_WEdge* edge, kglLKLD_PM_WVert* vert);
    // Kept in the table for the plug-ins that call by position; does nothing.
    virtual int ReservedTopologyOp() { return 0; }
    // Splits the face by a new edge from a to b; the part on the edge's left becomes the new face.
    // With precheck an existing edge from a to b is answered through edge (result 0).
    virtual int MakeEdgeFace(kglLKLD_PM_WVert* a, kglLKLD_PM_WVert* b, kglLKLD_PM_WFace* face,
                             kglLKLD_PM_WEdge** edge, kglLKLD_PM_WFace** newFace, int precheck);
    // A dangling edge inside the face from the vertex to a new vertex at the point.
    virtual int MakeEdgeVert(kglLKLD_PM_WFace* face, kglLKLD_PM_WVert* vert, const kglVector4& point,
                             kglLKLD_PM_WEdge** edge, kglLKLD_PM_WVert** newVert);
    virtual int MakeVertFace(const kglVector4& point, kglLKLD_PM_WVert** vert, kglLKLD_PM_WFace** face);
    // The edge keeps its tail and ends at a new vertex at the point; the new edge runs on to the
    // old head.
    virtual int SplitEdge(kglLKLD_PM_WEdge* edge, const kglVector4& point, kglLKLD_PM_WEdge** newEdge,
                          kglLKLD_PM_WVert** newVert);
    // Lifts the selected faces by the distance (plus up to variation at random) along the
    // direction, or each vertex's normal without one: as one region while *together holds (it
    // is cleared when a vertex is a corner), else each face on its own; moveOnly just moves them.
    virtual int ExtrudeFaces(double distance, const kglVector4* direction, int* together, int ignored,
                             double variation, int moveOnly);
    // Closes the hole whose border holds the edge with one new, selected face.
    virtual int FillHole(kglLKLD_PM_WEdge* edge);

    // Welding, vertex splitting, orientation and face operations. A null list means the
    // selection (for SplitVerts every vertex, for WeldVerts the border vertices).
    virtual int SplitVerts(int byBorder, int bySelection, kglFastMesh<kglLKLD_PM_WVert*>* verts);
    // Welds the border vertices (of the list) lying within the tolerance of the first of their
    // run by rebuilding the mesh from its polygons: every record is new afterwards, selection and
    // creases gone. The flag has no effect.
    virtual int WeldVerts(double tolerance, int flag, kglFastMesh<kglLKLD_PM_WVert*>* verts);
    virtual int MoveFaces(kglLKLD_PolyMesh* target, kglFastMesh<kglLKLD_PM_WFace*>* faces);
    // The collector, when given, receives every edge that becomes a border edge.
    virtual int DeleteFaces(kglFastMesh<kglLKLD_PM_WFace*>* faces, kglFastMesh<kglLKLD_PM_WEdge*>* collector);
    // Shrinks each face to its centre, deletes it and welds its corners, one face at a time
    // while more than one face is left.
    virtual int CollapseFaces(kglFastMesh<kglLKLD_PM_WFace*>* faces);
    // 0 halves each face, 1 triangulates, 2 cuts the corners off, 3 makes quads round the centre.
    virtual int SplitFaces(int type, kglFastMesh<kglLKLD_PM_WFace*>* faces);
    virtual int UnifyOrientation();
    // Inward offsets of the selected faces' vertices: unit ones into out (one per vertex of the
    // selected faces), or without out the vertices are moved by the distance.
    virtual int GetInsetOffsets(double distance, kglFastMesh<kglVector4>* out);

    // Edge and smoothing operations; a null list means the selected records.
    virtual int RelaxVerts(double factor, int keepBorder, kglFastMesh<kglLKLD_PM_WVert*>* verts);
    virtual int MergeFlatFaces(double angle, kglFastMesh<kglLKLD_PM_WEdge*>* edges);
    virtual int SplitEdgesAtMidpoint(double jitter, kglFastMesh<kglLKLD_PM_WEdge*>* edges);
    virtual int ClassifyEdgesByAngle(double angle, kglFastMesh<kglLKLD_PM_WEdge*>* edges);
    virtual int TurnEdges(kglFastMesh<kglLKLD_PM_WEdge*>* edges);
    // Splits border edges where another border vertex lies on them, then welds within distance.
    virtual int ZipBorders(double distance, double degrees, int flag, kglFastMesh<kglLKLD_PM_WEdge*>* edges);

    virtual ~kglLKLD_PolyMesh();

    // Building from indexed data. Each clears the mesh first and answers 1, also for an empty
    // result (fewer than 3 points, no polygon); 0 with the mesh empty when an index lies past
    // the points, the sizes ask for more indices than there are, a point is not finite, or
    // memory runs out. The points are moved by the matrix in place; texture coordinates count
    // only when there is one per point. A corner that repeats a vertex of its polygon gets a
    // copy of the vertex (its index rewritten); a polygon that would be a third face on an edge,
    // or walk an edge the same way as its first face, is built on copies of its own.
    virtual int BuildFromPolygons(kglFastMesh<kglVector4>* points, kglFastMesh<unsigned int>* indices,
                                  kglFastMesh<unsigned int>* sizes, kglFastMesh<kglVector2>* tex,
                                  const kglMatrix44* matrix);
    // Every three indices one triangle; the triangles that cannot join an edge gather on copies
    // of their vertices shared with later such triangles.
    virtual int BuildFromTriangles(kglFastMesh<kglVector4>* points, kglFastMesh<unsigned int>* indices,
                                   kglFastMesh<kglVector2>* tex, const kglMatrix44* matrix);
    // One face per triangle of the triangle-mesh data, the selection kept, no edge smooth.
    virtual int BuildFromTriMesh(kglLKLD_TriMesh* tri, const kglMatrix44* matrix);
    // The triangles of a display list as the display object reads them back (0 without one).
    virtual int BuildFromDisplayList(kglLX_DisplayList* list, const kglMatrix44* matrix);
    // The polygons of the kit's polygon B-rep; 0 for none.
    virtual int BuildFromPolyBrep(IwPolyBrep* brep);
    // Makes the two edges each other's wing at their common vertex on the face's side (null:
    // the side missing a face); the common vertex, null when they share none.
    kglLKLD_PM_WVert* LinkWings(kglLKLD_PM_WEdge* e1, kglLKLD_PM_WEdge* e2, kglLKLD_PM_WFace* face);
    // Edges with two faces smooth; the others border edges with sharp border vertices.
    void MarkBuiltEdges();
    // The spread of a move of the listed vertices; 0 when a list cannot be grown.
    int GetMoveSpread(kglFastMesh<kglLKLD_PM_WVert*>& moved, kglPMMoveSpread& out);
    // Marks the normals and centres of the spread out of date.
    void MarkMoved(const kglPMMoveSpread& spread);

    // Building from NURBS surfaces: each surface its own piece, nothing welded between them.
    // The control nets as quad meshes (nets of 3 points or fewer skipped, closed directions
    // closed); 0 with the mesh empty when memory runs out.
    virtual int BuildFromControlNets(kglLKLD_NurbsSurf* surf, const kglMatrix44* matrix);
    // Each trimmed surface tessellated by the NURBS record, steps segments per span of its net
    // and trimSteps per marked trim curve, with the texture coordinates of the surface's
    // projection; added to what the mesh holds. Surfaces that cannot be tessellated are left
    // out. 0 for no surface data or when memory runs out.
    virtual int BuildFromNurbsTess(kglLKLD_NurbsSurf* surf, uint32_t steps, uint32_t trimSteps,
                                   const kglMatrix44* matrix);
    // Each trimmed surface meshed by the numerics library within the (positive) tolerance, its
    // vertices given the parameters scaled to [0, 1] as texture coordinates; surfaces that
    // cannot be meshed are left out. 0 for no surfaces.
    virtual int BuildFromNurbsMesher(kglLKLD_NurbsSurf* surf, double tol, const kglMatrix44* matrix);
    // Each surface at a step count: an untrimmed one as a grid of quads, steps per span of its
    // knots in each direction, a trimmed one through BuildFromNurbsTess (steps, trimSteps); added
    // to what the mesh holds. 0 for no surface data or when memory runs out.
    int BuildFromSurfaceCounts(kglLKLD_NurbsSurf* surf, uint32_t steps, uint32_t trimSteps, const kglMatrix44* matrix);

    // Measures on the triangles of a scratch copy cut by the display's tessellator (the mesh
    // itself is not cut); faces that could not be cut count nothing. For the volume the copy is
    // welded within 0.001 and oriented alike first; the result has no sign.
    virtual double GetArea();
    virtual double GetVolume();
    // Texture coordinates of the vertices of faces with 3 or 4 corners by the projection.
    virtual void AssignTexCoords(const kglRend_TexMapInfo& space);
    // The target becomes this mesh reduced by the ratio (fraction of triangles removed) through
    // the kit's decimation, by quadric or by measured error; below a ratio of 0.001 a plain copy.
    // 0 only for a null target; a failed kit step leaves the target a valid copy.
    virtual int Decimate(double ratio, int, int, int, int, int, int, int quadric, kglLKLD_PolyMesh* target);
    // Catmull-Clark subdivision, levels passes, edge weights (0 smooth to 1 sharp) pulling edge
    // and vertex points toward the cage. With borders the border faces, edges and vertices are
    // subdivided too (fixBorder: border vertices stay), else the border ring of faces is dropped
    // each pass. Every record is new afterwards and no face is selected; 0 when a walk round an
    // interior vertex breaks or memory runs out, the mesh as the last completed pass left it.
    virtual int Subdivide(int levels, int borders, int fixBorder, int ignored);
    // Subdivides the selected faces alone, their boundary fixed, and stitches them back.
    virtual int SubdivideSelected(int levels, int ignored);
    // The faces as kit polygons (moved by the matrix), sewn; ok becomes 1 when no side is left
    // unmatched. The caller deletes the result; null when the B-rep cannot be made.
    virtual IwPolyBrep* ToIwPolyBrep(int* ok, double tolerance, const kglMatrix44* matrix);
    // The polygons of a run of the prepared executive, every polygon on points of its own and
    // the surface parameters as texture coordinates; a nonzero mode asks the executive for its
    // output type 1 instead of 0. 0 with the mesh empty when the run or the build fails.
    virtual int BuildFromTessellation(kglTess_Executive* tessellator, int mode, const kglMatrix44* matrix);

    // Ring bookkeeping for the building and editing operations.
    void AddEdge(kglLKLD_PM_WEdge* e);
    void AddFace(kglLKLD_PM_WFace* f);
    void AddVert(kglLKLD_PM_WVert* v);
    void DeleteEdge(kglLKLD_PM_WEdge* e);
    void DeleteFace(kglLKLD_PM_WFace* f);
    void DeleteVert(kglLKLD_PM_WVert* v);

    kglLKLD_PM_WEdge* pEdges = nullptr;
    kglLKLD_PM_WFace* pFaces = nullptr;
    kglLKLD_PM_WVert* pVerts = nullptr;
    uint32_t nEdges = 0, nVertices = 0, nFaces = 0;
    uint32_t nSelVert = 0, nSelFace = 0, nSelEdge = 0;
    int bTexCoords = 0;
    int nSelMode = 0;  // 0 vertices, 1 edges, 2 faces: what the editing tools select
    kglLX_DisplayBlock* pFaceBlock = nullptr;
    kglLX_DisplayBlock* pEdgeBlock = nullptr;
    uint32_t nDirty = PM_DIRTY_ALL;
    uint32_t nFlags = 0;
    kglLX_Texture pTexture = nullptr;
    kglTexInverseMap texMap;
    kglPMDrawFacesHook pfnDrawFaces = nullptr;
    kglPMDrawEdgeHook pfnDrawEdge = nullptr;
    void* pHookData = nullptr;
    kglBBox bbox;
    kglMatrix44 matBBox;
    double vCenter[4] = {0, 0, 0, 1};
    double dSmoothAngle = -1.0;
    // No other mesh of the run has had this number: a tool that keeps records of its mesh tells
    // it from a new mesh at the same address (after an undo or a load) by it.
    const uint64_t nSerial = NextSerial();

private:
    static uint64_t NextSerial();
    // Counts a record once however often it is selected.
    template <class T>
    static void Select(T* record, uint32_t& count, bool on)
    {
        if (!record || bool(record->nFlags & PM_SELECTED) == on)
            return;
        record->nFlags ^= PM_SELECTED;
        on ? ++count : --count;
    }
    void DeleteRecords();
    void FreeDisplay();
    void TakeOver(kglLKLD_PolyMesh& scratch);
    // Clones the source's records onto this mesh's rings and remaps the copied edges.
    bool CloneRecords(kglLKLD_PolyMesh* source, const kglMatrix44* matrix);
    int ReadRecords(kglStream* stream);
};

// One face on the stack of the orientation flood fill: the walk round it goes on from pEdge,
// nIndex of its sides done.
struct kglLKLD_PM_FaceScanNode {
    kglLKLD_PM_WFace* pFace;
    kglLKLD_PM_WEdge* pEdge;
    uint32_t nIndex;
};

// The process-wide tolerance of the weld comparison, set by the weld before it sorts.
extern double kglPMWeldTolerance;
// The sort order of vertices for welding: the sign of the largest coordinate difference, with
// differences within kglPMWeldTolerance counting as 0.
int kglPMCompareVerts(const kglLKLD_PM_WVert* a, const kglLKLD_PM_WVert* b);
