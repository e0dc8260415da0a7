// The subdivision's flat levels: numbering the linked records, or linking the quads of a pass
// the way the polygon builder links them (edges in the order the quads make them, each vertex's
// edges in that order, wings round every quad), with an edge table on vertex pairs.
#include "mesh/kglSubdivLevel.h"

#include <cmath>

#include "mesh/kglLKLD_PolyMesh.h"

namespace {

// Orders the pair so both directions give one key: PairKey(5, 2) and PairKey(2, 5) are both 2 <<
// 32 | 5, so a side and its reverse find the same edge.
uint64_t PairKey(uint32_t a, uint32_t b)
{
    // Never 0: the two ends differ, so the larger one is not 0.
    return a < b ? (uint64_t(a) << 32 | b) : (uint64_t(b) << 32 | a);
}

// Reads the number FromRecords wrote into uTag; a missing record becomes kglSubdivNone, so absent
// faces show as none in the arrays.
template <class Record>
uint32_t IndexOf(const Record* r)
{
    return r ? uint32_t(r->uTag) : kglSubdivNone;
}

// The faces round an interior vertex as the records' walk meets them.
bool WalkRecords(kglLKLD_PM_WVert* v, kglFastMesh<uint32_t>& walk)
{
    // Starts at the left face of the first link's edge, or the right one when the left is missing,
    // and stops after nLinks faces or on coming back to the first; a missing face ends the walk
    // with a none entry.
    kglLKLD_PM_WEdge* e = v->pLinks->pEdge;
    kglLKLD_PM_WFace* first = e->pLeftFace ? e->pLeftFace : e->pRightFace;
    uint32_t visited = 0;
    for (kglLKLD_PM_WFace* f = first; visited < v->nLinks;) {
        if (!f)
            return walk.Append(kglSubdivNone);
        if (!walk.Append(IndexOf(f)))
            return false;
        ++visited;
        f = v->NextFace(f, 1, &e);
        if (f == first)
            break;
    }
    return true;
}

bool Finite(const kglVector4& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// With all four corners different, the four sides of a quad are four different vertex pairs, so a
// quad never meets its own side in the edge table.
bool Distinct(const unsigned int* c)
{
    return c[0] != c[1] && c[0] != c[2] && c[0] != c[3] && c[1] != c[2] && c[1] != c[3] && c[2] != c[3];
}

}  // namespace

// Each start array gets one extra entry, so item i's range runs from start[i] to start[i + 1];
// false as soon as one array cannot grow.
bool kglSubdivLevel::Reset(uint32_t verts, uint32_t edges, uint32_t faces)
{
    links.SetCount(0, 0);
    walk.SetCount(0, 0);
    corners.SetCount(0, 0);
    return pos.SetCount(verts, 0) && vertBorder.SetCount(verts, 0) && linkStart.SetCount(verts + 1, 0) &&
           walkStart.SetCount(verts + 1, 0) && head.SetCount(edges, 0) && tail.SetCount(edges, 0) &&
           left.SetCount(edges, 0) && right.SetCount(edges, 0) && weight.SetCount(edges, 0) &&
           edgeBorder.SetCount(edges, 0) && center.SetCount(faces, 0) && interior.SetCount(faces, 0) &&
           cornerStart.SetCount(faces + 1, 0);
}

bool kglSubdivLevel::FromRecords(kglLKLD_PolyMesh& mesh)
{
    // Numbering comes first, since every IndexOf below reads these numbers.
    uint32_t nv = 0, ne = 0, nf = 0;
    kglRingForEach(mesh.pVerts, [&](kglLKLD_PM_WVert* v) { v->uTag = nv++; });
    kglRingForEach(mesh.pEdges, [&](kglLKLD_PM_WEdge* e) { e->uTag = ne++; });
    kglRingForEach(mesh.pFaces, [&](kglLKLD_PM_WFace* f) { f->uTag = nf++; });
    // An empty edge table makes FindEdge answer none on this level.
    edgeKeys.SetCount(0, 0);
    edgeSlots.SetCount(0, 0);
    if (!Reset(nv, ne, nf))
        return false;
    kglRingForEach(mesh.pEdges, [&](kglLKLD_PM_WEdge* e) {
        const uint32_t i = IndexOf(e);
        head[i] = IndexOf(e->pHeadVert);
        tail[i] = IndexOf(e->pTailVert);
        left[i] = IndexOf(e->pLeftFace);
        right[i] = IndexOf(e->pRightFace);
        weight[i] = e->dWeight;
        edgeBorder[i] = (e->nFlags & PM_EDGE_BORDER) != 0;
    });
    bool ok = true;
    kglRingForEach(mesh.pVerts, [&](kglLKLD_PM_WVert* v) {
        const uint32_t i = IndexOf(v);
        pos[i] = {v->vPos[0], v->vPos[1], v->vPos[2], 1};
        vertBorder[i] = (v->nFlags & PM_VERT_BORDER) != 0;
        linkStart[i] = links.GetCount();
        kglLKLD_PM_WLink* l = v->pLinks;
        for (uint32_t k = 0; ok && l && k < v->nLinks; ++k, l = l->pNext)
            ok = links.Append(IndexOf(l->pEdge));
        walkStart[i] = walk.GetCount();
        // Only vertices off the border get a walk; a border vertex's range stays empty.
        if (ok && !vertBorder[i] && v->pLinks && v->nLinks)
            ok = WalkRecords(v, walk);
    });
    linkStart[nv] = links.GetCount();
    walkStart[nv] = walk.GetCount();
    kglRingForEach(mesh.pFaces, [&](kglLKLD_PM_WFace* f) {
        const uint32_t i = IndexOf(f);
        f->GetCenter(&center[i]);
        interior[i] = 0;
        kglLKLD_PM_WLink* l = f->pLinks;
        for (uint32_t k = 0; l && k < f->nLinks; ++k, l = l->pNext)
            if (!(l->pEdge->nFlags & PM_EDGE_BORDER))
                ++interior[i];
        cornerStart[i] = corners.GetCount();
        if (!ok || !f->pLinks)
            return;
        // Pairs each side with the one after it round the face, with their common vertex as the
        // corner; a null next edge ends the walk early.
        kglLKLD_PM_WEdge* e = f->pLinks->pEdge;
        for (uint32_t k = 0; ok && k < f->nLinks; ++k) {
            kglLKLD_PM_WEdge* next = f->NextEdge(e, 1);
            if (!next)
                break;
            ok = corners.Append({IndexOf(e), IndexOf(next), IndexOf(e->CommonVert(next))});
            e = next;
        }
    });
    cornerStart[nf] = corners.GetCount();
    return ok;
}

bool kglSubdivLevel::FromQuads(const kglFastMesh<kglVector4>& points, const kglFastMesh<unsigned int>& quads)
{
    // Indices past the last full group of four are ignored.
    const uint32_t nv = points.GetCount(), nf = quads.GetCount() / 4;
    if (nv < 3 || nf == 0)
        return false;
    for (const kglVector4& p : points)
        if (!Finite(p))
            return false;
    for (uint32_t f = 0; f < nf; ++f)
        if (!Distinct(quads.ItemPtr(4 * f)))
            return false;
    // 4 * nf is the most edges the quads can make; LinkQuads trims the edge arrays to the count it
    // makes.
    if (!Reset(nv, 4 * nf, nf) || !sides.SetCount(4 * nf, 0) || !corners.SetCount(4 * nf, 0))
        return false;
    for (uint32_t v = 0; v < nv; ++v)
        pos[v] = points[v];
    // ListLinks needs each edge's ends and border mark from LinkQuads, and the walk needs the
    // links and the sides, so the order is fixed.
    if (!LinkQuads(quads) || !ListLinks() || !WalkQuadVertices(quads))
        return false;
    for (uint32_t f = 0; f < nf; ++f) {
        const unsigned int* c = quads.ItemPtr(4 * f);
        const uint32_t* s = sides.ItemPtr(4 * f);
        // The centre sums the corners as the records' reverse walk meets them.
        double sum[3] = {0, 0, 0};
        interior[f] = 0;
        // The order 0, 3, 2, 1 fixes the order of the floating-point sums; a side counts as
        // interior when a second face took it.
        for (int k : {0, 3, 2, 1}) {
            const kglVector4& p = pos[c[k]];
            sum[0] += p.x;
            sum[1] += p.y;
            sum[2] += p.z;
            interior[f] += right[s[k]] != kglSubdivNone;
        }
        center[f] = {sum[0] / 4, sum[1] / 4, sum[2] / 4, 1};
        cornerStart[f] = 4 * f;
        // k runs 0, 3, 2, 1, and each entry pairs side k with side k - 1, which meet at corner k:
        // for i = 1 it is side 3, then side 2, at corner 3.
        for (int i = 0, k = 0; i < 4; ++i, k = (k + 3) % 4)
            corners[4 * f + i] = {s[k], s[(k + 3) % 4], c[k]};
    }
    cornerStart[nf] = 4 * nf;
    return true;
}

uint32_t& kglSubdivLevel::Slot(uint32_t a, uint32_t b)
{
    // The mask needs a power-of-two table, which LinkQuads gives, with at least twice as many
    // slots as keys, so the probe always reaches an empty slot.
    const uint64_t key = PairKey(a, b), mask = edgeKeys.GetCount() - 1;
    uint64_t i = (key * 0x9E3779B97F4A7C15ull) >> 32 & mask;
    while (edgeKeys[i] && edgeKeys[i] != key)
        i = (i + 1) & mask;
    // A new key gets kglSubdivNone, which tells LinkQuads to make the edge; the reference lets it
    // store the number in place.
    if (!edgeKeys[i]) {
        edgeKeys[i] = key;
        edgeSlots[i] = kglSubdivNone;
    }
    return edgeSlots[i];
}

uint32_t kglSubdivLevel::FindEdge(uint32_t a, uint32_t b) const
{
    if (!edgeKeys.GetCount())
        return kglSubdivNone;
    const uint64_t key = PairKey(a, b), mask = edgeKeys.GetCount() - 1;
    for (uint64_t i = (key * 0x9E3779B97F4A7C15ull) >> 32 & mask; edgeKeys[i]; i = (i + 1) & mask)
        if (edgeKeys[i] == key)
            return edgeSlots[i];
    return kglSubdivNone;
}

// Each side joins the edge a face before walked the other way, or makes a new edge with this
// face on its left; a quad whose sides cannot all do so is left to the builder.
bool kglSubdivLevel::LinkQuads(const kglFastMesh<unsigned int>& quads)
{
    // The smallest power of two that is at least 16 and at least twice the index count: 10 quads
    // have 40 indices, so 128 slots.
    uint32_t size = 16;
    while (size < 2 * quads.GetCount())
        size *= 2;
    if (!edgeKeys.SetCount(size, 0) || !edgeSlots.SetCount(size, 0))
        return false;
    // A slot reads as empty only when its key is 0, so every key is cleared.
    for (uint64_t& k : edgeKeys)
        k = 0;
    uint32_t ne = 0;
    for (uint32_t f = 0; f < quads.GetCount() / 4; ++f) {
        const unsigned int* c = quads.ItemPtr(4 * f);
        for (int k = 0; k < 4; ++k) {
            // All four sides are checked before any is added; a found edge is refused when a
            // second face already took it, or when its head is not c[k], which means the earlier
            // face walked it the same way.
            const uint32_t e = FindEdge(c[k], c[(k + 1) % 4]);
            if (e != kglSubdivNone && (right[e] != kglSubdivNone || head[e] != c[k]))
                return false;
        }
        for (int k = 0; k < 4; ++k) {
            const uint32_t a = c[k], b = c[(k + 1) % 4];
            // A new edge runs from corner k to corner k + 1, tail to head, with this face on its
            // left and weight 0; a found edge takes this face on its right.
            uint32_t& e = Slot(a, b);
            if (e == kglSubdivNone) {
                e = ne++;
                head[e] = b;
                tail[e] = a;
                left[e] = f;
                right[e] = kglSubdivNone;
                weight[e] = 0;
            } else {
                right[e] = f;
            }
            sides[4 * f + k] = e;
        }
    }
    if (!head.SetCount(ne, 0) || !tail.SetCount(ne, 0) || !left.SetCount(ne, 0) || !right.SetCount(ne, 0) ||
        !weight.SetCount(ne, 0) || !edgeBorder.SetCount(ne, 0))
        return false;
    for (uint32_t e = 0; e < ne; ++e)
        edgeBorder[e] = right[e] == kglSubdivNone;
    return true;
}

bool kglSubdivLevel::ListLinks()
{
    const uint32_t nv = VertCount(), ne = EdgeCount();
    kglFastMesh<uint32_t> at;
    if (!links.SetCount(2 * ne, 0) || !at.SetCount(nv, 0))
        return false;
    for (uint32_t v = 0; v <= nv; ++v)
        linkStart[v] = 0;
    for (uint32_t v = 0; v < nv; ++v)
        vertBorder[v] = 0;
    // A counting sort: each edge adds one at v + 1 for both ends, the running sum turns counts
    // into starts, and at fills each range in edge order. With edges 0 = (1, 0) and 1 = (2, 1),
    // the starts are 0, 1, 3, 4 and vertex 1 lists 0, then 1.
    for (uint32_t e = 0; e < ne; ++e) {
        ++linkStart[head[e] + 1];
        ++linkStart[tail[e] + 1];
        if (edgeBorder[e])
            vertBorder[head[e]] = vertBorder[tail[e]] = 1;
    }
    for (uint32_t v = 0; v < nv; ++v) {
        linkStart[v + 1] += linkStart[v];
        at[v] = linkStart[v];
    }
    for (uint32_t e = 0; e < ne; ++e) {
        links[at[head[e]]++] = e;
        links[at[tail[e]]++] = e;
    }
    return true;
}

// The walk round an interior vertex crosses, from each face, the face's other side at the
// vertex when the side it came by turns onward there, as the records' wings would lead it.
bool kglSubdivLevel::WalkQuadVertices(const kglFastMesh<unsigned int>& quads)
{
    // Finds v among the quad's corners and returns whichever of the two sides meeting there is not
    // e; none when v is no corner.
    auto otherSide = [&](uint32_t f, uint32_t v, uint32_t e) {
        const unsigned int* c = quads.ItemPtr(4 * f);
        for (int k = 0; k < 4; ++k)
            if (c[k] == v) {
                const uint32_t before = sides[4 * f + (k + 3) % 4], after = sides[4 * f + k];
                return e == after ? before : after;
            }
        return kglSubdivNone;
    };
    auto nextFace = [&](uint32_t v, uint32_t face, uint32_t& e) {
        uint32_t leave = e;
        // The arrival side is traded for the face's other side at v when the face has it on its
        // left with v at its head, or on its right with v at its tail; the next face is the one
        // across the side left by.
        if ((face == left[e] && head[e] == v) || (face == right[e] && head[e] != v))
            leave = otherSide(face, v, e);
        if (leave == kglSubdivNone)
            return kglSubdivNone;
        e = leave;
        return face == left[leave] ? right[leave] : left[leave];
    };
    const uint32_t nv = VertCount();
    for (uint32_t v = 0; v < nv; ++v) {
        walkStart[v] = walk.GetCount();
        const uint32_t n = linkStart[v + 1] - linkStart[v];
        if (vertBorder[v] || !n)
            continue;
        uint32_t e = links[linkStart[v]];
        // On a quad level the first link's edge always has a left face, so the walk starts there.
        const uint32_t first = left[e];
        uint32_t visited = 0;
        for (uint32_t f = first; visited < n;) {
            if (!walk.Append(f))
                return false;
            if (f == kglSubdivNone)
                break;
            ++visited;
            f = nextFace(v, f, e);
            if (f == first)
                break;
        }
    }
    walkStart[nv] = walk.GetCount();
    return true;
}
