// The line-and-arc chain tool: the closing copy of the first vertex, the segments built one
// after another from the incoming direction, the tangent snap of lines, vertex insertion and
// deletion with their segment kinds, and the marks and kinds of the model file.
#include "tools/curves/MT_ArcMixed.h"

#include <algorithm>
#include <cmath>

#include "KGL_Lorix/kglLorix.h"
#include "core/kglLinePlane.h"
#include "core/kglMatrix44.h"
#include "core/kglStream.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "nurbs/kglNCurve.h"
#include "scene/draw/kglHitRecord.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglBinaryData.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglTextTable.h"
#include "scene/kglWorld.h"
#include "tools/curves/kglArcCurves.h"

namespace {

// Vertices closer than this (squared) are one place: a closing vertex, a degenerate segment.
constexpr double kSamePlaceSquared = 0.05;
// A line's end is snapped when it lies closer than this to the incoming tangent line.
constexpr double kSnapDistance = 0.5;
// A cross product of chord and tangent shorter than this means the chord runs along the tangent,
// and an arc is then built as a line.
constexpr double kOnTangent = 0.00001;
constexpr double kJoinTolerance = 0.00001;
constexpr uint32_t kLineName = 16433, kArcName = 16434;

const kglCurveToolClass arcMixedClass{75, 16443, 9014, "icoLineArc", 19053, 70, -1, true, false, false, 0};

// Only ARC maps to LINE; LINE and any other value give ARC.
unsigned char Opposite(unsigned char kind)
{
    return kind == MT_ArcMixed::ARC ? MT_ArcMixed::LINE : MT_ArcMixed::ARC;
}

// Cleared by attach to a new leaf, set again once the first click placed it in its view.
int chainPlacedInView = 1;

}  // namespace

MT_ArcMixed::MT_ArcMixed() : kglCurveTool(arcMixedClass, params, PARAM_COUNT)
{
    static const char16_t* closedTexts[2];
    static const char16_t* kindTexts[3];
    static const char16_t* deletedTexts[2];
    static const char16_t* snapTexts[1];
    static int32_t enabled[1] = {1};
    closedTexts[0] = kglLoadString(16428);
    closedTexts[1] = kglLoadString(16429);
    for (int i = 0; i < 3; i++)
        kindTexts[i] = kglLoadString(16432 + i);
    deletedTexts[0] = kglLoadString(16430);
    deletedTexts[1] = kglLoadString(16431);
    snapTexts[0] = kglLoadString(16435);
    // The point record is made without a value and then pointed at the whole vertex array.
    kglSetPointParam(params[POINTS], 16436, 0, nullptr);
    params[POINTS].prompt = kglLoadString(16437);
    params[POINTS].isArray = 1;
    params[POINTS].value = &vertices;
    kglSetChoiceParam(params[CLOSED], 0, closed, closedTexts);
    // The three entries are alternating kinds, always lines and always arcs, read through newKind.
    kglSetChoiceParam(params[NEW_KIND], 16438, newKind, kindTexts, 3);
    kglSetChoiceParam(params[DELETED_KIND], 16439, deletedKind, deletedTexts);
    kglSetFlagsParam(params[SNAP], 16440, snap, snapTexts, enabled, 1);
    kglSetChoiceParam(params[REPRESENTATION], 16441, representation, kglRepresentationTexts);
    kglSetIntParam(params[COUNT], 16442, &count, 3, 16);
}

void MT_ArcMixed::LeafMade()
{
    // The new leaf takes its vertices as input, and the next button press places the chain in the
    // clicked view.
    params[POINTS].flags |= MTP_FLAG_INPUT;
    chainPlacedInView = 0;
}

unsigned char MT_ArcMixed::KindAfterLast() const
{
    // The second entry gives LINE and the third gives ARC. Otherwise kinds alternate after the
    // last segment, and an empty chain starts with ARC.
    if (newKind[1] || newKind[2])
        return newKind[2] ? ARC : LINE;
    return kinds.GetCount() ? Opposite(kinds[kinds.GetCount() - 1]) : ARC;
}

void MT_ArcMixed::FollowClosing(int index)
{
    const uint32_t n = vertices.GetCount();
    // Turning closed on appends one copy of the first vertex, unmarked, with the next alternating
    // kind; the closing flag stops a second copy, and fewer than two vertices add none.
    if (index == CLOSED && closed[1]) {
        if (n >= 2 && !closing && vertices.Append(vertices[0])) {
            const unsigned char kind = KindAfterLast();
            marks.Append(0);
            kinds.Append(kind);
        }
        closing = 1;
    } else if (index == CLOSED) {
        // With fewer than two vertices, the choice is set back to its second entry. Otherwise the
        // closing copy is removed with its mark and the last kind.
        if (n < 2) {
            closed[0] = 0;
            closed[1] = 1;
        } else if (closing) {
            vertices.Remove(n - 1, 1);
            if (marks.GetCount() >= n)
                marks.Remove(n - 1, 1);
            if (kinds.GetCount())
                kinds.Remove(kinds.GetCount() - 1, 1);
        }
        closing = 0;
    } else if ((index == POINTS || index == -1) && n >= 2) {
        closing = vertices[n - 1].DistanceSquared(vertices[0]) < kSamePlaceSquared;
        closed[0] = !closing;
        closed[1] = closing;
    }
}

kglRebuild MT_ArcMixed::Rebuild(int index)
{
    if (index == COUNT)
        CapCount(count);
    FollowClosing(index);
    RefreshPage();
    // The leaf is emptied and every segment is rebuilt from scratch.
    resultLeaf->SendKernel(LK_MSG_RESET);
    CopyMatrixToWorld();
    const uint32_t n = vertices.GetCount();
    // With no kinds known, segments alternate from LINE, so four vertices give LINE, ARC, LINE.
    if (n >= 2 && kinds.GetCount() == 0 && kinds.SetCount(n - 1, 0))
        for (uint32_t k = 0; k + 1 < n; k++)
            kinds[k] = k % 2 ? ARC : LINE;
    // Any non-finite vertex leaves the leaf empty, yet the rebuild reports success.
    for (const kglVector4& v : vertices)
        if (!kglFinite3(v))
            return kglRebuild::Rebuilt;
    // Segments must be built in order, since Incoming reads the previous segment's description
    // back from the leaf.
    for (uint32_t k = 0; k + 1 < n; k++)
        if (!BuildSegment(k))
            return kglRebuild::Refused;
    if (auto* data = reinterpret_cast<kglLKLD_NurbsCurve*>(resultLeaf->SendKernel(LK_MSG_GET_DATA)))
        data->FindJoinsDefault(kJoinTolerance);
    RefreshPage();
    return kglRebuild::Rebuilt;
}

// Degenerate segments are passed over; a chain that starts, or only has them, leaves along the
// leaf's y axis. An arc built from its end angle back to its start ends where it began, so its
// start tangent, reversed, is where the chain arrives.
kglVector4 MT_ArcMixed::Incoming(uint32_t k) const
{
    const kglVector4 yAxis{0, 1, 0, 1};
    uint32_t j = k;
    while (j > 0 && vertices[j].DistanceSquared(vertices[j - 1]) < kSamePlaceSquared)
        j--;
    auto* data = reinterpret_cast<kglLKLD_NurbsCurve*>(resultLeaf->SendKernel(LK_MSG_GET_DATA));
    // A missing leaf curve, or fewer built segments than j - 1, also fall back to the y axis.
    if (j == 0 || !data || j - 1 >= data->GetList()->GetCount())
        return yAxis;
    kglNCurve curve;
    double t0 = 0, t1 = 0;
    if (!curve.SetFromCurveDesc(data->GetDesc(int(j - 1))) || !curve.GetDomain(&t0, &t1))
        return yAxis;
    double p[3] = {}, d[3] = {};
    // The derivative at the domain's end is the previous segment's outgoing direction.
    curve.Evaluate(t1, p, d, nullptr);
    const kglVector4 end{p[0], p[1], p[2], 1};
    // For a segment from (0,0) to (2,0), the squared length is 4 and the threshold 2; a curve end
    // evaluating within that of (0,0) marks the reversed build.
    if (vertices[j - 1].DistanceSquared(end) < 0.5 * vertices[j].DistanceSquared(vertices[j - 1])) {
        curve.Evaluate(t0, p, d, nullptr);
        return {-d[0], -d[1], -d[2], 1};
    }
    return {d[0], d[1], d[2], 1};
}

bool MT_ArcMixed::BuildSegment(uint32_t k)
{
    // Each segment gets a description of its own in the leaf, named after its kind.
    auto* curve = reinterpret_cast<kglLKLD_NurbsCurveDesc*>(resultLeaf->SendKernel(LK_MSG_NEW_DESC, nullptr));
    if (!curve)
        return false;
    const kglVector4 t = Incoming(k);
    const bool arc = k < kinds.GetCount() && kinds[k] == ARC;
    curve->strName.Set(kglLoadString(arc ? kArcName : kLineName));
    const kglVector4 s = vertices[k], c = vertices[k + 1] - s;
    // m is the chord crossed with the tangent; its length shrinks to zero when the chord runs
    // along the tangent.
    const kglVector4 m = kglVec3Cross(c, t);
    if (arc && kglLength3(m) >= kOnTangent) {
        // g is 90 degrees less the angle between tangent and chord, r = |c| / (2 cos g) and the
        // sweep is 180 - 2g. A tangent of (0,1) and a chord of (1,1) give g = 45, r = 1 and a
        // sweep of 90, with the centre at s + (1,0).
        const double g = 1.5707963267948966 - std::asin(std::min(1.0, kglLength3(m) / (kglLength3(t) * kglLength3(c))));
        const double r = kglLength3(c) / 2 / std::cos(g);
        const kglVector4 centre = s + kglUnitOrSame(kglVec3Cross(t, m)) * r, e = vertices[k + 1];
        const double sweep = 180 - 2 * g * kglRadToDeg;
        // A chord pointing back against the tangent builds the arc from the sweep back to 0, which
        // Incoming later recognises by its end.
        const bool behind = kglVec3Dot(c, t) < 0;
        // Ends opposite about the centre leave the plane to the incoming direction.
        const bool opposite = kglVec3Dot(kglUnitOrSame(e - centre), kglUnitOrSame(s - centre)) < -0.9999;
        kglMatrix44 place;
        // The frame's x axis points at s. Its second axis points toward e, or along t when e and s
        // are opposite about the centre and so give no plane.
        place.MultiplyFrame(centre, s - centre, opposite ? t : e - centre);
        kglArcIntoDesc(*curve, behind ? sweep : 0, behind ? 0 : sweep, r, kglArcPointCount(representation, count),
                       std::fmod(sweep, 360) == 0, place);
        return true;
    }
    // With snap on, a line after the first may move vertex k + 1 before it is written.
    if (!arc && k >= 1 && snap[0])
        SnapToTangent(k, t);
    kglLineIntoDesc(*curve, vertices[k], vertices[k + 1]);
    return true;
}

void MT_ArcMixed::SnapToTangent(uint32_t k, const kglVector4& incoming)
{
    const kglVector4 u = kglUnitOrSame(incoming), &from = vertices[k];
    kglVector4& to = vertices[k + 1];
    kglVector4 foot;
    double along = 0;
    // along is the signed distance of the foot from from along u.
    kglProjectPointOnLine(&from, &u, &to, &foot, &along);
    if (kglLength3(to - foot) >= kSnapDistance)
        return;
    const double length = kglLength3(to - from);
    const double w = to.w;
    // The end keeps its distance from the start but lies on the tangent, ahead or behind as the
    // foot was; from (0,0), with u = (0,1), (0.3, 4) moves to about (0, 4.011).
    to = from + u * (along < 0 ? -length : length);
    to.w = w;
}

bool MT_ArcMixed::HandlePosition(int param, int item, kglVector4& position) const
{
    // item is an index into the vertices.
    if (param != POINTS || item < 0 || uint32_t(item) >= vertices.GetCount())
        return false;
    position = vertices[uint32_t(item)];
    return true;
}

void MT_ArcMixed::DrawFeedback(kglLorix& d, kglWorld& world)
{
    kglDrawPolyline(d, world, vertices, false);
}

void MT_ArcMixed::DrawHandles(kglLorix& d, kglWorld& world)
{
    kglDrawPointHandles(d, world, POINTS, vertices, &marks);
}

intptr_t MT_ArcMixed::Answer(uint32_t message, intptr_t a, intptr_t b)
{
    static const int32_t lengthParams[] = {POINTS, -1};
    switch (message) {
        case MT_MSG_POINTS_EDITED: return 0;
        case MT_MSG_TOOLTIP: return kglMsgArg(kglLoadString(17940));
        case MT_MSG_ITEM_TEXT: return kglMsgArg(kglLoadString(16447));
        case MT_MSG_LENGTH_PARAMS: return kglMsgArg(lengthParams);
        case MT_MSG_COPY_MATRIX:
            // Without a modeling server there is no matrix to copy, and 0 is returned.
            if (!server)
                return 0;
            CopyMatrixToWorld();
            return 1;
        case MT_MSG_SAVE_DATA: return SaveKinds(reinterpret_cast<kglStream*>(a));
        case MT_MSG_LOAD_DATA: return LoadKinds(reinterpret_cast<kglStream*>(a));
        case MT_MSG_BUTTON_PRESSED: PlaceInClickedView(chainPlacedInView, true); return 0;
        default: return DefaultProc(message, a, b);
    }
}

intptr_t MT_ArcMixed::SaveKinds(kglStream* stream) const
{
    const uint32_t n = vertices.GetCount();
    if (!kglStreamWriteInt32(stream, int32_t(n)))
        return 0;
    for (uint32_t i = 0; i < n; i++) {
        const unsigned char mark = Marked(i);
        if (!kglStreamWrite(stream, &mark, 1))
            return 0;
    }
    for (uint32_t k = 0; k + 1 < n; k++) {
        const unsigned char kind = k < kinds.GetCount() ? kinds[k] : LINE;
        if (!kglStreamWrite(stream, &kind, 1))
            return 0;
    }
    return 1;
}

// A count beyond what the chunk holds fails before anything is allocated; marks and kinds
// change only once everything arrived.
intptr_t MT_ArcMixed::LoadKinds(kglStream* stream)
{
    int32_t n = 0;
    // A negative count fails.
    if (!kglStreamReadInt32(stream, &n) || n < 0)
        return 0;
    const uint32_t kindCount = n >= 2 ? uint32_t(n) - 1 : 0;
    // The sum is taken in 64 bits so a count near the int32 limit cannot wrap past the check.
    if (uint64_t(n) + kindCount > kglStreamBytesLeft(stream))
        return 0;
    kglFastMesh<unsigned char> readMarks, readKinds;
    if (!readMarks.SetCount(uint32_t(n), 0) || !readKinds.SetCount(kindCount, 0))
        return 0;
    // Reads return 1 on success; an empty array is skipped rather than read.
    if ((n && kglStreamRead(stream, readMarks.GetItems(), uint32_t(n)) != 1) ||
        (kindCount && kglStreamRead(stream, readKinds.GetItems(), kindCount) != 1))
        return 0;
    // The vertices themselves are not touched here.
    marks.Assign(readMarks);
    kinds.Assign(readKinds);
    return 1;
}

void MT_ArcMixed::SetMark(uint32_t entry, bool mark)
{
    // marks is grown to the vertex count first; when that fails, nothing is marked.
    if (marks.GetCount() < vertices.GetCount() && !marks.SetCount(vertices.GetCount(), 1))
        return;
    marks[entry] = mark;
}

// A new vertex copies the last one; its segment takes the kind the choice asks for, or the
// opposite of a neighbour's.
bool MT_ArcMixed::InsertPoint(uint32_t at)
{
    // An empty chain inserts the origin.
    const kglVector4 copy = vertices.GetCount() ? vertices[vertices.GetCount() - 1] : kglVector4{0, 0, 0, 1};
    if (!vertices.Insert(at, copy))
        return false;
    // The new vertex starts unmarked.
    marks.Insert(at, 0);
    const uint32_t n = vertices.GetCount(), known = kinds.GetCount();
    if (n >= 2) {
        unsigned char kind = newKind[1] ? LINE : ARC;
        if (newKind[0]) {
            // With alternating kinds, the neighbour is usually kind n - 3 when appending, for
            // example kind 2 of three, and kind 0 or at - 2 otherwise. The new kind is the
            // opposite of the neighbour's, and LINE when no kinds are known.
            const uint32_t neighbour = !known ? 0 : at + 1 >= known && n >= 3 ? n - 3 : at <= 2 ? 0 : at - 2;
            kind = known ? Opposite(kinds[std::min(neighbour, known - 1)]) : LINE;
        }
        // Inserting at the front appends the kind at the end; otherwise it goes before the segment
        // that now starts at the inserted vertex.
        kinds.Insert(at == 0 ? known : at - 1, kind);
    }
    Send(MT_MSG_CHANGED, POINTS);
    return true;
}

void MT_ArcMixed::RemoveKind(uint32_t at)
{
    if (at < kinds.GetCount())
        kinds.Remove(at, 1);
}

void MT_ArcMixed::DeletePoint(uint32_t entry)
{
    vertices.Remove(entry, 1);
    if (entry < marks.GetCount())
        marks.Remove(entry, 1);
    // Only the segment ending at the deleted vertex loses its kind, and only when that vertex is
    // past the second.
    if (entry > 1)
        RemoveKind(entry - 1);
    // The vertex before the deleted one becomes marked.
    if (entry >= 1 && entry - 1 < marks.GetCount())
        marks[entry - 1] = 1;
    Send(MT_MSG_CHANGED, POINTS);
}

void MT_ArcMixed::DeleteMarked()
{
    // After a removal i is not advanced, because the next vertex has moved into its place.
    for (uint32_t i = 0; i < vertices.GetCount();) {
        if (!Marked(i)) {
            i++;
            continue;
        }
        vertices.Remove(i, 1);
        marks.Remove(i, 1);
        // The kind removed is i, or i + 1 when the second entry of the deleted-kind choice is on
        // and i is inside kinds; RemoveKind ignores an index past the end.
        RemoveKind(deletedKind[1] && i < kinds.GetCount() ? i + 1 : i);
    }
    Send(MT_MSG_CHANGED, POINTS);
}
