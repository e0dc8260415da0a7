// The polygon mesh's face operations: deleting faces and moving them into another mesh,
// splitting faces (halves, triangles, cut corners, quads round the centre), splitting vertices
// where separate fans of faces meet, and the inset offsets of the selected faces.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "KGL_Lorix/kglLorix.h"
#include "KGL_Lorix/kglLorixTess.h"
#include "mesh/kglLKLD_PolyMesh.h"
#include "mesh/kglPolyMeshEdit.h"
#include "scene/draw/kglDrawHooks.h"

namespace {

constexpr uintptr_t kRunEnd = 0xFFFFFFFF;

// The face's sides in walking direction 0 from its first link; false on a broken ring.
bool SidesOf(kglLKLD_PM_WFace* face, std::vector<kglLKLD_PM_WEdge*>& sides)
{
    sides.clear();
    kglLKLD_PM_WEdge* e = face->pLinks ? face->pLinks->pEdge : nullptr;
    for (uint32_t i = 0; e && i < face->nLinks; ++i) {
        sides.push_back(e);
        e = face->NextEdge(e, 0);
    }
    return e && sides.size() == face->nLinks;
}

// The wing on the side without a face (the left one when both are missing).
kglLKLD_PM_WEdge*& OutsideWing(kglLKLD_PM_WEdge* e, const kglLKLD_PM_WVert* v)
{
    const bool head = e->pHeadVert == v;
    if (!e->pLeftFace)
        return head ? e->pHeadLeftWing : e->pTailLeftWing;
    return head ? e->pHeadRightWing : e->pTailRightWing;
}

// Pairs the border edges at the vertex through their outside wings: each with the border edge
// met walking round its fan of faces, so that every fan ends on its own two border edges.
void RelinkBorderWings(kglLKLD_PM_WVert* v)
{
    kglRingForEach(v->pLinks, [&](kglLKLD_PM_WLink* link) {
        kglLKLD_PM_WEdge* b = link->pEdge;
        kglLKLD_PM_WFace* face = b->pLeftFace ? b->pLeftFace : b->pRightFace;
        if (b->HasBothFaces() || !face)
            return;
        kglLKLD_PM_WEdge* e = b;
        for (uint32_t steps = 0; steps <= v->nLinks; ++steps) {
            kglLKLD_PM_WEdge* w = e->WingAt(face, v);
            if (!w)
                return;
            kglLKLD_PM_WFace* across = w->OtherFace(face);
            if (!across || w == b) {
                OutsideWing(b, v) = w;
                OutsideWing(w, v) = b;
                return;
            }
            face = across;
            e = w;
        }
    });
}

void MarkBorder(kglLKLD_PM_WEdge* e)
{
    e->nFlags |= PM_EDGE_BORDER;
    e->nFlags &= ~PM_EDGE_SMOOTH;
    e->pHeadVert->nFlags |= PM_VERT_BORDER;
    e->pTailVert->nFlags |= PM_VERT_BORDER;
}

// The records of one triangulation: runs of a primitive kind, vertex addresses and an end mark,
// as the drawing keeps them per face.
class MyTessCallbackSplit final : public kglLX_TessCallback {
public:
    void Begin(kglLX_Primitives kind) override { stream.Append(uintptr_t(kind)); }
    void Vertex(void* data) override { stream.Append(reinterpret_cast<uintptr_t>(*static_cast<kglLKLD_PM_WVert**>(data))); }
    void End() override { stream.Append(kRunEnd); }

    kglFastMesh<uintptr_t> stream;
};

MyTessCallbackSplit splitCallback;

// The triangles of the face into the split stream: its drawing's when still valid, else a new
// tessellation; false when neither is to be had.
bool TriangleStream(kglLKLD_PM_WFace* face, kglFastMesh<kglLKLD_PM_WVert*>& verts)
{
    splitCallback.stream.SetCount(0, 0);
    if (!(face->nDirty & PM_DIRTY_FACE_VERTS))
        return splitCallback.stream.Assign(face->mshVerts);
    kglLorix* display = kglGetLorix();
    // A tessellator lives no longer than this call: a kept one could outlive its display.
    kglLX_Tesselator* tess = display ? display->CreateTesselator(splitCallback) : nullptr;
    if (!tess)
        return false;
    display->TessBeginPolygon(tess);
    for (kglLKLD_PM_WVert*& v : verts) {
        kglVector4 p;
        display->TessVertex(tess, *v->GetPos(&p), &v);
    }
    display->TessEndPolygon(tess);
    display->DeleteTesselator(tess);
    return splitCallback.stream.GetCount() > 0;
}

// The corner pairs of every triangle of the stream's runs of triangles, strips and fans.
std::vector<std::pair<kglLKLD_PM_WVert*, kglLKLD_PM_WVert*>> TrianglePairs(const kglFastMesh<uintptr_t>& stream)
{
    std::vector<std::pair<kglLKLD_PM_WVert*, kglLKLD_PM_WVert*>> pairs;
    auto vert = [](uintptr_t v) { return reinterpret_cast<kglLKLD_PM_WVert*>(v); };
    for (uint32_t i = 0; i < stream.GetCount();) {
        const uintptr_t kind = stream[i++];
        const uint32_t first = i;
        while (i < stream.GetCount() && stream[i] != kRunEnd)
            ++i;
        const uint32_t n = i - first;
        // Triangles come three corners at a time; strips and fans make one per further corner.
        const uint32_t step = kind == kglLX_Triangles ? 3 : 1;
        for (uint32_t k = 0; k + 2 < n; k += step) {
            const uintptr_t a = kind == kglLX_TriangleFan ? stream[first] : stream[first + k];
            const uintptr_t b = stream[first + k + 1], c = stream[first + k + 2];
            pairs.push_back({vert(a), vert(b)});
            pairs.push_back({vert(b), vert(c)});
            pairs.push_back({vert(c), vert(a)});
        }
        ++i;
    }
    return pairs;
}

}  // namespace

int kglLKLD_PolyMesh::DeleteFaces(kglFastMesh<kglLKLD_PM_WFace*>* faces, kglFastMesh<kglLKLD_PM_WEdge*>* collector)
{
    kglFastMesh<kglLKLD_PM_WFace*> selected;
    faces = kglPMListOr(*this, faces, selected, &kglLKLD_PolyMesh::GetSelectedFaces);
    if (!faces)
        return 0;
    if (collector)
        collector->SetCount(0, 0);
    std::vector<kglLKLD_PM_WEdge*> sides;
    std::vector<kglLKLD_PM_WVert*> corners;
    for (kglLKLD_PM_WFace* p : *faces) {
        if (!p)
            continue;
        p->InvalidateVerts();
        sides.clear();
        corners.clear();
        kglRingForEach(p->pLinks, [&](kglLKLD_PM_WLink* link) { sides.push_back(link->pEdge); });
        for (kglLKLD_PM_WEdge* e : sides) {
            for (kglLKLD_PM_WVert* v : {e->pHeadVert, e->pTailVert})
                if (std::find(corners.begin(), corners.end(), v) == corners.end())
                    corners.push_back(v);
            kglLKLD_PM_WFace* other = e->OtherFace(p);
            if (!other || other == p) {
                p->RemoveEdge(e);
                e->pHeadVert->RemoveEdge(e);
                e->pTailVert->RemoveEdge(e);
                DeleteEdge(e);
                continue;
            }
            (e->pLeftFace == p ? e->pLeftFace : e->pRightFace) = nullptr;
            MarkBorder(e);
            if (collector && !collector->Append(e))
                return 0;
        }
        DeleteFace(p);
        for (kglLKLD_PM_WVert* v : corners) {
            if (v->pLinks)
                RelinkBorderWings(v);
            else
                DeleteVert(v);
        }
    }
    return 1;
}

int kglLKLD_PolyMesh::MoveFaces(kglLKLD_PolyMesh* target, kglFastMesh<kglLKLD_PM_WFace*>* faces)
{
    kglFastMesh<kglLKLD_PM_WFace*> selected, kept;
    faces = kglPMListOr(*this, faces, selected, &kglLKLD_PolyMesh::GetSelectedFaces);
    if (!faces || !target || target == this)
        return 0;
    if (!faces->GetCount() || faces->GetCount() >= nFaces)
        return 1;
    if (!target->Copy(this, nullptr))
        return 0;
    NumberFaces(0, 0);
    for (kglLKLD_PM_WFace* f : *faces)
        f->uTag = 1;
    // The copies lie in the same ring order; those of the faces that stay here are dropped there.
    bool ok = true;
    kglLKLD_PM_WFace* copy = target->pFaces;
    kglRingForEach(pFaces, [&](kglLKLD_PM_WFace* f) {
        if (ok && !f->uTag)
            ok = kept.Append(copy);
        copy = copy->pNext;
    });
    if (!ok || !DeleteFaces(faces, nullptr))
        return 0;
    return target->DeleteFaces(&kept, nullptr);
}

int kglLKLD_PolyMesh::SplitFaces(int type, kglFastMesh<kglLKLD_PM_WFace*>* faces)
{
    kglFastMesh<kglLKLD_PM_WFace*> selected;
    faces = kglPMListOr(*this, faces, selected, &kglLKLD_PolyMesh::GetSelectedFaces);
    if (!faces || type < 0 || type > 3)
        return 0;
    // Faces are split in place; the list is kept as it was given.
    std::vector<kglLKLD_PM_WFace*> list(faces->begin(), faces->end());
    std::vector<kglVector4> centres;
    for (kglLKLD_PM_WFace* f : list) {
        kglVector4 c;
        centres.push_back(*f->GetCenter(&c));
    }
    NumberEdges(0, 0);
    kglFastMesh<kglLKLD_PM_WVert*> verts;
    std::vector<kglLKLD_PM_WEdge*> sides;
    std::vector<kglLKLD_PM_WVert*> mids;
    auto cut = [&](kglLKLD_PM_WVert* a, kglLKLD_PM_WVert* b, kglLKLD_PM_WFace* f, int precheck) -> kglLKLD_PM_WFace* {
        kglLKLD_PM_WEdge* e;
        kglLKLD_PM_WFace* g;
        if (!MakeEdgeFace(a, b, f, &e, &g, precheck))
            return nullptr;
        e->nFlags |= PM_EDGE_SMOOTH;
        SelectFace(g);
        return g;
    };
    // The midpoint vertex of each side, splitting the sides that have none yet.
    auto midpoints = [&](kglLKLD_PM_WFace* f) {
        if (!SidesOf(f, sides))
            return false;
        mids.clear();
        for (kglLKLD_PM_WEdge* e : sides) {
            if (!e->uTag) {
                kglLKLD_PM_WEdge* half;
                kglLKLD_PM_WVert* mid;
                if (!SplitEdge(e, kglPMMidpoint(e), &half, &mid))
                    return false;
                e->uTag = half->uTag = reinterpret_cast<uintptr_t>(mid);
            }
            mids.push_back(reinterpret_cast<kglLKLD_PM_WVert*>(e->uTag));
        }
        return true;
    };
    for (size_t i = 0; i < list.size(); ++i) {
        kglLKLD_PM_WFace* f = list[i];
        if (!f || f->nLinks < 3 || (type < 2 && f->nLinks == 3))
            continue;
        if (type == 0) {
            if (!f->GetVerts(&verts, 1))
                return 0;
            cut(verts[0], verts[verts.GetCount() / 2], f, 0);
        } else if (type == 1) {
            if (!f->GetVerts(&verts, 1) || !TriangleStream(f, verts))
                return 0;
            std::vector<kglLKLD_PM_WFace*> pieces{f};
            for (auto [a, b] : TrianglePairs(splitCallback.stream))
                for (kglLKLD_PM_WFace* piece : pieces)
                    if (piece->HasVert(a) && piece->HasVert(b)) {
                        if (kglLKLD_PM_WFace* g = cut(a, b, piece, 1))
                            pieces.push_back(g);
                        break;
                    }
        } else if (type == 2) {
            if (!midpoints(f))
                return 0;
            // Each cut leaves a corner behind and goes on in the rest, the inner polygon last.
            kglLKLD_PM_WFace* rest = f;
            for (size_t k = 0; k < mids.size() && rest && rest->nLinks >= 4; ++k)
                rest = cut(mids[(k + 1) % mids.size()], mids[k], rest, 0);
        } else {
            if (!midpoints(f))
                return 0;
            kglLKLD_PM_WFace* rest = cut(mids[1], mids[0], f, 0);
            kglLKLD_PM_WEdge* spoke;
            kglLKLD_PM_WVert* centre;
            if (!rest || !SplitEdge(rest->pLinks->pEdge, centres[i], &spoke, &centre))
                return 0;
            spoke->nFlags |= PM_EDGE_SMOOTH;
            for (size_t k = 2; k < mids.size(); ++k)
                cut(centre, mids[k], rest, 0);
        }
    }
    return 1;
}

int kglLKLD_PolyMesh::SplitVerts(int byBorder, int bySelection, kglFastMesh<kglLKLD_PM_WVert*>* verts)
{
    if (!byBorder && !bySelection)
        return 1;
    kglFastMesh<kglLKLD_PM_WVert*> all;
    if (!verts && !GetAllVerts(&all))
        return 0;
    auto selected = [](const kglLKLD_PM_WFace* f) { return f && (f->nFlags & PM_SELECTED); };
    auto isCut = [&](const kglLKLD_PM_WEdge* e) {
        return (byBorder && (e->nFlags & PM_EDGE_BORDER)) ||
               (bySelection && selected(e->pLeftFace) != selected(e->pRightFace));
    };
    std::vector<kglLKLD_PM_WEdge*> ring;
    for (kglLKLD_PM_WVert* r : verts ? *verts : all) {
        kglLKLD_PM_WEdge* q = nullptr;
        kglRingForEach(r->pLinks, [&](kglLKLD_PM_WLink* link) {
            if (!q && isCut(link->pEdge))
                q = link->pEdge;
        });
        if (!q)
            continue;
        const int dir = (r == q->pHeadVert) == (q->pLeftFace != nullptr) ? 1 : 0;
        ring.clear();
        kglLKLD_PM_WEdge* e = q;
        for (uint32_t i = 0; e && i < r->nLinks; ++i) {
            ring.push_back(e);
            e = r->GetWing(e, dir);
        }
        // The first fan stays; every further one, from its opening cut edge to its closing one,
        // moves to a vertex of its own.
        int cuts = 0;
        kglLKLD_PM_WEdge* opening = nullptr;
        kglLKLD_PM_WVert* moved = nullptr;
        for (kglLKLD_PM_WEdge* d : ring) {
            const bool cutEdge = isCut(d);
            if (cutEdge && ++cuts % 2 == 1) {
                opening = d;
                if (cuts >= 3) {
                    kglVector4 p;
                    moved = new (std::nothrow) kglLKLD_PM_WVert(*r->GetPos(&p));
                    if (!moved)
                        return 0;
                    moved->nFlags = r->nFlags & ~PM_SELECTED;
                    AddVert(moved);
                }
            }
            if (moved) {
                auto* link = new (std::nothrow) kglLKLD_PM_WLink(d);
                if (!link)
                    return 0;
                r->RemoveEdge(d);
                moved->AddLink(link);
                (d->pHeadVert == r ? d->pHeadVert : d->pTailVert) = moved;
            }
            if (cutEdge && cuts % 2 == 0) {
                LinkWings(opening, d, nullptr);
                moved = nullptr;
            }
        }
    }
    return 1;
}

int kglLKLD_PolyMesh::GetInsetOffsets(double distance, kglFastMesh<kglVector4>* out)
{
    kglFastMesh<kglLKLD_PM_WVert*> verts;
    if (!std::isfinite(distance) || !GetVertsOfSelectedFaces(&verts))
        return 0;
    if (!verts.GetCount())
        return 1;
    if (out)
        distance = 1;
    NumberVerts(~uintptr_t(0), 0);
    std::vector<kglVector4> sums;
    std::vector<uint32_t> counts;
    kglFastMesh<kglLKLD_PM_WVert*> corners;
    bool ok = true;
    kglRingForEach(pFaces, [&](kglLKLD_PM_WFace* f) {
        if (!ok || !(f->nFlags & PM_SELECTED) || f->nLinks < 3)
            return;
        if (!(ok = f->GetVerts(&corners, 0)))
            return;
        // The face's plane frame: the first axis toward the second corner, the third the normal.
        kglVector4 n, p0, p1;
        f->GetNormal(&n);
        corners[0]->GetPos(&p0);
        corners[1]->GetPos(&p1);
        kglVector4 ax = p1 - p0;
        ax = ax - n * kglVec3Dot(ax, n);
        ax.Normalize();
        const kglVector4 ay = kglVec3Cross(n, ax);
        auto toFrame = [&](const kglVector4& v) { return kglVector4{kglVec3Dot(v, ax), kglVec3Dot(v, ay), 0, 0}; };
        const uint32_t count = corners.GetCount();
        double firstSign = 1;
        for (uint32_t i = 0; i < count; ++i) {
            kglVector4 c, next, prev;
            corners[i]->GetPos(&c);
            corners[(i + 1) % count]->GetPos(&next);
            corners[(i + count - 1) % count]->GetPos(&prev);
            kglVector4 d1 = toFrame(next - c), d2 = toFrame(prev - c);
            const double z = d1.x * d2.y - d1.y * d2.x;
            const double s = z > 0 ? 1 : z < 0 ? -1 : firstSign;
            if (i == 0 && z < 0)
                firstSign = -1;
            d1.Normalize();
            d2.Normalize();
            kglVector4 b = d1 + d2;
            double length;
            if (std::sqrt(b.x * b.x + b.y * b.y) < 0.001) {
                // A straight corner: straight across, perpendicular to the sides.
                b = {d2.y, -d2.x, 0, 0};
                length = s * distance;
            } else {
                b.Normalize();
                length = s * distance / std::sin(std::acos(std::clamp(kglVec3Dot(d1, d2), -1.0, 1.0)) / 2);
            }
            const kglVector4 offset = (ax * b.x + ay * b.y) * length;
            kglLKLD_PM_WVert* v = corners[i];
            if (v->uTag == ~uintptr_t(0)) {
                v->uTag = sums.size();
                sums.push_back({0, 0, 0, 0});
                counts.push_back(0);
            }
            sums[v->uTag] += offset;
            ++counts[v->uTag];
        }
    });
    if (!ok)
        return 0;
    // A vertex on no face of three corners or more gets no direction: zero, not what the list held.
    if (out && (!out->SetCount(0, 0) || !out->SetCount(verts.GetCount(), 1)))
        return 0;
    for (uint32_t i = 0; i < verts.GetCount(); ++i) {
        kglLKLD_PM_WVert* v = verts[i];
        if (v->uTag == ~uintptr_t(0))
            continue;
        const kglVector4 average = sums[v->uTag] * (1.0 / counts[v->uTag]);
        if (out)
            (*out)[i] = {average.x, average.y, average.z, 1};
        else
            v->SetPos(v->vPos[0] + average.x, v->vPos[1] + average.y, v->vPos[2] + average.z);
    }
    if (!out)
        InvalidateAll();
    return 1;
}
