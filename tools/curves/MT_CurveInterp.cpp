// What the interpolated curve tools share: the point list with its marks and corners, the
// build of the leaf's curves (one periodic cubic, one fitted curve, or a chain of pieces between
// corners), point editing, drawing, and the two earlier versions' fits.
#include "tools/curves/MT_CurveInterp.h"

#include <algorithm>
#include <cmath>

#include "KGL_Lorix/kglLorix.h"
#include "leaves/kglNurbsKernel.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "nurbs/kglNURBS.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglMain.h"
#include "scene/kglTextTable.h"
#include "scene/kglWorld.h"

namespace {

constexpr uint32_t kInterpNameText = 16223;
constexpr uint32_t kItemText = 16224;
constexpr uint32_t kCurveSubgroup = 9011;

const kglCurveToolClass interpClass = {MT_CurveInterp::kToolId, kInterpNameText, kCurveSubgroup, "icoCurveInterp", 0,
                                       0, -1, false, false, false, 0};
const kglCurveToolClass interp463Class = {MT_CurveInterp_463::kToolId, kInterpNameText, kCurveSubgroup,
                                          "icoCurveInterp", 0, 0, -1, false, false, false, 0};

// Only an exact 0 counts as a corner; any other w, including the 1 that SMOOTH writes, is a smooth
// point.
bool IsCorner(const kglVector4& p)
{
    return p.w == 0;
}

}  // namespace

kglCurveInterpTool::kglCurveInterpTool(const kglCurveToolClass& toolClass, kglMTParameter* params, int32_t paramCount)
    : kglCurveTool(toolClass, params, paramCount), paramList(params)
{
}

// The records belong to the concrete tool and are made after this base; each tool's
// constructor calls this first.
void kglCurveInterpTool::SetSharedParams()
{
    // The shared records fill the first five entries, POINTS through REVERSE, of the concrete
    // tool's array; the 559 tool's end blocks begin after them at index 5.
    kglMTParameter* params = paramList;
    kglSetPointParam(params[POINTS], 16217, 0, nullptr);
    params[POINTS].isArray = 1;
    params[POINTS].value = &points;
    kglSetButtonParam(params[CORNERS], 16219);
    kglSetButtonParam(params[SMOOTH], 16220);
    // The texts sit in a static array so that the pointers handed to the choice outlive this call;
    // each construction loads the same two strings again.
    static const char16_t* closedTexts[2];
    closedTexts[0] = kglLoadString(16215);
    closedTexts[1] = kglLoadString(16216);
    // closed holds one flag per choice, and {1, 0} is the open choice; IsClosed reads only the
    // second flag.
    kglSetChoiceParam(params[CLOSED], 16221, closed, closedTexts);
    kglSetButtonParam(params[REVERSE], 16222);
}

void kglCurveInterpTool::LeafMade()
{
    paramList[POINTS].flags |= MTP_FLAG_INPUT;
}

kglRebuild kglCurveInterpTool::Rebuild(int index)
{
    // Marks are synced before Act because SetCorners and ReversePoints use them. The kernel reset
    // drops the previous descriptions, and desc is cleared so that AppendPiece starts fresh. Only
    // a failed resize of the marks refuses the rebuild.
    if (!SyncMarks())
        return kglRebuild::Refused;
    CopyMatrixToWorld();
    resultLeaf->SendKernel(LK_MSG_RESET);
    desc = nullptr;
    Act(index);
    // Points read from a file may not be numbers; such a list builds nothing.
    const bool finite = std::all_of(points.begin(), points.end(), [](const kglVector4& p) {
        return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && std::isfinite(p.w);
    });
    bool built = finite && points.GetCount() > 1 && Build();
    // || binds before ?:, so the result is Rebuilt when something was built or when the tool
    // always propagates, and Kept otherwise.
    return built || PropagatesAlways() ? kglRebuild::Rebuilt : kglRebuild::Kept;
}

void kglCurveInterpTool::Act(int index)
{
    switch (index) {
        // Only marked points change: CORNERS writes w 0 and SMOOTH writes w 1. For example, with
        // points 2 and 4 marked, CORNERS makes just those two corners.
        case CORNERS: SetCorners(0); break;
        case SMOOTH: SetCorners(1); break;
        case REVERSE: ReversePoints(); break;
        default: break;
    }
}

void kglCurveInterpTool::SetCorners(double w)
{
    for (uint32_t i = 0; i < points.GetCount(); i++)
        if (Marked(i))
            points[i].w = w;
}

void kglCurveInterpTool::ReversePoints()
{
    std::reverse(points.begin(), points.end());
    // The marks are reversed with the points, so each mark stays on its own point.
    std::reverse(marks.begin(), marks.end());
}

// Pieces whose points all lie within the model tolerance of their first are left out, so a
// corner then joins its neighbours' pieces across it.
bool kglCurveInterpTool::Build()
{
    // The first corner's index decides the case. When it equals count there is no corner, and the
    // whole list is fitted as one curve, or as a periodic cubic when closed.
    const uint32_t count = points.GetCount();
    uint32_t corner = 0;
    while (corner < count && !IsCorner(points[corner]))
        corner++;
    kglNURBS curve;
    kglFastMesh<kglLKLD_NurbsCurveDesc*> pieces;
    if (corner == count) {
        // A closed list of three or fewer points falls back to the open fit, with both ends being
        // ends of the whole curve.
        bool periodic = IsClosed() && count > 3;
        int fitted = periodic ? curve.SetCubicControlPoints(points.GetItems(), count)
                              : FitRun(curve, points.GetItems(), count, true, true);
        // The periodic flag is set only when the periodic cubic was actually set.
        kglLKLD_NurbsCurveDesc* piece = AppendPiece(curve, fitted && periodic ? NURBS_DESC_PERIODIC : 0);
        if (!piece || !fitted)
            return piece != nullptr;
        pieces.Append(piece);
    } else {
        const double tolerance = kglGetMain()->GetTolerance();
        // A closed walk starts at the first corner and runs past the end of the list back to that
        // same corner through i % count. With count 5 and a corner at 2, it visits 2, 3, 4, 0, 1,
        // 2, so the run that wraps through index 0 becomes a piece. An open walk covers 0 to count
        // - 1.
        const uint32_t first = IsClosed() ? corner : 0;
        const uint32_t last = IsClosed() ? count + corner : count - 1;
        kglFastMesh<kglVector4> run;
        // atStart is true only for the first piece of an open curve that gets fitted; it is
        // cleared after that piece.
        bool atStart = !IsClosed();
        for (uint32_t i = first; i <= last; i++) {
            const kglVector4& p = points[i % count];
            run.Append(p);
            // A run keeps growing until it reaches a corner or the last index. The point that
            // closes a run also seeds the next one, so neighbouring pieces share their end point.
            if (i == first || (!IsCorner(p) && i != last))
                continue;
            // Squared distances are compared, so no square root is needed. A run is kept when any
            // of its points lies farther than the tolerance from its first point.
            bool spread = std::any_of(run.begin(), run.end(), [&](const kglVector4& q) {
                return q.DistanceSquared(run[0]) > tolerance * tolerance;
            });
            if (spread) {
                bool atEnd = !IsClosed() && i == last;
                int fitted = FitRun(curve, run.GetItems(), run.GetCount(), atStart, atEnd);
                kglLKLD_NurbsCurveDesc* piece = AppendPiece(curve, 0);
                // When the kernel makes no description, the loop stops, and the pieces made so far
                // are still chained.
                if (!piece)
                    break;
                if (fitted)
                    pieces.Append(piece);
                atStart = false;
            }
            run.SetCount(0, 0);
            run.Append(p);
        }
    }
    JoinChain(pieces);
    return pieces.GetCount() > 0;
}

kglLKLD_NurbsCurveDesc* kglCurveInterpTool::AppendPiece(kglNURBS& curve, int32_t flags)
{
    // Each new description becomes desc and is selected before WriteCurve gets the curve's points,
    // knots and order. A curve without points or knots leaves the description empty.
    desc = reinterpret_cast<kglLKLD_NurbsCurveDesc*>(resultLeaf->SendKernel(LK_MSG_NEW_DESC, nullptr));
    if (!desc)
        return nullptr;
    resultLeaf->SendKernel(LK_MSG_SELECT_DESC, desc, 1);
    kglFastMesh<kglVector4>* curvePoints = curve.GetPoints();
    kglFastMesh<double>* knots = curve.GetUKnots();
    if (curvePoints && knots && curvePoints->GetCount() > 0)
        WriteCurve(curvePoints->GetItems(), curvePoints->GetCount(), knots->GetItems(), knots->GetCount(),
                   int32_t(curve.GetUOrder()), flags);
    return desc;
}

void kglCurveInterpTool::JoinChain(kglFastMesh<kglLKLD_NurbsCurveDesc*>& pieces)
{
    const uint32_t n = pieces.GetCount();
    if (n < 2)
        return;
    // A closed chain also joins its last piece to its first; with 3 pieces the joins are 0→1, 1→2
    // and 2→0. For each join, a's second join entry refers to b and b's first entry refers to a.
    const uint32_t joins = IsClosed() ? n : n - 1;
    for (uint32_t i = 0; i < joins; i++) {
        kglLKLD_NurbsCurveDesc* a = pieces[i];
        kglLKLD_NurbsCurveDesc* b = pieces[(i + 1) % n];
        a->rgJoin[1].Set(b, 0, 0);
        b->rgJoin[0].Set(a, 1, 1);
    }
}

intptr_t kglCurveInterpTool::Answer(uint32_t message, intptr_t a, intptr_t b)
{
    switch (message) {
        case MT_MSG_POINTS_EDITED: return 0;
        case MT_MSG_ITEM_TEXT: return kglMsgArg(kglLoadString(kItemText));
        case MT_MSG_COPY_MATRIX: CopyMatrixToWorld(); return 0;
        // The earlier versions stay out of the menus; files made with them still load.
        case MT_MSG_NO_MENU: return 1;
        default: return DefaultProc(message, a, b);
    }
}

// Points may come from a file or the page without marks; they start unmarked.
bool kglCurveInterpTool::SyncMarks()
{
    // Any mismatch in length resizes the marks and clears every mark, including marks that already
    // existed.
    if (marks.GetCount() == points.GetCount())
        return true;
    if (!marks.SetCount(points.GetCount(), 0))
        return false;
    std::fill(marks.begin(), marks.end(), 0);
    return true;
}

bool kglCurveInterpTool::Marked(uint32_t entry) const
{
    // An entry beyond the marks counts as unmarked, so points that were never synced read as
    // unmarked.
    return entry < marks.GetCount() && marks[entry];
}

void kglCurveInterpTool::SetMark(uint32_t entry, bool mark)
{
    if (SyncMarks())
        marks[entry] = mark;
}

// A copy of the last point, unmarked.
bool kglCurveInterpTool::InsertPoint(uint32_t at)
{
    // An empty list gets a smooth point at the origin. Otherwise the copy keeps the last point's
    // w, so copying a corner gives a corner.
    kglVector4 copy = points.GetCount() ? points[points.GetCount() - 1] : kglVector4{0, 0, 0, 1};
    if (!SyncMarks() || !points.Insert(at, copy))
        return false;
    // If the mark cannot be inserted, the new point is removed again so that both lists keep the
    // same length.
    if (!marks.Insert(at, 0)) {
        points.Remove(at, 1);
        return false;
    }
    Send(MT_MSG_CHANGED, POINTS);
    return true;
}

void kglCurveInterpTool::DeletePoint(uint32_t entry)
{
    points.Remove(entry, 1);
    // marks may be shorter than points when they have not been synced since the points changed.
    if (entry < marks.GetCount())
        marks.Remove(entry, 1);
    Send(MT_MSG_CHANGED, POINTS);
}

void kglCurveInterpTool::DeleteMarked()
{
    // The walk goes from the back, so each removal leaves the indices not yet visited unchanged.
    for (uint32_t i = points.GetCount(); i-- > 0;)
        if (Marked(i)) {
            points.Remove(i, 1);
            marks.Remove(i, 1);
        }
    Send(MT_MSG_CHANGED, POINTS);
}

bool kglCurveInterpTool::HandlePosition(int param, int item, kglVector4& position) const
{
    if (param != POINTS || item < 0 || uint32_t(item) >= points.GetCount())
        return false;
    position = points[uint32_t(item)];
    // w is set to 1 because in the list it holds the corner flag rather than a coordinate; the
    // same is done for snap points, feedback and handles.
    position.w = 1;
    return true;
}

void kglCurveInterpTool::AddSnapPoints(kglFastMesh<kglVector4>& list) const
{
    for (const kglVector4& p : points)
        list.Append(kglVector4{p.x, p.y, p.z, 1});
}

void kglCurveInterpTool::DrawFeedback(kglLorix& d, kglWorld& world)
{
    if (points.GetCount() == 0)
        return;
    // The strip follows list order and is not closed back to the first point, even when the curve
    // is closed.
    world.BeginHighlight(2);
    d.VertexColor(*world.GetColor13());
    d.BeginPrimitive(kglLX_LineStrip, points.GetCount());
    for (const kglVector4& p : points)
        d.AddVertex(kglVector4{p.x, p.y, p.z, 1});
    d.EndPrimitive();
    world.EndHighlight();
}

// Each point under the names of the point parameter and its index, coloured by its mark.
void kglCurveInterpTool::DrawHandles(kglLorix& d, kglWorld& world)
{
    world.BeginHighlight(1);
    d.PushName(POINTS);
    d.PushName(0);
    for (uint32_t i = 0; i < points.GetCount(); i++) {
        // A hidden point still keeps its own index as its name, so picks of the shown points map
        // straight to the list.
        if (!ShowsPoint(i))
            continue;
        d.VertexColor(Marked(i) ? *world.GetColor10() : *world.GetColor11());
        d.LoadName(i);
        d.BeginPrimitive(kglLX_Points, 1);
        d.AddVertex(kglVector4{points[i].x, points[i].y, points[i].z, 1});
        d.EndPrimitive();
    }
    d.PopName();
    d.PopName();
    world.EndHighlight();
}

MT_CurveInterp::MT_CurveInterp() : kglCurveInterpTool(interpClass, params, BASE_PARAM_COUNT)
{
    SetSharedParams();
}

int MT_CurveInterp::FitRun(kglNURBS& curve, const kglVector4* run, uint32_t count, bool, bool)
{
    // atStart and atEnd are ignored, so every run is interpolated the same way.
    return curve.InterpolatePoints(run, count, 2);
}

MT_CurveInterp_463::MT_CurveInterp_463() : kglCurveInterpTool(interp463Class, params, BASE_PARAM_COUNT)
{
    SetSharedParams();
}

int MT_CurveInterp_463::FitRun(kglNURBS& curve, const kglVector4* run, uint32_t count, bool, bool)
{
    // As in MT_CurveInterp, the end flags are ignored; each run is approximated rather than
    // interpolated.
    return curve.ApproximatePoints(run, count, 2, 1);
}
