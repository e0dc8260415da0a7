// Extruding the selected faces of the polygon mesh: moving them, lifting them as one region on
// side quads, or lifting each face on its own.
#include <cmath>
#include <new>
#include <vector>

#include "core/kglRand15.h"
#include "mesh/kglLKLD_PolyMesh.h"
#include "mesh/kglPolyMeshEdit.h"

namespace {

struct ExtrudeOffsets {
    double distance;
    double variation;
    const kglVector4* direction;

    // One draw of the generator per moved vertex, whether or not the variation uses it, so that a
    // given seed lifts the same vertices by the same amounts.
    kglVector4 Of(kglLKLD_PM_WVert* v, bool random) const
    {
        kglVector4 d;
        if (direction)
            d = *direction;
        else
            v->GetNormal(&d);
        const double o = random ? distance + variation * kglPMRand() / double(kglRand15Max) : distance;
        return {d.x * o, d.y * o, d.z * o, 0};
    }
};

void MoveBy(kglLKLD_PM_WVert* v, const kglVector4& offset)
{
    v->SetPos(v->vPos[0] + offset.x, v->vPos[1] + offset.y, v->vPos[2] + offset.z);
}

// Offsets of all the vertices first, so that no normal is taken after a neighbour has moved.
std::vector<kglVector4> OffsetsOf(const std::vector<kglLKLD_PM_WVert*>& verts, const ExtrudeOffsets& offsets, bool random)
{
    std::vector<kglVector4> out;
    for (kglLKLD_PM_WVert* v : verts)
        out.push_back(offsets.Of(v, random));
    return out;
}

template <class T>
T* CopyOf(const T* record)
{
    return reinterpret_cast<T*>(record->uTag);
}

// A new link on the edge in the vertex's or face's ring; false when none can be made.
template <class Ring>
bool AddLinkOn(Ring* ring, kglLKLD_PM_WEdge* e)
{
    auto* link = new (std::nothrow) kglLKLD_PM_WLink(e);
    if (link)
        ring->AddLink(link);
    return link != nullptr;
}

// Lifts the region (the faces with uTag 1) off its boundary edges: the region's side of each
// boundary edge passes to a copy of the edge between copies of its ends, which are moved by
// their offsets and take the region's other edges with them, and a side quad joins each
// boundary edge to its copy through one post per boundary vertex. The uTags of the records
// touched are 0 again afterwards. False when a record cannot be made.
bool LiftRegion(kglLKLD_PolyMesh& mesh, const std::vector<kglLKLD_PM_WEdge*>& boundary, const ExtrudeOffsets& offsets)
{
    auto inRegion = [](const kglLKLD_PM_WFace* f) { return f && f->uTag == 1; };
    std::vector<kglLKLD_PM_WVert*> ends;
    for (kglLKLD_PM_WEdge* e : boundary) {
        if (!inRegion(e->pLeftFace))
            e->Reverse();
        e->nFlags &= ~PM_EDGE_SMOOTH;
        e->uTag = 1;
        for (kglLKLD_PM_WVert* v : {e->pHeadVert, e->pTailVert}) {
            v->nFlags |= PM_VERT_SHARP;
            if (!v->uTag) {
                v->uTag = 1;
                ends.push_back(v);
            }
        }
    }
    const std::vector<kglVector4> lifted = OffsetsOf(ends, offsets, true);
    bool ok = true;
    for (size_t i = 0; ok && i < ends.size(); ++i) {
        kglLKLD_PM_WVert* v = ends[i];
        kglVector4 p;
        auto* copy = new (std::nothrow) kglLKLD_PM_WVert(*v->GetPos(&p) + lifted[i]);
        if (!(ok = copy != nullptr))
            break;
        copy->nFlags = (v->nFlags & ~PM_SELECTED) | PM_VERT_SHARP;
        mesh.AddVert(copy);
        v->uTag = reinterpret_cast<uintptr_t>(copy);
        // The region's own edges at v go up with it.
        std::vector<kglLKLD_PM_WEdge*> moving;
        kglRingForEach(v->pLinks, [&](kglLKLD_PM_WLink* link) {
            kglLKLD_PM_WEdge* x = link->pEdge;
            if (!x->uTag && (inRegion(x->pLeftFace) || inRegion(x->pRightFace)))
                moving.push_back(x);
        });
        for (kglLKLD_PM_WEdge* x : moving) {
            v->RemoveEdge(x);
            (x->pHeadVert == v ? x->pHeadVert : x->pTailVert) = copy;
            ok = ok && AddLinkOn(copy, x);
        }
    }
    for (size_t i = 0; ok && i < boundary.size(); ++i) {
        kglLKLD_PM_WEdge* e = boundary[i];
        auto* copy = new (std::nothrow) kglLKLD_PM_WEdge;
        if (!(ok = copy != nullptr))
            break;
        copy->pHeadVert = CopyOf(e->pHeadVert);
        copy->pTailVert = CopyOf(e->pTailVert);
        copy->pLeftFace = e->pLeftFace;
        mesh.AddEdge(copy);
        e->pLeftFace->ReplaceEdge(e, copy);
        e->uTag = reinterpret_cast<uintptr_t>(copy);
        ok = AddLinkOn(copy->pHeadVert, copy) && AddLinkOn(copy->pTailVert, copy);
    }
    // The copies take the region's wings, the copies of boundary wings in place of the originals.
    auto onTop = [](kglLKLD_PM_WEdge* w) { return w->uTag > 1 ? CopyOf(w) : w; };
    for (size_t i = 0; ok && i < boundary.size(); ++i) {
        kglLKLD_PM_WEdge* e = boundary[i];
        kglLKLD_PM_WEdge* copy = CopyOf(e);
        copy->pLeftFace->ConnectEdges(copy, onTop(e->pHeadLeftWing));
        copy->pLeftFace->ConnectEdges(copy, onTop(e->pTailLeftWing));
    }
    for (size_t i = 0; ok && i < ends.size(); ++i) {
        auto* post = new (std::nothrow) kglLKLD_PM_WEdge;
        if (!(ok = post != nullptr))
            break;
        post->pTailVert = ends[i];
        post->pHeadVert = CopyOf(ends[i]);
        mesh.AddEdge(post);
        CopyOf(ends[i])->uTag = reinterpret_cast<uintptr_t>(post);
        ok = AddLinkOn(post->pHeadVert, post) && AddLinkOn(post->pTailVert, post);
    }
    for (size_t i = 0; ok && i < boundary.size(); ++i) {
        kglLKLD_PM_WEdge* e = boundary[i];
        kglLKLD_PM_WEdge* copy = CopyOf(e);
        // Each copy vertex keeps its post in uTag.
        auto* up = reinterpret_cast<kglLKLD_PM_WEdge*>(copy->pHeadVert->uTag);
        auto* down = reinterpret_cast<kglLKLD_PM_WEdge*>(copy->pTailVert->uTag);
        auto* side = new (std::nothrow) kglLKLD_PM_WFace;
        if (!(ok = side != nullptr))
            break;
        mesh.AddFace(side);
        // Round the side: along e, up the post at its head, back along the copy, down again.
        e->pLeftFace = side;
        copy->pRightFace = side;
        up->pLeftFace = side;
        down->pRightFace = side;
        for (kglLKLD_PM_WEdge* x : {e, up, copy, down})
            ok = ok && AddLinkOn(side, x);
        side->ConnectEdges(e, up);
        side->ConnectEdges(up, copy);
        side->ConnectEdges(copy, down);
        side->ConnectEdges(down, e);
    }
    for (kglLKLD_PM_WVert* v : ends) {
        if (v->uTag > 1)
            CopyOf(v)->uTag = 0;
        v->uTag = 0;
    }
    for (kglLKLD_PM_WEdge* e : boundary)
        e->uTag = 0;
    return ok;
}

}  // namespace

int kglLKLD_PolyMesh::ExtrudeFaces(double distance, const kglVector4* direction, int* together, int,
                                   double variation, int moveOnly)
{
    if (!std::isfinite(distance) || !std::isfinite(variation) || (direction && !kglPMFinite(*direction)))
        return 0;
    const ExtrudeOffsets offsets{distance, variation, direction};
    kglFastMesh<kglLKLD_PM_WVert*> verts;
    kglFastMesh<kglLKLD_PM_WFace*> faces;
    if (!GetVertsOfSelectedFaces(&verts) || !GetSelectedFaces(&faces))
        return 0;
    const std::vector<kglLKLD_PM_WVert*> region(verts.begin(), verts.end());
    if (moveOnly) {
        const std::vector<kglVector4> moves = OffsetsOf(region, offsets, false);
        for (size_t i = 0; i < region.size(); ++i) {
            MoveBy(region[i], moves[i]);
            region[i]->InvalidateFaces();
            region[i]->nDirty = PM_DIRTY_ALL;
        }
        return 1;
    }
    if (together && *together)
        for (kglLKLD_PM_WVert* v : region)
            if (v->IsCorner(1, 1))
                *together = 0;
    NumberVerts(0, 0);
    NumberEdges(0, 0);
    NumberFaces(0, 0);
    std::vector<kglLKLD_PM_WEdge*> boundary;
    if (together && *together) {
        kglFastMesh<kglLKLD_PM_WEdge*> edges;
        if (!GetSelectionBorderEdges(&edges, 1))
            return 0;
        for (kglLKLD_PM_WFace* f : faces)
            f->uTag = 1;
        boundary.assign(edges.begin(), edges.end());
        for (kglLKLD_PM_WEdge* e : boundary)
            for (kglLKLD_PM_WVert* v : {e->pHeadVert, e->pTailVert})
                v->uTag = 2;
        // The inner vertices' offsets are taken before the region is lifted.
        std::vector<kglLKLD_PM_WVert*> moving;
        std::vector<kglVector4> moves;
        for (size_t i = 0; i < region.size(); ++i)
            if (region[i]->uTag != 2) {
                moving.push_back(region[i]);
                moves.push_back(offsets.Of(region[i], true));
            }
        for (kglLKLD_PM_WEdge* e : boundary)
            for (kglLKLD_PM_WVert* v : {e->pHeadVert, e->pTailVert})
                v->uTag = 0;
        if (!LiftRegion(*this, boundary, offsets))
            return 0;
        for (size_t i = 0; i < moving.size(); ++i)
            MoveBy(moving[i], moves[i]);
    } else {
        for (kglLKLD_PM_WFace* f : faces) {
            f->uTag = 1;
            boundary.clear();
            kglRingForEach(f->pLinks, [&](kglLKLD_PM_WLink* link) { boundary.push_back(link->pEdge); });
            if (!LiftRegion(*this, boundary, offsets))
                return 0;
            f->uTag = 0;
        }
    }
    for (kglLKLD_PM_WFace* f : faces)
        f->nDirty = PM_DIRTY_ALL;
    return 1;
}
