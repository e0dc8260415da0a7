// DXF entities that become polygon meshes (runs of 3DFACE, POLYLINE polygon and polyface
// meshes) and dimensions (linear, angular, radius and diameter DIMENSION entities).
#include "PlugIns/Dxf/DxfPolyline.h"

#include <cstdio>
#include <cstring>

#include "PlugIns/Dxf/DxfDimension.h"
#include "PlugIns/kglPluginServices.h"
#include "core/kglDebug.h"
#include "core/kglLinePlane.h"
#include "mesh/kglLKLD_PolyMesh.h"
#include "scene/kglGroup.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglWorld.h"

namespace {

// The angle ClassifyEdgesByAngle is given for polygon meshes; polyface meshes skip that step.
constexpr double kSmoothAngle = 0.7853981633973;

}  // namespace

// Leaf kind 8 with its polygon mesh data; a leaf that has no such data is deleted, and *mesh is
// null whenever null is returned.
kglLeaf* DxfReader::NewMeshLeaf(const char* name, kglLKLD_PolyMesh** mesh)
{
    kglLeaf* leaf = NewLeaf(8, name);
    *mesh = leaf ? reinterpret_cast<kglLKLD_PolyMesh*>(leaf->SendKernel(LK_MSG_GET_DATA)) : nullptr;
    if (leaf && !*mesh) {
        leaf->Delete();
        return nullptr;
    }
    return leaf;
}

int DxfReader::Build3dFace(kglGroup* target)
{
    DxfCommon common;
    kglVector4 corners[4] = {{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}};
    bool fourth = false;
    int next = ReadGroups([&](int c, const char* v) {
        // Only layer (8) and colour (62) are read; thickness and extrusion groups are ignored.
        if (c == 8 || c == 62) {
            common.Read(*this, c, v);
            return;
        }
        for (int i = 0; i < 4; i++)
            if (DxfReadCoordinate(*this, c, v, 10 + i, &corners[i]))
                fourth |= i == 3;
    });
    if (!next || nonFinite)
        return next;
    const kglVector4& a = corners[2];
    const kglVector4& b = corners[3];
    // A fourth corner equal to the third makes a triangle, e.g. corners (0,0,0), (1,0,0), (1,1,0),
    // (1,1,0) give size 3.
    uint32_t size = fourth && !(a.x == b.x && a.y == b.y && a.z == b.z) ? 4 : 3;
    // While faceMesh is set, faces share one leaf: the face that finds it null makes the leaf with
    // its own colour and layer and clears the lists, and later faces only add to them.
    if (!faceMesh) {
        kglLKLD_PolyMesh* mesh;
        kglLeaf* leaf = NewMeshLeaf("3DFACEs", &mesh);
        if (!leaf)
            return next;
        SetLeafColour(leaf, common.colour);
        facePoints.Clear();
        faceIndices.Clear();
        faceSizes.Clear();
        AddLeaf(leaf, target, common.layer);
        faceMesh = mesh;
        faceLeaf = leaf;
    }
    // Indices are offset into the shared point list, e.g. a quad after one triangle gets 3, 4, 5,
    // 6.
    uint32_t base = facePoints.GetCount();
    for (uint32_t i = 0; i < size; i++)
        if (!facePoints.Append(corners[i]) || !faceIndices.Append(base + i))
            return next;
    faceSizes.Append(size);
    return next;
}

int DxfReader::FinishMesh(kglLeaf* leaf, kglLKLD_PolyMesh* mesh, kglFastMesh<kglVector4>& points,
                          kglFastMesh<unsigned>& indices, kglFastMesh<unsigned>& sizes, bool smoothEdges)
{
    double start = kglTimerNow();
    // A set nonFinite, polygons the mesh cannot build or a failed weld deletes the leaf and
    // returns 0, so callers add the leaf only on 1.
    if (nonFinite || !mesh->BuildFromPolygons(&points, &indices, &sizes, nullptr, nullptr) ||
        (weldVertices && !mesh->WeldVerts(weldTolerance, 1, nullptr))) {
        leaf->Delete();
        return 0;
    }
    if (smoothEdges) {
        kglFastMesh<kglLKLD_PM_WEdge*> edges;
        if (mesh->GetAllEdges(&edges))
            mesh->ClassifyEdgesByAngle(kSmoothAngle, &edges);
    }
    kglDebugPrintf("[DFX] Geometry creation took %.0fms\n", kglTimerNow() - start);
    return 1;
}

int DxfReader::BuildPolygonMesh(const Polyline& header)
{
    // m rows of n vertices; the records also cover counts[2] × counts[3] more, but more than m × n
    // kept vertices rejects the mesh.
    uint64_t m = uint64_t(header.counts[0]), n = uint64_t(header.counts[1]);
    uint64_t records = m * n + uint64_t(header.counts[2]) * uint64_t(header.counts[3]);
    kglFastMesh<Vertex> read;
    // A count the rest of the file cannot hold is no mesh: its records are passed over unsized.
    bool fits = CountFits(records);
    int stop = ReadVertices(header.next, fits ? records : 0, read, 8);
    if (!stop || !fits || read.GetCount() > m * n || m < 2 || n < 2)
        return stop;
    kglFastMesh<kglVector4> points;
    kglFastMesh<unsigned> indices, sizes;
    if (!points.SetCount(uint32_t(m * n), 1))
        return stop;
    // Grid points no vertex fills keep w set to 1.
    for (kglVector4& p : points)
        p.w = 1;
    for (uint32_t i = 0; i < read.GetCount(); i++)
        points[i] = read[i].point;
    auto quad = [&](uint64_t a, uint64_t b, uint64_t c, uint64_t d) {
        const uint64_t corners[4] = {a, b, c, d};
        for (uint64_t k : corners)
            indices.Append(unsigned(k));
        sizes.Append(4);
    };
    // Row-major quads k, k+1, k+1+n, k+n; at a row's end, bit 32 joins it to the row's start. E.g.
    // m = 2, n = 3 gives (0,1,4,3), (1,2,5,4) and, with bit 32, (2,0,3,5).
    for (uint64_t k = 0; k + 1 <= (m - 1) * n; k++) {
        if ((k + 1) % n)
            quad(k, k + 1, k + 1 + n, k + n);
        else if (header.flags & 32)
            quad(k, k + 1 - n, k + 1, k + n);
    }
    // A mesh closed in M also joins the last row back to the first.
    if (header.closed)
        for (uint64_t k = 0, o = (m - 1) * n; k + 1 < n; k++)
            quad(o + k, o + k + 1, k + 1, k);
    kglLKLD_PolyMesh* mesh;
    kglLeaf* leaf = NewMeshLeaf("Polymesh", &mesh);
    if (!leaf)
        return stop;
    SetLeafColour(leaf, header.common.colour);
    *reinterpret_cast<kglMatrix44*>(leaf->Send(NODE_MSG_GET_MATRIX)) = header.matrix;
    if (FinishMesh(leaf, mesh, points, indices, sizes, true))
        AddLeaf(leaf, header.target, header.layer);
    return stop;
}

int DxfReader::BuildPolyfaceMesh(const Polyline& header)
{
    // counts[0] and counts[1] are the vertex and face counts; every VERTEX record is kept, points
    // and faces alike.
    int vertexCount = header.counts[0], faceCount = header.counts[1];
    kglFastMesh<Vertex> read;
    int stop = ReadVertices(header.next, UINT64_MAX, read, 0);
    if (!stop || nonFinite)
        return stop;
    uint32_t pointCount = 0;
    // With a vertex count of 2 or more the first that many records are points; otherwise the
    // points are the leading records with flag bit 64.
    if (vertexCount >= 2)
        pointCount = uint32_t(vertexCount) < read.GetCount() ? uint32_t(vertexCount) : read.GetCount();
    else
        while (pointCount < read.GetCount() && (read[pointCount].flags & 64))
            pointCount++;
    kglFastMesh<kglVector4> points;
    kglFastMesh<unsigned> indices, sizes;
    for (uint32_t i = 0; i < pointCount; i++)
        points.Append(read[i].point);
    for (uint32_t i = pointCount; i < read.GetCount(); i++) {
        // Faces past the face count are ignored only when the vertex count was given.
        if (vertexCount >= 2 && i - pointCount >= uint32_t(faceCount))
            break;
        const Vertex& face = read[i];
        int size = face.hasFourth ? 4 : 3;
        for (int k = 0; k < size; k++) {
            // Indices are 1-based and their sign is ignored, e.g. corners 1, 2, −3 give a triangle
            // 0, 1, 2.
            int index = face.indices[k] < 0 ? -face.indices[k] : face.indices[k];
            // A corner outside the point list (0 names no vertex) drops the whole polyface.
            if (index < 1 || uint32_t(index) > pointCount)
                return stop;
            indices.Append(unsigned(index - 1));
        }
        sizes.Append(unsigned(size));
    }
    kglLKLD_PolyMesh* mesh;
    kglLeaf* leaf = NewMeshLeaf("Polyface mesh", &mesh);
    if (!leaf)
        return stop;
    SetLeafColour(leaf, header.common.colour);
    *reinterpret_cast<kglMatrix44*>(leaf->Send(NODE_MSG_GET_MATRIX)) = header.matrix;
    if (FinishMesh(leaf, mesh, points, indices, sizes, false))
        AddLeaf(leaf, header.target, header.layer);
    return stop;
}

int DxfReader::BuildDimension(kglGroup* target)
{
    DxfDimension d;
    char layer[256] = "";
    int next = ReadGroups([&](int c, const char* v) {
        // Groups 10 to 16, with their 20s and 30s, fill the seven points of d.p.
        for (int i = 0; i < 7; i++)
            if (DxfReadCoordinate(*this, c, v, 10 + i, &d.p[i]))
                return;
        if (c == 1) {
            // Only the first run of non-space characters, at most 255, is kept; an empty text
            // leaves it empty.
            if (std::sscanf(v, " %255s ", d.text) != 1)
                d.text[0] = 0;
        } else if (c == 8) {
            std::snprintf(layer, sizeof(layer), "%s", v);
        } else if (c == 50) {
            d.rotation = Real(v);
        } else if (c == 70) {
            // Bits 32, 64 and 128 are cleared before Normalize and LeafKind see the type.
            d.type = DxfInt(v, d.type) & ~(32 | 64 | 128);
        }
    });
    if (!next || nonFinite)
        return next;
    d.Normalize();
    const int kind = d.LeafKind();
    // A type for which LeafKind gives 0 makes no leaf; the dimension takes its layer from group 8
    // but no colour.
    if (!kind)
        return next;
    kglLeaf* leaf = NewLeaf(kind, "DIMENSION");
    void* data = leaf ? reinterpret_cast<void*>(leaf->SendKernel(LK_MSG_GET_DATA)) : nullptr;
    if (!data)
        return DropEntity(leaf, next);
    d.Fill(data);
    AddLeaf(leaf, target, layer);
    return next;
}
