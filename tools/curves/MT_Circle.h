// The circle tools: a circle or circular arc from a centre and radius placed in the view
// (MT_Circle), through three points (MT_Circle3p), or on a diameter between two points
// (MT_CircleDiam). Each works out a circle frame whose plane z = 0 holds the circle, builds the
// arc about its origin and carries it into place.
#pragma once

#include "core/kglMatrix44.h"
#include "tools/curves/kglCurveTool.h"

// The point carried by the inverse of the frame.
kglVector4 kglInFrame(const kglVector4& point, const kglMatrix44& frame);
// The foot of the position on the line from the origin through the handle: where a dragged angle
// handle slides.
kglVector4 kglFootOnHandleLine(const kglVector4& handle, const kglVector4& position);
// The angle of (x, y) from the x axis towards the y axis, 0 to 360 degrees; keep for a point on
// the origin.
double kglPlaneAngle(double x, double y, double keep);

// What the three tools share: angles, radius, representation and the arc built from them.
class kglCircleTool : public kglCurveTool {
public:
    double start = 0.0;
    double end = 360.0;
    double radius = 1.0;
    kglVector4 startHandle{0, 0, 0, 1};
    kglVector4 endHandle{0, 0, 0, 1};
    int32_t representation[2] = {0, 1};
    int32_t pointCount = 8;
    // The circle frame. MT_Circle keeps the one it was given and saves it; the other tools
    // work it out on every rebuild.
    kglMatrix44 frame;

protected:
    using kglCurveTool::kglCurveTool;

    // The start and end angle parameters, texts startText and the next.
    void SetAngleParams(kglMTParameter* p, uint32_t startText, double smallStep = 1.0, double largeStep = 5.0);
    // From p on: the start and end handles (linked to the angle parameters startParam and the
    // next), the representation and the point count, texts firstText and the three after.
    void SetHandleParams(kglMTParameter* p, uint32_t firstText, int startParam);

    // The arc from start to end about the origin, carried by the circle frame, into desc; an
    // arc that cannot be built (a non-finite value) leaves desc empty.
    void ArcIntoDesc();
    // The same for the ellipse with these semi-axes along the frame's x and y axes.
    void EllipseIntoDesc(double xRadius, double yRadius);
    // The angle handles back on the circle: at the given distance from the centre, by the frame.
    kglVector4 OnCircle(double angle, double distance) const;
    // MT_Circle's and MT_Circle3p's angle handles, by their parameter indices: a moved one gives
    // its angle in the current frame, and afterwards the others go back beyond the circle.
    void TakeHandleAngle(int index, int startParam, int endParam);
    void PlaceAngleHandles(int index, int startParam, int endParam);
    // The angle lines of the start and end handles, inside the circle frame.
    void DrawAngleHandles(kglLorix& d, int startParam, int endParam) const;
    // The stored point of an input point parameter (0 to 2) or, for an angle handle, where it
    // slides: the foot on the line from the leaf's origin through it. False for the others.
    bool PointOrSlidingHandle(const kglVector4 (&points)[3], int param, int startParam, kglVector4& position) const;
    // The centre.
    void AddSnapPoints(kglFastMesh<kglVector4>& list) const override;
    intptr_t Answer(uint32_t message, intptr_t a, intptr_t b) override;
};

class MT_Circle final : public kglCircleTool {
public:
    static constexpr uint32_t kToolId = 3;
    enum Param { START, END, RADIUS, START_HANDLE, END_HANDLE, RADIUS_HANDLE, REPRESENTATION, COUNT, PARAM_COUNT };

    MT_Circle();

    kglMTParameter params[PARAM_COUNT];
    kglVector4 radiusHandle{0, 0, 0, 1};

private:
    kglRebuild Rebuild(int index) override;
    kglCurveTool* Clone() const override { return new MT_Circle; }
    bool HandlePosition(int param, int, kglVector4& position) const override;
    void DrawHandles(kglLorix& d, kglWorld& world) override;
    intptr_t Answer(uint32_t message, intptr_t a, intptr_t b) override;
};

class MT_Circle3p final : public kglCircleTool {
public:
    static constexpr uint32_t kToolId = 4;
    enum Param { A, B, C, START, END, CENTRE, RADIUS, START_HANDLE, END_HANDLE, REPRESENTATION, COUNT, PARAM_COUNT };

    MT_Circle3p();

    kglMTParameter params[PARAM_COUNT];
    kglVector4 points[3] = {{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}};
    kglVector4 centre{0, 0, 0, 1};

private:
    kglRebuild Rebuild(int index) override;
    kglCurveTool* Clone() const override { return new MT_Circle3p; }
    bool HandlePosition(int param, int, kglVector4& position) const override;
    void DrawHandles(kglLorix& d, kglWorld& world) override;
};

class MT_CircleDiam final : public kglCircleTool {
public:
    static constexpr uint32_t kToolId = 183;
    enum Param { P0, P1, START, END, CENTRE, RADIUS, START_HANDLE, END_HANDLE, REPRESENTATION, COUNT, PARAM_COUNT };

    MT_CircleDiam();

    kglMTParameter params[PARAM_COUNT];
    kglVector4 ends[2] = {{0, 0, 0, 1}, {0, 0, 0, 1}};
    kglVector4 centre{0, 0, 0, 1};
    // The diameter's plane: the circle stands across its z direction. Saved with the tool.
    kglMatrix44 plane;

private:
    kglRebuild Rebuild(int index) override;
    kglCurveTool* Clone() const override { return new MT_CircleDiam; }
    bool HandlePosition(int param, int, kglVector4& position) const override;
    void AddSnapPoints(kglFastMesh<kglVector4>& list) const override;
    void DrawHandles(kglLorix& d, kglWorld& world) override;
    intptr_t Answer(uint32_t message, intptr_t a, intptr_t b) override;
};
