// Building the polygon mesh from indexed polygons and triangles, from the triangle-mesh kind's
// data and from the triangles of a display list: one vertex per point, one face per polygon, one edge per pair of neighbouring
// corners shared by the two faces that walk it in opposite directions, border wings paired
// round their vertices, smoothness and border marks set.
#include <cmath>
#include <new>

#include "KGL_Lorix/kglLorix.h"
#include "KGL_Lorix/kglLorixDisplayList.h"
#include "mesh/kglLKLD_PolyMesh.h"
#include "mesh/kglLKLD_TriMesh.h"
#include "scene/draw/kglDrawHooks.h"

namespace {

// Whether every index of each polygon lies below the point count and the polygons' sizes fit
// in the index list: the builders read nothing outside the arrays they are given.
bool IndicesFit(const kglFastMesh<unsigned int>& indices, const kglFastMesh<unsigned int>* sizes, uint32_t points)
{
    uint64_t used = indices.GetCount();
    if (sizes) {
        used = 0;
        for (unsigned int s : *sizes)
            used += s;
        if (used > indices.GetCount())
            return false;
    }
    for (uint64_t i = 0; i < used; ++i)
        if (indices[uint32_t(i)] >= points)
            return false;
    return true;
}

bool PointsFinite(const kglFastMesh<kglVector4>& points)
{
    for (const kglVector4& p : points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return false;
    return true;
}

// The scratch state of one build.
class PolyMeshBuilder {
public:
    explicit PolyMeshBuilder(kglLKLD_PolyMesh& m) : mesh(m) {}

    // One vertex per point (after the matrix), with its texture coordinates when given.
    bool AddPoints(kglFastMesh<kglVector4>& points, const kglFastMesh<kglVector2>* tex, const kglMatrix44* matrix);
    // Replaces a corner that repeats a vertex already in its polygon by a copy of the vertex.
    bool SplitRepeatedCorners(kglFastMesh<unsigned int>& indices, const kglFastMesh<unsigned int>& sizes);
    // A face through the corners; with triangles, a corner that cannot join its neighbours
    // moves to the vertex's lasting copy before it is given a copy of its own.
    bool AddPolygon(const unsigned int* corners, uint32_t n, bool lastingCopies);
    // Drops unused vertices, pairs border wings round each vertex and sets the marks.
    void Finish(bool markSmooth);

    kglFastMesh<kglLKLD_PM_WVert*> verts;

private:
    kglLKLD_PM_WVert* CopyOf(kglLKLD_PM_WVert* v);
    // True when the side from a to b can be made or joined: no edge there yet, or one edge
    // that the first face walks from b to a and no second face has taken; found is that edge.
    static bool CanJoin(kglLKLD_PM_WVert* a, kglLKLD_PM_WVert* b, kglLKLD_PM_WEdge*& found);
    // Whether every side of the polygon can be made or joined, the edges found kept in sides
    // for MakeFace.
    bool AllJoin(uint32_t n);
    bool MakeFace(uint32_t n);

    kglLKLD_PolyMesh& mesh;
    kglFastMesh<kglLKLD_PM_WVert*> corner;
    kglFastMesh<kglLKLD_PM_WEdge*> sides;
    uint64_t openSides = 0;  // edges made less edges joined: the border edges
};

bool PolyMeshBuilder::AddPoints(kglFastMesh<kglVector4>& points, const kglFastMesh<kglVector2>* tex,
                                const kglMatrix44* matrix)
{
    const uint32_t n = points.GetCount();
    if (matrix)
        matrix->TransformPointsInPlace(points.GetItems(), n);
    if (tex && tex->GetCount() != n)
        tex = nullptr;
    mesh.bTexCoords = tex ? 1 : 0;
    if (!verts.Reserve(n, 0))
        return false;
    for (uint32_t i = 0; i < n; ++i) {
        auto* v = new (std::nothrow) kglLKLD_PM_WVert(points[i]);
        if (!v)
            return false;
        mesh.AddVert(v);
        if (tex) {
            v->rgAttr[0] = (*tex)[i].x;
            v->rgAttr[1] = (*tex)[i].y;
        }
        verts.Append(v);
    }
    return true;
}

kglLKLD_PM_WVert* PolyMeshBuilder::CopyOf(kglLKLD_PM_WVert* v)
{
    auto* w = new (std::nothrow) kglLKLD_PM_WVert;
    if (!w || !verts.Append(w)) {
        delete w;
        return nullptr;
    }
    w->SetPos(v->vPos[0], v->vPos[1], v->vPos[2]);
    for (int i = 0; i < 6; ++i)
        w->rgAttr[i] = v->rgAttr[i];
    mesh.AddVert(w);
    return w;
}

bool PolyMeshBuilder::SplitRepeatedCorners(kglFastMesh<unsigned int>& indices, const kglFastMesh<unsigned int>& sizes)
{
    uint32_t o = 0;
    for (unsigned int n : sizes) {
        if (n >= 3) {
            for (uint32_t k = 0; k < n; ++k) {
                kglLKLD_PM_WVert* v = verts[indices[o + k]];
                if (!v->uTag) {
                    v->uTag = 1;
                    continue;
                }
                kglLKLD_PM_WVert* w = CopyOf(v);
                if (!w)
                    return false;
                w->uTag = 1;
                indices[o + k] = verts.GetCount() - 1;
            }
            for (uint32_t k = 0; k < n; ++k)
                verts[indices[o + k]]->uTag = 0;
        }
        o += n;
    }
    return true;
}

bool PolyMeshBuilder::CanJoin(kglLKLD_PM_WVert* a, kglLKLD_PM_WVert* b, kglLKLD_PM_WEdge*& found)
{
    found = b->FindEdgeTo(a);
    return !found || (!found->pRightFace && found->pHeadVert == a);
}

bool PolyMeshBuilder::AllJoin(uint32_t n)
{
    for (uint32_t k = 0; k < n; ++k)
        if (!CanJoin(corner[k], corner[(k + 1) % n], sides[k]))
            return false;
    return true;
}

bool PolyMeshBuilder::AddPolygon(const unsigned int* corners, uint32_t n, bool lastingCopies)
{
    if (!corner.SetCount(n, 0) || (sides.GetCount() < n && !sides.SetCount(n, 0)))
        return false;
    for (uint32_t k = 0; k < n; ++k)
        corner[k] = verts[corners[k]];
    if (!AllJoin(n) && lastingCopies) {
        // Triangles beyond the second on an edge gather on copies that outlast the triangle.
        for (uint32_t k = 0; k < n; ++k) {
            kglLKLD_PM_WVert* v = corner[k];
            if (!v->uTag) {
                kglLKLD_PM_WVert* w = CopyOf(v);
                if (!w)
                    return false;
                v->uTag = reinterpret_cast<uintptr_t>(w);
            }
            corner[k] = reinterpret_cast<kglLKLD_PM_WVert*>(v->uTag);
        }
    }
    if (!AllJoin(n)) {
        // The polygon stands on its own: it shares no vertex and no edge with the rest.
        for (uint32_t k = 0; k < n; ++k) {
            if (!(corner[k] = CopyOf(corner[k])))
                return false;
            sides[k] = nullptr;
        }
    }
    return MakeFace(n);
}

bool PolyMeshBuilder::MakeFace(uint32_t n)
{
    auto* f = new (std::nothrow) kglLKLD_PM_WFace;
    if (!f)
        return false;
    mesh.AddFace(f);
    for (uint32_t k = 0; k < n; ++k) {
        kglLKLD_PM_WVert* a = corner[k];
        kglLKLD_PM_WVert* b = corner[(k + 1) % n];
        kglLKLD_PM_WEdge* e = sides[k];  // as AllJoin found it: the corners are distinct
        auto* faceLink = new (std::nothrow) kglLKLD_PM_WLink(nullptr);
        if (!faceLink)
            return false;
        if (e) {
            e->pRightFace = f;
            --openSides;
        } else {
            e = new (std::nothrow) kglLKLD_PM_WEdge;
            auto* headLink = new (std::nothrow) kglLKLD_PM_WLink(e);
            auto* tailLink = new (std::nothrow) kglLKLD_PM_WLink(e);
            if (!e || !headLink || !tailLink) {
                delete faceLink;
                delete headLink;
                delete tailLink;
                delete e;
                return false;
            }
            e->pLeftFace = f;
            e->pHeadVert = b;
            e->pTailVert = a;
            mesh.AddEdge(e);
            ++openSides;
            b->AddLink(headLink);
            a->AddLink(tailLink);
        }
        faceLink->pEdge = e;
        f->AddLink(faceLink);
        sides[k] = e;
    }
    for (uint32_t k = 0; k < n; ++k)
        f->ConnectEdges(sides[k], sides[(k + 1) % n]);
    return true;
}

void PolyMeshBuilder::Finish(bool markSmooth)
{
    kglFastMesh<kglLKLD_PM_WEdge*> borders;
    for (kglLKLD_PM_WVert* v : verts) {
        v->uTag = 0;
        if (!v->nLinks) {
            mesh.DeleteVert(v);
            continue;
        }
        if (!openSides)
            continue;
        borders.SetCount(0, 0);
        kglRingForEach(v->pLinks, [&](kglLKLD_PM_WLink* link) {
            if (!link->pEdge->HasBothFaces())
                borders.Append(link->pEdge);
        });
        for (uint32_t i = 0; i + 1 < borders.GetCount(); i += 2)
            mesh.LinkWings(borders[i], borders[i + 1], nullptr);
    }
    if (markSmooth)
        mesh.MarkBuiltEdges();
    else
        mesh.MarkBorders();
}

}  // namespace

kglLKLD_PM_WVert* kglLKLD_PolyMesh::LinkWings(kglLKLD_PM_WEdge* e1, kglLKLD_PM_WEdge* e2, kglLKLD_PM_WFace* face)
{
    kglLKLD_PM_WVert* c = e1->CommonVert(e2);
    if (!c)
        return nullptr;
    for (auto [e, other] : {std::pair{e1, e2}, std::pair{e2, e1}}) {
        const bool head = e->pHeadVert == c;
        if (e->pLeftFace == face)
            (head ? e->pHeadLeftWing : e->pTailLeftWing) = other;
        else
            (head ? e->pHeadRightWing : e->pTailRightWing) = other;
    }
    return c;
}

void kglLKLD_PolyMesh::MarkBuiltEdges()
{
    kglRingForEach(pEdges, [](kglLKLD_PM_WEdge* e) {
        if (e->HasBothFaces()) {
            e->ClassifySmooth(-1.0);
            return;
        }
        e->nFlags |= PM_EDGE_BORDER;
        e->pHeadVert->nFlags |= PM_VERT_SHARP | PM_VERT_BORDER;
        e->pTailVert->nFlags |= PM_VERT_SHARP | PM_VERT_BORDER;
    });
}

int kglLKLD_PolyMesh::BuildFromPolygons(kglFastMesh<kglVector4>* points, kglFastMesh<unsigned int>* indices,
                                        kglFastMesh<unsigned int>* sizes, kglFastMesh<kglVector2>* tex,
                                        const kglMatrix44* matrix)
{
    Clear();
    if (!points || !indices || !sizes || !IndicesFit(*indices, sizes, points->GetCount()) || !PointsFinite(*points))
        return 0;
    if (points->GetCount() < 3 || sizes->GetCount() == 0)
        return 1;
    PolyMeshBuilder b(*this);
    bool ok = b.AddPoints(*points, tex, matrix) && b.SplitRepeatedCorners(*indices, *sizes);
    uint32_t o = 0;
    for (uint32_t i = 0; ok && i < sizes->GetCount(); o += (*sizes)[i++])
        if ((*sizes)[i] >= 3)
            ok = b.AddPolygon(indices->ItemPtr(o), (*sizes)[i], false);
    if (!ok) {
        Clear();
        return 0;
    }
    b.Finish(true);
    return 1;
}

int kglLKLD_PolyMesh::BuildFromTriangles(kglFastMesh<kglVector4>* points, kglFastMesh<unsigned int>* indices,
                                         kglFastMesh<kglVector2>* tex, const kglMatrix44* matrix)
{
    Clear();
    if (!points || !indices || !IndicesFit(*indices, nullptr, points->GetCount()) || !PointsFinite(*points))
        return 0;
    const uint32_t t = indices->GetCount() / 3;
    if (points->GetCount() < 3 || t == 0)
        return 1;
    kglFastMesh<unsigned int> sizes;
    if (!sizes.SetCount(t, 0)) {
        Clear();
        return 0;
    }
    for (unsigned int& s : sizes)
        s = 3;
    PolyMeshBuilder b(*this);
    bool ok = b.AddPoints(*points, tex, matrix) && b.SplitRepeatedCorners(*indices, sizes);
    for (uint32_t j = 0; ok && j < t; ++j)
        ok = b.AddPolygon(indices->ItemPtr(3 * j), 3, true);
    if (!ok) {
        Clear();
        return 0;
    }
    b.Finish(true);
    return 1;
}

int kglLKLD_PolyMesh::BuildFromTriMesh(kglLKLD_TriMesh* tri, const kglMatrix44* matrix)
{
    Clear();
    if (!tri)
        return 0;
    kglFastMesh<kglVector4> points;
    kglFastMesh<unsigned int> indices, sizes;
    kglFastMesh<kglLKLD_TriMesh_Triangle>& triangles = *tri->GetTriangles();
    if (!points.Assign(*tri->GetVertices()) || !indices.SetCount(3 * triangles.GetCount(), 0) ||
        !sizes.SetCount(triangles.GetCount(), 0))
        return 0;
    for (uint32_t j = 0; j < triangles.GetCount(); ++j) {
        sizes[j] = 3;
        for (int k = 0; k < 3; ++k)
            indices[3 * j + k] = uint32_t(triangles[j].nVertIdx[k]);  // a negative index fails the check
    }
    if (!IndicesFit(indices, &sizes, points.GetCount()) || !PointsFinite(points))
        return 0;
    PolyMeshBuilder b(*this);
    bool ok = b.AddPoints(points, nullptr, matrix) && b.SplitRepeatedCorners(indices, sizes);
    kglFastMesh<unsigned char>& sel = *tri->GetVertexSel();
    for (uint32_t i = 0; ok && i < sel.GetCount() && i < b.verts.GetCount(); ++i)
        if (sel[i])
            SelectVert(b.verts[i]);
    for (uint32_t j = 0; ok && j < triangles.GetCount(); ++j)
        ok = b.AddPolygon(indices.ItemPtr(3 * j), 3, true);
    if (!ok) {
        Clear();
        return 0;
    }
    b.Finish(false);
    return 1;
}

int kglLKLD_PolyMesh::BuildFromDisplayList(kglLX_DisplayList* list, const kglMatrix44* matrix)
{
    Clear();
    kglLorix* lorix = kglGetLorix();
    if (!list || !lorix)
        return 0;
    kglFastMesh<float> floats;
    kglFastMesh<uint32_t> corners;
    auto* collect = new (std::nothrow) kglLX_EnumDListCB_IndexedTriMesh(&floats, nullptr, nullptr, nullptr, &corners);
    if (!collect)
        return 0;
    const int read = lorix->EnumDisplayList(list, collect);
    collect->Release();
    kglFastMesh<kglVector4> points;
    kglFastMesh<unsigned int> sizes;
    if (read != 1 || !points.SetCount(floats.GetCount() / 3, 0) || !sizes.SetCount(corners.GetCount() / 3, 0))
        return 0;
    for (uint32_t i = 0; i < points.GetCount(); ++i)
        points[i] = {floats[3 * i], floats[3 * i + 1], floats[3 * i + 2], 1.0};
    for (unsigned int& s : sizes)
        s = 3;
    return BuildFromPolygons(&points, &corners, &sizes, nullptr, matrix);
}
