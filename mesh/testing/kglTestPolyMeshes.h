// Polygon meshes for tests, linked by hand from points and faces (corner numbers in walking
// order), so that the tests of the records and the mesh do not lean on the mesh's builders.
#pragma once

#include <vector>

#include "mesh/kglLKLD_PolyMesh.h"

// Clears the mesh and links the faces: one edge per pair of neighbouring corners, shared by the
// two faces that use it; the border edges at each vertex are wing-linked in pairs and marked.
void kglTestBuildPolyMesh(kglLKLD_PolyMesh& mesh, const std::vector<kglVector4>& points,
                          const std::vector<std::vector<int>>& faces);

// The unit square (0,0,0), (1,0,0), (1,1,0), (0,1,0) as one face.
void kglTestUnitQuad(kglLKLD_PolyMesh& mesh);
// The unit cube with outward faces; every edge smooth.
void kglTestUnitCube(kglLKLD_PolyMesh& mesh);
// A strip of n quads along x, each 1 wide and 1 high.
void kglTestQuadStrip(kglLKLD_PolyMesh& mesh, int n);

// The indexed polygons of an n x n grid of unit quads in the plane z = 0, as the polygon builder
// takes them.
void kglTestQuadGrid(unsigned n, kglFastMesh<kglVector4>& points, kglFastMesh<unsigned int>& indices,
                     kglFastMesh<unsigned int>& sizes);
// The indexed polygons of a unit latitude-longitude sphere round the origin: nu meridians and nv
// bands, quads between the rings and triangle fans at the poles (0, 0, 1) and (0, 0, -1), every
// face facing out; nu (nv - 1) + 2 points and nu nv faces.
void kglTestUVSphere(unsigned nu, unsigned nv, kglFastMesh<kglVector4>& points, kglFastMesh<unsigned int>& indices,
                     kglFastMesh<unsigned int>& sizes);

// The records of the rings, in ring order.
std::vector<kglLKLD_PM_WVert*> kglTestVerts(kglLKLD_PolyMesh& mesh);
std::vector<kglLKLD_PM_WEdge*> kglTestEdges(kglLKLD_PolyMesh& mesh);
std::vector<kglLKLD_PM_WFace*> kglTestFaces(kglLKLD_PolyMesh& mesh);
