// Hand-linked polygon meshes for tests.
#include "mesh/testing/kglTestPolyMeshes.h"

#include <cmath>
#include <initializer_list>
#include <numbers>

namespace {

// The wing of the edge on the face's side (null: the side without a face) at the vertex's end.
kglLKLD_PM_WEdge*& Wing(kglLKLD_PM_WEdge* e, const kglLKLD_PM_WFace* face, const kglLKLD_PM_WVert* v)
{
    // The side is chosen by whether face is the edge's left face; any other value, null included,
    // picks the right wings. The end is chosen by whether v is the head. A reference is returned,
    // so callers assign through it.
    const bool head = e->pHeadVert == v;
    if (face == e->pLeftFace)
        return head ? e->pHeadLeftWing : e->pTailLeftWing;
    return head ? e->pHeadRightWing : e->pTailRightWing;
}

template <class T>
std::vector<T*> Ring(T* head)
{
    std::vector<T*> items;
    // Collects the ring's members into a vector in ring order.
    kglRingForEach(head, [&](T* item) { items.push_back(item); });
    return items;
}

}  // namespace

void kglTestBuildPolyMesh(kglLKLD_PolyMesh& mesh, const std::vector<kglVector4>& points,
                          const std::vector<std::vector<int>>& faces)
{
    // Clearing first lets the same mesh be built again; corner numbers index verts, so they must
    // lie within points.
    mesh.Clear();
    std::vector<kglLKLD_PM_WVert*> verts;
    for (const kglVector4& p : points) {
        verts.push_back(new kglLKLD_PM_WVert(p));
        mesh.AddVert(verts.back());
    }
    for (const std::vector<int>& corners : faces) {
        auto* face = new kglLKLD_PM_WFace;
        mesh.AddFace(face);
        std::vector<kglLKLD_PM_WEdge*> sides;
        const size_t n = corners.size();
        for (size_t k = 0; k < n; ++k) {
            kglLKLD_PM_WVert* a = verts[corners[k]];
            kglLKLD_PM_WVert* b = verts[corners[(k + 1) % n]];
            // An edge that already joins the two corners is reused, with this face as its right
            // face. Otherwise a new edge runs from tail a to head b with this face on its left,
            // and both ends get a link.
            kglLKLD_PM_WEdge* e = b->FindEdgeTo(a);
            if (e) {
                e->pRightFace = face;
            } else {
                e = new kglLKLD_PM_WEdge;
                e->pLeftFace = face;
                e->pHeadVert = b;
                e->pTailVert = a;
                mesh.AddEdge(e);
                b->AddLink(new kglLKLD_PM_WLink(e));
                a->AddLink(new kglLKLD_PM_WLink(e));
            }
            face->AddLink(new kglLKLD_PM_WLink(e));
            sides.push_back(e);
        }
        // Consecutive sides are connected around the face, the last back to the first.
        for (size_t k = 0; k < n; ++k)
            face->ConnectEdges(sides[k], sides[(k + 1) % n]);
    }
    // Outside a border the wings join the border edges met at each vertex, in pairs.
    for (kglLKLD_PM_WVert* v : verts) {
        std::vector<kglLKLD_PM_WEdge*> borders;
        kglRingForEach(v->pLinks, [&](kglLKLD_PM_WLink* l) {
            if (!l->pEdge->HasBothFaces())
                borders.push_back(l->pEdge);
        });
        // Border edges are paired in the order the vertex's ring yields them, and an odd one is
        // left unpaired. At a corner of the unit quad, the two sides become each other's wings.
        for (size_t i = 0; i + 1 < borders.size(); i += 2) {
            Wing(borders[i], nullptr, v) = borders[i + 1];
            Wing(borders[i + 1], nullptr, v) = borders[i];
        }
    }
    mesh.MarkBorders();
    // With a threshold of -1.0 every edge starts smooth, which the silhouette tests rely on.
    kglRingForEach(mesh.pEdges, [](kglLKLD_PM_WEdge* e) { e->ClassifySmooth(-1.0); });
}

void kglTestUnitQuad(kglLKLD_PolyMesh& mesh)
{
    kglTestBuildPolyMesh(mesh, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}});
}

void kglTestUnitCube(kglLKLD_PolyMesh& mesh)
{
    kglTestBuildPolyMesh(mesh,
                         {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
                         {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}});
}

void kglTestQuadGrid(unsigned n, kglFastMesh<kglVector4>& points, kglFastMesh<unsigned int>& indices,
                     kglFastMesh<unsigned int>& sizes)
{
    for (unsigned j = 0; j <= n; ++j)
        for (unsigned i = 0; i <= n; ++i)
            points.Append({double(i), double(j), 0, 1});
    for (unsigned j = 0; j < n; ++j)
        for (unsigned i = 0; i < n; ++i) {
            // Each quad turns counter-clockwise from its lower-left corner; for n = 1: 0, 1, 3, 2.
            for (unsigned c : {j * (n + 1) + i, j * (n + 1) + i + 1, (j + 1) * (n + 1) + i + 1, (j + 1) * (n + 1) + i})
                indices.Append(c);
            sizes.Append(4);
        }
}

void kglTestUVSphere(unsigned nu, unsigned nv, kglFastMesh<kglVector4>& points, kglFastMesh<unsigned int>& indices,
                     kglFastMesh<unsigned int>& sizes)
{
    const double pi = std::numbers::pi;
    // Point 0 is the north pole; then nv - 1 rings of nu points each; the south pole comes last.
    points.Append({0, 0, 1, 1});
    for (unsigned j = 1; j < nv; ++j)
        for (unsigned i = 0; i < nu; ++i) {
            const double t = pi * j / nv, p = 2 * pi * i / nu;
            points.Append({std::sin(t) * std::cos(p), std::sin(t) * std::sin(p), std::cos(t), 1});
        }
    points.Append({0, 0, -1, 1});
    const unsigned south = points.GetCount() - 1;
    // i % nu closes each ring: with nu = 4, ring(1, 4) = ring(1, 0) = 1.
    auto ring = [&](unsigned j, unsigned i) { return 1 + (j - 1) * nu + i % nu; };
    auto face = [&](std::initializer_list<unsigned> corners) {
        for (unsigned c : corners)
            indices.Append(c);
        sizes.Append(unsigned(corners.size()));
    };
    // Each meridian gives a north triangle, nv - 2 quads and a south triangle, so there are nu nv
    // faces in all.
    for (unsigned i = 0; i < nu; ++i) {
        face({0, ring(1, i), ring(1, i + 1)});
        for (unsigned j = 1; j + 1 < nv; ++j)
            face({ring(j, i), ring(j + 1, i), ring(j + 1, i + 1), ring(j, i + 1)});
        face({south, ring(nv - 1, i + 1), ring(nv - 1, i)});
    }
}

void kglTestQuadStrip(kglLKLD_PolyMesh& mesh, int n)
{
    std::vector<kglVector4> points;
    std::vector<std::vector<int>> faces;
    // Point 2i is (i, 0) and point 2i + 1 is (i, 1).
    for (int i = 0; i <= n; ++i) {
        points.push_back({double(i), 0, 0});
        points.push_back({double(i), 1, 0});
    }
    for (int i = 0; i < n; ++i)
        faces.push_back({2 * i, 2 * i + 2, 2 * i + 3, 2 * i + 1});
    kglTestBuildPolyMesh(mesh, points, faces);
}

std::vector<kglLKLD_PM_WVert*> kglTestVerts(kglLKLD_PolyMesh& mesh) { return Ring(mesh.pVerts); }
std::vector<kglLKLD_PM_WEdge*> kglTestEdges(kglLKLD_PolyMesh& mesh) { return Ring(mesh.pEdges); }
std::vector<kglLKLD_PM_WFace*> kglTestFaces(kglLKLD_PolyMesh& mesh) { return Ring(mesh.pFaces); }
