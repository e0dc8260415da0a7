// The frame every DWG entity builder runs in: the entity header and the in-block test at the
// start, the leaf's layer, colour and registration at the end, and the dispatcher that picks the
// builder of an object under the entity switches.
#include "PlugIns/Dwg/DwgBuild.h"

#include <cmath>

#include "PlugIns/Dxf/DxfReader.h"
#include "PlugIns/kglPluginServices.h"
#include "core/kglString.h"
#include "nurbs/kglNURBS.h"
#include "scene/kglGroup.h"
#include "scene/kglLeaf.h"
#include "scene/kglMain.h"
#include "scene/kglWorld.h"

kglMatrix44 DwgEntityMatrix(const kglVector4& n)
{
    // An exact (0, 0, 1) normal gives the identity matrix; any other normal uses the DXF object
    // coordinate matrix.
    return n.x == 0 && n.y == 0 && n.z == 1 ? kglMatrix44() : DxfOcsMatrix(n);
}

bool DwgFinite(const kglVector4& p)
{
    // Only x, y and z are checked; w is ignored.
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// nurbs stays null when no main object is available.
DwgShape::DwgShape() : nurbs(kglHostGetMain() ? kglHostGetMain()->NewNURBS() : nullptr) {}

DwgShape::~DwgShape()
{
    if (nurbs)
        nurbs->Delete();
}

bool DwgShape::Made(int result) const
{
    // Succeeds only when the builder's result is nonzero and the curve has points, knots and at
    // least one point.
    return result && nurbs->GetPoints() && nurbs->GetUKnots() && nurbs->GetPoints()->GetCount();
}

kglFastMesh<kglVector4>& DwgShape::Points()
{
    return *nurbs->GetPoints();
}

kglFastMesh<double>& DwgShape::Knots()
{
    return *nurbs->GetUKnots();
}

int DwgReader::ReadPoint(kglVector4* point)
{
    double x, y, z;
    if (!ReadBitDouble(&x) || !ReadBitDouble(&y) || !ReadBitDouble(&z))
        return 0;
    *point = kglVector4(x, y, z, 1);
    return 1;
}

int DwgReader::BeginEntity(kglGroup* group, uint64_t* handle, int16_t* colour)
{
    *colour = 256;
    // Inside a block this always goes on. At top level it fails for an entity whose handle was
    // already read inside a block.
    return ReadEntityHeader(handle, colour) && (group || !IsReadInBlock(*handle));
}

kglLeaf* DwgReader::NewLeaf(int kind, const char* name)
{
    kglLeaf* leaf = kglHostNewLeafByKind(kind);
    if (leaf)
        reinterpret_cast<kglString*>(leaf->Send(NODE_MSG_GET_NAME))->SetAnsi(name);
    return leaf;
}

int DwgReader::DropLeaf(kglLeaf* leaf)
{
    leaf->Delete();
    // Returns 0 so a builder can end a failed build with return DropLeaf(leaf).
    return 0;
}

int DwgReader::AddLeaf(kglLeaf* leaf, uint64_t handle, int colour, kglGroup* group)
{
    // Only a top-level leaf gets its entity's layer, which is also made current. A negative colour
    // leaves the leaf's colour as it is.
    if (!group)
        if (kglLayer* host = FindOrCreateLayer(layer, nullptr)) {
            world->SetCurrentLayer(host);
            *leaf->GetLayerPtr() = host;
        }
    if (colour >= 0)
        SetLeafColour(leaf, colour);
    Register(handle, leaf, group);
    return 1;
}

void DwgReader::Register(uint64_t handle, kglNode* node, kglGroup* group)
{
    // A top-level node goes to targetGroup and is listed as top-level. A node read inside a block
    // drops any top-level copy with the same handle and is marked as read in a block, which
    // BeginEntity checks.
    if (!group) {
        targetGroup->Send(NODE_MSG_ADD_CHILD, node);
        RegisterTopLevel(handle, node);
        return;
    }
    RemoveTopLevelCopy(handle);
    MarkReadInBlock(handle);
    group->Send(NODE_MSG_ADD_CHILD, node);
}

int DwgReader::BuildEntity(int index, int64_t r, kglGroup* group)
{
    // Index 2 is the 3D face builder, so a run of faces is finished only when some other entity
    // follows.
    if (index != 2)
        FinishFaceMesh();
    // While skipping, or with the entity's switch off, the r bytes of the object are passed over;
    // unlisted indexes are skipped the same way.
    if (skipping || !Switched(index))
        return SkipObjectBytes(r);
    switch (index) {
    case 1: return BuildPolyline(group);
    case 2: return Build3dFace(group);
    case 3: return BuildCircle(group);
    case 4: return BuildArc(group);
    case 5: return BuildEllipse(group);
    case 6: return BuildLine(group);
    case 9: return BuildSolid(group);
    case 10: return BuildInsert(group);
    case 11: return BuildTrace(group);
    case 13: return BuildSpline(group);
    case 14: return BuildLwPolyline(group);
    case 15: return BuildDimension(group);
    default: return SkipObjectBytes(r);
    }
}
