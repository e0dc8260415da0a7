// The snapping engine's state that every world embeds: the four construction grid levels the
// views draw, the step values, and the candidate points and segments the world collects from
// its scene, with their screen positions for the view last projected.
#pragma once

#include "core/kglFastMesh.h"
#include "core/kglVector.h"

#include <cstdint>

struct kglPointInt
{
    int32_t x, y;
};

enum kglSnapFlag : int32_t
{
    SNAP_GRID = 0x1,
    SNAP_OBJECT_POINTS = 0x2,
    SNAP_STEP_A = 0x4,
    SNAP_STEP_B = 0x8,
    SNAP_STEP_C = 0x10,
    SNAP_SEGMENTS = 0x40,
    SNAP_SPECIAL_POINTS = 0x100,
};

enum kglGridStyle : int32_t
{
    GRID_STYLE_LINES = 0,
    GRID_STYLE_CROSSES = 1,
    GRID_STYLE_POINTS = 2,
};

struct kglGridLevel
{
    kglVector4 spacing;
    kglVector4 origin{0, 0, 0, 1};
    int32_t style;
    int32_t flags = 1;  // 0x1 shows the level
    kglVector4 color;
};

class kglSnap
{
public:
    static constexpr int kglGridLevels = 4;

    kglGridLevel levels[kglGridLevels];
    int32_t currentLevel = 0;
    double stepC = 0.1, stepA = 5.0, stepB = 0.1;
    kglFastMesh<kglVector4> points;          // world coordinates
    kglFastMesh<kglPointInt> screenPoints;   // pixels, for the view last projected
    kglFastMesh<kglVector4> segments;        // consecutive pairs are the ends of one segment
    kglFastMesh<kglVector2> screenSegments;  // pixels, pairs as above
    int32_t flags = SNAP_STEP_A;

    kglSnap() { Init(); }
    void Init();
};
