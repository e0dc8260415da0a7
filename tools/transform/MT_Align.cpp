// The global-axes alignment tool: its identity, parameters, attach, and the parameter changes
// that enable the box choices, refuse unusable ranges and press apply.
#include "tools/transform/MT_Align.h"

#include <cmath>

#include "scene/history/kglModelingServer.h"
#include "scene/kglLeaf.h"
#include "scene/kglNode.h"
#include "scene/kglTextTable.h"
#include "tools/transform/kglTransformDrag.h"
#include "tools/transform/kglTransformNodes.h"
#include "tools/transform/kglTransformTool.h"

namespace {


}  // namespace

MT_Align::MT_Align()
{
    kglLoadTextIds(axesTexts, {17038, 17039, 17040, 17041, 17042, 17043, 17044});
    kglLoadTextIds(referenceTexts, {16863, 16864, 16865});
    kglLoadTextIds(boxTexts, {17095, 17096});
    kglLoadTextIds(cornerTexts, {16866, 16867});
    kglSetButtonParam(params[APPLY], 17108);
    // Seven coordinate options, each with its own enable state.
    kglSetChoiceParam(params[AXES], 16868, axes, axesTexts, axesStates, 7);
    kglSetChoiceParam(params[REFERENCE], 16869, reference, referenceTexts, 3);
    kglSetChoiceParam(params[BOX_KIND], 17097, boxKind, boxTexts);
    kglSetChoiceParam(params[CORNER], 16870, corner, cornerTexts);
    kglSetPointParam(params[RANDOM_MOVE], 16871, 0, &randomMove);
    kglSetPointParam(params[RANDOM_TURN], 16872, 0, &randomTurn);
    kglSetPointParam(params[RANDOM_SCALE], 16873, 0, &randomScale);
    // The good ranges start as zero ranges, so a first unusable range falls back to no scatter.
    for (kglVector4& range : goodRandom)
        range = {0, 0, 0, 1};
}

intptr_t MT_Align::MessageProc(uint32_t message, intptr_t a, intptr_t b)
{
    MessageHook(this, message, a, b);
    switch (message) {
        case MT_MSG_NAME: return kglMsgArg(kglLoadString(16874));
        case MT_MSG_ATTACH: return Attach(reinterpret_cast<kglModelingServer*>(a));
        case MT_MSG_INPUT_DELETED:
            // The caches run parallel to the objects: they fill again at the next apply.
            if (objects.RemoveEvery(reinterpret_cast<kglNode*>(a), 0))
                ClearCaches();
            return 0;
        case MT_MSG_PARAMETERS: return kglAnswerParameters(a, params, PARAM_COUNT);
        case MT_MSG_CHANGED: return Changed(int(a));
        case MT_MSG_CLONE: return kglMsgArg(static_cast<kglModelingTool*>(new MT_Align));
        case MT_MSG_TOOL_ID: return kToolId;
        case MT_MSG_ICON: return intptr_t(kglLoadToolBitmap("icoAlignToGlobalAxes"));
        default: return ObjectAlignProc(message, a, b);
    }
}

intptr_t MT_Align::Attach(kglModelingServer* attachServer)
{
    server = attachServer;
    if (!server)
        return 0;
    objects.Clear();
    ClearCaches();
    // This records the box kind at attach, so a later BOX_KIND change can tell whether the cached
    // boxes are still of the kind in use.
    ownBoxRemembered = OwnBox();
    if (!kglCollectHandPlacedLeaves(server, int32_t(kToolId), objects))
        return 0;
    // A leaf selected twice would be moved twice.
    objects.RemoveDuplicates();
    // Changed(-1) sets the enable states of the corner and box kind choices from the current
    // reference.
    Send(MT_MSG_CHANGED, -1);
    running = 1;
    return 1;
}

void MT_Align::EnableBoxChoices()
{
    const int32_t option = ReferenceOption();
    if (!server)
        return;
    // A corner is asked for only when comparing corners, and a box kind for either box reference
    // (corner or centre), not for the origin.
    kglEnableToolParam(*server, this, params[CORNER], CORNER, option == REFERENCE_CORNER);
    kglEnableToolParam(*server, this, params[BOX_KIND], BOX_KIND, option != REFERENCE_ORIGIN);
}

bool MT_Align::AcceptTyped(int index)
{
    kglVector4& range = index == RANDOM_MOVE ? randomMove : index == RANDOM_TURN ? randomTurn : randomScale;
    // The index must be one of the three random parameters. Its offset from RANDOM_MOVE picks the
    // matching good range, 0 to 2.
    kglVector4& good = goodRandom[index - RANDOM_MOVE];
    bool usable = kglIsFinitePoint(range);
    // A scale range of 1 or more could scale an object by 0, which no later edit undoes.
    if (index == RANDOM_SCALE)
        usable = usable && std::abs(range.x) < 1 && std::abs(range.y) < 1 && std::abs(range.z) < 1;
    if (usable) {
        good = range;
        return true;
    }
    // An unusable range is replaced by the last usable one, and the shown values are refreshed.
    range = good;
    if (server)
        server->RefreshParams(0, 0);
    return false;
}

intptr_t MT_Align::Changed(int index)
{
    switch (index) {
        case -1:
        // Index −1 is the change sent at attach.
        case REFERENCE: EnableBoxChoices(); return 1;
        case BOX_KIND: {
            // Boxes of the other kind are no reference any more, whichever point is compared now.
            const int32_t own = OwnBox();
            // The caches are cleared only when the kind really changes. Selecting the same kind
            // again keeps them.
            if (own != ownBoxRemembered)
                ClearCaches();
            ownBoxRemembered = own;
            return 1;
        }
        case APPLY: return Apply();
        case RANDOM_MOVE:
        case RANDOM_TURN:
        // A refused range answers 0.
        case RANDOM_SCALE: return AcceptTyped(index) ? 1 : 0;
        default: return 1;
    }
}

int32_t MT_Align::AxesOption() const
{
    const int32_t option = kglChoiceOption(axes, 7);
    // kglChoiceOption counts options from 1, with 0 for none. No selection reads as index 2, which
    // is z in the order y, x, z, yz, xz, xy, xyz.
    return option ? option - 1 : 2;
}

int32_t MT_Align::ReferenceOption() const
{
    const int32_t option = kglChoiceOption(reference, 3);
    // No selection reads as the box centre.
    return option ? option - 1 : REFERENCE_CENTRE;
}

bool MT_Align::OwnBox() const
{
    // Options count from 1, so tight is BOX_TIGHT + 1. Any other answer, including none, reads as
    // the object's own box.
    return kglChoiceOption(boxKind, 2) != BOX_TIGHT + 1;
}

bool MT_Align::MaximumCorner() const
{
    return kglChoiceOption(corner, 2) == 2;
}

void MT_Align::ClearCaches()
{
    // All three are cleared together, because FillCaches relies on them being parallel to objects.
    boxes.Clear();
    centres.Clear();
    globals.Clear();
}
