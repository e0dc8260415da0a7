// The triangle mesh's edge list, its corner normals and the welding of its border vertices.
#include <cmath>
#include <cstring>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

#include "mesh/kglLKLD_TriMesh.h"

namespace {

// The edge between two vertices, whichever way round.
uint64_t EdgeKey(int32_t a, int32_t b)
{
    // The smaller index goes in the low 32 bits, so (5, 3) and (3, 5) both give 5 << 32 | 3.
    const uint32_t lo = uint32_t(a < b ? a : b), hi = uint32_t(a < b ? b : a);
    return uint64_t(hi) << 32 | lo;
}

// Newell's normal of a triangle: twice its area long, not normalised.
kglVector4 Newell(const kglVector4* p[3])
{
    // For (0,0,0), (1,0,0), (0,1,0) only the middle edge adds to z, (1 - 0) * (0 + 1) = 1, so n =
    // (0, 0, 1, 1): twice the area of 0.5. The w component is always 1.
    kglVector4 n{0, 0, 0, 1};
    for (int i = 0; i < 3; ++i) {
        const kglVector4& a = *p[i];
        const kglVector4& b = *p[(i + 1) % 3];
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    return n;
}

// Gives the high or low 32 bits of the double's bit pattern.
uint32_t Half(double v, int high)
{
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    return uint32_t(high ? bits >> 32 : bits);
}

}  // namespace

// Each unordered vertex pair becomes one edge, with the triangle where it was first met in its
// first slot, and each triangle's nEdgeIdx[k] is set to it. With no triangles the result is 1, and
// when memory runs out it is 0; mshEdges is left as it was in both cases.
int kglLKLD_TriMesh::CreateEdgeList(int32_t flags)
{
    const uint32_t t = mshTriangles.GetCount();
    if (t == 0)
        return 1;
    kglFastMesh<kglLKLD_TriMesh_Edge> edges;
    std::unordered_map<uint64_t, int32_t> first;
    try {
        first.reserve(size_t(t) * 2);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    if (!edges.Reserve(3 * t + 1, 0))
        return 0;
    for (uint32_t i = 0; i < t; ++i) {
        kglLKLD_TriMesh_Triangle& tri = mshTriangles[i];
        for (int k = 0; k < 3; ++k) {
            // Edge k runs from corner (k + 2) % 3 to corner k, so edges k and (k + 1) % 3 are the
            // two that meet at corner k, which is how ComputeNormals reads them.
            const int32_t a = tri.nVertIdx[(k + 2) % 3], b = tri.nVertIdx[k];
            const int32_t next = int32_t(edges.GetCount());
            int32_t found;
            try {
                found = first.try_emplace(EdgeKey(a, b), next).first->second;
            } catch (const std::bad_alloc&) {
                return 0;
            }
            // found equals next only for a new pair. Its second slot starts at -1, which
            // WeldBorderVertices reads as a border edge.
            if (found == next)
                edges.Append({{a, b}, {int32_t(i), -1}, flags});
            else
                edges[uint32_t(found)].nTriIdx[1] = int32_t(i);  // a third triangle overwrites the second
            tri.nEdgeIdx[k] = found;
        }
    }
    mshEdges = std::move(edges);
    return 1;
}

// Triangles with an index out of range are skipped. A masked corner whose two edges are both hard
// takes its triangle's unnormalised Newell vector. A corner with a soft edge adds that vector to
// its vertex's sum and later takes the normalised sum. A null mask takes every vertex.
int kglLKLD_TriMesh::ComputeNormals(const kglFastMesh<unsigned char>* mask)
{
    const uint32_t nv = mshVertices.GetCount(), ne = mshEdges.GetCount();
    kglFastMesh<kglVector4> sums;
    if (!sums.SetCount(nv, 1))
        return 0;
    // A negative or out-of-range edge index counts as hard.
    auto soft = [&](int32_t e) { return e >= 0 && uint32_t(e) < ne && (mshEdges[uint32_t(e)].nFlags & TRIMESH_EDGE_SOFT); };
    auto masked = [&](int32_t v) { return !mask || (uint32_t(v) < mask->GetCount() && (*mask)[uint32_t(v)]); };
    auto valid = [&](const kglLKLD_TriMesh_Triangle& tri) {
        for (int32_t v : tri.nVertIdx)
            if (v < 0 || uint32_t(v) >= nv)
                return false;
        return true;
    };
    for (kglLKLD_TriMesh_Triangle& tri : mshTriangles) {
        if (!valid(tri))
            continue;
        const kglVector4* p[3] = {&mshVertices[uint32_t(tri.nVertIdx[0])], &mshVertices[uint32_t(tri.nVertIdx[1])],
                                  &mshVertices[uint32_t(tri.nVertIdx[2])]};
        const kglVector4 n = Newell(p);
        for (int k = 0; k < 3; ++k) {
            const int32_t v = tri.nVertIdx[k];
            if (!masked(v))
                continue;
            if (!soft(tri.nEdgeIdx[k]) && !soft(tri.nEdgeIdx[(k + 1) % 3])) {
                tri.vNormals[k].x = n.x;
                tri.vNormals[k].y = n.y;
                tri.vNormals[k].z = n.z;
                continue;
            }
            kglVector4& sum = sums[uint32_t(v)];
            sum.x += n.x;
            sum.y += n.y;
            sum.z += n.z;
            sum.w = 1.0;
        }
    }
    for (kglVector4& sum : sums)
        sum.Normalize();
    for (kglLKLD_TriMesh_Triangle& tri : mshTriangles)
        for (int k = 0; valid(tri) && k < 3; ++k) {
            const kglVector4& sum = sums[uint32_t(tri.nVertIdx[k])];
            // A zero sum, from no soft corner or from vectors that cancel, leaves those corners as
            // they were.
            if (sum.x != 0 || sum.y != 0 || sum.z != 0)
                tri.vNormals[k] = sum;
        }
    return 1;
}

// Returns 0 before anything changes when d is not positive or not finite (NaN included), or when
// memory runs out while merging. Border vertices are the ends of edges with no second triangle, so
// the edge list must be current. The edge list is then rebuilt with flags 0.
int kglLKLD_TriMesh::WeldBorderVertices(double d)
{
    if (!(d > 0) || !std::isfinite(d))
        return 0;
    const uint32_t nv = mshVertices.GetCount();
    std::vector<char> border;
    std::vector<int32_t> map;
    std::unordered_multimap<uint32_t, int32_t> kept;  // key of a kept border vertex, its new index
    kglFastMesh<kglVector4> merged;
    try {
        border.assign(nv, 0);
        map.assign(nv, -1);
        for (const kglLKLD_TriMesh_Edge& e : mshEdges)
            if (e.nTriIdx[1] == -1)
                for (int32_t v : e.nVertIdx)
                    if (v >= 0 && uint32_t(v) < nv)
                        border[uint32_t(v)] = 1;
        for (uint32_t i = 0; i < nv; ++i) {
            const kglVector4& p = mshVertices[i];
            if (border[i]) {
                // Coordinates are truncated to multiples of d, and their bits are mixed with w's
                // low half. With d = 0.1, x = 0.51 and x = 0.55 both become 0.5, so the two share
                // a key.
                const uint32_t key = Half(d * std::trunc(p.x / d), 0) ^ Half(d * std::trunc(p.x / d), 1) ^
                                     Half(d * std::trunc(p.y / d), 0) ^ Half(d * std::trunc(p.y / d), 1) ^
                                     Half(d * std::trunc(p.z / d), 0) ^ Half(d * std::trunc(p.z / d), 1) ^ Half(p.w, 0);
                // The first kept vertex of that key within the distance takes this one's place.
                int32_t match = -1;
                auto [from, to] = kept.equal_range(key);
                for (auto it = from; it != to; ++it) {
                    const kglVector4& q = merged[uint32_t(it->second)];
                    // Close means within d on each axis, and among matches the lowest new index
                    // wins. 0.51 and 0.55 differ by 0.04, so the second joins the first.
                    if (std::fabs(q.x - p.x) <= d && std::fabs(q.y - p.y) <= d && std::fabs(q.z - p.z) <= d &&
                        (match < 0 || it->second < match))
                        match = it->second;
                }
                if (match >= 0) {
                    map[i] = match;
                    continue;
                }
                kept.emplace(key, int32_t(merged.GetCount()));
            }
            // Interior vertices and unmatched border vertices keep their old order in merged.
            map[i] = int32_t(merged.GetCount());
            if (!merged.Append(p))
                return 0;
        }
    } catch (const std::bad_alloc&) {
        return 0;
    }
    // Triangles are renumbered only once every vertex has a place.
    for (kglLKLD_TriMesh_Triangle& tri : mshTriangles)
        for (int32_t& v : tri.nVertIdx)
            if (v >= 0 && uint32_t(v) < nv)
                v = map[uint32_t(v)];
    mshVertices = std::move(merged);
    return CreateEdgeList(0);
}
