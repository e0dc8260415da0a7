// The tangent arc and the fillet circle: their inputs held through the history, the arc from
// the picked curve's direction at S, the touched curve's kept part with the curves chained to
// it, the fillet's contacts on two lines and the cut lines.
#include "tools/curves/MT_ArcTan.h"

#include <algorithm>
#include <cmath>

#include "KGL_Lorix/kglLorix.h"
#include "core/kglLinePlane.h"
#include "core/kglMatrix44.h"
#include "core/kglStream.h"
#include "leaves/kglLeafSegment.h"
#include "nurbs/kglCurveChains.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "nurbs/kglNCurve.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglMain.h"
#include "scene/kglTextTable.h"
#include "scene/kglWorld.h"
#include "tools/curves/kglArcCurves.h"
#include "tools/curves/kglCurveInputs.h"

namespace {

constexpr double kHalfPi = 1.5707963267948966;
// A chord shorter than kShortChord makes BuildArc return Kept; an input span shorter than
// kShortSpan empties the fillet.
constexpr double kShortChord = 1e-6, kShortSpan = 1e-7;
// Half the angle between two lines below which they count as parallel (radians).
constexpr double kParallelHalfAngle = 0.01;
// Distance in the touched curve's [0, 1] parameter below which the piece between S and that
// curve's end is not carried into the result.
constexpr double kKeptPiece = 0.001;

const kglCurveToolClass arcT2PClass{77, 16427, 9014, "icoArcT2P", 19053, 70, 0, true, false, false, 0};
const kglCurveToolClass circleRaccClass{8, 16412, 9014, "icoCircleRacc2Tan", 19053, 70, 0, true, true, false, 0};

// Shared by the two tools: cleared by attach to a new leaf, set again once the first click
// placed it in the view clicked.
int tangentPlacedInView = 1;

// Turns a three-double array, such as an evaluated point or derivative, into a point with w = 1.
kglVector4 Vec(const double* v)
{
    return {v[0], v[1], v[2], 1};
}

// The foot of the perpendicular from p onto the line through origin along direction.
kglVector4 Foot(const kglVector4& origin, const kglVector4& direction, const kglVector4& p)
{
    kglVector4 foot;
    kglProjectPointOnLine(&origin, &direction, &p, &foot, nullptr);
    return foot;
}

// The angle at which a chord c leaves the direction t, measured as the arc's construction
// needs it: 0 across t, a right angle along it.
double ChordAngle(const kglVector4& c, const kglVector4& t)
{
    // With t of unit length, a chord along t gives pi/2 and a chord across t gives 0; a chord at
    // 45 degrees to t gives 45 degrees. The clamp keeps a rounding overshoot above 1 out of asin.
    return kHalfPi - std::asin(std::min(1.0, kglLength3(kglVec3Cross(c, t)) / kglLength3(c)));
}

kglLKLD_NurbsCurveDesc* NewArcCurve(kglLeaf& leaf)
{
    return reinterpret_cast<kglLKLD_NurbsCurveDesc*>(leaf.SendKernel(LK_MSG_NEW_DESC, nullptr));
}

}  // namespace

MT_ArcT2P::MT_ArcT2P() : kglCurveTool(arcT2PClass, params, PARAM_COUNT)
{
    // Static, so the text pointers stay valid after the constructor returns; each construction
    // loads them again.
    static const char16_t* directionTexts[3];
    static const char16_t* touchedTexts[3];
    for (int i = 0; i < 3; i++) {
        directionTexts[i] = kglLoadString(16413 + i);
        touchedTexts[i] = kglLoadString(16416 + i);
    }
    kglSetCurveParam(params[CURVE], 16419, kglPickedCurveInput, S);
    kglSetPointParam(params[S], 16420, MTP_FLAG_INPUT, &s);
    kglSetPointParam(params[E], 16421, MTP_FLAG_INPUT, &e);
    kglSetChoiceParam(params[DIRECTION], 16422, direction, directionTexts, 3);
    kglSetButtonParam(params[FLIP], 16425);
    kglSetRepresentationParam(params[REPRESENTATION], 16423, representation);
    kglSetIntParam(params[COUNT], 16424, &count, 3, 16);
    kglSetChoiceParam(params[TOUCHED], 16426, touched, touchedTexts, 3);
    kglSetDoubleParam(params[RADIUS], 17093, 0, &radius, 0.1, 1.0);
    kglSetBounds(params[RADIUS], true, 0.001, false, 10.0);
    kglSetDoubleParam(params[SWEEP], 17094, 0, &sweep, 1.0, 5.0);
    kglSetBounds(params[SWEEP], true, 2, true, 358);
    // The picked curve's node is the tool's one input.
    inputNodes = &slot;
    inputCount = 1;
}

void MT_ArcT2P::LeafMade()
{
    // While creating is set, moving S drags E onto it, until E is moved for the first time.
    creating = 1;
    tangentPlacedInView = 0;
}

kglRebuild MT_ArcT2P::Rebuild(int index)
{
    // The result is emptied and centre put on S first, so every early return below leaves no stale
    // arc and feedback a defined point.
    resultLeaf->SendKernel(LK_MSG_RESET);
    desc = nullptr;
    centre = s;
    RefreshPage();
    if (index == COUNT)
        CapCount(count);
    // The input is taken again only when the curve parameter changed or on a full rebuild (-1).
    if (index == CURVE || index == -1)
        kglTakeToolInput(*server, *this, params[CURVE], slot);
    // Shown again before anything can stop the rebuild, so no input stays hidden behind an
    // empty result.
    kglSetInputConsumed(*server, *this, slot, false);
    auto* input = dynamic_cast<kglLeaf*>(slot);
    if (!input)
        return kglRebuild::Rebuilt;
    auto* data = reinterpret_cast<kglLKLD_NurbsCurve*>(input->SendKernel(LK_MSG_GET_DATA));
    const bool finite = kglFinite3(s) && kglFinite3(e) && std::isfinite(radius) && std::isfinite(sweep);
    kglLKLD_NurbsCurve curves;
    if (!data || !finite || !curves.Copy(data))
        return kglRebuild::Kept;
    // Joins are found on the copy so the curves chained to the touched one can be walked later.
    curves.FindJoinsDefault(kglGetMain()->GetTolerance());
    kglLKLD_NurbsCurveDesc* nearest = NearestCurve(curves);
    kglNCurve curve;
    if (!nearest || !curve.SetFromCurveDesc(nearest))
        return kglRebuild::Kept;
    // touchParam and kKeptPiece are both measured on this [0, 1] parameter.
    curve.ReparametrizeKnots(0, 1);
    input->GetGlobalMatrix(&resultLeaf->matrix, 0);
    double point[3] = {}, d1[3] = {}, d2[3] = {};
    // S is snapped onto the nearest curve at touchParam, and the two derivatives there give the
    // leaving direction.
    curve.Evaluate(touchParam, point, d1, d2);
    s = Vec(point);
    // Each press of the flip button turns the direction around.
    if (index == FLIP)
        sign = -sign;
    if (creating && index == S)
        e = s;
    else if (creating && index == E)
        creating = 0;
    const kglRebuild built = BuildArc(index, Leaving(d1, d2));
    if (built != kglRebuild::Rebuilt)
        return built;
    // The touched curve is carried only after an arc or segment was built.
    CarryTouched(curves, nearest, curve);
    resultLeaf->SendKernel(LK_MSG_INVALIDATE);
    return kglRebuild::Rebuilt;
}

// The first of the nearest when distances tie.
kglLKLD_NurbsCurveDesc* MT_ArcT2P::NearestCurve(kglLKLD_NurbsCurve& curves)
{
    const double tol = kglGetMain()->GetTolerance();
    kglLKLD_NurbsCurveDesc* nearest = nullptr;
    double best = HUGE_VAL;
    for (uint32_t i = 0; i < curves.GetList()->GetCount(); i++) {
        kglLKLD_NurbsCurveDesc* candidate = curves.GetDesc(int(i));
        kglNCurve curve;
        // Invalid or degenerate curves are skipped; with no usable curve the result is null and
        // touchParam is left as it was.
        if (!candidate->IsValid(0) || candidate->IsDegenerate(1e-6) || !curve.SetFromCurveDesc(candidate))
            continue;
        curve.ReparametrizeKnots(0, 1);
        double param = 0, distance = HUGE_VAL;
        if (curve.FindClosestPoint(s, nullptr, 0, tol, &param, &distance) && distance < best) {
            best = distance;
            nearest = candidate;
            touchParam = param;
        }
    }
    return nearest;
}

// The normal points away from the centre of curvature; a straight curve has neither normal nor
// binormal, and the arc becomes the segment S to E.
kglVector4 MT_ArcT2P::Leaving(const double* d1, const double* d2) const
{
    const kglVector4 tangent = kglUnitOrSame(Vec(d1));
    const kglVector4 binormal = kglUnitOrSame(kglVec3Cross(Vec(d1), Vec(d2)));
    // For a counter-clockwise unit circle at (1, 0, 0): d1 = (0, 1, 0) and d2 = (-1, 0, 0), so the
    // binormal is (0, 0, 1) and the normal, tangent x binormal, is (1, 0, 0).
    kglVector4 t = direction[BINORMAL] ? binormal : direction[NORMAL] ? kglVec3Cross(tangent, binormal) : tangent;
    return sign < 0 ? -t : t;
}

kglRebuild MT_ArcT2P::BuildArc(int index, const kglVector4& t)
{
    kglVector4 c = e - s;
    if (kglLength3(c) < kShortChord)
        return kglRebuild::Kept;
    // m is normal to the plane of t and the chord. q = t x m is the chord's part across t, so it
    // points to E's side of the tangent line, where the centre must lie.
    const kglVector4 m = kglVec3Cross(c, t), q = kglVec3Cross(t, m);
    // A chord along t, or a zero t, leaves no plane for an arc, so the straight segment S to E is
    // built instead.
    if (kglVec3LengthSq(m) < 1e-15 || kglVec3LengthSq(q) < 1e-15) {
        centre = s;
        desc = NewArcCurve(*resultLeaf);
        if (!desc)
            return kglRebuild::Refused;
        kglLineIntoDesc(*desc, s, e);
        return kglRebuild::Rebuilt;
    }
    const kglVector4 n = kglUnitOrSame(q);
    // Equal to |c| / (2 sin theta) for the angle theta between chord and t: a chord across t gives
    // |c| / 2, a half circle; at 45 degrees, |c| / 1.414.
    const double r = kglLength3(c) / 2 / std::cos(ChordAngle(c, t));
    // A typed radius is kept; otherwise the radius follows S, E and t.
    if (index != RADIUS)
        radius = r;
    centre = s + n * radius;
    if (index == RADIUS) {
        // E moves onto the new circle, in its direction from the old circle's centre.
        e = centre + kglUnitOrSame(e - (s + n * r)) * radius;
    } else if (index == SWEEP) {
        // Turning S's arm about the plane normal by the typed sweep places E on the circle at that
        // sweep.
        kglMatrix44 turn;
        turn.RotateAxisDeg(m, -sweep);
        kglVector4 arm = s - centre;
        turn.TransformPointsInPlace(&arm, 1);
        e = centre + arm;
    }
    // The chord is measured again, since a typed radius or sweep may have moved E.
    c = e - s;
    if (kglLength3(c) < kShortChord)
        return kglRebuild::Kept;
    // The central angle is twice the angle between chord and tangent: a chord at 45 degrees gives
    // 90, a chord across t gives 180.
    const double arc = 180 - 2 * ChordAngle(c, t) * kglRadToDeg;
    // E behind S: the major arc, from its end back to its start.
    const bool behind = kglVec3Dot(c, t) / kglLength3(c) < 0;
    const double from = behind ? arc : 0, to = behind ? 0 : arc;
    // The sweep shown follows the arc unless it was typed. A chord at 135 degrees to t measures
    // 45, so arc is 90 and behind holds; from 90 to 0 gives 0 - 90 + 360 = 270.
    if (index != SWEEP)
        sweep = to - from < 0 ? to - from + 360 : to - from;
    desc = NewArcCurve(*resultLeaf);
    if (!desc)
        return kglRebuild::Refused;
    const kglVector4 toS = s - centre, toE = e - centre;
    // When S and E lie opposite each other across the centre, the arms cancel and cannot fix the
    // arc's plane, so the frame takes t as its second axis instead.
    const kglVector4 across = direction[BINORMAL] ? toS + toE : kglUnitOrSame(toS) + kglUnitOrSame(toE);
    kglMatrix44 place;
    place.MultiplyFrame(centre, toS, kglVec3LengthSq(across) < 1e-6 ? t : toE);
    kglArcIntoDesc(*desc, from, to, radius, kglArcPointCount(representation, count), std::fmod(arc, 360) == 0, place);
    return kglRebuild::Rebuilt;
}

void MT_ArcT2P::CarryTouched(kglLKLD_NurbsCurve& curves, kglLKLD_NurbsCurveDesc* touchedCurve, kglNCurve& curve)
{
    // With the touched curve left unchanged, the input stays shown and nothing is carried.
    if (touched[UNCHANGED])
        return;
    kglSetInputConsumed(*server, *this, slot, true);
    double u0 = 0, u1 = 1;
    curve.GetDomain(&u0, &u1);
    const bool before = touched[BEFORE] != 0;
    // BEFORE keeps u0 to S and AFTER keeps S to u1. With AFTER and S at 0.9995, the piece is
    // within kKeptPiece of the end and is not kept.
    if (before ? std::fabs(u0 - touchParam) > kKeptPiece : std::fabs(u1 - touchParam) > kKeptPiece) {
        kglLKLD_NurbsCurveDesc* piece = NewArcCurve(*resultLeaf);
        if (piece && curve.Trim(before ? u0 : touchParam, before ? touchParam : u1) && curve.GetCurveDesc(piece))
            kglClearPointFlags(*piece);
    }
    // Before S the chain goes on through the touched curve's start, after S through its end.
    kglCurveChainWalker walk;
    walk.Init(touchedCurve, before ? 1 : 0);
    while (kglLKLD_NurbsCurveDesc* next = walk.Next())
        if (kglLKLD_NurbsCurveDesc* copy = NewArcCurve(*resultLeaf))
            copy->Copy(next);
    // Joins are found again over the result's curves: the arc, the kept piece and the chained
    // copies.
    if (auto* result = reinterpret_cast<kglLKLD_NurbsCurve*>(resultLeaf->SendKernel(LK_MSG_GET_DATA)))
        result->FindJoinsDefault(kglGetMain()->GetTolerance());
}

bool MT_ArcT2P::HandlePosition(int param, int, kglVector4& position) const
{
    if (param != S && param != E)
        return false;
    position = param == S ? s : e;
    return true;
}

void MT_ArcT2P::DrawFeedback(kglLorix& d, kglWorld& world)
{
    world.BeginHighlight(2);
    // A highlighted line from E to the centre of the arc.
    d.BeginPrimitive(kglLX_Lines, 2);
    d.AddVertex(e);
    d.AddVertex(centre);
    d.EndPrimitive();
    world.EndHighlight();
}

void MT_ArcT2P::DrawHandles(kglLorix& d, kglWorld& world)
{
    world.BeginHighlight(1);
    kglDrawHandlePoint(d, S, s);
    kglDrawHandlePoint(d, E, e);
    world.EndHighlight();
}

intptr_t MT_ArcT2P::Answer(uint32_t message, intptr_t a, intptr_t b)
{
    // A list ended by -1.
    static const int32_t lengthParams[] = {S, E, -1};
    auto* stream = reinterpret_cast<kglStream*>(a);
    int32_t read = 1;
    switch (message) {
        case MT_MSG_COPY_MATRIX:
            if (!server)
                return 0;
            CopyMatrixToWorld();
            return 1;
        case MT_MSG_LENGTH_PARAMS: return kglMsgArg(lengthParams);
        case MT_MSG_INPUT_DELETED:
            if (kglForgetDeletedInput(params[CURVE], slot, a))
                Send(MT_MSG_CHANGED, CURVE);
            return 0;
        case MT_MSG_SAVE_DATA: return kglStreamWriteInt32(stream, sign);
        case MT_MSG_LOAD_DATA:
            // Any negative stored value loads as -1 and any other as +1, so sign is always one of
            // the two.
            if (!kglChunkHolds(stream, 4) || !kglStreamReadInt32(stream, &read))
                return 0;
            sign = read < 0 ? -1 : 1;
            return 1;
        // Both tools pass the shared flag, so a new leaf from either waits for a first click to
        // place it in the clicked view.
        case MT_MSG_BUTTON_PRESSED: PlaceInClickedView(tangentPlacedInView, false); return 0;
        default: return DefaultProc(message, a, b);
    }
}

MT_CircleRacc2Tan::MT_CircleRacc2Tan() : kglCurveTool(circleRaccClass, params, PARAM_COUNT)
{
    static const char16_t* optionTexts[4];
    // All four options are offered as enabled.
    static int32_t allEnabled[4] = {1, 1, 1, 1};
    for (int i = 0; i < 4; i++)
        optionTexts[i] = kglLoadString(16397 + i);
    kglSetCurveParam(params[LINE1], 16401, kglPickedCurveInput, P1);
    kglSetPointParam(params[P1], 16402, 0xC, &p1);
    params[P1].prompt = kglLoadString(16403);
    kglSetCurveParam(params[LINE2], 16404, kglPickedCurveInput, P3);
    kglSetPointParam(params[P3], 16405, 0xC, &p3);
    params[P3].prompt = kglLoadString(16406);
    kglSetDoubleParam(params[RADIUS], 16407, 0, &radius, 0.1, 1.0);
    kglSetBounds(params[RADIUS], true, 0, false, 10.0);
    kglSetDoubleParam(params[SWEEP], 16408, MTP_FLAG_NO_SLIDER, &sweep, 0.1, 1.0);
    kglSetRepresentationParam(params[REPRESENTATION], 16409, representation);
    kglSetIntParam(params[COUNT], 16410, &count, 3, 16);
    kglSetFlagsParam(params[OPTIONS], 16411, options, optionTexts, allEnabled, 4);
    inputNodes = slots;
    inputCount = 2;
}

void MT_CircleRacc2Tan::LeafMade()
{
    // Unlike the tangent arc, this tool has no creating state; only the shared placement flag is
    // cleared.
    tangentPlacedInView = 0;
}

// Nothing of the fillet stays, and no input stays hidden behind it.
void MT_CircleRacc2Tan::Empty()
{
    // Each description may be null: cut lines exist only when asked for, and desc may not have
    // been made yet.
    for (kglLKLD_NurbsCurveDesc* curve : {desc, cuts[0], cuts[1]})
        if (curve)
            curve->Clear();
    for (kglNode* input : slots)
        kglSetInputConsumed(*server, *this, input, false);
}

void MT_CircleRacc2Tan::FreshCurves()
{
    // The cut lines are dropped first, so when FreshDesc fails no cut descriptions from an earlier
    // leaf are written to.
    cuts[0] = cuts[1] = nullptr;
    if (!FreshDesc())
        return;
    const bool cut = options[CUT] != 0;
    if (cut)
        for (auto*& line : cuts)
            line = NewArcCurve(*resultLeaf);
    RefreshPage();
}

// The lines are the first spans of the inputs' first curves. Where their crossing lies outside
// a segment, that segment's end nearer to it becomes its first point, so that a and b are the
// corner and far ends of two lines that meet at a corner.
kglRebuild MT_CircleRacc2Tan::Rebuild(int index)
{
    RefreshPage();
    if (index == COUNT)
        CapCount(count);
    if (index == LINE1 || index == -1)
        kglTakeToolInput(*server, *this, params[LINE1], slots[0]);
    if (index == LINE2 || index == -1)
        kglTakeToolInput(*server, *this, params[LINE2], slots[1]);
    kglMatrix44 unused;
    // The result takes the placement of the first line; the returned matrix is not used.
    server->CopyPlacement(slots[0], resultLeaf, &unused);
    kglVector4 a[2], b[2], d[2];
    for (int i = 0; i < 2; i++) {
        kglGetLeafSegment(&b[i], dynamic_cast<kglLeaf*>(slots[i]), 0, resultLeaf, &a[i]);
        d[i] = b[i] - a[i];
        // The negated test also catches a NaN length. The fillet is emptied but the rebuild counts
        // as done, so the inputs are shown again.
        if (!(kglLength3(d[i]) >= kShortSpan)) {
            Empty();
            return kglRebuild::Rebuilt;
        }
        d[i].Normalize();
        kglVector4& contact = i ? p3 : p1;
        // Each contact is held on its own line.
        contact = Foot(a[i], d[i], contact);
    }
    // The curves are made anew when options change, on a full rebuild, or when none exist yet.
    if (index == OPTIONS || index == -1 || !desc)
        FreshCurves();
    if (!desc)
        return kglRebuild::Refused;
    kglVector4 x;
    double t[2] = {};
    // With d of unit length, t[i] is the signed distance from a[i] along d[i] to the point of line
    // i nearest the other line, and x the crossing.
    kglLineLineClosest(&a[0], &d[0], &a[1], &d[1], &t[0], &t[1], &x);
    x.w = 1;
    // Parallel when the two segment directions are less than 0.02 radians apart; reversed
    // directions do not count.
    const bool parallel = std::acos(std::clamp(kglVec3Dot(d[0], d[1]), -1.0, 1.0)) / 2 < kParallelHalfAngle;
    // Between parallel lines the radius follows the gap and cannot be typed.
    server->SetParamState(this, RADIUS, !parallel);
    RefreshPage();
    // After a swap d[i] still points from a[i] to b[i], now with a[i] on the corner side.
    for (int i = 0; i < 2; i++)
        if (t[i] > 0) {
            std::swap(a[i], b[i]);
            d[i] = -d[i];
        }
    double h = 0;
    auto halfAngle = [&](const kglVector4& u1, const kglVector4& u2) {
        return std::acos(std::clamp(kglVec3Dot(u1, u2), -1.0, 1.0)) / 2;
    };
    if (index == RADIUS && !parallel) {
        // A contact within about 0.03 of the corner has no direction from it, so the line's own
        // direction is used.
        auto away = [&](const kglVector4& contact, const kglVector4& along) {
            const kglVector4 u = contact - x;
            return kglVec3LengthSq(u) < 0.001 ? along : kglUnitOrSame(u);
        };
        const kglVector4 u1 = away(p1, d[0]), u2 = away(p3, d[1]);
        h = halfAngle(u1, u2);
        // The contacts lie radius / tan(h) from the corner: for lines at 90 degrees, h is 45
        // degrees and each contact lies one radius away.
        p1 = x + u1 * (radius / std::tan(h));
        p3 = x + u2 * (radius / std::tan(h));
    } else {
        // The contact moved last stays; the other goes to the same distance from the corner.
        const bool firstMoved = index == P1;
        const kglVector4& kept = firstMoved ? p1 : p3;
        kglVector4& other = firstMoved ? p3 : p1;
        if (parallel) {
            other = Foot(firstMoved ? a[1] : a[0], firstMoved ? d[1] : d[0], kept);
            // Between parallel lines the circle spans the gap, so the radius is half the distance
            // between the contacts.
            radius = kglLength3(p1 - p3) / 2;
        } else {
            other = x + kglUnitOrSame(other - x) * kglLength3(kept - x);
            h = halfAngle(kglUnitOrSame(p1 - x), kglUnitOrSame(p3 - x));
            // For lines at 90 degrees with both contacts at distance L, the chord is L * 1.414 and
            // cos h is 0.707, so the radius is L.
            radius = kglLength3(p3 - p1) / (2 * std::cos(h));
        }
        RefreshPage();
    }
    kglVector4 centre = (p1 + p3) * 0.5;
    sweep = 180;
    if (!parallel) {
        // The arc turns through 180 - 2h degrees: 90 for a right-angle corner; between parallel
        // lines a half circle.
        sweep = (90 - h * kglRadToDeg) * 2;
        // The centre lies on the bisector at radius / sin h from the corner: 1.414 * radius for a
        // right angle.
        centre = x + kglUnitOrSame((p1 - x) + (p3 - x)) * (radius / std::sin(h));
    }
    kglMatrix44 place;
    // The frame's first axis points to P1 and its second towards P3, or along the first line when
    // the lines are parallel.
    place.MultiplyFrame(centre, p1 - centre, parallel ? d[0] : p3 - centre);
    const bool complement = options[COMPLEMENT] != 0;
    // The complement draws the rest of the circle, from the sweep to 360, instead of 0 to the
    // sweep.
    kglArcIntoDesc(*desc, complement ? sweep : 0, complement ? 360 : sweep, radius,
                   kglArcPointCount(representation, count), false, place);
    // Cut lines are drawn only when asked for, when both of their descriptions exist and when the
    // arc has points.
    const bool cut = options[CUT] && cuts[0] && cuts[1] && desc->mshPoints.GetCount();
    if (cut) {
        // Each cut runs from its contact to the corner end or the far end of its line, as its
        // option chooses.
        kglLineIntoDesc(*cuts[0], p1, options[CUT1_TO_CORNER] ? a[0] : b[0]);
        kglLineIntoDesc(*cuts[1], p3, options[CUT2_TO_CORNER] ? a[1] : b[1]);
    }
    for (kglNode* input : slots)
        kglSetInputConsumed(*server, *this, input, cut);
    return kglRebuild::Rebuilt;
}

bool MT_CircleRacc2Tan::HandlePosition(int param, int, kglVector4& position) const
{
    if (param != P1 && param != P3)
        return false;
    position = param == P1 ? p1 : p3;
    return true;
}

void MT_CircleRacc2Tan::DrawHandles(kglLorix& d, kglWorld& world)
{
    world.BeginHighlight(1);
    kglDrawHandlePoint(d, P1, p1);
    kglDrawHandlePoint(d, P3, p3);
    world.EndHighlight();
}

intptr_t MT_CircleRacc2Tan::Answer(uint32_t message, intptr_t a, intptr_t b)
{
    static const int32_t lengthParams[] = {P1, P3, RADIUS, -1};
    switch (message) {
        case MT_MSG_COPY_MATRIX:
            if (!server)
                return 0;
            CopyMatrixToWorld();
            return 1;
        case MT_MSG_LENGTH_PARAMS: return kglMsgArg(lengthParams);
        case MT_MSG_INPUT_DELETED: {
            // Both slots are checked before any change is sent, so one deleted node clears every
            // slot that held it.
            const bool first = kglForgetDeletedInput(params[LINE1], slots[0], a);
            const bool second = kglForgetDeletedInput(params[LINE2], slots[1], a);
            if (first)
                Send(MT_MSG_CHANGED, LINE1);
            if (second)
                Send(MT_MSG_CHANGED, LINE2);
            return 0;
        }
        case MT_MSG_BUTTON_PRESSED: PlaceInClickedView(tangentPlacedInView, false); return 0;
        default: return DefaultProc(message, a, b);
    }
}
