// The curve fillet: the circular arc of a radius that touches two picked curves near the
// picks, with on request the two curves cut at the touching points into the same result, so
// that curve, arc and curve run on as one path. It stays in the history on both curve leaves.
#pragma once

#include <memory>

#include "core/kglVector.h"
#include "tools/curves/kglCurveTool.h"

class kglNCurve;
struct kglFilletFrame;
struct kglNearestChain;
class IwBSplineCurve;
class kglLorix;
class kglWorld;

class MT_FilletCurves final : public kglCurveTool {
public:
    static constexpr uint32_t kToolId = 167;
    enum Param { FIRST, P_PICK, SECOND, Q_PICK, RADIUS, OPTIONS, SIDES, SWEEP, ARC_FORM, COUNT, PARAM_COUNT };
    enum Option { EXACT, COMPLEMENT, TRIM };

    MT_FilletCurves();

    kglMTParameter params[PARAM_COUNT];
    kglVector4 p{0, 0, 0, 1}, q{0, 0, 0, 1};
    double sweep = 0;
    double radius = 1.0;
    int32_t arcForm[2] = {0, 1};  // exact circle segment, or the approximation with count points
    int32_t count = 8;
    int32_t options[3] = {};
    int32_t sides[2] = {};  // turn the kept part of the first, the second curve
    // The two curve leaves the tool reads (its input array), in the order of parameters 0 and 2.
    kglNode* slots[2] = {};

protected:
    kglRebuild Rebuild(int index) override;
    kglCurveTool* Clone() const override { return new MT_FilletCurves; }
    bool HandlePosition(int param, int item, kglVector4& position) const override;
    void DrawHandles(kglLorix& d, kglWorld& world) override;
    intptr_t Answer(uint32_t message, intptr_t a, intptr_t b) override;

private:
    ~MT_FilletCurves() override = default;

    // Takes parameter index's leaf into input slot `slot`, moving the tool between the leaves'
    // users; the tool's own result is refused.
    void TakeInput(int slot, int index);
    kglLeaf* CurveLeaf(int slot) const;
    void SetConsumed(bool on);
    void EnableSides();
    // Empties the result; failed tells the frame not to pass the change on.
    kglRebuild Empty(bool failed);
    // Appends the curve to the result leaf; false when the leaf cannot take it.
    bool Append(kglNCurve& curve);
    bool AppendKit(const IwBSplineCurve& curve);
    // The arc of the chosen fillet (or the straight segment between collinear picks), running
    // from the first chain to the second, with its touching places; null when none is built.
    std::unique_ptr<IwBSplineCurve> BuildArc(const kglNearestChain& a, const kglNearestChain& b,
                                             const kglFilletFrame& frame, int index, bool closedA, bool closedB);
    // One chain's part on the kept side of its touching place, then its leaf's other chains.
    bool AppendKept(const kglNearestChain& chain, int piece, double param, bool before);
    bool Trim(const kglNearestChain& a, const kglNearestChain& b, const IwBSplineCurve& arc);

    // Where the built arc touches each chain.
    int touchPiece[2] = {};
    double touchParam[2] = {};
};
