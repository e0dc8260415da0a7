// Meshes and surfaces as polyface meshes: triangle meshes as they are, polygon meshes through a
// copy whose faces of more than four corners are cut into triangles, and NURBS surfaces through
// a temporary mesh of their tessellation.
#include "PlugIns/Dxf/DxfExportOptions.h"
#include "PlugIns/Dxf/DxfWriter.h"
#include "PlugIns/kglPluginServices.h"
#include "leaves/kglNurbsKernel.h"
#include "mesh/kglLKLD_PolyMesh.h"
#include "mesh/kglLKLD_TriMesh.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "nurbs/tess/kglTessExecutive.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglMain.h"

namespace {

// Leaf kinds passed to kglHostNewLeafByKind: the data of a kPolyMeshKind leaf is used as a
// kglLKLD_PolyMesh, and that of a kSurfaceKind leaf as a kglLKLD_NurbsSurf.
constexpr int kPolyMeshKind = 8, kSurfaceKind = 1;
// Faces collected for triangulation: the list grows by this many at a time.
constexpr uint32_t kFaceListStep = 8192;
// Accurate tessellations always weld their vertices within this distance.
constexpr double kAccurateWeld = 0.01;

// A leaf made for one export step, deleted on every way out.
struct TemporaryLeaf {
    // leaf is null when creation fails; GetData and the destructor both check for that case.
    explicit TemporaryLeaf(int kind) : leaf(kglHostNewLeafByKind(kind)) {}
    ~TemporaryLeaf()
    {
        if (leaf)
            leaf->Delete();
    }
    // Copying is deleted so that each temporary leaf is deleted exactly once.
    TemporaryLeaf(const TemporaryLeaf&) = delete;
    TemporaryLeaf& operator=(const TemporaryLeaf&) = delete;
    template <class Data>
    Data* GetData() const
    {
        // Asks the leaf's kernel for its data and casts it to the type the caller names, so the
        // caller must name the type that matches the leaf's kind.
        return leaf ? reinterpret_cast<Data*>(leaf->SendKernel(LK_MSG_GET_DATA)) : nullptr;
    }
    kglLeaf* leaf;
};

kglMatrix44 GlobalMatrix(kglLeaf* leaf)
{
    kglMatrix44 matrix;
    leaf->GetGlobalMatrix(&matrix, 0);
    return matrix;
}

kglVector4 VertexPosition(kglLKLD_PM_WVert* v, const kglMatrix44& matrix)
{
    // w is 1 so that the matrix's translation applies to the point.
    kglVector4 p(v->vPos[0], v->vPos[1], v->vPos[2], 1);
    matrix.TransformPointsInPlace(&p, 1);
    return p;
}

// Cuts every face of more than four corners into triangles.
bool SplitLargeFaces(kglLKLD_PolyMesh* mesh)
{
    // Faces are gathered first and split afterwards, so the face ring is not being walked while
    // SplitFaces changes it.
    kglFastMesh<kglLKLD_PM_WFace*> faces;
    faces.nGrow = kFaceListStep;
    kglLKLD_PM_WFace* first = mesh->GetFirstFace();
    // Faces form a ring: the walk stops when the next face is the first one again, and a mesh
    // without faces gives no iterations.
    for (kglLKLD_PM_WFace* f = first; f; f = f->GetNext() == first ? nullptr : f->GetNext())
        if (f->GetLinkCount() > 4 && !faces.Append(f))
            return false;
    // With nothing to split, the mesh is left alone and the call counts as success; a failed
    // Append or SplitFaces gives false.
    return !faces.GetCount() || mesh->SplitFaces(1, &faces);
}

// Walks a ring of records from its first one.
template <class Record, class F>
bool EachInRing(Record* first, F visit)
{
    // Stops at the first visit that returns false and reports false; a null first record gives
    // true with no visits at all.
    for (Record* r = first; r; r = r->GetNext() == first ? nullptr : r->GetNext())
        if (!visit(r))
            return false;
    return true;
}

}  // namespace

int DxfWriter::WritePolyfaceHeader(int vertexCount, int faceCount, const std::string& layer, const char* colour)
{
    // 66 1 says vertex records follow the entity and 70 64 is the polyface-mesh flag; 71 and 72
    // give the vertex and face counts, which the records written after it must match.
    WriteEntityStart("POLYLINE", layer, colour, "AcDbPolyFaceMesh");
    WritePair(66, "1");
    WritePair(70, "64");
    WriteInt(71, vertexCount);
    return WriteInt(72, faceCount);
}

// Closes the vertex run that WritePolyfaceHeader began; returns 1 unless an error flag is already
// set.
int DxfWriter::WriteSeqEnd(const std::string& layer, const char* colour)
{
    WriteEntityStart("SEQEND", layer, colour);
    return !error;
}

std::string DxfWriter::LeafColour(kglLeaf* leaf)
{
    // The colour message returns a pointer to a kglVector4, which DxfColorString turns into the
    // string written as the 62 value.
    return DxfColorString(*reinterpret_cast<kglVector4*>(leaf->Send(NODE_MSG_COLOR_PTR)));
}

int DxfWriter::WritePolyfaceVertex(const kglVector4& p, const std::string& layer, const char* colour)
{
    WriteEntityStart("VERTEX", layer, colour, "AcDbVertex", "AcDbPolyFaceMeshVertex");
    WritePoint(10, p);
    // 192 is 128 + 64, the flag pair DXF uses for a polyface mesh vertex, as opposed to the 128 of
    // face records.
    WritePair(70, "192");
    return EntityDone();
}

int DxfWriter::WriteTriMesh(kglLeaf* leaf)
{
    auto* data = reinterpret_cast<kglLKLD_TriMesh*>(leaf->SendKernel(LK_MSG_GET_DATA));
    if (!data)
        return 0;
    const kglFastMesh<kglVector4>& source = *data->GetVertices();
    const kglFastMesh<kglLKLD_TriMesh_Triangle>& triangles = *data->GetTriangles();
    kglFastMesh<kglVector4> points;
    // points receives a world-space copy of every vertex; a failed allocation ends this mesh with
    // 0.
    if (!points.SetCount(source.GetCount(), 0))
        return 0;
    GlobalMatrix(leaf).TransformPoints(source.begin(), points.begin(), points.GetCount());
    // Everything is checked before the first pair is written, so a non-finite point or a triangle
    // index outside 0 to count-1 returns 0 with nothing of this mesh in the file.
    for (const kglVector4& p : points)
        if (!DxfFinite(p))
            return 0;
    for (const kglLKLD_TriMesh_Triangle& t : triangles)
        for (int32_t index : t.nVertIdx)
            if (index < 0 || uint32_t(index) >= points.GetCount())
                return 0;
    const std::string layer = EntityLayer(leaf), colour = LeafColour(leaf);
    WritePolyfaceHeader(int(points.GetCount()), int(triangles.GetCount()), layer, colour.c_str());
    for (const kglVector4& p : points)
        if (!WritePolyfaceVertex(p, layer, colour.c_str()))
            return 0;
    for (const kglLKLD_TriMesh_Triangle& t : triangles) {
        // Face records of triangle meshes carry no subclass markers in any version.
        WritePair(0, "VERTEX");
        WritePair(5, NextHandle());
        WritePair(8, layer);
        WritePair(62, colour);
        WritePair(10, "0");
        WritePair(20, "0");
        WritePair(30, "0");
        WritePair(70, "128");
        // Mesh indices start at 0 and polyface indices at 1, so a triangle (0, 1, 2) writes 71 1,
        // 72 2 and 73 3.
        for (int k = 0; k < 3; k++)
            WriteInt(71 + k, t.nVertIdx[k] + 1);
        if (!EntityDone())
            return 0;
    }
    WriteSeqEnd(layer, colour.c_str());
    return EntityDone();
}

int DxfWriter::WriteMeshAs(kglLKLD_PolyMesh* mesh, kglLeaf* leaf)
{
    // The mesh is changed here (faces are split and uTag is overwritten), so the callers shown
    // pass a copy or a temporary mesh.
    if (!SplitLargeFaces(mesh))
        return 0;
    const kglMatrix44 matrix = GlobalMatrix(leaf);
    // Faces of fewer than three corners have no polyface record: they are left out.
    int faceCount = 0;
    EachInRing(mesh->GetFirstFace(), [&](kglLKLD_PM_WFace* f) {
        // Counted with the same test that the face loop skips by, so the 72 count matches the face
        // records actually written.
        faceCount += f->GetLinkCount() >= 3;
        return true;
    });
    const bool finite =
        EachInRing(mesh->GetFirstVert(), [&](kglLKLD_PM_WVert* v) { return DxfFinite(VertexPosition(v, matrix)); });
    if (!finite)
        return 0;
    const std::string layer = EntityLayer(leaf), colour = LeafColour(leaf);
    WritePolyfaceHeader(int(mesh->GetVertexCount()), faceCount, layer, colour.c_str());
    uintptr_t position = 0;
    const bool vertices = EachInRing(mesh->GetFirstVert(), [&](kglLKLD_PM_WVert* v) {
        // uTag takes each vertex's 1-based write position, which the face records use as indices;
        // the third vertex written gets 3.
        v->uTag = ++position;
        return WritePolyfaceVertex(VertexPosition(v, matrix), layer, colour.c_str()) != 0;
    });
    if (!vertices)
        return 0;
    kglFastMesh<kglLKLD_PM_WVert*> corners;
    const bool faces = EachInRing(mesh->GetFirstFace(), [&](kglLKLD_PM_WFace* f) {
        if (f->GetLinkCount() < 3)
            return true;
        // After SplitLargeFaces a face has three or four corners; any other count, or a failed
        // GetVerts, stops the walk and makes the method return 0.
        if (!f->GetVerts(&corners, 0) || corners.GetCount() < 3 || corners.GetCount() > 4)
            return false;
        WriteEntityStart("VERTEX", layer, colour.c_str(), "AcDbFaceRecord");
        WritePair(10, "0");
        WritePair(20, "0");
        WritePair(30, "0");
        WritePair(70, "128");
        for (uint32_t k = 0; k < corners.GetCount(); k++)
            WriteInt(71 + int(k), int(corners[k]->uTag));
        return EntityDone() != 0;
    });
    if (!faces)
        return 0;
    WriteSeqEnd(layer, colour.c_str());
    return EntityDone();
}

int DxfWriter::WritePolyMesh(kglLeaf* leaf)
{
    auto* source = reinterpret_cast<kglLKLD_PolyMesh*>(leaf->SendKernel(LK_MSG_GET_DATA));
    if (!source)
        return 0;
    // The copy takes the splits and uTag writes, leaving the scene's mesh unchanged; the temporary
    // leaf is deleted when this method returns.
    TemporaryLeaf copy(kPolyMeshKind);
    auto* mesh = copy.GetData<kglLKLD_PolyMesh>();
    if (!mesh || !mesh->Copy(source, nullptr))
        return 0;
    return WriteMeshAs(mesh, leaf);
}

int DxfWriter::WriteSurfaceFast(kglLeaf* leaf, double tolerance)
{
    auto* data = reinterpret_cast<kglLKLD_NurbsSurf*>(leaf->SendKernel(LK_MSG_GET_DATA));
    if (!data)
        return 0;
    // A surface whose list is empty writes nothing and still counts as success.
    if (!data->GetList()->GetCount())
        return 1;
    TemporaryLeaf meshLeaf(kPolyMeshKind);
    auto* mesh = meshLeaf.GetData<kglLKLD_PolyMesh>();
    TemporaryLeaf surface(kSurfaceKind);
    // The surface is copied into a temporary leaf, so applying the offsets below does not change
    // the scene's own surface.
    if (!mesh || !surface.leaf || !surface.leaf->Send(NODE_MSG_COPY_FROM, leaf, intptr_t(-1)))
        return 0;
    // Offsets still pending on the control points belong to the shape that is written.
    surface.leaf->SendKernel(LK_MSG_APPLY_OFFSETS);
    auto* copy = surface.GetData<kglLKLD_NurbsSurf>();
    if (!copy || !mesh->BuildFromNurbsMesher(copy, tolerance, nullptr))
        return 0;
    // Welding is optional on this path and uses the export options' tolerance; the accurate path
    // always welds.
    if (dxfExportOptions.welding && !mesh->WeldVerts(dxfExportOptions.weldingTolerance, 1, nullptr))
        return 0;
    return WriteMeshAs(mesh, leaf);
}

int DxfWriter::WriteSurfaceAccurate(kglLeaf* leaf, double tolerance)
{
    auto* data = reinterpret_cast<kglLKLD_NurbsSurf*>(leaf->SendKernel(LK_MSG_GET_DATA));
    if (!data)
        return 0;
    if (!data->GetList()->GetCount())
        return 1;
    TemporaryLeaf meshLeaf(kPolyMeshKind);
    auto* mesh = meshLeaf.GetData<kglLKLD_PolyMesh>();
    kglMain* main = kglHostGetMain();
    // Without a mesh or a main object no tessellator is made, and the method returns 0.
    kglTess_Executive* tessellator = mesh && main ? main->NewTessExecutive() : nullptr;
    if (!tessellator)
        return 0;
    const double t = main->GetTolerance();
    // The body is set with the main tolerance and five times that value; a main tolerance of 0.001
    // passes 0.001 and 0.005, while the export tolerance goes in through SetParameter.
    bool built = tessellator->SetBodyFromLeaf(leaf, t, 5 * t);
    if (built) {
        tessellator->SetParameter(0, tolerance);
        built = mesh->BuildFromTessellation(tessellator, 0, nullptr);
    }
    // Released whether or not the build worked, and before the result is checked.
    tessellator->Release();
    // Welds at kAccurateWeld whatever the export options say.
    if (!built || !mesh->WeldVerts(kAccurateWeld, 1, nullptr))
        return 0;
    return WriteMeshAs(mesh, leaf);
}
