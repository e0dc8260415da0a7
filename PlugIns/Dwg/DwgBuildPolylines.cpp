// The POLYLINE entity and its VERTEX objects: 2D and 3D polylines as curves (or thickness
// surfaces), polygon meshes, smooth meshes as NURBS surfaces and polyface meshes.
#include "PlugIns/Dwg/DwgPolyline.h"

#include <cmath>

#include "PlugIns/Dwg/DwgBuild.h"
#include "PlugIns/Dxf/DxfBuild.h"
#include "mesh/kglLKLD_PolyMesh.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglWorld.h"

namespace {

// VERTEX objects take at least their size, type, header and check bytes.
constexpr int kVertexBits = 40;
enum VertexFlag { SPLINE_FIT_VERTEX = 8, POLYFACE_POINT = 64 };
enum PolylineFlag { SPLINE_FIT = 4, THREE_D = 8, MESH = 16, CLOSED_N = 32, POLYFACE = 64 };
// Object types of the POLYLINE variants; vertex types 10 to 14 are the range ReadVertex accepts.
enum PolylineType { POLYLINE_2D = 15, POLYLINE_3D = 16, POLYLINE_PFACE = 29, POLYLINE_MESH = 30 };
enum VertexType { VERTEX_2D = 10, VERTEX_PFACE = 13, VERTEX_PFACE_FACE = 14 };

}  // namespace

// A face record fills the four signed index shorts and sets quad when the fourth is nonzero, with
// flags 0 and point untouched; any other type fills point and the raw flag byte and leaves
// faceIndices untouched; a type outside 10 to 14 fails.
int DwgReader::ReadVertex(kglVector4* point, int* faceIndices, int* quad, int* flags, uint64_t* handle, int* type)
{
    int32_t size;
    int16_t t;
    if (!ReadModularShort(&size, nullptr) || !ReadBitShort(&t) || t < 10 || t > 14 || !ReadEntityHeader(handle, nullptr))
        return 0;
    *type = t;
    if (t == VERTEX_PFACE_FACE) {
        for (int i = 0; i < 4; i++) {
            int16_t index;
            if (!ReadBitShort(&index))
                return 0;
            faceIndices[i] = index;
        }
        *quad = faceIndices[3] != 0;
        *flags = 0;
    } else {
        uint8_t f;
        if (!ReadRawChar(&f) || !ReadPoint(point))
            return 0;
        *flags = f;
        double dropped;
        // 2D vertices carry four more doubles, read only to move past them.
        for (int i = 0; t == VERTEX_2D && i < 4; i++)
            if (!ReadBitDouble(&dropped))
                return 0;
    }
    // EndObject closes the record so the cursor reaches the next object, which the sequential
    // vertex walks depend on.
    return ReadEntityHandles() && EndObject();
}

// The header goes into a Polyline record whose vertices are then walked by the builder that its
// flags and curve type pick.
int DwgReader::BuildPolyline(kglGroup* group)
{
    Polyline h;
    h.group = group;
    int16_t colour;
    if (!BeginEntity(group, &h.handle, &colour))
        return 0;
    h.colour = colour;
    double elevation = 0, width;
    kglVector4 n(0, 0, 1, 1);
    int16_t s[6];
    // 2D: flags, curve type, two widths read past, thickness, elevation and extrusion; only this
    // variant is marked flat.
    if (objectType == POLYLINE_2D) {
        if (!ReadBitShort(&s[0]) || !ReadBitShort(&s[1]) || !ReadBitDouble(&width) || !ReadBitDouble(&width) ||
            !ReadThickness(&h.thickness) || !ReadBitDouble(&elevation) || !ReadExtrusion(&n))
            return 0;
        h.flags = s[0];
        h.curveType = s[1];
        h.closed = h.flags & 1;
        h.flat = true;
    } else if (objectType == POLYLINE_3D) {
        // 3D: spline bit 1 gives curve type 5 and bit 2 type 6; either one sets SPLINE_FIT in the
        // flags built here, together with THREE_D.
        uint8_t spline, closed;
        if (!ReadRawChar(&spline) || !ReadRawChar(&closed))
            return 0;
        h.curveType = spline & 1 ? 5 : spline & 2 ? 6 : 0;
        h.flags = (spline & 3 ? SPLINE_FIT : 0) | THREE_D;
        h.closed = closed & 1;
    } else if (objectType == POLYLINE_PFACE) {
        if (!ReadBitShort(&s[0]) || !ReadBitShort(&s[1]))
            return 0;
        // Negative counts are clamped to 0; a vertex count of 0 or 1 sends BuildPolyfaceMesh into
        // its open-ended walk.
        h.vertices = s[0] < 0 ? 0 : s[0];
        h.faces = s[1] < 0 ? 0 : s[1];
        h.flags = POLYFACE;
    } else {
        // The mesh variant reads six shorts: flags, curve type and the four counts.
        for (int16_t& v : s)
            if (!ReadBitShort(&v))
                return 0;
        h.flags = s[0];
        h.curveType = s[1];
        for (int i = 0; i < 4; i++)
            h.counts[i] = s[i + 2] < 0 ? 0 : s[i + 2];
        h.closed = h.flags & 1;
    }
    // The first and last vertex handles bound the vertex walks; the handle after them is skipped.
    if (!ReadEntityHandles() || !ReadHandle(&h.firstVertex) || !ReadHandle(&h.lastVertex) || !SkipHandle() ||
        !DwgFinite(n) || !std::isfinite(elevation))
        return 0;
    // 3D polylines keep the record's own matrix; the others take the extrusion frame, lifted along
    // its z by a nonzero elevation.
    if (objectType != POLYLINE_3D)
        h.matrix = DwgEntityMatrix(n);
    if (elevation != 0)
        h.matrix.Translate(kglVector4(0, 0, elevation, 1));
    // Curve type 5 means degree 2 and 6 degree 3, for smooth meshes and spline-fit curves alike; a
    // curve without SPLINE_FIT has degree 1, straight pieces.
    if (h.flags & MESH)
        return h.curveType == 5 || h.curveType == 6 ? BuildSmoothMesh(h, h.curveType == 5 ? 2 : 3)
                                                    : BuildPolygonMesh(h);
    if (h.flags & POLYFACE)
        return BuildPolyfaceMesh(h);
    return BuildPolylineCurve(h, h.flags & SPLINE_FIT ? (h.curveType == 5 ? 2 : 3) : 1);
}

int DwgReader::SeekFirstVertex(const Polyline& header)
{
    // Fails when the first vertex handle has no entry in objectMap.
    auto found = objectMap.find(header.firstVertex);
    return found != objectMap.end() && SeekObjectByte(found->second);
}

// Walks at most limit vertex records from the cursor, keeping the points of non-face records whose
// flags share no bit with dropFlags, and stops after the record whose handle is lastVertex; any
// read or append failure returns 0.
int DwgReader::ReadVertexPoints(const Polyline& header, uint64_t limit, int dropFlags,
                                kglFastMesh<kglVector4>& points)
{
    for (uint64_t i = 0; i < limit; i++) {
        kglVector4 p;
        int indices[4], quad, flags, type;
        uint64_t handle;
        if (!ReadVertex(&p, indices, &quad, &flags, &handle, &type))
            return 0;
        if (!(flags & dropFlags) && type != VERTEX_PFACE_FACE && !points.Append(p))
            return 0;
        if (handle == header.lastVertex)
            return 1;
    }
    return 1;
}

int DwgReader::AddPolylineLeaf(kglLeaf* leaf, const Polyline& header)
{
    *reinterpret_cast<kglMatrix44*>(leaf->Send(NODE_MSG_GET_MATRIX)) = header.matrix;
    return AddLeaf(leaf, header.handle, header.colour, header.group);
}

int DwgReader::BuildPolylineCurve(const Polyline& header, int degree)
{
    // The vertex walk moves the cursor elsewhere, so bitIndex is restored on every path, back
    // where the header ended.
    const uint64_t saved = bitIndex;
    kglFastMesh<kglVector4> points;
    const bool surface = header.thickness != 0;
    // Every vertex object takes some bytes, so the data left bounds the walk to the last one.
    if (!SeekFirstVertex(header) ||
        !ReadVertexPoints(header, UINT64_MAX, surface ? 0 : SPLINE_FIT_VERTEX, points)) {
        bitIndex = saved;
        return 0;
    }
    bitIndex = saved;
    kglLeaf* leaf = NewLeaf(surface ? 1 : 0, header.flat ? "Polyline 2D" : "Polyline 3D");
    if (!leaf)
        return 0;
    // The order is degree + 1, so degree 1 gives straight pieces; the points stay in the frame
    // that AddPolylineLeaf sets as the leaf matrix.
    if (!DxfAddOutline(leaf, points.ItemPtr(0), points.GetCount(), nullptr, degree + 1, header.closed,
                       header.thickness, kglVector4(0, 0, header.thickness, 1)))
        return DropLeaf(leaf);
    return AddPolylineLeaf(leaf, header);
}

int DwgReader::BuildPolygonMesh(const Polyline& header)
{
    // m rows of n vertices, plus counts[2] × counts[3] more records the walk may read; the counts
    // are non-negative shorts, so m × n is at most 32767², within uint32_t.
    const uint64_t m = uint64_t(header.counts[0]), n = uint64_t(header.counts[1]);
    const uint64_t records = m * n + uint64_t(header.counts[2]) * uint64_t(header.counts[3]);
    const uint64_t saved = bitIndex;
    kglFastMesh<kglVector4> read;
    const bool ok = Fits(int64_t(records), kVertexBits) && SeekFirstVertex(header) &&
                    ReadVertexPoints(header, records, SPLINE_FIT_VERTEX, read);
    bitIndex = saved;
    // More kept points than the grid holds, or fewer than 2 rows or columns, make no mesh; a grid
    // with too few points is padded with the origin.
    if (!ok || read.GetCount() > m * n || m < 2 || n < 2)
        return 0;
    kglFastMesh<kglVector4> points;
    kglFastMesh<unsigned> indices, sizes;
    if (!points.SetCount(uint32_t(m * n), 1))
        return 0;
    for (kglVector4& p : points)
        p = kglVector4(0, 0, 0, 1);
    for (uint32_t i = 0; i < read.GetCount(); i++)
        points[i] = read[i];
    auto quad = [&](uint64_t a, uint64_t b, uint64_t c, uint64_t d) {
        for (uint64_t k : {a, b, c, d})
            indices.Append(unsigned(k));
        sizes.Append(4);
    };
    // Row r and column c give the quad i, i+1, i+n+1, i+n with i = r·n + c; for n = 4 the first
    // quad is 0, 1, 5, 4.
    for (uint64_t r = 0; r + 1 < m; r++) {
        for (uint64_t c = 0; c + 1 < n; c++) {
            const uint64_t i = r * n + c;
            quad(i, i + 1, i + n + 1, i + n);
        }
        // CLOSED_N adds a quad joining each row's last column to its first: for n = 4 and r = 0, i
        // = 3 gives 3, 0, 4, 7.
        if (header.flags & CLOSED_N) {
            const uint64_t i = r * n + n - 1;
            quad(i, i - n + 1, i + 1, i + n);
        }
    }
    // A closed mesh joins the last row to the first: for m = 3, n = 4 and c = 0, g = 8 gives 8, 9,
    // 1, 0.
    if (header.closed)
        for (uint64_t c = 0, g = (m - 1) * n; c + 1 < n; c++)
            quad(g + c, g + c + 1, c + 1, c);
    kglLKLD_PolyMesh* mesh;
    kglLeaf* leaf = NewMeshLeaf("Polymesh", &mesh);
    if (!leaf)
        return 0;
    if (!FinishMesh(mesh, points, indices, sizes, true))
        return DropLeaf(leaf);
    return AddPolylineLeaf(leaf, header);
}

int DwgReader::BuildSmoothMesh(const Polyline& header, int degree)
{
    const uint64_t m = uint64_t(header.counts[0]), n = uint64_t(header.counts[1]);
    // With both grid counts 0 the walk runs to the last vertex and the grid is taken as square: 10
    // points give 3 rows and 3 columns, and the tenth point is unused.
    const bool counted = m || n;
    const uint64_t records = counted ? m * n + uint64_t(header.counts[2]) * uint64_t(header.counts[3]) : UINT64_MAX;
    const uint64_t saved = bitIndex;
    kglFastMesh<kglVector4> read;
    const bool ok = (!counted || Fits(int64_t(records), kVertexBits)) && SeekFirstVertex(header) &&
                    ReadVertexPoints(header, records, SPLINE_FIT_VERTEX, read);
    bitIndex = saved;
    if (!ok)
        return 0;
    const uint32_t rows = counted ? uint32_t(m) : uint32_t(std::sqrt(double(read.GetCount())));
    const uint32_t columns = counted ? uint32_t(n) : rows ? read.GetCount() / rows : 0;
    const int order = degree + 1;
    // Without enough usable vertices for its rows there is no surface (nor a division by 0).
    if (rows < uint32_t(order) || columns < uint32_t(order) || uint64_t(rows) * columns > read.GetCount())
        return 0;
    kglLeaf* leaf = NewLeaf(1, "BSpline");
    if (!leaf)
        return 0;
    auto* desc = reinterpret_cast<kglLKLD_NurbsSurfDesc*>(leaf->SendKernel(LK_MSG_NEW_DESC, 0));
    const uint32_t count = rows * columns;
    // The knots are clamped, U over the columns and V over the rows, with the same order for both.
    if (!desc || !desc->mshPoints.SetCount(count, 0) || !desc->mshPointFlags.SetCount(count, 0) ||
        !DxfClampedKnots(desc->mshKnotsU, columns, order) || !DxfClampedKnots(desc->mshKnotsV, rows, order))
        return DropLeaf(leaf);
    for (uint32_t i = 0; i < count; i++) {
        if (!DwgFinite(read[i]))
            return DropLeaf(leaf);
        // Each point is copied with w set to 1; a non-finite point drops the leaf.
        desc->mshPoints[i] = kglVector4(read[i].x, read[i].y, read[i].z, 1.0);
    }
    desc->nOrderU = desc->nOrderV = order;
    desc->nPointsU = columns;
    desc->nPointsV = rows;
    desc->nFlags = (header.closed ? 2 : 0) | (header.flags & CLOSED_N ? 1 : 0);
    *reinterpret_cast<int32_t*>(leaf->Send(NODE_MSG_EDIT_TOOL_PTR)) = 1;
    return AddPolylineLeaf(leaf, header);
}

int DwgReader::BuildPolyfaceMesh(const Polyline& header)
{
    const uint64_t saved = bitIndex;
    kglFastMesh<kglVector4> points;
    kglFastMesh<unsigned> indices, sizes;
    // When firstRead, the first record is the face the point walk already read and hands in;
    // indices are 1-based with the sign ignored, so (1, -2, 3, 0) gives a triangle on points 0, 1,
    // 2, its zero fourth index having cleared quad; an index of 0 or past the points read fails
    // the whole mesh.
    auto readFaces = [&](uint64_t limit, bool firstRead, const int* first, int firstQuad, uint64_t firstHandle) {
        for (uint64_t k = 0; k < limit; k++) {
            kglVector4 p;
            int face[4], quad, flags, type;
            uint64_t handle;
            if (firstRead && k == 0) {
                std::copy(first, first + 4, face);
                quad = firstQuad;
                handle = firstHandle;
            } else if (!ReadVertex(&p, face, &quad, &flags, &handle, &type) || type != VERTEX_PFACE_FACE) {
                return false;
            }
            const int corners = quad ? 4 : 3;
            for (int i = 0; i < corners; i++) {
                const int64_t index = std::llabs(int64_t(face[i])) - 1;
                if (index < 0 || uint64_t(index) >= points.GetCount() || !indices.Append(unsigned(index)))
                    return false;
            }
            if (!sizes.Append(unsigned(corners)))
                return false;
            if (handle == header.lastVertex)
                return true;
        }
        return true;
    };
    bool ok = SeekFirstVertex(header);
    // With more than one vertex counted, exactly that many point records must be read, followed by
    // the counted face records.
    if (ok && header.vertices > 1) {
        ok = Fits(header.vertices, kVertexBits) && ReadVertexPoints(header, uint64_t(header.vertices), 0, points) &&
             points.GetCount() == uint32_t(header.vertices) && readFaces(uint64_t(header.faces), false, nullptr, 0, 0);
    } else if (ok) {
        // Points until the first face record, which the faces then start with; a point vertex
        // without the polyface mark carries no point and no face.
        for (;;) {
            kglVector4 p;
            int face[4], quad, flags, type;
            uint64_t handle;
            if (!ReadVertex(&p, face, &quad, &flags, &handle, &type) ||
                (type == VERTEX_PFACE && !(flags & POLYFACE_POINT))) {
                ok = false;
                break;
            }
            if (type == VERTEX_PFACE_FACE) {
                ok = readFaces(UINT64_MAX, true, face, quad, handle);
                break;
            }
            if (type == VERTEX_PFACE && !points.Append(p)) {
                ok = false;
                break;
            }
            if (handle == header.lastVertex)
                break;
        }
    }
    bitIndex = saved;
    if (!ok)
        return 0;
    kglLKLD_PolyMesh* mesh;
    kglLeaf* leaf = NewMeshLeaf("Polyface mesh", &mesh);
    if (!leaf)
        return 0;
    // Polyface edges are left unclassified, unlike those of the polygon and 3DFACE meshes.
    if (!FinishMesh(mesh, points, indices, sizes, false))
        return DropLeaf(leaf);
    return AddPolylineLeaf(leaf, header);
}
