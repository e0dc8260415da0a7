// The arc tools: an arc from a start point and a sweep about the centre of its placement
// (MT_Arc), through three points in two input orders (MT_Arc3p, MT_Arc3p_2), and between two
// end points with a radius (MT_Arc2pr). Each builds one arc about the origin and carries it into
// the result leaf's frame; with the construction-line choice on, the two radii join it there.
#pragma once

#include <initializer_list>

#include "core/kglMatrix44.h"
#include "tools/curves/kglCurveTool.h"

// What the arc tools share: representation, construction lines, the point count, the creation
// phase and the placement of the arc.
class kglArcTool : public kglCurveTool {
public:
    int32_t constructionLines[2] = {1, 0};
    int32_t representation[2] = {0, 1};
    int32_t count = 8;
    // Set while a new object is being made and its last input has not been given yet.
    int creating = 0;
    // Carries the arc's local plane into the result leaf's frame.
    kglMatrix44 place;

protected:
    using kglCurveTool::kglCurveTool;

    // The choice, representation and count records at p, texts firstText and the two after.
    void SetArcParams(kglMTParameter* p, uint32_t firstText);
    void LeafMade() override { creating = 1; }
    // Empties the leaf and gives it the arc's description, and the two radii's when they are
    // asked for; false when the leaf cannot make them.
    bool FreshDescs();
    // The arc into desc; a non-finite value leaves it empty.
    void Arc(double start, double end, double radius, bool closed);
    // With construction lines in the curve: the radii start to centre and centre to end,
    // joined to the arc.
    void ConstructionLines(const kglVector4& start, const kglVector4& centre, const kglVector4& end);
    // In the construction-line colour, while the lines are feedback only.
    void DrawConstructionStrip(kglLorix& d, kglWorld& world, std::initializer_list<kglVector4> points) const;
    // The centre of the placement.
    kglVector4 Centre() const;
    void AddSnapPoints(kglFastMesh<kglVector4>& list) const override;
    intptr_t Answer(uint32_t message, intptr_t a, intptr_t b) override;

private:
    kglLKLD_NurbsCurveDesc* radii[2] = {};
};

class MT_Arc final : public kglArcTool {
public:
    static constexpr uint32_t kToolId = 70;
    enum Param { START, END, SWEEP, RADIUS, LINES, REPRESENTATION, COUNT, DIRECTION, PARAM_COUNT };

    MT_Arc();

    kglMTParameter params[PARAM_COUNT];
    kglVector4 start{0, 0, 0, 1}, end{0, 0, 0, 1};
    double sweep = 0, radius = 0;
    int32_t direction[2] = {1, 0};

private:
    kglRebuild Rebuild(int index) override;
    kglCurveTool* Clone() const override { return new MT_Arc; }
    bool HandlePosition(int param, int, kglVector4& position) const override;
    void DrawFeedback(kglLorix& d, kglWorld& world) override;
    void DrawHandles(kglLorix& d, kglWorld& world) override;
    intptr_t Answer(uint32_t message, intptr_t a, intptr_t b) override;
    // The moved input applied: the radius and the sweep follow the points, or the points follow
    // the typed values.
    void TakeInput(int index);
};

// Three points: the start A, the end B and a point M on the arc, in the tool's input order.
class kglArc3pTool : public kglArcTool {
public:
    enum Param { FIRST, SECOND, THIRD, CENTRE, SWEEP, RADIUS, LINES, REPRESENTATION, COUNT, PARAM_COUNT };

    kglMTParameter params[PARAM_COUNT];
    kglVector4 points[3] = {{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}};
    kglVector4 centre{0, 0, 0, 1};
    double sweep = 0, radius = 0;

protected:
    // b and m: the parameters of the end point and of the point on the arc.
    kglArc3pTool(const kglCurveToolClass& toolClass, int b, int m);

private:
    kglRebuild Rebuild(int index) override;
    // The tool whose point on the arc comes second ends its creation phase with the input.
    void Ended() override;
    bool HandlePosition(int param, int, kglVector4& position) const override;
    void AddSnapPoints(kglFastMesh<kglVector4>& list) const override;
    void DrawFeedback(kglLorix& d, kglWorld& world) override;
    void DrawHandles(kglLorix& d, kglWorld& world) override;
    intptr_t Answer(uint32_t message, intptr_t a, intptr_t b) override;

    const int b, m;
};

class MT_Arc3p final : public kglArc3pTool {
public:
    static constexpr uint32_t kToolId = 71;
    MT_Arc3p();

private:
    kglCurveTool* Clone() const override { return new MT_Arc3p; }
};

class MT_Arc3p_2 final : public kglArc3pTool {
public:
    static constexpr uint32_t kToolId = 164;
    MT_Arc3p_2();

private:
    kglCurveTool* Clone() const override { return new MT_Arc3p_2; }
};

class MT_Arc2pr final : public kglArcTool {
public:
    static constexpr uint32_t kToolId = 196;
    enum Param { A, B, RADIUS, SWEEP, CENTRE, SIDES, LINES, REPRESENTATION, COUNT, PARAM_COUNT };
    enum Side { OTHER_SIDE, MAJOR_ARC };

    MT_Arc2pr();

    kglMTParameter params[PARAM_COUNT];
    kglVector4 ends[2] = {{0, 0, 0, 1}, {0, 0, 0, 1}};
    kglVector4 centre{0, 0, 0, 1};
    double radius = 0, sweep = 0;
    int32_t sides[2] = {};

private:
    kglRebuild Rebuild(int index) override;
    kglCurveTool* Clone() const override { return new MT_Arc2pr; }
    bool HandlePosition(int param, int, kglVector4& position) const override;
    void AddSnapPoints(kglFastMesh<kglVector4>& list) const override;
    void DrawFeedback(kglLorix& d, kglWorld& world) override;
    void DrawHandles(kglLorix& d, kglWorld& world) override;
    intptr_t Answer(uint32_t message, intptr_t a, intptr_t b) override;
};
