// The arcs that touch existing curves and follow them through the history: the arc leaving a
// picked curve along its tangent, normal or binormal to an end point (MT_ArcT2P), optionally
// carrying the touched curve's kept part and the curves chained to it; and the fillet arc of a
// radius between two straight lines (MT_CircleRacc2Tan), optionally with the lines cut at the
// contacts.
#pragma once

#include "tools/curves/kglCurveTool.h"

class kglLKLD_NurbsCurve;
class kglNCurve;

class MT_ArcT2P final : public kglCurveTool {
public:
    static constexpr uint32_t kToolId = 77;
    enum Param { CURVE, S, E, DIRECTION, FLIP, REPRESENTATION, COUNT, TOUCHED, RADIUS, SWEEP, PARAM_COUNT };
    enum Direction { TANGENT, NORMAL, BINORMAL };
    enum Touched { UNCHANGED, BEFORE, AFTER };

    MT_ArcT2P();

    kglMTParameter params[PARAM_COUNT];
    kglVector4 s{0, 0, 0, 1}, e{0, 0, 0, 1};
    int32_t direction[3] = {1, 0, 0};
    int32_t representation[2] = {0, 1};
    int32_t count = 8;
    int32_t touched[3] = {1, 0, 0};
    double radius = 0, sweep = 0;
    // +1 or -1: which way along the direction the arc leaves S. The tool's private data.
    int32_t sign = 1;
    kglVector4 centre{0, 0, 0, 1};
    // Where S lies on the touched curve, its knots mapped onto [0, 1].
    double touchParam = 0;
    int creating = 0;
    kglNode* slot = nullptr;

private:
    kglRebuild Rebuild(int index) override;
    kglCurveTool* Clone() const override { return new MT_ArcT2P; }
    bool HandlePosition(int param, int, kglVector4& position) const override;
    bool AnswersEveryHit() const override { return true; }
    void DrawFeedback(kglLorix& d, kglWorld& world) override;
    void DrawHandles(kglLorix& d, kglWorld& world) override;
    intptr_t Answer(uint32_t message, intptr_t a, intptr_t b) override;
    void LeafMade() override;

    // The curve of the copy nearest S, with S's parameter on it; null without one.
    kglLKLD_NurbsCurveDesc* NearestCurve(kglLKLD_NurbsCurve& curves);
    // The direction the arc leaves S along, from the curve's first two derivatives there.
    kglVector4 Leaving(const double* d1, const double* d2) const;
    // The arc (or the straight segment) from S to E leaving along t, E moved first by a typed
    // radius or sweep; Kept when the chord is too short.
    kglRebuild BuildArc(int index, const kglVector4& t);
    // The touched curve's kept piece and the curves chained to it, after the arc.
    void CarryTouched(kglLKLD_NurbsCurve& curves, kglLKLD_NurbsCurveDesc* touchedCurve, kglNCurve& curve);
};

class MT_CircleRacc2Tan final : public kglCurveTool {
public:
    static constexpr uint32_t kToolId = 8;
    enum Param { LINE1, P1, LINE2, P3, RADIUS, SWEEP, REPRESENTATION, COUNT, OPTIONS, PARAM_COUNT };
    enum Option { COMPLEMENT, CUT, CUT1_TO_CORNER, CUT2_TO_CORNER };

    MT_CircleRacc2Tan();

    kglMTParameter params[PARAM_COUNT];
    kglVector4 p1{0, 0, 0, 1}, p3{0, 0, 0, 1};
    double radius = 1.0, sweep = 0;
    int32_t representation[2] = {0, 1};
    int32_t count = 8;
    int32_t options[4] = {};
    kglNode* slots[2] = {};

private:
    kglRebuild Rebuild(int index) override;
    kglCurveTool* Clone() const override { return new MT_CircleRacc2Tan; }
    bool HandlePosition(int param, int, kglVector4& position) const override;
    bool AnswersEveryHit() const override { return true; }
    void DrawHandles(kglLorix& d, kglWorld& world) override;
    intptr_t Answer(uint32_t message, intptr_t a, intptr_t b) override;
    void LeafMade() override;

    // A fresh leaf with the arc's description, and the cut lines' when they are asked for.
    void FreshCurves();
    void Empty();

    kglLKLD_NurbsCurveDesc* cuts[2] = {};
};
