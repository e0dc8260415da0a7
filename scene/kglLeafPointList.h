// The point list of a leaf whose kind keeps its points in one list (the point mesh, which
// answers LK_MSG_GET_POINT_LIST with it): how the point-cloud import and the kernel bridge,
// below the kinds' data classes, fill and read a point mesh.
#pragma once

#include "core/kglFastMesh.h"
#include "core/kglVector.h"

class kglLeaf;

// Null without a leaf or when its kind keeps no such list.
kglFastMesh<kglVector4>* kglLeafPointList(kglLeaf* leaf);
