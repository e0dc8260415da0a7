// Chains of curves linked end to end through their joins: a cursor that walks them, and the
// pieces the chain operations of kglLKLD_NurbsCurve (kglCurveChains.cpp) cut and link.
#pragma once

#include <cstdint>
#include <unordered_set>

#include "nurbs/kglLKLD_NurbsCurve.h"

// Follows the joins from curve to curve. Typical use: Init (c, 0), Rewind, then GetCurrent and
// Next until null; GetEnd tells for each curve whether it is walked backwards (1).
struct kglCurveChainWalker {
    kglLKLD_NurbsCurveDesc* pCurrent = nullptr;  // null once the walk has left the chain
    kglLKLD_NurbsCurveDesc* pStart = nullptr;
    int32_t nEntry = 0;  // the end of pCurrent the walk entered at; it leaves through the other
    // The curves walked since Init: joins may loop back to one of them without passing the
    // start (as a damaged file may give), and such a loop closes there.
    std::unordered_set<const kglLKLD_NurbsCurveDesc*> walked;

    void Init(kglLKLD_NurbsCurveDesc* curve, int end);
    // Across the far end: the next curve, or null at a free end (the walker is then spent).
    // It does not stop at the start.
    kglLKLD_NurbsCurveDesc* Step();
    // As Step, but null, with the walker unchanged, at a free end, back at the start or at a
    // curve already walked; so no walk passes a curve twice.
    kglLKLD_NurbsCurveDesc* Next();
    void SetEnd(int flag) { nEntry = flag ? 1 : 0; }
    int GetEnd() const { return nEntry; }
    kglLKLD_NurbsCurveDesc* GetCurrent() const { return pCurrent; }
    // Back to the chain's first curve (on a closed chain the one after the old start), walking
    // forward from there; that curve, or null for a spent walker.
    kglLKLD_NurbsCurveDesc* Rewind();
};

// A parameter near u0 where the curve lies between √lo and √hi from q, searched in steps from
// u0 that halve and turn back when the search passes the band; a domain end when it runs off.
double kglCurveParamAtDistance(double u0, double step, double lo, double hi, kglNCurve* curve,
                               const kglVector4& q);

// A new line from a to b appended to the list and linked after previous (when given); null,
// with nothing appended, on failure.
kglLKLD_NurbsCurveDesc* kglNewLinePiece(const kglVector4& a, const kglVector4& b, kglLKLD_NurbsCurve* list,
                                        kglLKLD_NurbsCurveDesc* previous);
// The piece of the curve over [ua, ub], appended and linked the same way.
kglLKLD_NurbsCurveDesc* kglNewSegmentPiece(double ua, double ub, kglLKLD_NurbsCurve* list,
                                           kglLKLD_NurbsCurveDesc* previous, kglNCurve* curve);
// Appends the piece (deleting it when that fails: 0) and links it after previous, the two
// touching ends meeting at their midpoint.
int kglLinkCurvePiece(kglLKLD_NurbsCurveDesc* piece, kglLKLD_NurbsCurve* list, kglLKLD_NurbsCurveDesc* previous);
