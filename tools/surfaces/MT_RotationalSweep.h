// The rotational sweep: profiles turned along exactly one rail about the direction axis.
#pragma once

#include "tools/surfaces/MT_RailSweep.h"

class MT_RotationalSweep final : public MT_RailSweep {
public:
    static constexpr uint32_t kToolId = 218;
    enum Param {
        PROFILE_LIST, RAIL, ROTATION_TYPE, DIRECTION_CHOICE, DIRECTION_POINT1, DIRECTION_POINT2, BLEND,
        SURFACE_INTERPOLATION, STEPS, TOLERANCE, USAGE, PARAM_COUNT
    };

    MT_RotationalSweep();

    int ParamIndex(int logical) const override;
    kglMTParameter* GetParams() override { return params; }
    int32_t ParamCount() const override { return PARAM_COUNT; }
    const char16_t* GetNameText() const override;
    uintptr_t GetIcon() const override;
    MT_RailSweep* Clone() const override;
    uint32_t GetToolId() const override { return kToolId; }
    // The rail parameter's node, when it holds one, is the whole rail list.
    void PrepareInputs() override;
    void PrepareAttach() override { PrepareInputs(); }
    void ClearRailParam() override { params[RAIL].value = nullptr; }
    int Sweep(kglLKLD_NurbsSurfDesc* surface, kglNURBS* profileCurves, uint32_t profileCount, kglNURBS* railCurves,
              uint32_t railCount) override;

    kglMTParameter params[PARAM_COUNT];
};
