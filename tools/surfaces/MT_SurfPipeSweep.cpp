// The pipe's sweep: the profile's normal and anchor, one section record per profile curve, the
// walk along each loop of the path handing each piece's end direction on to the next, and the
// caps over the pipe's ends.
#include <memory>
#include <vector>

#include "core/kglLinePlane.h"
#include "core/kglMatrix44.h"
#include "leaves/kglNurbsKernel.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "nurbs/kglNCurve.h"
#include "nurbs/kglNURBS.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglMain.h"
#include "tools/surfaces/MT_SurfPipe.h"
#include "tools/surfaces/kglCurvePlaneNormal.h"
#include "tools/surfaces/kglIsoCurveCaps.h"
#include "tools/surfaces/kglSimplifySurface.h"

namespace {

// Points closer than this give no direction.
constexpr double kSweepShort = 1e-7;

// One profile curve: the curve in the result's frame (empty when it cannot be used) and whether
// it closes periodically.
struct PipeSection {
    kglNURBS curve;
    bool periodic = false;
};

// One piece of a path loop in walking order.
struct PipePiece {
    kglNURBS curve;
    bool periodic = false;
};

const kglVector4 kSweepNone{0, 0, 0, 1};

// The direction into the piece from its first control point.
kglVector4 PieceStartDirection(kglNURBS& piece)
{
    kglVector4 d = kSweepNone;
    kglFindPointAtDistance(*piece.GetPoints(), 0, kSweepShort, 0, &d);
    return d;
}

// The direction the piece leaves its last control point in.
kglVector4 PieceEndDirection(kglNURBS& piece)
{
    kglVector4 d = kSweepNone;
    const int last = int(piece.GetPointsSize()) - 1;
    if (kglFindPointAtDistance(*piece.GetPoints(), last, kSweepShort, 1, &d))
        d = kSweepNone - d;
    return d;
}

// The direction from the last control point round to the first of a periodic piece.
kglVector4 PieceWrapDirection(kglNURBS& piece)
{
    kglVector4 d = kSweepNone;
    kglFindPointAtDistance(*piece.GetPoints(), int(piece.GetPointsSize()) - 1, kSweepShort, 2, &d);
    return d;
}

// The path's direction where it comes closest to the point, over all its curves (the first
// of equally close ones); the direction stays as it was when no curve answers.
void PathDirectionNear(kglLKLD_NurbsCurve& path, const kglVector4& point, kglVector4& direction)
{
    const double tolerance = kglGetMain()->GetTolerance();
    bool found = false;
    double nearest = 0;
    for (uint32_t c = 0; c < path.mshpCurves.GetCount(); c++) {
        kglNCurve curve;
        double t = 0, distance = 0, at[3], d1[3];
        if (!path.GetDesc(int(c)) || !curve.SetFromCurveDesc(path.GetDesc(int(c))) ||
            !curve.FindClosestPoint(point, nullptr, 0, tolerance, &t, &distance) || (found && !(distance < nearest)) ||
            !curve.Evaluate(t, at, d1, nullptr))
            continue;
        found = true;
        nearest = distance;
        direction = {d1[0], d1[1], d1[2], 1};
    }
}

// The start and the end of the first chain of the curves (their ends joined again): its first
// curve's first point and its last curve's last point as walked; a closed chain ends where it
// starts.
bool FirstChainEnds(kglLKLD_NurbsCurve& curves, kglVector4& start, kglVector4& end)
{
    kglLKLD_NurbsCurveLoops loops;
    if (!curves.FindJoins(kglGetMain()->GetTolerance(), 1) || !curves.BuildLoops(&loops, 0) ||
        loops.mshLoopSizes.GetCount() == 0 || loops.mshLoopSizes[0] == 0)
        return false;
    const uint32_t last = loops.mshLoopSizes[0] - 1;
    kglLKLD_NurbsCurveDesc* a = curves.GetDesc(int(loops.mshLoopCurves[0]));
    kglLKLD_NurbsCurveDesc* b = curves.GetDesc(int(loops.mshLoopCurves[last]));
    if (!a || !b || a->mshPoints.GetCount() == 0 || b->mshPoints.GetCount() == 0)
        return false;
    start = a->EndPoint(loops.mshLoopReversed[0] ? 1 : 0);
    end = loops.mshLoopClosed[0] ? start : b->EndPoint(loops.mshLoopReversed[last] ? 0 : 1);
    return true;
}

// The point of the profile that travels along the path, in the result's frame (m carries the
// profile's points there).
kglVector4 ProfileAnchorPoint(int choice, kglLKLD_NurbsCurve& data, const kglMatrix44& m)
{
    kglVector4 anchor = kSweepNone;
    kglLKLD_NurbsCurve curves;  // with the leaf's pending point moves applied
    if (choice != MT_SurfPipe::LEAF_ORIGIN && curves.Copy(&data)) {
        if (choice == MT_SurfPipe::BOX_CENTRE) {
            bool any = false;
            kglVector4 low = kSweepNone, high = kSweepNone;
            for (const kglLKLD_NurbsCurveDesc* curve : curves.mshpCurves) {
                if (!curve)
                    continue;
                for (kglVector4 p : curve->mshPoints) {
                    m.TransformPointsInPlace(&p, 1);
                    low = any ? kglVector4Min(low, p) : p;
                    high = any ? kglVector4Max(high, p) : p;
                    any = true;
                }
            }
            return any ? kglVector4{(low.x + high.x) / 2, (low.y + high.y) / 2, (low.z + high.z) / 2, 1} : anchor;
        }
        kglVector4 ends[2] = {kSweepNone, kSweepNone};
        kglLKLD_NurbsCurveDesc* only = curves.mshpCurves.GetCount() == 1 ? curves.GetDesc(0) : nullptr;
        if (only && only->mshPoints.GetCount() > 0) {
            ends[0] = only->EndPoint(0);
            ends[1] = only->EndPoint(1);
        } else if (!only) {
            FirstChainEnds(curves, ends[0], ends[1]);
        }
        anchor = ends[choice == MT_SurfPipe::PROFILE_END ? 1 : 0];
        anchor.w = 1;
    }
    m.TransformPointsInPlace(&anchor, 1);
    return anchor;
}

// The curves of the path loop in walking order; false when one cannot be set.
bool LoopPieces(kglLKLD_NurbsCurve& path, const kglLKLD_NurbsCurveLoops& loops, uint32_t loop,
                std::vector<PipePiece>& pieces)
{
    const uint32_t first = loops.LoopStart(loop);
    pieces.resize(loops.mshLoopSizes[loop]);
    for (uint32_t j = 0; j < pieces.size(); j++) {
        kglLKLD_NurbsCurveDesc* desc = path.GetDesc(int(loops.mshLoopCurves[first + j]));
        const uint32_t count = desc ? desc->mshPoints.GetCount() : 0;
        if (!desc || desc->nOrder < 1 || desc->mshKnots.GetCount() != count + uint32_t(desc->nOrder) ||
            !pieces[j].curve.Set(desc->mshPoints.GetItems(), desc->mshKnots.GetItems(), uint32_t(desc->nOrder),
                                 count, 1, nullptr, 0))
            return false;
        if (loops.mshLoopReversed[first + j])
            pieces[j].curve.Reverse(0);
        pieces[j].periodic = (desc->nFlags & NURBS_DESC_PERIODIC) != 0;
    }
    return true;
}

}  // namespace

bool MT_SurfPipe::SweepPath(kglLeaf& profile, const kglMatrix44& m, kglLKLD_NurbsCurve& path,
                            const kglLKLD_NurbsCurveLoops& loops)
{
    auto* data = reinterpret_cast<kglLKLD_NurbsCurve*>(profile.SendKernel(LK_MSG_GET_DATA));
    if (!data)
        return true;
    const uint32_t n = data->mshpCurves.GetCount();
    std::vector<PipeSection> sections(n);
    for (uint32_t i = 0; i < n; i++) {
        const kglLKLD_NurbsCurveDesc* desc = data->GetDesc(int(i));
        if (!desc || !kglLeafCurveRecord(profile, *desc, i, sections[i].curve)) {
            sections[i].curve.Reset();
            continue;
        }
        m.TransformPointsInPlace(sections[i].curve.LockPoints(), sections[i].curve.GetPointsSize());
        sections[i].periodic = (desc->nFlags & NURBS_DESC_PERIODIC) != 0;
    }

    // The profile's frame: the normal of its plane, or the path's direction nearest the start
    // of a single segment, turned round when asked; and the point of it that travels.
    kglVector4 base = kSweepNone, tip = kSweepNone, normal{0, 0, 1, 1};
    kglCurvePlaneNormal(&profile, &base, &tip, 1.0, &normal);
    m.TransformVectorsInPlace(&normal, 1);
    if (n == 1 && data->GetDesc(0) && data->GetDesc(0)->mshPoints.GetCount() == 2 &&
        sections[0].curve.GetPointsSize() == 2)
        PathDirectionNear(path, sections[0].curve.LockPoints()[0], normal);
    if (options[REVERSE_NORMAL])
        normal = kSweepNone - normal;
    normal.Normalize();
    const kglVector4 anchorPoint = ProfileAnchorPoint(Chosen(anchor, ANCHOR_COUNT), *data, m);

    auto* result = reinterpret_cast<kglLKLD_NurbsSurf*>(resultLeaf->SendKernel(LK_MSG_GET_DATA));
    auto made = [result] { return result ? result->mshpSurfs.GetCount() : 0u; };
    auto swept = [result](uint32_t first, uint32_t count) {
        std::vector<kglLKLD_NurbsSurfDesc*> surfaces;
        for (uint32_t i = first; result && i < first + count; i++)
            surfaces.push_back(result->mshpSurfs[i]);
        return surfaces;
    };
    std::vector<PipePiece> pieces;
    for (uint32_t loop = 0; loop < loops.mshLoopSizes.GetCount(); loop++) {
        if (!LoopPieces(path, loops, loop, pieces))
            return false;
        if (pieces.empty())
            continue;
        // A record per profile curve, whose frame each piece hands on to the next.
        std::vector<std::unique_ptr<kglNURBS_Swung>> records(n);
        for (uint32_t i = 0; i < n; i++) {
            records[i] = std::make_unique<kglNURBS_Swung>();
            if (!records[i]->pSection->Copy(sections[i].curve))
                return false;
            records[i]->vOrigin = anchorPoint;
            records[i]->vPlaneNormal = normal;
        }
        const uint32_t size = uint32_t(pieces.size());
        const bool closed = loops.mshLoopClosed[loop] != 0;
        const bool ring = size == 1 && pieces[0].periodic;
        kglVector4 carried = closed ? PieceEndDirection(pieces[size - 1].curve) : kSweepNone;
        uint32_t firstPiece = 0, lastPiece = 0, perPiece = 0;
        for (uint32_t j = 0; j < size; j++) {
            kglNURBS& piece = pieces[j].curve;
            kglVector4 startDirection = ring ? PieceWrapDirection(piece) : carried;
            kglVector4 endDirection = ring ? startDirection
                                      : j + 1 < size || closed ? PieceStartDirection(pieces[(j + 1) % size].curve)
                                                               : kSweepNone;
            carried = PieceEndDirection(piece);
            lastPiece = made();
            for (uint32_t i = 0; i < n; i++) {
                kglNURBS_Swung& record = *records[i];
                if (record.pSection->GetPointsSize() == 0)
                    continue;
                if (!record.pPath->Copy(piece))
                    return false;
                record.vStartTangent = startDirection;
                record.vEndTangent = endDirection;
                if (!SweepPiece(record, pieces[j].periodic, sections[i].periodic))
                    return false;
            }
            perPiece = made() - lastPiece;
            if (j == 0)
                firstPiece = lastPiece;
        }
        if (options[CAP_START])
            kglCapSurfaceEnds(swept(firstPiece, perPiece), 0, *resultLeaf);
        if (options[CAP_END])
            kglCapSurfaceEnds(swept(lastPiece, perPiece), 1, *resultLeaf);
    }
    return true;
}

bool MT_SurfPipe::SweepPiece(kglNURBS_Swung& record, bool periodicPath, bool periodicProfile)
{
    auto* surface = reinterpret_cast<kglLKLD_NurbsSurfDesc*>(resultLeaf->SendKernel(LK_MSG_NEW_DESC, nullptr));
    if (!surface)
        return false;
    kglNURBS sweep;
    kglAttachNet(sweep, *surface);
    if (!sweep.Pipe(&record) || sweep.GetPointsSize() == 0)
        return false;
    if (!kglTakeNetShape(*surface, sweep))
        return false;
    surface->nFlags = (periodicPath ? NURBS_DESC_PERIODIC_V : 0) | (periodicProfile ? NURBS_DESC_PERIODIC_U : 0);
    auto copy = std::make_unique<kglLKLD_NurbsSurfDesc>();
    if (!copy->Copy(*surface, nullptr) || !unsimplified->mshpSurfs.Append(copy.get()))
        return false;
    copy.release();
    kglSimplifySurface(*surface, SimplifyTolerance());
    return true;
}
