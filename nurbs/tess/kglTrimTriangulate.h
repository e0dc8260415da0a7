// The trimmed-domain triangulator: the trimmed parameter domain of one NURBS surface, given as
// a regular grid of unit-square points plus the sampled points of its trim loops, into triangles
// sent to a draw callback or appended to index, point, normal and texture-coordinate lists.
// Whole grid cells inside the region go out directly; a cell that a loop passes through is cut
// along the loops exactly and the part of it inside the region triangulated, so that no triangle
// leaves its cell or the region. All working state belongs to one call, so calls may run side by
// side.
#pragma once

#include <cstdint>
#include <map>
#include <utility>

#include "core/kglFastMesh.h"
#include "core/kglVector.h"
#include "nurbs/kglPolygon2D.h"
#include "nurbs/kglTriRegion.h"

// The working state of one triangulation.
struct kglTriWork {
    kglTriRegion* region = nullptr;
    kglNURBS_IDrawCallback* draw = nullptr;
    uint32_t N = 0, G = 0, R = 0, rows = 0;
    double sx = 1, sy = 1;  // grid units per unit-square unit
    // Points made where loops meet the sides of cells, numbered from N on, each made once so that
    // the cells on both sides of a side share it.
    kglFastMesh<kglVector2> made;
    std::map<std::pair<double, double>, uint32_t> madeAt;

    // The unit-square position of point i, input or made.
    kglVector2 Point(uint32_t i) const { return i < N ? region->pPoints[i] : made[i - N]; }
    // Point i in grid units, where cells are squares.
    kglVector2 Scaled(uint32_t i) const {
        const kglVector2 p = Point(i);
        return {p.x * sx, p.y * sy};
    }
    // The number of the made point at p, made now when new (its surface point appended to the
    // region's 3D points when those are asked for); UINT32_MAX when a list cannot grow.
    uint32_t Make(kglVector2 p);
};

int kglTrimTriangulate(kglTriRegion* region, kglNURBS_IDrawCallback* draw);
