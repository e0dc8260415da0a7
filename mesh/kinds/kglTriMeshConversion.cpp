// After a model is read, every triangle-mesh leaf becomes a polygon-mesh leaf: the leaf keeps
// its place, name, layer, history links and appearance and takes a polygon-mesh kernel built
// from its triangles. A mesh that cannot be built stays a triangle mesh, so nothing is lost.
#include "mesh/kinds/kglTriMeshConversion.h"

#include "mesh/kinds/LK_PolyMesh.h"
#include "mesh/kinds/LK_TriMesh.h"
#include "scene/kglLeaf.h"
#include "scene/kglWorld.h"

namespace {

int32_t CollectTriMeshLeaf(kglNode* node, void* data)
{
    auto* leaf = dynamic_cast<kglLeaf*>(node);
    if (leaf && leaf->kernel && leaf->kindId == kglTriMeshKind)
        static_cast<kglFastMesh<kglLeaf*>*>(data)->Append(leaf);
    return 1;
}

void Convert(kglLeaf* leaf)
{
    auto* tri = reinterpret_cast<kglLKLD_TriMesh*>(leaf->kernel->Send(LK_MSG_GET_DATA));
    kglLeafKernel* poly = kglCreateKernelByKind(kglPolyMeshKind);
    if (!tri || !poly)
        return;
    auto* mesh = reinterpret_cast<kglLKLD_PolyMesh*>(poly->Send(LK_MSG_GET_DATA));
    if (!mesh || !mesh->BuildFromTriMesh(tri, nullptr)) {
        poly->Send(LK_MSG_RELEASE);
        return;
    }
    kglLeafKernel* old = leaf->kernel;
    leaf->kernel = poly;
    poly->Send(LK_MSG_SET_LEAF, leaf);
    leaf->kindId = kglPolyMeshKind;
    leaf->leafClass = int32_t(poly->Send(LK_MSG_GET_CLASS));
    old->Send(LK_MSG_RELEASE);
}

}  // namespace

void kglConvertTriMeshLeaves(kglWorld* world)
{
    kglFastMesh<kglLeaf*> leaves;
    world->ForEachNode(nullptr, CollectTriMeshLeaf, &leaves);
    for (kglLeaf* leaf : leaves)
        Convert(leaf);
}
