// A point-mesh kind for tests of the point-cloud importer: its kernel holds the point-mesh data
// the importer fills.
#pragma once

// The test leaf kinds, with this point-mesh kind in the built-in place of the point mesh.
void kglInitTestLeafKindsWithPointMesh();
