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
#include "nurbs/tess/kglPolyMesh2.h"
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
    // kglNewLeafByKind can give null, so the destructor and each caller test leaf before using it.
    explicit TempLeaf(int kind) : leaf(kglNewLeafByKind(kind)) {}
    ~TempLeaf()
    {
        if (leaf)
            leaf->Delete();
    }
    // A copy would call Delete on the same leaf a second time.
    TempLeaf(const TempLeaf&) = delete;
    TempLeaf& operator=(const TempLeaf&) = delete;
};

template <class Data>
Data* DataOf(kglLeaf* leaf)
{
    // The pointer answered by LK_MSG_GET_DATA is cast unchecked, so the caller must name the data
    // type that matches the leaf's kind.
    return reinterpret_cast<Data*>(leaf->KernelProc(LK_MSG_GET_DATA, 0, 0));
}

kglLeafTess_VertexData Record(const kglVector4& position, const kglVector4& normal, const kglVector2& uv,
                              uint32_t index = 0)
{
    return {position, normal, uv, index};
}

}  // namespace

// With nothrow a failed allocation gives null instead of throwing, so the factory must test the
// result.
kglLeafTessImp* kglNewLeafTess() { return new (std::nothrow) kglLeafTessImp; }

kglLeafTessReaders& kglGetLeafTessReaders()
{
    // One table for the whole process, built on first call; registrations by the mesh layer and
    // lookups by Tessellate go through this same object.
    static kglLeafTessReaders readers;
    return readers;
}

kglFastMesh<kglLeafTess_VertexData> kglLeafTessTriangle(const kglLeafTess_VertexData& a, const kglLeafTess_VertexData& b,
                                                        const kglLeafTess_VertexData& c)
{
    kglFastMesh<kglLeafTess_VertexData> t;
    t.Append(a);
    t.Append(b);
    t.Append(c);
    return t;
}

kglFastMesh<uint32_t> kglLeafTessNumbers(std::initializer_list<uint32_t> numbers)
{
    kglFastMesh<uint32_t> list;
    for (uint32_t v : numbers)
        list.Append(v);
    return list;
}

// Valid only for objects made with new, as kglNewLeafTess does; the object must not be touched
// after this call.
void kglLeafTessImp::Release() { delete this; }

int32_t kglLeafTessImp::Begin()
{
    vertexCount = 0;
    polygonCount = 0;
    // Counts restart at each Begin, so GetVertexCount and GetPolygonCount describe only the latest
    // reading.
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
    // A primitive adds all its records to the vertex count: a segment adds 2 vertices and 1
    // polygon, a triangle 3 and 1.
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
    // Without a leaf the receiver gets neither Begin nor End.
    if (!leaf)
        return LEAFTESS_NO_LEAF;
    int32_t result = LEAFTESS_FAILED;
    // When Begin refuses, result stays LEAFTESS_FAILED, but End is still sent below.
    if (Begin() != 0) {
        // A leaf that gives no kind pointer is read as kind -1 and so is unhandled.
        const int32_t* kind = reinterpret_cast<const int32_t*>(leaf->Send(NODE_MSG_KIND_PTR));
        auto ReadByHook = [this](int32_t (*read)(kglLeafTessImp&, kglLeaf*)) {
            // An empty reader slot makes the kind unhandled rather than failed.
            return read ? read(*this, leaf) : int32_t(LEAFTESS_UNHANDLED);
        };
        switch (kind ? *kind : -1) {
        case kKindCurve: result = ReadCurve(leaf); break;
        case kKindSurface: result = ReadSurface(leaf); break;
        case kKindTriMesh: result = ReadByHook(kglGetLeafTessReaders().triMesh); break;
        case kKindPolyMesh: result = ReadByHook(kglGetLeafTessReaders().polyMesh); break;
        case kKindTriMesh2: result = ReadByHook(kglGetLeafTessReaders().triMesh2); break;
        case kKindPolyMesh2: result = ReadPolyMesh2(leaf); break;
        default: result = LEAFTESS_UNHANDLED; break;
        }
    }
    const int32_t ended = End();
    // A reader's own failure wins over End's answer; End only turns a successful reading into
    // LEAFTESS_FAILED when it answers anything but 1.
    if (result != LEAFTESS_OK)
        return result;
    return ended == 1 ? LEAFTESS_OK : LEAFTESS_FAILED;
}

kglLeafTess_VertexData kglLeafTessImp::Placed(kglLeafTess_VertexData record, const kglMatrix44& matrix) const
{
    // Positions are moved as points and normals as vectors, so translation does not touch the
    // normals.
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
    // The curve is owned here and freed on every return; the leaf's data is not.
    std::unique_ptr<kglNCurve> curve(kglGetMain()->NewNCurve());
    if (!data || !curve)
        return LEAFTESS_FAILED;
    kglFastMesh<kglVector4> points;
    kglFastMesh<double> params;
    kglPtrMesh<kglLKLD_NurbsCurveDesc*>& list = *data->GetList();
    for (uint32_t i = 0; i < list.GetCount(); ++i) {
        kglLKLD_NurbsCurveDesc* desc = list[i];
        // Descriptions that are null, degenerate within 1e-6 or invalid are skipped without
        // failing the reading.
        if (!desc || desc->IsDegenerate(1e-6) || !desc->IsValid(0))
            continue;
        // Message 66 hands out description i's offsets and message 67 gives them back as soon as
        // the curve has been built from them.
        auto* offsets = reinterpret_cast<kglFastMesh<kglVector4>*>(source->KernelProc(kMsgDescOffsets, intptr_t(i), 0));
        curve->SetFromCurveDescEx(desc, offsets);
        source->KernelProc(kMsgReleaseDescOffsets, intptr_t(i), 0);
        kglFastMesh<kglVector4> p;
        kglFastMesh<double> t;
        curve->Tessellate(tolerance, 0.0, 0, &t, &p);
        // Only pairs up to the shorter of the two outputs are kept, so points[i] and params[i]
        // always belong together.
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
        // Vertices are numbered from 0 in sending order, so 3 points give segments {0,1} and
        // {1,2}.
        for (uint32_t i = 0; i + 1 < records.size(); ++i) {
            kglFastMesh<uint32_t> segment = kglLeafTessNumbers({i, i + 1});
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
    // An unknown method reads nothing and still reports success.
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
    // Indexed display-list vertices are numbered from 0 across all lists of this reading.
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
    // Each list is enumerated back into this object's display-list receiver; the first list whose
    // enumeration does not answer 1 ends the reading.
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
    // A leaf without surfaces succeeds with nothing sent.
    if (data->mshpSurfs.GetCount() == 0)
        return LEAFTESS_OK;
    auto read = kglGetLeafTessReaders().surfacesThroughMesh;
    // The mesh is made of a copy with its offsets applied, so the leaf itself is left as it was.
    TempLeaf surface(kKindSurface);
    // TempLeaf deletes the copy on every return, including this one.
    if (!read || !surface.leaf || !surface.leaf->Send(NODE_MSG_COPY_FROM, source, -1, 0))
        return LEAFTESS_FAILED;
    surface.leaf->KernelProc(kMsgApplyOffsets, 0, 0);
    auto* copy = DataOf<kglLKLD_NurbsSurf>(surface.leaf);
    if (!copy)
        return LEAFTESS_FAILED;
    kglMatrix44 global;
    source->GetGlobalMatrix(&global, 0);
    // The copy is placed by the source leaf's global matrix, not by the copy's own.
    return read(*this, copy, global);
}

int32_t kglLeafTessImp::ReadSurfaceThroughKit(kglLeaf* source)
{
    kglTess_Executive* executive = kglGetMain()->NewTessExecutive();
    if (!executive)
        return LEAFTESS_FAILED;
    int tessellated = 0;
    executive->Reset();
    // The second tolerance is five times the first: a tolerance of 0.1 gives 0.5.
    if (executive->SetBodyFromLeaf(source, tolerance, 5 * tolerance) == 1) {
        executive->SetParameter(0, tolerance);
        for (uint32_t i = 1; i <= 6; ++i)
            executive->SetParameter(i, 0);
        // The executive reports its polygons through Proc on this object.
        executive->SetOutput(this);
        tessellated = executive->Tessellate();
    }
    // The executive is released on both paths once it exists.
    executive->Release();
    // Both must hold: the executive succeeded and no receiver call or allocation failed during its
    // output, which would have set kitStatus to 0.
    return tessellated == 1 && kitStatus == 1 ? LEAFTESS_OK : LEAFTESS_FAILED;
}

// ---- The plug-ins' polygon meshes -------------------------------------------------------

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
    // Only counts triangles in indexed mode, where their Polygon calls wait until every vertex has
    // been sent.
    uint32_t sent = 0;  // triangles whose corners went out as vertices
    for (uint32_t f = 0; f < faces.GetCount(); ++f) {
        const uint32_t n = mesh->GetFaceVertexCount(faces[f]);
        if (n < 3) {
            kglDebugPrintf("Degenerate face, skip\n");
            continue;
        }
        // Each triangle takes 24 floats, 8 for each corner; a pentagon has 3 triangles and needs
        // 72. The buffer only grows and is reused for later faces.
        const size_t floats = size_t(n - 2) * 24;
        if (buffer.size() < floats) {
            // resize may throw; that face is skipped and the reading goes on.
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
                // In each corner's 8 floats the first three are the position and the next three
                // the normal; the last two are not read here.
                const float* k = buffer.data() + 24 * t + 8 * c;
                records.Append(Placed(Record({k[0], k[1], k[2], 1}, {k[3], k[4], k[5], 1}, kglVector2{0, 0}), matrix));
            }
            // Every triangle sends three new vertices, with no sharing between triangles, so
            // triangle t owns vertices 3t to 3t+2.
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
    // With 2 triangles sent the polygons are {0,1,2} and {3,4,5}.
    for (uint32_t t = 0; (flags & LEAFTESS_INDEXED) && t < sent; ++t) {
        kglFastMesh<uint32_t> corners = kglLeafTessNumbers({3 * t, 3 * t + 1, 3 * t + 2});
        if (Polygon(&corners) != 1)
            return LEAFTESS_FAILED;
    }
    return LEAFTESS_OK;
}
