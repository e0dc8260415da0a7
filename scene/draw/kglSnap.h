// The snapping engine's state that every world embeds: the four construction grid levels the
// views draw, the step values, and the candidate points and segments the world collects from
// its scene, with their screen positions for the view last projected; and the snap onto a leaf's
// object along a line, which the views and the tools that drag share.
#pragma once

#include "core/kglFastMesh.h"
#include "core/kglVector.h"

#include <cstdint>

class kglLeaf;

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
    SNAP_ON_OBJECT = 0x20,  // onto the object under the cursor, along the line of sight
    SNAP_SEGMENTS = 0x40,
    SNAP_FURTHER_POINTS = 0x20 | 0x40 | 0x80,  // collected only while 0x2 is clear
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
    virtual ~kglSnap() = default;
    void Init();

    // Each coordinate to the nearest line of the current grid level (flag 0x1).
    virtual void SnapToGrid(double* x, double* y, double* z);
    // The value to the nearest multiple of step A, B or C (flags 0x4, 0x8, 0x10).
    virtual void SnapStepA(double* value);
    virtual void SnapStepB(double* value);
    virtual void SnapStepC(double* value);
    // 1 and the first point candidate less than 16 pixels away on both axes, else 0.
    virtual int32_t FindPointAtPixel(int32_t x, int32_t y, kglVector4* point);
    // 1 and the point of the segment line whose screen line passes nearest the screen point
    // (closer than 1024 pixels) that lies nearest the pick line (point, direction); 0 when no
    // line qualifies or it runs parallel to the pick line. The segment's start goes to start
    // when given.
    virtual int32_t SnapToSegment(const kglVector2& screen, const kglVector4* pickLine, kglVector4* point,
                                  kglVector4* start);
};

// A projected coordinate as a window pixel, truncated to int32; points far off the window (or
// behind the eye) stay far off instead of wrapping round into it.
int32_t kglSnapPixel(double v);

// The point where the line (point, direction) meets the leaf's object, by its kernel's snap
// along a line, with w 1; false, with the point untouched, when the leaf does not snap there.
bool kglSnapOntoObject(kglLeaf* leaf, const kglVector4 line[2], kglVector4& point);

// v moved to the nearest multiple of the step counted from the origin; a value half a step
// away moves away from the origin. Steps below 0.001 in magnitude leave it alone.
double kglSnapToStep(double v, double step, double origin);
