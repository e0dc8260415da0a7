// The trimmed-domain triangulator: the trimmed parameter domain of one NURBS surface, given as
// a regular grid of unit-square points plus the sampled points of its trim loops, into triangles
// sent to a draw callback or appended to index, point, normal and texture-coordinate lists.
#pragma once

#include <cstdint>

#include "core/kglFastMesh.h"
#include "core/kglPointInPolygon2D.h"
#include "core/kglVector.h"

class kglNURBS;
class kglNURBS_IDrawCallback;

struct kglTriRegion {
    const double* pPoints;   // (u, v) pairs in the unit square: the grid, then the trim points
    uint32_t nGridPoints;    // G, at least 3
    uint32_t nTrimPoints;    // T
    uint32_t nLoops;         // L
    const uint32_t* pLoopLengths;  // L lengths, none 0, their sum at most T
    const uint32_t* pLoopIndices;  // loop after loop, indices into the points (each below G + T)
    int32_t nRowLength;      // R: the grid is G / R rows of R points, in increasing v, then u
    kglNURBS* pSurface;      // evaluated for 3D output; null: none
    int32_t nRegionFlag;     // 1: kept inside an odd number of loops; 0: the loops are holes
    int32_t nDrawFlag;       // 1: triangles go through the draw callback
    double umin, du, vmin, dv;  // unit-square (x, y) is the surface's (umin + x du, vmin + y dv)
    // Texture transform: s = au x + bu, t = av y + bv, turned by the angle of (sinA, cosA).
    double au, av, bu, bv, sinA, cosA;
    kglFastMesh<uint32_t>* pIndices;     // triangle indices (cleared first)
    kglFastMesh<kglVector4>* pNormals;   // appended, three per triangle
    kglFastMesh<kglVector4>* pPoints3D;  // one per input point
    kglFastMesh<kglVector2>* pTexCoords; // appended, three per triangle

    // Clears the input fields, sets the unit domain and clears the outputs; the texture
    // transform is left as it is.
    void Init();
};

// An edge of the advancing front; the untriangulated region lies on its right.
struct TriEdge {
    uint32_t a, b;
    uint32_t* pIndices = &a;

    TriEdge(uint32_t start = 0, uint32_t end = 0) : a(start), b(end) {}
    TriEdge(const TriEdge& e) : a(e.a), b(e.b) {}
    TriEdge& operator=(const TriEdge& e) {
        a = e.a;
        b = e.b;
        return *this;
    }
};

// 1 on success, 0 on invalid input or a failed allocation. The callback is used only when the
// region's draw flag is set.
int kglTrimTriangulate(kglTriRegion* region, kglNURBS_IDrawCallback* draw);

// Squared distance from the origin to the segment pq.
double kglSegmentDistance2(const double* p, const double* q);
// True when u and v lie strictly inside the box (min u, min v, max u, max v).
bool kglBox2DContainsStrict(const double* box, double u, double v);
// Reverses n (u, v) pairs in place.
void kglReverse2DPoints(double* points, uint32_t n);
