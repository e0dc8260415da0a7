// The extruded shell of a surface object: a copy of every input surface, a second copy moved
// along the extrusion vector (or mirrored across the plane half-way along it) and a wall along
// every free boundary edge, or with the draft option walls swept with a draft angle. The vector
// is edited through two handles in the input's own coordinates.
#pragma once

#include "tools/surfaces/kglSurfaceTool.h"

class IwBrep;
class kglLKLD_NurbsCurve;
class kglLKLD_NurbsSurf;
struct kglMatrix44;

class MT_ExtrusionSurf final : public kglSurfaceTool {
public:
    static constexpr uint32_t kToolId = 179;
    enum Param { INPUT, BASE, TIP, OPTIONS, DIRECTION, ROWS, WALL_ORDER, HEIGHT, DRAFT, PARAM_COUNT };
    enum Option { MIRROR_TOP, UPDATE_WHILE_DRAGGING, FREE_DIRECTION, WITH_DRAFT, OPTION_COUNT };

    MT_ExtrusionSurf();
    ~MT_ExtrusionSurf() override;

    kglMTParameter params[PARAM_COUNT];
    int32_t wallOrder = 2;
    const char16_t* optionTexts[OPTION_COUNT];
    int32_t optionStates[OPTION_COUNT] = {1, 1, 1, 1};
    int32_t options[OPTION_COUNT] = {0, 1, 0, 0};
    kglVector4 base{0, 0, 0, 1}, tip{0, 0, 0, 1};
    kglVector4 direction{0, 0, 1, 1}, automaticNormal{0, 0, 1, 1};
    int32_t rows = 2;
    double height = 1.0;
    double draft = 0;  // degrees
    kglNode* input = nullptr;

    // The free-direction choice the last placement left for new instances and unshifted drags.
    static int32_t freeDirectionDefault;

private:
    kglRebuild Rebuild(int index) override;
    kglCurveTool* Clone() const override { return new MT_ExtrusionSurf; }
    bool HandlePosition(int param, int, kglVector4& position) const override;
    void DrawFeedback(kglLorix& d, kglWorld& world) override;
    void DrawHandles(kglLorix& d, kglWorld& world) override;
    intptr_t Answer(uint32_t message, intptr_t a, intptr_t b) override;
    void LeafGiven() override { attachedFromFile = true; }

    kglLeaf* SurfaceInput() const;
    // Follows a newly picked input; true when it counts as new for the handles.
    bool FollowInput(int index);
    void FollowNormal(int index, bool isNew);
    void ShowDraftState();
    void MoveHandles(int index);
    // The result's matrix applied to the handle and mapped back after snapping to an axis.
    void SnapTipToAxis();
    void BuildShell(const kglLKLD_NurbsSurf& data);
    // The top's transformation: a move by the vector, or the mirror across the plane half-way
    // along it.
    kglMatrix44 TopTransform() const;
    // Each free boundary edge of the input's B-rep as a curve, in the kit's order.
    void CollectBorderCurves(kglLKLD_NurbsCurve& curves) const;
    bool AddWall(const kglLKLD_NurbsCurveDesc& edge, const kglMatrix44& top);

    IwBrep* brep = nullptr;
    bool attachedFromFile = false;
};
