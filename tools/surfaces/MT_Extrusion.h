// The extrusion of a curve object along a straight vector: the vector follows the plane of the
// curve unless freed, is edited through two handles, and the surface may get caps at its ends or
// be swept with a draft angle instead.
#pragma once

#include "tools/surfaces/kglSurfaceTool.h"

class kglLKLD_NurbsCurve;
class kglLKLD_NurbsCurveDesc;

class MT_Extrusion final : public kglSurfaceTool {
public:
    static constexpr uint32_t kToolId = 2;
    enum Param { CURVE, BASE, TIP, COUNT, ORDER, LENGTH, DIRECTION, START_CAP, START_CAP_DISTANCE, END_CAP,
                 END_CAP_DISTANCE, OPTIONS, DRAFT, BUTTON, PARAM_COUNT };
    enum Option { FREE_DIRECTION, WITH_DRAFT };

    MT_Extrusion();

    kglMTParameter params[PARAM_COUNT];
    int32_t order = 2;
    kglVector4 base{0, 0, 0, 1}, tip{0, 0, 1, 1}, direction{0, 0, 1, 1};
    // The normal of the curve's plane as the last recompute found it.
    kglVector4 planeNormal{0, 0, 1, 1};
    int32_t count = 2;
    double length = 1.0;
    kglNode* input = nullptr;
    // No cap, a flat cap or a pointed dome at either end.
    int32_t startCap[3] = {1, 0, 0};
    const char16_t* capTexts[3];
    int32_t capStates[3] = {1, 1, 1};
    double startCapDistance = 0;
    int32_t endCap[3] = {1, 0, 0};
    double endCapDistance = 0;
    int32_t options[2] = {0, 0};
    const char16_t* optionTexts[2];
    int32_t optionStates[2] = {1, 1};
    double draft = 0;  // degrees
    int32_t planeFound = 0;

    // The free-direction choice the last placement left for new extrusions and unshifted drags.
    static int32_t freeDirectionDefault;

private:
    kglRebuild Rebuild(int index) override;
    kglCurveTool* Clone() const override { return new MT_Extrusion; }
    bool HandlePosition(int param, int, kglVector4& position) const override;
    void DrawFeedback(kglLorix& d, kglWorld& world) override;
    void DrawHandles(kglLorix& d, kglWorld& world) override;
    intptr_t Answer(uint32_t message, intptr_t a, intptr_t b) override;
    void LeafGiven() override { attachedFromFile = true; }

    kglLeaf* CurveInput() const;
    // Follows a newly picked curve; true when this recompute is the first for it.
    bool FollowInput(int index);
    // The plane's base, tip and normal when the direction is tied to the plane; false when the
    // plane was not looked at.
    bool FollowPlane(int index, bool first, kglVector4& planeBase, kglVector4& planeTip);
    void ShowParamStates();
    void MoveTip(int index, bool normalMode, bool shift);
    void BuildSurfaces(kglLKLD_NurbsCurve& curves);
    // One extruded strip of the points; false when its lists cannot be sized.
    bool AddStrip(const kglVector4* points, uint32_t pointCount, const double* knots, uint32_t knotCount,
                  int32_t orderU, int32_t flags);
    void AddCaps(kglLKLD_NurbsCurve& edges);

    bool attachedFromFile = false;
};
