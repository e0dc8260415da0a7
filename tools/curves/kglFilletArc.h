// The geometry of the fillet between two picked chains: the plane at the picks, the radius
// that a moved pick asks for, the candidate centres where the chains' offsets cross with the
// points where each circle touches the chains, the candidate nearest the picks, the side
// check against the chains' crossings, and the arc.
#pragma once

#include "core/kglVector.h"
#include "tools/curves/kglCurveChainPicks.h"

// Points and first and second derivatives of the two chains at the picks, the plane normal W
// and how the picks lie when the tangents are parallel.
struct kglFilletFrame {
    kglVector4 p1, t1, s1, p2, t2, s2;
    kglVector4 normal;
    bool parallel = false;
    bool chordAlongCurvature = false;  // the chord between the picks runs along the curvature
    bool collinear = false;            // the chord runs along the tangent
};

// False when a pick cannot be evaluated or no plane follows from the derivatives.
bool kglFilletLocalFrame(const kglNearestChain& a, const kglNearestChain& b, kglFilletFrame& out);

// The radius of the arc that touches the moved pick's tangent line exactly at the pick, the
// first pick when firstMoved, else the second; false (radius unchanged) when the tangents are
// parallel or the pick sits at the corner of the tangent lines.
bool kglFilletRadiusFromPick(const kglFilletFrame& frame, bool firstMoved, double& radius);

// Where a circle touches a chain.
struct kglFilletTouch {
    int piece = 0;
    double param = 0;
    kglVector4 point;
};

struct kglFilletCandidate {
    kglVector4 centre;
    kglFilletTouch onA, onB;
    double lengthA = 0, lengthB = 0;  // along each chain from its pick
};

// How the search runs: the tolerance, whether lengths are exact, and which pick's chain
// alone scores the candidates (1 the first, 3 the second, else both).
struct kglFilletSearch {
    double tol = 0.001;
    bool exact = false;
    int scoreBy = -1;
    bool closedA = false, closedB = false;
};

// The candidate of the given radius whose touching points lie nearest the picks along the
// chains; false when the kit fails, the offsets do not meet or a centre touches nothing.
bool kglFilletChoose(const kglNearestChain& a, const kglNearestChain& b, const kglVector4& normal, double radius,
                     const kglFilletSearch& search, kglFilletCandidate& out);

// False when the two chains cross between a pick and its touching point (checked on the
// chain along which the touching point lies farther from its pick), or when the kit fails.
bool kglFilletOnPickedSide(const kglNearestChain& a, const kglNearestChain& b, const kglFilletCandidate& chosen,
                           double tol);

// The arc about centre in the plane of the unit axes x and y from startDeg to endDeg: exact
// rational spans, or a non-rational quadratic of count control points within tol. Null when
// the kit refuses.
kglKitCurve kglFilletArcCurve(const kglVector4& centre, const kglVector4& x, const kglVector4& y, double radius,
                              double startDeg, double endDeg, bool exact, int count, double tol);
