// The control-point curve tool: draws a curve point by point and edits the control points,
// weights, orders, knots and end joins of the curves of a curve leaf in place. It is the edit
// tool of curve leaves: it never enters the history, it passes each change down the history
// itself, and one instance per document is started again on each curve leaf.
#pragma once

#include "core/kglFastMesh.h"
#include "core/kglVector.h"
#include "scene/history/kglMTParameter.h"
#include "scene/history/kglModelingTool.h"

class kglLeaf;
class kglLKLD_NurbsCurve;
class kglLKLD_NurbsCurveDesc;
class kglModelingServer;

// One line of the point list: a control point of a curve, or the separator (index -1) that
// ends each curve's run of lines.
struct NC_PointInfo {
    int32_t index;
    kglLKLD_NurbsCurveDesc* curve;
    int32_t mark;
};

class MT_NurbsCurve final : public kglMTAction {
public:
    static constexpr uint32_t kToolId = 0;
    enum Param {
        POINTS, ORDER, NEW_CURVE, JOIN, SEPARATE, CLOSED, REVERSE, WEIGHT, TOLERANCE, REMOVE_KNOTS, KNOT_COUNT,
        INSERT_KNOTS, PARAM_COUNT
    };

    MT_NurbsCurve();
    intptr_t MessageProc(uint32_t message, intptr_t a, intptr_t b) override;
    void Release() override { delete this; }

    // The weight given to selected control points, shared with the control-point surface tool.
    static double weight;

    kglMTParameter params[PARAM_COUNT];
    kglModelingServer* server = nullptr;
    kglLeaf* leaf = nullptr;
    kglLKLD_NurbsCurve* data = nullptr;
    kglLKLD_NurbsCurveDesc* current = nullptr;
    kglFastMesh<kglVector4> points;
    kglFastMesh<NC_PointInfo> entries;
    int32_t order = 4;
    double tolerance = 0.001;
    int32_t knotCount = 1;
    int32_t newLeaf = 0;
    int32_t pendingInsert = -1;
    int32_t dragChanges = 0;

    // Uniform clamped knots of the current curve for its points and order, and the test for them.
    void MakeUniformKnots();
    bool HasUniformKnots() const;

private:
    ~MT_NurbsCurve() = default;

    intptr_t Attach(kglModelingServer* attachServer);
    // Identity, then the current view's frame while view placement is on.
    void PlaceNewLeaf();
    void RebuildEntries();
    intptr_t Recompute(uint32_t message, int index);
    // The parameter's action; false when it ends the message with 0.
    bool Act(int index, bool& changed);
    bool NewCurve();
    void Join();
    void Separate();
    void ReverseCurrent();
    bool RemoveKnots();
    bool InsertKnots();
    void EntriesChanged();
    void UpdateWeight();
    void UpdateControlStates();
    void MakeCurrent(kglLKLD_NurbsCurveDesc* curve);
    // Asks before the knots of the current curve are made uniform; false on No.
    bool MayMakeKnotsUniform();
    bool WritePoint(uint32_t entry);
    intptr_t EditPoints(uint32_t message, intptr_t a, intptr_t b);
    bool InsertPoint();
    bool DeletePoint();
    void DeleteSelected();
    void SetMark(uint32_t entry, int32_t mark);
    bool IsPoint(uint32_t entry) const;
    // A first or last point that another curve's end is joined to.
    bool IsJoinedEnd(uint32_t entry) const;
    void Draw();
    int Box(uint32_t text, int kind);
    void Propagate(uint32_t message);

    int32_t closed[2] = {1, 0};
};
