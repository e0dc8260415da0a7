// The mesh kinds' places in the leaf-kind table, the conversion of triangle meshes after a
// model is read, the leaf tessellator's readers of the mesh kinds and the leaf-to-mesh host
// service, set up when the program starts.
#include "mesh/kinds/kglBuiltInMeshKinds.h"

#include "mesh/kinds/LK_PointMesh.h"
#include "mesh/kinds/LK_PolyMesh.h"
#include "mesh/kinds/LK_TriMesh.h"
#include "mesh/kinds/LK_TriMesh2.h"
#include "mesh/kinds/kglLeafTessMeshReaders.h"
#include "mesh/kinds/kglLeafToPolyMesh.h"
#include "mesh/kinds/kglTriMeshConversion.h"
#include "scene/kglHostService.h"
#include "scene/kglWorldFile.h"

namespace {

LK_TriMesh triMesh;
LK_PolyMesh polyMesh;
LK_PointMesh pointMesh;
LK_TriMesh2 triMesh2;

}  // namespace

extern "C" const int kglBuiltInMeshKindsNamed =
    (kglSetBuiltInLeafKernel(4, &triMesh), kglSetBuiltInLeafKernel(6, &polyMesh),
     kglSetBuiltInLeafKernel(7, &pointMesh), kglSetBuiltInLeafKernel(13, &triMesh2),
     kglSetWorldLoadedProc(kglConvertTriMeshLeaves), kglSetLeafTessMeshReaders(),
     kglHostServiceSet(KGL_HS_LEAF_TO_POLY_MESH, reinterpret_cast<kglHostFunction>(&kglLeafToPolyMesh)), 1);
