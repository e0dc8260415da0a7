// The start state of what a transform tool moves: MatrixInfo for each node whose placement
// changes, PointInfo for each leaf whose selected control points move. The tools write every
// intermediate result from these values, so a drag never accumulates rounding.
#pragma once

#include <cstdint>

#include "core/kglFastMesh.h"
#include "core/kglMatrix44.h"
#include "leaves/kglNurbsKernel.h"

class kglNode;
class kglLeaf;
class kglGroup;
class kglModelingTool;

struct MatrixInfo {
    kglMatrix44 mtxLocal;      // the matrix at pmtxTarget when the tool started
    kglMatrix44 mtxGlobal;     // the node's global matrix at start, animation included
    kglMatrix44 mtxGlobalInv;
    kglMatrix44* pmtxTarget = nullptr;  // local matrix, or the animation matrix in animation mode
    kglNode* pnode = nullptr;
    kglLeaf* pleaf = nullptr;    // pnode when it is a leaf
    kglGroup* pgroup = nullptr;  // pnode when it is a group
    // Control points of a leaf edited directly, and their values at start, one per address.
    kglFastMesh<kglVector4*> mshpPoints;
    kglFastMesh<kglVector4> mshPoints;
    // The first address when every address follows the one before: the points are then written
    // as one block.
    kglVector4* pPointBlock = nullptr;
    kglSafeMesh<kglMatrix44> mshChildMatrices;  // a group's children's local matrices at start
    kglMatrix44 mtxSpare;
    kglSafeMesh<kglMatrix44> mshSpareMatrices;
    // The producing tool when it follows its output's placement (answers 65 with non-zero).
    kglModelingTool* pFollowTool = nullptr;
};

struct PointInfo {
    kglFastMesh<kglVector4*> mshpPoints;  // the selected control points
    // Their values at start; under multi-object point editing of a history object, the value
    // plus the stored offset of the point.
    kglFastMesh<kglVector4> mshPoints;
    // Directions given with the points: a translation then moves each point along its own.
    kglFastMesh<kglVector4> mshDirections;
    kglFastMesh<uint32_t> mshParamIndices;  // the producing tool's parameters holding the points
    kglFastMesh<kglPointOffset> mshPointData;  // per point, under multi-object point editing
    kglLeaf* pleaf = nullptr;
    kglMatrix44 mtxGlobal;  // the leaf's global matrix at start
    kglMatrix44 mtxGlobalInv;
};
