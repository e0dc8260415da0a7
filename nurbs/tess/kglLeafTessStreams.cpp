// The two producers the leaf tessellator receives from, turned into its own stream: a display
// list's enumeration and the kit executive's polygons; and the triangulation of one polygon
// of vertex records through the display library's tessellator. All working state lives in
// the tessellator object, so leaves may be read one inside another.
#include <cstdarg>

#include "KGL_Lorix/kglLorix.h"
#include "nurbs/tess/kglLeafTess.h"
#include "nurbs/tess/kglTriangulatePolygon.h"
#include "scene/kglLeaf.h"
#include "scene/kglMain.h"

namespace {

kglFastMesh<uint32_t> Pair(uint32_t a, uint32_t b)
{
    kglFastMesh<uint32_t> p;
    p.Append(a);
    p.Append(b);
    return p;
}

kglFastMesh<uint32_t> Three(uint32_t a, uint32_t b, uint32_t c)
{
    kglFastMesh<uint32_t> t;
    t.Append(a);
    t.Append(b);
    t.Append(c);
    return t;
}

// Triangle i of a strip of n, wound opposite to the strip's order of drawing.
void StripTriangle(const uint32_t* v, uint32_t i, uint32_t out[3])
{
    // f swaps the first two corners on even triangles: i = 0 gives v[2], v[1], v[0], and i = 1
    // gives v[2], v[3], v[1].
    const uint32_t f = (i % 2 == 0) ? 1 : 0;
    out[0] = v[i + 1 + f];
    out[1] = v[i + 2 - f];
    out[2] = v[i];
}

}  // namespace

// ---- Display-list receiver ---------------------------------------------------------------

int kglLeafTessImp::BeginDList(kglLorix&)
{
    indexList.nGrow = 1024;
    // Vertex reads this matrix for the rest of the enumeration; it stays identity when local
    // coordinates were asked for or no leaf is set.
    leafMatrix.SetIdentity();
    if (!(flags & LEAFTESS_LOCAL_COORDS) && leaf)
        leaf->GetGlobalMatrix(&leafMatrix, 0);
    return 1;
}

int kglLeafTessImp::BeginPrimitive(kglLorix&, kglLX_Primitives kind, int normals, unsigned sets)
{
    primitiveKind = kind;
    hasNormals = normals;
    texCoordSets = sets;
    // The per-primitive lists and counter restart so no vertex is carried over from the previous
    // primitive.
    indexList.SetCount(0, 0);
    recordList.SetCount(0, 0);
    primitiveCounter = 0;
    const bool line = kind == kglLX_Lines || kind == kglLX_LineLoop || kind == kglLX_LineStrip;
    // Line primitives are refused when only triangles were asked for.
    return (flags & LEAFTESS_TRIANGLES) && line ? 0 : 1;
}

int kglLeafTessImp::Vertex(kglLorix&, unsigned, const float* position, const float* normal, const float* texCoords)
{
    kglLeafTess_VertexData r{};
    r.position = {position[0], position[1], position[2], 1};
    // Missing normals and texture coordinates are zero, the normal keeping w = 1.
    r.normal = hasNormals && normal ? kglVector4(normal[0], normal[1], normal[2], 1) : kglVector4(0, 0, 0, 1);
    r.texCoords = texCoordSets && texCoords ? kglVector2{texCoords[0], texCoords[1]} : kglVector2{0, 0};
    if (!(flags & LEAFTESS_LOCAL_COORDS)) {
        leafMatrix.TransformPointsInPlace(&r.position, 1);
        if (hasNormals)
            leafMatrix.TransformVectorsInPlace(&r.normal, 1);
    }
    if (flags & LEAFTESS_INDEXED) {
        // The display list's own vertex index is not used; each vertex gets the next running
        // number, and the polygons are built from these numbers in EndPrimitive.
        if (!indexList.Append(runningVertex++))
            return 0;
        return Vertex(&r);
    }
    if (!recordList.Append(r))
        return 0;
    const uint32_t n = recordList.GetCount();
    // Keeping the last record makes it the start of the next segment, so a strip a, b, c gives
    // segments (a,b) and (b,c).
    auto sendAndRestart = [&](bool keepLast) {
        const int32_t answer = Primitive(&recordList);
        recordList.SetCount(0, 0);
        if (keepLast)
            recordList.Append(r);
        return answer;
    };
    switch (primitiveKind) {
    case kglLX_Lines:
        return n == 2 ? sendAndRestart(false) : 1;
    case kglLX_LineLoop:
        // The loop's very first vertex is kept so EndPrimitive can close the loop back to it.
        if (primitiveCounter == 0 && n == 1)
            firstVertex = r;
        lastVertex = r;
        if (n < 2)
            return 1;
        ++primitiveCounter;
        return sendAndRestart(true);
    case kglLX_LineStrip:
        return n == 2 ? sendAndRestart(true) : 1;
    case kglLX_Triangles:
        return n == 3 ? sendAndRestart(false) : 1;
    case kglLX_TriangleStrip: {
        if (n < 3)
            return 1;
        kglFastMesh<kglLeafTess_VertexData> three;
        for (uint32_t k = 0; k < 3; ++k)
            three.Append(recordList[primitiveCounter % 2 ? 2 - k : k]);
        recordList.Remove(0, 1);
        ++primitiveCounter;
        return Primitive(&three);
    }
    case kglLX_TriangleFan: {
        if (n < 3)
            return 1;
        const int32_t answer = Primitive(&recordList);
        // The fan's centre stays at position 0 and the middle record is dropped, so c, a, b then d
        // gives (c,a,b) and (c,b,d).
        recordList.Remove(1, 1);
        return answer;
    }
    default:
        return 1;
    }
}

int kglLeafTessImp::EndPrimitive(kglLorix&)
{
    if (!(flags & LEAFTESS_INDEXED)) {
        // In this mode only a line loop has work left, the segment from its last vertex back to
        // its first.
        if (primitiveKind != kglLX_LineLoop || recordList.GetCount() == 0)
            return 1;
        kglFastMesh<kglLeafTess_VertexData> closing;
        closing.Append(lastVertex);
        closing.Append(firstVertex);
        return Primitive(&closing);
    }
    const uint32_t n = indexList.GetCount();
    const uint32_t* v = indexList.GetItems();
    int32_t answer = 1;
    // Every send records its answer; the first answer other than 1 stops the loop and is returned.
    auto send = [&](kglFastMesh<uint32_t> p) { return (answer = Polygon(&p)) == 1; };
    switch (primitiveKind) {
    case kglLX_Triangles:
        // Vertices beyond the last full group of three are ignored.
        for (uint32_t k = 0; k + 2 < n; k += 3)
            if (!send(Three(v[k], v[k + 1], v[k + 2])))
                break;
        break;
    case kglLX_TriangleStrip:
        for (uint32_t i = 0; i + 2 < n; ++i) {
            uint32_t t[3];
            StripTriangle(v, i, t);
            if (!send(Three(t[0], t[1], t[2])))
                break;
        }
        break;
    case kglLX_TriangleFan:
        for (uint32_t i = 1; i + 1 < n; ++i)
            if (!send(Three(v[0], v[i], v[i + 1])))
                break;
        break;
    case kglLX_Lines:
        for (uint32_t k = 0; k + 1 < n; k += 2)
            if (!send(Pair(v[k], v[k + 1])))
                break;
        break;
    case kglLX_LineStrip:
    case kglLX_LineLoop: {
        bool going = true;
        for (uint32_t i = 0; going && i + 1 < n; ++i)
            going = send(Pair(v[i], v[i + 1]));
        // The closing segment is sent only if every earlier segment was accepted.
        if (going && primitiveKind == kglLX_LineLoop && n >= 1)
            send(Pair(v[n - 1], v[0]));
        break;
    }
    default:
        break;
    }
    return answer;
}

int kglLeafTessImp::EndDList(kglLorix&) { return 1; }

// ---- Kit receiver ------------------------------------------------------------------------

int32_t kglLeafTessImp::Proc(uint32_t code, ...)
{
    switch (code) {
    case TESS_CB_BEGIN:
        // Each kit run starts with a clean status, vertex numbering and index list.
        kitStatus = 1;
        runningVertex = 0;
        indexList.SetCount(0, 0);
        indexList.nGrow = 1024;
        leafMatrix.SetIdentity();
        if (!(flags & LEAFTESS_LOCAL_COORDS) && leaf)
            leaf->GetGlobalMatrix(&leafMatrix, 0);
        return 0;
    case TESS_CB_NORMALS:
    case TESS_CB_TEXTURE_COORDS:
        return 1;
    case TESS_CB_POLYGON: {
        va_list args;
        va_start(args, code);
        // The arguments must be read in the order the executive passes them: kind, count, points,
        // normals, texture coordinates.
        va_arg(args, uint32_t);  // the kind is not looked at
        const uint32_t n = va_arg(args, uint32_t);
        const double* points = va_arg(args, const double*);
        const double* normals = va_arg(args, const double*);
        const double* texCoords = va_arg(args, const double*);
        va_end(args);
        // After a failure later polygons are ignored, while Proc still answers 0.
        if (kitStatus == 1 && points)
            KitPolygon(n, points, normals, texCoords);
        return 0;
    }
    case TESS_CB_END:
        // The collected triangles go out only now, after every Vertex of the run; the first answer
        // other than 1 stops them and stays in kitStatus.
        for (uint32_t k = 0; kitStatus == 1 && k + 2 < indexList.GetCount(); k += 3) {
            kglFastMesh<uint32_t> t = Three(indexList[k], indexList[k + 1], indexList[k + 2]);
            kitStatus = Polygon(&t);
        }
        return 0;
    default:
        return 0;
    }
}

// points and normals hold 3 doubles per vertex and texCoords 2; null normals or texture
// coordinates are read as zero.
void kglLeafTessImp::KitPolygon(uint32_t n, const double* points, const double* normals, const double* texCoords)
{
    const bool indexed = flags & LEAFTESS_INDEXED;
    kglFastMesh<kglLeafTess_VertexData> records;
    for (uint32_t j = 0; j < n; ++j) {
        kglLeafTess_VertexData r{};
        r.position = {points[3 * j], points[3 * j + 1], points[3 * j + 2], 1};
        r.normal = normals ? kglVector4(normals[3 * j], normals[3 * j + 1], normals[3 * j + 2], 1) : kglVector4(0, 0, 0, 1);
        r.texCoords = texCoords ? kglVector2{texCoords[2 * j], texCoords[2 * j + 1]} : kglVector2{0, 0};
        // Only separate triangles get unit normals; other polygons keep the normals as given.
        if (n == 3 && !indexed)
            r.normal.Normalize();
        if (!(flags & LEAFTESS_LOCAL_COORDS)) {
            leafMatrix.TransformPointsInPlace(&r.position, 1);
            leafMatrix.TransformVectorsInPlace(&r.normal, 1);
        }
        // The triangulator gives this index back, so its triangles come out as running numbers
        // when indexed and as places within this polygon otherwise.
        r.index = indexed ? runningVertex++ : j;
        if (!records.Append(r)) {
            kitStatus = 0;
            return;
        }
    }
    if (indexed)
        for (uint32_t j = 0; kitStatus == 1 && j < n; ++j)
            kitStatus = Vertex(&records[j]);
    // Triangles skip the triangulator.
    if (n == 3) {
        if (indexed)
            for (uint32_t j = 0; kitStatus == 1 && j < 3; ++j)
                kitStatus = indexList.Append(records[j].index) ? 1 : 0;
        else
            kitStatus = Primitive(&records);
        return;
    }
    kglSafeMesh<kglFastMesh<uint32_t>> triangles;
    if (kitStatus != 1 || (kitStatus = kglTriangulatePolygon(records, triangles)) != 1)
        return;
    for (uint32_t t = 0; kitStatus == 1 && t < triangles.GetCount(); ++t) {
        const kglFastMesh<uint32_t>& tri = triangles[t];
        if (tri.GetCount() != 3) {
            kitStatus = 0;
        } else if (indexed) {
            kitStatus = indexList.Append(tri[0]) && indexList.Append(tri[1]) && indexList.Append(tri[2]) ? 1 : 0;
        } else if (tri[0] < n && tri[1] < n && tri[2] < n) {
            kglFastMesh<kglLeafTess_VertexData> three;
            three.Append(records[tri[0]]);
            three.Append(records[tri[1]]);
            three.Append(records[tri[2]]);
            kitStatus = Primitive(&three);
        } else {
            kitStatus = 0;
        }
    }
}

// ---- Polygon triangulation ---------------------------------------------------------------

LX_TessCallback::LX_TessCallback(kglSafeMesh<kglFastMesh<uint32_t>>* triangles) : target(triangles)
{
    // Output of an earlier triangulation is dropped here.
    target->SetCount(0, 0);
}

void LX_TessCallback::Begin(kglLX_Primitives k)
{
    if (status != 1)
        return;
    kind = k;
    batch.SetCount(0, 0);
}

void LX_TessCallback::Vertex(void* data)
{
    // data is the record pointer passed to TessVertex; only its index is kept.
    if (status == 1 && !batch.Append(static_cast<const kglLeafTess_VertexData*>(data)->index))
        status = 0;
}

template <class Corners>
void LX_TessCallback::AppendTriangles(uint32_t count, Corners corners)
{
    // The first failed Append stops the loop and leaves status at 0.
    for (uint32_t k = 0; status == 1 && k < count; ++k) {
        uint32_t c[3];
        corners(k, c);
        kglFastMesh<uint32_t> t = Three(c[0], c[1], c[2]);
        if (!target->Append(t))
            status = 0;
    }
}

void LX_TessCallback::End()
{
    if (status != 1)
        return;
    const uint32_t n = batch.GetCount();
    const uint32_t* b = batch.GetItems();
    // Batches of any other kind, such as lines, add no triangles.
    switch (kind) {
    case kglLX_Triangles:
        AppendTriangles(n / 3, [&](uint32_t k, uint32_t* c) { c[0] = b[3 * k], c[1] = b[3 * k + 1], c[2] = b[3 * k + 2]; });
        break;
    case kglLX_TriangleStrip:
        // A strip or fan of n corners makes n - 2 triangles; fewer than 3 corners make none.
        AppendTriangles(n >= 2 ? n - 2 : 0, [&](uint32_t i, uint32_t* c) { StripTriangle(b, i, c); });
        break;
    case kglLX_TriangleFan:
        AppendTriangles(n >= 2 ? n - 2 : 0, [&](uint32_t i, uint32_t* c) { c[0] = b[0], c[1] = b[i + 1], c[2] = b[i + 2]; });
        break;
    default:
        break;
    }
}

int kglTriangulatePolygon(const kglFastMesh<kglLeafTess_VertexData>& records, kglSafeMesh<kglFastMesh<uint32_t>>& triangles)
{
    LX_TessCallback callback(&triangles);
    kglLorix* display = kglGetMain()->GetLorix();
    if (!display)
        return 0;
    kglLX_Tesselator* tess = display->CreateTesselator(callback);
    if (!tess)
        return 0;
    int answer = display->TessBeginPolygon(tess);
    // The tessellator keeps the data pointers until its end; the records outlive it.
    auto& items = const_cast<kglFastMesh<kglLeafTess_VertexData>&>(records);
    for (uint32_t i = 0; answer == 1 && i < items.GetCount(); ++i)
        answer = display->TessVertex(tess, items[i].position, items.ItemPtr(i));
    if (answer == 1)
        answer = display->TessEndPolygon(tess);
    display->DeleteTesselator(tess);
    // When every display call succeeded, the callback's own status decides; otherwise the
    // display's answer is returned.
    return answer == 1 ? callback.GetStatus() : answer;
}
