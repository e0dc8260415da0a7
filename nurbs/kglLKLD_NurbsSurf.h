// The data of a NURBS surface leaf: its surface descriptions, each one trimmed NURBS surface with
// its trim curves in the parameter plane, plus what travels with them: control-point offsets, the
// solid-kernel part that mirrors them and the display caches the kernel and tessellation fill.
#pragma once

#include <cstdint>

#include "core/kglBBox.h"
#include "core/kglMatrix44.h"
#include "core/kglString.h"
#include "kits/gs/IwKit.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "render/kglTexInverseMap.h"
#include "scene/kglLeaf.h"

struct kglLX_DisplayBlock;
struct kglLX_DisplayList;
struct kglStream;

// Bits of the flags word.
inline constexpr int32_t NURBS_DESC_PERIODIC_U = 1;   // surface: periodic in u
inline constexpr int32_t NURBS_DESC_PERIODIC_V = 2;   // surface: periodic in v
inline constexpr int32_t NURBS_DESC_SHRINK = 4;       // surface: shrink to its trims
inline constexpr int32_t NURBS_DESC_SPLIT = 8;        // surface: made by splitting

class kglLKLD_NurbsSurfDesc : public kglEntity {
public:
    kglLKLD_NurbsSurfDesc();
    kglLKLD_NurbsSurfDesc(const kglLKLD_NurbsSurfDesc&) = delete;
    ~kglLKLD_NurbsSurfDesc() override;

    // Empties the net, knots and trims and drops the display items; name, selection and tag stay.
    virtual void Clear();
    // This desc as a copy of source, with the x, y, z of offsets (when given) added to the first
    // points; 1, or 0 with this desc cleared.
    virtual int Copy(const kglLKLD_NurbsSurfDesc& source, const kglFastMesh<kglVector4>* offsets);
    virtual kglLKLD_NurbsSurfDesc& operator=(const kglLKLD_NurbsSurfDesc& source);
    // 1 for a surface, 0 for a curve.
    virtual int GetType() const { return 1; }
    virtual kglString* GetName() { return &strName; }
    virtual kglFastMesh<kglVector4>* GetPoints() { return &mshPoints; }
    virtual kglFastMesh<unsigned char>* GetPointFlags() { return &mshPointFlags; }
    virtual kglFastMesh<double>* GetKnotsU() { return &mshKnotsU; }
    virtual kglFastMesh<double>* GetKnotsV() { return &mshKnotsV; }
    virtual int32_t* GetOrderU() { return &nOrderU; }
    virtual int32_t* GetOrderV() { return &nOrderV; }
    virtual uint32_t* GetCountU() { return &nPointsU; }
    virtual uint32_t* GetCountV() { return &nPointsV; }
    virtual int32_t* GetFlags() { return &nFlags; }
    virtual kglLKLD_NurbsCurve* GetTrims() { return &lkldTrims; }
    virtual void Dump() const;
    // Trim loops and surface-entity geometry (kglNurbsTrimLoops.cpp).
    // One new surface per outer trim loop with its holes, appended to list (which takes them),
    // each net moved by the offsets when given; an untrimmed copy when no loop closes along the
    // border segments. 0 when a step fails; what was appended stays.
    virtual int Split(kglPtrMesh<kglLKLD_NurbsSurfDesc*>* list);
    // Empties a surface that fails IsValid(0), clamps the weights to [0.01, 10], sizes the point
    // flags to the points and repairs the trims.
    virtual void Repair();
    virtual int UpdateTrimCurves(double tolerance);
    virtual int SplitWithOffsets(kglPtrMesh<kglLKLD_NurbsSurfDesc*>* list,
                                 kglFastMesh<kglVector4>* offsets);
    // 1 for arrays that agree with the counts and orders, rising knots with a range of at least
    // 1e-6, and valid trims; every fault goes to the debug log, nothing changes.
    virtual int IsValid(int mode) const;
    // Cuts the surface down to its trims' box grown by a tenth, when asked to by its flags.
    virtual int ShrinkToTrims();
    virtual kglLX_DisplayList* GetShadedList() { return pShadedList; }
    virtual kglLX_DisplayList* GetWireList() { return pWireList; }

    // Deletes the two display lists and the analysis texture and marks everything stale.
    void FreeDisplayItems();

    kglString strName;
    int32_t bSelected = 0;
    // Free for the kernel; neither copied nor stored.
    int32_t nTag = 0;
    // nPointsU x nPointsV points, u index fastest, Cartesian with the weight in w.
    kglFastMesh<kglVector4> mshPoints;
    // Editing marks of the kernel, one per point; not stored.
    kglFastMesh<unsigned char> mshPointFlags;
    kglFastMesh<double> mshKnotsU;
    kglFastMesh<double> mshKnotsV;
    int32_t nOrderU = 0;
    int32_t nOrderV = 0;
    uint32_t nPointsU = 0;
    uint32_t nPointsV = 0;
    int32_t nFlags = 0;
    // Trim curves in the parameter plane: x is u, y is v.
    kglLKLD_NurbsCurve lkldTrims;
    // Stale bits: 0 and 1 the display lists, 2 the analysis texture; -1 all.
    int32_t nDrawState = -1;
    kglLX_DisplayList* pShadedList = nullptr;
    kglLX_DisplayList* pWireList = nullptr;
    void* pAnalysisTexture = nullptr;
};

// A solid-kernel entity array: one heap block of int32, the count n then n tags.
// Copies of the given entities; null when none could be copied.
int32_t* kglCopyPKEntities(int count, const int32_t* tags);
// Deletes the entities and frees the array; a null array or a count of 0 is left alone.
void kglFreePKEntities(int32_t* array);

// Makes the program's solid-kernel partition current for the scope's life and the one that
// was current before again at its end.
class kglProgramPartition {
public:
    kglProgramPartition();
    ~kglProgramPartition();
    kglProgramPartition(const kglProgramPartition&) = delete;
    kglProgramPartition& operator=(const kglProgramPartition&) = delete;

private:
    int previous = 0;
};

// Deletes every non-null element of a kit pointer array; the array itself stays its owner's.
template <class Array>
void kglDeleteIwTAItems(Array& items) {
    for (unsigned i = 0; i < items.GetSize(); i++) {
        delete items[i];
        items[i] = nullptr;
    }
}

// The effective control points of curve or surface `index`, handed out by a kernel: pPoints
// points at the list holding them once the kernel has answered.
struct kglOffsetPoints {
    explicit kglOffsetPoints(int32_t i) : index(i) {}
    int32_t index;
    kglFastMesh<kglVector4> points;
    kglFastMesh<kglVector4>* pPoints = nullptr;
};

class kglLKLD_NurbsSurf {
public:
    kglLKLD_NurbsSurf();
    kglLKLD_NurbsSurf(const kglLKLD_NurbsSurf&) = delete;
    virtual ~kglLKLD_NurbsSurf();

    // Empties the surfaces, frees the part, the kit B-rep and every display item; offsets,
    // box, frame, point caches and face surfaces stay.
    virtual void Clear();
    // Copies the surfaces with the source's offsets baked into their points; 1, or 0 cleared.
    virtual int Copy(const kglLKLD_NurbsSurf& source);
    virtual kglLKLD_NurbsSurf& operator=(const kglLKLD_NurbsSurf& source);
    // Entities are numbered surface by surface, each followed by its trim curves. A surface
    // goes to *surface, a trim curve to *trim only; null past the end.
    virtual kglEntity* GetEntity(int index, kglLKLD_NurbsSurfDesc** surface,
                                 kglLKLD_NurbsCurveDesc** trim);
    // The running index of a surface or trim curve (its address), -1 when absent; *surface is
    // the surface or the trim's owner, *trim the trim curve or null.
    virtual int GetEntityIndex(const void* entity, kglLKLD_NurbsSurfDesc** surface = nullptr,
                               kglLKLD_NurbsCurveDesc** trim = nullptr);
    virtual int IndexOf(const kglLKLD_NurbsSurfDesc* desc) const;
    virtual uint32_t GetType() const;
    // The "surf" record inside the kernel's chunk; the leaf's world gives the unit settings.
    virtual int Read(kglLeaf* leaf, kglStream* stream, uint32_t size);
    virtual int Write(kglLeaf* leaf, kglStream* stream);
    virtual kglPtrMesh<kglLKLD_NurbsSurfDesc*>* GetList() { return &mshpSurfs; }
    virtual kglFastMesh<kglLX_DisplayList*>* GetFaceShadedLists() { return &mshFaceShadedLists; }
    virtual kglFastMesh<kglLX_DisplayList*>* GetFaceWireLists() { return &mshFaceWireLists; }
    virtual void Dump() const;
    // Empties the list, then splits every surface into it in order; 0 as soon as one fails.
    virtual int Split(kglPtrMesh<kglLKLD_NurbsSurfDesc*>* list);
    // Repairs every surface and drops the null entries.
    virtual void Repair();
    // Drops the null entries with the offsets at their places; the part, whose faces name
    // surfaces by position, goes with them when there was one.
    void DropEmptySurfaces();
    // The list becomes the surfaces of the data (every entry that is there); 0 when it cannot
    // hold them.
    int CollectSurfaces(kglFastMesh<kglLKLD_NurbsSurfDesc*>& list) const;
    // As Split, for the valid surfaces only, each with its offsets moving its pieces' nets.
    virtual int SplitWithOffsets(kglPtrMesh<kglLKLD_NurbsSurfDesc*>* list);
    virtual int IsValid(int mode) const;

    // Deletes the shaded, wire and edge display blocks.
    void FreeDisplayBlocks();
    // Deletes the sheet bodies the per-face lists were faceted from and empties their list.
    void FreePKSheets();

    kglPtrMesh<kglLKLD_NurbsSurfDesc*> mshpSurfs;
    // Entry i displaces the control points of surface i (x, y, z added, w ignored); may be
    // shorter than the surfaces and than each surface's points.
    kglSafeMesh<kglFastMesh<kglVector4>> smshOffsets;
    int32_t nCacheFlags = -1;
    kglBBox bbCache;
    kglMatrix44 mCache;
    void* pTexture = nullptr;
    // How the leaf texture lies on the surfaces, as the current renderer last described it.
    kglTexInverseMap texInverseMap;
    IwObject* pIwBrep = nullptr;  // the kit B-rep of the surfaces, owned
    kglFastMesh<kglVector4> mshVertexPoints;
    kglFastMesh<kglVector4> mshEdgePoints;
    // The solid-kernel bodies that mirror the surfaces, or null.
    int32_t* pPKBodies = nullptr;
    kglFastMesh<int> mshPKFaces;
    kglFastMesh<kglLKLD_NurbsSurfDesc*> mshFaceDescs;
    kglFastMesh<kglLX_DisplayList*> mshFaceShadedLists;
    kglFastMesh<kglLX_DisplayList*> mshFaceWireLists;
    kglFastMesh<int> mshPKEdges;
    kglFastMesh<kglLX_DisplayList*> mshEdgeLists;
    kglLX_DisplayBlock* pShadedBlock = nullptr;
    kglLX_DisplayBlock* pWireBlock = nullptr;
    kglLX_DisplayBlock* pEdgeBlock = nullptr;
    // The solid-kernel sheet bodies, owned, whose faces and edges mshPKFaces and mshPKEdges name;
    // they live as long as the lists made from them.
    kglFastMesh<int> mshPKSheets;

private:
    void FreeDisplayLists();
    // Parts of the "surf" record (kglLKLD_NurbsSurfFile.cpp).
    int ReadSurfaces(kglStream* stream);
    int ReadBrepChunk(kglLeaf* leaf, kglStream* stream);
};

// Gives the faces and edges of received bodies their feature ids; the solid-kernel bridge, which
// lies above this library, installs it when it starts. Without it the ids are left as received.
using kglRealizeBodiesProc = int (*)(int* bodies, unsigned count, kglLeaf* leaf);
void kglSetRealizeBodiesProc(kglRealizeBodiesProc proc);
// Gives the bodies the leaf's feature ids through the installed step; 0 without one.
int kglRealizeBodies(int* bodies, unsigned count, kglLeaf* leaf);
