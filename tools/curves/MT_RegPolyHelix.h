// The regular polygon and helix tools: a closed regular polygon as a periodic curve of order 2
// (MT_RegPoly) and a helix or flat spiral interpolated through points sampled on it (MT_Helix),
// both about the origin of their leaf, which is placed in the view when the tool makes it.
// Everything they keep is in their parameters, the drag handles included.
#pragma once

#include "tools/curves/kglCurveTool.h"

class MT_RegPoly final : public kglCurveTool {
public:
    static constexpr uint32_t kToolId = 65;
    enum Param { RADIUS, SIDES, VERTEX, PARAM_COUNT };

    MT_RegPoly();

    kglMTParameter params[PARAM_COUNT];
    double radius = 1.0;
    int32_t sides = 3;
    // The direction of the first vertex and, when dragged, the radius.
    kglVector4 vertex{0, 1, 0, 1};

private:
    kglRebuild Rebuild(int index) override;
    kglCurveTool* Clone() const override { return new MT_RegPoly; }
    void DrawFeedback(kglLorix& d, kglWorld& world) override;
    void DrawHandles(kglLorix& d, kglWorld& world) override;
    intptr_t Answer(uint32_t message, intptr_t a, intptr_t b) override;
};

class MT_Helix final : public kglCurveTool {
public:
    static constexpr uint32_t kToolId = 67;
    enum Param {
        START_RADIUS, START_HANDLE, END_RADIUS, END_HANDLE, HEIGHT, HEIGHT_HANDLE, TURNS, PITCH, MIRROR, UNUSED,
        POINTS_PER_TURN, START_DIRECTION, END_DIRECTION, PARAM_COUNT
    };

    MT_Helix();

    kglMTParameter params[PARAM_COUNT];
    double startRadius = 1.0;
    kglVector4 startHandle{0, 1, 0, 1};
    double endRadius = 1.0;
    kglVector4 endHandle{0, 1, 1, 1};
    double height = 1.0;
    kglVector4 heightHandle{0, 0, 1, 1};
    double turns = 2.0;
    double pitch = 0.5;
    int32_t mirror[2] = {1, 0};  // the second item turns the helix clockwise
    double unused = 0.0;         // kept and saved; it changes nothing
    int32_t pointsPerTurn = 8;
    // Unit directions of the start and the end in the leaf's xy-plane; the end carries the height.
    kglVector4 startDirection{0, 1, 0, 1};
    kglVector4 endDirection{0, 1, 0, 1};

    // The points the curve passes through, for the present parameters; empty when they cannot
    // be sampled (a value that is not finite, or more samples than a curve may have).
    kglFastMesh<kglVector4> Samples() const;

private:
    kglRebuild Rebuild(int index) override;
    kglCurveTool* Clone() const override { return new MT_Helix; }
    void DrawHandles(kglLorix& d, kglWorld& world) override;
    intptr_t Answer(uint32_t message, intptr_t a, intptr_t b) override;

    // The handles, the radii, the height and the turns after one of them changed.
    void FollowChange(int index);
    // The rise the pitch measures: the height, or the radius change of a flat spiral.
    double Rise() const;
};
