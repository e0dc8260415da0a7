// The tangent circle tools: the circle through two points touching a curve (MT_Circle2pTan),
// through a point touching two curves (MT_Circle1p2Tan) and about a centre touching a curve
// (MT_CirclePtTan). Each picked curve stands for its tangent line, the line through its first
// two control points; the circle is solved in the plane of the points and lines and the smallest
// one wins. The tools follow their curves through the history.
#pragma once

#include <initializer_list>

#include "tools/curves/MT_Circle.h"
#include "tools/curves/kglCurveInputs.h"

class kglLeaf;
class kglNode;

// A circle of a plane: centre (x, y) and radius.
struct kglPlaneCircle {
    double x, y, r;
};

// What the three tools share: the curve inputs, linked to the curves they read, and the tangent
// line of a curve.
class kglTangentCircleTool : public kglCircleTool {
public:
protected:
    // curveParams: the object parameter feeding each input slot (one or two).
    kglTangentCircleTool(const kglCurveToolClass& toolClass, kglMTParameter* params, int32_t paramCount,
                         std::initializer_list<int> curveParams);

    // What every rebuild starts with: the point count capped when it changed, the inputs whose
    // parameter changed linked again, and the curve emptied, so that what fails leaves it empty.
    void StartRebuild(int index, int countParam);
    kglLeaf* Input(uint32_t slot) const { return inputs.Curve(slot); }
    // The smallest of the plane's circles, if any, becomes the circle: its centre carried back
    // by the plane into centre, its radius, and the circle frame whose x axis points at
    // `towards` and whose plane has the normal.
    bool TakeSmallest(const kglPlaneCircle* circles, int count, const kglMatrix44& plane, const kglVector4& towards,
                      const kglVector4& normal, kglVector4& centre);
    // The angle handle moved (start or end param), then both back at r (cos, sin) in the plane of
    // the circle, without the frame.
    void PlaneHandles(int index, int startParam, int endParam);
    // The point handle, then the angle handles inside the circle frame.
    void DrawPlaneHandles(kglLorix& d, kglWorld& world, int pointParam, const kglVector4& point,
                          int startParam) const;
    // The world's input matrix is the result leaf's global matrix, in the circle plane while an
    // angle handle is dragged.
    void CopyMatrix(int index, int startParam, int endParam);
    // The circle from the current radius and frame; a radius that is not positive and finite
    // empties the curve.
    void CircleIntoDesc();
    // A deleted curve clears its parameter and the circle is built again.
    intptr_t Answer(uint32_t message, intptr_t a, intptr_t b) override;

private:
    kglCurveInputs inputs;
};

class MT_Circle2pTan final : public kglTangentCircleTool {
public:
    static constexpr uint32_t kToolId = 5;
    enum Param { A, B, CURVE, START, END, CENTRE, RADIUS, START_HANDLE, END_HANDLE, REPRESENTATION, COUNT, PARAM_COUNT };

    MT_Circle2pTan();

    kglMTParameter params[PARAM_COUNT];
    kglVector4 points[2] = {{0, 0, 0, 1}, {0, 0, 0, 1}};
    kglVector4 centre{0, 0, 0, 1};

private:
    kglRebuild Rebuild(int index) override;
    kglCurveTool* Clone() const override { return new MT_Circle2pTan; }
    bool HandlePosition(int param, int, kglVector4& position) const override;
    void DrawHandles(kglLorix& d, kglWorld& world) override;
    intptr_t Answer(uint32_t message, intptr_t a, intptr_t b) override;

    // The circle through A and B touching the line, in the result leaf's coordinates; false when
    // there is none.
    bool Solve(const kglVector4& l0, const kglVector4& l1);
};

class MT_Circle1p2Tan final : public kglTangentCircleTool {
public:
    static constexpr uint32_t kToolId = 6;
    enum Param { CURVE1, CURVE2, POINT, START, END, CENTRE, RADIUS, START_HANDLE, END_HANDLE, REPRESENTATION, COUNT, PARAM_COUNT };

    MT_Circle1p2Tan();

    kglMTParameter params[PARAM_COUNT];
    kglVector4 point{0, 0, 0, 1};
    kglVector4 centre{0, 0, 0, 1};
    // The point as the last rebuild that reached the geometry took it; the handle shows it.
    kglVector4 shownPoint{0, 0, 0, 1};

private:
    kglRebuild Rebuild(int index) override;
    kglCurveTool* Clone() const override { return new MT_Circle1p2Tan; }
    bool HandlePosition(int param, int, kglVector4& position) const override;
    void DrawHandles(kglLorix& d, kglWorld& world) override;
    intptr_t Answer(uint32_t message, intptr_t a, intptr_t b) override;

    bool Solve(const kglVector4 (&a)[2], const kglVector4 (&b)[2]);
};

class MT_CirclePtTan final : public kglTangentCircleTool {
public:
    static constexpr uint32_t kToolId = 7;
    enum Param { CURVE, CENTRE, RADIUS, START, END, START_HANDLE, END_HANDLE, REPRESENTATION, COUNT, PARAM_COUNT };

    MT_CirclePtTan();

    kglMTParameter params[PARAM_COUNT];
    kglVector4 centre{0, 0, 0, 1};

private:
    kglRebuild Rebuild(int index) override;
    kglCurveTool* Clone() const override { return new MT_CirclePtTan; }
    bool HandlePosition(int param, int, kglVector4& position) const override;
    void DrawHandles(kglLorix& d, kglWorld& world) override;
    intptr_t Answer(uint32_t message, intptr_t a, intptr_t b) override;
};

// The real roots of a x^2 + b x + c = 0; none when a coefficient's size exceeds 1e18 or one is
// not finite. Zero tests are relative to the largest coefficient. Answers the root count.
int kglSolveQuadratic(double a, double b, double c, double roots[2]);
// The circles through the plane points a and b touching the line through l0 and l1 (x and y of
// each); answers their count, at most 10.
int kglCirclesThrough2PointsTouchingLine(const kglVector4& a, const kglVector4& b, const kglVector4& l0,
                                         const kglVector4& l1, kglPlaneCircle out[10]);
// The circles through the plane point p touching the lines through a0, a1 and through b0, b1.
int kglCirclesThroughPointTouching2Lines(const kglVector4& p, const kglVector4& a0, const kglVector4& a1,
                                         const kglVector4& b0, const kglVector4& b1, kglPlaneCircle out[10]);
// The first of the smallest radius; null for none.
const kglPlaneCircle* kglSmallestCircle(const kglPlaneCircle* circles, int count);
