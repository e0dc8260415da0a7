// The tangent segment's messages and rebuild: the picks slide onto their chains (and only
// that while a handle is dragged), the plane of the tangent lines, the kit's lines touching
// every pair of pieces with the one nearest the picks along the chains kept, and the cut
// chains written after it.
#include "tools/curves/MT_Segm2T.h"

#include <memory>

#include "kits/gs/IwCurve.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglMain.h"
#include "scene/kglTextTable.h"
#include "scene/history/kglModelingServer.h"
#include "tools/curves/kglCurveChainPicks.h"

namespace {

const kglCurveToolClass kSegm2TClass = {
    MT_Segm2T::kToolId, 17421, 9008, "icoSegm2T", 19050, 23, 0, false, false, false, 0};
constexpr uint32_t kSegm2TPickInput = 0x0C;
// Below this squared length a tangent or a normal counts as zero: one unit in the last place
// under 1e-14.
constexpr double kNoLength2 = 9.999999999999998e-15;

bool EvaluatePick(const kglNearestChain& chain, kglTangentLinePick& out)
{
    IwTA<IwVector3d> d;
    if (chain.chain[size_t(chain.piece)]->Evaluate(chain.param, 2, d) != IW_SUCCESS)
        return false;
    out = {{d[0].x, d[0].y, d[0].z, 1}, {d[1].x, d[1].y, d[1].z, 1}, {d[2].x, d[2].y, d[2].z, 1}};
    return true;
}

}  // namespace

bool kglTangentLinePlane(const kglTangentLinePick& first, const kglTangentLinePick& second, kglVector4& normal)
{
    normal = kglVec3Cross(first.tangent, second.tangent);
    if (kglVec3LengthSq(normal) > kNoLength2) {
        normal = kglUnitVector(normal);
        return true;
    }
    if (kglVec3LengthSq(first.tangent) > kNoLength2)
        normal = kglVec3Cross(first.tangent, second.point - first.point);
    else if (kglVec3LengthSq(second.tangent) > kNoLength2)
        normal = kglVec3Cross(second.tangent, first.point - second.point);
    else
        return false;
    // Picks on one line along their tangents: the plane in which a curve bends there.
    for (const kglTangentLinePick* pick : {&first, &second})
        if (!(kglVec3LengthSq(normal) >= kNoLength2))
            normal = kglVec3Cross(pick->tangent, pick->bend);
    return kglVec3LengthSq(normal) >= kNoLength2 && kglFinite3(normal);
}

MT_Segm2T::MT_Segm2T() : kglTwoCurveTool(kSegm2TClass, params, PARAM_COUNT)
{
    static const char16_t* trimTexts[1];
    static int32_t enabled[1] = {1};
    trimTexts[0] = kglLoadString(16398);
    SetPickParams({16401, 16402, 16403}, {16404, 16405, 16406}, kSegm2TPickInput);
    kglSetFlagsParam(params[TRIM], 16411, &trim, trimTexts, enabled, 1);
    SetSidesParam(params[SIDES], 16411);
}

intptr_t MT_Segm2T::Answer(uint32_t message, intptr_t a, intptr_t b)
{
    static int32_t lengthParams[] = {1, 3, -1};
    return message == MT_MSG_LENGTH_PARAMS ? kglMsgArg(lengthParams) : kglTwoCurveTool::Answer(message, a, b);
}

// Every handle is answered; only the picks have positions.
bool MT_Segm2T::HandlePosition(int param, int item, kglVector4& position) const
{
    kglTwoCurveTool::HandlePosition(param, item, position);
    return true;
}

kglRebuild MT_Segm2T::Rebuild(int index)
{
    kglNearestChain a, b;
    bool periodic[2] = {};
    switch (ReadPicks(index, a, b, periodic)) {
        case kglTwoPicks::Found: break;
        case kglTwoPicks::NoFirst:
        case kglTwoPicks::NoSecond:
            resultLeaf->SendKernel(LK_MSG_RESET);
            return kglRebuild::Rebuilt;
        case kglTwoPicks::NoData:
        case kglTwoPicks::Failed: return kglRebuild::Refused;
    }
    RefreshPage();
    // While a handle is dragged the picks only slide along their curves.
    if (changeMessage == MT_MSG_CHANGING)
        return kglRebuild::Refused;
    if (slots[0] == slots[1])
        kglShareOneLeafBetweenPicks(a, b);
    if (a.chain.empty() || b.chain.empty())
        return kglRebuild::Kept;
    if (index == TRIM || index == -1)
        EnableSides(params[SIDES], SIDES, trim != 0);
    resultLeaf->SendKernel(LK_MSG_RESET);
    kglRebuild built = BuildSegment(a, b);
    if (built == kglRebuild::Refused)
        resultLeaf->SendKernel(LK_MSG_RESET);
    server->RedrawViews();
    resultLeaf->SendKernel(LK_MSG_INVALIDATE);
    return built;
}

kglRebuild MT_Segm2T::BuildSegment(const kglNearestChain& a, const kglNearestChain& b)
{
    kglTangentLinePick pickA, pickB;
    kglVector4 normal;
    if (!EvaluatePick(a, pickA) || !EvaluatePick(b, pickB))
        return kglRebuild::Refused;
    // Straight pieces on one line, or picks without a tangent: no line touches both in
    // particular, so the segment is left out as when none is found.
    if (!kglTangentLinePlane(pickA, pickB, normal))
        return kglRebuild::Rebuilt;
    const double tol = kglGetMain()->GetTolerance();
    const IwVector3d across(normal.x, normal.y, normal.z);
    double best = 3.4e38;
    bool found = false;
    for (size_t i = 0; i < a.chain.size(); i++)
        for (size_t j = 0; j < b.chain.size(); j++) {
            const IwBSplineCurve &onA = *a.chain[i], &onB = *b.chain[j];
            IwSolutionArray lines;
            if (onA.GlobalCurveSolve(onA.GetNaturalInterval(), onB, onB.GetNaturalInterval(), IW_SO_TANGENT_LINES, tol,
                                     nullptr, across, 1, lines) != IW_SUCCESS)
                continue;
            for (ULONG k = 0; k < lines.GetSize(); k++) {
                const double sa = lines[k].thisStart, sb = lines[k].otherStart;
                const double along = kglChainArcLength(a.chain, a.piece, a.param, int(i), sa) +
                                     kglChainArcLength(b.chain, b.piece, b.param, int(j), sb);
                if (!(along < best))
                    continue;
                best = along;
                found = true;
                touchPiece[0] = int(i), touchParam[0] = sa;
                touchPiece[1] = int(j), touchParam[1] = sb;
            }
        }
    if (!found)
        return kglRebuild::Rebuilt;
    IwPoint3d q1, q2;
    IwBSplineCurve* made = nullptr;
    if (a.chain[size_t(touchPiece[0])]->EvaluatePoint(touchParam[0], q1) != IW_SUCCESS ||
        b.chain[size_t(touchPiece[1])]->EvaluatePoint(touchParam[1], q2) != IW_SUCCESS ||
        IwBSplineCurve::CreateLineSegment(iwContext(), 3, q1, q2, nullptr, made) != IW_SUCCESS)
        return kglRebuild::Refused;
    const std::unique_ptr<IwBSplineCurve> segment(made);
    if (!AppendKit(*segment) || (trim && !Trim(a, b, *segment)))
        return kglRebuild::Refused;
    return kglRebuild::Rebuilt;
}
