// The winged-edge records of the polygon mesh: vertices, edges and faces on the mesh's three
// rings, and the links that form each vertex's and each face's ring of incident edges.
//
// Walking a face in direction 0 passes an edge that has the face on its left from tail to head
// and goes on with pHeadLeftWing; an edge that has it on its right is passed from head to tail
// and the walk goes on with pTailRightWing. Direction 1 is the reverse walk. A record in no ring
// points to itself in both ring fields. uTag is scratch for the operation that set it (an index
// while numbering, the address of a copy while copying), so it is pointer-sized.
#pragma once

#include <cstdint>

#include "core/kglFastMesh.h"
#include "core/kglVector.h"

class kglLKLD_PM_WEdge;
class kglLKLD_PM_WVert;
class kglLKLD_PM_WFace;

// Flag bits of the records' nFlags words.
enum : uint32_t {
    PM_SELECTED = 0x1,
    PM_EDGE_SMOOTH = 0x2,    // vertex normals are shared across the edge
    PM_EDGE_BORDER = 0x4,    // fewer than two faces
    PM_VERT_SHARP = 0x2,     // some incident edge is not smooth: one normal per face corner
    PM_VERT_BORDER = 0x4,
    PM_VERT_REVERSED = 0x8,  // the vertex normal is negated
    PM_FACE_REVERSED = 0x2,  // the face normal is negated
};

// Bits of the records' nDirty words: set means the cached value must be recomputed.
enum : uint32_t {
    PM_DIRTY_NORMAL = 0x1,
    PM_DIRTY_CENTER = 0x8,
    PM_DIRTY_FACE_VERTS = 0x40,  // the face's cached triangle stream (mshVerts)
    PM_DIRTY_FACE_ALL = PM_DIRTY_NORMAL | PM_DIRTY_CENTER | PM_DIRTY_FACE_VERTS,
    PM_DIRTY_ALL = 0xFFFFFFFF,
};

class kglLKLD_PM_WLink {
public:
    explicit kglLKLD_PM_WLink(kglLKLD_PM_WEdge* edge) : pNext(this), pPrev(this), pEdge(edge) {}
    virtual ~kglLKLD_PM_WLink() = default;

    virtual kglLKLD_PM_WLink* GetNext() { return pNext; }
    virtual kglLKLD_PM_WLink* GetPrev() { return pPrev; }
    virtual kglLKLD_PM_WEdge** GetEdgePtr() { return &pEdge; }
    // A new link on the copy of this link's edge (the edge's uTag); 0 with a null out when the
    // link has no edge or no memory is left.
    virtual int CloneForCopy(kglLKLD_PM_WLink** out);

    kglLKLD_PM_WLink* pNext;
    kglLKLD_PM_WLink* pPrev;
    kglLKLD_PM_WEdge* pEdge;
};

class kglLKLD_PM_WEdge {
public:
    kglLKLD_PM_WEdge() = default;
    kglLKLD_PM_WEdge(const kglLKLD_PM_WEdge&) = delete;
    kglLKLD_PM_WEdge& operator=(const kglLKLD_PM_WEdge&) = delete;
    virtual ~kglLKLD_PM_WEdge() = default;

    // Copies wings, faces, ends, flags and weight (still the source's neighbours: the mesh copy
    // remaps them) and leaves this edge in src's uTag.
    virtual int CopyFrom(kglLKLD_PM_WEdge* src);
    virtual int Clone(kglLKLD_PM_WEdge** out);
    virtual kglLKLD_PM_WEdge* GetNext() { return pNext; }
    virtual kglLKLD_PM_WEdge* GetPrev() { return pPrev; }
    virtual double* GetWeightPtr() { return &dWeight; }
    virtual uintptr_t* GetTagPtr() { return &uTag; }
    virtual kglLKLD_PM_WFace* GetLeftFace() { return pLeftFace; }
    virtual kglLKLD_PM_WFace* GetRightFace() { return pRightFace; }
    virtual kglLKLD_PM_WVert* GetHeadVert() { return pHeadVert; }
    virtual kglLKLD_PM_WVert* GetTailVert() { return pTailVert; }
    virtual uint32_t GetFlags() { return nFlags; }
    virtual void SetFlags(uint32_t bits) { nFlags |= bits; }
    virtual void ClearFlags(uint32_t bits) { nFlags &= ~bits; }
    virtual int TestFlags(uint32_t bits) { return (nFlags & bits) ? 1 : 0; }
    virtual void ToggleFlags(uint32_t bits) { nFlags ^= bits; }
    virtual kglLKLD_PM_WFace* OtherFace(kglLKLD_PM_WFace* face) { return face == pLeftFace ? pRightFace : pLeftFace; }
    virtual kglLKLD_PM_WVert* OtherVert(kglLKLD_PM_WVert* vert) { return vert == pHeadVert ? pTailVert : pHeadVert; }
    virtual kglLKLD_PM_WVert* CommonVert(kglLKLD_PM_WEdge* edge);
    virtual kglLKLD_PM_WFace* CommonFace(kglLKLD_PM_WEdge* edge);
    virtual void SwapSides();
    virtual void SwapEnds();
    // The same geometry described in the opposite direction.
    virtual void Reverse();
    virtual int ClearWingsAt(kglLKLD_PM_WVert* vert);
    // Smooth when both faces meet at less than the angle (radians; negative: every interior
    // edge); a sharp edge makes both its ends sharp. A border edge is never smooth.
    virtual void ClassifySmooth(double angle);

    // The wing on the face's side at the vertex's end.
    kglLKLD_PM_WEdge* WingAt(const kglLKLD_PM_WFace* face, const kglLKLD_PM_WVert* vert) const;
    bool HasBothFaces() const { return pLeftFace && pRightFace; }

    kglLKLD_PM_WEdge* pNext = this;
    kglLKLD_PM_WEdge* pPrev = this;
    kglLKLD_PM_WEdge* pHeadLeftWing = nullptr;
    kglLKLD_PM_WEdge* pHeadRightWing = nullptr;
    kglLKLD_PM_WEdge* pTailLeftWing = nullptr;
    kglLKLD_PM_WEdge* pTailRightWing = nullptr;
    kglLKLD_PM_WFace* pLeftFace = nullptr;
    kglLKLD_PM_WFace* pRightFace = nullptr;
    kglLKLD_PM_WVert* pHeadVert = nullptr;
    kglLKLD_PM_WVert* pTailVert = nullptr;
    double dWeight = 0.0;  // crease weight, 0 smooth to 1 sharp
    uint32_t nFlags = 0;
    uintptr_t uTag = 0;
};

class kglLKLD_PM_WVert {
public:
    kglLKLD_PM_WVert() = default;
    explicit kglLKLD_PM_WVert(kglVector4 position) : vPos{position.x, position.y, position.z} {}
    kglLKLD_PM_WVert(const kglLKLD_PM_WVert&) = delete;
    kglLKLD_PM_WVert& operator=(const kglLKLD_PM_WVert&) = delete;
    virtual ~kglLKLD_PM_WVert();

    // Copies position, flags, normal and attributes and rebuilds the links on the copies of
    // src's edges, which must exist already; leaves this vertex in src's uTag.
    virtual int CopyFrom(kglLKLD_PM_WVert* src);
    virtual int Clone(kglLKLD_PM_WVert** out);
    virtual double* GetPosPtr() { return vPos; }
    virtual double* GetAttrPtr() { return rgAttr; }
    virtual uint32_t GetFlags(int dirty) { return dirty ? nDirty : nFlags; }
    virtual void SetFlags(uint32_t bits, int dirty) { (dirty ? nDirty : nFlags) |= bits; }
    virtual void ResetFlags(int dirty) { (dirty ? nDirty = PM_DIRTY_ALL : nFlags = 0); }
    virtual void ClearFlags(uint32_t bits, int dirty) { (dirty ? nDirty : nFlags) &= ~bits; }
    virtual uint32_t TestFlags(uint32_t bits, int dirty) { return (dirty ? nDirty : nFlags) & bits; }
    virtual void ToggleFlags(uint32_t bits, int dirty) { (dirty ? nDirty : nFlags) ^= bits; }
    virtual void InvalidateFaces();
    virtual kglVector4* GetPos(kglVector4* out);
    // Moves the vertex; its normal is out of date from then on.
    virtual void SetPos(double x, double y, double z)
    {
        vPos[0] = x;
        vPos[1] = y;
        vPos[2] = z;
        nDirty |= PM_DIRTY_NORMAL;
    }
    // The smooth normal: the normalised sum of the normals of the faces around the vertex.
    virtual kglVector4* GetNormal(kglVector4* out);
    // The normal as seen from one face: across smooth edges up to two faces on either side join.
    virtual kglVector4* GetCornerNormal(kglVector4* out, kglLKLD_PM_WFace* face);
    virtual kglLKLD_PM_WEdge* GetWing(kglLKLD_PM_WEdge* edge, int dir);
    // The next face around the vertex in rotation direction dir; edge holds the edge crossed.
    virtual kglLKLD_PM_WFace* NextFace(kglLKLD_PM_WFace* face, int dir, kglLKLD_PM_WEdge** edge);
    virtual void AddLink(kglLKLD_PM_WLink* link);
    virtual void RemoveLink(kglLKLD_PM_WLink* link);
    virtual void RemoveEdge(kglLKLD_PM_WEdge* edge);
    virtual void ReplaceEdge(kglLKLD_PM_WEdge* oldEdge, kglLKLD_PM_WEdge* newEdge);
    virtual kglLKLD_PM_WLink* GetLinks() { return pLinks; }
    virtual uint32_t GetLinkCount() { return nLinks; }
    virtual kglLKLD_PM_WEdge* FindEdgeTo(kglLKLD_PM_WVert* vert);
    // The n-th incident border edge counted from 1, going round the ring as often as needed.
    virtual kglLKLD_PM_WEdge* GetBorderEdge(int n);
    virtual int HasEdge(kglLKLD_PM_WEdge* edge);
    virtual kglLKLD_PM_WVert* GetNext() { return pNext; }
    virtual kglLKLD_PM_WVert* GetPrev() { return pPrev; }
    // Whether three border edges, or three edges between selected and unselected faces, meet here.
    virtual int IsCorner(int byBorder, int bySelection);
    virtual kglVector4* GetSelectedNormal(kglVector4* out);

    kglLKLD_PM_WVert* pNext = this;
    kglLKLD_PM_WVert* pPrev = this;
    double vPos[3] = {0, 0, 0};
    uint32_t nFlags = 0;
    uint32_t nDirty = PM_DIRTY_ALL;
    kglLKLD_PM_WLink* pLinks = nullptr;
    uint32_t nLinks = 0;
    double vNormal[3] = {0, 0, 1};
    double rgAttr[6] = {0, 0, 0, 0, 0, 0};  // texture u, v and four reserved values
    uintptr_t uTag = 0;

private:
    // Sums face normals walking round the vertex; false when the walk hits a gap.
    bool SumFaceNormals(kglVector4& sum, bool selectedOnly);
};

class kglLKLD_PM_WFace {
public:
    kglLKLD_PM_WFace() = default;
    kglLKLD_PM_WFace(const kglLKLD_PM_WFace&) = delete;
    kglLKLD_PM_WFace& operator=(const kglLKLD_PM_WFace&) = delete;
    virtual ~kglLKLD_PM_WFace();

    virtual int CopyFrom(kglLKLD_PM_WFace* src);
    virtual int Clone(kglLKLD_PM_WFace** out);
    virtual kglLKLD_PM_WFace* GetNext() { return pNext; }
    virtual kglLKLD_PM_WFace* GetPrev() { return pPrev; }
    virtual uintptr_t* GetTagPtr() { return &uTag; }
    virtual kglLKLD_PM_WLink* GetLinks() { return pLinks; }
    virtual uint32_t GetLinkCount() { return nLinks; }
    // The vertices in walking direction 0, or 1 with reverse; 0 with an empty array on a broken ring.
    virtual int GetVerts(kglFastMesh<kglLKLD_PM_WVert*>* out, int reverse);
    virtual int HasVert(kglLKLD_PM_WVert* vert);
    virtual uint32_t GetFlags(int dirty) { return dirty ? nDirty : nFlags; }
    virtual void SetFlags(uint32_t bits, int dirty) { (dirty ? nDirty : nFlags) |= bits; }
    virtual void ResetFlags(int dirty) { (dirty ? nDirty = PM_DIRTY_ALL : nFlags = 0); }
    virtual void ClearFlags(uint32_t bits, int dirty) { (dirty ? nDirty : nFlags) &= ~bits; }
    virtual uint32_t TestFlags(uint32_t bits, int dirty) { return (dirty ? nDirty : nFlags) & bits; }
    virtual void ToggleFlags(uint32_t bits, int dirty) { (dirty ? nDirty : nFlags) ^= bits; }
    virtual void InvalidateVerts();
    // The unit normal by the cross products of the corners; (0, 0, 1) for a degenerate face.
    virtual kglVector4* GetNormal(kglVector4* out);
    virtual kglVector4* GetCenter(kglVector4* out);
    virtual double GetArea() { return 0.0; }
    virtual kglLKLD_PM_WEdge* NextEdge(kglLKLD_PM_WEdge* edge, int dir);
    virtual kglLKLD_PM_WLink* FindLink(kglLKLD_PM_WEdge* edge);
    virtual void ReplaceEdge(kglLKLD_PM_WEdge* oldEdge, kglLKLD_PM_WEdge* newEdge);
    virtual void RemoveEdge(kglLKLD_PM_WEdge* edge);
    virtual void AddLink(kglLKLD_PM_WLink* link);
    // Makes the two edges each other's wing for this face at their common vertex.
    virtual kglLKLD_PM_WVert* ConnectEdges(kglLKLD_PM_WEdge* e1, kglLKLD_PM_WEdge* e2);

    kglLKLD_PM_WFace* pNext = this;
    kglLKLD_PM_WFace* pPrev = this;
    kglLKLD_PM_WLink* pLinks = nullptr;
    uint32_t nLinks = 0;
    double vNormal[3] = {0, 0, 1};
    double vCenter[4] = {0, 0, 0, 1};
    // The drawing's triangle stream of the face: runs of a primitive kind, vertex addresses and
    // a 0xFFFFFFFF end mark. Not stored and not copied.
    kglFastMesh<uintptr_t> mshVerts;
    uint32_t nFlags = 0;
    uint32_t nDirty = PM_DIRTY_ALL;
    uintptr_t uTag = 0;
};

// Ring helpers shared by the records and the mesh: a circular, doubly linked ring whose head
// pointer is null when empty. New items go before the head, i.e. at the end.
template <class T>
void kglRingAppend(T*& head, T* item)
{
    if (!head) {
        item->pNext = item->pPrev = item;
        head = item;
        return;
    }
    item->pNext = head;
    item->pPrev = head->pPrev;
    head->pPrev->pNext = item;
    head->pPrev = item;
}

template <class T>
void kglRingUnlink(T*& head, T* item)
{
    if (item->pNext == item) {
        if (head == item)
            head = nullptr;
    } else {
        item->pPrev->pNext = item->pNext;
        item->pNext->pPrev = item->pPrev;
        if (head == item)
            head = item->pPrev;
    }
    item->pNext = item->pPrev = item;
}

// Calls fn on every item of the ring from its head, once each; fn may not unlink items.
template <class T, class Fn>
void kglRingForEach(T* head, Fn fn)
{
    if (!head)
        return;
    T* item = head;
    do {
        T* next = item->pNext;
        fn(item);
        item = next;
    } while (item != head);
}

// The record's place in the ring counted from the head; -1 for null or a record not in it.
template <class T>
int32_t kglRingIndexOf(T* head, const T* record)
{
    int32_t index = -1, at = 0;
    kglRingForEach(head, [&](T* item) {
        if (index < 0 && item == record)
            index = at;
        ++at;
    });
    return index;
}

// The record at the place in the ring; null for a place outside it.
template <class T>
T* kglRingAt(T* head, int32_t index)
{
    T* found = nullptr;
    int32_t at = 0;
    kglRingForEach(head, [&](T* item) {
        if (at++ == index)
            found = item;
    });
    return found;
}
