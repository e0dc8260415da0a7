// The grid cells of a triangulation against its trim loops: which cells a loop may pass through,
// whether any other cell lies inside the kept region, and the exact cut of a passed cell into
// triangles of the part of it that is kept.
#pragma once

#include <array>
#include <vector>

#include "nurbs/tess/kglTrimTriangulate.h"

struct GLUtesselator;

// The loops of the region with their boxes, in runs of points with boxes of their own, so that a
// cell far from most of a long loop passes over it quickly.
struct kglTriLoops {
    struct Box {
        double x0, y0, x1, y1;
    };
    static constexpr uint32_t kRun = 32;

    std::vector<uint32_t> starts;  // first position of each loop in the region's loop indices
    std::vector<Box> boxes;        // one per loop
    std::vector<Box> runs;         // per loop, one per kRun points, loop after loop
    std::vector<uint32_t> firstRun;

    explicit kglTriLoops(const kglTriRegion& r);
};

// Where the loops cross the horizontal line through each row of cells' centres, and the cells
// they may pass through (conservatively: a cell marked here may still turn out untouched).
class kglTriCellMap {
public:
    struct Crossing {
        double x;
        uint32_t loop;
    };

    kglTriCellMap(const kglTriWork& w, const kglTriLoops& loops);

    bool Passed(uint32_t i, uint32_t j) const { return passed[size_t(j) * cols + i]; }
    // The crossings of row j's centre line, by rising x.
    const std::vector<Crossing>& Row(uint32_t j) const { return rowCrossings[j]; }
    // Row j's centre line, the height at which the crossings are counted.
    double CentreY(uint32_t j) const;
    // Loop crossings left of x on row j's centre line.
    uint32_t CrossingsLeftOf(uint32_t j, double x) const;

private:
    void AddSegment(kglVector2 p, kglVector2 q, uint32_t loop);
    void MarkSegment(kglVector2 p, kglVector2 q);

    const kglTriWork& w;
    uint32_t cols, rows;
    std::vector<uint8_t> passed;
    std::vector<std::vector<Crossing>> rowCrossings;
};

// Cuts a cell that loops pass through along them. Each loop meeting the cell's inside is clamped
// onto the cell (split where it crosses the lines of the cell's sides, every point then moved to
// the nearest point of the cell), which keeps how often it winds round every point inside the
// cell; the loops that stay outside, or only touch the sides, count by their crossings left of
// the cell's centre. The odd-winding part of those contours is the kept part of the cell;
// GLU's tessellator triangulates it, its triangles are split at every point where a loop meets
// a side (the cell across the side has that point as a corner, so both sides of the grid line
// end up with the same points) and edge flips then make the triangles as round as the part
// allows.
class kglTriCellCut {
public:
    using Triangle = std::array<uint32_t, 3>;  // point numbers, counter-clockwise

    kglTriCellCut(kglTriWork& w, const kglTriLoops& loops, const kglTriCellMap& map);
    ~kglTriCellCut();
    kglTriCellCut(const kglTriCellCut&) = delete;
    kglTriCellCut& operator=(const kglTriCellCut&) = delete;

    enum Result { kOutside, kWhole, kCut, kFailed };
    // kWhole and kOutside when no loop reaches inside the cell; kCut with the kept part's
    // triangles; kFailed when a list could not grow or the tessellator gave up.
    Result Cut(uint32_t i, uint32_t j, std::vector<Triangle>& triangles);

    // A point handed to the tessellator, and its callbacks' shared state.
    struct Job;

private:
    void ClampLoop(uint32_t k);
    void Emit(kglVector2 p, uint32_t number);
    void EmitEdge(kglVector2 p, kglVector2 q);
    bool Kept(uint32_t j, const std::vector<uint8_t>& reaches) const;
    bool Triangulate(bool square, std::vector<Triangle>& triangles);
    bool SplitAtSidePoints(std::vector<Triangle>& triangles);

    kglTriWork& w;
    const kglTriLoops& loops;
    const kglTriCellMap& map;
    GLUtesselator* tess = nullptr;
    double X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
    uint32_t corners[4] = {};  // lower-left, lower-right, upper-right, upper-left
    std::vector<std::vector<std::pair<kglVector2, uint32_t>>> contours;
    // Where loops meet the cell's sides between its corners: loop points on them and the points
    // where loops cross them, the same from the cells on both sides.
    std::vector<std::pair<kglVector2, uint32_t>> sidePoints;
    bool reachesInside = false;
};

// Twice the signed area of a triangle in grid units.
double kglTriArea2(const kglTriWork& w, const kglTriCellCut::Triangle& t);

// Turns the edges between triangles of one cut until every triangle's circumcircle holds no
// corner of its neighbour across an edge, so that no needle is left where the part allows round
// triangles. Edges with one triangle bound the part and stay.
void kglTriFlipEdges(const kglTriWork& w, std::vector<kglTriCellCut::Triangle>& triangles);
