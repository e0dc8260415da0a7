// The interpolated curve tools: a curve leaf through a list of picked points, built again from
// scratch on every change. Points whose w is 0 are corners where the curve breaks into pieces
// joined end to end. MT_CurveInterp interpolates, MT_CurveInterp_463 approximates (both kept so
// that files made with them recompute the same curves), and MT_CurveInterp_559 fits with end
// conditions: a free end, a direction given by angles and a length, or a point on a reference
// curve that it follows whenever that curve changes.
#pragma once

#include "core/kglMatrix44.h"
#include "tools/curves/kglCurveTool.h"
#include "tools/curves/kglPointEditing.h"

class kglNURBS;
class kglLeaf;
class kglNode;

class kglCurveInterpTool : public kglCurveTool, private kglPointEditing {
public:
    enum Param { POINTS, CORNERS, SMOOTH, CLOSED, REVERSE, BASE_PARAM_COUNT };

    // x, y, z of each picked point; w 0 marks a corner.
    kglFastMesh<kglVector4> points;
    kglFastMesh<unsigned char> marks;
    int32_t closed[2] = {1, 0};

    bool IsClosed() const { return closed[1] != 0; }

protected:
    kglCurveInterpTool(const kglCurveToolClass& toolClass, kglMTParameter* params, int32_t paramCount);

    void SetSharedParams();
    kglRebuild Rebuild(int index) override;
    void LeafMade() override;
    void DrawFeedback(kglLorix& d, kglWorld& world) override;
    void DrawHandles(kglLorix& d, kglWorld& world) override;
    bool HandlePosition(int param, int item, kglVector4& position) const override;
    void AddSnapPoints(kglFastMesh<kglVector4>& list) const override;
    intptr_t Answer(uint32_t message, intptr_t a, intptr_t b) override;

    // The actions of the buttons and choices before the curve is built.
    virtual void Act(int index);
    // The curve through one run of points; atStart and atEnd say that the run begins or ends
    // the whole open curve.
    virtual int FitRun(kglNURBS& curve, const kglVector4* run, uint32_t count, bool atStart, bool atEnd) = 0;
    // Whether point i is drawn as a handle.
    virtual bool ShowsPoint(uint32_t i) const { return true; }
    // Whether a build that made nothing still passes the change down the history.
    virtual bool PropagatesAlways() const { return false; }

    void SetCorners(double w);
    void ReversePoints();
    kglMTParameter& Param(int index) { return paramList[index]; }

private:
    // The leaf's curves from the points: one periodic cubic, one fitted curve, or one piece per
    // run between corners; false when nothing was built.
    bool Build();
    // Appends a description holding the curve, marked current; null when the leaf makes none.
    kglLKLD_NurbsCurveDesc* AppendPiece(kglNURBS& curve, int32_t flags);
    void JoinChain(kglFastMesh<kglLKLD_NurbsCurveDesc*>& pieces);
    // The picked points are the point list, with one mark each.
    kglPointEditing* EditablePoints() override { return this; }
    int PointParam() const override { return POINTS; }
    uint32_t EntryCount() const override { return points.GetCount(); }
    bool Marked(uint32_t entry) const override;
    void SetMark(uint32_t entry, bool mark) override;
    bool InsertPoint(uint32_t at) override;
    void DeletePoint(uint32_t entry) override;
    void DeleteMarked() override;
    kglVector4* MovablePoint(uint32_t entry) override { return &points[entry]; }
    bool SyncMarks();

    kglMTParameter* paramList;
};

class MT_CurveInterp final : public kglCurveInterpTool {
public:
    static constexpr uint32_t kToolId = 18;
    MT_CurveInterp();
    kglMTParameter params[BASE_PARAM_COUNT];

private:
    kglCurveTool* Clone() const override { return new MT_CurveInterp; }
    int FitRun(kglNURBS& curve, const kglVector4* run, uint32_t count, bool atStart, bool atEnd) override;
};

class MT_CurveInterp_463 final : public kglCurveInterpTool {
public:
    static constexpr uint32_t kToolId = 194;
    MT_CurveInterp_463();
    kglMTParameter params[BASE_PARAM_COUNT];

private:
    kglCurveTool* Clone() const override { return new MT_CurveInterp_463; }
    int FitRun(kglNURBS& curve, const kglVector4* run, uint32_t count, bool atStart, bool atEnd) override;
};

// One end of a MT_CurveInterp_559 curve: its condition, the direction given by angles in the
// placement's frame, the reference curve's point and how the curve meets it.
struct kglInterpEnd {
    enum Condition { FREE = 0, DIRECTION = 1, ON_REFERENCE = 2 };
    enum Continuity { POSITION = 0, ANGLES = 1, REFERENCE_TANGENT = 2 };

    int32_t condition[3] = {1, 0, 0};
    kglVector4 handle{0, 0, 0, 1};  // the end point plus the tangent
    double angle = 0;               // degrees in the placement's xy-plane
    double length = 10;
    double elevation = 0;  // degrees above that plane
    kglVector4 picked{0, 0, 0, 1};
    double fraction = 0;  // along the reference curves' length
    int32_t continuity[3] = {0, 0, 1};
    int32_t reverse[1] = {0};  // the reference curve's tangent taken backwards
    kglVector4 point{0, 0, 0, 1};
    kglVector4 tangent{0, 0, 0, 1};

    int Condition() const;
    int Continuity() const;
    bool DirectionGiven() const;
    bool DirectionFree() const;
};

class MT_CurveInterp_559 final : public kglCurveInterpTool {
public:
    static constexpr uint32_t kToolId = 216;
    // Each end's block: the start's from START, the end's ten places further.
    enum EndParam { CONDITION, HANDLE, ANGLE, LENGTH, ELEVATION, REFERENCE, PICKED, FRACTION, CONTINUITY, REVERSE_TANGENT };
    static constexpr int START = 5, END = 15, PARAM_COUNT = 25;

    MT_CurveInterp_559();

    kglMTParameter params[PARAM_COUNT];
    kglMatrix44 placement;
    kglInterpEnd ends[2];

    kglLeaf* Reference(int end) const;
    // The tangent of an end from its angles and length, its handle following; and back.
    void TangentFromAngles(int end);
    void AnglesFromTangent(int end);

private:
    kglCurveTool* Clone() const override { return new MT_CurveInterp_559; }
    int FitRun(kglNURBS& curve, const kglVector4* run, uint32_t count, bool atStart, bool atEnd) override;
    void Act(int index) override;
    bool ShowsPoint(uint32_t i) const override;
    bool PropagatesAlways() const override { return true; }
    void LeafMade() override;
    void DrawFeedback(kglLorix& d, kglWorld& world) override;
    void DrawHandles(kglLorix& d, kglWorld& world) override;
    bool HandlePosition(int param, int item, kglVector4& position) const override;
    intptr_t Answer(uint32_t message, intptr_t a, intptr_t b) override;

    void ActOnEnd(int end, int local);
    bool OnOpenReference(int end) const;
    // The tool enters the reference leaf's users and leaves the previous one's.
    void Register(int end);
    // The end point, and with continuity 3 the tangent, from the reference curves.
    void EvaluateReference(int end, bool picked);
    void UpdateEndData();
    void SetHandle(int end);
    void UpdateControlStates();
    void InputDeleted(kglNode* node);
    kglVector4 Axis(int i) const;

    kglNode* inputs[2] = {nullptr, nullptr};
    kglLeaf* registered[2] = {nullptr, nullptr};
};
