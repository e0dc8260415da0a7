// The rounded polyline tool: parameters, the rebuild (corner geometry, the radius limit, lines
// and fillet arcs, joins), the vertex list with its marks and radii, and the saved radii.
#include "tools/curves/MT_PolyRacc.h"

#include <algorithm>
#include <cmath>

#include "KGL_Lorix/kglLorix.h"
#include "core/kglMatrix44.h"
#include "core/kglStream.h"
#include "leaves/kglNurbsKernel.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "nurbs/kglNCurve.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglBinaryData.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglMain.h"
#include "scene/kglTextTable.h"
#include "scene/kglWorld.h"

namespace {

// Named by its own name and counter; never placed in the view.
const kglCurveToolClass polyRaccClass{173, 17117, 9004, "icoPolyRacc", 0, 173, 0, false, false, false, 0};
// Upper bound on the points per arc that AppendArc passes when the first representation item is
// set; a larger count is clamped to it.
constexpr int32_t kMostArcPoints = 1000;

// Falls back to 0.001 when there is no main object. BuildCurves uses it to skip short edges, small
// radii and lines the arcs leave no room for.
double Tolerance()
{
    kglMain* main = kglGetMain();
    return main ? main->GetTolerance() : 0.001;
}

// Turns an arc sweep in degrees back into half the corner angle in radians, since MeasureCorners
// stores sweep = 180 - theta. Example: a right-angled corner has sweep 90, giving 45 degrees and a
// tangent of 1, so the setback equals the radius.
double HalfAngle(double sweep)
{
    return (180 - sweep) * 0.5 * kglDegToRad;
}

}  // namespace

MT_PolyRacc::MT_PolyRacc() : kglCurveTool(polyRaccClass, params, PARAM_COUNT)
{
    kglSetPointParam(params[POINTS], 17112, MTP_FLAG_INPUT, nullptr);
    params[POINTS].prompt = kglLoadString(15937);
    params[POINTS].isArray = 1;
    params[POINTS].value = &vertices;
    kglSetDoubleParam(params[RADIUS], 17113, 0, &radius, 0.1, 1.0);
    kglSetBounds(params[RADIUS], true, 0, false, 10.0);
    // The arrays are static because the parameter keeps a pointer to them after the constructor
    // returns; each construction loads the texts again.
    static const char16_t* closedTexts[1];
    closedTexts[0] = kglLoadString(17109);
    params[CLOSED].label = kglLoadString(17114);
    params[CLOSED].type = MTP_FLAGS;
    params[CLOSED].value = closed;
    params[CLOSED].itemTexts = closedTexts;
    params[CLOSED].itemCount = 1;
    static const char16_t* representationTexts[2];
    representationTexts[0] = kglLoadString(17110);
    representationTexts[1] = kglLoadString(17111);
    kglSetChoiceParam(params[REPRESENTATION], 17115, representation, representationTexts);
    kglSetIntParam(params[COUNT], 17116, &count, 3, 10);
}

// The leaf is emptied first, so a rebuild that measures nothing leaves no curves. The order that
// follows is measure, limit the radius, give the limited radius to selected vertices again, then
// measure once more so the setbacks and centres match the radii that are built.
kglRebuild MT_PolyRacc::Rebuild(int index)
{
    resultLeaf->SendKernel(LK_MSG_RESET);
    centres.Clear();
    CopyMatrixToWorld();
    const uint32_t n = vertices.GetCount();
    const uint32_t had = radii.GetCount();
    // Keeps one radius per vertex: extra radii are dropped and new slots are zeroed below.
    // Example: 3 radii and 5 vertices leave radii[3] and radii[4] at 0.
    if (!radii.SetCount(n, 0))
        return kglRebuild::Refused;
    std::fill(radii.begin() + std::min(had, n), radii.end(), 0.0);
    if (index == COUNT)
        CapCount(count);
    if (index == RADIUS)
        GiveSelectedTheRadius();
    // One non-finite coordinate or radius skips all building; the page is still refreshed and the
    // leaf stays empty.
    bool finite = std::isfinite(radius);
    for (uint32_t i = 0; i < n; i++)
        finite = finite && kglFinite3(vertices[i]) && std::isfinite(radii[i]);
    if (n >= 2 && finite) {
        MeasureCorners();
        LimitRadius();
        // Only a typed radius is written back to the selected vertices. After any other change
        // LimitRadius may lower the radius parameter while the stored radii stay as they were.
        if (index == RADIUS)
            GiveSelectedTheRadius();
        MeasureCorners();
        Built built = BuildCurves();
        // A partial chain is wiped. NoRoom refuses the rebuild, while Failed reports Rebuilt with
        // an empty leaf.
        if (built != Built::Done)
            resultLeaf->SendKernel(LK_MSG_RESET);
        if (built == Built::NoRoom)
            return kglRebuild::Refused;
        if (auto* data = reinterpret_cast<kglLKLD_NurbsCurve*>(resultLeaf->SendKernel(LK_MSG_GET_DATA)))
            data->FindJoinsDefault(0.001);
    }
    RefreshPage();
    resultLeaf->SendKernel(LK_MSG_INVALIDATE);
    return kglRebuild::Rebuilt;
}

// Rebuild sizes radii to the vertex count before calling this, so each index of vertices is valid
// in radii.
void MT_PolyRacc::GiveSelectedTheRadius()
{
    for (uint32_t i = 0; i < vertices.GetCount(); i++)
        if (Selected(i))
            radii[i] = radius;
}

// An end, a straight corner, or one with an edge of no length gets no rounding.
void MT_PolyRacc::MeasureCorners()
{
    // If either array cannot be sized, both are cleared. LimitRadius and BuildCurves then find a
    // corner count different from the vertex count and stop.
    const uint32_t n = vertices.GetCount();
    if (!corners.SetCount(n, 1) || !centres.SetCount(n, 0)) {
        corners.Clear();
        centres.Clear();
        return;
    }
    for (uint32_t i = 0; i < n; i++) {
        Corner& c = corners[i];
        c = Corner{};
        const kglVector4 p = At(i);
        centres[i] = p;
        // Polylines with fewer than 3 vertices, and the two ends of an open one, stay unrounded.
        // Only vertex 0 records its edge, because BuildCurves still draws the line from it.
        if (n < 3 || (!IsClosed() && (i == 0 || i == n - 1))) {
            c.edge = i == 0 ? kglLength3(At(1) - p) : 0;
            continue;
        }
        // u points to the next vertex and v to the previous one. edge is the length to the next
        // vertex, and LimitRadius and BuildCurves use it as the edge from i to i + 1.
        kglVector4 u = At((i + 1) % n) - p, v = At((i + n - 1) % n) - p;
        c.edge = kglLength3(u);
        if (c.edge <= 1e-7 || kglLength3(v) <= 1e-7)
            continue;
        u.Normalize();
        v.Normalize();
        // The clamp keeps acos defined when rounding pushes the dot product of the two unit
        // vectors just past -1 or 1.
        const double theta = std::acos(std::clamp(kglVec3Dot(u, v), -1.0, 1.0));
        // Rejects corners that fold straight back (theta near 0) and straight runs (theta near
        // pi). The negated test also rejects a NaN angle.
        if (!(theta > 1e-9 && theta < M_PI - 1e-9))
            continue;
        c.inner = true;
        // A tangent circle of radius r touches each edge at r / tan(theta/2) from the vertex.
        // Example: theta 90 degrees gives r, and theta 60 degrees gives about 1.732 r.
        c.setback = radii[i] / std::tan(theta / 2);
        c.sweep = 180 - theta * kglRadToDeg;
        // The centre lies on the bisector u + v at r / sin(theta/2), here written as setback /
        // cos(theta/2). Example: a right angle with r = 1 puts it at sqrt(2). A zero radius leaves
        // it on the vertex.
        centres[i] = p + kglUnitOrSame(u + v) * (c.setback / std::cos(theta / 2));
    }
}

// The largest radius at which the roundings on one edge of a selected corner just meet; a
// neighbour that is not selected keeps its own setback.
void MT_PolyRacc::LimitRadius()
{
    const uint32_t n = vertices.GetCount();
    if (corners.GetCount() != n)
        return;
    // With both corners selected they share the new radius r, so r/tk + r/to = edge gives r =
    // edge*tk*to/(tk + to). Example: two right angles on an edge of 4 give 2. Otherwise the
    // neighbour's setback is fixed and r/tk = edge - setback. The radius is only lowered, never
    // below 0.
    auto limitBy = [this](uint32_t k, uint32_t other, double edge) {
        const double tk = std::tan(HalfAngle(corners[k].sweep));
        double limit;
        if (Selected(other) && corners[other].inner) {
            const double to = std::tan(HalfAngle(corners[other].sweep));
            limit = edge * tk * to / (tk + to);
        } else {
            limit = tk * (edge - corners[other].setback);
        }
        radius = std::min(radius, std::max(limit, 0.0));
    };
    for (uint32_t k = 0; k < n; k++) {
        if (!Selected(k) || !corners[k].inner)
            continue;
        const uint32_t j = (k + 1) % n, p = (k + n - 1) % n;
        // An edge overflows when the setbacks at its two ends add up to more than its length.
        // corners[p].edge is the edge from p to k.
        if (corners[k].setback + corners[j].setback > corners[k].edge)
            limitBy(k, j, corners[k].edge);
        if (corners[p].setback + corners[k].setback > corners[p].edge)
            limitBy(k, p, corners[p].edge);
    }
}

// Edge by edge, each corner's arc before its edge's straight part, so the curves follow the
// polyline; the first corner of a closed polyline is rounded last.
MT_PolyRacc::Built MT_PolyRacc::BuildCurves()
{
    const uint32_t n = vertices.GetCount();
    if (corners.GetCount() != n)
        return Built::NoRoom;
    const double tol = Tolerance();
    // A closed flag with only 2 vertices builds just the line from vertex 0.
    const bool closedLoop = IsClosed() && n > 2;
    for (uint32_t l = 0; l < n; l++) {
        // An open polyline has no edge after its last vertex. An edge no longer than the tolerance
        // is skipped with its corner's arc.
        if (!(l < n - 1 || closedLoop) || corners[l].edge <= tol)
            continue;
        const uint32_t j = (l + 1) % n;
        const kglVector4 d = kglUnitOrSame(At(j) - At(l));
        // Corner 0 is left for the call after the loop, so a closed chain ends where it began.
        if (l > 0 && radii[l] > tol && corners[l].inner)
            if (Built built = AppendArc(l); built != Built::Done)
                return built;
        // When the setbacks use up the edge within tolerance, the two arcs meet and no line is
        // added. Example: an edge of 4 with setbacks 2 and 2.
        if (std::fabs(corners[l].setback + corners[j].setback - corners[l].edge) >= tol)
            if (Built built = AppendLine(At(l) + d * corners[l].setback, At(j) - d * corners[j].setback);
                built != Built::Done)
                return built;
    }
    return closedLoop && corners[0].inner ? AppendArc(0) : Built::Done;
}

// The arc about the origin from 0 to the sweep, placed so that it runs from the tangent point on
// the incoming edge to the one on the outgoing edge.
MT_PolyRacc::Built MT_PolyRacc::AppendArc(uint32_t k)
{
    const uint32_t n = vertices.GetCount();
    const Corner& c = corners[k];
    const kglVector4 p = At(k), d = kglUnitOrSame(At((k + 1) % n) - p), w = kglUnitOrSame(At((k + n - 1) % n) - p);
    // count is used while the first representation item is set. Otherwise 0 points is passed.
    const uint32_t points = representation[0] ? uint32_t(std::clamp(count, 0, kMostArcPoints)) : 0;
    kglNCurve arc;
    if (!arc.SetArc(0, c.sweep, radii[k], points, 0))
        return Built::Failed;
    kglMatrix44 place;
    // The frame has its origin at the fillet centre. Its axes are the vectors from the centre to
    // the tangent points, which lie at the setback from the vertex along the incoming edge w and
    // the outgoing edge d.
    place.MultiplyFrame(centres[k], p + w * c.setback - centres[k], p + d * c.setback - centres[k]);
    arc.Transform(place);
    // A degenerate arc, such as one of zero radius, adds no curve but lets the build continue.
    if (arc.IsDegenerate(1e-7))
        return Built::Done;
    // A null descriptor means the leaf takes no more curves, which Rebuild turns into a refusal.
    auto* curve = reinterpret_cast<kglLKLD_NurbsCurveDesc*>(resultLeaf->SendKernel(LK_MSG_NEW_DESC, nullptr));
    if (!curve)
        return Built::NoRoom;
    return arc.GetCurveDesc(curve) && kglClearPointFlags(*curve) ? Built::Done : Built::Failed;
}

MT_PolyRacc::Built MT_PolyRacc::AppendLine(const kglVector4& a, const kglVector4& b)
{
    auto* curve = reinterpret_cast<kglLKLD_NurbsCurveDesc*>(resultLeaf->SendKernel(LK_MSG_NEW_DESC, nullptr));
    if (!curve)
        return Built::NoRoom;
    // A straight line of order 2 with clamped knots {0, 0, 1, 1}. WriteCurve writes through the
    // member desc, so desc points at the new descriptor only for this call.
    const kglVector4 ends[2] = {{a.x, a.y, a.z, 1}, {b.x, b.y, b.z, 1}};
    const double knots[4] = {0, 0, 1, 1};
    desc = curve;
    WriteCurve(ends, 2, knots, 4, 2, 0);
    desc = nullptr;
    // The line counts as written only if the descriptor ended up holding both points.
    return curve->mshPoints.GetCount() == 2 ? Built::Done : Built::NoRoom;
}

bool MT_PolyRacc::HandlePosition(int param, int item, kglVector4& position) const
{
    // Only the POINTS parameter has handles, one for each vertex index in range.
    if (param != POINTS || item < 0 || uint32_t(item) >= vertices.GetCount())
        return false;
    position = vertices[uint32_t(item)];
    return true;
}

void MT_PolyRacc::AddSnapPoints(kglFastMesh<kglVector4>& list) const
{
    // Rebuild clears centres and only MeasureCorners refills them, so a polyline that is not
    // measured offers no snap points.
    for (const kglVector4& c : centres)
        list.Append(c);
}

void MT_PolyRacc::DrawFeedback(kglLorix& d, kglWorld& world)
{
    kglDrawPolyline(d, world, vertices, IsClosed());
}

void MT_PolyRacc::DrawHandles(kglLorix& d, kglWorld& world)
{
    kglDrawPointHandles(d, world, POINTS, vertices, nullptr);
}

intptr_t MT_PolyRacc::Answer(uint32_t message, intptr_t a, intptr_t b)
{
    switch (message) {
        case MT_MSG_ITEM_TEXT: return kglMsgArg(kglLoadString(17118));
        case MT_MSG_TOOLTIP: return kglMsgArg(kglLoadString(17870));
        // For both save and load, a carries the stream.
        case MT_MSG_SAVE_DATA: return SaveRadii(reinterpret_cast<kglStream*>(a));
        case MT_MSG_LOAD_DATA: return LoadRadii(reinterpret_cast<kglStream*>(a));
        case MT_MSG_DRAW_SNAP_POINTS: return DrawSnapPoints();
        default: return DefaultProc(message, a, b);
    }
}

intptr_t MT_PolyRacc::SaveRadii(kglStream* stream) const
{
    // The layout is an int32 count followed by that many doubles. LoadRadii reads the same layout.
    return kglStreamWriteInt32(stream, int32_t(radii.GetCount())) &&
           kglWriteToolDoubles(stream, radii.GetItems(), radii.GetCount());
}

// A count beyond what the chunk holds fails before anything is allocated.
intptr_t MT_PolyRacc::LoadRadii(kglStream* stream)
{
    int32_t stored = 0;
    // A negative count is refused. Example of the bound: 24 bytes left allow at most 3 radii.
    if (!kglStreamReadInt32(stream, &stored) || stored < 0 ||
        uint32_t(stored) > kglStreamBytesLeft(stream) / sizeof(double))
        return 0;
    kglFastMesh<double> read;
    if (!read.SetCount(uint32_t(stored), 1) || !kglReadToolDoubles(stream, read.GetItems(), uint32_t(stored)))
        return 0;
    // radii is replaced only after a complete read, so a failed load keeps the old radii. Rebuild
    // then pads or cuts them to the vertex count.
    radii.Assign(read);
    return 1;
}

// A new mark shows the radius of the first vertex it selects; clearing every mark shows 0.
void MT_PolyRacc::SetMark(uint32_t entry, bool mark)
{
    vertices[entry].w = mark ? 1.0 : 0.0;
    // Only the first vertex marked since the last MarksChanged is recorded.
    if (mark && firstSelected < 0)
        firstSelected = int32_t(entry);
}

void MT_PolyRacc::MarksChanged()
{
    bool any = false;
    for (uint32_t i = 0; i < vertices.GetCount(); i++)
        any = any || Selected(i);
    // If marks remain but none was newly set, the radius shown is kept.
    if (firstSelected >= 0 && uint32_t(firstSelected) < radii.GetCount())
        radius = radii[uint32_t(firstSelected)];
    else if (!any)
        radius = 0;
    // Resetting to -1 lets the next point-editing message record its own first selection.
    firstSelected = -1;
    RefreshPage();
}

bool MT_PolyRacc::InsertPoint(uint32_t at)
{
    // The new vertex starts on the last vertex, or on the origin when there is none, and is
    // unmarked.
    kglVector4 copy = vertices.GetCount() ? vertices[vertices.GetCount() - 1] : kglVector4{0, 0, 0, 0};
    copy.w = 0;
    // radii can be shorter than vertices, for example after a load, so the insert index is clamped
    // to its count.
    const uint32_t radiusAt = std::min(at, radii.GetCount());
    if (!vertices.Insert(at, copy))
        return false;
    if (!radii.Insert(radiusAt, radius)) {
        // The vertex is removed again so the two lists keep the same length.
        vertices.Remove(at, 1);
        return false;
    }
    Send(MT_MSG_CHANGED, POINTS);
    return true;
}

// The radius shown becomes that of the vertex before the deleted one.
void MT_PolyRacc::DeletePoint(uint32_t entry)
{
    vertices.Remove(entry, 1);
    if (entry < radii.GetCount())
        radii.Remove(entry, 1);
    const uint32_t left = radii.GetCount();
    // Example: deleting entry 3 with 3 radii left shows radii[2]. Deleting entry 0 shows the new
    // first radius.
    radius = left == 0 ? 0.0 : radii[std::min(entry == 0 ? 0 : entry - 1, left - 1)];
    Send(MT_MSG_CHANGED, POINTS);
}

void MT_PolyRacc::DeleteMarked()
{
    // Walks backwards so each removal shifts only entries that have already been visited. No mark
    // remains afterwards, so the radius shown is 0.
    for (uint32_t i = vertices.GetCount(); i-- > 0;)
        if (Selected(i)) {
            vertices.Remove(i, 1);
            if (i < radii.GetCount())
                radii.Remove(i, 1);
        }
    radius = 0;
    Send(MT_MSG_CHANGED, POINTS);
}
