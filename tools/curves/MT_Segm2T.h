// The segment tangent to two curves: the straight line that touches two picked curves near the
// picks (both may lie on one curve), with on request the two curves cut at the touching points
// into the same result, so that curve, segment and curve run on as one path. It stays in the
// history on both curve leaves.
#pragma once

#include "core/kglVector.h"
#include "tools/curves/kglTwoCurveTool.h"

struct kglNearestChain;

class MT_Segm2T final : public kglTwoCurveTool {
public:
    static constexpr uint32_t kToolId = 182;
    enum Param { FIRST, P_PICK, SECOND, Q_PICK, TRIM, SIDES, PARAM_COUNT };

    MT_Segm2T();

    kglMTParameter params[PARAM_COUNT];
    int32_t trim = 0;

protected:
    kglRebuild Rebuild(int index) override;
    kglCurveTool* Clone() const override { return new MT_Segm2T; }
    bool HandlePosition(int param, int item, kglVector4& position) const override;
    intptr_t Answer(uint32_t message, intptr_t a, intptr_t b) override;

private:
    ~MT_Segm2T() override = default;

    // The segment that touches both chains with its touching places nearest the picks along
    // them, appended to the result (none when no line touches both); Refused when the kit
    // fails.
    kglRebuild BuildSegment(const kglNearestChain& a, const kglNearestChain& b);
};

// A pick on a curve: the point, the first and the second derivative there.
struct kglTangentLinePick {
    kglVector4 point, tangent, bend;
};

// The direction across the plane in which the lines touching both picks are sought: the
// tangents' cross product made unit; for parallel tangents the plane of one tangent and the
// chord between the picks, or, when the chord runs along the tangent, the plane in which a
// curve bends there. False when the picks give no plane.
bool kglTangentLinePlane(const kglTangentLinePick& first, const kglTangentLinePick& second, kglVector4& normal);
