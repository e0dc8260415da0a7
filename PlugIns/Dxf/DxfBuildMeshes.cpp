// DXF entities that become polygon meshes (runs of 3DFACE, POLYLINE polygon and polyface
// meshes) and dimensions (linear, angular, radius and diameter DIMENSION entities).
#include "PlugIns/Dxf/DxfPolyline.h"

#include <cstdio>
#include <cstring>

#include "PlugIns/kglPluginServices.h"
#include "core/kglDebug.h"
#include "core/kglLinePlane.h"
#include "core/kglString.h"
#include "leaves/kglLKLD_Dimension.h"
#include "mesh/kglLKLD_PolyMesh.h"
#include "scene/kglGroup.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglWorld.h"

namespace {

constexpr double kSmoothAngle = 0.7853981633973;

}  // namespace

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
    uint32_t size = fourth && !(a.x == b.x && a.y == b.y && a.z == b.z) ? 4 : 3;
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
    for (uint64_t k = 0; k + 1 <= (m - 1) * n; k++) {
        if ((k + 1) % n)
            quad(k, k + 1, k + 1 + n, k + n);
        else if (header.flags & 32)
            quad(k, k + 1 - n, k + 1, k + n);
    }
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
    int vertexCount = header.counts[0], faceCount = header.counts[1];
    kglFastMesh<Vertex> read;
    int stop = ReadVertices(header.next, UINT64_MAX, read, 0);
    if (!stop || nonFinite)
        return stop;
    uint32_t pointCount = 0;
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
        if (vertexCount >= 2 && i - pointCount >= uint32_t(faceCount))
            break;
        const Vertex& face = read[i];
        int size = face.hasFourth ? 4 : 3;
        for (int k = 0; k < size; k++) {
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

namespace {

struct Dimension {
    kglVector4 p[7];  // definition points 10 to 16
    char text[256] = "";
    double rotation = 0;
    int type = 0;
};

template <class Data>
void SetDimensionText(Data* data, const char* text)
{
    if (*text) {
        kglString s;
        s.SetAnsi(text);
        data->SetText(s, 1);
    }
    *data->ViewMaskPtr() = 195;
}

void FillLinear(kglLKLD_Dimension_PtPt* data, const Dimension& d)
{
    const kglVector4 &p10 = d.p[0], &p13 = d.p[3], &p14 = d.p[4];
    *data->Point1Ptr() = p13;
    *data->Point2Ptr() = p14;
    kglVector4 dir = p13 - p14, foot;
    kglProjectPointOnLine(&p14, &dir, &p10, &foot, nullptr);
    double s = kglLength3(p10 - foot);
    if (kglVec3Cross(p10 - p14, dir).z < 0)
        s = -s;
    for (int i = 0; i < 4; i++)
        data->LineOffsetPtr()[i] = s;
    *data->ModePtr() = d.type == 1 ? 3 : d.rotation < 1 ? 0 : 1;
    *data->PlacementPtr() = 0;
}

void FillAngular(kglLKLD_Dimension_Angle* data, const Dimension& d)
{
    const kglVector4 &p10 = d.p[0], &p13 = d.p[3], &p14 = d.p[4], &p15 = d.p[5], &p16 = d.p[6];
    if (d.type == 5) {
        *data->Point1Ptr() = p14;
        *data->Point2Ptr() = p13;
        *data->VertexPtr() = p15;
        *data->RadiusPtr() = kglLength3(p10 - p15);
        *data->ArmsPtr() = 0;
        return;
    }
    kglVector4 d1 = p13 - p14, d2 = p10 - p15, vertex;
    double u = 0, v = 0;
    kglLineLineClosest(&p14, &d1, &p15, &d2, &u, &v, &vertex);
    *data->Point1Ptr() = u <= 0 ? p13 : p14;
    *data->Point2Ptr() = v <= 0 ? p10 : p15;
    *data->VertexPtr() = vertex;
    *data->RadiusPtr() = kglLength3(p16 - vertex);
    *data->ArmsPtr() = 1;
}

void FillRadial(kglLKLD_Dimension_Radius* data, const Dimension& d)
{
    const kglVector4 &p10 = d.p[0], &p11 = d.p[1], &p15 = d.p[5];
    *data->Point1Ptr() = p15;
    if (d.type == 4) {
        *data->Point2Ptr() = p11;
        *data->CenterPtr() = p10;
        *data->FlagsPtr() = 2;
    } else {
        kglVector4 u = p11 - p15;
        double length = u.Normalize();
        *data->Point2Ptr() = p15 + u * (length / 2);
        *data->CenterPtr() = (p10 + p15) * 0.5;
        *data->FlagsPtr() = 4;
    }
    *data->ModePtr() = 3;
}

}  // namespace

int DxfReader::BuildDimension(kglGroup* target)
{
    Dimension d;
    for (kglVector4& p : d.p)
        p = kglVector4(0, 0, 0, 1);
    char layer[256] = "";
    int next = ReadGroups([&](int c, const char* v) {
        for (int i = 0; i < 7; i++)
            if (DxfReadCoordinate(*this, c, v, 10 + i, &d.p[i]))
                return;
        if (c == 1) {
            if (std::sscanf(v, " %255s ", d.text) != 1)
                d.text[0] = 0;
        } else if (c == 8) {
            std::snprintf(layer, sizeof(layer), "%s", v);
        } else if (c == 50) {
            d.rotation = Real(v);
        } else if (c == 70) {
            d.type = DxfInt(v, d.type) & ~(32 | 64 | 128);
        }
    });
    if (!next || nonFinite)
        return next;
    if (std::strcmp(d.text, "<>"))
        d.text[0] = 0;
    if (d.rotation < 0)
        d.rotation += 360;
    int kind = d.type <= 1 ? 11 : d.type == 2 || d.type == 5 ? 12 : d.type <= 4 ? 13 : 0;
    if (!kind)
        return next;
    kglLeaf* leaf = NewLeaf(kind, "DIMENSION");
    void* data = leaf ? reinterpret_cast<void*>(leaf->SendKernel(LK_MSG_GET_DATA)) : nullptr;
    if (!data)
        return DropEntity(leaf, next);
    if (kind == 11) {
        auto* linear = static_cast<kglLKLD_Dimension_PtPt*>(data);
        SetDimensionText(linear, d.text);
        FillLinear(linear, d);
    } else if (kind == 12) {
        auto* angular = static_cast<kglLKLD_Dimension_Angle*>(data);
        SetDimensionText(angular, d.text);
        FillAngular(angular, d);
    } else {
        auto* radial = static_cast<kglLKLD_Dimension_Radius*>(data);
        SetDimensionText(radial, d.text);
        FillRadial(radial, d);
    }
    AddLeaf(leaf, target, layer);
    return next;
}
