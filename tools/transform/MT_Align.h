// Alignment to global axes: on each press of apply, the selected leaves after the first are
// moved along the chosen world axes so that their origin, a box corner or their box centre
// matches the first leaf's; random ranges add a repeatable scatter of translation, rotation and
// scale to each moved leaf.
#pragma once

#include "core/kglBBox.h"
#include "core/kglFastMesh.h"
#include "scene/history/kglMTParameter.h"
#include "tools/transform/kglObjectAlignTool.h"

class kglModelingServer;
class kglNode;

class MT_Align final : public kglObjectAlignTool {
public:
    static constexpr uint32_t kToolId = 142;
    enum Param { APPLY, AXES, REFERENCE, BOX_KIND, CORNER, RANDOM_MOVE, RANDOM_TURN, RANDOM_SCALE, PARAM_COUNT };
    enum Reference { REFERENCE_ORIGIN, REFERENCE_CORNER, REFERENCE_CENTRE };
    enum BoxKind { BOX_OWN, BOX_TIGHT };

    MT_Align();
    intptr_t MessageProc(uint32_t message, intptr_t a, intptr_t b) override;
    void Release() override { delete this; }

    kglMTParameter params[PARAM_COUNT];
    int32_t axes[7] = {0, 0, 1, 0, 0, 0, 0};  // y, x, z, yz, xz, xy, xyz
    int32_t reference[3] = {0, 0, 1};
    int32_t boxKind[2] = {1, 0};
    int32_t corner[2] = {1, 0};  // minimum, maximum
    kglVector4 randomMove{0, 0, 0, 1};
    kglVector4 randomTurn{0, 0, 0, 1};  // degrees about X, Y and Z
    kglVector4 randomScale{0, 0, 0, 1};

    // Measured at the first apply and kept in step with the moves while no random range is set.
    kglFastMesh<kglBBox> boxes;
    kglFastMesh<kglVector4> centres;
    kglFastMesh<kglMatrix44> globals;

private:
    ~MT_Align() = default;
    intptr_t Attach(kglModelingServer* attachServer);
    intptr_t Changed(int index);
    void EnableBoxChoices();
    bool AcceptTyped(int index);
    void ClearCaches() override;

    intptr_t Apply();
    bool FillCaches();
    // The compared point of the object at index i, world coordinates.
    kglVector4 ReferenceValue(uint32_t i) const;
    void MoveBy(uint32_t i, const kglVector4& difference);
    // The selected options counted from 0; a choice with none selected reads as its default.
    int32_t AxesOption() const;
    int32_t ReferenceOption() const;
    bool OwnBox() const;
    bool MaximumCorner() const;

    kglModelingServer* server = nullptr;
    int32_t ownBoxRemembered = 1;  // the box kind the caches were measured with: 1 own, 0 tight
    kglVector4 goodRandom[3];  // the last ranges typed that were usable
    const char16_t* axesTexts[7];
    const char16_t* referenceTexts[3];
    const char16_t* boxTexts[2];
    const char16_t* cornerTexts[2];
    int32_t axesStates[7] = {1, 1, 1, 1, 1, 1, 1};
};
