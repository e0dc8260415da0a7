// The chains of picked curve leaves: kit curves from the leaf's descriptions, the nearest
// chain by the kit's point solve over the chains its composites give, lengths along a chain
// and the division of one chain between two picks.
#include "tools/curves/kglCurveChainPicks.h"

#include <algorithm>
#include <cmath>

#include "core/kglMatrix44.h"
#include "scene/kglLeafKernel.h"
#include "nurbs/kglIwCurveList.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "nurbs/kglNCurve.h"
#include "scene/kglLeaf.h"
#include "scene/kglMain.h"

namespace {

// Descriptions whose points all lie within this of the first are points.
constexpr double kPointCurve = 1e-6;
constexpr int kLengthSamples = 10;

bool Finite(const kglLKLD_NurbsCurveDesc& desc)
{
    for (const kglVector4& p : desc.mshPoints)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) || !std::isfinite(p.w))
            return false;
    for (double k : desc.mshKnots)
        if (!std::isfinite(k))
            return false;
    return true;
}

// A kit curve of its own from the numerics curve; null when the kit refuses it.
kglKitCurve KitCurve(kglNCurve& curve)
{
    IwBSplineCurve borrowed(iwContext(), &curve, 3);
    IwBSplineCurve* copy = nullptr;
    if (borrowed.Copy(iwContext(), copy) != IW_SUCCESS)
        return nullptr;
    return kglKitCurve(copy);
}

kglKitCurve CopyOf(const IwBSplineCurve& curve)
{
    IwBSplineCurve* copy = nullptr;
    return curve.Copy(iwContext(), copy) == IW_SUCCESS ? kglKitCurve(copy) : nullptr;
}

// Appends copies of the pieces; false when one cannot be made.
bool CopyPieces(const IwTA<IwBSplineCurve*>& pieces, kglKitCurves& out)
{
    for (ULONG i = 0; i < pieces.GetSize(); i++) {
        kglKitCurve copy = CopyOf(*pieces[i]);
        if (!copy)
            return false;
        out.push_back(std::move(copy));
    }
    return true;
}

// The chains of the curves: a single closed curve is a chain of its own, else the kit links
// the curves that meet end to end.
bool Chains(const kglKitCurves& curves, double tol, IwTA<IwCompositeCurve*>& chains)
{
    IwTA<IwBSplineCurve*> splines;
    IwTA<IwCurve*> plain;
    for (const kglKitCurve& c : curves) {
        splines.Add(c.get());
        plain.Add(c.get());
    }
    if (curves.size() == 1 && curves[0]->IsClosed(curves[0]->GetNaturalInterval(), tol)) {
        IwCompositeCurve* one = nullptr;
        if (IwCompositeCurve::CreateFromCurves(iwContext(), splines, true, one) != IW_SUCCESS)
            return false;
        chains.Add(one);
        return true;
    }
    return IwCompositeCurve::BuildCompositesFromCurves(iwContext(), plain, tol, chains) == IW_SUCCESS;
}

double Length(const IwBSplineCurve& piece, double a, double b, double exactTol)
{
    const IwExtent1d span(std::min(a, b), std::max(a, b));
    double length = 0;
    if (!(span.max > span.min))
        return 0;
    IwStatus status = exactTol > 0 ? piece.Length(span, exactTol, length)
                                   : piece.ApproximateLength(span, kLengthSamples, length);
    return status == IW_SUCCESS ? length : 0;
}

// The pieces [from, to) of the chain, moved out.
kglKitCurves Take(kglKitCurves& chain, size_t from, size_t to)
{
    kglKitCurves kept;
    for (size_t i = from; i < std::min(to, chain.size()); i++)
        kept.push_back(std::move(chain[i]));
    return kept;
}

// The piece cut to [a, b] of its interval appended; false when the cut leaves no curve.
bool AppendCut(kglKitCurve piece, double a, double b, kglKitCurves& out)
{
    if (piece->Trim({a, b}) != IW_SUCCESS)
        return false;
    out.push_back(std::move(piece));
    return true;
}

}  // namespace

kglLeafCurves kglLeafKitCurves(kglLeaf* leaf, const kglMatrix44* matrix, kglKitCurves& out, bool& periodic)
{
    out.clear();
    periodic = false;
    auto* data = leaf ? reinterpret_cast<kglLKLD_NurbsCurve*>(leaf->SendKernel(LK_MSG_GET_DATA)) : nullptr;
    if (!data || data->mshpCurves.GetCount() == 0)
        return kglLeafCurves::None;
    kglLKLD_NurbsCurve copy;
    if (!copy.Copy(data) || !copy.BuildChains(kglGetMain()->GetTolerance(), 0, 1, nullptr))
        return kglLeafCurves::Failed;
    for (kglLKLD_NurbsCurveDesc* desc : copy.mshpCurves) {
        if (!desc || desc->IsDegenerate(kPointCurve) || !desc->IsValid(0))
            continue;
        periodic |= (desc->nFlags & NURBS_DESC_PERIODIC) != 0;
        kglNCurve curve;
        if (!Finite(*desc) || !curve.SetFromCurveDesc(desc))
            return kglLeafCurves::Failed;
        if (matrix)
            curve.Transform(*matrix);
        kglKitCurve kit = KitCurve(curve);
        if (!kit)
            return kglLeafCurves::Failed;
        out.push_back(std::move(kit));
    }
    return kglLeafCurves::Made;
}

int kglFindNearestChain(const kglKitCurves& curves, const kglVector4& point, kglNearestChain& out)
{
    out = {};
    const double tol = kglGetMain()->GetTolerance();
    kglIwCompositeList chains;
    if (curves.empty() || !Chains(curves, tol, chains) || chains.GetSize() == 0)
        return 0;
    const IwPoint3d at(point.x, point.y, point.z);
    double best = 3.4e38;
    ULONG bestChain = 0;
    for (ULONG c = 0; c < chains.GetSize(); c++) {
        IwTA<IwBSplineCurve*> pieces;
        IwTA<int> sameWay;
        if (chains[c]->GetCanonical(pieces, sameWay) != IW_SUCCESS)
            return 0;
        for (ULONG i = 0; i < pieces.GetSize(); i++) {
            if (!sameWay[i] && pieces[i]->ReverseParameterization() != IW_SUCCESS)
                return 0;
            IwSolutionArray near;
            if (pieces[i]->GlobalPointSolve(pieces[i]->GetNaturalInterval(), at, tol, IW_SO_MINIMIZE, near) !=
                    IW_SUCCESS ||
                near.GetSize() == 0 || !(near[0].distance < best))
                continue;
            best = near[0].distance;
            bestChain = c;
            out.piece = int(i);
            out.param = near[0].param;
        }
    }
    out.chainIndex = int(bestChain);
    for (ULONG c = 0; c < chains.GetSize(); c++) {
        IwTA<IwBSplineCurve*> pieces;
        IwTA<int> sameWay;
        chains[c]->GetCanonical(pieces, sameWay);
        if (!CopyPieces(pieces, c == bestChain ? out.chain : out.others))
            return 0;
        if (c != bestChain)
            out.otherChains.insert(out.otherChains.end(), pieces.GetSize(), int(c));
    }
    IwPoint3d nearest;
    if (out.chain[size_t(out.piece)]->EvaluatePoint(out.param, nearest) != IW_SUCCESS)
        return 0;
    out.point = kglVector4(nearest.x, nearest.y, nearest.z, 1);
    return 1;
}

double kglChainArcLength(const kglKitCurves& chain, int i, double s, int j, double t, double exactTol)
{
    if (j < i) {
        std::swap(i, j);
        std::swap(s, t);
    }
    if (i < 0 || size_t(j) >= chain.size())
        return 0;
    if (i == j)
        return Length(*chain[size_t(i)], s, t, exactTol);
    double length = Length(*chain[size_t(i)], s, chain[size_t(i)]->GetNaturalInterval().max, exactTol);
    for (int k = i + 1; k < j; k++) {
        const IwExtent1d whole = chain[size_t(k)]->GetNaturalInterval();
        length += Length(*chain[size_t(k)], whole.min, whole.max, exactTol);
    }
    length += Length(*chain[size_t(j)], chain[size_t(j)]->GetNaturalInterval().min, t, exactTol);
    return std::fabs(length);
}

void kglDivideChainBetweenPicks(kglNearestChain& a, kglNearestChain& b)
{
    const size_t ia = size_t(a.piece), ib = size_t(b.piece);
    if (ia >= a.chain.size() || ib >= b.chain.size())
        return;
    if (ia != ib) {
        // The later pick keeps its piece and those after it, the earlier the pieces before.
        kglNearestChain& later = ia < ib ? b : a;
        kglNearestChain& earlier = ia < ib ? a : b;
        const size_t cut = std::max(ia, ib);
        later.chain = Take(later.chain, cut, later.chain.size());
        later.piece = 0;
        earlier.chain = Take(earlier.chain, 0, cut);
        return;
    }
    // Both on one piece: the later pick takes the piece from the middle parameter on.
    kglNearestChain& later = b.param > a.param ? b : a;
    kglNearestChain& earlier = b.param > a.param ? a : b;
    const double middle = 0.5 * (a.param + b.param);
    const IwExtent1d whole = later.chain[ia]->GetNaturalInterval();
    // A pick whose piece cannot be cut keeps nothing, which ends the caller's work.
    kglKitCurves laterPart;
    if (AppendCut(std::move(later.chain[ia]), middle, whole.max, laterPart))
        for (kglKitCurve& piece : Take(later.chain, ia + 1, later.chain.size()))
            laterPart.push_back(std::move(piece));
    later.chain = std::move(laterPart);
    later.piece = 0;
    kglKitCurves earlierPart = Take(earlier.chain, 0, ia);
    if (!AppendCut(std::move(earlier.chain[ia]), whole.min, middle, earlierPart))
        earlierPart.clear();
    earlier.chain = std::move(earlierPart);
}

void kglShareOneLeafBetweenPicks(kglNearestChain& a, kglNearestChain& b)
{
    if (a.chainIndex == b.chainIndex) {
        kglDivideChainBetweenPicks(a, b);
    } else {
        kglKitCurves kept;
        std::vector<int> keptChains;
        for (size_t i = 0; i < a.others.size(); i++)
            if (a.otherChains[i] != b.chainIndex) {
                kept.push_back(std::move(a.others[i]));
                keptChains.push_back(a.otherChains[i]);
            }
        a.others = std::move(kept);
        a.otherChains = std::move(keptChains);
    }
    b.others.clear();
    b.otherChains.clear();
}
