// The segment on a curve's messages and rebuild: the working copy of the input and the curve
// chosen in it, the frame at the base point, the start, direction and end of the segment both
// ways (from the numbers or from a dragged handle), and what is written into the result.
#include "tools/curves/MT_SegmentOnCurve.h"

#include <algorithm>
#include <cmath>

#include "core/kglLinePlane.h"
#include "core/kglMatrix44.h"
#include "KGL_Lorix/kglLorix.h"
#include "nurbs/kglCurveChains.h"
#include "nurbs/kglNCurve.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglMain.h"
#include "scene/kglTextTable.h"
#include "scene/kglWorld.h"
#include "tools/curves/kglSegmentWriter.h"

namespace {

const kglCurveToolClass kSegmentOnCurveClass = {
    MT_SegmentOnCurve::kToolId, 17092, 9008, "icoSegmentOnCurve", 19050, 23, 0, false, false, false, 0};
constexpr uint32_t kCurveInput = 0x44;
// Curves whose points all lie this close are points; a cut this close to an end keeps nothing.
constexpr double kPointOnly = 1e-6, kNoCutPiece = 0.001;
// Below this a cross product of the derivatives counts as vanished.
constexpr double kNoCross = 0.5;
// Both Rebuild and Choose pass this as the approximation option, so the parameter Choose finds
// nearest P and the one Rebuild evaluates at t refer to equally approximated curves.
constexpr int kSegmentsPerSpan = 2;

// Rotates a direction about an axis through the origin; Place applies it twice, turning by -a1
// about the binormal and then by -a2 about the tangent.
kglVector4 TurnedAbout(const kglVector4& v, const kglVector4& axis, double degrees)
{
    kglMatrix44 turn;
    turn.RotateAxisDeg(axis, degrees);
    kglVector4 out;
    turn.TransformPoints(&v, &out, 1);
    return out;
}

// The foot of the perpendicular from q on the line, and its parameter there.
kglVector4 FootOnLine(const kglVector4& origin, const kglVector4& direction, const kglVector4& q, double& along)
{
    kglVector4 foot;
    kglProjectPointOnLine(&origin, &direction, &q, &foot, &along);
    // w is set to 1 so the foot can be stored as a point like P, S and E.
    foot.w = 1;
    return foot;
}

}  // namespace

int kglApproxNCurveOnce(kglNCurve& curve, double tolerance, int option)
{
    kglNCurve copy;
    if (!copy.Copy(curve))
        return 0;
    // The input is copied first because the result is written back into the same curve; a failed
    // approximation therefore leaves it empty.
    curve.Clear();
    return N_appgca(&copy, tolerance, 3, option, 0, &curve, &curve.ctx) == 0;
}

MT_SegmentOnCurve::MT_SegmentOnCurve() : kglCurveTool(kSegmentOnCurveClass, params, PARAM_COUNT)
{
    // These arrays are static, so the ones handed to the flags and choice parameters outlive the
    // constructor; each new tool refills them from the string table.
    static const char16_t* optionTexts[2];
    static const char16_t* cutTexts[3];
    static int32_t enabled[2] = {1, 1};
    optionTexts[0] = kglLoadString(17075);
    optionTexts[1] = kglLoadString(17076);
    for (int i = 0; i < 3; i++)
        cutTexts[i] = kglLoadString(17077 + uint32_t(i));
    kglSetCurveParam(params[CURVE], 17080);
    params[CURVE].flags = kCurveInput;
    params[CURVE].promptSource = BASE;
    kglSetDoubleParam(params[T], 17083, 0, &t, 0.1, 1.0);
    kglSetBounds(params[T], true, 0, true, 1);
    kglSetPointParam(params[BASE], 17081, 6, &p);
    kglSetPointParam(params[END], 17082, 4, &e);
    kglSetDoubleParam(params[LENGTH], 17084, 0, &length, 0.1, 1.0);
    kglSetBounds(params[LENGTH], false, -10, false, 10);
    kglSetPointParam(params[GRIP], 17085, 1, &h);
    kglSetDoubleParam(params[ANGLE1], 17086, 0, &a1, 1.0, 5.0);
    kglSetBounds(params[ANGLE1], false, 0, false, 360);
    kglSetDoubleParam(params[ANGLE2], 17087, 0, &a2, 1.0, 5.0);
    kglSetBounds(params[ANGLE2], false, 0, false, 360);
    kglSetDoubleParam(params[OFFSET], 17088, 0, &offset, 0.1, 1.0);
    kglSetBounds(params[OFFSET], false, -10, false, 10);
    kglSetPointParam(params[START], 17088, 1, &s);
    kglSetFlagsParam(params[OPTIONS], 17090, options, optionTexts, enabled, 2);
    kglSetChoiceParam(params[CUT], 17091, cut, cutTexts, 3);
}

intptr_t MT_SegmentOnCurve::Answer(uint32_t message, intptr_t a, intptr_t b)
{
    // 4 is LENGTH in Param; -1 ends the list.
    static int32_t lengthParams[] = {4, -1};
    switch (message) {
        case MT_MSG_COPY_MATRIX: return CopyMatrixToWorld();
        case MT_MSG_INPUT_DELETED:
            inputs.Deleted(reinterpret_cast<kglNode*>(a));
            return 0;
        // Only sign is saved; every other value is rebuilt from the parameters.
        case MT_MSG_SAVE_DATA: return kglWriteToolDoubles(reinterpret_cast<kglStream*>(a), &sign, 1);
        case MT_MSG_LOAD_DATA: {
            double read = 0;
            // Any value other than exactly 1 or -1 is rejected: the load returns 0 and sign keeps
            // its value.
            if (!kglReadToolDoubles(reinterpret_cast<kglStream*>(a), &read, 1) || (read != 1 && read != -1))
                return 0;
            sign = read;
            return 1;
        }
        case MT_MSG_DRAW_SNAP_POINTS: DrawSnapPoints(); return 0;
        case MT_MSG_LENGTH_PARAMS: return kglMsgArg(lengthParams);
        default: return DefaultProc(message, a, b);
    }
}

// Every handle is answered; the end, the base and the start have positions.
bool MT_SegmentOnCurve::HandlePosition(int param, int, kglVector4& position) const
{
    kglHandlePoint({{END, &e}, {BASE, &p}, {START, &s}}, param, position);
    return true;
}

void MT_SegmentOnCurve::AddSnapPoints(kglFastMesh<kglVector4>& list) const
{
    // Besides E, P and S, the list holds the midpoint of S and P, the points half a length ahead
    // of and behind S, and S - D·L, which is where the symmetric option starts the segment. Each
    // point's w is reset to 1 because a sum such as s + p carries whatever w the arithmetic
    // produces.
    const kglVector4 step = d * length;
    for (const kglVector4& point : {e, p, s, 0.5 * (s + p), s + 0.5 * step, s - 0.5 * step, s - step})
        list.Append({point.x, point.y, point.z, 1});
}

void MT_SegmentOnCurve::DrawFeedback(kglLorix& display, kglWorld& world)
{
    // Place sets S = P + N·offset, so with a zero offset the connector would have no length.
    if (offset == 0)
        return;
    kglFastMesh<kglVector4> line;
    line.Append(p);
    line.Append(s);
    kglDrawPolyline(display, world, line, false);
}

void MT_SegmentOnCurve::DrawHandles(kglLorix& display, kglWorld& world)
{
    world.BeginHighlight(1);
    kglDrawHandlePoint(display, END, e);
    display.SetRasterOffsetPlane(-1);
    display.SetLineWidth(2);
    // The grip covers the middle of the segment, from 0.2 to 0.8 of the length from S; for a
    // length of 10 it runs from S + 2D to S + 8D.
    kglDrawHandleLine(display, GRIP, s + d * (0.2 * length), s + d * (0.8 * length));
    display.SetLineWidth(1);
    display.SetRasterOffsetPlane(0);
    kglDrawHandlePoint(display, BASE, p);
    kglDrawHandlePoint(display, START, s);
    world.EndHighlight();
}

kglRebuild MT_SegmentOnCurve::Rebuild(int index)
{
    // The result is reset first, so every early return below leaves it empty.
    resultLeaf->SendKernel(LK_MSG_RESET);
    RefreshPage();
    bool same = true;
    // The working copy is rebuilt only for a full rebuild or a change of curve; same stays true
    // when Link reports no newly linked input, which lets Choose keep the earlier curve index.
    if (index == CURVE || index == -1) {
        chosen = nullptr;
        working.Clear();
        same = inputs.Link(*server, index) == 0;
    }
    kglLeaf* curve = inputs.Curve(0);
    // A pick is moved into the curve's own coordinates through its inverted global matrix, because
    // the working copy and P are expressed in those coordinates.
    if (curve && pickedAt) {
        kglMatrix44 toCurve;
        curve->GetGlobalMatrix(&toCurve, 0);
        toCurve.InvertInPlace();
        p = *pickedAt;
        toCurve.TransformPointsInPlace(&p, 1);
        p.w = 1;
    }
    if (!curve)
        return kglRebuild::Rebuilt;
    if ((index == -1 || index == CURVE || index == BASE) && !Choose(*curve, same, index))
        return kglRebuild::Rebuilt;
    RefreshPage();
    if (!chosen)
        return kglRebuild::Rebuilt;
    // The result takes the curve's global matrix, so points written in curve coordinates appear
    // where the curve is.
    curve->GetGlobalMatrix(&resultLeaf->matrix, 0);
    // A curve the library cannot approximate leaves the result empty.
    kglNCurve g;
    double at[3], d1[3], d2[3];
    if (!g.SetFromCurveDesc(chosen) || !kglApproxNCurveOnce(g, kglGetMain()->GetTolerance(), kSegmentsPerSpan) ||
        !std::isfinite(t))
        return kglRebuild::Rebuilt;
    // The knots are mapped onto 0..1 so that t, whose bounds are 0 and 1, spans the whole curve.
    g.ReparametrizeKnots(0, 1);
    if (!g.Evaluate(t, at, d1, d2))
        return kglRebuild::Rebuilt;
    // P is replaced by the evaluated point, which snaps a dragged base onto the curve.
    p = {at[0], at[1], at[2], 1};
    FrameAt({d1[0], d1[1], d1[2], 1}, {d2[0], d2[1], d2[2], 1});
    Place(index);
    // Typed values that are not finite give no segment rather than points nobody can use.
    if (!kglFinite3(s) || !kglFinite3(e) || !std::isfinite(length) || !std::isfinite(offset))
        return kglRebuild::Rebuilt;
    return Write(*curve, g);
}

bool MT_SegmentOnCurve::Choose(kglLeaf& curve, bool same, int index)
{
    auto* data = reinterpret_cast<kglLKLD_NurbsCurve*>(curve.SendKernel(LK_MSG_GET_DATA));
    const double tol = kglGetMain()->GetTolerance();
    if (!data || !working.Copy(data))
        return false;
    working.FindJoins(tol, 0);
    const int count = int(working.mshpCurves.GetCount());
    // Keeps the earlier curve, clamping its index to the count: index 5 among 3 curves becomes 2.
    // With no curves, min gives -1, max raises it to 0, and chosen is null.
    if (same && index != BASE) {
        chosenIndex = std::max(0, std::min(chosenIndex, count - 1));
        chosen = count ? working.mshpCurves[uint32_t(chosenIndex)] : nullptr;
        return true;
    }
    // best < 0 means no curve has been accepted yet. Because the comparison is strict, a tie keeps
    // the earlier curve. If no curve qualifies, chosen stays null and t stays 0, and Rebuild then
    // stops with an empty result.
    double best = -1;
    chosen = nullptr;
    chosenIndex = 0;
    t = 0;
    for (int i = 0; i < count; i++) {
        kglLKLD_NurbsCurveDesc* desc = working.mshpCurves[uint32_t(i)];
        if (!desc || !desc->IsValid(0) || desc->IsDegenerate(kPointOnly))
            continue;
        kglNCurve g;
        double u = 0, distance = 0;
        if (!g.SetFromCurveDesc(desc) || !kglApproxNCurveOnce(g, tol, kSegmentsPerSpan))
            continue;
        g.ReparametrizeKnots(0, 1);
        if (!g.FindClosestPoint(p, nullptr, 0, tol, &u, &distance) || !(best < 0 || distance < best))
            continue;
        best = distance;
        chosen = desc;
        chosenIndex = i;
        t = u;
    }
    return true;
}

void MT_SegmentOnCurve::FrameAt(const kglVector4& d1, const kglVector4& d2)
{
    tangent = kglUnitVector(d1);
    k = kglVec3Cross(d1, d2);
    // When Normalize reports less than kNoCross, for example at a straight stretch where d1 × d2
    // vanishes, the binormal falls back to the part of the z axis perpendicular to d1.
    if (k.Normalize() < kNoCross) {
        k = kglVec3Cross(d1, kglVec3Cross({0, 0, 1, 1}, d1));
        k.Normalize();
    }
    n = kglVec3Cross(tangent, k);
    // The same fallback applies to N, this time using the part of the x axis perpendicular to d1.
    if (n.Normalize() < kNoCross) {
        n = kglVec3Cross(d1, kglVec3Cross({1, 0, 0, 1}, d1));
        n.Normalize();
    }
    // The reference is fixed once, at the first frame. For a new tool sign is 1, so r = N and sign
    // stays 1. After a load with sign -1, r = -N, the dot product below is negative, and N is
    // flipped again to the side it had when saved.
    if (referencePending) {
        r = n * sign;
        referencePending = 0;
    }
    // N stays on the side of the first normal while the base point moves, and the sign says
    // whether that is against the curve's own normal here: kept as that answer rather than
    // turned at each recompute, it means the same after any number of recomputes and saves.
    sign = kglVec3Dot(r, n) < 0 ? -1 : 1;
    n = n * sign;
    // K is flipped together with N so that N = T × K still holds.
    k = k * sign;
}

void MT_SegmentOnCurve::Place(int index)
{
    kglVector4 v = n * offset;
    // A dragged start is projected onto the normal line through P, and its parameter there becomes
    // the offset, so S never leaves that line.
    if (index == START) {
        s = FootOnLine(p, n, s, offset);
        v = s - p;
    } else {
        s = p + v;
    }
    s.w = 1;
    if (index == GRIP) {
        // k × ((h - s) × k) removes the binormal part of the grip direction, which keeps D in the
        // tangent–normal plane. a1 is then its angle from the tangent, measured toward N: D = N
        // gives 90, and D = -N gives 90 from acos, turned into 270.
        d = kglUnitVector(kglVec3Cross(k, kglVec3Cross(h - s, k)));
        a1 = std::acos(std::clamp(kglVec3Dot(tangent, d), -1.0, 1.0)) * kglRadToDeg;
        if (kglVec3Dot(n, d) < 0)
            a1 = 360 - a1;
    } else {
        d = kglUnitVector(TurnedAbout(TurnedAbout(tangent, k, -a1), tangent, -a2));
    }
    // Unless the end itself is being edited, E follows from the length. Every end drag after the
    // first is projected onto the line of D, and its parameter, which can be negative, becomes the
    // length.
    if (index != END) {
        e = s + d * length;
    } else if (firstEndMove) {
        PlaceEndFirstTime();
    } else {
        e = FootOnLine(s, d, e, length);
    }
    e.w = 1;
}

// The first drag of the end chooses between the normal and the current direction, whichever
// line passes nearer the dragged point; E = S + D L holds afterwards either way.
void MT_SegmentOnCurve::PlaceEndFirstTime()
{
    double alongNormal = 0, alongD = 0;
    const kglVector4 f1 = FootOnLine(s, n, e, alongNormal), f2 = FootOnLine(s, d, e, alongD);
    // The flag is cleared before either branch, so later drags only project.
    firstEndMove = 0;
    // A tie goes to the current direction.
    if (kglLength3(f2 - e) <= kglLength3(f1 - e)) {
        e = f2;
        length = alongD;
        return;
    }
    e = f1;
    // The angles follow the convention the grip uses, with +N at 90 and -N at 270, and the length
    // is made positive because D already points toward the drag.
    d = alongNormal < 0 ? -n : n;
    a1 = alongNormal < 0 ? 270 : 90;
    a2 = 0;
    length = std::fabs(alongNormal);
}

kglRebuild MT_SegmentOnCurve::Write(kglLeaf& curve, kglNCurve& g)
{
    const double tol = kglGetMain()->GetTolerance();
    // The segment is written only when its length exceeds the tolerance. With the symmetric option
    // it starts at 2S - E, the mirror of E about S: for S = (0,0,0) and E = (3,0,0) it runs from
    // (-3,0,0) to E.
    if (std::fabs(length) > tol && !kglAppendSegment(*resultLeaf, options[SYMMETRIC] ? 2 * s - e : s, e))
        return kglRebuild::Refused;
    if (options[CONNECTOR] && std::fabs(offset) > tol && !kglAppendSegment(*resultLeaf, s, p))
        return kglRebuild::Refused;
    // The curve counts as consumed unless the cut option keeps it.
    kglSetInputConsumed(*server, *this, &curve, !cut[KEEP_CURVE]);
    if (!cut[KEEP_CURVE]) {
        const bool before = cut[BEFORE_BASE] != 0;
        double u0 = 0, u1 = 1;
        g.GetDomain(&u0, &u1);
        // Cutting before the base keeps the domain from u0 to t; any other cut keeps it from t to
        // u1.
        const double from = before ? u0 : t, to = before ? t : u1;
        kglNCurve piece;
        // No piece is made when t lies within kNoCutPiece of the kept side's end; for example, u1
        // = 1 and t = 0.9995 keep nothing after the base.
        if ((before ? std::fabs(u0 - t) : std::fabs(u1 - t)) > kNoCutPiece && piece.Copy(g) && piece.Trim(from, to)) {
            auto* made = reinterpret_cast<kglLKLD_NurbsCurveDesc*>(resultLeaf->SendKernel(LK_MSG_NEW_DESC, nullptr));
            // A description that cannot be filled is removed again rather than left empty in the
            // result.
            if (made && (!piece.GetCurveDesc(made) || !kglClearPointFlags(*made)))
                resultLeaf->SendKernel(LK_MSG_REMOVE_DESC, made);
        }
        // Walks the chain of curves joined to the chosen one, from the end set by the cut, and
        // adds each of them to the result.
        kglCurveChainWalker walker;
        walker.Init(chosen, 0);
        walker.SetEnd(before ? 1 : 0);
        while (kglLKLD_NurbsCurveDesc* next = walker.Next())
            resultLeaf->SendKernel(LK_MSG_NEW_DESC, next);
        if (auto* data = reinterpret_cast<kglLKLD_NurbsCurve*>(resultLeaf->SendKernel(LK_MSG_GET_DATA)))
            data->FindJoins(tol, 0);
    }
    RefreshPage();
    resultLeaf->SendKernel(LK_MSG_INVALIDATE);
    return kglRebuild::Rebuilt;
}
