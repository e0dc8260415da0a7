// The planar surface tool: an axis-aligned rectangle in the plane z = 0 of its leaf's frame,
// given by a first corner, a width and a height, edited through its four corners and the
// middles of its edges, and covered by an even grid of control points of chosen counts and
// orders.
#pragma once

#include "tools/surfaces/kglSurfaceTool.h"

class MT_SurfPlane final : public kglSurfaceTool {
public:
    static constexpr uint32_t kToolId = 29;
    enum Param { WIDTH, HEIGHT, C0, C1, C2, C3, H02, H13, H01, H23, COUNT_U, COUNT_V, ORDER_U, ORDER_V, PARAM_COUNT };

    MT_SurfPlane();

    kglMTParameter params[PARAM_COUNT];
    double width = 1.0;
    double height = 1.0;
    // C0, C1 across the height, C2 across the width, C3 opposite C0, then the edge handles of
    // C0-C2, C1-C3, C0-C1 and C2-C3: the values of the parameters C0 to H23 in that order.
    kglVector4 points[8] = {{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1},
                            {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}};
    int32_t counts[2] = {2, 2};
    int32_t orders[2] = {2, 2};

private:
    kglRebuild Rebuild(int index) override;
    kglCurveTool* Clone() const override { return new MT_SurfPlane; }
    bool HandlePosition(int param, int, kglVector4& position) const override;
    void DrawHandles(kglLorix& d, kglWorld& world) override;
    intptr_t Answer(uint32_t message, intptr_t a, intptr_t b) override;

    // Keeps the rectangle axis-aligned after the parameter at index changed.
    void MoveCorners(int index);
    kglRebuild BuildNet();
};
