// The segments given by a point, a length and a direction: symmetric about a centre (MT_SegmC),
// from a start point along two angles (MT_SegmA), and from the vertex of an angle along its
// bisector (MT_SegmBisector). Points and numbers stay consistent both ways: editing the numbers
// moves the end point, moving the end point updates the numbers.
#pragma once

#include "tools/curves/kglCurveTool.h"

// The unit direction of azimuth theta (from the x axis in the xy plane) and polar angle phi
// (from the z axis), both in degrees.
kglVector4 kglSegmentDirection(double theta, double phi);

// What the three tools share: the end-given flag, the recompute that runs a tool's step and
// writes its two points, and the world's input matrix following the leaf.
class kglAngledSegmentTool : public kglCurveTool {
public:
    // Set once the user has given the end point (for MT_SegmA: or its length), or at once on a
    // leaf handed in; until then the end follows the other values. Never cleared.
    int32_t endGiven = 0;

protected:
    using kglCurveTool::kglCurveTool;

    // The tool's own part of a recompute for the changed parameter (-1 all).
    virtual void Step(int index) = 0;
    // The segment's two points.
    virtual void Ends(kglVector4& a, kglVector4& b) const = 0;
    intptr_t Answer(uint32_t message, intptr_t a, intptr_t b) override;

private:
    kglRebuild Rebuild(int index) final;
    void LeafGiven() final { endGiven = 1; }
};

class MT_SegmC final : public kglAngledSegmentTool {
public:
    static constexpr uint32_t kToolId = 169;
    enum Param { CENTRE, END, LENGTH, THETA, PHI, PARAM_COUNT };

    MT_SegmC();

    kglMTParameter params[PARAM_COUNT];
    kglVector4 centre{0, 0, 0, 1}, end{0, 0, 0, 1};
    double length = 0, theta = 0, phi = 90;  // the whole length, twice the distance C to E

private:
    ~MT_SegmC() override = default;
    kglCurveTool* Clone() const override { return new MT_SegmC; }
    void Step(int index) override;
    void Ends(kglVector4& a, kglVector4& b) const override;
    bool HandlePosition(int param, int, kglVector4& position) const override;
    void DrawHandles(kglLorix& d, kglWorld& world) override;
};

class MT_SegmA final : public kglAngledSegmentTool {
public:
    static constexpr uint32_t kToolId = 170;
    enum Param { THETA, PHI, START, END, LENGTH, PARAM_COUNT };

    MT_SegmA();

    kglMTParameter params[PARAM_COUNT];
    kglVector4 start{0, 0, 0, 1}, end{0, 0, 0, 1};
    double length = 1.0, theta = 0, phi = 90;

private:
    ~MT_SegmA() override = default;
    kglCurveTool* Clone() const override { return new MT_SegmA; }
    void Step(int index) override;
    void Ends(kglVector4& a, kglVector4& b) const override { a = start, b = end; }
    bool HandlePosition(int param, int, kglVector4& position) const override;
    void DrawHandles(kglLorix& d, kglWorld& world) override;
};

class MT_SegmBisector final : public kglAngledSegmentTool {
public:
    static constexpr uint32_t kToolId = 175;
    enum Param { VERTEX, SIDE_A, SIDE_B, END, LENGTH, OPENING, PARAM_COUNT };

    MT_SegmBisector();

    kglMTParameter params[PARAM_COUNT];
    kglVector4 vertex{0, 0, 0, 1}, end{0, 0, 0, 1}, sideA{0, 0, 0, 1}, sideB{0, 0, 0, 1};
    kglVector4 direction{0, 0, 0, 1};  // the bisector's unit direction, from the sides
    double length = 0, opening = 0;

private:
    ~MT_SegmBisector() override = default;
    kglCurveTool* Clone() const override { return new MT_SegmBisector; }
    void Step(int index) override;
    void Ends(kglVector4& a, kglVector4& b) const override { a = vertex, b = end; }
    bool HandlePosition(int param, int, kglVector4& position) const override;
    void AddSnapPoints(kglFastMesh<kglVector4>& list) const override;
    void DrawFeedback(kglLorix& d, kglWorld& world) override;
    void DrawHandles(kglLorix& d, kglWorld& world) override;
    intptr_t Answer(uint32_t message, intptr_t a, intptr_t b) override;
};
