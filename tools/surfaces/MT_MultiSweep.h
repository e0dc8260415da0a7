// The multi-rail sweep: profiles along one, two or more rails, or skinned through without a
// rail, with the second rail's own rotation type and usage.
#pragma once

#include "tools/surfaces/MT_RailSweep.h"

class MT_MultiSweep final : public MT_RailSweep {
public:
    static constexpr uint32_t kToolId = 217;
    // The table's records by index.
    enum Param {
        PROFILE_LIST, RAIL_LIST, SCALING, ROTATION1, ROTATION2, DIRECTION_CHOICE, DIRECTION_POINT1, DIRECTION_POINT2,
        BLEND, SURFACE_INTERPOLATION, STEPS, TOLERANCE, USAGE1, USAGE2, PARAM_COUNT
    };

    MT_MultiSweep();

    int ParamIndex(int logical) const override;
    kglMTParameter* GetParams() override { return params; }
    int32_t ParamCount() const override { return PARAM_COUNT; }
    const char16_t* GetNameText() const override;
    uintptr_t GetIcon() const override;
    MT_RailSweep* Clone() const override;
    uint32_t GetToolId() const override { return kToolId; }
    void PrepareInputs() override { uniformScaling = scalingItem; }
    int InsertRailItem(int index) override;
    int RemoveRailItem(int index) override;
    int UsesFixedDirection() const override;
    void UpdateParamStates(uint32_t railCount) override;
    int Sweep(kglLKLD_NurbsSurfDesc* surface, kglNURBS* profileCurves, uint32_t profileCount, kglNURBS* railCurves,
              uint32_t railCount) override;
    void GetRailOptions(RailOptions& options) const override;

    kglMTParameter params[PARAM_COUNT];
    int32_t scalingItem = 1;
    int32_t rotationType2[3] = {0, 1, 0};
    int32_t railUsage2[3] = {0, 1, 0};

private:
    const char16_t* scalingText[1];
    int32_t scalingState[1] = {1};
};
