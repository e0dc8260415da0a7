// A point-mesh kind for tests of the point-cloud importer and the kernel bridge: its kernel holds
// the point list they fill and read.
#pragma once

class kglLeafKernel;

// The built-in place of the point mesh.
inline constexpr int kglTestPointMeshPlace = 7;

// The kind's prototype, for registries that put it in its place.
kglLeafKernel* kglTestPointMeshPrototype();
// The test leaf kinds, with this point-mesh kind in the built-in place of the point mesh.
void kglInitTestLeafKindsWithPointMesh();
