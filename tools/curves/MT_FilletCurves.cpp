// The curve fillet's messages and rebuild: the input leaves and their users, the chains of
// both picks (divided when both lie on one leaf), the arc of the fillet geometry, and the
// kept parts of the chains written after it, with the inputs hidden while they are consumed.
#include "tools/curves/MT_FilletCurves.h"

#include <cmath>

#include "scene/kglLeafKernel.h"
#include "scene/kglLeaf.h"
#include "scene/kglMain.h"
#include "scene/kglTextTable.h"
#include "tools/curves/kglCurveChainPicks.h"
#include "tools/curves/kglFilletArc.h"

namespace {

const kglCurveToolClass kFilletClass = {
    MT_FilletCurves::kToolId, 17163, 9014, "icoFilletCurves", 19053, 70, 0, false, false, false, 0};
constexpr uint32_t kPointInput = 0x20C, kOutput = 0x2;
// The search tolerance of the exact item.
constexpr double kExactTolerance = 1e-6;
constexpr double kRadToDeg = 57.29577951308;

}  // namespace

MT_FilletCurves::MT_FilletCurves() : kglTwoCurveTool(kFilletClass, params, PARAM_COUNT)
{
    static const char16_t* optionTexts[3];
    optionTexts[0] = kglLoadString(17162);
    optionTexts[1] = kglLoadString(16397);
    optionTexts[2] = kglLoadString(16398);
    SetPickParams({17164, 17165, 17166}, {17167, 17168, 17169}, kPointInput);
    kglSetDoubleParam(params[RADIUS], 16407, 0, &radius, 0.1, 1.0);
    kglSetBounds(params[RADIUS], true, 0, false, 10.0);
    static int32_t allEnabled[3] = {1, 1, 1};
    kglSetFlagsParam(params[OPTIONS], 16411, options, optionTexts, allEnabled, 3);
    SetSidesParam(params[SIDES], 17170);
    kglSetDoubleParam(params[SWEEP], 16408, kOutput, &sweep, 1, 10);
    kglSetChoiceParam(params[ARC_FORM], 16409, arcForm, kglRepresentationTexts);
    kglSetIntParam(params[COUNT], 16410, &count, 3, 16);
}

intptr_t MT_FilletCurves::Answer(uint32_t message, intptr_t a, intptr_t b)
{
    static int32_t lengthParams[] = {1, 3, 4, -1};
    return message == MT_MSG_LENGTH_PARAMS ? kglMsgArg(lengthParams) : kglTwoCurveTool::Answer(message, a, b);
}

kglRebuild MT_FilletCurves::Empty(bool failed)
{
    resultLeaf->SendKernel(LK_MSG_RESET);
    resultLeaf->SendKernel(LK_MSG_INVALIDATE);
    return failed ? kglRebuild::Kept : kglRebuild::Rebuilt;
}

kglRebuild MT_FilletCurves::Rebuild(int index)
{
    kglNearestChain a, b;
    bool periodic[2] = {};
    switch (ReadPicks(index, a, b, periodic)) {
        case kglTwoPicks::Found: break;
        case kglTwoPicks::NoFirst:
        case kglTwoPicks::NoSecond: return Empty(false);
        case kglTwoPicks::NoData: return kglRebuild::Refused;
        case kglTwoPicks::Failed: return Empty(true);
    }
    resultLeaf->SendKernel(LK_MSG_RESET);
    if (slots[0] == slots[1])
        kglDivideChainBetweenPicks(a, b);
    if (a.chain.empty() || b.chain.empty())
        return kglRebuild::Kept;
    if (index == OPTIONS || index == -1)
        EnableSides(params[SIDES], SIDES, options[TRIM] != 0);
    kglFilletFrame frame;
    if (!kglFilletLocalFrame(a, b, frame))
        return Empty(true);
    std::unique_ptr<IwBSplineCurve> arc = BuildArc(a, b, frame, index, periodic[0], periodic[1]);
    if (!arc || !AppendKit(*arc) || (options[TRIM] && !Trim(a, b, *arc)))
        return Empty(true);
    resultLeaf->SendKernel(LK_MSG_INVALIDATE);
    return kglRebuild::Rebuilt;
}

std::unique_ptr<IwBSplineCurve> MT_FilletCurves::BuildArc(const kglNearestChain& a, const kglNearestChain& b,
                                                          const kglFilletFrame& frame, int index, bool closedA,
                                                          bool closedB)
{
    const bool exact = options[EXACT] != 0;
    const double tol = exact ? kExactTolerance : kglGetMain()->GetTolerance();
    const bool moved = !exact && (index == P_PICK || index == Q_PICK);
    if (moved && kglFilletRadiusFromPick(frame, index == P_PICK, radius))
        RefreshPage();
    touchPiece[0] = a.piece, touchParam[0] = a.param;
    touchPiece[1] = b.piece, touchParam[1] = b.param;
    kglVector4 centre, x, y;
    double g = 0;
    if (frame.parallel && (frame.chordAlongCurvature || frame.collinear)) {
        // Straight across: the half circle on the chord, or the chord itself on one line.
        radius = 0.5 * kglLength3(frame.p2 - frame.p1);
        RefreshPage();
        if (frame.collinear && !frame.chordAlongCurvature) {
            sweep = 180;
            IwBSplineCurve* line = nullptr;
            IwBSplineCurve::CreateLineSegment(iwContext(), 3, {frame.p1.x, frame.p1.y, frame.p1.z},
                                              {frame.p2.x, frame.p2.y, frame.p2.z}, nullptr, line);
            return std::unique_ptr<IwBSplineCurve>(line);
        }
        centre = 0.5 * (frame.p1 + frame.p2);
        x = frame.p1 - centre;
        y = kglVec3Cross(frame.normal, x);
        g = 180;
    } else {
        if (!std::isfinite(radius) || !(radius > 0))
            return nullptr;
        kglFilletSearch search{tol, exact, moved ? index : -1, closedA, closedB};
        kglFilletCandidate chosen;
        if (!kglFilletChoose(a, b, frame.normal, radius, search, chosen) || !kglFilletOnPickedSide(a, b, chosen, tol))
            return nullptr;
        touchPiece[0] = chosen.onA.piece, touchParam[0] = chosen.onA.param;
        touchPiece[1] = chosen.onB.piece, touchParam[1] = chosen.onB.param;
        centre = chosen.centre;
        x = chosen.onA.point - centre;
        const kglVector4 toSecond = chosen.onB.point - centre;
        radius = kglLength3(x);
        const kglVector4 n = kglVec3Cross(x, toSecond);
        double angle = 0;
        if (IwVector3d(n.x, n.y, n.z).CCWAngleBetween({x.x, x.y, x.z}, {toSecond.x, toSecond.y, toSecond.z}, angle) !=
            IW_SUCCESS)
            return nullptr;
        y = kglVec3Cross(n, x);
        g = angle * kRadToDeg;
    }
    x = kglUnitVector(x);
    y = kglUnitVector(y);
    const bool complement = options[COMPLEMENT] != 0;
    sweep = complement ? 360 - g : g;
    RefreshPage();
    CapCount(count);
    kglKitCurve arc = kglFilletArcCurve(centre, x, y, radius, complement ? g : 0, complement ? 360 : g,
                                        arcForm[0] != 0, count, tol);
    // The complement runs from the second touching point round to the first; turned, it
    // leaves the first chain as the arc itself does.
    if (arc && complement && arc->ReverseParameterization() != IW_SUCCESS)
        return nullptr;
    return arc;
}
