// The mesh tools' shared steps and their registration by tool id.
#include "mesh/tools/kglMeshTools.h"

#include <algorithm>
#include <unordered_set>

#include "KGL_Lorix/kglLorix.h"
#include "mesh/kglLKLD_PointMesh.h"
#include "mesh/kglLKLD_PolyMesh.h"
#include "mesh/tools/MT_Decimator.h"
#include "mesh/tools/MT_Nurbs2Poly.h"
#include "mesh/tools/MT_PMAddEdgeLoop.h"
#include "mesh/tools/MT_PMCreatePoly.h"
#include "mesh/tools/MT_PMEdge.h"
#include "mesh/tools/MT_PMFace.h"
#include "mesh/tools/MT_PMFaceExtend.h"
#include "mesh/tools/MT_PMFillHole.h"
#include "mesh/tools/MT_PMInfo.h"
#include "mesh/tools/MT_PMSplitPoly.h"
#include "mesh/tools/MT_PMVert.h"
#include "mesh/tools/MT_PointMesh.h"
#include "mesh/tools/MT_PolyCube.h"
#include "mesh/tools/MT_PolyPrimitives.h"
#include "mesh/tools/MT_SubSurf.h"
#include "scene/draw/kglHitRecord.h"
#include "scene/history/kglHistory.h"
#include "scene/history/kglModelingServer.h"
#include "scene/history/kglToolInput.h"
#include "scene/history/kglToolRegistry.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglWorld.h"

// Each call pairs a tool class's kToolId with kglNewTool for that class, so a new mesh tool needs
// its own line here.
void kglSetMeshToolFactories()
{
    kglToolRegistrySetFactory(MT_PolyPlane::kToolId, kglNewTool<MT_PolyPlane>);
    kglToolRegistrySetFactory(MT_PolyDisc::kToolId, kglNewTool<MT_PolyDisc>);
    kglToolRegistrySetFactory(MT_PolyCube::kToolId, kglNewTool<MT_PolyCube>);
    kglToolRegistrySetFactory(MT_PolySphere::kToolId, kglNewTool<MT_PolySphere>);
    kglToolRegistrySetFactory(MT_PolyTorus::kToolId, kglNewTool<MT_PolyTorus>);
    kglToolRegistrySetFactory(MT_PolyCylinder::kToolId, kglNewTool<MT_PolyCylinder>);
    kglToolRegistrySetFactory(MT_PMCreatePoly::kToolId, kglNewTool<MT_PMCreatePoly>);
    kglToolRegistrySetFactory(MT_PMFaceCreate::kToolId, kglNewTool<MT_PMFaceCreate>);
    kglToolRegistrySetFactory(MT_PMFillHole::kToolId, kglNewTool<MT_PMFillHole>);
    kglToolRegistrySetFactory(MT_PMAddEdgeLoop::kToolId, kglNewTool<MT_PMAddEdgeLoop>);
    kglToolRegistrySetFactory(MT_PMFace::kToolId, kglNewTool<MT_PMFace>);
    kglToolRegistrySetFactory(MT_SubSurf::kToolId, kglNewTool<MT_SubSurf>);
    kglToolRegistrySetFactory(MT_SubSurf1::kToolId, kglNewTool<MT_SubSurf1>);
    kglToolRegistrySetFactory(MT_PMInfo::kToolId, kglNewTool<MT_PMInfo>);
    kglToolRegistrySetFactory(MT_PointMeshFromSurf::kToolId, kglNewTool<MT_PointMeshFromSurf>);
    kglToolRegistrySetFactory(MT_PointMesh::kToolId, kglNewTool<MT_PointMesh>);
    kglToolRegistrySetFactory(MT_Decimator::kToolId, kglNewTool<MT_Decimator>);
    kglToolRegistrySetFactory(MT_Nurbs2Poly::kToolId, kglNewTool<MT_Nurbs2Poly>);
    kglToolRegistrySetFactory(MT_Nurbs2PolyAdv::kToolId, kglNewTool<MT_Nurbs2PolyAdv>);
    kglToolRegistrySetFactory(MT_CPNurbs2Poly::kToolId, kglNewTool<MT_CPNurbs2Poly>);
    kglToolRegistrySetFactory(MT_PMVert::kToolId, kglNewTool<MT_PMVert>);
    kglToolRegistrySetFactory(MT_PMEdge::kToolId, kglNewTool<MT_PMEdge>);
    kglToolRegistrySetFactory(MT_PMSplitPoly::kToolId, kglNewTool<MT_PMSplitPoly>);
    kglToolRegistrySetFactory(MT_PMFaceExtend::kToolId, kglNewTool<MT_PMFaceExtend>);
}

// Groups are rejected before the cast because only a non-group node may be treated as a kglLeaf;
// kindId then decides the match.
kglLeaf* kglLeafOfKind(kglNode* node, int32_t kind)
{
    if (!node || node->IsGroup())
        return nullptr;
    auto* leaf = static_cast<kglLeaf*>(node);
    return leaf->kindId == kind ? leaf : nullptr;
}

kglLKLD_PolyMesh* kglPolyMeshOf(kglNode* node)
{
    kglLeaf* leaf = kglLeafOfKind(node, MT_KIND_POLYMESH);
    // The kind check above is what lets the kernel's LK_MSG_GET_DATA answer be read as a polygon
    // mesh; a point-mesh leaf yields null here.
    return leaf ? reinterpret_cast<kglLKLD_PolyMesh*>(leaf->SendKernel(LK_MSG_GET_DATA)) : nullptr;
}

kglLKLD_PointMesh* kglPointMeshOf(kglNode* node)
{
    kglLeaf* leaf = kglLeafOfKind(node, MT_KIND_POINTMESH);
    return leaf ? reinterpret_cast<kglLKLD_PointMesh*>(leaf->SendKernel(LK_MSG_GET_DATA)) : nullptr;
}

// All fields are reset first, so a reused target keeps nothing from an earlier start.
bool kglMeshEditTarget::Start(kglModelingServer& server, kglModelingTool& tool, uint32_t askText)
{
    *this = kglMeshEditTarget();
    leaf = kglLeafOfKind(server.GetCurrentNode(), MT_KIND_POLYMESH);
    if (!leaf)
        return false;
    // A leaf with a producer is replaced by kglEditableCopy, which asks askText; a null copy means
    // no copy was made, and the target is left empty.
    if (leaf->producer) {
        // The flags are read before the copy is made so that Undo can put them back on the
        // original.
        const uint32_t flags = leaf->leafFlags;
        kglLeaf* copy = kglEditableCopy(server, &tool, leaf, askText, true);
        if (!copy) {
            leaf = nullptr;
            return false;
        }
        original = leaf;
        originalFlags = flags;
        leaf = copy;
        // Cancelling the tool shows the original again.
        server.RegisterHiddenOriginal(&tool, original);
    }
    // The mesh is looked up on the copy when one was made. On failure, Undo deletes that copy and
    // restores the original's flags, so a false start leaves the world as it was.
    mesh = kglPolyMeshOf(leaf);
    if (!mesh) {
        Undo();
        return false;
    }
    return true;
}

void kglMeshEditTarget::Undo()
{
    // Only a copy made by Start is deleted; when original is null, leaf was the current node
    // itself and is left alone.
    if (original) {
        leaf->Delete();
        original->leafFlags = originalFlags;
    }
    *this = kglMeshEditTarget();
}

namespace {

// Faces each listed once, in the order first met.
struct FaceList {
    // A null side, as on a boundary edge, is skipped. The set rejects repeats while the vector
    // keeps the first-met order, so two edges sharing face F add F once, at the first edge.
    void AddSides(const kglLKLD_PM_WEdge* e)
    {
        for (kglLKLD_PM_WFace* f : {e->pLeftFace, e->pRightFace})
            if (f && seen.insert(f).second)
                faces.push_back(f);
    }

    std::vector<kglLKLD_PM_WFace*> faces;
    std::unordered_set<kglLKLD_PM_WFace*> seen;
};

}  // namespace

// Each link in a vertex's ring contributes both faces of its edge, so a face touching three listed
// vertices still appears once.
std::vector<kglLKLD_PM_WFace*> kglPMFacesAround(const kglFastMesh<kglLKLD_PM_WVert*>& verts)
{
    FaceList list;
    for (kglLKLD_PM_WVert* v : verts)
        kglRingForEach(v->pLinks, [&](kglLKLD_PM_WLink* link) { list.AddSides(link->pEdge); });
    return list.faces;
}

std::vector<kglLKLD_PM_WFace*> kglPMFacesOfSelected(const kglFastMesh<kglLKLD_PM_WEdge*>& edges)
{
    FaceList list;
    // Only edges carrying PM_SELECTED contribute; the others are passed over.
    for (kglLKLD_PM_WEdge* e : edges)
        if (e->nFlags & PM_SELECTED)
            list.AddSides(e);
    return list.faces;
}

// The faces are copied into a kglFastMesh because DeleteFaces takes that list type. An empty input
// or a failed SetCount returns before the mesh is touched.
void kglPMDeleteFaces(kglLKLD_PolyMesh& mesh, const std::vector<kglLKLD_PM_WFace*>& faces)
{
    kglFastMesh<kglLKLD_PM_WFace*> list;
    if (faces.empty() || !list.SetCount(uint32_t(faces.size()), 0))
        return;
    std::copy(faces.begin(), faces.end(), list.begin());
    mesh.DeleteFaces(&list, nullptr);
}

void kglPMMakeSharp(kglLKLD_PM_WEdge* e)
{
    e->ClearFlags(PM_EDGE_SMOOTH);
    e->pHeadVert->SetFlags(PM_VERT_SHARP, 0);
    e->pTailVert->SetFlags(PM_VERT_SHARP, 0);
}

// The display data are invalidated before the update is propagated. The aux matrix is set only
// when the server has a world.
void kglMeshEdited(kglModelingServer& server, kglLeaf* leaf, uint32_t message, bool invalidate)
{
    if (invalidate)
        leaf->SendKernel(LK_MSG_INVALIDATE);
    kglPropagateUpdate(leaf, message);
    if (kglWorld* world = server.GetWorld())
        *world->GetAuxMatrix() = leaf->matrix;
}

// The frame is entered by pushing the matrix stack and multiplying by the leaf's global matrix.
// Lighting is pushed with 0, and the destructor undoes both in reverse order.
kglLeafDrawFrame::kglLeafDrawFrame(kglLorix& d, kglLeaf* leaf) : d(d)
{
    kglMatrix44 global;
    leaf->GetGlobalMatrix(&global, 0);
    d.PushMatrix();
    d.MultMatrix(global);
    d.PushAndEnableService(kglLX_Lighting, 0);
}

kglLeafDrawFrame::~kglLeafDrawFrame()
{
    d.PopService(kglLX_Lighting);
    d.PopMatrix();
}

// pushed counts the three fixed names plus the given ones, so the destructor pops exactly what was
// pushed. Because frame is initialised before the body runs, the names sit inside the leaf's
// frame.
kglMeshFeedback::kglMeshFeedback(kglLorix& d, kglWorld& world, kglModelingTool* tool, kglLeaf* leaf, int overlay,
                                 std::initializer_list<unsigned> names)
    : d(d), world(world), frame(d, leaf), pushed(3 + unsigned(names.size()))
{
    d.PushName(1);
    d.PushNamePtr(tool);
    d.PushNamePtr(leaf);
    for (unsigned name : names)
        d.PushName(name);
    world.BeginHighlight(overlay);
}

// The body ends the highlight and pops the names. Only afterwards is the frame member destroyed,
// which restores lighting and the matrix.
kglMeshFeedback::~kglMeshFeedback()
{
    world.EndHighlight();
    for (unsigned i = 0; i < pushed; i++)
        d.PopName();
}

// The selected colour comes from GetColor10 and the plain one from GetColor11; endpoints get w = 1
// as positions.
void kglMeshFeedback::Line(const double* a, const double* b, bool selected)
{
    d.VertexColor(selected ? *world.GetColor10() : *world.GetColor11());
    d.BeginPrimitive(kglLX_Lines, 2);
    d.AddVertex(kglVector4{a[0], a[1], a[2], 1});
    d.AddVertex(kglVector4{b[0], b[1], b[2], 1});
    d.EndPrimitive();
}

const kglHitRecord* kglMeshFeedbackHit(kglModelingServer* server, const kglModelingTool* tool, const kglLeaf* leaf)
{
    const kglHitRecord* hit = server ? server->ChooseHit() : nullptr;
    // At least five names are required (1, tool, leaf, parameter, item) before the tool and leaf
    // are compared, so a hit on a handle under the leaf alone is refused.
    return hit && hit->NameCount() >= 5 && hit->GetTool() == tool && hit->GetToolNode() == leaf ? hit : nullptr;
}
