// The conversion of the triangle-mesh leaves of a freshly read model into polygon-mesh leaves.
#pragma once

class kglWorld;

void kglConvertTriMeshLeaves(kglWorld* world);
