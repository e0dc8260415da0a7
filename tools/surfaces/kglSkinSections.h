// The sections that the skin, loft, pipe and birail tools build through: the cleaned and joined
// curves of each input leaf in the result's frame with their loops, flips and seams, and the
// per-section chains of curves of one loop index that the tools loft segment by segment.
#pragma once

#include <cstdint>
#include <memory>

#include "core/kglFastMesh.h"
#include "core/kglVector.h"

class kglLKLD_NurbsCurve;
class kglLKLD_NurbsCurveLoops;
class kglNode;
class kglNURBS;
struct kglMatrix44;

// Lives on the caller's stack for one recompute; Free (or the destructor) releases the arrays.
struct kglSkinSectionSet {
    kglSkinSectionSet();
    ~kglSkinSectionSet();
    kglSkinSectionSet(const kglSkinSectionSet&) = delete;
    kglSkinSectionSet& operator=(const kglSkinSectionSet&) = delete;

    // The curve leaves among the n inputs (nulls and other kinds take no slot) become sections:
    // their curves joined, cleaned up and carried by each leaf's global matrix followed by m.
    // originsOut (one per built section) receives each leaf's origin there, closedOut (one per
    // input) whether its first loop closes. 0 when the arrays cannot be allocated.
    int Build(kglNode* const* inputs, uint32_t n, const kglMatrix44& m, const unsigned char* flipsIn,
              const double* seamsIn, kglVector4* originsOut, unsigned char* closedOut);
    void Free();

    // The smallest loop count over the built sections; UINT32_MAX before any.
    uint32_t minLoops = 0;
    uint32_t count = 0;
    std::unique_ptr<kglLKLD_NurbsCurve[]> curves;
    std::unique_ptr<kglLKLD_NurbsCurveLoops[]> loops;
    // Per section: a set flip inverts the orientation the alignment finds; the seam is the
    // parameter along the first loop's length where the section starts.
    std::unique_ptr<unsigned char[]> flips;
    std::unique_ptr<double[]> seams;
    // 1 when the first loop of every built section closes.
    int allClosed = 0;
};

// Per section of a set, the curves of one loop in walking order.
struct kglSkinSectionChains {
    int Init(kglSkinSectionSet& sections);
    void Free();
    // Each chain joined into its first curve; always 1.
    int JoinEach();

    kglSkinSectionSet* set = nullptr;
    uint32_t count = 0;
    std::unique_ptr<kglSafeMesh<kglNURBS>[]> chains;
};

// 1 when a weight is not exactly 1.
int kglHasNonUnitWeight(const kglFastMesh<kglVector4>& points);

// The chain's curves joined end to end into one curve (empty for an empty chain); false when a
// join fails.
bool kglJoinChain(kglSafeMesh<kglNURBS>& chain, kglNURBS& joined);
