// The mesh tools' shared attach: taking the result leaf.
#include "mesh/tools/kglMeshToolStart.h"

#include "mesh/tools/kglMeshTools.h"
#include "scene/history/kglModelingTool.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"

kglLKLD_PolyMesh* kglAdoptMeshResult(kglMTAction& tool, kglModelingServer* server, kglLeaf* given, int addFlags)
{
    // Without a server nothing is created or adopted.
    if (!server)
        return nullptr;
    kglLeaf* leaf = given ? given : kglNewLeafByKind(MT_KIND_POLYMESH);
    if (!leaf)
        return nullptr;
    kglLKLD_PolyMesh* mesh = kglPolyMeshOf(leaf);
    if (!mesh) {
        // Only a leaf created here is deleted on failure; a leaf handed in stays its caller's.
        if (!given)
            leaf->Delete();
        return nullptr;
    }
    // The third argument is true only for a leaf created here.
    tool.AdoptResult(*server, leaf, !given, true, addFlags);
    return mesh;
}
