// DWG entities that become polygon meshes or closed outlines: runs of 3DFACE gathered into one
// mesh, and the SOLID and TRACE outlines.
#include "PlugIns/Dwg/DwgBuild.h"

#include <cmath>

#include "PlugIns/Dxf/DxfBuild.h"
#include "mesh/kglLKLD_PolyMesh.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"

namespace {

constexpr double kSmoothAngle = 0.7853981633973;

// Exact equality of x, y and z, with w ignored, is how a repeated corner is told apart.
bool Same(const kglVector4& a, const kglVector4& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

}  // namespace

// Kind 8 makes a polygon mesh leaf; when it has no mesh data the leaf is deleted and null
// returned, so callers get both the leaf and the mesh or neither.
kglLeaf* DwgReader::NewMeshLeaf(const char* name, kglLKLD_PolyMesh** mesh)
{
    kglLeaf* leaf = NewLeaf(8, name);
    *mesh = leaf ? reinterpret_cast<kglLKLD_PolyMesh*>(leaf->SendKernel(LK_MSG_GET_DATA)) : nullptr;
    if (leaf && !*mesh) {
        leaf->Delete();
        return nullptr;
    }
    return leaf;
}

int DwgReader::FinishMesh(kglLKLD_PolyMesh* mesh, kglFastMesh<kglVector4>& points, kglFastMesh<unsigned>& indices,
                          kglFastMesh<unsigned>& sizes, bool smoothEdges)
{
    // A failed build, or a failed weld within weldTolerance when weldVertices is on, returns 0;
    // when the edges cannot be gathered the classification by kSmoothAngle is skipped and 1 is
    // still returned.
    if (!mesh->BuildFromPolygons(&points, &indices, &sizes, nullptr, nullptr) ||
        (weldVertices && !mesh->WeldVerts(weldTolerance, 1, nullptr)))
        return 0;
    if (smoothEdges) {
        kglFastMesh<kglLKLD_PM_WEdge*> edges;
        if (mesh->GetAllEdges(&edges))
            mesh->ClassifyEdgesByAngle(kSmoothAngle, &edges);
    }
    return 1;
}

// Consecutive 3DFACEs gather into one open mesh; this builds it from the gathered polygons and
// clears the state so the next 3DFACE starts a new leaf, and only here do the gathered faces reach
// the mesh.
void DwgReader::FinishFaceMesh()
{
    if (!faceMesh)
        return;
    FinishMesh(faceMesh, facePoints, faceIndices, faceSizes, true);
    faceMesh = nullptr;
    facePoints.Clear();
    faceIndices.Clear();
    faceSizes.Clear();
}

int DwgReader::Build3dFace(kglGroup* group)
{
    uint64_t handle;
    int16_t colour, invisible;
    kglVector4 c[4];
    if (!BeginEntity(group, &handle, &colour))
        return 0;
    // Before 2000 there are four full corners and an invisible-edge short; from 2000 a bit skips
    // that short, a z-zero bit leaves the first z at 0, and each later coordinate is read with the
    // previous corner's as default.
    if (release < 2000) {
        for (kglVector4& corner : c)
            if (!ReadPoint(&corner))
                return 0;
        if (!ReadBitShort(&invisible))
            return 0;
    } else {
        int noFlags, zZero;
        double x, y, z = 0;
        if (!ReadBit(&noFlags) || !ReadBit(&zZero) || !ReadRawDouble(&x) || !ReadRawDouble(&y) ||
            (!zZero && !ReadRawDouble(&z)))
            return 0;
        c[0] = kglVector4(x, y, z, 1);
        for (int i = 1; i < 4; i++) {
            if (!ReadDefaultDouble(&x, c[i - 1].x) || !ReadDefaultDouble(&y, c[i - 1].y) ||
                !ReadDefaultDouble(&z, c[i - 1].z))
                return 0;
            c[i] = kglVector4(x, y, z, 1);
        }
        if (!noFlags && !ReadBitShort(&invisible))
            return 0;
    }
    if (!ReadEntityHandles())
        return 0;
    for (const kglVector4& corner : c)
        if (!DwgFinite(corner))
            return 0;
    // A fourth corner equal to the third or to the first makes a triangle; otherwise the face is a
    // quad.
    const bool quad = !Same(c[2], c[3]) && !Same(c[3], c[0]);
    // The first face of a run makes the mesh leaf and adds it at once, so this face's handle and
    // colour stand for the whole run.
    if (!faceMesh) {
        kglLKLD_PolyMesh* mesh;
        kglLeaf* leaf = NewMeshLeaf("3DFACEs", &mesh);
        if (!leaf)
            return 0;
        facePoints.Clear();
        faceIndices.Clear();
        faceSizes.Clear();
        AddLeaf(leaf, handle, colour, group);
        faceMesh = mesh;
    }
    // Each face gets its own copies of its corners: after one triangle, a quad takes points and
    // indices 3 to 6 and a size of 4; any merging of shared corners happens in the weld in
    // FinishMesh.
    const unsigned base = facePoints.GetCount();
    const unsigned size = quad ? 4 : 3;
    for (unsigned i = 0; i < size; i++)
        if (!facePoints.Append(c[i]) || !faceIndices.Append(base + i))
            return 0;
    return faceSizes.Append(size) ? 1 : 0;
}

int DwgReader::BuildOutline(kglGroup* group, bool solid)
{
    uint64_t handle;
    int16_t colour;
    double t, elevation;
    double xy[8];
    kglVector4 n;
    if (!BeginEntity(group, &handle, &colour) || !ReadThickness(&t) || !ReadBitDouble(&elevation))
        return 0;
    for (double& v : xy)
        if (!ReadRawDouble(&v))
            return 0;
    if (!ReadExtrusion(&n) || !ReadEntityHandles())
        return 0;
    // A trace has no thickness variant.
    if (!solid)
        t = 0;
    kglVector4 c[4];
    for (int i = 0; i < 4; i++)
        c[i] = kglVector4(xy[2 * i], xy[2 * i + 1], elevation, 1);
    // The corners are taken as 0, 1, 3, 2 around the outline; when the last two match the outline
    // is the triangle 0, 1, 2.
    const bool quad = !Same(c[2], c[3]);
    const kglVector4 outline[4] = {c[0], c[1], quad ? c[3] : c[2], c[2]};
    kglLeaf* leaf = NewLeaf(t != 0 ? 1 : 0, solid ? "SOLID" : "TRACE");
    if (!leaf)
        return 0;
    // The closed order 2 outline is extruded along plain z by the thickness, which a trace always
    // has as 0.
    if (!DxfAddOutline(leaf, outline, quad ? 4 : 3, nullptr, 2, 1, t, kglVector4(0, 0, t, 1)))
        return DropLeaf(leaf);
    return AddLeaf(leaf, handle, colour, group);
}

int DwgReader::BuildSolid(kglGroup* group)
{
    return BuildOutline(group, true);
}

int DwgReader::BuildTrace(kglGroup* group)
{
    return BuildOutline(group, false);
}
