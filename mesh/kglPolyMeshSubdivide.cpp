// Catmull-Clark subdivision of the polygon mesh with weighted creases: each pass places a point
// per face, per edge and per vertex and makes the quads round every face point; the passes run
// on flat levels and the records are built once, from the last pass's quads. And the
// subdivision of the selected faces alone, stitched back.
#include <utility>

#include "mesh/kglLKLD_PolyMesh.h"
#include "mesh/kglSubdivLevel.h"

namespace {

constexpr uint32_t kNoPoint = 0;  // tags hold point index + 1

kglVector4 Lerp(double w, const kglVector4& a, const kglVector4& b)
{
    return {w * a.x + (1 - w) * b.x, w * a.y + (1 - w) * b.y, w * a.z + (1 - w) * b.z, 1};
}

// One pass over a level: the new points (face points, then edge points, then vertex points, as
// they are placed) and the quads on them, by point index.
class SubdivisionPass {
public:
    SubdivisionPass(const kglSubdivLevel& l, bool borders, bool fixBorder)
        : level(l), borders(borders), fixBorder(fixBorder)
    {
    }

    // False when a vertex's walk round its faces breaks or memory runs out.
    bool Place();
    bool MakeQuads();
    // Builds the records on the quads and gives the edges from vertex points to edge points the
    // weight of the edge they halve. The builder joins each edge by the two quads that walk it
    // in opposite directions, so the quads' sides already agree as orienting would make them.
    bool Build(kglLKLD_PolyMesh& out);
    // The same on the flat level the builder would make; false when it would not make it
    // plainly, and the records must be built.
    bool Build(kglSubdivLevel& out);

    kglFastMesh<kglVector4> points;
    kglFastMesh<unsigned int> indices;  // four per quad

private:
    bool AddPoint(const kglVector4& p, uint32_t& tag);
    kglVector4 Point(uint32_t tag) const { return points[tag - 1]; }
    bool PlaceFacePoints();
    bool PlaceEdgePoints();
    bool PlaceVertexPoints();
    kglVector4 BorderVertexPoint(uint32_t v) const;
    bool InteriorVertexPoint(uint32_t v, kglVector4& out) const;
    // Drops the points no quad uses, keeping the order of the others, so that the builder's
    // vertex ring matches the point list.
    bool DropUnusedPoints();
    // Calls fn(end, middle, weight) with the new point indices of each half of a creased edge.
    template <class Fn>
    void ForEachHalfCrease(Fn fn) const;

    const kglSubdivLevel& level;
    const bool borders, fixBorder;
    kglFastMesh<uint32_t> faceTag, edgeTag, vertTag;
    kglFastMesh<uint32_t> renumber;  // old point index → new one + 1, 0 for dropped
};

bool SubdivisionPass::AddPoint(const kglVector4& p, uint32_t& tag)
{
    if (!points.Append(p))
        return false;
    tag = points.GetCount();
    return true;
}

bool SubdivisionPass::Place()
{
    return faceTag.SetCount(level.FaceCount(), 0) && edgeTag.SetCount(level.EdgeCount(), 0) &&
           vertTag.SetCount(level.VertCount(), 0) &&
           points.Reserve(level.FaceCount() + level.EdgeCount() + level.VertCount(), 0) && PlaceFacePoints() &&
           PlaceEdgePoints() && PlaceVertexPoints();
}

bool SubdivisionPass::PlaceFacePoints()
{
    bool ok = true;
    for (uint32_t f = 0; f < level.FaceCount(); ++f) {
        faceTag[f] = kNoPoint;
        if (ok && (borders || level.interior[f] >= 2))
            ok = AddPoint(level.center[f], faceTag[f]);
    }
    return ok;
}

bool SubdivisionPass::PlaceEdgePoints()
{
    bool ok = true;
    for (uint32_t e = 0; ok && e < level.EdgeCount(); ++e) {
        edgeTag[e] = kNoPoint;
        const kglVector4 h = level.pos[level.head[e]], t = level.pos[level.tail[e]];
        const kglVector4 mid = (h + t) * 0.5;
        if (level.BothFaces(e) && faceTag[level.left[e]] && faceTag[level.right[e]]) {
            kglVector4 p = (h + t + Point(faceTag[level.left[e]]) + Point(faceTag[level.right[e]])) * 0.25;
            if (level.weight[e] != 0)
                p = Lerp(level.weight[e], mid, p);
            ok = AddPoint(p, edgeTag[e]);
        } else if (borders) {
            ok = AddPoint(mid, edgeTag[e]);
        }
    }
    return ok;
}

bool SubdivisionPass::PlaceVertexPoints()
{
    bool ok = true;
    for (uint32_t v = 0; ok && v < level.VertCount(); ++v) {
        vertTag[v] = kNoPoint;
        kglVector4 p;
        if (level.vertBorder[v]) {
            if (borders)
                ok = AddPoint(BorderVertexPoint(v), vertTag[v]);
        } else {
            ok = InteriorVertexPoint(v, p) && AddPoint(p, vertTag[v]);
        }
    }
    return ok;
}

// The border curve rule between exactly two border edges, pulled back by their mean weight;
// a corner of the border, or any border vertex with fixBorder, stays where it is.
kglVector4 SubdivisionPass::BorderVertexPoint(uint32_t v) const
{
    const kglVector4 pos = level.pos[v];
    if (fixBorder)
        return pos;
    uint32_t border[2] = {};
    uint32_t count = 0;
    for (uint32_t i = level.linkStart[v]; i < level.linkStart[v + 1]; ++i)
        if (level.edgeBorder[level.links[i]]) {
            if (count < 2)
                border[count] = level.links[i];
            ++count;
        }
    if (count != 2)
        return pos;
    kglVector4 out =
        (pos * 6 + level.pos[level.OtherVert(border[0], v)] + level.pos[level.OtherVert(border[1], v)]) * 0.125;
    const double s = 0.5 * (level.weight[border[0]] + level.weight[border[1]]);
    if (s != 0)
        out = Lerp(s, pos, out);
    return out;
}

bool SubdivisionPass::InteriorVertexPoint(uint32_t v, kglVector4& out) const
{
    const uint32_t n = level.linkStart[v + 1] - level.linkStart[v];
    if (!n)
        return false;
    const kglVector4 pos = level.pos[v];

    // The average of the other ends, and the creases among the edges.
    kglVector4 r{0, 0, 0, 1}, crease{0, 0, 0, 1};
    uint32_t creases = 0;
    double weightSum = 0;
    for (uint32_t i = level.linkStart[v]; i < level.linkStart[v + 1]; ++i) {
        const uint32_t e = level.links[i];
        const kglVector4 other = level.pos[level.OtherVert(e, v)];
        r += other;
        if (level.weight[e] != 0) {
            ++creases;
            weightSum += level.weight[e];
            crease += other;
        }
    }
    r = r * (1.0 / n);

    // The average of the face points, walking round the vertex.
    kglVector4 q{0, 0, 0, 1};
    uint32_t visited = 0;
    for (uint32_t i = level.walkStart[v]; i < level.walkStart[v + 1]; ++i) {
        const uint32_t f = level.walk[i];
        if (f == kglSubdivNone || !faceTag[f])
            return false;
        q += Point(faceTag[f]);
        ++visited;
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
    bool ok = indices.Reserve(4 * level.corners.GetCount(), 0);
    for (uint32_t f = 0; ok && f < level.FaceCount(); ++f) {
        if (!faceTag[f])
            continue;
        for (uint32_t i = level.cornerStart[f]; ok && i < level.cornerStart[f + 1]; ++i) {
            const kglSubdivCorner& c = level.corners[i];
            if (edgeTag[c.edge] && edgeTag[c.next] && c.vert != kglSubdivNone && vertTag[c.vert])
                for (uint32_t tag : {faceTag[f], edgeTag[c.next], vertTag[c.vert], edgeTag[c.edge]})
                    ok = ok && indices.Append(tag - 1);
        }
    }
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
        renumber[i] = ++kept;
    }
    points.SetCount(kept, 0);
    for (unsigned int& i : indices)
        i = renumber[i] - 1;
    return true;
}

template <class Fn>
void SubdivisionPass::ForEachHalfCrease(Fn fn) const
{
    auto newPoint = [&](uint32_t tag) { return tag ? renumber[tag - 1] : 0; };
    for (uint32_t e = 0; e < level.EdgeCount(); ++e) {
        if (level.weight[e] == 0 || !edgeTag[e])
            continue;
        const uint32_t mid = newPoint(edgeTag[e]);
        for (uint32_t end : {level.head[e], level.tail[e]})
            if (const uint32_t v = newPoint(vertTag[end]); v && mid)
                fn(v - 1, mid - 1, level.weight[e]);
    }
}

bool SubdivisionPass::Build(kglLKLD_PolyMesh& out)
{
    kglFastMesh<unsigned int> sizes;
    if (!sizes.SetCount(indices.GetCount() / 4, 0))
        return false;
    for (unsigned int& s : sizes)
        s = 4;
    if (!out.BuildFromPolygons(&points, &indices, &sizes, nullptr, nullptr))
        return false;
    kglFastMesh<kglLKLD_PM_WVert*> verts;
    if (!out.GetAllVerts(&verts) || verts.GetCount() != points.GetCount())
        return false;
    ForEachHalfCrease([&](uint32_t end, uint32_t mid, double w) {
        if (kglLKLD_PM_WEdge* half = verts[end]->FindEdgeTo(verts[mid]))
            half->dWeight = w;
    });
    return true;
}

bool SubdivisionPass::Build(kglSubdivLevel& out)
{
    if (!out.FromQuads(points, indices))
        return false;
    ForEachHalfCrease([&](uint32_t end, uint32_t mid, double w) {
        if (const uint32_t half = out.FindEdge(end, mid); half != kglSubdivNone)
            out.weight[half] = w;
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
    // Two levels in turn, each pass reading one and making the other; the records are built
    // only after the last pass, or sooner where the quads need the builder's care.
    kglSubdivLevel levelA, levelB;
    kglSubdivLevel *level = &levelA, *next = &levelB;
    bool ok = levels <= 0 || level->FromRecords(*this);
    for (int pass = 0; ok && pass < levels; ++pass) {
        SubdivisionPass step(*level, borders != 0, borders && fixBorder);
        ok = step.Place() && step.MakeQuads();
        const bool last = pass + 1 == levels;
        if (ok && !last && step.Build(*next)) {
            std::swap(level, next);
            continue;
        }
        kglLKLD_PolyMesh scratch;
        ok = ok && step.Build(scratch);
        if (ok)
            TakeOver(scratch);
        if (ok && !last)
            ok = level->FromRecords(*this);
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
