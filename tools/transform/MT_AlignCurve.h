// Placement along a curve: the selected objects put on a picked path curve, each at the path
// point nearest to it or one after another from the start, optionally turned with the path's
// moving frame and scattered at random. It changes the objects' placements in place.
#pragma once

#include <cstdint>

#include "core/kglFastMesh.h"
#include "core/kglMatrix44.h"
#include "core/kglVector.h"
#include "scene/history/kglMTParameter.h"
#include "tools/transform/kglObjectAlignTool.h"

class kglLeaf;
class kglModelingServer;
class kglNCurve;
class kglNode;
struct kglPath;

class MT_AlignCurve final : public kglObjectAlignTool {
public:
    static constexpr uint32_t kToolId = 143;
    enum { APPLY, PATH, REFERENCE, BOX, ORIENTATION, PLACEMENT, SPACING, SHIFT, TURN, SCATTER, PARAM_COUNT };
    enum Reference { ORIGIN, BOX_CENTRE };
    enum Orientation { KEEP, TANGENT_X, TANGENT_Z, TANGENT_Y };
    enum Placement { NEAREST, EVENLY, BY_SPACING };

    MT_AlignCurve();
    intptr_t MessageProc(uint32_t message, intptr_t a, intptr_t b) override;
    void Release() override { delete this; }

    // The curve replaced by a non-rational approximation of degree 3 within the tolerance,
    // option pieces per span of the input; 1 on success, else 0 with the curve emptied.
    static int ApproximateCurve(kglNCurve& curve, double tolerance, int option);

    kglMTParameter params[PARAM_COUNT];
    int32_t reference[2] = {0, 1};
    int32_t box[2] = {1, 0};
    int32_t orientation[4] = {0, 0, 0, 1};
    int32_t placement[3] = {0, 1, 0};
    double spacing = 1.0;
    kglVector4 shift{0, 0, 0, 1};
    kglVector4 turn{0, 0, 0, 1};  // degrees about X, Y and Z
    kglVector4 scatter{0, 0, 0, 1};

    kglFastMesh<kglVector4> centres;      // each object's box centre in its own coordinates
    kglFastMesh<kglMatrix44> placements;  // each object's global matrix when the caches filled

private:
    // Information icon with a beep.
    static constexpr int kMessageKind = int(0x80040000u);
    static constexpr uint32_t kNoPathText = 16897;

    ~MT_AlignCurve() = default;
    intptr_t Attach(kglModelingServer* attachServer);
    intptr_t Changed(int index);
    // Answers 0 (with a message box) when the objects cannot be placed.
    intptr_t Apply();
    bool FillCaches();
    void ClearCaches() override;
    // The chosen option of a choice parameter.
    static int Chosen(const int32_t* flags, int count);
    kglMatrix44 Placed(kglPath& path, double u, uint32_t index);
    // Typed values that are not numbers are refused: the parameter goes back to its default.
    bool RefuseNonNumbers();
    void Draw();

    // A deleted object leaves the lists, a deleted path the parameter.
    void InputDeleted(kglNode* node);
    kglLeaf* PathLeaf() const;

    kglModelingServer* server = nullptr;
};
