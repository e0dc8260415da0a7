// The segment on a curve: a straight segment from a base point of a picked curve, laid in the
// curve's frame there (along the tangent, turned by two angles, pushed off along the normal),
// optionally symmetric about its start, with a connector back to the curve, and optionally
// cutting the curve at the base point so that its kept part joins the result.
#pragma once

#include "core/kglVector.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "tools/curves/kglCurveInputs.h"
#include "tools/curves/kglCurveTool.h"

class kglNCurve;

// The curve becomes the numerics library's approximation of itself within the tolerance, of
// degree 3 with option segments per span of the input; 1 on success. A curve that cannot be
// copied is left as it was (0); a failed approximation leaves it empty (0).
int kglApproxNCurveOnce(kglNCurve& curve, double tolerance, int option);

class MT_SegmentOnCurve final : public kglCurveTool {
public:
    static constexpr uint32_t kToolId = 168;
    enum Param { CURVE, T, BASE, END, LENGTH, GRIP, ANGLE1, ANGLE2, OFFSET, START, OPTIONS, CUT, PARAM_COUNT };
    enum Option { SYMMETRIC, CONNECTOR };
    enum Cut { KEEP_CURVE, BEFORE_BASE, AFTER_BASE };

    MT_SegmentOnCurve();

    kglMTParameter params[PARAM_COUNT];
    kglVector4 p{0, 0, 0, 1}, e{0, 0, 0, 1}, h{0, 0, 0, 1};
    // The frame at P: unit normal, reference normal, tangent and binormal; the segment's
    // direction; its start.
    kglVector4 n, r, tangent, k, d{0, 0, 0, 1}, s{0, 0, 0, 1};
    double a1 = 0, a2 = 0, length = 0, t = 0, offset = 0;
    // Whether the natural normal is turned to stay on the side of the first one: the only
    // data saved beside the parameters.
    double sign = 1.0;
    int32_t chosenIndex = 0;
    int32_t referencePending = 1;
    int32_t firstEndMove = 1;
    int32_t cut[3] = {1, 0, 0};
    int32_t options[2] = {};
    // The curve leaf the tool depends on.
    kglCurveInputs inputs{*this, params, {CURVE}};

protected:
    kglRebuild Rebuild(int index) override;
    kglCurveTool* Clone() const override { return new MT_SegmentOnCurve; }
    bool HandlePosition(int param, int item, kglVector4& position) const override;
    void AddSnapPoints(kglFastMesh<kglVector4>& list) const override;
    void DrawFeedback(kglLorix& d, kglWorld& world) override;
    void DrawHandles(kglLorix& d, kglWorld& world) override;
    intptr_t Answer(uint32_t message, intptr_t a, intptr_t b) override;

private:
    ~MT_SegmentOnCurve() override = default;

    // Refills the working copy from the leaf and chooses the curve nearest P (or keeps the
    // chosen one when the input stayed); false when the leaf gives no curves.
    bool Choose(kglLeaf& curve, bool same, int index);
    // T, K and N at P from the first and second derivatives, N kept on the reference side.
    void FrameAt(const kglVector4& d1, const kglVector4& d2);
    // S, D and E from the offset, the angles (or the grip) and the length (or the end point).
    void Place(int index);
    void PlaceEndFirstTime();
    // The segment, the connector and the kept part of the curve with its chained curves.
    kglRebuild Write(kglLeaf& curve, kglNCurve& g);

    kglLKLD_NurbsCurve working;
    kglLKLD_NurbsCurveDesc* chosen = nullptr;
};
