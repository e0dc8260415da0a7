// The apply of the global-axes alignment: the measured placements and boxes, the differences to
// the first object along the chosen axes, and the random scatter.
#include "tools/transform/MT_Align.h"

#include "scene/history/kglHistory.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglNode.h"
#include "tools/transform/kglLeafTightBox.h"
#include "tools/transform/kglRandomPlacement.h"
#include "tools/transform/kglTransformDrag.h"
#include "tools/transform/kglTransformTool.h"

namespace {

// The axes of each option of the coordinates choice: bit 0 x, bit 1 y, bit 2 z.
constexpr int kAxisMasks[7] = {2, 1, 4, 6, 5, 3, 7};

kglBBox WorldBox(kglNode* node, const kglMatrix44& global, bool ownBox)
{
    kglBBox box, transformed;
    auto* leaf = static_cast<kglLeaf*>(node);
    if (ownBox)
        leaf->SendKernel(LK_MSG_BOUNDING_BOX, &box, &global);
    else
        kglGetLeafTightBox(&box, &transformed, leaf, &global);
    return ownBox ? box : transformed;
}

}  // namespace

bool MT_Align::FillCaches()
{
    const bool needBoxes = ReferenceOption() != REFERENCE_ORIGIN;
    if (globals.GetCount() && (!needBoxes || boxes.GetCount()))
        return true;
    // Measured as a whole, so every cache holds one entry per object in object order.
    ClearCaches();
    const bool ownBox = OwnBox();
    ownBoxRemembered = ownBox;
    for (kglNode* node : objects) {
        kglMatrix44 global;
        node->GetGlobalMatrix(&global, 1);
        bool stored = globals.Append(global);
        if (needBoxes) {
            const kglBBox box = WorldBox(node, global, ownBox);
            stored = stored && boxes.Append(box) && centres.Append(box.GetCenter());
        }
        if (!stored) {
            ClearCaches();
            return false;
        }
    }
    return true;
}

kglVector4 MT_Align::ReferenceValue(uint32_t i) const
{
    switch (ReferenceOption()) {
        case REFERENCE_CORNER: return MaximumCorner() ? boxes[i].vMax : boxes[i].vMin;
        case REFERENCE_CENTRE: return centres[i];
        default: return globals[i].GetTranslation();
    }
}

void MT_Align::MoveBy(uint32_t i, const kglVector4& difference)
{
    kglNode* node = objects[i];
    kglMatrix44 global, inverse;
    node->GetGlobalMatrix(&global, 1);
    // The world difference carried into the node's own placement, so that objects inside a
    // turned or scaled group move along the world axes too.
    if (global.Invert(inverse)) {
        kglMatrix44 shift;
        shift.Translate(difference);
        node->matrix.PreMultiply(kglInNodeSpace(shift, global, inverse));
    } else {
        node->matrix.m[12] += difference.x;
        node->matrix.m[13] += difference.y;
        node->matrix.m[14] += difference.z;
    }
    for (int k = 0; k < 3; k++)
        globals[i].m[12 + k] += difference.GetAt(k);
    if (i < boxes.GetCount()) {
        boxes[i].Offset(difference);
        centres[i] = centres[i] + difference;
    }
}

intptr_t MT_Align::Apply()
{
    for (int index : {int(RANDOM_MOVE), int(RANDOM_TURN), int(RANDOM_SCALE)})
        if (!AcceptTyped(index))
            return 0;
    if (objects.GetCount() < 2)
        return 1;
    if (!FillCaches())
        return 0;
    const int mask = kAxisMasks[AxesOption()];
    const kglVector4 target = ReferenceValue(0);
    for (uint32_t i = 1; i < objects.GetCount(); i++) {
        const kglVector4 value = ReferenceValue(i);
        kglVector4 difference{0, 0, 0, 1};
        for (int k = 0; k < 3; k++)
            if (mask & (1 << k))
                (&difference.x)[k] = target.GetAt(k) - value.GetAt(k);
        MoveBy(i, difference);
        kglAddRandomPlacement(objects[i]->matrix, randomMove, randomTurn, randomScale, random);
        // What the history built from a moved leaf follows it.
        kglPropagateUpdate(objects[i], MT_MSG_CHANGED);
    }
    if (kglRandomRangesUsed(randomMove, randomTurn, randomScale))
        ClearCaches();
    return 1;
}
