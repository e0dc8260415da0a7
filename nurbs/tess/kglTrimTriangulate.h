// The trimmed-domain triangulator: the trimmed parameter domain of one NURBS surface, given as
// a regular grid of unit-square points plus the sampled points of its trim loops, into triangles
// sent to a draw callback or appended to index, point, normal and texture-coordinate lists.
// Whole grid cells inside the region go out directly; an advancing front fills the strip between
// them and the loops. All working state belongs to one call, so calls may run side by side.
#pragma once

#include <cstdint>

#include "core/kglFastMesh.h"
#include "core/kglVector.h"
#include "nurbs/kglPolygon2D.h"
#include "nurbs/kglTriRegion.h"

// An edge of the advancing front; the untriangulated region lies on its right.
struct TriEdge {
    uint32_t a, b;
    uint32_t* pIndices = &a;  // the pair as an array, kept pointing into this element

    TriEdge(uint32_t start = 0, uint32_t end = 0) : a(start), b(end) {}
    TriEdge(const TriEdge& e) : a(e.a), b(e.b) {}
    TriEdge& operator=(const TriEdge& e) {
        a = e.a;
        b = e.b;
        return *this;
    }
};

// A front edge s -> e sharing one end with the edge being closed, and its far end.
struct kglTriNeighbour {
    uint32_t s, e, far;
};

// The working state of one triangulation.
struct kglTriWork {
    kglTriRegion* region = nullptr;
    kglNURBS_IDrawCallback* draw = nullptr;
    uint32_t N = 0, G = 0, R = 0, rows = 0;
    double x0 = 0, y0 = 0, sx = 1, sy = 1;  // grid origin and grid units per unit-square unit
    kglSafeMesh<TriEdge> front;
    kglFastMesh<uint8_t> live;
    kglFastMesh<uint32_t> frontUses;  // front edges ending at each point
    kglFastMesh<kglVector2> scaled;   // in grid units
    kglFastMesh<kglTriNeighbour> neighbours;  // the apex search's, kept to spare allocations
    uint32_t liveCount = 0;  // live points after the set-up
    uint32_t triangles = 0;
};

int kglTrimTriangulate(kglTriRegion* region, kglNURBS_IDrawCallback* draw);

// Front operations of one triangulation.
// The apex closing the front edge a -> b (midpoint m in unit-square units), or -1.
int64_t kglTriFindApex(kglTriWork& w, uint32_t a, uint32_t b, kglVector2 m);
// Removes (b, a) when the front holds it, else appends (a, b); 0 when the front cannot grow.
int kglTriToggleEdge(kglTriWork& w, uint32_t a, uint32_t b);
int kglTriPointStaysLive(const kglTriWork& w, uint32_t i);
// Takes the last front edge into *edge; 0 when the front is empty.
int kglTriPopEdge(kglTriWork& w, TriEdge* edge);

// Crossings of the ray from p towards +u with the closed loop of the given point indices,
// -1 when the loop passes within 0.001 of p.
int kglTriLoopCrossings(const kglVector2* points, kglVector2 p, const uint32_t* loop, uint32_t n);
// Squared distance from q to the line ab when q's foot lies within the segment, else 3.4e38.
double kglTriEdgeDistance2(kglVector2 a, kglVector2 b, kglVector2 q);
// Squared distance from the origin to the segment pq.
double kglSegmentDistance2(const double* p, const double* q);
