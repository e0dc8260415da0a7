// The curve fillet: the circular arc of a radius that touches two picked curves near the
// picks, with on request the two curves cut at the touching points into the same result, so
// that curve, arc and curve run on as one path. It stays in the history on both curve leaves.
#pragma once

#include <memory>

#include "core/kglVector.h"
#include "tools/curves/kglTwoCurveTool.h"

class kglNCurve;
struct kglFilletFrame;
struct kglNearestChain;
class IwBSplineCurve;
class kglLorix;
class kglWorld;

class MT_FilletCurves final : public kglTwoCurveTool {
public:
    static constexpr uint32_t kToolId = 167;
    enum Param { FIRST, P_PICK, SECOND, Q_PICK, RADIUS, OPTIONS, SIDES, SWEEP, ARC_FORM, COUNT, PARAM_COUNT };
    enum Option { EXACT, COMPLEMENT, TRIM };

    MT_FilletCurves();

    kglMTParameter params[PARAM_COUNT];
    double sweep = 0;
    double radius = 1.0;
    int32_t arcForm[2] = {0, 1};  // exact circle segment, or the approximation with count points
    int32_t count = 8;
    int32_t options[3] = {};

protected:
    kglRebuild Rebuild(int index) override;
    kglCurveTool* Clone() const override { return new MT_FilletCurves; }
    intptr_t Answer(uint32_t message, intptr_t a, intptr_t b) override;

private:
    ~MT_FilletCurves() override = default;

    // Empties the result; failed tells the frame not to pass the change on.
    kglRebuild Empty(bool failed);
    // The arc of the chosen fillet (or the straight segment between collinear picks), running
    // from the first chain to the second, with its touching places; null when none is built.
    std::unique_ptr<IwBSplineCurve> BuildArc(const kglNearestChain& a, const kglNearestChain& b,
                                             const kglFilletFrame& frame, int index, bool closedA, bool closedB);
};
