// The curve fillet's messages and rebuild: the input leaves and their users, the chains of
// both picks (divided when both lie on one leaf), the arc of the fillet geometry, and the
// kept parts of the chains written after it, with the inputs hidden while they are consumed.
#include "tools/curves/MT_FilletCurves.h"

#include <cmath>

#include "core/kglMatrix44.h"
#include "scene/kglLeafKernel.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "nurbs/kglNCurve.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglLeaf.h"
#include "scene/kglMain.h"
#include "scene/kglTextTable.h"
#include "tools/curves/kglCurveChainPicks.h"
#include "tools/curves/kglFilletArc.h"

namespace {

// Builds the fillet result from two curve inputs held in slots. Rebuild takes the inputs and reads
// the first leaf's curves in that leaf's own frame, since the result copies its matrix, and reads
// the second leaf's curves through the relative transform. It snaps each pick to its nearest chain
// and, when both picks lie on one leaf, divides that chain between them. BuildArc then makes the
// arc from the local frame and records where it touches each chain in touchPiece and touchParam,
// which Trim reads to append the kept chain parts. The inputs are shown again at the start of each
// rebuild and hidden only after a successful trim.
const kglCurveToolClass kFilletClass = {
    MT_FilletCurves::kToolId, 17163, 9014, "icoFilletCurves", 19053, 70, 0, false, false, false, 0};
constexpr uint32_t kPointInput = 0x20C, kOutput = 0x2;
// The search tolerance of the exact item, and the pieces too short to keep.
constexpr double kExactTolerance = 1e-6, kNoPiece = 1e-12;
// Degrees per radian, 180/π; BuildArc turns the measured angle with it, so a quarter turn of π/2
// becomes 90.
constexpr double kRadToDeg = 57.29577951308;

// The tangent of the curve at t.
kglVector4 Tangent(const IwBSplineCurve& c, double t)
{
    // Evaluate is asked for one derivative, so d[1] holds the first derivative at t. On failure
    // the zero vector comes back, which makes both dot products in Trim zero: with no side flags
    // set, the first chain then keeps its part before the touch and the second its part after.
    IwTA<IwVector3d> d;
    return c.Evaluate(t, 1, d) == IW_SUCCESS ? kglVector4(d[1].x, d[1].y, d[1].z, 1) : kglVector4(0, 0, 0, 1);
}

}  // namespace

MT_FilletCurves::MT_FilletCurves() : kglCurveTool(kFilletClass, params, PARAM_COUNT)
{
    // Static storage, so the text arrays outlive the constructor; each new instance loads the same
    // strings into them again.
    static const char16_t* optionTexts[3];
    static const char16_t* sideTexts[2];
    optionTexts[0] = kglLoadString(17162);
    optionTexts[1] = kglLoadString(16397);
    optionTexts[2] = kglLoadString(16398);
    sideTexts[0] = kglLoadString(16399);
    sideTexts[1] = kglLoadString(16400);
    // Each curve leaf parameter is tied to its pick point parameter, and the picks write into p
    // and q, which Rebuild later snaps onto the curves.
    kglSetCurveLeafParam(params[FIRST], 17164, P_PICK);
    kglSetPointParam(params[P_PICK], 17165, kPointInput, &p);
    params[P_PICK].prompt = kglLoadString(17166);
    kglSetCurveLeafParam(params[SECOND], 17167, Q_PICK);
    kglSetPointParam(params[Q_PICK], 17168, kPointInput, &q);
    params[Q_PICK].prompt = kglLoadString(17169);
    kglSetDoubleParam(params[RADIUS], 16407, 0, &radius, 0.1, 1.0);
    kglSetBounds(params[RADIUS], true, 0, false, 10.0);
    // Shared by both flag parameters: every option and both sides start enabled, while the SIDES
    // entry itself stays disabled until EnableSides sees the TRIM option.
    static int32_t allEnabled[3] = {1, 1, 1};
    kglSetFlagsParam(params[OPTIONS], 16411, options, optionTexts, allEnabled, 3);
    kglSetFlagsParam(params[SIDES], 17170, sides, sideTexts, allEnabled, 2);
    params[SIDES].flags = MTP_FLAG_DISABLED;
    kglSetDoubleParam(params[SWEEP], 16408, kOutput, &sweep, 1, 10);
    kglSetChoiceParam(params[ARC_FORM], 16409, arcForm, kglRepresentationTexts);
    kglSetIntParam(params[COUNT], 16410, &count, 3, 16);
    // The two slots are the tool's inputs; TakeInput fills them and CurveLeaf and SetConsumed read
    // them.
    inputNodes = slots;
    inputCount = 2;
}

intptr_t MT_FilletCurves::Answer(uint32_t message, intptr_t a, intptr_t b)
{
    // Parameter indices 1, 3 and 4 are P_PICK, Q_PICK and RADIUS; the list ends at -1.
    static int32_t lengthParams[] = {1, 3, 4, -1};
    switch (message) {
        case MT_MSG_COPY_MATRIX:
            // Without an attached server the matrix is not copied and the message answers 0.
            if (!server)
                return 0;
            CopyMatrixToWorld();
            return 1;
        case MT_MSG_LENGTH_PARAMS: return kglMsgArg(lengthParams);
        case MT_MSG_INPUT_DELETED:
            kglForgetDeletedInput(params[FIRST], slots[0], a);
            kglForgetDeletedInput(params[SECOND], slots[1], a);
            // A curve parameter left without a value after node a was deleted reports a change of
            // that parameter, so the next rebuild sees the missing input.
            for (int index : {FIRST, SECOND})
                if (!params[index].value && a)
                    Send(MT_MSG_CHANGED, index);
            return 0;
        default: return DefaultProc(message, a, b);
    }
}

bool MT_FilletCurves::HandlePosition(int param, int, kglVector4& position) const
{
    // Only the two picks have handles; every other parameter answers false and leaves position
    // untouched.
    if (param != P_PICK && param != Q_PICK)
        return false;
    position = param == P_PICK ? p : q;
    return true;
}

void MT_FilletCurves::DrawHandles(kglLorix& d, kglWorld&)
{
    kglDrawHandlePoint(d, P_PICK, p);
    kglDrawHandlePoint(d, Q_PICK, q);
}

void MT_FilletCurves::TakeInput(int slot, int index)
{
    kglTakeToolInput(*server, *this, params[index], slots[slot]);
}

kglLeaf* MT_FilletCurves::CurveLeaf(int slot) const
{
    // Null unless the slot holds a leaf of the curve tool's kind, which Rebuild treats as a
    // missing input.
    auto* leaf = dynamic_cast<kglLeaf*>(slots[slot]);
    return leaf && leaf->kindId == kglCurveToolCurveKind ? leaf : nullptr;
}

void MT_FilletCurves::SetConsumed(bool on)
{
    for (kglNode* input : slots)
        kglSetInputConsumed(*server, *this, input, on);
}

void MT_FilletCurves::EnableSides()
{
    const bool trim = options[TRIM] != 0;
    // SIDES only matters when the chains are trimmed, so its disabled flag and its server state
    // both follow the TRIM option.
    params[SIDES].flags = trim ? params[SIDES].flags & ~MTP_FLAG_DISABLED : params[SIDES].flags | MTP_FLAG_DISABLED;
    server->SetParamState(this, SIDES, trim);
    RefreshPage();
}

kglRebuild MT_FilletCurves::Empty(bool failed)
{
    resultLeaf->SendKernel(LK_MSG_RESET);
    resultLeaf->SendKernel(LK_MSG_INVALIDATE);
    return failed ? kglRebuild::Kept : kglRebuild::Rebuilt;
}

bool MT_FilletCurves::Append(kglNCurve& curve)
{
    // The kernel hands out a fresh curve record in the result leaf; null means none could be
    // added.
    auto* made = reinterpret_cast<kglLKLD_NurbsCurveDesc*>(resultLeaf->SendKernel(LK_MSG_NEW_DESC, nullptr));
    if (!made)
        return false;
    // A record that could not be filled is taken back out, so the result never keeps a
    // half-written curve.
    if (!curve.GetCurveDesc(made) || !kglClearPointFlags(*made)) {
        resultLeaf->SendKernel(LK_MSG_REMOVE_DESC, made);
        return false;
    }
    return true;
}

bool MT_FilletCurves::AppendKit(const IwBSplineCurve& curve)
{
    kglNCurve converted;
    // The kit curve's numerics-library record is converted first; a null record fails without
    // adding anything.
    const gwNLib::curve* record = curve.GetGwNurbPointer();
    return record && converted.SetFromNLibCurve(*record) && Append(converted);
}

kglRebuild MT_FilletCurves::Rebuild(int index)
{
    // Index -1 is a full rebuild and takes both inputs; a change of one curve parameter takes only
    // its own slot.
    if (index == FIRST || index == -1)
        TakeInput(0, FIRST);
    if (index == SECOND || index == -1)
        TakeInput(1, SECOND);
    // Shown again before anything can stop the rebuild, so no input stays hidden behind an
    // empty result.
    SetConsumed(false);
    kglLeaf* first = CurveLeaf(0);
    if (!first)
        return Empty(false);
    // The result shares the first leaf's frame, so that leaf's curves are read untransformed and
    // only the second leaf needs the relative transform below.
    resultLeaf->matrix = first->matrix;
    kglKitCurves listA, listB;
    bool closedA = false, closedB = false;
    kglLeafCurves read = kglLeafKitCurves(first, nullptr, listA, closedA);
    // A leaf with no readable curves refuses the rebuild and leaves the result as it was; a failed
    // read or no chain near p empties the result instead.
    if (read == kglLeafCurves::None)
        return kglRebuild::Refused;
    kglNearestChain a, b;
    if (read == kglLeafCurves::Failed || !kglFindNearestChain(listA, p, a))
        return Empty(true);
    // The pick is moved onto the chain, so the handle drawn at p sits on the curve.
    p = {a.point.x, a.point.y, a.point.z, 1};
    kglLeaf* second = CurveLeaf(1);
    if (!second)
        return Empty(false);
    resultLeaf->SendKernel(LK_MSG_RESET);
    kglMatrix44 toResult;
    server->GetRelativeTransform(second, resultLeaf, &toResult);
    if (kglLeafKitCurves(second, &toResult, listB, closedB) != kglLeafCurves::Made || !kglFindNearestChain(listB, q, b))
        return Empty(true);
    q = {b.point.x, b.point.y, b.point.z, 1};
    // With both picks on one leaf, the shared chain is split between them so each side of the
    // fillet works on its own part.
    if (first == second)
        kglDivideChainBetweenPicks(a, b);
    if (a.chain.empty() || b.chain.empty())
        return kglRebuild::Kept;
    // The side controls are only updated when the options changed or on a full rebuild.
    if (index == OPTIONS || index == -1)
        EnableSides();
    kglFilletFrame frame;
    if (!kglFilletLocalFrame(a, b, frame))
        return Empty(true);
    std::unique_ptr<IwBSplineCurve> arc = BuildArc(a, b, frame, index, closedA, closedB);
    // The arc is appended first and the trimmed chain parts after it; any failure, including the
    // trim, empties the whole result.
    if (!arc || !AppendKit(*arc) || (options[TRIM] && !Trim(a, b, *arc)))
        return Empty(true);
    resultLeaf->SendKernel(LK_MSG_INVALIDATE);
    return kglRebuild::Rebuilt;
}

std::unique_ptr<IwBSplineCurve> MT_FilletCurves::BuildArc(const kglNearestChain& a, const kglNearestChain& b,
                                                          const kglFilletFrame& frame, int index, bool closedA,
                                                          bool closedB)
{
    // Exact mode searches with the fixed small tolerance, otherwise with the scene tolerance.
    // Dragging a pick outside exact mode turns that pick into a new radius, and the page is
    // refreshed when one is reported.
    const bool exact = options[EXACT] != 0;
    const double tol = exact ? kExactTolerance : kglGetMain()->GetTolerance();
    const bool moved = !exact && (index == P_PICK || index == Q_PICK);
    if (moved && kglFilletRadiusFromPick(frame, index == P_PICK, radius))
        RefreshPage();
    // The picks stand as the touching places until a chosen candidate replaces them in the general
    // case.
    touchPiece[0] = a.piece, touchParam[0] = a.param;
    touchPiece[1] = b.piece, touchParam[1] = b.param;
    kglVector4 centre, x, y;
    double g = 0;
    // For parallel picks the radius is half the chord. For example, p1 = (0,0,0) and p2 = (4,0,0)
    // give radius 2, centre (2,0,0) and x = (-2,0,0), with y = normal × x and a sweep of 180
    // degrees.
    if (frame.parallel && (frame.chordAlongCurvature || frame.collinear)) {
        // Straight across: the half circle on the chord, or the chord itself on one line.
        radius = 0.5 * kglLength3(frame.p2 - frame.p1);
        RefreshPage();
        // When the picks are collinear and the chord does not run along the curvature, the
        // straight segment p1 to p2 is the result, returned before the complement and count
        // settings apply.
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
        // A NaN, infinite, zero or negative radius builds nothing; the test !(radius > 0) also
        // catches NaN.
        if (!std::isfinite(radius) || !(radius > 0))
            return nullptr;
        // The dragged pick's index goes to the search, or -1 when no pick is being dragged.
        kglFilletSearch search{tol, exact, moved ? index : -1, closedA, closedB};
        kglFilletCandidate chosen;
        if (!kglFilletChoose(a, b, frame.normal, radius, search, chosen) || !kglFilletOnPickedSide(a, b, chosen, tol))
            return nullptr;
        touchPiece[0] = chosen.onA.piece, touchParam[0] = chosen.onA.param;
        touchPiece[1] = chosen.onB.piece, touchParam[1] = chosen.onB.param;
        centre = chosen.centre;
        x = chosen.onA.point - centre;
        const kglVector4 toSecond = chosen.onB.point - centre;
        // The radius is taken back from the actual centre-to-touch distance, so it matches the arc
        // that is built.
        radius = kglLength3(x);
        const kglVector4 n = kglVec3Cross(x, toSecond);
        double angle = 0;
        // This is the angle from x to toSecond measured about their own cross product n, converted
        // to degrees below. y = n × x then lies in the arc's plane, a quarter turn from x.
        if (IwVector3d(n.x, n.y, n.z).CCWAngleBetween({x.x, x.y, x.z}, {toSecond.x, toSecond.y, toSecond.z}, angle) !=
            IW_SUCCESS)
            return nullptr;
        y = kglVec3Cross(n, x);
        g = angle * kRadToDeg;
    }
    x = kglUnitVector(x);
    y = kglUnitVector(y);
    // With the complement the arc covers the rest of the circle: a fillet of g = 90 degrees gives
    // a sweep of 270, drawn from 90 to 360 degrees.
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

bool MT_FilletCurves::AppendKept(const kglNearestChain& chain, int piece, double param, bool before)
{
    const double tol = kglGetMain()->GetTolerance();
    // Appends the part from..to of one curve. Pieces degenerate at 1e-12 are skipped and count as
    // a success, whole pieces go in untrimmed, and a failed conversion or trim fails the whole
    // append.
    auto keep = [&](const IwBSplineCurve& c, double from, double to) {
        if (c.IsDegenerate(kNoPiece))
            return true;
        kglNCurve converted;
        if (!converted.SetFromNLibCurve(*c.GetGwNurbPointer()))
            return false;
        const IwExtent1d whole = c.GetNaturalInterval();
        if ((from != whole.min || to != whole.max) && !converted.Trim(from, to))
            return false;
        return Append(converted);
    };
    const int n = int(chain.chain.size());
    const IwBSplineCurve& touched = *chain.chain[size_t(piece)];
    const IwExtent1d span = touched.GetNaturalInterval();
    // Before: the pieces ahead of the touched one go in whole, then the touched piece from its
    // start to param. For piece 1 of three, that is piece 0 and the start of piece 1.
    if (before) {
        for (int i = 0; i < piece; i++)
            if (!keep(*chain.chain[size_t(i)], chain.chain[size_t(i)]->GetNaturalInterval().min,
                      chain.chain[size_t(i)]->GetNaturalInterval().max))
                return false;
        // A touch within tolerance of the piece's start leaves nothing worth keeping on that
        // piece.
        if (std::fabs(param - span.min) > tol && !keep(touched, span.min, param))
            return false;
    } else {
        // After: the pieces past the touched one go in from the chain's last down to piece + 1,
        // then the touched piece from param to its end.
        for (int i = n - 1; i > piece; i--)
            if (!keep(*chain.chain[size_t(i)], chain.chain[size_t(i)]->GetNaturalInterval().min,
                      chain.chain[size_t(i)]->GetNaturalInterval().max))
                return false;
        if (std::fabs(span.max - param) > tol && !keep(touched, param, span.max))
            return false;
    }
    // Curves of the leaf outside the chain are copied whole, so a trim loses only the cut-off
    // parts.
    for (const kglKitCurve& other : chain.others)
        if (!keep(*other, other->GetNaturalInterval().min, other->GetNaturalInterval().max))
            return false;
    return true;
}

bool MT_FilletCurves::Trim(const kglNearestChain& a, const kglNearestChain& b, const IwBSplineCurve& arc)
{
    const IwExtent1d ends = arc.GetNaturalInterval();
    // The arc's direction at both ends, compared with each chain's direction at its touching
    // place, decides which side of each chain continues the path.
    const kglVector4 leaving = Tangent(arc, ends.min), arriving = Tangent(arc, ends.max);
    const kglVector4 alongA = Tangent(*a.chain[size_t(touchPiece[0])], touchParam[0]);
    const kglVector4 alongB = Tangent(*b.chain[size_t(touchPiece[1])], touchParam[1]);
    // The first chain keeps its part before the touch when the arc leaves in the direction the
    // chain runs; a set sides[0] swaps that choice.
    const bool beforeA = (kglVec3Dot(leaving, alongA) >= 0) != (sides[0] != 0);
    // The second chain keeps its part before the touch when the arc arrives against its direction,
    // since the path then runs backwards along it; a set sides[1] swaps that choice.
    const bool beforeB = (kglVec3Dot(arriving, alongB) < 0) != (sides[1] != 0);
    if (!AppendKept(a, touchPiece[0], touchParam[0], beforeA) || !AppendKept(b, touchPiece[1], touchParam[1], beforeB))
        return false;
    // The inputs are hidden only once both kept parts are in the result.
    SetConsumed(true);
    return true;
}
