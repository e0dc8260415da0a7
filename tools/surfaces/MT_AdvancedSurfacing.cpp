// The kit-backed surface tools' shared steps: curve leaves into single curves, the alignment
// and seams of sections, the skin through the kit and the way back into surface descriptions.
#include "tools/surfaces/MT_AdvancedSurfacing.h"

#include <algorithm>
#include <array>
#include <memory>

#include "core/kglMatrix44.h"
#include "kits/gs/IwSurface.h"
#include "nurbs/kglCurveChains.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "nurbs/kglNCurve.h"
#include "nurbs/kglNSurface.h"
#include "nurbs/kglNURBS.h"
#include "nurbs/kglNURBSKit.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglMain.h"
#include "tools/curves/kglCurveTool.h"
#include "tools/surfaces/kglSurfaceTool.h"

namespace {

// The count of samples each section is compared by. Seam positions are whole steps of 1/32.
constexpr int kAlignSamples = 32;
// Squared distance within which a piece's points count as one point, and the gap within which
// a curve's ends close.
constexpr double kDegeneratePiece = 1e-12;
// Compared with the plain distance, not the squared one, between the first and last control point.
constexpr double kClosedEnds = 1e-7;
// The curve pieces' ends are snapped when this close; chains merge across this gap.
constexpr double kMergeGap = 1e-7;
// A seam this close to an end of the interval (a fraction of its length) stays put.
constexpr double kSeamMargin = 1.0 / 200;

double SurfacingModelTolerance()
{
    kglMain* main = kglGetMain();
    // Falls back to 0.001 when there is no main object.
    return main ? main->GetTolerance() : 0.001;
}

using AlignSamples = std::array<kglVector4, kAlignSamples>;

// Samples at k/32 for k = 0…31, so the parameter 1 is excluded. It expects the domain [0, 1],
// which AlignSections sets before each call.
void SampleAlignSection(kglNURBS& curve, AlignSamples& out)
{
    curve.Prepare();
    for (int k = 0; k < kAlignSamples; k++)
        curve.EvaluateCurvePoint(double(k) / kAlignSamples, &out[size_t(k)]);
    curve.Unprepare();
}

// The squared distances from the previous sample g to the current sample shift ± g are summed,
// with the index wrapped into 0…31. The double modulo keeps negative indices in range: reversed
// with shift 0 and g = 3 gives k = −3, which wraps to 29.
double SampleDistance(const AlignSamples& prev, const AlignSamples& cur, int shift, bool reversed)
{
    double sum = 0;
    for (int g = 0; g < kAlignSamples; g++) {
        const int k = reversed ? shift - g : shift + g;
        sum += prev[size_t(g)].DistanceSquared(cur[size_t(((k % kAlignSamples) + kAlignSamples) % kAlignSamples)]);
    }
    return sum;
}

// How one section is to change to follow the previous one.
struct SectionTurn {
    bool reverse = false;
    int seamSample = 0;
};

SectionTurn MatchSection(const AlignSamples& prev, const AlignSamples& cur, bool seamSearch)
{
    SectionTurn turn;
    // The direction is chosen at shift 0 alone. If the sums are equal, the curve stays forward.
    const double f0 = SampleDistance(prev, cur, 0, false), r0 = SampleDistance(prev, cur, 0, true);
    turn.reverse = r0 < f0;
    if (!seamSearch)
        return turn;
    double best = std::min(f0, r0);
    for (int s = 1; s < kAlignSamples; s++) {
        const double f = SampleDistance(prev, cur, s, false), r = SampleDistance(prev, cur, s, true);
        // Only a strictly smaller sum wins, so on a tie the earlier shift and direction stand.
        if (!(f < best || r < best))
            continue;
        // The seam goes to the sample that met the previous section's last sample.
        if (r < f) {
            best = r;
            // Reversed with shift s, the last previous sample, g = 31, met index s − 31, which
            // wraps to s + 1. With s = 31 this is 0, which means no seam move.
            turn = {true, (s + 1) % kAlignSamples};
        } else {
            best = f;
            // Forward with shift s, g = 31 met s + 31, which wraps to s − 1. For example, s = 5
            // puts the seam at sample 4.
            turn = {false, s - 1};
        }
    }
    return turn;
}

}  // namespace

int MT_AdvancedSurfacing::CurveDataToNURBS(const kglLKLD_NurbsCurve& data, kglNURBS& out)
{
    kglLKLD_NurbsCurve work;
    // The work is done on a copy so that finding joins and merging chains leaves the leaf's data
    // untouched. An empty copy succeeds with out unchanged.
    if (!work.Copy(&data))
        return 0;
    if (work.mshpCurves.GetCount() == 0)
        return 1;
    work.FindJoins(SurfacingModelTolerance(), 0);
    work.MergeChains(1, kMergeGap);
    kglCurveChainWalker walker;
    walker.Init(work.GetDesc(0), 0);
    for (kglLKLD_NurbsCurveDesc* desc = walker.Rewind(); desc; desc = walker.Next()) {
        // Degenerate or invalid pieces are dropped and the walk goes on. A piece that cannot be
        // read is skipped too, but a failed conversion or append fails the whole curve.
        if (desc->IsDegenerate(kDegeneratePiece) || !desc->IsValid(0))
            continue;
        kglNCurve piece;
        kglNURBS nurbs;
        if (!piece.SetFromCurveDesc(desc))
            continue;
        // Entered at its far end, the piece runs the other way along the chain.
        if (walker.GetEnd() == 1)
            piece.Reverse();
        if (!piece.ToNURBS(&nurbs) || !out.AppendCurve(nurbs))
            return 0;
    }
    return 1;
}

int MT_AdvancedSurfacing::ConvertCurveLeaves(kglNURBS* out, kglNode* const* leaves, uint32_t count,
                                             const kglMatrix44& m)
{
    int converted = 1;
    for (uint32_t i = 0; i < count; i++) {
        auto* leaf = dynamic_cast<kglLeaf*>(leaves[i]);
        // out[i] belongs to leaves[i], so a leaf that is not a curve leaf, or has no data, leaves
        // its slot untouched.
        if (!leaf || leaf->kindId != kglCurveToolCurveKind)
            continue;
        auto* data = reinterpret_cast<kglLKLD_NurbsCurve*>(leaf->SendKernel(LK_MSG_GET_DATA));
        if (!data)
            continue;
        kglMatrix44 t = m;
        kglMatrix44 global;
        leaf->GetGlobalMatrix(&global, 0);
        // The leaf's global matrix is combined with m, so the points end up in the frame that m
        // maps into.
        t.PreMultiply(global);
        if (!CurveDataToNURBS(*data, out[i])) {
            // A failed leaf marks the result as failed, but the remaining leaves are still
            // converted.
            converted = 0;
            continue;
        }
        if (!out[i].IsDegenerate() && out[i].GetPoints())
            t.TransformPointsInPlace(out[i].GetPoints()->GetItems(), out[i].GetPoints()->GetCount());
    }
    return converted;
}

bool MT_AdvancedSurfacing::IsClosedCurve(kglNURBS& curve)
{
    // A curve needs at least two control points to be closed.
    if (curve.IsDegenerate() || curve.GetNumU() < 2)
        return false;
    const kglVector4* p = curve.GetPoints()->GetItems();
    return p[0].Distance(p[curve.GetNumU() - 1]) < kClosedEnds;
}

int MT_AdvancedSurfacing::MoveSeam(kglNURBS& curve, double t)
{
    // An open curve has no seam to move, and it counts as success.
    if (!IsClosedCurve(curve))
        return 1;
    IwBSplineCurve* raw = nullptr;
    if (!kglNurbsToIwCurve(&curve, &raw) || !raw)
        return 0;
    kglIwObjectPtr<IwBSplineCurve> kit(raw);
    const IwExtent1d interval = kit->GetNaturalInterval();
    const double margin = interval.GetLength() * kSeamMargin;
    // With the interval [0, 1] the margin is 0.005, so a seam at 0.003 stays put. The curve is
    // then only rebuilt from the kit curve, unchanged.
    if (t - interval.min >= margin && interval.max - t >= margin) {
        IwCurve* moved = nullptr;
        if (kit->CreateBySplitAndJoinClosed(iwContext(), t, moved) != IW_SUCCESS)
            return 0;
        // The moved curve is held before its kind is checked, so a result of the wrong kind is
        // still owned by the holder. Releasing it then hands it over to kit.
        kglIwObjectPtr<IwCurve> held(moved);
        if (!moved || !moved->IsKindOf(IwBSplineCurve_TYPE))
            return 0;
        kit.reset(static_cast<IwBSplineCurve*>(held.release()));
    }
    kglFastMesh<kglVector4> points;
    kglFastMesh<double> knots;
    int order = 0;
    if (!kglNurbsFromIwCurve(kit.get(), &points, &knots, &order) || order < 1)
        return 0;
    // The rebuilt points, knots and order replace the curve's own.
    return curve.Set(points.GetItems(), knots.GetItems(), uint32_t(order), points.GetCount(), 0, nullptr, 3);
}

int MT_AdvancedSurfacing::AlignSections(kglNURBS* curves, uint32_t count, int onlyClosed, int findSeam)
{
    AlignSamples prev{}, cur{};
    bool first = true;
    for (uint32_t i = 0; i < count; i++) {
        kglNURBS& curve = curves[i];
        if (curve.IsDegenerate())
            continue;
        // The domain is set to [0, 1] so that sample k sits at k/32 and a seam sample maps
        // straight to a parameter.
        curve.ReparametrizeKnots(0, 1);
        SampleAlignSection(curve, cur);
        const bool closed = IsClosedCurve(curve);
        // The first usable section becomes the reference. With onlyClosed set, an open section is
        // not turned but becomes the new reference.
        if (first || (!closed && onlyClosed)) {
            first = false;
            prev = cur;
            continue;
        }
        const SectionTurn turn = MatchSection(prev, cur, findSeam && closed);
        // prev takes the new samples before the curve is changed. The rotate and reverse below
        // keep them in step with the curve, so the next section is matched against this one as it
        // now stands.
        prev = cur;
        if (turn.seamSample > 0) {
            if (!MoveSeam(curve, double(turn.seamSample) / kAlignSamples))
                return 0;
            // Moving the seam changes the knots, so the domain is reset to [0, 1] again.
            curve.ReparametrizeKnots(0, 1);
            std::rotate(prev.begin(), prev.begin() + turn.seamSample, prev.end());
        }
        if (turn.reverse) {
            std::reverse(prev.begin(), prev.end());
            curve.Reverse(0);
        }
    }
    return 1;
}

int MT_AdvancedSurfacing::IwSurfaceToNSurface(IwBSplineSurface* surface, kglNSurface& target)
{
    return target.SetFromIw(surface);
}

int MT_AdvancedSurfacing::WriteKitSurface(IwBSplineSurface* surface, kglLKLD_NurbsSurfDesc* desc)
{
    auto target = std::make_unique<kglNSurface>();
    // The first failure among conversion, writing the description and clearing the flags ends the
    // chain and gives 0.
    return IwSurfaceToNSurface(surface, *target) && target->GetSurfDesc(desc) && kglClearPointFlags(*desc);
}

int MT_AdvancedSurfacing::SkinSections(kglLKLD_NurbsSurfDesc* surface, kglNURBS* sections, uint32_t count)
{
    // Sections are turned and their seams moved before skinning, so neighbouring sections run the
    // same way.
    if (!AlignSections(sections, count, 0, 1))
        return 0;
    IwContext ctx(1000, 200, 200, 200);
    std::vector<kglIwObjectPtr<IwBSplineCurve>> held;
    IwTA<IwCurve*> kit;
    for (uint32_t i = 0; i < count; i++) {
        IwBSplineCurve* raw = nullptr;
        // Empty sections and sections the kit cannot take are left out. held owns each kit curve
        // while kit lists the raw pointers.
        if (sections[i].IsEmpty() || !kglNurbsToIwCurve(&sections[i], &raw) || !raw)
            continue;
        held.emplace_back(raw);
        kit.Add(raw);
    }
    if (kit.GetSize() == 0)
        return 1;
    IwBSplineSurface* made = nullptr;
    if (IwBSplineSurface::CreateSkinnedSurface(ctx, kit, 0, 0, SurfacingModelTolerance(), nullptr, nullptr, 0, nullptr,
                                               nullptr, made, ULONG(std::clamp(skinDegree, 1, 3))) != IW_SUCCESS)
        return 0;
    kglIwObjectPtr<IwBSplineSurface> skin(made);
    return WriteKitSurface(skin.get(), surface);
}

intptr_t MT_AdvancedSurfacing::CopyMatrixToWorld()
{
    // Without a server the matrix is not copied, and the answer is 0.
    if (!server)
        return 0;
    kglCopyLeafMatrixToWorld(server, resultLeaf);
    return 1;
}
