// The start every mesh tool with a polygon-mesh result shares: taking the result leaf, the one a
// file reader hands in or a new one.
#pragma once

class kglLKLD_PolyMesh;
class kglLeaf;
class kglMTAction;
class kglModelingServer;

// Takes the given leaf, or a new polygon-mesh leaf added to the scene with the flags, as the
// tool's result and answers its mesh. Null without a server or a mesh; a leaf made here that
// holds no mesh is deleted again, one handed in stays its giver's.
kglLKLD_PolyMesh* kglAdoptMeshResult(kglMTAction& tool, kglModelingServer* server, kglLeaf* given,
                                     int addFlags = 0);
