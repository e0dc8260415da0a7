// The path cast: the curves of one curve leaf cast onto the surfaces of one surface leaf along a
// coordinate axis, the view direction, the curves' plane normal (one way, the other or both) or
// the vector between two points, kept in a curve leaf placed like the surfaces. The tool is out
// of the menus; model files that use it bring it back.
#pragma once

#include "core/kglVector.h"
#include "scene/history/kglMTParameter.h"
#include "scene/history/kglModelingTool.h"

class kglLeaf;
class kglLKLD_NurbsCurve;
class kglLKLD_NurbsCurveDesc;
class kglLKLD_NurbsSurfDesc;
class kglModelingServer;
class kglNode;
class kglNURBS;
struct kglMatrix44;

class MT_SurfPathCast final : public kglMTAction {
public:
    static constexpr uint32_t kToolId = 36;
    enum Param { CURVES, SURFACES, DIRECTION, FROM, TO, PARAM_COUNT };
    // The x, y and z axes, the view direction, the curves' plane normal, that normal reversed,
    // and the normal both ways.
    enum Option { X_AXIS, Y_AXIS, Z_AXIS, VIEW, NORMAL, NORMAL_REVERSED, NORMAL_BOTH, OPTION_COUNT };

    MT_SurfPathCast();
    intptr_t MessageProc(uint32_t message, intptr_t a, intptr_t b) override;
    void Release() override { delete this; }

    kglMTParameter params[PARAM_COUNT];
    kglModelingServer* server = nullptr;
    kglLKLD_NurbsCurve* data = nullptr;
    // The curve leaf and the surface leaf, as the history knows them.
    kglNode* slots[2] = {};
    const char16_t* optionTexts[OPTION_COUNT];
    int32_t optionStates[OPTION_COUNT] = {1, 1, 1, 1, 1, 1, 1};
    int32_t options[OPTION_COUNT] = {0, 0, 0, 0, 0, 0, 1};
    // The direction runs from the first point to the second, in the result's coordinates.
    kglVector4 from{0, 0, 0, 1}, to{0, 0, 0, 1};

private:
    ~MT_SurfPathCast();

    intptr_t Attach(kglModelingServer* attachServer, kglLeaf* given);
    intptr_t Recompute(int index);
    kglLeaf* Input(int param, int32_t kind) const;
    // The direction of the option chosen, in the result's coordinates; m carries the curves'
    // points there.
    kglVector4 Direction(int index, kglLeaf& curves, const kglMatrix44& m);
    // False when the surface's net is collapsed (the tool stops).
    bool CastOnto(kglLeaf& surfaces, uint32_t s, kglLeaf& curves, const kglMatrix44& m, const kglVector4& d);
    // The curve cast along d, and along -d when the option casts both ways.
    void Cast(kglLKLD_NurbsSurfDesc& desc, kglNURBS& surface, kglNURBS& curve, const kglVector4& d);
    // A polyline segment by segment; another curve whole, after a warning when it has more
    // coincident control points than its order allows.
    void CastCurve(kglLKLD_NurbsSurfDesc& desc, kglNURBS& surface, kglNURBS& curve, bool periodic,
                   const kglVector4& d);
    void InputDeleted(kglNode* node);
    void Draw();
};
