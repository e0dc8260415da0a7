// The leaf tessellator: its settings, the forwarding receiver that keeps the counts, and the
// readers of the curve, surface and mesh kinds.
#include "nurbs/tess/kglLeafTess.h"

#include <memory>
#include <new>
#include <vector>

#include "KGL_Lorix/kglLorix.h"
#include "core/kglDebug.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "nurbs/kglNCurve.h"
#include "nurbs/tess/kglMeshData.h"
#include "nurbs/tess/kglTriangulatePolygon.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglMain.h"

namespace {

// Kind ids of the kinds read here.
enum : int32_t {
    kKindCurve = 0, kKindSurface = 1, kKindTriMesh = 7, kKindPolyMesh = 8, kKindTriMesh2 = 15, kKindPolyMesh2 = 16,
};

// Messages of the NURBS kinds' kernels.
constexpr uint32_t kMsgApplyOffsets = 60;
constexpr uint32_t kMsgDescOffsets = 66;
constexpr uint32_t kMsgReleaseDescOffsets = 67;
constexpr uint32_t kMsgRetessellate = 98;

constexpr kglVector4 kNoNormal{0, 0, 0, 1};

// A leaf made here for one reading, deleted on every path.
struct TempLeaf {
    kglLeaf* leaf;
    explicit TempLeaf(int kind) : leaf(kglNewLeafByKind(kind)) {}
    ~TempLeaf()
    {
        if (leaf)
            leaf->Delete();
    }
    TempLeaf(const TempLeaf&) = delete;
    TempLeaf& operator=(const TempLeaf&) = delete;
};

template <class Data>
Data* DataOf(kglLeaf* leaf)
{
    return reinterpret_cast<Data*>(leaf->KernelProc(LK_MSG_GET_DATA, 0, 0));
}

kglLeafTess_VertexData Record(const kglVector4& position, const kglVector4& normal, const kglVector2& uv,
                              uint32_t index = 0)
{
    return {position, normal, uv, index};
}

// Records of three vertices, for one triangle.
kglFastMesh<kglLeafTess_VertexData> Triangle(const kglLeafTess_VertexData& a, const kglLeafTess_VertexData& b,
                                             const kglLeafTess_VertexData& c)
{
    kglFastMesh<kglLeafTess_VertexData> t;
    t.Append(a);
    t.Append(b);
    t.Append(c);
    return t;
}

kglFastMesh<uint32_t> Numbers(std::initializer_list<uint32_t> n)
{
    kglFastMesh<uint32_t> list;
    for (uint32_t v : n)
        list.Append(v);
    return list;
}

// The faces of a winged-edge ring, once each.
template <class Item, class Fn>
bool WalkRing(Item* first, Fn fn)
{
    for (Item* item = first; item;) {
        if (!fn(item))
            return false;
        item = item->GetNext();
        if (item == first)
            break;
    }
    return true;
}

}  // namespace

kglLeafTessImp* kglNewLeafTess() { return new (std::nothrow) kglLeafTessImp; }

void kglLeafTessImp::Release() { delete this; }

int32_t kglLeafTessImp::Begin()
{
    vertexCount = 0;
    polygonCount = 0;
    return callback ? callback->Begin() : 1;
}

int32_t kglLeafTessImp::End() { return callback ? callback->End() : 1; }

int32_t kglLeafTessImp::Vertex(const kglLeafTess_VertexData* vertex)
{
    ++vertexCount;
    return callback ? callback->Vertex(vertex) : 1;
}

int32_t kglLeafTessImp::Primitive(const kglFastMesh<kglLeafTess_VertexData>* records)
{
    vertexCount += records->GetCount();
    ++polygonCount;
    return callback ? callback->Primitive(records) : 1;
}

int32_t kglLeafTessImp::Polygon(const kglFastMesh<uint32_t>* vertices)
{
    ++polygonCount;
    return callback ? callback->Polygon(vertices) : 1;
}

int32_t kglLeafTessImp::Tessellate()
{
    vertexCount = 0;
    polygonCount = 0;
    if (!leaf)
        return LEAFTESS_NO_LEAF;
    int32_t result = LEAFTESS_FAILED;
    if (Begin() != 0) {
        const int32_t* kind = reinterpret_cast<const int32_t*>(leaf->Send(NODE_MSG_KIND_PTR));
        switch (kind ? *kind : -1) {
        case kKindCurve: result = ReadCurve(leaf); break;
        case kKindSurface: result = ReadSurface(leaf); break;
        case kKindTriMesh: result = ReadTriMesh(leaf); break;
        case kKindPolyMesh: result = ReadPolyMesh(leaf); break;
        case kKindTriMesh2: result = ReadTriMesh2(leaf); break;
        case kKindPolyMesh2: result = ReadPolyMesh2(leaf); break;
        default: result = LEAFTESS_UNHANDLED; break;
        }
    }
    const int32_t ended = End();
    if (result != LEAFTESS_OK)
        return result;
    return ended == 1 ? LEAFTESS_OK : LEAFTESS_FAILED;
}

kglLeafTess_VertexData kglLeafTessImp::Placed(kglLeafTess_VertexData record, const kglMatrix44& matrix) const
{
    if (!(flags & LEAFTESS_LOCAL_COORDS)) {
        matrix.TransformPointsInPlace(&record.position, 1);
        matrix.TransformVectorsInPlace(&record.normal, 1);
    }
    return record;
}

// ---- Curves ------------------------------------------------------------------------------

int32_t kglLeafTessImp::ReadCurve(kglLeaf* source)
{
    auto* data = DataOf<kglLKLD_NurbsCurve>(source);
    std::unique_ptr<kglNCurve> curve(kglGetMain()->NewNCurve());
    if (!data || !curve)
        return LEAFTESS_FAILED;
    kglFastMesh<kglVector4> points;
    kglFastMesh<double> params;
    kglPtrMesh<kglLKLD_NurbsCurveDesc*>& list = *data->GetList();
    for (uint32_t i = 0; i < list.GetCount(); ++i) {
        kglLKLD_NurbsCurveDesc* desc = list[i];
        if (!desc || desc->IsDegenerate(1e-6) || !desc->IsValid(0))
            continue;
        auto* offsets = reinterpret_cast<kglFastMesh<kglVector4>*>(source->KernelProc(kMsgDescOffsets, intptr_t(i), 0));
        curve->SetFromCurveDescEx(desc, offsets);
        source->KernelProc(kMsgReleaseDescOffsets, intptr_t(i), 0);
        kglFastMesh<kglVector4> p;
        kglFastMesh<double> t;
        curve->Tessellate(tolerance, 0.0, 0, &t, &p);
        for (uint32_t k = 0; k < p.GetCount() && k < t.GetCount(); ++k)
            if (!points.Append(p[k]) || !params.Append(t[k]))
                return LEAFTESS_FAILED;
    }
    kglMatrix44 matrix;
    source->GetGlobalMatrix(&matrix, 0);
    std::vector<kglLeafTess_VertexData> records;
    for (uint32_t i = 0; i < points.GetCount(); ++i)
        records.push_back(Placed(Record(points[i], kNoNormal, kglVector2{params[i], 0}), matrix));
    // The curves make one polyline, each joined to the next by a segment.
    if (flags & LEAFTESS_INDEXED) {
        for (const kglLeafTess_VertexData& r : records)
            if (Vertex(&r) != 1)
                return LEAFTESS_FAILED;
        for (uint32_t i = 0; i + 1 < records.size(); ++i) {
            kglFastMesh<uint32_t> segment = Numbers({i, i + 1});
            if (Polygon(&segment) != 1)
                return LEAFTESS_FAILED;
        }
        return LEAFTESS_OK;
    }
    for (size_t i = 0; i + 1 < records.size(); ++i) {
        kglFastMesh<kglLeafTess_VertexData> segment;
        segment.Append(records[i]);
        segment.Append(records[i + 1]);
        if (Primitive(&segment) != 1)
            return LEAFTESS_FAILED;
    }
    return LEAFTESS_OK;
}

// ---- Surfaces ----------------------------------------------------------------------------

int32_t kglLeafTessImp::ReadSurface(kglLeaf* source)
{
    switch (surfaceMethod) {
    case LEAFTESS_METHOD_DISPLAY_LISTS: return ReadSurfaceLists(source);
    case LEAFTESS_METHOD_POLYMESH: return ReadSurfaceThroughMesh(source);
    case LEAFTESS_METHOD_KIT: return ReadSurfaceThroughKit(source);
    default: return LEAFTESS_OK;
    }
}

int32_t kglLeafTessImp::ReadSurfaceLists(kglLeaf* source)
{
    auto* data = DataOf<kglLKLD_NurbsSurf>(source);
    if (!data)
        return LEAFTESS_FAILED;
    source->KernelProc(kMsgRetessellate, 0, 0);
    kglLorix* display = kglGetMain()->GetLorix();
    if (!display)
        return LEAFTESS_FAILED;
    runningVertex = 0;
    // The face lists, when there are any, stand for the surfaces' own lists.
    std::vector<const kglLX_DisplayList*> lists;
    if (data->mshFaceShadedLists.GetCount()) {
        for (uint32_t i = 0; i < data->mshFaceShadedLists.GetCount(); ++i)
            lists.push_back(data->mshFaceShadedLists[i]);
    } else {
        for (uint32_t i = 0; i < data->mshpSurfs.GetCount(); ++i)
            if (kglLKLD_NurbsSurfDesc* desc = data->mshpSurfs[i]; desc && !(desc->nFlags & 16))
                lists.push_back(desc->pShadedList);
    }
    for (const kglLX_DisplayList* list : lists)
        if (display->EnumDisplayList(list, this) != 1)
            return LEAFTESS_FAILED;
    return LEAFTESS_OK;
}

int32_t kglLeafTessImp::ReadSurfaceThroughMesh(kglLeaf* source)
{
    auto* data = DataOf<kglLKLD_NurbsSurf>(source);
    if (!data)
        return LEAFTESS_FAILED;
    if (data->mshpSurfs.GetCount() == 0)
        return LEAFTESS_OK;
    TempLeaf surface(kKindSurface), mesh(kKindPolyMesh);
    kglLKLD_PolyMesh* meshData = mesh.leaf ? DataOf<kglLKLD_PolyMesh>(mesh.leaf) : nullptr;
    if (!surface.leaf || !meshData)
        return LEAFTESS_FAILED;
    kglMatrix44 global;
    source->GetGlobalMatrix(&global, 0);
    if (auto* local = reinterpret_cast<kglMatrix44*>(mesh.leaf->Send(NODE_MSG_GET_MATRIX)))
        *local = global;
    if (!surface.leaf->Send(NODE_MSG_COPY_FROM, source, -1, 0))
        return LEAFTESS_FAILED;
    surface.leaf->KernelProc(kMsgApplyOffsets, 0, 0);
    auto* copy = DataOf<kglLKLD_NurbsSurf>(surface.leaf);
    if (!copy)
        return LEAFTESS_FAILED;
    meshData->BuildFromNurbs(copy, tolerance, 0);
    return ReadPolyMesh(mesh.leaf);
}

int32_t kglLeafTessImp::ReadSurfaceThroughKit(kglLeaf* source)
{
    kglTess_Executive* executive = kglGetMain()->NewTessExecutive();
    if (!executive)
        return LEAFTESS_FAILED;
    int tessellated = 0;
    executive->Reset();
    if (executive->SetBodyFromLeaf(source, tolerance, 5 * tolerance) == 1) {
        executive->SetParameter(0, tolerance);
        for (uint32_t i = 1; i <= 6; ++i)
            executive->SetParameter(i, 0);
        executive->SetOutput(this);
        tessellated = executive->Tessellate();
    }
    executive->Release();
    return tessellated == 1 && kitStatus == 1 ? LEAFTESS_OK : LEAFTESS_FAILED;
}

// ---- Triangle meshes ---------------------------------------------------------------------

int32_t kglLeafTessImp::ReadTriMesh(kglLeaf* source)
{
    auto* data = DataOf<kglLKLD_TriMesh>(source);
    if (!data)
        return LEAFTESS_FAILED;
    data->ComputeNormals(nullptr);
    const kglFastMesh<kglVector4>& vertices = *data->GetVertices();
    const kglFastMesh<kglLKLD_TriMesh_Triangle>& triangles = *data->GetTriangles();
    kglMatrix44 matrix;
    source->GetGlobalMatrix(&matrix, 0);
    const uint32_t nVertices = vertices.GetCount();
    auto valid = [&](const kglLKLD_TriMesh_Triangle& t) {
        return t.vertices[0] < nVertices && t.vertices[1] < nVertices && t.vertices[2] < nVertices;
    };
    if (flags & LEAFTESS_INDEXED) {
        // Each vertex takes the normal and texture coordinates of the first corner naming it; a
        // vertex no triangle names gets no normal and (0, 0).
        std::vector<kglLeafTess_VertexData> records(nVertices);
        std::vector<char> named(nVertices, 0);
        for (uint32_t i = 0; i < nVertices; ++i)
            records[i] = Record(vertices[i], kNoNormal, kglVector2{0, 0});
        for (uint32_t t = 0; t < triangles.GetCount(); ++t)
            for (int c = 0; valid(triangles[t]) && c < 3; ++c) {
                const uint32_t v = triangles[t].vertices[c];
                if (!named[v]) {
                    named[v] = 1;
                    records[v].normal = triangles[t].normals[c];
                    records[v].texCoords = triangles[t].texCoords[c];
                }
            }
        for (const kglLeafTess_VertexData& r : records) {
            kglLeafTess_VertexData placed = Placed(r, matrix);
            if (Vertex(&placed) != 1)
                return LEAFTESS_FAILED;
        }
        for (uint32_t t = 0; t < triangles.GetCount(); ++t) {
            const kglLKLD_TriMesh_Triangle& tri = triangles[t];
            if (!valid(tri))
                continue;
            kglFastMesh<uint32_t> corners = Numbers({tri.vertices[0], tri.vertices[1], tri.vertices[2]});
            if (Polygon(&corners) != 1)
                return LEAFTESS_FAILED;
        }
        return LEAFTESS_OK;
    }
    for (uint32_t t = 0; t < triangles.GetCount(); ++t) {
        const kglLKLD_TriMesh_Triangle& tri = triangles[t];
        if (!valid(tri))
            continue;
        auto corner = [&](int c) {
            return Placed(Record(vertices[tri.vertices[c]], tri.normals[c], tri.texCoords[c]), matrix);
        };
        kglFastMesh<kglLeafTess_VertexData> records = Triangle(corner(0), corner(1), corner(2));
        if (Primitive(&records) != 1)
            return LEAFTESS_FAILED;
    }
    return LEAFTESS_OK;
}

int32_t kglLeafTessImp::ReadTriMesh2(kglLeaf* source)
{
    auto* data = DataOf<kglLKLD_TriMesh2>(source);
    if (!data)
        return LEAFTESS_FAILED;
    if (data->GetNormals()->GetCount() != data->GetPositions()->GetCount())
        data->ComputeNormals(0);
    const kglFastMesh<float>& positions = *data->GetPositions();
    const kglFastMesh<float>& normals = *data->GetNormals();
    const kglFastMesh<uint32_t>& indices = *data->GetIndices();
    const uint32_t nVertices = positions.GetCount() / 3;
    const bool hasNormals = normals.GetCount() >= 3 * nVertices;
    const uint32_t nTriangles = indices.GetCount() ? indices.GetCount() / 3 : positions.GetCount() / 9;
    kglMatrix44 matrix;
    source->GetGlobalMatrix(&matrix, 0);
    auto record = [&](uint32_t v) {
        const float* p = positions.GetItems() + 3 * v;
        kglVector4 n = kNoNormal;
        if (hasNormals) {
            const float* f = normals.GetItems() + 3 * v;
            n = {f[0], f[1], f[2], 1};
        }
        return Placed(Record({p[0], p[1], p[2], 1}, n, kglVector2{0, 0}), matrix);
    };
    auto corner = [&](uint32_t t, int c) { return indices.GetCount() ? indices[3 * t + uint32_t(c)] : 3 * t + uint32_t(c); };
    auto valid = [&](uint32_t t) { return corner(t, 0) < nVertices && corner(t, 1) < nVertices && corner(t, 2) < nVertices; };
    if (flags & LEAFTESS_INDEXED) {
        for (uint32_t v = 0; v < nVertices; ++v) {
            kglLeafTess_VertexData r = record(v);
            if (Vertex(&r) != 1)
                return LEAFTESS_FAILED;
        }
        for (uint32_t t = 0; t < nTriangles; ++t) {
            if (!valid(t))
                continue;
            kglFastMesh<uint32_t> corners = Numbers({corner(t, 0), corner(t, 1), corner(t, 2)});
            if (Polygon(&corners) != 1)
                return LEAFTESS_FAILED;
        }
        return LEAFTESS_OK;
    }
    for (uint32_t t = 0; t < nTriangles; ++t) {
        if (!valid(t))
            continue;
        kglFastMesh<kglLeafTess_VertexData> records =
            Triangle(record(corner(t, 0)), record(corner(t, 1)), record(corner(t, 2)));
        if (Primitive(&records) != 1)
            return LEAFTESS_FAILED;
    }
    return LEAFTESS_OK;
}

// ---- Polygon meshes ----------------------------------------------------------------------

int32_t kglLeafTessImp::ReadPolyMesh(kglLeaf* source)
{
    auto* data = DataOf<kglLKLD_PolyMesh>(source);
    if (!data)
        return LEAFTESS_FAILED;
    kglMatrix44 matrix;
    source->GetGlobalMatrix(&matrix, 0);
    const bool faceNormals = data->TestFlags(1, 0) != 0;
    const bool triangulate = flags & LEAFTESS_TRIANGLES;
    kglSafeMesh<kglFastMesh<uint32_t>> triangles;
    // The face's vertices as records, index = place in the face; untransformed when asked.
    auto faceRecords = [&](kglLKLD_PM_WFace* face, const kglFastMesh<kglLKLD_PM_WVert*>& verts, bool place) {
        kglFastMesh<kglLeafTess_VertexData> records;
        for (uint32_t i = 0; i < verts.GetCount(); ++i) {
            kglLKLD_PM_WVert* v = verts[i];
            kglLeafTess_VertexData r = Record(v->GetPosition(), faceNormals ? face->GetNormal() : v->GetNormalForFace(face),
                                              *v->GetTexCoords(), i);
            records.Append(place ? Placed(r, matrix) : r);
        }
        return records;
    };
    auto cut = [&](const kglFastMesh<kglLeafTess_VertexData>& records) {
        if (!kglTriangulatePolygon(records, triangles))
            return false;
        for (uint32_t t = 0; t < triangles.GetCount(); ++t)
            if (triangles[t].GetCount() != 3)
                return false;
        return true;
    };
    if (!(flags & LEAFTESS_INDEXED)) {
        bool ok = WalkRing(data->GetFirstFace(), [&](kglLKLD_PM_WFace* face) {
            kglFastMesh<kglLKLD_PM_WVert*> verts;
            if (!face->GetVertices(&verts, 0))
                return false;
            if (verts.GetCount() < 3)
                return true;
            kglFastMesh<kglLeafTess_VertexData> records = faceRecords(face, verts, true);
            if (!triangulate || records.GetCount() == 3)
                return Primitive(&records) == 1;
            if (!cut(records))
                return false;
            for (uint32_t t = 0; t < triangles.GetCount(); ++t) {
                const kglFastMesh<uint32_t>& tri = triangles[t];
                if (tri[0] >= records.GetCount() || tri[1] >= records.GetCount() || tri[2] >= records.GetCount())
                    return false;
                kglFastMesh<kglLeafTess_VertexData> three = Triangle(records[tri[0]], records[tri[1]], records[tri[2]]);
                if (Primitive(&three) != 1)
                    return false;
            }
            return true;
        });
        return ok ? LEAFTESS_OK : LEAFTESS_FAILED;
    }
    uint32_t number = 0;
    bool ok = WalkRing(data->GetFirstVertex(), [&](kglLKLD_PM_WVert* v) {
        *v->IndexPtr() = number++;
        kglLeafTess_VertexData r = Placed(Record(v->GetPosition(), v->GetNormal(), *v->GetTexCoords()), matrix);
        return Vertex(&r) == 1;
    });
    ok = ok && WalkRing(data->GetFirstFace(), [&](kglLKLD_PM_WFace* face) {
        kglFastMesh<kglLKLD_PM_WVert*> verts;
        if (!face->GetVertices(&verts, 0))
            return false;
        if (!triangulate || verts.GetCount() <= 3) {
            kglFastMesh<uint32_t> numbers;
            for (uint32_t i = 0; i < verts.GetCount(); ++i)
                numbers.Append(*verts[i]->IndexPtr());
            return Polygon(&numbers) == 1;
        }
        if (!cut(faceRecords(face, verts, false)))
            return false;
        for (uint32_t t = 0; t < triangles.GetCount(); ++t) {
            const kglFastMesh<uint32_t>& tri = triangles[t];
            if (tri[0] >= verts.GetCount() || tri[1] >= verts.GetCount() || tri[2] >= verts.GetCount())
                return false;
            kglFastMesh<uint32_t> numbers =
                Numbers({*verts[tri[0]]->IndexPtr(), *verts[tri[1]]->IndexPtr(), *verts[tri[2]]->IndexPtr()});
            if (Polygon(&numbers) != 1)
                return false;
        }
        return true;
    });
    return ok ? LEAFTESS_OK : LEAFTESS_FAILED;
}

int32_t kglLeafTessImp::ReadPolyMesh2(kglLeaf* source)
{
    auto* data = DataOf<kglLKLD_PolyMesh2>(source);
    kglPM2* mesh = data ? data->GetMesh() : nullptr;
    if (!mesh)
        return LEAFTESS_FAILED;
    kglFastMesh<kglPM2::Face*> faces;
    mesh->GetFaces(&faces);
    kglMatrix44 matrix;
    source->GetGlobalMatrix(&matrix, 0);
    std::vector<float> buffer;
    uint32_t sent = 0;  // triangles whose corners went out as vertices
    for (uint32_t f = 0; f < faces.GetCount(); ++f) {
        const uint32_t n = mesh->GetFaceVertexCount(faces[f]);
        if (n < 3) {
            kglDebugPrintf("Degenerate face, skip\n");
            continue;
        }
        const size_t floats = size_t(n - 2) * 24;
        if (buffer.size() < floats) {
            try {
                buffer.resize(floats);
            } catch (const std::exception&) {
                kglDebugPrintf("Unable to resize mshTessData, skip the face\n");
                continue;
            }
        }
        if (!mesh->TriangulateFace(faces[f], buffer.data())) {
            kglDebugPrintf("Unable to get tessellation data\n");
            continue;
        }
        for (uint32_t t = 0; t < n - 2; ++t) {
            kglFastMesh<kglLeafTess_VertexData> records;
            for (int c = 0; c < 3; ++c) {
                const float* k = buffer.data() + 24 * t + 8 * c;
                records.Append(Placed(Record({k[0], k[1], k[2], 1}, {k[3], k[4], k[5], 1}, kglVector2{0, 0}), matrix));
            }
            if (flags & LEAFTESS_INDEXED) {
                for (uint32_t c = 0; c < 3; ++c)
                    if (Vertex(&records[c]) != 1)
                        return LEAFTESS_FAILED;
                ++sent;
            } else if (Primitive(&records) != 1) {
                return LEAFTESS_FAILED;
            }
        }
    }
    for (uint32_t t = 0; (flags & LEAFTESS_INDEXED) && t < sent; ++t) {
        kglFastMesh<uint32_t> corners = Numbers({3 * t, 3 * t + 1, 3 * t + 2});
        if (Polygon(&corners) != 1)
            return LEAFTESS_FAILED;
    }
    return LEAFTESS_OK;
}
