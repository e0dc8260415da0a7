// The polygon B-rep: polygons over shared vertices, and its sewing by hand, which welds
// vertices in sorted order and pairs each side with the opposite side over the same vertices.
#include "kits/gs/IwPolyBrep.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <unordered_map>
#include <utility>

namespace {

// The representative of a vertex in a union-find forest.
ULONG Root(std::vector<ULONG>& parent, ULONG i)
{
    // Path halving: each step points i at its grandparent and moves there, so later searches along
    // the same chain are shorter. The loop ends at the entry that is its own parent, and i must be
    // below parent.size().
    while (parent[i] != i)
        i = parent[i] = parent[parent[i]];
    return i;
}

// The squared distance is compared with tol * tol in Sew, so no square root is ever taken.
double DistanceSq(const IwPoint3d& a, const IwPoint3d& b)
{
    const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

struct PairHash {
    size_t operator()(const std::pair<const IwPolyVertex*, const IwPolyVertex*>& p) const
    {
        // Multiplying the first hash by 31 makes (a, b) and (b, a) usually land apart, which
        // matters because the key is a directed side and the lookup in Sew asks for the reverse
        // pair.
        return std::hash<const void*>()(p.first) * 31 + std::hash<const void*>()(p.second);
    }
};

}  // namespace

void IwPolyFace::GetPolyEdges(IwTA<IwPolyEdge*>& out) const
{
    // out is cleared first, so it ends up holding only this polygon's sides; the face keeps
    // ownership of them.
    out.RemoveAll();
    for (const auto& e : edges)
        out.Add(e.get());
}

IwPolyBrep::IwPolyBrep(IwContext& ctx, double tol, ULONG, ULONG, ULONG, ULONG, ULONG, ULONG, ULONG)
    : tolerance(tol)
{
    // The tolerance is always stored, but the B-rep is registered with the context only when that
    // context is local.
    if (ctx.IsLocal())
        MadeIn(ctx);
}

// Copying takes two passes because a side's opposite may belong to a later polygon. The first pass
// copies vertices and sides and maps old pointers to new ones. The second pass rewires the
// opposites by position, which works because the copy keeps the same polygon and side order.
IwPolyBrep::IwPolyBrep(const IwPolyBrep& other) : IwObject(), tolerance(other.tolerance)
{
    std::unordered_map<const IwPolyVertex*, IwPolyVertex*> vertexCopies;
    std::unordered_map<const IwPolyEdge*, IwPolyEdge*> edgeCopies;
    vertexCopies.reserve(other.vertices.size());
    vertices.reserve(other.vertices.size());
    for (const auto& v : other.vertices) {
        vertices.push_back(std::make_unique<IwPolyVertex>(*v));
        vertexCopies.emplace(v.get(), vertices.back().get());
    }
    faces.reserve(other.faces.size());
    for (const auto& f : other.faces) {
        auto face = std::make_unique<IwPolyFace>();
        face->edges.reserve(f->edges.size());
        for (const auto& e : f->edges) {
            // at() throws if a side starts at a vertex that is not among other's vertices.
            face->edges.push_back(std::make_unique<IwPolyEdge>(vertexCopies.at(e->startVertex)));
            // Only sides that have a partner are recorded, since only those are ever looked up;
            // Sew always sets both sides of a pair.
            if (e->opposite)
                edgeCopies.emplace(e.get(), face->edges.back().get());
        }
        faces.push_back(std::move(face));
    }
    for (size_t i = 0; i < faces.size(); ++i)
        for (size_t k = 0; k < faces[i]->edges.size(); ++k)
            if (const IwPolyEdge* opposite = other.faces[i]->edges[k]->opposite)
                faces[i]->edges[k]->opposite = edgeCopies.at(opposite);
}

IwPolyBrep::~IwPolyBrep() = default;

IwStatus IwPolyBrep::CreatePoly(IwPolyShell*, const IwTA<IwPoint3d>& points, IwPolyFace*& out)
{
    out = nullptr;
    const ULONG n = points.GetSize();
    // All points are checked before anything changes, so a rejected call leaves the B-rep as it
    // was. Each point gets a new vertex; no vertex is shared until Sew welds them. The shell
    // argument is ignored.
    if (n < 3)
        return IW_ERR_BAD_DATA;
    for (ULONG i = 0; i < n; ++i)
        if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y) || !std::isfinite(points[i].z))
            return IW_ERR_BAD_DATA;
    auto face = std::make_unique<IwPolyFace>();
    face->edges.reserve(n);
    for (ULONG i = 0; i < n; ++i) {
        vertices.push_back(std::make_unique<IwPolyVertex>(points[i]));
        face->edges.push_back(std::make_unique<IwPolyEdge>(vertices.back().get()));
    }
    out = face.get();
    faces.push_back(std::move(face));
    return IW_SUCCESS;
}

IwStatus IwPolyBrep::Sew(double tol, int, int widen, int, ULONG& welded, ULONG& free, int, int, void*)
{
    // For example, a tolerance of 0.01 becomes 0.1.
    if (widen)
        tol *= 10.0;
    const ULONG n = ULONG(vertices.size());
    std::vector<ULONG> order(n), parent(n);
    std::iota(order.begin(), order.end(), 0);
    std::iota(parent.begin(), parent.end(), 0);
    // Sorting by x lets the inner loop stop at the first vertex whose x lies beyond the tolerance.
    // The union-find then chains nearby vertices into classes. With tol 0.1 and points at x = 0,
    // 0.08 and 0.16 on one line, the outer two join through the middle one, even though they are
    // 0.16 apart.
    std::sort(order.begin(), order.end(),
              [&](ULONG a, ULONG b) { return vertices[a]->GetPoint().x < vertices[b]->GetPoint().x; });
    // Only vertices within the tolerance in x can lie within it in space.
    for (ULONG i = 0; i < n; ++i) {
        const IwPoint3d& p = vertices[order[i]]->GetPoint();
        for (ULONG j = i + 1; j < n && vertices[order[j]]->GetPoint().x - p.x <= tol; ++j)
            if (DistanceSq(p, vertices[order[j]]->GetPoint()) <= tol * tol)
                parent[Root(parent, order[j])] = Root(parent, order[i]);
    }
    // Each vertex is stamped with its current index before the array is compacted, so every side
    // can find its class root by that index.
    for (ULONG i = 0; i < n; ++i)
        vertices[i]->SetUserIndex(i);
    for (auto& face : faces)
        for (auto& e : face->edges) {
            e->startVertex = vertices[Root(parent, e->startVertex->GetUserIndex())].get();
            e->opposite = nullptr;
        }
    welded = 0;
    std::vector<std::unique_ptr<IwPolyVertex>> survivors;
    for (ULONG i = 0; i < n; ++i) {
        if (Root(parent, i) == i)
            survivors.push_back(std::move(vertices[i]));
        else
            ++welded;
    }
    vertices = std::move(survivors);

    // A side waits under its (start, end) pair until a side over (end, start) comes along.
    std::unordered_map<std::pair<const IwPolyVertex*, const IwPolyVertex*>, IwPolyEdge*, PairHash> waiting;
    waiting.reserve(faces.size() * 2);
    free = 0;
    for (auto& face : faces) {
        const size_t m = face->edges.size();
        for (size_t k = 0; k < m; ++k) {
            IwPolyEdge* e = face->edges[k].get();
            // A side ends where the next side starts; the modulo wraps the last side around to the
            // first.
            const IwPolyVertex* end = face->edges[(k + 1) % m]->startVertex;
            // A partner runs the other way, so the lookup asks for the reversed pair.
            auto found = waiting.find({end, e->startVertex});
            if (found != waiting.end()) {
                e->opposite = found->second;
                found->second->opposite = e;
                waiting.erase(found);
            } else if (!waiting.emplace(std::pair{e->startVertex, end}, e).second) {
                ++free;  // a second side running the same way over the same vertices
            }
        }
    }
    // Sides still waiting never met a partner, so they join the count of free sides.
    free += ULONG(waiting.size());
    return IW_SUCCESS;
}

void IwPolyBrep::GetPolyFaces(IwTA<IwPolyFace*>& out) const
{
    out.RemoveAll();
    for (const auto& f : faces)
        out.Add(f.get());
}

void IwPolyBrep::GetPolyVertices(IwTA<IwPolyVertex*>& out) const
{
    out.RemoveAll();
    for (const auto& v : vertices)
        out.Add(v.get());
}

IwStatus IwPolyBrep::ReplaceByTriangles(const std::vector<IwPoint3d>& points, const std::vector<ULONG>& corners)
{
    // Both checks run before the B-rep is cleared, so bad input leaves it unchanged. For example,
    // six corners make two triangles, and each corner must index into points.
    if (corners.size() % 3)
        return IW_ERR_BAD_DATA;
    for (ULONG c : corners)
        if (c >= points.size())
            return IW_ERR_OUT_OF_RANGE;
    faces.clear();
    vertices.clear();
    for (const IwPoint3d& p : points)
        vertices.push_back(std::make_unique<IwPolyVertex>(p));
    // Triangles share vertices through their corner indices. Their sides come with no opposite
    // set.
    for (size_t t = 0; t < corners.size(); t += 3) {
        auto face = std::make_unique<IwPolyFace>();
        for (size_t k = 0; k < 3; ++k)
            face->edges.push_back(std::make_unique<IwPolyEdge>(vertices[corners[t + k]].get()));
        faces.push_back(std::move(face));
    }
    return IW_SUCCESS;
}
