// The mesh kinds read into the leaf tessellator's stream, as separate primitives or as an
// indexed mesh.
#include "mesh/kinds/kglLeafTessMeshReaders.h"

#include <vector>

#include "mesh/kglLKLD_PolyMesh.h"
#include "mesh/kglLKLD_TriMesh.h"
#include "mesh/kglLKLD_TriMesh2.h"
#include "nurbs/tess/kglTriangulatePolygon.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"

namespace {

// This is the normal given to vertices that have none. Its w is 1, like a position.
constexpr kglVector4 kNoNormal{0, 0, 0, 1};

template <class Data>
Data* DataOf(kglLeaf* leaf)
{
    // The kernel's data answer is reinterpreted as the caller's type, and callers check it for
    // null.
    return reinterpret_cast<Data*>(leaf->KernelProc(LK_MSG_GET_DATA, 0, 0));
}

kglMatrix44 GlobalMatrix(kglLeaf* leaf)
{
    kglMatrix44 matrix;
    leaf->GetGlobalMatrix(&matrix, 0);
    return matrix;
}

// The items of a ring, once each; false as soon as fn is.
template <class Item, class Fn>
bool WalkRing(Item* first, Fn fn)
{
    // The walk ends at a null link or when it comes back to the first item. A null first item
    // returns true without calling fn.
    for (Item* item = first; item;) {
        if (!fn(item))
            return false;
        item = item->GetNext();
        if (item == first)
            break;
    }
    return true;
}

kglVector4 Position(kglLKLD_PM_WVert* v)
{
    kglVector4 p;
    v->GetPos(&p);
    // The w component is forced to 1, whatever GetPos left in it.
    p.w = 1;
    return p;
}

// The first two vertex attributes serve as the texture coordinates.
kglVector2 TexCoords(const kglLKLD_PM_WVert* v) { return {v->rgAttr[0], v->rgAttr[1]}; }

}  // namespace

// ---- Triangle meshes ---------------------------------------------------------------------

int32_t kglLeafTessReadTriMesh(kglLeafTessImp& tess, kglLeaf* source)
{
    auto* data = DataOf<kglLKLD_TriMesh>(source);
    if (!data)
        return LEAFTESS_FAILED;
    // Normals are computed first, so the triangles' corner normals are current before they are
    // read.
    data->ComputeNormals(nullptr);
    const kglFastMesh<kglVector4>& vertices = *data->GetVertices();
    const kglFastMesh<kglLKLD_TriMesh_Triangle>& triangles = *data->GetTriangles();
    const kglMatrix44 matrix = GlobalMatrix(source);
    const uint32_t nVertices = vertices.GetCount();
    // A triangle is usable only when all three indices lie in [0, nVertices). For example, with 4
    // vertices, an index of 4 or -1 rejects it.
    auto valid = [&](const kglLKLD_TriMesh_Triangle& t) {
        for (int32_t v : t.nVertIdx)
            if (v < 0 || uint32_t(v) >= nVertices)
                return false;
        return true;
    };
    // In indexed mode every vertex is sent once, in stored order, so a triangle's indices are also
    // the tessellator's vertex numbers.
    if (tess.GetFlags() & LEAFTESS_INDEXED) {
        // Each vertex takes the normal and texture coordinates of the first corner naming it; a
        // vertex no triangle names gets no normal and (0, 0).
        std::vector<kglLeafTess_VertexData> records(nVertices);
        std::vector<char> named(nVertices, 0);
        for (uint32_t i = 0; i < nVertices; ++i)
            records[i] = {vertices[i], kNoNormal, kglVector2{0, 0}, 0};
        for (const kglLKLD_TriMesh_Triangle& tri : triangles)
            for (int c = 0; valid(tri) && c < 3; ++c) {
                const uint32_t v = uint32_t(tri.nVertIdx[c]);
                if (!named[v]) {
                    named[v] = 1;
                    records[v].normal = tri.vNormals[c];
                    records[v].texCoords = tri.vTexCoords[c];
                }
            }
        for (const kglLeafTess_VertexData& r : records) {
            kglLeafTess_VertexData placed = tess.Placed(r, matrix);
            if (tess.Vertex(&placed) != 1)
                return LEAFTESS_FAILED;
        }
        // Bad triangles are skipped, but the first tessellator refusal fails the whole read.
        for (const kglLKLD_TriMesh_Triangle& tri : triangles) {
            if (!valid(tri))
                continue;
            kglFastMesh<uint32_t> corners =
                kglLeafTessNumbers({uint32_t(tri.nVertIdx[0]), uint32_t(tri.nVertIdx[1]), uint32_t(tri.nVertIdx[2])});
            if (tess.Polygon(&corners) != 1)
                return LEAFTESS_FAILED;
        }
        return LEAFTESS_OK;
    }
    // In separate mode each triangle goes out as its own primitive with three placed records, so
    // shared vertices are repeated.
    for (const kglLKLD_TriMesh_Triangle& tri : triangles) {
        if (!valid(tri))
            continue;
        auto corner = [&](int c) {
            return tess.Placed({vertices[uint32_t(tri.nVertIdx[c])], tri.vNormals[c], tri.vTexCoords[c], 0}, matrix);
        };
        kglFastMesh<kglLeafTess_VertexData> records = kglLeafTessTriangle(corner(0), corner(1), corner(2));
        if (tess.Primitive(&records) != 1)
            return LEAFTESS_FAILED;
    }
    return LEAFTESS_OK;
}

int32_t kglLeafTessReadTriMesh2(kglLeafTessImp& tess, kglLeaf* source)
{
    auto* data = DataOf<kglLKLD_TriMesh2>(source);
    if (!data)
        return LEAFTESS_FAILED;
    // Normals are rebuilt only when their count differs from the coordinates' count.
    if (data->GetNormals()->GetCount() != data->GetVertices()->GetCount())
        data->ComputeNormals(nullptr);
    const kglFastMesh<float>& positions = *data->GetVertices();
    const kglFastMesh<float>& normals = *data->GetNormals();
    const kglFastMesh<int32_t>& indices = *data->GetTriangles();
    // Positions are flat x, y, z floats. For example, 10 floats give 3 vertices, and the last
    // float is ignored.
    const uint32_t nVertices = positions.GetCount() / 3;
    // Normals count only if there are at least three floats per vertex; otherwise every vertex
    // gets kNoNormal.
    const bool hasNormals = normals.GetCount() >= 3 * nVertices;
    // Without indices, consecutive vertices form triangles. For example, 27 floats give 3
    // triangles, while 20 indices give 6 triangles and the last two indices are ignored.
    const uint32_t nTriangles = indices.GetCount() ? indices.GetCount() / 3 : positions.GetCount() / 9;
    const kglMatrix44 matrix = GlobalMatrix(source);
    auto record = [&](uint32_t v) {
        const float* p = positions.GetItems() + 3 * v;
        kglVector4 n = kNoNormal;
        if (hasNormals) {
            const float* f = normals.GetItems() + 3 * v;
            n = {f[0], f[1], f[2], 1};
        }
        // These meshes carry no texture coordinates, so each record gets (0, 0).
        return tess.Placed({{p[0], p[1], p[2], 1}, n, kglVector2{0, 0}, 0}, matrix);
    };
    // A negative index turns into a number past every vertex, so the triangle is passed over.
    auto corner = [&](uint32_t t, uint32_t c) { return indices.GetCount() ? uint32_t(indices[3 * t + c]) : 3 * t + c; };
    auto valid = [&](uint32_t t) { return corner(t, 0) < nVertices && corner(t, 1) < nVertices && corner(t, 2) < nVertices; };
    // All vertices are sent first, so the triangles' corner numbers refer to them directly.
    if (tess.GetFlags() & LEAFTESS_INDEXED) {
        for (uint32_t v = 0; v < nVertices; ++v) {
            kglLeafTess_VertexData r = record(v);
            if (tess.Vertex(&r) != 1)
                return LEAFTESS_FAILED;
        }
        for (uint32_t t = 0; t < nTriangles; ++t) {
            if (!valid(t))
                continue;
            kglFastMesh<uint32_t> corners = kglLeafTessNumbers({corner(t, 0), corner(t, 1), corner(t, 2)});
            if (tess.Polygon(&corners) != 1)
                return LEAFTESS_FAILED;
        }
        return LEAFTESS_OK;
    }
    // Each valid triangle is sent as a separate primitive of three placed records.
    for (uint32_t t = 0; t < nTriangles; ++t) {
        if (!valid(t))
            continue;
        kglFastMesh<kglLeafTess_VertexData> records =
            kglLeafTessTriangle(record(corner(t, 0)), record(corner(t, 1)), record(corner(t, 2)));
        if (tess.Primitive(&records) != 1)
            return LEAFTESS_FAILED;
    }
    return LEAFTESS_OK;
}

// ---- Polygon meshes ----------------------------------------------------------------------

int32_t kglLeafTessReadPolyMesh(kglLeafTessImp& tess, kglLeaf* source)
{
    auto* data = DataOf<kglLKLD_PolyMesh>(source);
    // A leaf without data fails without calling the data reader.
    return data ? kglLeafTessReadPolyMeshData(tess, *data, GlobalMatrix(source)) : int32_t(LEAFTESS_FAILED);
}

int32_t kglLeafTessReadPolyMeshData(kglLeafTessImp& tess, kglLKLD_PolyMesh& data, const kglMatrix44& matrix)
{
    // With the flat flag set, each corner takes its face's normal. Otherwise it takes the vertex's
    // corner normal for that face.
    const bool faceNormals = data.TestFlags(PM_MESH_FLAT, 0) != 0;
    const bool triangulate = tess.GetFlags() & LEAFTESS_TRIANGLES;
    // The triangle list is reused for every face, and cut refills it each time.
    kglSafeMesh<kglFastMesh<uint32_t>> triangles;
    // The face's vertices as records, index = place in the face; untransformed when asked.
    auto faceRecords = [&](kglLKLD_PM_WFace* face, const kglFastMesh<kglLKLD_PM_WVert*>& verts, bool place) {
        kglFastMesh<kglLeafTess_VertexData> records;
        kglVector4 faceNormal;
        if (faceNormals)
            face->GetNormal(&faceNormal);
        for (uint32_t i = 0; i < verts.GetCount(); ++i) {
            kglLKLD_PM_WVert* v = verts[i];
            kglVector4 normal = faceNormal;
            if (!faceNormals)
                v->GetCornerNormal(&normal, face);
            // The last field is the vertex's place in the face, which is what the triangulator's
            // indices refer to.
            kglLeafTess_VertexData r{Position(v), normal, TexCoords(v), i};
            records.Append(place ? tess.Placed(r, matrix) : r);
        }
        return records;
    };
    // A face fails if the triangulator fails or returns any piece that is not three corners.
    auto cut = [&](const kglFastMesh<kglLeafTess_VertexData>& records) {
        if (!kglTriangulatePolygon(records, triangles))
            return false;
        for (uint32_t t = 0; t < triangles.GetCount(); ++t)
            if (triangles[t].GetCount() != 3)
                return false;
        return true;
    };
    // This keeps triangle indices within the face's vertex list before they are used to index it.
    auto inFace = [&](const kglFastMesh<uint32_t>& tri, uint32_t n) { return tri[0] < n && tri[1] < n && tri[2] < n; };
    if (!(tess.GetFlags() & LEAFTESS_INDEXED)) {
        bool ok = WalkRing(data.GetFirstFace(), [&](kglLKLD_PM_WFace* face) {
            kglFastMesh<kglLKLD_PM_WVert*> verts;
            if (!face->GetVerts(&verts, 0))
                return false;
            // A face with fewer than three vertices is passed over rather than failing the read.
            if (verts.GetCount() < 3)
                return true;
            kglFastMesh<kglLeafTess_VertexData> records = faceRecords(face, verts, true);
            // A face goes out whole when triangles are not asked for or when it already has three
            // corners.
            if (!triangulate || records.GetCount() == 3)
                return tess.Primitive(&records) == 1;
            if (!cut(records))
                return false;
            for (uint32_t t = 0; t < triangles.GetCount(); ++t) {
                const kglFastMesh<uint32_t>& tri = triangles[t];
                if (!inFace(tri, records.GetCount()))
                    return false;
                kglFastMesh<kglLeafTess_VertexData> three =
                    kglLeafTessTriangle(records[tri[0]], records[tri[1]], records[tri[2]]);
                if (tess.Primitive(&three) != 1)
                    return false;
            }
            return true;
        });
        return ok ? LEAFTESS_OK : LEAFTESS_FAILED;
    }
    // The vertices are numbered in their tags, in ring order, as they go out.
    uint32_t number = 0;
    // Each tag gets the count of vertices already sent, so tags match the tessellator's vertex
    // numbers as long as Vertex calls happen in ring order.
    bool ok = WalkRing(data.GetFirstVert(), [&](kglLKLD_PM_WVert* v) {
        v->uTag = number++;
        kglVector4 normal;
        v->GetNormal(&normal);
        kglLeafTess_VertexData r = tess.Placed({Position(v), normal, TexCoords(v), 0}, matrix);
        return tess.Vertex(&r) == 1;
    });
    // Faces are read only if every vertex went out.
    ok = ok && WalkRing(data.GetFirstFace(), [&](kglLKLD_PM_WFace* face) {
        kglFastMesh<kglLKLD_PM_WVert*> verts;
        if (!face->GetVerts(&verts, 0))
            return false;
        // Here, faces of three or fewer vertices are sent as they are, including faces with fewer
        // than three.
        if (!triangulate || verts.GetCount() <= 3) {
            kglFastMesh<uint32_t> numbers;
            for (uint32_t i = 0; i < verts.GetCount(); ++i)
                numbers.Append(uint32_t(verts[i]->uTag));
            return tess.Polygon(&numbers) == 1;
        }
        // Only indices are needed here, so the records stay untransformed and the tags name the
        // vertices.
        if (!cut(faceRecords(face, verts, false)))
            return false;
        for (uint32_t t = 0; t < triangles.GetCount(); ++t) {
            const kglFastMesh<uint32_t>& tri = triangles[t];
            if (!inFace(tri, verts.GetCount()))
                return false;
            kglFastMesh<uint32_t> numbers = kglLeafTessNumbers(
                {uint32_t(verts[tri[0]]->uTag), uint32_t(verts[tri[1]]->uTag), uint32_t(verts[tri[2]]->uTag)});
            if (tess.Polygon(&numbers) != 1)
                return false;
        }
        return true;
    });
    return ok ? LEAFTESS_OK : LEAFTESS_FAILED;
}

int32_t kglLeafTessReadSurfacesThroughMesh(kglLeafTessImp& tess, kglLKLD_NurbsSurf* surfaces,
                                           const kglMatrix44& matrix)
{
    kglLKLD_PolyMesh mesh;
    // A temporary mesh is built at the tessellator's tolerance and read like any polygon mesh; it
    // is destroyed on return.
    mesh.BuildFromNurbsMesher(surfaces, tess.GetTolerance(), nullptr);
    return kglLeafTessReadPolyMeshData(tess, mesh, matrix);
}

void kglSetLeafTessMeshReaders()
{
    // All four readers are placed in the tessellator's shared table.
    kglLeafTessReaders& readers = kglGetLeafTessReaders();
    readers.triMesh = &kglLeafTessReadTriMesh;
    readers.polyMesh = &kglLeafTessReadPolyMesh;
    readers.triMesh2 = &kglLeafTessReadTriMesh2;
    readers.surfacesThroughMesh = &kglLeafTessReadSurfacesThroughMesh;
}
