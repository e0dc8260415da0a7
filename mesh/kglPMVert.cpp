// The winged-edge vertex: its ring of incident edges, the walk round it from face to face, and
// the normals shading reads (smooth, per face corner, of the selected faces only).
#include <new>

#include "mesh/kglLKLD_PM_Records.h"

namespace {

kglVector4 FaceNormal(kglLKLD_PM_WFace* face)
{
    // Goes through the face's own cache, so an up-to-date face normal is not computed again.
    kglVector4 n;
    face->GetNormal(&n);
    return n;
}

// Normalised (left as it is when too short to have a direction), negated when asked.
kglVector4 Finished(kglVector4 sum, bool negate)
{
    // w is set back to 1 after normalising.
    sum.Normalize();
    sum.w = 1.0;
    return negate ? kglVector4{-sum.x, -sum.y, -sum.z, 1.0} : sum;
}

}  // namespace

kglLKLD_PM_WVert::~kglLKLD_PM_WVert()
{
    // Deletes every link; the edges are left alone.
    while (pLinks)
        RemoveLink(pLinks);
}

// Copies position, normal, the six attributes and flags. Everything is marked out of date, so the
// normal is recomputed.
int kglLKLD_PM_WVert::CopyFrom(kglLKLD_PM_WVert* src)
{
    if (!src)
        return 0;
    for (int i = 0; i < 3; ++i) {
        vPos[i] = src->vPos[i];
        vNormal[i] = src->vNormal[i];
    }
    for (int i = 0; i < 6; ++i)
        rgAttr[i] = src->rgAttr[i];
    nFlags = src->nFlags;
    nDirty = PM_DIRTY_ALL;
    bool linked = true;
    // The links are cloned through uTag, so the edges must already be copied. After the first
    // failure the rest are skipped and 0 is returned.
    kglRingForEach(src->pLinks, [&](kglLKLD_PM_WLink* link) {
        kglLKLD_PM_WLink* copy = nullptr;
        if (linked && link->CloneForCopy(&copy))
            AddLink(copy);
        else
            linked = false;
    });
    src->uTag = reinterpret_cast<uintptr_t>(this);
    return linked ? 1 : 0;
}

int kglLKLD_PM_WVert::Clone(kglLKLD_PM_WVert** out)
{
    *out = new (std::nothrow) kglLKLD_PM_WVert;
    return *out ? (*out)->CopyFrom(this) : 0;
}

void kglLKLD_PM_WVert::InvalidateFaces()
{
    // A moved vertex changes every face around it, so each face's derived values are marked for
    // recomputation.
    kglRingForEach(pLinks, [](kglLKLD_PM_WLink* link) {
        for (kglLKLD_PM_WFace* face : {link->pEdge->pLeftFace, link->pEdge->pRightFace})
            if (face)
                face->nDirty |= PM_DIRTY_FACE_ALL;
    });
}

kglVector4* kglLKLD_PM_WVert::GetPos(kglVector4* out)
{
    *out = {vPos[0], vPos[1], vPos[2], 1.0};
    return out;
}

// pLinks must not be null; both callers check this first. The walk starts at the first edge's left
// face, or its right one if there is no left face. An edge with no faces sums nothing and returns
// false.
bool kglLKLD_PM_WVert::SumFaceNormals(kglVector4& sum, bool selectedOnly)
{
    sum = {0, 0, 0, 1};
    kglLKLD_PM_WEdge* edge = pLinks->pEdge;
    kglLKLD_PM_WFace* first = edge->pLeftFace ? edge->pLeftFace : edge->pRightFace;
    kglLKLD_PM_WFace* face = first;
    for (uint32_t steps = 0; face;) {
        if (!selectedOnly || (face->nFlags & PM_SELECTED))
            sum += FaceNormal(face);
        // NextFace updates edge, so each step continues from the edge the last one arrived by.
        face = NextFace(face, 1, &edge);
        if (!face)
            return false;
        // True once the walk has gone nLinks steps or come back to the first face. The step cap
        // keeps a broken ring from looping.
        if (++steps >= nLinks || face == first)
            return true;
    }
    return false;
}

kglVector4* kglLKLD_PM_WVert::GetNormal(kglVector4* out)
{
    if (!(nDirty & PM_DIRTY_NORMAL)) {
        *out = {vNormal[0], vNormal[1], vNormal[2], 1.0};
        return out;
    }
    // A vertex with no edges gives the zero vector, which is not cached.
    if (!pLinks) {
        *out = {0, 0, 0, 1};
        return out;
    }
    kglVector4 sum;
    const bool complete = SumFaceNormals(sum, false);
    *out = Finished(sum, nFlags & PM_VERT_REVERSED);
    // Only a full round is cached. An incomplete sum is returned but computed again next time.
    if (complete) {
        vNormal[0] = out->x;
        vNormal[1] = out->y;
        vNormal[2] = out->z;
        nDirty &= ~PM_DIRTY_NORMAL;
    }
    return out;
}

kglVector4* kglLKLD_PM_WVert::GetSelectedNormal(kglVector4* out)
{
    if (!pLinks) {
        *out = {0, 0, 0, 1};
        return out;
    }
    // Not kept as the vertex normal: that one sums every face around the vertex.
    kglVector4 sum;
    // Faces without PM_SELECTED are left out, and PM_VERT_REVERSED is not applied here, unlike in
    // GetNormal.
    SumFaceNormals(sum, true);
    *out = Finished(sum, false);
    return out;
}

kglVector4* kglLKLD_PM_WVert::GetCornerNormal(kglVector4* out, kglLKLD_PM_WFace* face)
{
    // A vertex that is not sharp uses its smooth vertex normal at every corner.
    if (!(nFlags & PM_VERT_SHARP))
        return GetNormal(out);
    // Without a face there is no corner, so +z is returned.
    if (!face) {
        *out = {0, 0, 1, 1};
        return out;
    }
    *out = {0, 0, 0, 1};
    // The face's two edges at this vertex: one from the ring, the other its wing on the face.
    kglLKLD_PM_WEdge* first = nullptr;
    kglRingForEach(pLinks, [&](kglLKLD_PM_WLink* link) {
        if (!first && (link->pEdge->pLeftFace == face || link->pEdge->pRightFace == face))
            first = link->pEdge;
    });
    // The first ring edge on the face is one side at this corner. Its wing on the face at this
    // vertex is the other side.
    kglLKLD_PM_WEdge* second = first ? first->WingAt(face, this) : nullptr;
    // When the face's two sides at this vertex cannot be found, the result is the zero vector.
    if (!second)
        return out;
    // Starts from the face's own normal. Across each smooth side, the neighbour is added, and so
    // is the face beyond it when the next edge is also smooth. That makes at most five faces; with
    // both sides hard, only the face's normal remains.
    kglVector4 sum = FaceNormal(face);
    for (kglLKLD_PM_WEdge* edge : {first, second}) {
        if (!(edge->nFlags & PM_EDGE_SMOOTH))
            continue;
        kglLKLD_PM_WFace* across = edge->OtherFace(face);
        if (!across)
            continue;
        sum += FaceNormal(across);
        kglLKLD_PM_WEdge* beyond = edge->WingAt(across, this);
        // A missing wing discards the sum and returns the zero vector.
        if (!beyond)
            return out;
        kglLKLD_PM_WFace* further = beyond->OtherFace(across);
        if ((beyond->nFlags & PM_EDGE_SMOOTH) && further)
            sum += FaceNormal(further);
    }
    *out = Finished(sum, nFlags & PM_VERT_REVERSED);
    return out;
}

kglLKLD_PM_WEdge* kglLKLD_PM_WVert::GetWing(kglLKLD_PM_WEdge* edge, int dir)
{
    // Direction 1 gives the head-left wing at the head and the tail-right wing at the tail;
    // direction 0 gives the other two.
    const bool head = edge->pHeadVert == this;
    if (dir == 1)
        return head ? edge->pHeadLeftWing : edge->pTailRightWing;
    return head ? edge->pHeadRightWing : edge->pTailLeftWing;
}

kglLKLD_PM_WFace* kglLKLD_PM_WVert::NextFace(kglLKLD_PM_WFace* face, int dir, kglLKLD_PM_WEdge** edge)
{
    // A null or empty *edge starts from the first ring edge. *edge then carries the edge used, so
    // repeated calls keep walking.
    kglLKLD_PM_WEdge* e = edge && *edge ? *edge : (pLinks ? pLinks->pEdge : nullptr);
    if (edge)
        *edge = e;
    // Each step leaves the face by the edge that turns onward at this vertex; from outside a
    // border the walk follows the outside wings. A broken ring could circle for ever, so the
    // walk gives up after going once round the vertex.
    for (uint32_t steps = 0; e && steps <= nLinks; ++steps) {
        const bool head = e->pHeadVert == this;
        kglLKLD_PM_WEdge* leave = e;
        if (dir == 1) {
            if (face == e->pLeftFace && head)
                leave = e->pHeadLeftWing;
            else if (face == e->pRightFace && !head)
                leave = e->pTailRightWing;
        } else {
            if (face == e->pLeftFace && !head)
                leave = e->pTailLeftWing;
            else if (face == e->pRightFace && head)
                leave = e->pHeadRightWing;
        }
        if (!leave)
            return nullptr;
        // OtherFace gives the face across the leaving edge. Null means the edge is a border.
        kglLKLD_PM_WFace* next = leave->OtherFace(face);
        e = leave;
        if (next) {
            if (edge)
                *edge = e;
            return next;
        }
        // With face null, the next step matches the side of the edge whose face is missing, so the
        // walk follows the outside wings.
        face = nullptr;
    }
    return nullptr;
}

void kglLKLD_PM_WVert::AddLink(kglLKLD_PM_WLink* link)
{
    // The vertex then owns the link, and RemoveLink deletes it.
    kglRingAppend(pLinks, link);
    ++nLinks;
}

void kglLKLD_PM_WVert::RemoveLink(kglLKLD_PM_WLink* link)
{
    // The link must be in this vertex's ring. It is deleted, and the count is kept equal to the
    // ring's length.
    kglRingUnlink(pLinks, link);
    delete link;
    --nLinks;
}

void kglLKLD_PM_WVert::RemoveEdge(kglLKLD_PM_WEdge* edge)
{
    kglLKLD_PM_WLink* found = nullptr;
    // Only the first link naming the edge is removed.
    kglRingForEach(pLinks, [&](kglLKLD_PM_WLink* link) {
        if (!found && link->pEdge == edge)
            found = link;
    });
    if (found)
        RemoveLink(found);
}

void kglLKLD_PM_WVert::ReplaceEdge(kglLKLD_PM_WEdge* oldEdge, kglLKLD_PM_WEdge* newEdge)
{
    bool done = false;
    // Only the first link naming oldEdge is changed.
    kglRingForEach(pLinks, [&](kglLKLD_PM_WLink* link) {
        if (!done && link->pEdge == oldEdge) {
            link->pEdge = newEdge;
            done = true;
        }
    });
}

kglLKLD_PM_WEdge* kglLKLD_PM_WVert::FindEdgeTo(kglLKLD_PM_WVert* vert)
{
    kglLKLD_PM_WEdge* found = nullptr;
    kglRingForEach(pLinks, [&](kglLKLD_PM_WLink* link) {
        // Returns the first edge whose other end is vert, or null.
        if (!found && link->pEdge->OtherVert(this) == vert)
            found = link->pEdge;
    });
    return found;
}

kglLKLD_PM_WEdge* kglLKLD_PM_WVert::GetBorderEdge(int n)
{
    kglFastMesh<kglLKLD_PM_WEdge*> borders;
    kglRingForEach(pLinks, [&](kglLKLD_PM_WLink* link) {
        // A border here means a missing face, whatever the PM_EDGE_BORDER flag says.
        if (!link->pEdge->HasBothFaces())
            borders.Append(link->pEdge);
    });
    if (n < 1 || borders.GetCount() == 0)
        return nullptr;
    // n counts from 1 and wraps. With two border edges, n = 3 picks index 2 % 2 = 0, the first
    // one.
    return borders[uint32_t(n - 1) % borders.GetCount()];
}

int kglLKLD_PM_WVert::HasEdge(kglLKLD_PM_WEdge* edge)
{
    int found = 0;
    kglRingForEach(pLinks, [&](kglLKLD_PM_WLink* link) { found |= link->pEdge == edge; });
    return found;
}

int kglLKLD_PM_WVert::IsCorner(int byBorder, int bySelection)
{
    // A border-flagged edge counts as a border. It also counts for the selection when either side
    // is selected. Any other edge counts for the selection when exactly one side is selected.
    int borders = 0, selection = 0;
    auto selected = [](const kglLKLD_PM_WFace* face) { return face && (face->nFlags & PM_SELECTED); };
    kglRingForEach(pLinks, [&](kglLKLD_PM_WLink* link) {
        const kglLKLD_PM_WEdge* e = link->pEdge;
        // Counting stops once either count reaches 3, which is all the answer needs.
        if (borders >= 3 || selection >= 3)
            return;
        // When byBorder is 0, border edges fall to the else branch and count for the selection
        // only when exactly one side is selected.
        if (byBorder && (e->nFlags & PM_EDGE_BORDER)) {
            ++borders;
            if (bySelection && (selected(e->pLeftFace) || selected(e->pRightFace)))
                ++selection;
        } else if (bySelection && selected(e->pLeftFace) != selected(e->pRightFace)) {
            ++selection;
        }
    });
    // A vertex is a corner when at least three counted edges meet at it.
    return (byBorder && borders >= 3) || (bySelection && selection >= 3) ? 1 : 0;
}
