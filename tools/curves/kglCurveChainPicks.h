// Picks on chains of curves, as the tools that touch two picked curves share them: the kit
// curves of a curve leaf, the chain nearest a pick with the pick's piece and parameter, the
// arc length between two places on a chain, and the division of one chain picked twice.
#pragma once

#include <memory>
#include <vector>

#include "core/kglVector.h"
#include "kits/gs/IwCurve.h"

class kglLeaf;
struct kglMatrix44;

using kglKitCurve = std::unique_ptr<IwBSplineCurve>;
using kglKitCurves = std::vector<kglKitCurve>;

// What reading a curve leaf into kit curves gave.
enum class kglLeafCurves {
    Made,
    None,    // the leaf has no curve data or no curve in it
    Failed,  // a curve is not finite or the kit cannot take it
};

// The leaf's curves joined into chains within the model tolerance, each valid one that is not
// a point (within 1e-6) as a kit curve of space, carried by the matrix when given. periodic
// tells whether any of them is flagged periodic.
kglLeafCurves kglLeafKitCurves(kglLeaf* leaf, const kglMatrix44* matrix, kglKitCurves& out, bool& periodic);

// The chain of a pick: its pieces in chain order, each running with the chain, the piece and
// parameter of the point nearest the pick and that point, and the pieces of every other
// chain, chain after chain.
struct kglNearestChain {
    kglKitCurves chain;
    int piece = 0;
    double param = 0;
    kglVector4 point;
    kglKitCurves others;
    // The chain's place among the leaf's chains, and that of each piece of others.
    int chainIndex = 0;
    std::vector<int> otherChains;
};

// The chain of curves (joined end to end within the model tolerance) nearest the point, with
// copies of the pieces; 0 when a kit operation fails. Without any nearest point found, the
// first chain's first piece at parameter 0.
int kglFindNearestChain(const kglKitCurves& curves, const kglVector4& point, kglNearestChain& out);

// The arc length along the chain from parameter s on piece i to parameter t on piece j, in
// either order: 10-sample estimates, or with exactTol above 0 lengths within it.
double kglChainArcLength(const kglKitCurves& chain, int i, double s, int j, double t, double exactTol = 0);

// Both picks lie on one chain (a and b hold copies of it): each keeps the part on its own
// side, cut at the middle parameter when both lie on one piece, its piece index following
// its chain.
void kglDivideChainBetweenPicks(kglNearestChain& a, kglNearestChain& b);

// Both picks lie on one leaf: on one chain it is divided between them, on two chains each
// keeps its own; the leaf's remaining chains stay with the first pick only, so that they are
// listed once.
void kglShareOneLeafBetweenPicks(kglNearestChain& a, kglNearestChain& b);
