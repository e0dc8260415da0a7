// The rectangle tools: a rectangle in any plane from a corner, a second corner fixing the first
// side and a third point fixing the second side's length (MT_Rect3p), and a rectangle between
// two opposite corners in the leaf's own plane with its edges as drag handles (MT_RectDiag).
// Both write one closed curve of order 2 whose first point is repeated at its end.
#pragma once

#include "tools/curves/kglCurveTool.h"

class MT_Rect3p final : public kglCurveTool {
public:
    static constexpr uint32_t kToolId = 22;
    enum Param { A, B, C, SIDE1, SIDE2, PARAM_COUNT };

    MT_Rect3p();

    kglMTParameter params[PARAM_COUNT];
    kglVector4 corners[3] = {{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}};
    double side1 = 0.0;
    double side2 = 0.0;
    // The directions of the sides AB and BC, kept with the tool so that later changes keep the
    // rectangle's orientation. Saved with the tool.
    kglVector4 u{0, 0, 0, 1};
    kglVector4 v{0, 0, 0, 1};

private:
    kglRebuild Rebuild(int index) override;
    kglCurveTool* Clone() const override { return new MT_Rect3p; }
    bool HandlePosition(int param, int, kglVector4& position) const override;
    void AddSnapPoints(kglFastMesh<kglVector4>& list) const override;
    void DrawHandles(kglLorix& d, kglWorld& world) override;
    intptr_t Answer(uint32_t message, intptr_t a, intptr_t b) override;

    // A point picked while the page's input loop asks for it; false for the other parameters.
    bool TakeInput(int index);
    // The first side from A and B, the second side's direction kept perpendicular to it.
    void FromFirstSide();
    // The second side's length from C, its direction kept up to its sign.
    void FromThirdPoint();
    void SettleDirections();
};

class MT_RectDiag final : public kglCurveTool {
public:
    static constexpr uint32_t kToolId = 171;
    enum Param { P, Q, WIDTH, HEIGHT, EDGE_P_Y, EDGE_Q_Y, EDGE_P_X, EDGE_Q_X, PARAM_COUNT };

    MT_RectDiag();

    kglMTParameter params[PARAM_COUNT];
    kglVector4 corners[2] = {{0, 0, 0, 1}, {1, 1, 0, 1}};
    double width = 0.0;
    double height = 0.0;
    kglVector4 edges[4] = {{0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}};

private:
    kglRebuild Rebuild(int index) override;
    kglCurveTool* Clone() const override { return new MT_RectDiag; }
    bool HandlePosition(int param, int, kglVector4& position) const override;
    void AddSnapPoints(kglFastMesh<kglVector4>& list) const override;
    void DrawHandles(kglLorix& d, kglWorld& world) override;
    intptr_t Answer(uint32_t message, intptr_t a, intptr_t b) override;
};
