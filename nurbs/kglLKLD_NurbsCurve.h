// The data of a NURBS curve leaf: its curve descriptions, each one NURBS curve (a curve leaf's
// entity or a trim curve in a surface's parameter plane) with two end joins, the pending point
// offsets and the kernel's caches; the loops that walking the joins gives; the "curv" record.
#pragma once

#include <cstdint>
#include <vector>

#include "core/kglBBox.h"
#include "core/kglFastMesh.h"
#include "core/kglMatrix44.h"
#include "core/kglPtrMesh.h"
#include "core/kglString.h"
#include "core/kglVector.h"
#include "nurbs/kglNCurve.h"
#include "scene/kglLeaf.h"

class kglLKLD_NurbsCurveDesc;
class kglLKLD_NurbsCurveLoops;
class kglLKLD_NurbsSurf;
class kglLKLD_NurbsSurfDesc;
class kglWorld;
struct kglLX_DisplayList;
struct kglStream;

// Bits of the flags word.
inline constexpr int32_t NURBS_DESC_PERIODIC = 1;     // curve: periodic
inline constexpr int32_t NURBS_DESC_CLOSING = 2;      // curve: closing segment along the domain border

// The link of one curve end to an end of another curve, or of the same one.
class kglLKLD_NurbsCurveJoin {
public:
    kglLKLD_NurbsCurveJoin() { Init(); }

    // The operations in the order of the operation table, which other modules rely on.
    // A free end.
    virtual void Init() {
        pCurve = nullptr;
        nEnd = -1;
        bMaster = 0;
    }
    virtual kglLKLD_NurbsCurveDesc** GetCurve() { return &pCurve; }
    virtual int32_t* GetEnd() { return &nEnd; }
    virtual int32_t* GetMaster() { return &bMaster; }

    void Set(kglLKLD_NurbsCurveDesc* curve, int32_t end, int32_t master) {
        pCurve = curve;
        nEnd = end;
        bMaster = master;
    }

    kglLKLD_NurbsCurveDesc* pCurve;  // not owned; null for a free end
    int32_t nEnd;                    // 0 the joined curve's first point, 1 its last; -1 free
    int32_t bMaster;                 // 1 on the side whose search made the link
};

// One rational NURBS curve.
class kglLKLD_NurbsCurveDesc : public kglEntity {
public:
    kglLKLD_NurbsCurveDesc();
    kglLKLD_NurbsCurveDesc(const kglLKLD_NurbsCurveDesc&) = delete;
    ~kglLKLD_NurbsCurveDesc() override;

    // The operations in the order of the operation table, after the entity's two.
    // Empties the geometry, frees both ends and drops the caches; name, selection, tag and the
    // solid-kernel tags stay.
    virtual void Clear();
    // The geometry and name of src; joins, selection, tag and solid-kernel tags are not copied.
    // 0, with this curve cleared, when an array cannot be copied.
    virtual int Copy(const kglLKLD_NurbsCurveDesc* src);
    virtual kglLKLD_NurbsCurveDesc& operator=(const kglLKLD_NurbsCurveDesc& src);
    // 0 for a curve (a surface answers 1).
    virtual int GetType() const { return 0; }
    virtual kglString* GetName() { return &strName; }
    virtual kglFastMesh<kglVector4>* GetPoints() { return &mshPoints; }
    virtual kglFastMesh<unsigned char>* GetPointFlags() { return &mshPointFlags; }
    virtual kglFastMesh<double>* GetKnots() { return &mshKnots; }
    virtual int32_t* GetOrder() { return &nOrder; }
    virtual int32_t* GetFlags() { return &nFlags; }
    virtual kglLKLD_NurbsCurveJoin* GetJoin(int i) { return &rgJoin[i]; }
    virtual kglFastMesh<int>* GetPKTags() { return &mshPKTags; }
    virtual void Dump() const;
    // 1 unless knots are present without points, the knot count is not points + order, or the
    // knots fall somewhere; each fault goes to the debug log. The argument is not used.
    virtual int IsValid(int mode) const;
    // 1 for at most one point, or every point within squared distance tol of the first.
    virtual int IsDegenerate(double tol) const;
    // Pads the points to the order, clamps the weights, sizes the marks, rebuilds knots that do
    // not fit, and passes an open curve through the numerics library's form.
    virtual void Normalize();
    // Hands the cached numerics curve to the receiver.
    virtual int ForwardCurve(class kglNCurveReceiver* receiver);

    // The point at end e (0 the first, 1 the last); the curve must have points.
    kglVector4& EndPoint(int e) { return mshPoints[e ? mshPoints.GetCount() - 1 : 0]; }
    // Drops the display list and the numerics form and marks every cache stale.
    void DropCaches();

    // The curvature comb (kglLKLD_NurbsCurveComb.cpp), for the curve at index in the leaf's
    // list, with the world's comb settings. UpdateComb samples again when bit 1 of nDrawState
    // says so and boxes the tips again when the scale changed; DrawComb updates, then draws.
    void UpdateComb(kglWorld* world, kglLeaf* leaf, int index);
    void DrawComb(kglWorld* world, kglLeaf* leaf, int index);

    kglString strName;
    int32_t bSelected = 0;
    int32_t nTag = 0;
    // Cartesian points with the weight in w; number of points + order knots.
    kglFastMesh<kglVector4> mshPoints;
    // One control-point mark per point; not kept across a save.
    kglFastMesh<unsigned char> mshPointFlags;
    kglFastMesh<double> mshKnots;
    int32_t nOrder = 0;
    int32_t nFlags = 0;
    kglLKLD_NurbsCurveJoin rgJoin[2];  // of the first and the last control point
    int32_t nDrawState = -1;           // bit 1: the curvature comb is stale
    kglLX_DisplayList* pDisplayList = nullptr;
    int32_t nTessState = -1;           // bit 0: ncCurve is stale
    // The numerics form the kernel draws, or a trim's image on its surface made with
    // dCurveTolerance.
    kglNCurve ncCurve;
    double dCurveTolerance = 0;
    kglFastMesh<unsigned int> mshCombSpans;
    kglFastMesh<kglVector4> mshCombPoints;
    kglFastMesh<kglVector4> mshCombNormals;
    kglFastMesh<double> mshCombValues;
    kglBBox bbComb;
    double dCombScale = 0;
    // Solid-kernel edge tags the curve was imported from.
    kglFastMesh<int> mshPKTags;
};

// Whoever is handed a curve's numerics form.
class kglNCurveReceiver {
public:
    virtual int Receive(kglNCurve* curve) = 0;

protected:
    ~kglNCurveReceiver() = default;
};

// The chains of joined curves of one curve list: for each loop its curve count and whether it
// closes, and its curves' positions in walking order with the direction each is walked in.
class kglLKLD_NurbsCurveLoops {
public:
    // The operations in the order of the operation table, which other modules rely on.
    // Readers bracket their use of the arrays with these; nothing needs doing.
    virtual void Init() {}
    virtual void Done() {}
    virtual kglFastMesh<unsigned int>* GetLoopSizes() { return &mshLoopSizes; }
    virtual kglFastMesh<unsigned char>* GetLoopClosed() { return &mshLoopClosed; }
    virtual kglFastMesh<unsigned int>* GetLoopCurves() { return &mshLoopCurves; }
    virtual kglFastMesh<unsigned char>* GetLoopReversed() { return &mshLoopReversed; }
    // After the table's operations.
    virtual ~kglLKLD_NurbsCurveLoops() = default;

    // Where loop k's entries begin in the curve and reversal arrays.
    uint32_t LoopStart(uint32_t k) const;

    kglFastMesh<unsigned int> mshLoopSizes;
    kglFastMesh<unsigned char> mshLoopClosed;
    kglFastMesh<unsigned int> mshLoopCurves;
    // 1 where the curve is walked from its last control point to its first.
    kglFastMesh<unsigned char> mshLoopReversed;
};

// The curves of a curve leaf, or the trim curves of a surface description.
class kglLKLD_NurbsCurve {
public:
    kglLKLD_NurbsCurve() = default;
    kglLKLD_NurbsCurve(const kglLKLD_NurbsCurve&) = delete;

    // The operations in the order of the operation table, which other modules rely on.
    // Deletes the curves and drops the caches; the offsets and edge midpoints stay.
    virtual void Clear();
    // Copies of src's curves with its pending offsets applied and its joins inside the list
    // carried over; 0, with this list cleared, when memory fails.
    virtual int Copy(const kglLKLD_NurbsCurve* src);
    virtual kglLKLD_NurbsCurve& operator=(const kglLKLD_NurbsCurve& src);
    virtual int IndexOf(const kglLKLD_NurbsCurveDesc* curve) const;
    // The chains of joined curves into loops; with boundaryOnly only the chains made of closing
    // segments are kept. 0 when memory fails or a chain runs into itself from behind.
    virtual int BuildLoops(kglLKLD_NurbsCurveLoops* loops, int boundaryOnly);
    virtual int FindJoinsDefault(double tol) { return FindJoins(tol, 1); }
    // For parameter-plane curves: joins all ends from scratch, u and v apart within tolU, tolV.
    virtual int FindJoins2D(double tolU, double tolV);
    virtual kglLKLD_NurbsCurveLoops* NewLoops() { return new kglLKLD_NurbsCurveLoops; }
    virtual void DeleteLoops(kglLKLD_NurbsCurveLoops* loops) { delete loops; }
    virtual uint32_t GetType() const;
    // The chunks up to the enclosing chunk's end; the size is not used.
    virtual int Read(kglStream* stream, uint32_t size);
    virtual int Write(kglLeaf* leaf, kglStream* stream);
    virtual kglLKLD_NurbsCurveDesc* GetDesc(int i) { return mshpCurves[uint32_t(i)]; }
    virtual kglPtrMesh<kglLKLD_NurbsCurveDesc*>* GetList() { return &mshpCurves; }
    // The list takes the curve.
    virtual int Append(kglLKLD_NurbsCurveDesc* curve) { return mshpCurves.Append(curve); }
    virtual kglLKLD_NurbsCurveDesc** GetItems() { return mshpCurves.GetItems(); }
    virtual void Reserved() {}
    // Closes the open trims of the entity (this list) along its domain rectangle [a, b] x [c, d]:
    // ends within e of the border are snapped onto it, trims along the border go, and border
    // segments join the ends (kglCloseInRectangle.cpp). The leaf makes and disposes of curves
    // and is told of each new one; without a leaf the list does both itself. Always 1.
    virtual int CloseInRectangle(kglLeaf* leaf, kglLKLD_NurbsSurf* data, kglLKLD_NurbsSurfDesc* entity,
                                 double a, double b, double c, double d, double e, int closeOuter);
    virtual void Dump() const;
    // 1 when every entry is a valid curve whose joins stay inside the list; faults go to the
    // debug log.
    virtual int IsValid(int mode) const;
    // Drops null entries, frees joins to curves outside the list and normalizes every curve.
    virtual void Repair();
    // Links curve ends that lie within tol and snaps them together; option bit 0 frees all
    // ends first.
    virtual int FindJoins(double tol, int options);
    virtual void Transform(const kglMatrix44* m);
    // After the table's operations.
    virtual ~kglLKLD_NurbsCurve();

    // Frees every join and links again the ends that lie within tol, leaving out curves whose
    // points all lie within 1e-6 of their first; the chains go into loops when given. The
    // second and third arguments are not used. 0 when the loops cannot be built.
    int BuildChains(double tol, int unused, int flags, kglLKLD_NurbsCurveLoops* loops);

    // Curve chains (kglCurveChains.cpp).
    int RemoveDegenerate();
    int SplitAtCorners(double tol, int unused, int flags, unsigned int* count);
    int MergeChains(unsigned int minRemoved, double tol);
    int IndexOfDesc(const kglLKLD_NurbsCurveDesc* curve, int from) const;

    // Frees every join that points at curve.
    void FreeJoinsTo(const kglLKLD_NurbsCurveDesc* curve);

    kglPtrMesh<kglLKLD_NurbsCurveDesc*> mshpCurves;
    // Pending control-point moves: entry i for curve i, point j for control point j (x, y, z).
    kglSafeMesh<kglFastMesh<kglVector4>> smshOffsets;
    int32_t nCacheFlags = -1;  // bit 0: bbCache is stale
    kglBBox bbCache;
    kglMatrix44 mCache;
    kglFastMesh<kglVector4> mshEdgeMids;
    int32_t* pPKBodies = nullptr;  // a counted solid-kernel body array
    kglFastMesh<int> mshPKEdges;
    kglFastMesh<kglLKLD_NurbsCurveDesc*> mshDrawDescs;
    kglFastMesh<kglLX_DisplayList*> mshDrawLists;

private:
    void FreeDrawLists();
    // One "curv" payload (kglLKLD_NurbsCurveFile.cpp).
    int ReadRecord(kglStream* stream);
    // Stored join positions (two per curve, -1 free) into links; after a dropped entry they no
    // longer fit and the ends are joined by proximity instead.
    void ResolveJoins(const std::vector<int32_t>& positions);
};

// Releases a display list through the program's display object and nulls the handle.
void kglFreeDisplayList(kglLX_DisplayList*& list);
