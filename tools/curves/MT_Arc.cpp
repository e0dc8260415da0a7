// The arc tools: parameters, the rebuilds from a start point and sweep, three points or two
// ends and a radius, the construction lines, handles and snap points, and MT_Arc's saved
// placement.
#include "tools/curves/MT_Arc.h"

#include <algorithm>
#include <cmath>

#include "KGL_Lorix/kglLorix.h"
#include "core/kglLinePlane.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglTextTable.h"
#include "scene/kglWorld.h"
#include "tools/curves/kglArcCurves.h"

namespace {

constexpr uint32_t kArcNameText = 19053;
// Radii are never allowed below this, so the arc never shrinks to a point.
constexpr double kLeastRadius = 0.001;
constexpr double kRadiiJoinTolerance = 1e-8;
constexpr double kSameEnds = 0.00001;

// Every arc tool numbers its leaves with the counter of MT_Arc.
const kglCurveToolClass arcClass{70, 16375, 9014, "icoArcC2P", kArcNameText, 70, 1, true, true, true, 16376};
const kglCurveToolClass arc3pClass{71, 16386, 9014, "icoArc3P", kArcNameText, 70, 0, false, true, true, 0};
const kglCurveToolClass arc3p2Class{164, 17010, 9014, "icoArc3P_2", kArcNameText, 70, 0, false, true, true, 0};
const kglCurveToolClass arc2prClass{196, 17420, 9014, "icoArc2pr", kArcNameText, 70, 1, true, true, false, 0};

// Degrees in the range -180 to 180, from atan2 of y over x; (0, 1) gives 90 and (-1, 0) gives 180.
double AngleDeg(const kglVector4& p)
{
    return std::atan2(p.y, p.x) * kglRadToDeg;
}

kglVector4 Carried(const kglMatrix44& m, kglVector4 p)
{
    // p is a copy, so the caller's point stays as it was.
    m.TransformPointsInPlace(&p, 1);
    return p;
}

// The point in the plane of the inverse of m, its z dropped.
kglVector4 InPlane(const kglMatrix44& m, const kglVector4& p)
{
    kglMatrix44 inverse;
    // The inverse is computed again on every call.
    m.Invert(inverse);
    kglVector4 local = Carried(inverse, p);
    local.z = 0;
    return local;
}

// The point at the radius from the centre in its direction from the leaf's origin.
kglVector4 AtLength(kglVector4 p, double length)
{
    p.Normalize();
    return p * length;
}

}  // namespace

void kglArcTool::SetArcParams(kglMTParameter* p, uint32_t firstText)
{
    kglSetChoiceParam(p[0], firstText, constructionLines, kglConstructionLineTexts);
    kglSetRepresentationParam(p[1], firstText + 1, representation);
    kglSetIntParam(p[2], firstText + 2, &count, 3, 16);
}

bool kglArcTool::FreshDescs()
{
    // Both radii are cleared first, so a refused description or construction lines that are off
    // leave them null, which ConstructionLines checks.
    radii[0] = radii[1] = nullptr;
    if (!FreshDesc())
        return false;
    // The second entry of the choice puts the two radii into the curve itself, each as a
    // description of its own.
    if (constructionLines[1])
        for (auto*& line : radii)
            line = reinterpret_cast<kglLKLD_NurbsCurveDesc*>(resultLeaf->SendKernel(LK_MSG_NEW_DESC, nullptr));
    return true;
}

void kglArcTool::Arc(double start, double end, double radius, bool closed)
{
    kglArcIntoDesc(*desc, start, end, radius, kglArcPointCount(representation, count), closed, place);
}

void kglArcTool::ConstructionLines(const kglVector4& start, const kglVector4& centre, const kglVector4& end)
{
    // Nothing is added when the radii are not wanted or were not made, or when the arc came out
    // with no points, for example from a non-finite value.
    if (!constructionLines[1] || !radii[0] || !radii[1] || desc->mshPoints.GetCount() == 0)
        return;
    kglLineIntoDesc(*radii[0], start, centre);
    kglLineIntoDesc(*radii[1], centre, end);
    // Joining the curve's pieces makes start, radii and arc one connected path.
    if (auto* data = reinterpret_cast<kglLKLD_NurbsCurve*>(resultLeaf->SendKernel(LK_MSG_GET_DATA)))
        data->FindJoinsDefault(kRadiiJoinTolerance);
}

void kglArcTool::DrawConstructionStrip(kglLorix& d, kglWorld& world, std::initializer_list<kglVector4> points) const
{
    // With the radii part of the curve, the leaf already shows them, so the strip is drawn only as
    // feedback when they are not.
    if (constructionLines[1])
        return;
    world.BeginHighlight(5);
    d.BeginPrimitive(kglLX_LineStrip, uint32_t(points.size()));
    for (const kglVector4& p : points)
        d.AddVertex(p);
    d.EndPrimitive();
    world.EndHighlight();
}

void kglArcTool::AddSnapPoints(kglFastMesh<kglVector4>& list) const
{
    list.Append(Centre());
}

kglVector4 kglArcTool::Centre() const
{
    // The local origin carried by place, which is the arc's centre.
    return Carried(place, {0, 0, 0, 1});
}

intptr_t kglArcTool::Answer(uint32_t message, intptr_t a, intptr_t b)
{
    switch (message) {
        case MT_MSG_COPY_MATRIX: CopyMatrixToWorld(); return 0;
        case MT_MSG_DRAW_SNAP_POINTS: DrawSnapPoints(); return 0;
        default: return DefaultProc(message, a, b);
    }
}

MT_Arc::MT_Arc() : kglArcTool(arcClass, params, PARAM_COUNT)
{
    // The texts are static so the array stays valid after the constructor returns.
    static const char16_t* directionTexts[2];
    directionTexts[0] = kglLoadString(17046);
    directionTexts[1] = kglLoadString(17047);
    kglSetPointParam(params[START], 16370, MTP_FLAG_INPUT, &start);
    kglSetPointParam(params[END], 16371, MTP_FLAG_INPUT, &end);
    kglSetDoubleParam(params[SWEEP], 16368, 0, &sweep, 1.0, 5.0);
    // The sweep is held between 0 and 360; the radius has only a lower bound, kLeastRadius.
    kglSetBounds(params[SWEEP], true, 0, true, 360);
    kglSetDoubleParam(params[RADIUS], 16369, 0, &radius, 0.1, 1.0);
    kglSetBounds(params[RADIUS], true, kLeastRadius, false, 10.0);
    SetArcParams(&params[LINES], 16372);
    kglSetChoiceParam(params[DIRECTION], 17048, direction, directionTexts);
}

void MT_Arc::TakeInput(int index)
{
    const kglVector4 centre = Centre();
    // Sets end at the start's angle plus the sweep, on the current radius. For example, with start
    // local (2, 0) and a sweep of 90, end is local (0, 2) carried into the leaf's frame.
    auto endFromSweep = [&] {
        const double e = AngleDeg(InPlane(place, start)) * kglDegToRad + sweep * kglDegToRad;
        end = Carried(place, {radius * std::cos(e), radius * std::sin(e), 0, 1});
    };
    switch (index) {
        case START: {
            // The start is dropped into the arc's plane, and its distance from the centre becomes
            // the radius, so local (3, 4, z) gives 5. The end then follows the sweep.
            const kglVector4 local = InPlane(place, start);
            radius = std::max(kglLength3(local), kLeastRadius);
            start = Carried(place, local);
            endFromSweep();
            break;
        }
        case END: {
            // The end is pulled onto the circle along its direction from the centre. The sweep is
            // the difference of the two angles and may be negative: a start at 90 and an end at 0
            // give -90.
            const kglVector4 local = InPlane(place, centre + AtLength(end - centre, radius));
            end = Carried(place, local);
            sweep = AngleDeg(local) - AngleDeg(InPlane(place, start));
            break;
        }
        case SWEEP: endFromSweep(); break;
        case RADIUS:
            // Both ends slide along their directions from the centre onto the typed radius, and
            // the sweep is kept.
            start = centre + AtLength(start - centre, radius);
            end = centre + AtLength(end - centre, radius);
            break;
        // The count can be edited only while the representation's second entry is on.
        case REPRESENTATION: server->SetParamState(this, COUNT, representation[1] ? 1 : 0); break;
        case COUNT: CapCount(count); break;
        default: break;
    }
}

kglRebuild MT_Arc::Rebuild(int index)
{
    TakeInput(index);
    // The clamp is repeated because only START clamps the radius inside TakeInput.
    radius = std::max(radius, kLeastRadius);
    if (!FreshDescs())
        return kglRebuild::Refused;
    RefreshPage();
    double from = AngleDeg(InPlane(place, start)), to = from + sweep;
    // The arc is closed when both angles meet modulo 360; from 30 with a sweep of 360 gives 30 and
    // 390, both 30.
    const bool closed = std::fmod(from, 360) == std::fmod(to, 360);
    // While the arc is being created, dragging the end past 180 degrees, for example from 0 to
    // 200, or behind the start flips the direction choice once and ends the creation phase.
    if (creating && index == END && (to - from > 180 || from > to)) {
        direction[0] = 0;
        direction[1] = 1;
        creating = 0;
        RefreshPage();
    }
    // The second direction builds the arc from the end angle back to the start angle.
    if (direction[1])
        std::swap(from, to);
    Arc(from, to, radius, closed);
    ConstructionLines(start, Centre(), end);
    RefreshPage();
    CopyMatrixToWorld();
    return kglRebuild::Rebuilt;
}

bool MT_Arc::HandlePosition(int param, int, kglVector4& position) const
{
    if (param != START && param != END)
        return false;
    position = param == START ? start : end;
    return true;
}

void MT_Arc::DrawFeedback(kglLorix& d, kglWorld& world)
{
    DrawConstructionStrip(d, world, {start, Centre()});
}

void MT_Arc::DrawHandles(kglLorix& d, kglWorld& world)
{
    world.BeginHighlight(1);
    kglDrawHandlePoint(d, START, start);
    kglDrawHandlePoint(d, END, end);
    world.EndHighlight();
    world.BeginHighlight(3);
    kglDrawHandleLine(d, END, end, Centre());
    world.EndHighlight();
}

intptr_t MT_Arc::Answer(uint32_t message, intptr_t a, intptr_t b)
{
    static const int32_t lengthParams[] = {RADIUS, START, END, -1};
    switch (message) {
        // Of the tool's state, only the 16 doubles of place are written to and read from the
        // stream.
        case MT_MSG_SAVE_DATA: return kglWriteToolDoubles(reinterpret_cast<kglStream*>(a), place.m, 16);
        case MT_MSG_LOAD_DATA: return kglReadToolDoubles(reinterpret_cast<kglStream*>(a), place.m, 16);
        // The list ends at -1.
        case MT_MSG_LENGTH_PARAMS: return kglMsgArg(lengthParams);
        default: return kglArcTool::Answer(message, a, b);
    }
}

kglArc3pTool::kglArc3pTool(const kglCurveToolClass& toolClass, int b, int m)
    : kglArcTool(toolClass, params, PARAM_COUNT), b(b), m(m)
{
    for (int i = FIRST; i <= THIRD; i++)
        kglSetPointParam(params[i], 16377 + i, MTP_FLAG_INPUT, &points[i]);
    kglSetPointParam(params[CENTRE], 16381, MTP_FLAG_NO_SLIDER, &centre);
    kglSetDoubleParam(params[SWEEP], 16380, MTP_FLAG_NO_SLIDER, &sweep, 0.1, 1.0);
    kglSetDoubleParam(params[RADIUS], 16382, MTP_FLAG_NO_SLIDER, &radius, 0.1, 1.0);
    SetArcParams(&params[LINES], 16383);
}

// MT_Arc3p takes the end as its second point and the point on the arc as its third; MT_Arc3p_2
// takes them the other way round.
MT_Arc3p::MT_Arc3p() : kglArc3pTool(arc3pClass, SECOND, THIRD) {}

MT_Arc3p_2::MT_Arc3p_2() : kglArc3pTool(arc3p2Class, THIRD, SECOND) {}

// Until the end point is given the others follow the given ones, so the preview stays a line.
// Points that coincide or lie on one line give the straight line through them.
void kglArc3pTool::Ended()
{
    // For MT_Arc3p, whose end comes second, Rebuild ends the creation phase when that point moves.
    if (m == SECOND)
        creating = 0;
}

kglRebuild kglArc3pTool::Rebuild(int index)
{
    kglVector4 &a = points[0], &pb = points[b], &pm = points[m];
    if (index == COUNT)
        CapCount(count);
    if (index == b)
        creating = 0;
    // While creating, moving A collapses B and M onto it, and moving M carries B with it.
    if (creating && index == FIRST)
        pm = pb = a;
    else if (creating && index == m)
        pb = pm;
    if (!FreshDescs())
        return kglRebuild::Refused;
    // u points from B to A, v from M to A and w from B to M, all normalized, with their lengths
    // kept.
    kglVector4 u = a - pb, v = a - pm, w = pm - pb;
    const double lu = u.Normalize(), lv = v.Normalize(), lw = w.Normalize();
    const double along = kglVec3Dot(u, w);
    // Degenerate input becomes a straight line. A = (0,0), B = (1,0), M = (2,0) gives along = -1,
    // so toM draws A to M. A = (0,0), B = (2,0), M = (1,0) gives along = 1, so toB draws A to B. A
    // coinciding with B also gives toM, and M coinciding with A gives toB.
    const bool toM = lu < 0.001 || (lv >= 0.001 && (lw < 0.001 || along < -0.99999999));
    const bool toB = !toM && (lv < 0.001 || along > 0.99999999);
    if (toM || toB) {
        kglLineIntoDesc(*desc, a, toM ? pm : pb);
        // A straight result has no sweep or radius, and its centre is put at A.
        sweep = radius = 0;
        centre = a;
    } else {
        // n is normal to the plane of the three points. d1 and d2 are the in-plane perpendiculars
        // of chords A to B and B to M, and the point closest to both bisectors through the chord
        // midpoints is the circle's centre.
        const kglVector4 n = kglVec3Cross(pb - pm, a - pb);
        const kglVector4 d1 = kglVec3Cross(n, a - pb), d2 = kglVec3Cross(n, pb - pm);
        const kglVector4 m1 = (a + pb) * 0.5, m2 = (pb + pm) * 0.5;
        kglLineLineClosest(&m1, &d1, &m2, &d2, nullptr, nullptr, &centre);
        // The w is reset so the centre is a point again.
        centre.w = 1;
        radius = kglLength3(a - centre);
        place.SetIdentity();
        // The frame's origin is the centre, its x axis points at A and its y axis is in the plane
        // of the three points.
        place.MultiplyFrame(centre, a - centre, kglVec3Cross(n, a - centre));
        // A lies on the frame's x axis and M comes before B counter-clockwise from it.
        sweep = AngleDeg(InPlane(place, pb)) - AngleDeg(InPlane(place, a));
        // The sweep is wrapped into 0 to 360, so -90 becomes 270.
        if (sweep < 0)
            sweep += 360;
        Arc(0, sweep, radius, false);
        ConstructionLines(a, centre, pb);
    }
    RefreshPage();
    // The leaf is invalidated in both branches, after the line or the arc is written.
    resultLeaf->SendKernel(LK_MSG_INVALIDATE);
    return kglRebuild::Rebuilt;
}

bool kglArc3pTool::HandlePosition(int param, int, kglVector4& position) const
{
    if (param < FIRST || param > THIRD)
        return false;
    position = points[param];
    return true;
}

void kglArc3pTool::AddSnapPoints(kglFastMesh<kglVector4>& list) const
{
    list.Append(centre);
}

void kglArc3pTool::DrawFeedback(kglLorix& d, kglWorld& world)
{
    DrawConstructionStrip(d, world, {points[0], centre, points[m]});
}

void kglArc3pTool::DrawHandles(kglLorix& d, kglWorld& world)
{
    world.BeginHighlight(1);
    for (int i = FIRST; i <= THIRD; i++)
        kglDrawHandlePoint(d, i, points[i]);
    world.EndHighlight();
}

intptr_t kglArc3pTool::Answer(uint32_t message, intptr_t a, intptr_t b)
{
    static const int32_t arc3pLengths[] = {0, 1, 2, -1}, arc3p2Lengths[] = {0, 2, 1, -1};
    if (message == MT_MSG_LENGTH_PARAMS)
        return kglMsgArg(m == THIRD ? arc3pLengths : arc3p2Lengths);
    return kglArcTool::Answer(message, a, b);
}

MT_Arc2pr::MT_Arc2pr() : kglArcTool(arc2prClass, params, PARAM_COUNT)
{
    static const char16_t* sideTexts[2];
    // Both side flags can always be changed.
    static int32_t bothEnabled[2] = {1, 1};
    sideTexts[0] = kglLoadString(17417);
    sideTexts[1] = kglLoadString(17418);
    kglSetPointParam(params[A], 16377, 0, &ends[0]);
    kglSetPointParam(params[B], 16378, MTP_FLAG_INPUT, &ends[1]);
    kglSetDoubleParam(params[RADIUS], 16382, MTP_FLAG_INPUT, &radius, 0.1, 1.0);
    kglSetBounds(params[RADIUS], true, 0, false, 10.0);
    kglSetDoubleParam(params[SWEEP], 16380, MTP_FLAG_NO_SLIDER, &sweep, 1.0, 5.0);
    kglSetPointParam(params[CENTRE], 16381, MTP_FLAG_NO_SLIDER, &centre);
    kglSetFlagsParam(params[SIDES], 17419, sides, sideTexts, bothEnabled, 2);
    SetArcParams(&params[LINES], 16383);
}

// The centre lies left of the chord from A to B, or right with the other side chosen; the arc is
// the minor one on that side, or the major one.
kglRebuild MT_Arc2pr::Rebuild(int index)
{
    kglVector4 &a = ends[0], &b = ends[1];
    // The leaf is emptied before any early return, so a refused or kept result leaves no stale
    // arc.
    resultLeaf->SendKernel(LK_MSG_RESET);
    desc = nullptr;
    if (index == COUNT)
        CapCount(count);
    // A moved end is dropped onto the leaf's plane z = 0.
    if (index == A)
        a.z = 0;
    if (index == B)
        b.z = 0;
    if (index == RADIUS)
        creating = 0;
    // While creating, B follows A, so the ends coincide and nothing is built.
    if (creating && index == A)
        b = a;
    kglVector4 d = b - a;
    const double h = d.Normalize() / 2;
    // The negated test also catches a NaN half chord. Ends that coincide return Kept; a non-finite
    // radius returns Rebuilt with the leaf left empty.
    if (!(h >= kSameEnds) || !std::isfinite(radius))
        return h < kSameEnds ? kglRebuild::Kept : kglRebuild::Rebuilt;
    // A radius shorter than half the chord becomes half the chord, giving a half circle; ends
    // (0,0) and (4,0) with radius 1 give radius 2.
    radius = std::max(radius, h);
    const double s = sides[OTHER_SIDE] ? -1 : 1;
    // The centre sits on the chord's left normal at sqrt(r² - h²) from the midpoint. For A =
    // (0,0), B = (4,0) and r = 2.5, h = 2, so the centre is (2, 1.5).
    centre = (a + b) * 0.5 + kglVector4{-d.y, d.x, 0, 1} * (std::sqrt(radius * radius - h * h) * s);
    // Continuing the example, from is about -143.13, to is about -36.87 and the sweep is about
    // 106.26.
    double from = AngleDeg(a - centre), to = AngleDeg(b - centre);
    sweep = to - from;
    if (sides[OTHER_SIDE])
        std::swap(from, to);
    // The major arc runs the other way round and covers 360 minus the minor sweep; this swap
    // undoes the other side's swap.
    if (sides[MAJOR_ARC]) {
        std::swap(from, to);
        sweep = 360 - sweep;
    }
    if (!FreshDescs())
        return kglRebuild::Refused;
    place.SetIdentity();
    // place is a pure translation, so the angles above, measured in the leaf's axes, are used as
    // they stand.
    place.Translate(centre);
    Arc(from, to, radius, false);
    ConstructionLines(a, centre, b);
    RefreshPage();
    return kglRebuild::Rebuilt;
}

bool MT_Arc2pr::HandlePosition(int param, int, kglVector4& position) const
{
    if (param != A && param != B)
        return false;
    position = ends[param];
    return true;
}

void MT_Arc2pr::AddSnapPoints(kglFastMesh<kglVector4>& list) const
{
    list.Append(ends[0]);
    list.Append(ends[1]);
    list.Append(centre);
}

void MT_Arc2pr::DrawFeedback(kglLorix& d, kglWorld& world)
{
    DrawConstructionStrip(d, world, {ends[0], centre, ends[1]});
}

void MT_Arc2pr::DrawHandles(kglLorix& d, kglWorld& world)
{
    world.BeginHighlight(1);
    kglDrawHandlePoint(d, A, ends[0]);
    kglDrawHandlePoint(d, B, ends[1]);
    world.EndHighlight();
}

intptr_t MT_Arc2pr::Answer(uint32_t message, intptr_t a, intptr_t b)
{
    static const int32_t lengthParams[] = {A, B, -1};
    if (message == MT_MSG_LENGTH_PARAMS)
        return kglMsgArg(lengthParams);
    return kglArcTool::Answer(message, a, b);
}
