// The surface of rotation: every usable curve of one picked curve leaf turned about an axis from
// a start to an end angle, one surface each, in a leaf placed like the curve leaf so that the
// axis and the angle handles live in the curve's own coordinates.
#pragma once

#include "tools/surfaces/kglSurfaceTool.h"

class kglLKLD_NurbsSurfDesc;
class kglNURBS;
class kglNode;

class MT_SurfRev final : public kglSurfaceTool {
public:
    static constexpr uint32_t kToolId = 16;
    enum Param { START, END, CURVE, START_HANDLE, END_HANDLE, AXIS_START, AXIS_END, AXIS_CHOICE, REPRESENTATION,
                 SEGMENTS, PARAM_COUNT };
    static constexpr int kAxisChoices = 5;

    MT_SurfRev();
    ~MT_SurfRev() override;

    kglMTParameter params[PARAM_COUNT];
    // The curve leaf the tool follows, as the history knows it.
    kglNode* input = nullptr;
    double start, end;  // degrees
    kglVector4 axisStart{0, 0, 0, 1}, axisEnd{0, 0, 1, 1};
    // The axis direction the axis choice and the manipulator last gave.
    kglVector4 direction{0, 0, 1, 1};
    // x, y, z, the view frame's second and first vector.
    int32_t axisChoice[kAxisChoices] = {0, 0, 0, 1, 0};
    const char16_t* axisTexts[kAxisChoices];
    int32_t axisStates[kAxisChoices] = {1, 1, 1, 1, 1};
    int32_t representation[2];
    int32_t segments = 8;

    // The points (cos a, sin a, 0) of the two angles, shared by every instance.
    static kglVector4 startHandle, endHandle;
    // The angles the last recompute used, which new instances start with.
    static double rememberedStart, rememberedEnd;

private:
    kglRebuild Rebuild(int index) override;
    kglCurveTool* Clone() const override { return new MT_SurfRev; }
    bool HandlePosition(int param, int, kglVector4& position) const override;
    void DrawFeedback(kglLorix& d, kglWorld& world) override;
    void DrawHandles(kglLorix& d, kglWorld& world) override;
    intptr_t Answer(uint32_t message, intptr_t a, intptr_t b) override;

    kglLeaf* Curve() const;
    // Follows a newly picked curve: the axis stays where it was in the world, or starts on the
    // curve's first control point at the first pick.
    void FollowCurve(int index);
    // The angles from a dragged handle, or the handles from the angles; false when the end
    // handle was dragged (the axis is then left alone).
    bool FollowHandles(int index);
    void ApplyAxisChoice();
    // One surface per valid, finite, non-degenerate curve of the leaf.
    void SpinCurves(kglLeaf& curve);
    bool SpinOne(kglLKLD_NurbsSurfDesc& surface, const kglNURBS& profile, bool fullTurn, bool periodic);
    intptr_t CopyMatrix(int param);
};
