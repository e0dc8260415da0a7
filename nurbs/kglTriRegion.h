// The job record of the trimmed-domain triangulator, and the place where the tessellation
// library lends the triangulator to the NURBS record's trimmed drawing and tessellation.
#pragma once

#include <cstdint>

#include "core/kglFastMesh.h"
#include "core/kglVector.h"

class kglNURBS;
class kglNURBS_IDrawCallback;

struct kglTriRegion {
    const kglVector2* pPoints;     // in the unit square: the grid, then the trim points
    uint32_t nGridPoints;          // G, at least 3
    uint32_t nTrimPoints;          // T
    uint32_t nLoops;               // L
    const uint32_t* pLoopLengths;  // L lengths, none 0, their sum at most T
    const uint32_t* pLoopIndices;  // loop after loop, indices into the points (below G + T)
    int32_t nRowLength;            // R: G / R rows of R points, rising in v, each rising in u
    kglNURBS* pSurface;            // evaluated for 3D output; null: none
    int32_t nRegionFlag;           // 1: kept inside an odd number of loops; 0: loops are holes
    int32_t nDrawFlag;             // 1: triangles go through the draw callback
    double umin, du, vmin, dv;     // unit-square (x, y) is (umin + x du, vmin + y dv)
    // Texture transform: s = au x + bu, t = av y + bv, turned by the angle of (sinA, cosA).
    double au, av, bu, bv, sinA, cosA;
    kglFastMesh<uint32_t>* pIndices;      // triangle indices, cleared first
    kglFastMesh<kglVector4>* pNormals;    // appended, three per triangle
    kglFastMesh<kglVector4>* pPoints3D;   // one per input point, then one per point made where
                                          // a loop crosses a grid line
    kglFastMesh<kglVector2>* pTexCoords;  // appended, three per triangle

    // Clears the input fields, sets the unit domain and clears the outputs; the texture
    // transform is left as it is.
    void Init();
};

// 1 on success, 0 on invalid input or a failed allocation; the callback is used only when the
// region's draw flag is set.
using kglTrimTriangulateFunction = int (*)(kglTriRegion* region, kglNURBS_IDrawCallback* draw);

// Filled by the tessellation library when the program starts; null in a program without it,
// where trimmed surfaces are neither shaded nor tessellated.
kglTrimTriangulateFunction& kglTrimTriangulator();
