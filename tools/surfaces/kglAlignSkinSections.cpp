// The alignment of the section chains: filling them from the loops, the seam curves of loop 0,
// the automatic seam search over 32 shifts both ways, the given seams compared on 8 points, and
// the split and rotation of a closed chain at its seam.
#include "tools/surfaces/kglAlignSkinSections.h"

#include <algorithm>
#include <new>

#include "nurbs/kglCompatible.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "nurbs/kglNCurve.h"
#include "nurbs/kglNURBS.h"
#include "scene/kglMain.h"
#include "tools/surfaces/kglSkinSections.h"

namespace {

// Seams closer than this in parameter to a curve end fall on that end.
constexpr double kSkinSeamSnap = 0.01;
constexpr uint32_t kSkinSearchPoints = 33, kSkinSearchShifts = 32, kSkinGivenSeamPoints = 8;

// The chain's curves as one curve over [0, 1], empty for an empty chain.
bool JoinedChainOverUnit(kglSafeMesh<kglNURBS>& chain, kglNCurve& out)
{
    out.Clear();
    kglNURBS joined;
    if (!kglJoinChain(chain, joined))
        return false;
    if (joined.GetNumU() == 0)
        return true;
    if (!out.SetFromArrays(joined.GetPoints(), joined.GetUKnots(), joined.GetUOrder(), 0))
        return false;
    out.ReparametrizeKnots(0, 1);
    return true;
}

void ReverseSkinChain(kglSafeMesh<kglNURBS>& chain)
{
    std::reverse(chain.begin(), chain.end());
    for (kglNURBS& curve : chain)
        curve.Reverse(0);
}

// The chain cut at p (a curve split when p falls inside it) and turned so that the curve
// starting at p comes first.
bool SplitAndRotateChain(kglSafeMesh<kglNURBS>& chain, double p)
{
    const uint32_t n = chain.GetCount();
    if (n == 0)
        return true;
    uint32_t turns = n;
    for (uint32_t i = 0; i < n; i++) {
        double a = 0, b = 0;
        chain[i].GetUDomain(&a, &b);
        if (std::abs(p - a) <= kSkinSeamSnap) {
            turns = i;
            break;
        }
        if (a + kSkinSeamSnap < p && p < b - kSkinSeamSnap) {
            if (!chain.InsertEmpty(i) || !chain[i].Copy(chain[i + 1]))
                return false;
            chain[i].ExtractDomain(a, p, 0, 0);
            chain[i + 1].ExtractDomain(p, b, 0, 0);
            turns = i + 1;
            break;
        }
        if (std::abs(b - p) <= kSkinSeamSnap) {
            turns = i + 1 == n ? 0 : i + 1;
            break;
        }
    }
    std::rotate(chain.begin(), chain.begin() + (turns % chain.GetCount()), chain.end());
    return true;
}

struct SeamSamples {
    kglFastMesh<double> params;
    kglFastMesh<kglVector4> points;
};

void SampleSeamCurve(kglNCurve& curve, uint32_t n, SeamSamples& out)
{
    out.params.Clear();
    out.points.Clear();
    if (curve.IsValid())
        curve.Tessellate(0, 0, n, &out.params, &out.points);
}

double SeamDistanceSquared(const kglVector4& a, const kglVector4& b)
{
    const kglVector4 d = a - b;
    return d.x * d.x + d.y * d.y + d.z * d.z;
}

// Sums of squared distances from a's points to b's, b taken forwards and backwards from shift.
struct SeamPairing {
    double forward = 0, backward = 0;
};

SeamPairing CompareSeamPoints(const kglFastMesh<kglVector4>& a, const kglFastMesh<kglVector4>& b, uint32_t shift)
{
    SeamPairing sums;
    const uint32_t counted = std::min(a.GetCount(), b.GetCount());
    const uint32_t n = counted > 0 ? counted - 1 : 0;
    for (uint32_t i = 0; i < n; i++) {
        const uint32_t j = (i + shift) % n;
        sums.forward += SeamDistanceSquared(a[i], b[j]);
        sums.backward += SeamDistanceSquared(a[i], b[n - 1 - j]);
    }
    return sums;
}

// The loop's curves appended to the section's chain in walking order.
bool FillSkinChain(kglSkinSectionSet& set, uint32_t s, uint32_t m, kglSafeMesh<kglNURBS>& chain, double tolerance)
{
    kglLKLD_NurbsCurveLoops& loops = set.loops[s];
    kglLKLD_NurbsCurve& curves = set.curves[s];
    const uint32_t first = loops.LoopStart(m), k = loops.mshLoopSizes[m];
    chain.Clear();
    for (uint32_t e = first; e < first + k; e++) {
        if (!chain.Grow(1))
            return false;
        kglLKLD_NurbsCurveDesc* desc = curves.GetDesc(int(loops.mshLoopCurves[e]));
        if (k == 1 && (desc->nFlags & NURBS_DESC_PERIODIC))
            loops.mshLoopClosed[m] = 1;
        kglNCurve curve;
        curve.SetFromCurveDesc(desc);
        if (curve.IsRational() && !curve.Approximate(tolerance))
            return false;
        if (loops.mshLoopReversed[e])
            curve.Reverse();
        curve.ToNURBS(&chain[chain.GetCount() - 1]);
    }
    return true;
}

// The seam curve of a section: its loop-0 chain joined with each curve over its own length.
bool AppendSkinSeamCurve(kglSafeMesh<kglNURBS>& chain, kglPtrMesh<kglNCurve*>& seamCurves)
{
    for (kglNURBS& curve : chain) {
        curve.SetCurveSteps(16 * curve.GetNumU());
        curve.Prepare();
        const double length = curve.GetPolylineLength();
        curve.Unprepare();
        curve.ReparametrizeKnots(0, length);
    }
    auto* seam = new (std::nothrow) kglNCurve;
    if (!seam || !seamCurves.Append(seam)) {
        delete seam;
        return false;
    }
    return JoinedChainOverUnit(chain, *seam);
}

bool SkinLoopCloses(kglSkinSectionSet& set, uint32_t s, uint32_t m)
{
    return set.loops[s].mshLoopClosed[m] != 0;
}

bool SkinFlipped(kglSkinSectionSet& set, uint32_t s)
{
    return set.flips[s] != 0;
}

// Each chain against the one before it (already aligned): the closed ones started at the best
// of 32 shifts either way, every one turned when its flip differs from the way it runs.
bool SearchSkinSeams(kglSkinSectionChains& chains, uint32_t m)
{
    kglSkinSectionSet& set = *chains.set;
    for (uint32_t v = 0; v < chains.count; v++) {
        bool backwards = false;
        if (v > 0) {
            kglNCurve a, b;
            kglNurbsParamsByLength(chains.chains[v - 1].GetItems(), chains.chains[v - 1].GetCount());
            kglNurbsParamsByLength(chains.chains[v].GetItems(), chains.chains[v].GetCount());
            if (!JoinedChainOverUnit(chains.chains[v - 1], a) || !JoinedChainOverUnit(chains.chains[v], b))
                return false;
            SeamSamples sa, sb;
            SampleSeamCurve(a, kSkinSearchPoints, sa);
            SampleSeamCurve(b, kSkinSearchPoints, sb);
            if (SkinLoopCloses(set, v, m)) {
                set.seams[v] = 0;
                double best = CompareSeamPoints(sa.points, sb.points, 0).forward;
                uint32_t bestShift = 0;
                for (uint32_t shift = 0; shift < kSkinSearchShifts; shift++) {
                    const SeamPairing sums = CompareSeamPoints(sa.points, sb.points, shift);
                    if (sums.forward < best) {
                        best = sums.forward;
                        bestShift = shift;
                        backwards = false;
                    }
                    if (sums.backward < best) {
                        best = sums.backward;
                        bestShift = shift;
                        backwards = true;
                    }
                }
                if (bestShift < sb.params.GetCount())
                    set.seams[v] = sb.params[bestShift];
                if (SkinFlipped(set, v) != backwards)
                    set.seams[v] = 1 - set.seams[v];
                if (!SplitAndRotateChain(chains.chains[v], set.seams[v]))
                    return false;
            } else {
                const SeamPairing sums = CompareSeamPoints(sa.points, sb.points, 0);
                backwards = sums.forward > sums.backward;
            }
        }
        if (SkinFlipped(set, v) != backwards)
            ReverseSkinChain(chains.chains[v]);
    }
    return true;
}

// The closed chains started at their given seams; each chain then turned when its flip differs
// from the way it runs against the one before it, compared on 8 points.
bool UseGivenSkinSeams(kglSkinSectionChains& chains, uint32_t m)
{
    kglSkinSectionSet& set = *chains.set;
    SeamSamples previous;
    for (uint32_t s = 0; s < chains.count; s++) {
        kglSafeMesh<kglNURBS>& chain = chains.chains[s];
        kglNCurve joined;
        if (SkinLoopCloses(set, s, m)) {
            kglNurbsParamsByLength(chain.GetItems(), chain.GetCount());
            if (!SplitAndRotateChain(chain, set.seams[s]) || !JoinedChainOverUnit(chain, joined))
                return false;
        }
        SeamSamples current;
        SampleSeamCurve(joined, kSkinGivenSeamPoints, current);
        bool backwards = false;
        if (s > 0) {
            const uint32_t n = std::min(previous.points.GetCount(), current.points.GetCount());
            SeamPairing sums;
            for (uint32_t i = 0; i < n; i++) {
                sums.forward += SeamDistanceSquared(previous.points[i], current.points[i]);
                sums.backward += SeamDistanceSquared(previous.points[i], current.points[n - 1 - i]);
            }
            backwards = sums.backward < sums.forward;
        }
        if (SkinFlipped(set, s) != backwards) {
            ReverseSkinChain(chain);
            std::reverse(current.points.begin(), current.points.end());
        }
        previous = std::move(current);
    }
    return true;
}

}  // namespace

int kglAlignSkinSections(kglSkinSectionChains& chains, uint32_t loopIndex, kglPtrMesh<kglNCurve*>& seamCurves,
                         int autoSeam)
{
    kglSkinSectionSet* set = chains.set;
    if (!set || !chains.chains || !set->loops)
        return 0;
    const double tolerance = kglGetMain()->GetTolerance();
    for (uint32_t s = 0; s < chains.count; s++) {
        if (!FillSkinChain(*set, s, loopIndex, chains.chains[s], tolerance))
            return 0;
        if (loopIndex == 0 && !AppendSkinSeamCurve(chains.chains[s], seamCurves))
            return 0;
    }
    return autoSeam ? SearchSkinSeams(chains, loopIndex) : UseGivenSkinSeams(chains, loopIndex);
}
