// The multi-rail sweep's table, its list of rails and the second rail's options and states.
#include "tools/surfaces/MT_MultiSweep.h"

#include <algorithm>
#include <new>

#include "scene/history/kglModelingServer.h"
#include "scene/kglTextTable.h"

namespace {

// Maps each logical parameter of the shared rail sweep to this tool's record index, in the logical
// order; for example logical 0 gives PROFILE_LIST and logical 2 gives ROTATION1. SCALING,
// ROTATION2 and USAGE2 are in no slot, so ParamIndex never yields them.
constexpr int kMultiSweepTable[MT_RailSweep::LOGICAL_COUNT] = {
    MT_MultiSweep::PROFILE_LIST, MT_MultiSweep::RAIL_LIST, MT_MultiSweep::ROTATION1,
    MT_MultiSweep::DIRECTION_CHOICE, MT_MultiSweep::DIRECTION_POINT1, MT_MultiSweep::DIRECTION_POINT2,
    MT_MultiSweep::BLEND, MT_MultiSweep::SURFACE_INTERPOLATION, MT_MultiSweep::STEPS, MT_MultiSweep::TOLERANCE,
    MT_MultiSweep::USAGE1};

}  // namespace

MT_MultiSweep::MT_MultiSweep()
{
    // InitParameters resolves the shared records through ParamIndex, which here reads this tool's
    // table. The rail list is not one of those records, so it is bound to rails by hand below.
    InitParameters(params);
    kglMTParameter& railParam = params[RAIL_LIST];
    kglSetObjectParam(railParam, 17713, MTP_FLAG_INPUT, kglRailSweepCurveKinds);
    railParam.prompt = kglLoadString(17714);
    railParam.isArray = 1;
    railParam.value = &rails;
    scalingText[0] = kglLoadString(17712);
    // The scaling flag writes to scalingItem, and PrepareInputs copies that into uniformScaling at
    // the start of every recompute.
    kglSetFlagsParam(params[SCALING], 17715, &scalingItem, scalingText, scalingState, 1);
    kglSetChoiceParam(params[ROTATION1], 17716, rotationType, rotationTexts, enabled, 3);
    kglSetChoiceParam(params[ROTATION2], 17717, rotationType2, rotationTexts, enabled, 3);
    kglSetChoiceParam(params[USAGE1], 17718, railUsage, usageTexts, enabled, 3);
    kglSetChoiceParam(params[USAGE2], 17719, railUsage2, usageTexts, enabled, 3);
    // Both usage choices are hidden, but UpdateParamStates still switches their disabled flag.
    params[USAGE1].flags = params[USAGE2].flags = MTP_FLAG_HIDDEN;
    rotationalSweep = 0;
}

int MT_MultiSweep::ParamIndex(int logical) const
{
    if (logical == -1)
        return -1;
    // A logical of -1 passes through unchanged, and any other logical outside the table gives
    // -1000.
    return logical >= 0 && logical < LOGICAL_COUNT ? kMultiSweepTable[logical] : -1000;
}

const char16_t* MT_MultiSweep::GetNameText() const
{
    return kglLoadString(17720);
}

uintptr_t MT_MultiSweep::GetIcon() const
{
    return kglLoadToolBitmap("icoMultiSweep");
}

MT_RailSweep* MT_MultiSweep::Clone() const
{
    return new (std::nothrow) MT_MultiSweep;
}

int MT_MultiSweep::InsertRailItem(int index)
{
    if (index != RAIL_LIST)
        return 1;
    // A negative current index inserts at the front, and an index equal to the count appends. Any
    // index other than RAIL_LIST returns 1 with nothing inserted.
    const uint32_t at = uint32_t(std::max(0, params[RAIL_LIST].currentIndex));
    return at <= rails.GetCount() && rails.Insert(at, nullptr);
}

int MT_MultiSweep::RemoveRailItem(int index)
{
    const int at = params[RAIL_LIST].currentIndex;
    // A current index outside the list removes nothing, and the result is 1 either way.
    if (index == RAIL_LIST && rails.GetCount() > 0 && at >= 0 && uint32_t(at) < rails.GetCount())
        rails.Remove(uint32_t(at), 1);
    return 1;
}

int MT_MultiSweep::UsesFixedDirection() const
{
    // The third rotation choice on the second rail, which KitRotation turns into a fixed binormal,
    // also counts as a fixed direction.
    return kglChosen(rotationType2, 3) == 2 || MT_RailSweep::UsesFixedDirection();
}

void MT_MultiSweep::UpdateParamStates(uint32_t railCount)
{
    MT_RailSweep::UpdateParamStates(railCount);
    // With two or more rails, this overrides the base states: the second rail's records are
    // enabled, and the direction choices follow whichever rail is fixed. With one rail or none
    // they are off, and scaling is enabled only for exactly one rail.
    if (railCount > 1) {
        const bool fixed = UsesFixedDirection() != 0;
        const bool twoPoints = fixed && kglChosen(direction, 4) == 3;
        SetIndexState(ROTATION2, true);
        SetIndexState(USAGE2, true);
        SetIndexState(DIRECTION_CHOICE, fixed);
        SetIndexState(DIRECTION_POINT1, twoPoints);
        SetIndexState(DIRECTION_POINT2, twoPoints);
        return;
    }
    SetIndexState(ROTATION2, false);
    SetIndexState(USAGE2, false);
    SetIndexState(SCALING, railCount == 1);
}

int MT_MultiSweep::Sweep(kglLKLD_NurbsSurfDesc* surface, kglNURBS* profileCurves, uint32_t profileCount,
                         kglNURBS* railCurves, uint32_t railCount)
{
    // With no rail the profiles are skinned through one another.
    if (railCount == 0)
        return SkinSections(surface, profileCurves, profileCount);
    return BuildRailSweep(surface, profileCurves, profileCount, railCurves, railCount);
}

void MT_MultiSweep::GetRailOptions(RailOptions& options) const
{
    MT_RailSweep::GetRailOptions(options);
    // The second rail never morphs.
    options.rotation2 = KitRotation(kglChosen(rotationType2, 3));
    options.usage2 = kglChosen(railUsage2, 3);
    options.morph2 = 0;
}
