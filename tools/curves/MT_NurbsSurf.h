// The control-point surface tool: edits the surfaces of a surface leaf in place: control points
// and weights, the u and v knots (listed, inserted, removed, reduced), the orders, the
// direction of parametrisation, coincident control points and trims. It is the edit tool of
// surface leaves: it never enters the history and passes each change down the history itself.
#pragma once

#include "core/kglFastMesh.h"
#include "core/kglStringList.h"
#include "core/kglVector.h"
#include "scene/history/kglMTParameter.h"
#include "scene/history/kglModelingTool.h"

class kglLeaf;
class kglLKLD_NurbsSurf;
class kglLKLD_NurbsSurfDesc;
class kglModelingServer;

// One control point of one surface in the point list.
struct NS_PointInfo {
    int32_t index;  // row by row, u running fastest
    kglLKLD_NurbsSurfDesc* surface;
    kglLKLD_NurbsSurfDesc* second;  // when set, the mark goes to this surface's point flags
    int32_t mark;
};

class MT_NurbsSurf final : public kglMTAction {
public:
    static constexpr uint32_t kToolId = 1;
    enum Param {
        POINTS, KNOTS, KNOT_COUNT, INSERT_KNOTS, TOLERANCE, REMOVE_KNOT, REDUCE_KNOTS, U_FRACTION, INSERT_U,
        V_FRACTION, INSERT_V, U_ORDER, V_ORDER, REVERSE_U, REVERSE_V, SHOW_KNOTS, WEIGHT, REMOVE_TRIMS,
        REMOVE_REDUNDANT, SEPARATE_POINTS, NET_LINES, PARAM_COUNT
    };

    MT_NurbsSurf();
    intptr_t MessageProc(uint32_t message, intptr_t a, intptr_t b) override;
    void Release() override { delete this; }

    // A pick on a line of a surface's control net: a column, or the complement of a row. The
    // whole line is marked when fewer than half of its points are, else unmarked; without Ctrl
    // every other mark goes first.
    void ToggleNetLine(uint32_t surfaceIndex, int32_t line, bool ctrl);
    // The net line the page's pick names, toggled as above; false without one.
    bool PickNetLine();
    // Whether the knots of the current surface in u (0) or v (1) are uniform.
    bool HasUniformKnots(int direction) const;

    kglMTParameter params[PARAM_COUNT];
    kglModelingServer* server = nullptr;
    kglLeaf* leaf = nullptr;
    kglLKLD_NurbsSurf* data = nullptr;
    kglLKLD_NurbsSurfDesc* current = nullptr;
    kglFastMesh<kglVector4> points;
    kglFastMesh<NS_PointInfo> entries;
    kglStringList knotList;
    int32_t uItemCount = 0;
    int32_t orders[2] = {4, 4};
    double fractions[2] = {0, 0};
    double tolerance = 0.001;

    static int32_t knotCount;
    static int32_t showKnots[1];

private:
    ~MT_NurbsSurf() = default;

    intptr_t Attach(kglModelingServer* attachServer);
    void RebuildEntries();
    void RebuildKnotList();
    intptr_t Recompute(uint32_t message, int index);
    // The order of a direction after its parameter changed; false when a rebuild failed.
    bool FollowOrder(int direction);
    bool Act(int index);
    // The knot at list item of a direction: its index in the knot vector.
    uint32_t KnotIndex(int direction, uint32_t item) const;
    bool InsertBetweenSelected();
    void RemoveSelectedKnot();
    bool ReduceKnots();
    bool InsertAtFraction(int direction);
    void Reverse(int direction);
    void RemoveTrims();
    void CleanSelected(bool separate);
    void KnotsChanged();
    void UpdateWeight();
    void SetMark(uint32_t entry, int32_t mark);
    intptr_t Select(uint32_t message, intptr_t a, intptr_t b);
    void SelectRange(uint32_t from, uint32_t to);
    void Draw(bool picking);
    void Propagate(uint32_t message);

    bool propagateChange = true;
};
