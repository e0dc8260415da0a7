// The rotational sweep's table and its single rail.
#include "tools/surfaces/MT_RotationalSweep.h"

#include <new>

#include "scene/kglTextTable.h"

MT_RotationalSweep::MT_RotationalSweep()
{
    // InitParameters fills the shared records through ParamIndex, which maps each logical number
    // to itself here, so the Param enum must stay in the Logical enum's order.
    InitParameters(params);
    kglSetObjectParam(params[RAIL], 17721, MTP_FLAG_INPUT, kglRailSweepCurveKinds);
    params[RAIL].prompt = kglLoadString(17722);
    kglSetChoiceParam(params[ROTATION_TYPE], 17723, rotationType, rotationTexts, enabled, 3);
    kglSetChoiceParam(params[USAGE], 17724, railUsage, usageTexts, enabled, 3);
    // The usage choice is set up but kept off the page.
    params[USAGE].flags = MTP_FLAG_HIDDEN;
    uniformScaling = 0;
    rotationalSweep = 1;
}

int MT_RotationalSweep::ParamIndex(int logical) const
{
    if (logical == -1)
        return -1;
    // Logical numbers map to themselves: 3 gives index 3, while 11 or -5 gives -1000.
    return logical >= 0 && logical < LOGICAL_COUNT ? logical : -1000;
}

const char16_t* MT_RotationalSweep::GetNameText() const
{
    return kglLoadString(17725);
}

uintptr_t MT_RotationalSweep::GetIcon() const
{
    return kglLoadToolBitmap("icoRotationalSweep");
}

MT_RailSweep* MT_RotationalSweep::Clone() const
{
    // With nothrow, a failed allocation yields null rather than throwing.
    return new (std::nothrow) MT_RotationalSweep;
}

void MT_RotationalSweep::PrepareInputs()
{
    // An empty rail parameter leaves the rail list as it was.
    if (auto* rail = static_cast<kglNode*>(params[RAIL].value)) {
        rails.Clear();
        rails.Append(rail);
    }
}

int MT_RotationalSweep::Sweep(kglLKLD_NurbsSurfDesc* surface, kglNURBS* profileCurves, uint32_t profileCount,
                              kglNURBS* railCurves, uint32_t railCount)
{
    // Any rail count but one gives 0 before the shared sweep runs.
    if (railCount != 1)
        return 0;
    return BuildRailSweep(surface, profileCurves, profileCount, railCurves, railCount);
}
