// Catmull-Clark subdivision of the polygon mesh with weighted creases: each pass places a point
// per face, per edge and per vertex, then builds the quads round every face point into a scratch
// mesh that replaces this one; and the subdivision of the selected faces alone, stitched back.
#include "mesh/kglLKLD_PolyMesh.h"

namespace {

constexpr uint32_t kNoPoint = 0;  // record tags hold point index + 1

kglVector4 Pos(const kglLKLD_PM_WVert* v)
{
    return {v->vPos[0], v->vPos[1], v->vPos[2], 1};
}

kglVector4 Lerp(double w, const kglVector4& a, const kglVector4& b)
{
    return {w * a.x + (1 - w) * b.x, w * a.y + (1 - w) * b.y, w * a.z + (1 - w) * b.z, 1};
}

// One pass over the input mesh: the new points (face points, then edge points, then vertex
// points, as they are placed) and the quads on them, by point index.
class SubdivisionPass {
public:
    SubdivisionPass(kglLKLD_PolyMesh& m, bool borders, bool fixBorder)
        : mesh(m), borders(borders), fixBorder(fixBorder)
    {
    }

    // False when a vertex's walk round its faces breaks or memory runs out.
    bool Place();
    bool MakeQuads();
    // Builds the scratch mesh on the quads and gives the edges from vertex points to edge points
    // the weight of the edge they halve. The builder joins each edge by the two quads that walk
    // it in opposite directions, so the quads' sides already agree as orienting would make them.
    bool Build(kglLKLD_PolyMesh& out);

private:
    bool AddPoint(const kglVector4& p, uintptr_t& tag);
    kglVector4 Point(uintptr_t tag) const { return points[uint32_t(tag - 1)]; }
    bool PlaceFacePoints();
    bool PlaceEdgePoints();
    bool PlaceVertexPoints();
    bool BorderVertexPoint(kglLKLD_PM_WVert* v, kglVector4& out);
    bool InteriorVertexPoint(kglLKLD_PM_WVert* v, kglVector4& out);
    // Drops the points no quad uses, keeping the order of the others, so that the builder's
    // vertex ring matches the point list.
    bool DropUnusedPoints();

    kglLKLD_PolyMesh& mesh;
    const bool borders, fixBorder;
    kglFastMesh<kglVector4> points;
    kglFastMesh<unsigned int> indices, sizes;
    kglFastMesh<uint32_t> renumber;  // old point index → new one
};

bool SubdivisionPass::AddPoint(const kglVector4& p, uintptr_t& tag)
{
    if (!points.Append(p))
        return false;
    tag = points.GetCount();
    return true;
}

bool SubdivisionPass::Place()
{
    return PlaceFacePoints() && PlaceEdgePoints() && PlaceVertexPoints();
}

bool SubdivisionPass::PlaceFacePoints()
{
    bool ok = true;
    kglRingForEach(mesh.pFaces, [&](kglLKLD_PM_WFace* f) {
        f->uTag = kNoPoint;
        uint32_t interior = 0;
        kglLKLD_PM_WLink* l = f->pLinks;
        for (uint32_t i = 0; l && i < f->nLinks; ++i, l = l->pNext)
            if (!(l->pEdge->nFlags & PM_EDGE_BORDER))
                ++interior;
        if (ok && (borders || interior >= 2)) {
            kglVector4 c;
            ok = AddPoint(*f->GetCenter(&c), f->uTag);
        }
    });
    return ok;
}

bool SubdivisionPass::PlaceEdgePoints()
{
    bool ok = true;
    kglRingForEach(mesh.pEdges, [&](kglLKLD_PM_WEdge* e) {
        e->uTag = kNoPoint;
        if (!ok)
            return;
        const kglVector4 h = Pos(e->pHeadVert), t = Pos(e->pTailVert);
        const kglVector4 mid = (h + t) * 0.5;
        if (e->HasBothFaces() && e->pLeftFace->uTag && e->pRightFace->uTag) {
            kglVector4 p = (h + t + Point(e->pLeftFace->uTag) + Point(e->pRightFace->uTag)) * 0.25;
            if (e->dWeight != 0)
                p = Lerp(e->dWeight, mid, p);
            ok = AddPoint(p, e->uTag);
        } else if (borders) {
            ok = AddPoint(mid, e->uTag);
        }
    });
    return ok;
}

bool SubdivisionPass::PlaceVertexPoints()
{
    bool ok = true;
    kglRingForEach(mesh.pVerts, [&](kglLKLD_PM_WVert* v) {
        v->uTag = kNoPoint;
        if (!ok)
            return;
        kglVector4 p;
        if (v->nFlags & PM_VERT_BORDER) {
            if (borders && BorderVertexPoint(v, p))
                ok = AddPoint(p, v->uTag);
        } else {
            ok = InteriorVertexPoint(v, p) && AddPoint(p, v->uTag);
        }
    });
    return ok;
}

// The border curve rule between exactly two border edges, pulled back by their mean weight;
// a corner of the border, or any border vertex with fixBorder, stays where it is.
bool SubdivisionPass::BorderVertexPoint(kglLKLD_PM_WVert* v, kglVector4& out)
{
    const kglVector4 pos = Pos(v);
    out = pos;
    if (fixBorder)
        return true;
    kglLKLD_PM_WEdge* border[2] = {};
    uint32_t count = 0;
    kglLKLD_PM_WLink* l = v->pLinks;
    for (uint32_t i = 0; l && i < v->nLinks; ++i, l = l->pNext)
        if (l->pEdge->nFlags & PM_EDGE_BORDER) {
            if (count < 2)
                border[count] = l->pEdge;
            ++count;
        }
    if (count != 2)
        return true;
    out = (pos * 6 + Pos(border[0]->OtherVert(v)) + Pos(border[1]->OtherVert(v))) * 0.125;
    const double s = 0.5 * (border[0]->dWeight + border[1]->dWeight);
    if (s != 0)
        out = Lerp(s, pos, out);
    return true;
}

bool SubdivisionPass::InteriorVertexPoint(kglLKLD_PM_WVert* v, kglVector4& out)
{
    const uint32_t n = v->nLinks;
    if (!n || !v->pLinks)
        return false;
    const kglVector4 pos = Pos(v);

    // The average of the other ends, and the creases among the edges.
    kglVector4 r{0, 0, 0, 1}, crease{0, 0, 0, 1};
    uint32_t creases = 0;
    double weightSum = 0;
    kglLKLD_PM_WLink* l = v->pLinks;
    for (uint32_t i = 0; i < n; ++i, l = l->pNext) {
        const kglVector4 other = Pos(l->pEdge->OtherVert(v));
        r += other;
        if (l->pEdge->dWeight != 0) {
            ++creases;
            weightSum += l->pEdge->dWeight;
            crease += other;
        }
    }
    r = r * (1.0 / n);

    // The average of the face points, walking round the vertex.
    kglLKLD_PM_WEdge* e = v->pLinks->pEdge;
    kglLKLD_PM_WFace* first = e->pLeftFace ? e->pLeftFace : e->pRightFace;
    kglVector4 q{0, 0, 0, 1};
    uint32_t visited = 0;
    for (kglLKLD_PM_WFace* f = first; visited < n;) {
        if (!f || !f->uTag)
            return false;
        q += Point(f->uTag);
        ++visited;
        f = v->NextFace(f, 1, &e);
        if (f == first)
            break;
    }
    q = q * (1.0 / visited);

    const kglVector4 smooth = (q + r + pos * (double(n) - 2)) * (1.0 / n);
    const double a = creases ? weightSum / creases : 0;
    if (creases == 2) {
        const kglVector4 c = (pos * 6 + crease) * 0.125;
        out = a < 1 ? Lerp(a, c, smooth) : c;
    } else if (creases > 2) {
        out = Lerp(a, pos, smooth);
    } else {
        out = smooth;
    }
    return true;
}

// Round each face point, one quad per corner whose vertex has a point between two edges that
// have theirs, walking the face backwards from its first link: corners in the face's own turning
// sense, so that the quads of neighbouring faces share their edges the opposite way round.
bool SubdivisionPass::MakeQuads()
{
    bool ok = true;
    kglRingForEach(mesh.pFaces, [&](kglLKLD_PM_WFace* f) {
        if (!ok || !f->uTag || !f->pLinks)
            return;
        kglLKLD_PM_WEdge* e = f->pLinks->pEdge;
        for (uint32_t i = 0; ok && i < f->nLinks; ++i) {
            kglLKLD_PM_WEdge* next = f->NextEdge(e, 1);
            if (!next)
                break;
            kglLKLD_PM_WVert* corner = e->CommonVert(next);
            if (e->uTag && next->uTag && corner && corner->uTag) {
                for (uintptr_t tag : {f->uTag, next->uTag, corner->uTag, e->uTag})
                    ok = ok && indices.Append((unsigned int)(tag - 1));
                ok = ok && sizes.Append(4);
            }
            e = next;
        }
    });
    return ok && DropUnusedPoints();
}

bool SubdivisionPass::DropUnusedPoints()
{
    const uint32_t n = points.GetCount();
    if (!renumber.SetCount(n, 0))
        return false;
    for (uint32_t i = 0; i < n; ++i)
        renumber[i] = 0;
    for (unsigned int i : indices)
        renumber[i] = 1;
    uint32_t kept = 0;
    for (uint32_t i = 0; i < n; ++i) {
        if (!renumber[i])
            continue;
        points[kept] = points[i];
        renumber[i] = ++kept;  // again index + 1, 0 for dropped
    }
    points.SetCount(kept, 0);
    for (unsigned int& i : indices)
        i = renumber[i] - 1;
    return true;
}

bool SubdivisionPass::Build(kglLKLD_PolyMesh& out)
{
    if (!out.BuildFromPolygons(&points, &indices, &sizes, nullptr, nullptr))
        return false;
    kglFastMesh<kglLKLD_PM_WVert*> verts;
    if (!out.GetAllVerts(&verts) || verts.GetCount() != points.GetCount())
        return false;
    auto vertexOf = [&](uintptr_t tag) -> kglLKLD_PM_WVert* {
        const uint32_t k = tag ? renumber[uint32_t(tag - 1)] : 0;
        return k ? verts[k - 1] : nullptr;
    };
    kglRingForEach(mesh.pEdges, [&](kglLKLD_PM_WEdge* e) {
        if (e->dWeight == 0 || !e->uTag)
            return;
        kglLKLD_PM_WVert* mid = vertexOf(e->uTag);
        for (kglLKLD_PM_WVert* end : {e->pHeadVert, e->pTailVert}) {
            kglLKLD_PM_WVert* v = vertexOf(end->uTag);
            if (kglLKLD_PM_WEdge* half = v && mid ? v->FindEdgeTo(mid) : nullptr)
                half->dWeight = e->dWeight;
        }
    });
    return true;
}

}  // namespace

// The scratch mesh's records become this mesh's, in their ring order, with the scratch mesh's
// state (no flags, hooks or smoothing angle): what a copy would give, without making every
// record twice. The records are freshly built, so every cached value is out of date already.
void kglLKLD_PolyMesh::TakeOver(kglLKLD_PolyMesh& scratch)
{
    Clear();
    Merge(&scratch, 0, 1, nullptr);
    nDirty = PM_DIRTY_ALL;
}

int kglLKLD_PolyMesh::Subdivide(int levels, int borders, int fixBorder, int)
{
    UnifyOrientation();
    MarkBorders();
    // One scratch mesh for every pass: the build clears it, the take-over leaves it empty.
    kglLKLD_PolyMesh scratch;
    bool ok = true;
    for (int pass = 0; ok && pass < levels; ++pass) {
        SubdivisionPass step(*this, borders != 0, borders && fixBorder);
        ok = step.Place() && step.MakeQuads() && step.Build(scratch);
        if (ok)
            TakeOver(scratch);
    }
    if (!ok)
        return 0;
    // Edges at full weight are drawn as creases.
    kglRingForEach(pEdges, [](kglLKLD_PM_WEdge* e) {
        if (e->dWeight >= 0.99) {
            e->nFlags &= ~PM_EDGE_SMOOTH;
            e->pHeadVert->nFlags |= PM_VERT_SHARP;
            e->pTailVert->nFlags |= PM_VERT_SHARP;
        } else {
            e->nFlags |= PM_EDGE_SMOOTH;
        }
    });
    bTexCoords = 0;
    return 1;
}

int kglLKLD_PolyMesh::SubdivideSelected(int levels, int)
{
    if (!nSelFace)
        return 1;
    if (nSelFace == nFaces) {
        const int result = Subdivide(levels, 1, 1, 0);
        kglRingForEach(pFaces, [this](kglLKLD_PM_WFace* f) { SelectFace(f); });
        return result;
    }
    kglLKLD_PolyMesh scratch;
    return MoveFaces(&scratch, nullptr) && scratch.Subdivide(levels, 1, 1, 0) &&
           Merge(&scratch, 0, 1, nullptr) && ZipBorders(0.001, 3.0, 1, nullptr) && UnifyOrientation();
}
