// The mesh kinds' places in the leaf-kind table, and the conversion of triangle meshes after a
// model is read, set up when the program starts.
#include "mesh/kinds/LK_PointMesh.h"
#include "mesh/kinds/LK_PolyMesh.h"
#include "mesh/kinds/LK_TriMesh.h"
#include "mesh/kinds/LK_TriMesh2.h"
#include "mesh/kinds/kglTriMeshConversion.h"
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
     kglSetWorldLoadedProc(kglConvertTriMeshLeaves), 1);
