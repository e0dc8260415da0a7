// Building the section set from the input leaves, the chains of one loop per section, and the
// small tests the loft tools ask of a section.
#include "tools/surfaces/kglSkinSections.h"

#include <algorithm>
#include <new>

#include "core/kglMatrix44.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "nurbs/kglNURBS.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglMain.h"
#include "tools/curves/kglCurveTool.h"

namespace {

// Chains of joined curves are merged where their ends meet within this.
constexpr double kSectionMergeTolerance = 1e-7;

// The leaf's curves joined, merged into chains and stripped of degenerate curves.
void CleanUpSection(kglLKLD_NurbsCurve& curves, double tolerance)
{
    // Joins are found before chains are merged and built, then found again after RemoveDegenerate,
    // so the final joins describe only the curves that remain.
    curves.FindJoins(tolerance, 0);
    curves.MergeChains(1, kSectionMergeTolerance);
    curves.BuildChains(tolerance, 0, 1, nullptr);
    curves.RemoveDegenerate();
    curves.FindJoins(tolerance, 0);
}

// A loop counts as closed when it says so or is one periodic curve.
bool FirstSectionLoopCloses(kglLKLD_NurbsCurve& curves, const kglLKLD_NurbsCurveLoops& loops)
{
    // A section with no loops never counts as closed.
    if (loops.mshLoopSizes.GetCount() == 0)
        return false;
    if (loops.mshLoopClosed[0])
        return true;
    // mshLoopCurves[0] is taken as the curve of the first loop, so a lone curve flagged periodic
    // closes even when the loop does not say so.
    return loops.mshLoopSizes[0] == 1 &&
           (curves.GetDesc(int(loops.mshLoopCurves[0]))->nFlags & NURBS_DESC_PERIODIC) != 0;
}

}  // namespace

kglSkinSectionSet::kglSkinSectionSet() = default;
kglSkinSectionSet::~kglSkinSectionSet() = default;

int kglSkinSectionSet::Build(kglNode* const* inputs, uint32_t n, const kglMatrix44& m, const unsigned char* flipsIn,
                             const double* seamsIn, kglVector4* originsOut, unsigned char* closedOut)
{
    // All four arrays get n slots although fewer sections may be built; count says how many are
    // filled. The () zeroes flips and seams.
    curves.reset(new (std::nothrow) kglLKLD_NurbsCurve[n]);
    loops.reset(new (std::nothrow) kglLKLD_NurbsCurveLoops[n]);
    flips.reset(new (std::nothrow) unsigned char[n]());
    seams.reset(new (std::nothrow) double[n]());
    if (!curves || !loops || !flips || !seams)
        return 0;
    // Starting at UINT32_MAX lets the first built section set minLoops through std::min; with no
    // section built it stays there.
    minLoops = UINT32_MAX;
    count = 0;
    allClosed = 1;
    const double tolerance = kglGetMain()->GetTolerance();
    for (uint32_t i = 0; i < n; i++) {
        // Skipped inputs take no slot, so sections are packed: section c can come from input i >
        // c, which is why per-input arrays use i and per-section arrays use c.
        auto* leaf = dynamic_cast<kglLeaf*>(inputs[i]);
        if (!leaf || leaf->kindId != kglCurveToolCurveKind)
            continue;
        const uint32_t c = count;
        kglMatrix44 placement = m;
        kglMatrix44 global;
        leaf->GetGlobalMatrix(&global, 0);
        // Per the header, the leaf's global matrix applies first and m after it.
        placement.PreMultiply(global);
        if (originsOut) {
            // The leaf's local origin, carried into the result frame.
            originsOut[c] = {0, 0, 0, 1};
            placement.TransformPointsInPlace(&originsOut[c], 1);
        }
        // The kernel's curves are copied, so the cleanup and transform below leave the leaf's own
        // data untouched.
        auto* data = reinterpret_cast<kglLKLD_NurbsCurve*>(leaf->SendKernel(LK_MSG_GET_DATA));
        kglLKLD_NurbsCurve& section = curves[c];
        section.Clear();
        if (!data || !section.Copy(data))
            continue;
        CleanUpSection(section, tolerance);
        if (section.mshpCurves.GetCount() == 0)
            continue;
        // Cleanup runs in the leaf's own coordinates; the placement is applied only to what
        // survives it.
        section.Transform(&placement);
        // The slot is reset first, since a previous Build may have left loops in it.
        loops[c] = kglLKLD_NurbsCurveLoops();
        section.BuildLoops(&loops[c], 0);
        minLoops = std::min(minLoops, loops[c].mshLoopSizes.GetCount());
        flips[c] = flipsIn ? flipsIn[i] : 0;
        seams[c] = seamsIn ? seamsIn[i] : 0;
        const bool closed = FirstSectionLoopCloses(section, loops[c]);
        if (!closed)
            allClosed = 0;
        if (closedOut)
            closedOut[i] = closed;
        count++;
    }
    // Returns 1 even when no input became a section; callers must check count.
    return 1;
}

void kglSkinSectionSet::Free()
{
    curves.reset();
    loops.reset();
    flips.reset();
    seams.reset();
    count = 0;
}

// One empty chain per section; 0 only when the array cannot be allocated.
int kglSkinSectionChains::Init(kglSkinSectionSet& sections)
{
    set = &sections;
    count = sections.count;
    chains.reset(new (std::nothrow) kglSafeMesh<kglNURBS>[count]);
    return chains != nullptr;
}

void kglSkinSectionChains::Free()
{
    chains.reset();
    count = 0;
}

int kglSkinSectionChains::JoinEach()
{
    for (uint32_t s = 0; s < count; s++) {
        kglSafeMesh<kglNURBS>& chain = chains[s];
        // Every later curve is appended onto curve 0, then the chain is cut to that one curve.
        for (uint32_t k = 1; k < chain.GetCount(); k++)
            chain[0].AppendCurve(chain[k]);
        if (chain.GetCount() > 1)
            chain.SetCount(1, 0);
    }
    return 1;
}

int kglHasNonUnitWeight(const kglFastMesh<kglVector4>& points)
{
    // The comparison is exact, so a weight of 0.9999999 counts as non-unit.
    return std::any_of(points.begin(), points.end(), [](const kglVector4& p) { return p.w != 1.0; });
}

bool kglJoinChain(kglSafeMesh<kglNURBS>& chain, kglNURBS& joined)
{
    // Reset first, so an empty chain leaves joined empty; on a failed append joined keeps the
    // curves appended so far.
    joined.Reset();
    for (kglNURBS& curve : chain)
        if (!joined.AppendCurve(curve))
            return false;
    return true;
}
