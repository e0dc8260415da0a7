// The ellipse tools: the ellipse through a point about two foci (MT_EllipseFocusesPt) and the
// ellipse from its centre and one end of each axis (MT_EllipseCenterAxes). Each works out an
// ellipse frame whose x axis carries the semi-axis a and y axis the semi-axis b, builds the arc
// about its origin and carries it into place. Angles are parametric: angle t is at
// (a cos t, b sin t) in the frame.
#pragma once

#include "tools/curves/MT_Circle.h"

// What both tools share: the semi-axes and the angle handles on the ellipse.
class kglEllipseTool : public kglCircleTool {
public:
    double a = 1.0;
    double b = 1.0;

protected:
    using kglCircleTool::kglCircleTool;

    // The point of a parametric angle, carried by the frame.
    kglVector4 OnEllipse(double angle) const;
    // The parametric angle of the direction of a handle; keep when it sits on the centre.
    double HandleAngle(const kglVector4& handle, double keep) const;
    // A moved handle gives its angle (an end of 0 or below reads 360 when endWraps), then both
    // handles go back on the ellipse.
    void FollowHandles(int index, int startParam, int endParam, bool endWraps);
    // The two angle lines from the centre m towards the handles, each between two shares of the
    // way to its handle.
    void DrawAngleLines(kglLorix& d, kglWorld& world, const kglVector4& m, int startParam, int endParam,
                        const double (&shares)[4]) const;
};

class MT_EllipseFocusesPt final : public kglEllipseTool {
public:
    static constexpr uint32_t kToolId = 9;
    enum Param { F1, F2, P, START, END, CENTRE, A, B, START_HANDLE, END_HANDLE, REPRESENTATION, COUNT, PARAM_COUNT };

    MT_EllipseFocusesPt();

    kglMTParameter params[PARAM_COUNT];
    kglVector4 points[3] = {{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}};
    kglVector4 centre{0, 0, 0, 1};

private:
    kglRebuild Rebuild(int index) override;
    kglCurveTool* Clone() const override { return new MT_EllipseFocusesPt; }
    bool HandlePosition(int param, int, kglVector4& position) const override;
    void DrawHandles(kglLorix& d, kglWorld& world) override;
    intptr_t Answer(uint32_t message, intptr_t a, intptr_t b) override;
};

class MT_EllipseCenterAxes final : public kglEllipseTool {
public:
    static constexpr uint32_t kToolId = 28;
    enum Param {
        C, A1, A2, FOCUS, SECOND_FOCUS, START, END, A, B, START_HANDLE, END_HANDLE, REPRESENTATION, COUNT, PARAM_COUNT
    };

    MT_EllipseCenterAxes();

    kglMTParameter params[PARAM_COUNT];
    kglVector4 points[3] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}};
    // At sqrt(|a^2 - b^2|) along the first axis (a focus when a is at least b), and the centre.
    kglVector4 foci[2] = {{0, 0, 0, 1}, {0, 0, 0, 1}};
    // Where the axis points sit from the centre, so that they follow a moved centre.
    kglVector4 offsets[2] = {{1, 0, 0, 1}, {0, 1, 0, 1}};

    // Program-wide: 0 from the attach that made a new ellipse until the first click while its
    // points are input, which places it in the clicked view.
    static int placedByClick;

private:
    kglRebuild Rebuild(int index) override;
    kglCurveTool* Clone() const override { return new MT_EllipseCenterAxes; }
    bool HandlePosition(int param, int, kglVector4& position) const override;
    void DrawFeedback(kglLorix& d, kglWorld& world) override;
    void DrawHandles(kglLorix& d, kglWorld& world) override;
    intptr_t Answer(uint32_t message, intptr_t a, intptr_t b) override;
    void LeafMade() override { placedByClick = 0; }

    // The axis points after the changed parameter: a typed semi-axis moves its point, a moved
    // centre carries both, a moved axis point turns the second one square to the first.
    void FollowAxes(int index);
};
