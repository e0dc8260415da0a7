// The leaf tessellator's readers of the mesh kinds: triangle meshes, polygon meshes and NURBS
// surfaces read through a temporary polygon mesh. The mesh kinds hand them to the tessellator
// when the program starts.
#pragma once

#include <cstdint>

#include "core/kglMatrix44.h"
#include "nurbs/tess/kglLeafTess.h"

class kglLKLD_PolyMesh;

int32_t kglLeafTessReadTriMesh(kglLeafTessImp& tess, kglLeaf* source);
int32_t kglLeafTessReadTriMesh2(kglLeafTessImp& tess, kglLeaf* source);
int32_t kglLeafTessReadPolyMesh(kglLeafTessImp& tess, kglLeaf* source);
// The mesh's faces placed by the matrix.
int32_t kglLeafTessReadPolyMeshData(kglLeafTessImp& tess, kglLKLD_PolyMesh& mesh, const kglMatrix44& matrix);
int32_t kglLeafTessReadSurfacesThroughMesh(kglLeafTessImp& tess, kglLKLD_NurbsSurf* surfaces,
                                           const kglMatrix44& matrix);

// Fills the tessellator's table with the readers above.
void kglSetLeafTessMeshReaders();
