// The two-curve tools' shared work: input leaves and their users, the picks moved onto their
// chains, the result's curves appended, and the kept parts of the cut chains with the inputs
// hidden while they are consumed.
#include "tools/curves/kglTwoCurveTool.h"

#include <cmath>

#include "core/kglMatrix44.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "nurbs/kglNCurve.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglMain.h"
#include "scene/kglTextTable.h"
#include "tools/curves/kglCurveChainPicks.h"
#include "tools/curves/kglCurveInputs.h"

namespace {

// Pieces this short are not kept.
constexpr double kNoKeptPiece = 1e-12;

// The tangent of the curve at t.
kglVector4 TangentAt(const IwBSplineCurve& c, double t)
{
    IwTA<IwVector3d> d;
    // Evaluate is asked for one derivative, and d[1] is taken as the tangent. When evaluation
    // fails, the zero vector is answered, so any dot product with it is 0.
    return c.Evaluate(t, 1, d) == IW_SUCCESS ? kglVector4(d[1].x, d[1].y, d[1].z, 1) : kglVector4(0, 0, 0, 1);
}

}  // namespace

kglTwoCurveTool::kglTwoCurveTool(const kglCurveToolClass& toolClass, kglMTParameter* params, int32_t paramCount)
    : kglCurveTool(toolClass, params, paramCount), inputParams(params)
{
    // The base tool's input array is the two slots.
    inputNodes = slots;
    inputCount = 2;
}

void kglTwoCurveTool::SetPickParams(const PickTexts& first, const PickTexts& second, uint32_t pickFlags)
{
    // P_PICK is 1 and Q_PICK is 3, so pick - 1 is the curve-leaf parameter (0 or 2) that sits just
    // before each pick.
    for (int pick : {P_PICK, Q_PICK}) {
        const PickTexts& texts = pick == P_PICK ? first : second;
        kglMTParameter& curve = inputParams[pick - 1];
        kglSetCurveParam(curve, texts.curve, kglPickedCurveInput, pick);
        kglSetPointParam(inputParams[pick], texts.pick, pickFlags, pick == P_PICK ? &p : &q);
        inputParams[pick].prompt = kglLoadString(texts.prompt);
    }
}

void kglTwoCurveTool::SetSidesParam(kglMTParameter& param, uint32_t labelText)
{
    // The texts and enable flags are kept in static storage, which outlives the call; the texts
    // are reloaded into it on each call.
    static const char16_t* sideTexts[2];
    static int32_t enabled[2] = {1, 1};
    sideTexts[0] = kglLoadString(16399);
    sideTexts[1] = kglLoadString(16400);
    kglSetFlagsParam(param, labelText, sides, sideTexts, enabled, 2);
    // The switches stay disabled until EnableSides is called with trimming on.
    param.flags = MTP_FLAG_DISABLED;
}

intptr_t kglTwoCurveTool::Answer(uint32_t message, intptr_t a, intptr_t b)
{
    switch (message) {
        case MT_MSG_COPY_MATRIX: return CopyMatrixToWorld();
        case MT_MSG_INPUT_DELETED:
            // The deleted leaf is let go without touching it.
            for (int slot : {0, 1}) {
                kglMTParameter& param = inputParams[slot ? SECOND : FIRST];
                // The deleted leaf is only compared by address, never dereferenced. A null a
                // matches nothing.
                if (!a || param.value != reinterpret_cast<void*>(a))
                    continue;
                param.value = nullptr;
                slots[slot] = nullptr;
            }
            // Every slot whose parameter is empty gets MT_MSG_CHANGED, including one that was
            // already empty before this message. For example, deleting the first leaf while the
            // second is unset sends a change for both.
            for (int slot : {0, 1})
                if (!inputParams[slot ? SECOND : FIRST].value && a)
                    Send(MT_MSG_CHANGED, slot ? SECOND : FIRST);
            return 0;
        default: return DefaultProc(message, a, b);
    }
}

bool kglTwoCurveTool::HandlePosition(int param, int, kglVector4& position) const
{
    return kglHandlePoint({{P_PICK, &p}, {Q_PICK, &q}}, param, position);
}

void kglTwoCurveTool::DrawHandles(kglLorix& d, kglWorld& world)
{
    kglDrawHandlePoints(d, world, {{P_PICK, &p}, {Q_PICK, &q}});
}

void kglTwoCurveTool::TakeInputs(int index)
{
    // An index of -1 takes both leaves; a change to a pick parameter takes neither.
    if (index == FIRST || index == -1)
        TakeInput(inputParams[FIRST], slots[0]);
    if (index == SECOND || index == -1)
        TakeInput(inputParams[SECOND], slots[1]);
}

void kglTwoCurveTool::TakeInput(kglMTParameter& param, kglNode*& slot)
{
    kglTakeToolInput(*server, *this, param, slot);
}

kglLeaf* kglTwoCurveTool::CurveLeaf(int slot) const
{
    // The slot holds a plain node; only a leaf of the curve-tool curve kind counts, and anything
    // else reads as absent.
    auto* leaf = dynamic_cast<kglLeaf*>(slots[slot]);
    return leaf && leaf->kindId == kglCurveToolCurveKind ? leaf : nullptr;
}

kglTwoPicks kglTwoCurveTool::ReadPicks(int index, kglNearestChain& a, kglNearestChain& b, bool periodic[2])
{
    TakeInputs(index);
    // The inputs are shown again before any early return, so a failed read leaves none hidden.
    SetConsumed(false);
    kglLeaf* first = CurveLeaf(0);
    if (!first)
        return kglTwoPicks::NoFirst;
    // The result takes the first leaf's matrix, which is why the first leaf's curves are read with
    // no transform and the second leaf's through the relative transform.
    resultLeaf->matrix = first->matrix;
    kglKitCurves listA, listB;
    kglLeafCurves read = kglLeafKitCurves(first, nullptr, listA, periodic[0]);
    if (read == kglLeafCurves::None)
        return kglTwoPicks::NoData;
    // A failed read, or a failure to find a nearest chain to p, both answer Failed.
    if (read == kglLeafCurves::Failed || !kglFindNearestChain(listA, p, a))
        return kglTwoPicks::Failed;
    // The pick moves onto the nearest point of its chain, with w kept at 1.
    p = {a.point.x, a.point.y, a.point.z, 1};
    kglLeaf* second = CurveLeaf(1);
    if (!second)
        return kglTwoPicks::NoSecond;
    kglMatrix44 toResult;
    server->GetRelativeTransform(second, resultLeaf, &toResult);
    // For the second leaf, a leaf with no curve data is reported as Failed, not as a state of its
    // own.
    if (kglLeafKitCurves(second, &toResult, listB, periodic[1]) != kglLeafCurves::Made ||
        !kglFindNearestChain(listB, q, b))
        return kglTwoPicks::Failed;
    q = {b.point.x, b.point.y, b.point.z, 1};
    return kglTwoPicks::Found;
}

void kglTwoCurveTool::SetConsumed(bool on)
{
    // Every slot is passed on, including an empty one.
    for (kglNode* input : slots)
        kglSetInputConsumed(*server, *this, input, on);
}

void kglTwoCurveTool::EnableSides(kglMTParameter& sidesParam, int index, bool trim)
{
    // Trimming clears the disabled flag; otherwise the flag is set.
    sidesParam.flags = trim ? sidesParam.flags & ~MTP_FLAG_DISABLED : sidesParam.flags | MTP_FLAG_DISABLED;
    server->SetParamState(this, index, trim);
    RefreshPage();
}

bool kglTwoCurveTool::Append(kglNCurve& curve)
{
    auto* made = reinterpret_cast<kglLKLD_NurbsCurveDesc*>(resultLeaf->SendKernel(LK_MSG_NEW_DESC, nullptr));
    if (!made)
        return false;
    // A curve made but not filled is removed again, so nothing is added on failure.
    if (!curve.GetCurveDesc(made) || !kglClearPointFlags(*made)) {
        resultLeaf->SendKernel(LK_MSG_REMOVE_DESC, made);
        return false;
    }
    return true;
}

bool kglTwoCurveTool::AppendKit(const IwBSplineCurve& curve)
{
    kglNCurve converted;
    // A curve with no record converts to nothing, and the answer is false.
    const gwNLib::curve* record = curve.GetGwNurbPointer();
    return record && converted.SetFromNLibCurve(*record) && Append(converted);
}

bool kglTwoCurveTool::AppendKept(const kglNearestChain& chain, int piece, double param, bool before)
{
    // The model tolerance decides whether the touched piece still has a part to keep on the chosen
    // side.
    const double tol = kglGetMain()->GetTolerance();
    auto keep = [&](const IwBSplineCurve& c, double from, double to) {
        // A degenerate piece is skipped, yet it counts as success, so it does not fail the trim.
        if (c.IsDegenerate(kNoKeptPiece))
            return true;
        kglNCurve converted;
        if (!converted.SetFromNLibCurve(*c.GetGwNurbPointer()))
            return false;
        const IwExtent1d whole = c.GetNaturalInterval();
        // Trim runs only when the range differs from the piece's whole interval.
        if ((from != whole.min || to != whole.max) && !converted.Trim(from, to))
            return false;
        return Append(converted);
    };
    auto keepWhole = [&](const IwBSplineCurve& c) {
        return keep(c, c.GetNaturalInterval().min, c.GetNaturalInterval().max);
    };
    const int n = int(chain.chain.size());
    const IwBSplineCurve& touched = *chain.chain[size_t(piece)];
    const IwExtent1d span = touched.GetNaturalInterval();
    // For a chain of 3 pieces touched on piece 1 at t: before keeps piece 0 whole, then piece 1
    // over [min, t]. After keeps piece 2, then piece 1 over [t, max], walking from the far end.
    if (before) {
        for (int i = 0; i < piece; i++)
            if (!keepWhole(*chain.chain[size_t(i)]))
                return false;
        // When the touch lies within tolerance of the piece's start, nothing of it is kept.
        if (std::fabs(param - span.min) > tol && !keep(touched, span.min, param))
            return false;
    } else {
        for (int i = n - 1; i > piece; i--)
            if (!keepWhole(*chain.chain[size_t(i)]))
                return false;
        if (std::fabs(span.max - param) > tol && !keep(touched, param, span.max))
            return false;
    }
    // The leaf's other chains are kept whole on either side.
    for (const kglKitCurve& other : chain.others)
        if (!keepWhole(*other))
            return false;
    return true;
}

bool kglTwoCurveTool::Trim(const kglNearestChain& a, const kglNearestChain& b, const IwBSplineCurve& connecting)
{
    const IwExtent1d ends = connecting.GetNaturalInterval();
    const kglVector4 leaving = TangentAt(connecting, ends.min), arriving = TangentAt(connecting, ends.max);
    const kglVector4 alongA = TangentAt(*a.chain[size_t(touchPiece[0])], touchParam[0]);
    const kglVector4 alongB = TangentAt(*b.chain[size_t(touchPiece[1])], touchParam[1]);
    // The part before the touch is kept on the first chain when the connecting curve leaves along
    // the chain's tangent (dot product 0 or more); the first side switch inverts this.
    const bool beforeA = (kglVec3Dot(leaving, alongA) >= 0) != (sides[0] != 0);
    // On the second chain, the rule compares the arriving tangent and keeps the part before the
    // touch when it points against the chain; the second side switch inverts this.
    const bool beforeB = (kglVec3Dot(arriving, alongB) < 0) != (sides[1] != 0);
    if (!AppendKept(a, touchPiece[0], touchParam[0], beforeA) || !AppendKept(b, touchPiece[1], touchParam[1], beforeB))
        return false;
    // The inputs are hidden only once both chains' parts are appended.
    SetConsumed(true);
    return true;
}
