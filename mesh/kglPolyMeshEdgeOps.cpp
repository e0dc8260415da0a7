// The polygon mesh's edge and smoothing operations: relaxing vertices, merging faces across
// flat edges, splitting edges at their midpoints, classifying edges by angle, turning edges
// inside their two faces and zipping cracks along borders.
#include <algorithm>
#include <cmath>

#include "core/kglRand15.h"
#include "mesh/kglLKLD_PolyMesh.h"
#include "mesh/kglPolyMeshEdit.h"

int kglPMRand()
{
    static kglRand15 generator;
    return generator.Next();
}

namespace {

// The angle between the normals of the edge's two faces.
double DihedralAngle(kglLKLD_PM_WEdge* e)
{
    kglVector4 n1, n2;
    e->pLeftFace->GetNormal(&n1);
    e->pRightFace->GetNormal(&n2);
    // Rounding may carry the cosine of coplanar faces past 1, where arccos has no value.
    return std::acos(std::clamp(kglVec3Dot(n1, n2), -1.0, 1.0));
}

// Sharp exactly when one of its edges is not smooth.
void UpdateSharpFlag(kglLKLD_PM_WVert* v)
{
    v->nFlags &= ~PM_VERT_SHARP;
    kglRingForEach(v->pLinks, [&](kglLKLD_PM_WLink* link) {
        if (!(link->pEdge->nFlags & PM_EDGE_SMOOTH) || (link->pEdge->nFlags & PM_EDGE_BORDER))
            v->nFlags |= PM_VERT_SHARP;
    });
}

}  // namespace

int kglLKLD_PolyMesh::RelaxVerts(double factor, int keepBorder, kglFastMesh<kglLKLD_PM_WVert*>* verts)
{
    kglFastMesh<kglLKLD_PM_WVert*> selected;
    kglFastMesh<kglVector4> offsets;
    verts = kglPMListOr(*this, verts, selected, &kglLKLD_PolyMesh::GetSelectedVerts);
    if (!std::isfinite(factor) || !verts || !offsets.SetCount(verts->GetCount(), 1))
        return 0;
    // Every offset comes from the unmoved positions, so all are found before any vertex moves.
    for (uint32_t i = 0; i < verts->GetCount(); ++i) {
        kglLKLD_PM_WVert* v = (*verts)[i];
        if ((keepBorder && (v->nFlags & PM_VERT_BORDER)) || !v->nLinks)
            continue;
        kglVector4 sum{0, 0, 0, 0};
        kglRingForEach(v->pLinks, [&](kglLKLD_PM_WLink* link) {
            kglVector4 p;
            sum += *link->pEdge->OtherVert(v)->GetPos(&p);
        });
        for (int k = 0; k < 3; ++k)
            (&offsets[i].x)[k] = (&sum.x)[k] / v->nLinks - v->vPos[k];
    }
    for (uint32_t i = 0; i < verts->GetCount(); ++i)
        for (int k = 0; k < 3; ++k)
            (*verts)[i]->vPos[k] += factor * (&offsets[i].x)[k];
    return 1;
}

int kglLKLD_PolyMesh::MergeFlatFaces(double angle, kglFastMesh<kglLKLD_PM_WEdge*>* edges)
{
    kglFastMesh<kglLKLD_PM_WEdge*> selected;
    kglFastMesh<unsigned char> removed;
    edges = kglPMListOr(*this, edges, selected, &kglLKLD_PolyMesh::GetSelectedEdges);
    if (!edges || !removed.SetCount(edges->GetCount(), 1))
        return 0;
    if (!edges->GetCount())
        return 1;
    // The listed edges carry their list index, so a merge marks those it removes on the way.
    NumberEdges(~uintptr_t(0), 0);
    for (uint32_t i = 0; i < edges->GetCount(); ++i)
        (*edges)[i]->uTag = i;
    for (uint32_t i = 0; i < edges->GetCount(); ++i) {
        kglLKLD_PM_WEdge* e = (*edges)[i];
        if (removed[i] || angle == 0 || (e->nFlags & PM_EDGE_BORDER) || !e->HasBothFaces())
            continue;
        if (angle > DihedralAngle(e))
            DeleteEdgeMergeFaces(e, e->pRightFace, 0, &removed, nullptr);
    }
    InvalidateAll();
    MarkBorders();
    return 1;
}

int kglLKLD_PolyMesh::SplitEdgesAtMidpoint(double jitter, kglFastMesh<kglLKLD_PM_WEdge*>* edges)
{
    kglFastMesh<kglLKLD_PM_WEdge*> selected;
    edges = kglPMListOr(*this, edges, selected, &kglLKLD_PolyMesh::GetSelectedEdges);
    if (!edges)
        return 0;
    for (kglLKLD_PM_WEdge* e : *edges) {
        kglVector4 p = kglPMMidpoint(e);
        if (jitter != 0) {
            kglPMRand();  // the first draw is skipped, as the editing tools always did
            for (int k = 0; k < 3; ++k)
                (&p.x)[k] += jitter * kglPMRand() / double(kglRand15Max);
        }
        kglLKLD_PM_WEdge* half;
        kglLKLD_PM_WVert* mid;
        if (SplitEdge(e, p, &half, &mid))
            SelectEdge(half);
    }
    return 1;
}

int kglLKLD_PolyMesh::ClassifyEdgesByAngle(double angle, kglFastMesh<kglLKLD_PM_WEdge*>* edges)
{
    kglFastMesh<kglLKLD_PM_WEdge*> selected;
    edges = kglPMListOr(*this, edges, selected, &kglLKLD_PolyMesh::GetSelectedEdges);
    if (!edges)
        return 0;
    for (kglLKLD_PM_WEdge* e : *edges) {
        // A border edge has no angle to measure and never shares its normals.
        if (!e->HasBothFaces() || (angle >= 0 && angle <= DihedralAngle(e))) {
            e->nFlags &= ~PM_EDGE_SMOOTH;
            e->pHeadVert->nFlags |= PM_VERT_SHARP;
            e->pTailVert->nFlags |= PM_VERT_SHARP;
            continue;
        }
        e->nFlags |= PM_EDGE_SMOOTH;
        UpdateSharpFlag(e->pHeadVert);
        UpdateSharpFlag(e->pTailVert);
    }
    return 1;
}

int kglLKLD_PolyMesh::TurnEdges(kglFastMesh<kglLKLD_PM_WEdge*>* edges)
{
    kglFastMesh<kglLKLD_PM_WEdge*> selected;
    edges = kglPMListOr(*this, edges, selected, &kglLKLD_PolyMesh::GetSelectedEdges);
    if (!edges)
        return 0;
    for (kglLKLD_PM_WEdge* e : *edges) {
        if (!e->HasBothFaces() || !e->pHeadLeftWing || !e->pTailRightWing ||
            e->pHeadLeftWing == e->pHeadRightWing || e->pTailRightWing == e->pTailLeftWing)
            continue;
        // The corners after the head on the left face and after the tail on the right face.
        kglLKLD_PM_WVert* p = e->pHeadLeftWing->OtherVert(e->pHeadVert);
        kglLKLD_PM_WVert* q = e->pTailRightWing->OtherVert(e->pTailVert);
        const uint32_t edgeFlags = e->nFlags;
        const double weight = e->dWeight;
        kglLKLD_PM_WFace* left = e->pLeftFace;
        const uint32_t faceFlags = e->pRightFace->nFlags;
        if (!DeleteEdgeMergeFaces(e, e->pRightFace, 0, nullptr, nullptr))
            continue;
        kglLKLD_PM_WEdge* turned;
        kglLKLD_PM_WFace* face;
        if (!MakeEdgeFace(p, q, left, &turned, &face, 0))
            continue;
        // Selection goes through the counted calls.
        turned->nFlags = edgeFlags & ~PM_SELECTED;
        turned->dWeight = weight;
        face->nFlags = faceFlags & ~PM_SELECTED;
        if (edgeFlags & PM_SELECTED)
            SelectEdge(turned);
        if (faceFlags & PM_SELECTED)
            SelectFace(face);
    }
    return 1;
}

int kglLKLD_PolyMesh::ZipBorders(double distance, double degrees, int flag, kglFastMesh<kglLKLD_PM_WEdge*>* edges)
{
    if (!std::isfinite(distance) || !std::isfinite(degrees))
        return 0;
    kglFastMesh<kglLKLD_PM_WEdge*> border;
    kglFastMesh<kglLKLD_PM_WVert*> verts;
    border.nGrow = verts.nGrow = 8192;
    if (edges) {
        NumberVerts(0, 0);
        for (kglLKLD_PM_WEdge* e : *edges) {
            if (!(e->nFlags & PM_EDGE_BORDER))
                continue;
            if (!border.Append(e))
                return 0;
            for (kglLKLD_PM_WVert* v : {e->pHeadVert, e->pTailVert})
                if ((v->nFlags & PM_VERT_BORDER) && !v->uTag) {
                    v->uTag = 1;
                    if (!verts.Append(v))
                        return 0;
                }
        }
    } else if (!GetBorderVerts(&verts) || !GetBorderEdges(&border)) {
        return 0;
    }
    const double c = std::cos(degrees * 0.01745329251994);
    // Edges and vertices made by the splits join the lists and are looked at in their turn.
    for (uint32_t i = 0; i < border.GetCount(); ++i) {
        kglLKLD_PM_WEdge* e = border[i];
        for (uint32_t j = 0; j < verts.GetCount(); ++j) {
            kglLKLD_PM_WVert* p = verts[j];
            if (p == e->pHeadVert || p == e->pTailVert)
                continue;
            kglVector4 head, tail, at;
            e->pHeadVert->GetPos(&head);
            e->pTailVert->GetPos(&tail);
            p->GetPos(&at);
            kglVector4 along = head - tail, w = at - head, u = at - tail;
            along.Normalize();
            const double f = w.Normalize(), g = u.Normalize();
            const double k = -kglVec3Dot(along, w), l = kglVec3Dot(along, u);
            // p lies between the ends, near the edge's line seen from one of them.
            if (f < distance || g < distance || k <= 0 || l <= 0 || (k <= c && l <= c))
                continue;
            kglLKLD_PM_WEdge* half;
            kglLKLD_PM_WVert* mid;
            if (!SplitEdge(e, at, &half, &mid) || !verts.Append(mid) || !border.Append(half))
                return 0;
        }
    }
    return WeldVerts(distance, flag, &verts);
}
