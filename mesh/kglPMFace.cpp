// The winged-edge face: its ring of sides, the walk round it, its normal and centre, and the
// linking of two sides as each other's wings.
#include <new>

#include "mesh/kglLKLD_PM_Records.h"

namespace {

// Below this squared length a summed normal has no direction worth keeping.
constexpr double kShortNormalSq = 0.00001;

kglVector4 Position(kglLKLD_PM_WVert* v)
{
    // w is set to 1 so that the positions can be subtracted and crossed as points.
    return {v->vPos[0], v->vPos[1], v->vPos[2], 1.0};
}

// Calls fn on each corner in walking direction 0, or 1 with reverse; false when the ring of
// sides breaks (fn may have seen some corners by then).
template <class Fn>
bool WalkCorners(kglLKLD_PM_WFace* face, bool reverse, Fn fn)
{
    // A face with no sides visits no corner and counts as whole.
    if (!face->nLinks)
        return true;
    kglLKLD_PM_WEdge* e = face->pLinks->pEdge;
    const bool onLeft = e->pLeftFace == face;
    // The walk starts at the first edge's head when going forward on its left side or backward on
    // its right side; otherwise it starts at the tail.
    kglLKLD_PM_WVert* v = (!reverse && onLeft) || (reverse && e->pRightFace == face) ? e->pHeadVert : e->pTailVert;
    // Exactly nLinks corners are visited. Nothing checks that the walk closes back on its start.
    for (uint32_t i = 1;; ++i) {
        fn(v);
        if (i == face->nLinks)
            return true;
        // If the wing in the walking direction belongs to neither side of this face, the wing in
        // the other direction is tried. A null corner breaks the walk.
        kglLKLD_PM_WEdge* w = v ? v->GetWing(e, reverse ? 0 : 1) : nullptr;
        if (w && w->pLeftFace != face && w->pRightFace != face)
            w = v->GetWing(e, reverse ? 1 : 0);
        if (!w)
            return false;
        v = w->OtherVert(v);
        e = w;
    }
}

}  // namespace

kglLKLD_PM_WFace::~kglLKLD_PM_WFace()
{
    // Removes and deletes each link; the edges themselves are not deleted.
    while (pLinks)
        RemoveEdge(pLinks->pEdge);
}

// The links are cloned through the edges' uTag, so the edges must be copied first. After the first
// failed clone the rest are skipped, and 0 is returned with a partial ring.
int kglLKLD_PM_WFace::CopyFrom(kglLKLD_PM_WFace* src)
{
    if (!src)
        return 0;
    bool linked = true;
    kglRingForEach(src->pLinks, [&](kglLKLD_PM_WLink* link) {
        kglLKLD_PM_WLink* copy = nullptr;
        if (linked && link->CloneForCopy(&copy))
            AddLink(copy);
        else
            linked = false;
    });
    for (int i = 0; i < 3; ++i)
        vNormal[i] = src->vNormal[i];
    nFlags = src->nFlags;
    // The normal is copied, but everything is marked out of date, so GetNormal and GetCenter
    // recompute.
    nDirty = PM_DIRTY_ALL;
    src->uTag = reinterpret_cast<uintptr_t>(this);
    return linked ? 1 : 0;
}

int kglLKLD_PM_WFace::Clone(kglLKLD_PM_WFace** out)
{
    *out = new (std::nothrow) kglLKLD_PM_WFace;
    return *out ? (*out)->CopyFrom(this) : 0;
}

int kglLKLD_PM_WFace::GetVerts(kglFastMesh<kglLKLD_PM_WVert*>* out, int reverse)
{
    if (!out->SetCount(nLinks, 0))
        return 0;
    uint32_t i = 0;
    // The output is sized to nLinks, which is exactly the number of corners a whole walk visits.
    if (WalkCorners(this, reverse != 0, [&](kglLKLD_PM_WVert* v) { (*out)[i++] = v; }))
        return 1;
    // A broken ring empties the output, so a caller never sees part of a face.
    out->SetCount(0, 0);
    return 0;
}

int kglLKLD_PM_WFace::HasVert(kglLKLD_PM_WVert* vert)
{
    int found = 0;
    kglRingForEach(pLinks, [&](kglLKLD_PM_WLink* link) {
        // Scans the whole ring without stopping early.
        found |= link->pEdge->pHeadVert == vert || link->pEdge->pTailVert == vert;
    });
    return found;
}

void kglLKLD_PM_WFace::InvalidateVerts()
{
    // Marks the normal of every vertex at either end of each side, since the shape of this face
    // feeds those normals.
    kglRingForEach(pLinks, [](kglLKLD_PM_WLink* link) {
        for (kglLKLD_PM_WVert* v : {link->pEdge->pHeadVert, link->pEdge->pTailVert})
            if (v)
                v->nDirty |= PM_DIRTY_NORMAL;
    });
}

kglVector4* kglLKLD_PM_WFace::GetNormal(kglVector4* out)
{
    if (!(nDirty & PM_DIRTY_NORMAL)) {
        *out = {vNormal[0], vNormal[1], vNormal[2], 1.0};
        return out;
    }
    *out = {0, 0, 0, 1};
    // A face with no sides, or whose first side has no next edge, gives the zero vector, which is
    // not cached.
    if (!pLinks)
        return out;
    kglLKLD_PM_WEdge* e = pLinks->pEdge;
    kglLKLD_PM_WEdge* n = NextEdge(e, 0);
    if (!n)
        return out;
    kglVector4 sum{0, 0, 0, 1};
    bool complete = true;
    // At each corner c, the cross product of (next - c) and (previous - c) is added. A corner that
    // cannot be resolved returns the sum so far, unnormalised and not cached.
    for (uint32_t i = 0; i < nLinks; ++i) {
        kglLKLD_PM_WVert* c = e->CommonVert(n);
        kglLKLD_PM_WVert* p = c ? e->OtherVert(c) : nullptr;
        kglLKLD_PM_WVert* nx = c ? n->OtherVert(c) : nullptr;
        if (!c || !p || !nx) {
            *out = sum;
            return out;
        }
        const kglVector4 corner = Position(c);
        sum += kglVec3Cross(Position(nx) - corner, Position(p) - corner);
        e = n;
        n = NextEdge(n, 0);
        if (!n) {
            complete = false;
            break;
        }
    }
    sum.Normalize();
    // After normalising, the length is about 1 or close to 0. A near-zero sum falls back to +z so
    // that the face still has a direction.
    if (kglVec3LengthSq(sum) < kShortNormalSq)
        sum = {0, 0, 1, 1};
    if (nFlags & PM_FACE_REVERSED)
        sum = {-sum.x, -sum.y, -sum.z, 1};
    sum.w = 1.0;
    *out = sum;
    // Only a walk that went round every side is cached. A partial result is returned but computed
    // again on the next call.
    if (complete) {
        vNormal[0] = sum.x;
        vNormal[1] = sum.y;
        vNormal[2] = sum.z;
        nDirty &= ~PM_DIRTY_NORMAL;
    }
    return out;
}

kglVector4* kglLKLD_PM_WFace::GetCenter(kglVector4* out)
{
    // Averages the corners found by a backward walk. For (0,0,0), (3,0,0), (0,3,0) this gives
    // (1,1,0).
    if (nDirty & PM_DIRTY_CENTER) {
        vCenter[0] = vCenter[1] = vCenter[2] = 0.0;
        vCenter[3] = 1.0;
        // Summed as the corners come; a broken ring leaves the centre at the origin.
        double sum[3] = {0, 0, 0};
        bool whole = true;
        const bool walked = WalkCorners(this, true, [&](kglLKLD_PM_WVert* v) {
            if (!v) {
                whole = false;
                return;
            }
            for (int i = 0; i < 3; ++i)
                sum[i] += v->vPos[i];
        });
        if (walked && whole && nLinks)
            for (int i = 0; i < 3; ++i)
                vCenter[i] = sum[i] / nLinks;
        // The dirty bit is cleared even when the walk broke, so an origin centre stays until the
        // face is marked dirty again.
        nDirty &= ~PM_DIRTY_CENTER;
    }
    *out = {vCenter[0], vCenter[1], vCenter[2], vCenter[3]};
    return out;
}

kglLKLD_PM_WEdge* kglLKLD_PM_WFace::NextEdge(kglLKLD_PM_WEdge* edge, int dir)
{
    // An edge that does not have this face on its left is treated as having it on the right.
    // Direction 0 on the left takes the head-left wing.
    const bool left = edge->pLeftFace == this;
    if (dir == 1)
        return left ? edge->pTailLeftWing : edge->pHeadRightWing;
    return left ? edge->pHeadLeftWing : edge->pTailRightWing;
}

kglLKLD_PM_WLink* kglLKLD_PM_WFace::FindLink(kglLKLD_PM_WEdge* edge)
{
    // Only the first link naming the edge is found.
    kglLKLD_PM_WLink* found = nullptr;
    kglRingForEach(pLinks, [&](kglLKLD_PM_WLink* link) {
        if (!found && link->pEdge == edge)
            found = link;
    });
    return found;
}

void kglLKLD_PM_WFace::ReplaceEdge(kglLKLD_PM_WEdge* oldEdge, kglLKLD_PM_WEdge* newEdge)
{
    // Only the first link naming oldEdge is changed. The wings are not touched.
    if (kglLKLD_PM_WLink* link = FindLink(oldEdge))
        link->pEdge = newEdge;
}

void kglLKLD_PM_WFace::RemoveEdge(kglLKLD_PM_WEdge* edge)
{
    // The link is deleted, not the edge. Nothing happens when the edge is not on this face.
    if (kglLKLD_PM_WLink* link = FindLink(edge)) {
        kglRingUnlink(pLinks, link);
        delete link;
        --nLinks;
    }
}

void kglLKLD_PM_WFace::AddLink(kglLKLD_PM_WLink* link)
{
    // The face then owns the link: RemoveEdge and the destructor delete it.
    kglRingAppend(pLinks, link);
    ++nLinks;
}

kglLKLD_PM_WVert* kglLKLD_PM_WFace::ConnectEdges(kglLKLD_PM_WEdge* e1, kglLKLD_PM_WEdge* e2)
{
    // Returns null, changing nothing, when the edges share no vertex.
    kglLKLD_PM_WVert* common = e1->CommonVert(e2);
    if (!common)
        return nullptr;
    // Returns a reference to the wing of e on this face at the common vertex. An edge whose left
    // face is not this one has its right wing written.
    auto wing = [&](kglLKLD_PM_WEdge* e) -> kglLKLD_PM_WEdge*& {
        const bool head = e->pHeadVert == common;
        if (e->pLeftFace == this)
            return head ? e->pHeadLeftWing : e->pTailLeftWing;
        return head ? e->pHeadRightWing : e->pTailRightWing;
    };
    // Each edge becomes the other's wing at that corner, so the two are linked both ways.
    wing(e1) = e2;
    wing(e2) = e1;
    return common;
}
