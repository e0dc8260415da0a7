// Fillet geometry on the kit: the chains' offsets at the radius cross at the candidate
// centres; each centre's touching points come from the chains met along the offsets'
// curvature direction (or the nearest points where the offset runs straight); lengths along
// the chains from the picks choose one; the chains' crossings bound the side it may lie on.
#include "tools/curves/kglFilletArc.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/kglLinePlane.h"
#include "kits/gs/IwAxis2Placement.h"

namespace {

// Zero test of squared lengths.
constexpr double kZero = 9.999999999999998e-15;
// A derivative this short has no direction to divide by.
constexpr double kShort = 1e-7;
// Touching points may miss the radius by this much of the search tolerance.
constexpr double kTouchSlack = 1.1;

kglVector4 V(const IwVector3d& v)
{
    return {v.x, v.y, v.z, 1};
}

IwVector3d Iw(const kglVector4& v)
{
    return {v.x, v.y, v.z};
}

// Point, first and second derivative of the piece at t, from the right unless the tangent
// vanishes there.
bool Evaluate(const IwBSplineCurve& piece, double t, kglVector4 out[3])
{
    IwTA<IwVector3d> d;
    for (bool fromLeft : {false, true}) {
        if (piece.EvaluateGeometric(t, 2, fromLeft, d) != IW_SUCCESS)
            return false;
        for (int k = 0; k < 3; k++)
            out[k] = V(d[ULONG(k)]);
        if (kglVec3LengthSq(out[1]) >= kZero)
            break;
    }
    return true;
}

bool PickFrame(const kglNearestChain& c, kglVector4 out[3])
{
    return size_t(c.piece) < c.chain.size() && Evaluate(*c.chain[size_t(c.piece)], c.param, out);
}

// The first vector, or the second when the first is too short to divide by.
const kglVector4& Usable(const kglVector4& first, const kglVector4& second)
{
    return kglLength3(first) > kShort ? first : second;
}

// The squared chord along the direction equals the squared chord: they are parallel.
bool Along(const kglVector4& chord, const kglVector4& direction)
{
    const double c = kglVec3Dot(direction, chord) / kglLength3(direction);
    return std::fabs(c * c - kglVec3LengthSq(chord)) < kZero;
}

IwTA<IwBSplineCurve*> Pieces(const kglKitCurves& chain)
{
    IwTA<IwBSplineCurve*> pieces;
    for (const kglKitCurve& c : chain)
        pieces.Add(c.get());
    return pieces;
}

// Kit curves the search makes and owns.
struct Owned {
    IwTA<IwBSplineCurve*> list;
    ~Owned()
    {
        for (ULONG i = 0; i < list.GetSize(); i++)
            delete list[i];
    }
};

bool Offsets(const kglKitCurves& chain, bool closed, const kglVector4& normal, double radius, double tol, Owned& out)
{
    IwCompositeCurve* made = nullptr;
    if (IwCompositeCurve::CreateFromCurves(iwContext(), Pieces(chain), closed, made) != IW_SUCCESS)
        return false;
    std::unique_ptr<IwCompositeCurve> composite(made);
    return composite->CreateTrimmedOffsets(iwContext(), tol, Iw(normal), radius, out.list) == IW_SUCCESS;
}

// The curve's bend at t: its second derivative less the part along the tangent, which only
// tells how the parameter speeds up. It points from the curve towards its centre of
// curvature, and so along the offset's normal to the touching point.
kglVector4 Curvature(const IwBSplineCurve& c, double t)
{
    IwTA<IwVector3d> d;
    if (c.Evaluate(t, 2, d) != IW_SUCCESS)
        return {0, 0, 0, 1};
    const kglVector4 tangent = V(d[1]), second = V(d[2]);
    const double speed = kglVec3LengthSq(tangent);
    return speed < kZero ? second : second - (kglVec3Dot(second, tangent) / speed) * tangent;
}

// A centre found, with the offsets' second derivatives there.
struct Centre {
    kglVector4 at, bendA, bendB;
};

bool Centres(const Owned& offA, const Owned& offB, double tol, std::vector<Centre>& out)
{
    for (ULONG i = 0; i < offA.list.GetSize(); i++)
        for (ULONG j = 0; j < offB.list.GetSize(); j++) {
            const IwBSplineCurve &a = *offA.list[i], &b = *offB.list[j];
            IwSolutionArray found;
            if (a.GlobalCurveIntersect(a.GetNaturalInterval(), b, b.GetNaturalInterval(), tol, found) != IW_SUCCESS)
                return false;
            for (ULONG k = 0; k < found.GetSize(); k++) {
                if (found[k].type == IW_SOLUTION_OVERLAP)
                    continue;
                IwPoint3d c;
                if (a.EvaluatePoint(found[k].thisStart, c) != IW_SUCCESS)
                    return false;
                out.push_back({V(c), Curvature(a, found[k].thisStart), Curvature(b, found[k].otherStart)});
            }
        }
    return true;
}

// The points of the chain at the radius from the centre: met by the line through the centre
// along the offset's bend, or the chain's nearest points where the offset does not bend.
bool Touches(const kglKitCurves& chain, const kglVector4& centre, kglVector4 bend, double radius, double tol,
             std::vector<kglFilletTouch>& out)
{
    kglKitCurve across;
    if (kglVec3LengthSq(bend) >= kZero) {
        bend = kglUnitVector(bend);
        IwBSplineCurve* line = nullptr;
        if (IwBSplineCurve::CreateLineSegment(iwContext(), 3, Iw(centre - 2 * radius * bend),
                                              Iw(centre + 2 * radius * bend), nullptr, line) != IW_SUCCESS)
            return false;
        across.reset(line);
    }
    for (size_t i = 0; i < chain.size(); i++) {
        const IwBSplineCurve& piece = *chain[i];
        std::vector<double> params;
        IwSolutionArray found;
        if (across) {
            if (piece.GlobalCurveIntersect(piece.GetNaturalInterval(), *across, across->GetNaturalInterval(), tol,
                                           found) != IW_SUCCESS)
                return false;
            for (ULONG k = 0; k < found.GetSize(); k++)
                params.push_back(found[k].thisStart);
        } else {
            if (piece.GlobalPointSolve(piece.GetNaturalInterval(), Iw(centre), tol, IW_SO_MINIMIZE, found) != IW_SUCCESS)
                return false;
            for (ULONG k = 0; k < found.GetSize(); k++)
                params.push_back(found[k].param);
        }
        for (double t : params) {
            IwPoint3d p;
            if (piece.EvaluatePoint(t, p) != IW_SUCCESS)
                return false;
            if (std::fabs(kglLength3(V(p) - centre) - radius) <= kTouchSlack * tol)
                out.push_back({int(i), t, V(p)});
        }
    }
    return true;
}

// The parameter on the joined chain nearest the point.
bool JoinedParam(const IwBSplineCurve& joined, const kglVector4& point, double tol, double& t)
{
    IwSolutionArray found;
    if (joined.GlobalPointSolve(joined.GetNaturalInterval(), Iw(point), tol, IW_SO_MINIMIZE, found) != IW_SUCCESS ||
        found.GetSize() == 0)
        return false;
    t = found[0].param;
    return true;
}

kglKitCurve Joined(const kglKitCurves& chain, double tol)
{
    IwBSplineCurve* joined = nullptr;
    return IwBSplineCurve::CreateByJoining(iwContext(), Pieces(chain), tol, joined) == IW_SUCCESS ? kglKitCurve(joined)
                                                                                                   : nullptr;
}

}  // namespace

bool kglFilletLocalFrame(const kglNearestChain& a, const kglNearestChain& b, kglFilletFrame& out)
{
    kglVector4 first[3], second[3];
    if (!PickFrame(a, first) || !PickFrame(b, second))
        return false;
    out = {};
    out.p1 = first[0], out.t1 = first[1], out.s1 = first[2];
    out.p2 = second[0], out.t2 = second[1], out.s2 = second[2];
    const bool flatTangent = kglVec3LengthSq(out.t1) < kZero || kglVec3LengthSq(out.t2) < kZero;
    if (flatTangent && (kglVec3LengthSq(out.s1) < kZero || kglVec3LengthSq(out.s2) < kZero))
        return false;
    out.normal = flatTangent ? kglVec3Cross(out.s2, out.s1) : kglVec3Cross(out.t2, out.t1);
    if (kglVec3LengthSq(out.normal) < kZero) {
        out.parallel = true;
        const kglVector4 chord = out.p2 - out.p1;
        const kglVector4& bend = Usable(out.s1, out.s2);
        const kglVector4& tangent = Usable(out.t1, out.t2);
        out.chordAlongCurvature = Along(chord, bend);
        out.collinear = Along(chord, tangent);
        out.normal = kglVec3Cross(chord, out.chordAlongCurvature || !out.collinear ? tangent : bend);
    }
    const double n = kglVec3LengthSq(out.normal);
    return n >= kZero && std::isfinite(n);
}

bool kglFilletRadiusFromPick(const kglFilletFrame& frame, bool firstMoved, double& radius)
{
    if (frame.parallel)
        return false;
    double s = 0, t = 0;
    kglVector4 corner;
    kglLineLineClosest(&frame.p1, &frame.t1, &frame.p2, &frame.t2, &s, &t, &corner);
    const kglVector4 toFirst = frame.p1 - corner, toSecond = frame.p2 - corner;
    double angle = 0;
    if (Iw(frame.normal).CCWAngleBetween(Iw(toFirst), Iw(toSecond), angle) != IW_SUCCESS)
        return false;
    const double r = std::fabs(std::tan(angle / 2) * kglLength3(firstMoved ? toFirst : toSecond));
    if (!std::isfinite(r) || !(r > 0))
        return false;
    radius = r;
    return true;
}

bool kglFilletChoose(const kglNearestChain& a, const kglNearestChain& b, const kglVector4& normal, double radius,
                     const kglFilletSearch& search, kglFilletCandidate& out)
{
    Owned offA, offB;
    std::vector<Centre> centres;
    if (!Offsets(a.chain, search.closedA, normal, radius, search.tol, offA) ||
        !Offsets(b.chain, search.closedB, normal, radius, search.tol, offB) ||
        !Centres(offA, offB, search.tol, centres) || centres.empty())
        return false;
    std::vector<kglFilletCandidate> candidates;
    for (const Centre& c : centres) {
        std::vector<kglFilletTouch> onA, onB;
        if (!Touches(a.chain, c.at, c.bendA, radius, search.tol, onA) ||
            !Touches(b.chain, c.at, c.bendB, radius, search.tol, onB) || onA.empty() || onB.empty())
            return false;
        for (const kglFilletTouch& ta : onA)
            for (const kglFilletTouch& tb : onB)
                candidates.push_back({c.at, ta, tb});
    }
    const double exactTol = search.exact ? search.tol : 0;
    double best = 3.4e38;
    for (kglFilletCandidate& c : candidates) {
        c.lengthA = kglChainArcLength(a.chain, a.piece, a.param, c.onA.piece, c.onA.param, exactTol);
        c.lengthB = kglChainArcLength(b.chain, b.piece, b.param, c.onB.piece, c.onB.param, exactTol);
        const double score = search.scoreBy == 1 ? c.lengthA : search.scoreBy == 3 ? c.lengthB : c.lengthA + c.lengthB;
        if (score < best) {
            best = score;
            out = c;
        }
    }
    return best < 3.4e38;
}

bool kglFilletOnPickedSide(const kglNearestChain& a, const kglNearestChain& b, const kglFilletCandidate& chosen,
                           double tol)
{
    kglKitCurve joinedA = Joined(a.chain, tol), joinedB = Joined(b.chain, tol);
    IwSolutionArray crossings;
    if (!joinedA || !joinedB ||
        joinedA->GlobalCurveIntersect(joinedA->GetNaturalInterval(), *joinedB, joinedB->GetNaturalInterval(), tol,
                                      crossings) != IW_SUCCESS)
        return false;
    if (crossings.GetSize() == 0)
        return true;
    const bool onSecond = chosen.lengthB > chosen.lengthA;
    const IwBSplineCurve& joined = onSecond ? *joinedB : *joinedA;
    const kglNearestChain& chain = onSecond ? b : a;
    double pick = 0, touch = 0;
    if (!JoinedParam(joined, chain.point, tol, pick) ||
        !JoinedParam(joined, onSecond ? chosen.onB.point : chosen.onA.point, tol, touch))
        return false;
    const IwExtent1d whole = joined.GetNaturalInterval();
    std::vector<double> bounds{whole.min, whole.max};
    for (ULONG k = 0; k < crossings.GetSize(); k++)
        bounds.push_back(onSecond ? crossings[k].otherStart : crossings[k].thisStart);
    std::sort(bounds.begin(), bounds.end());
    bounds.erase(std::unique(bounds.begin(), bounds.end(), [](double x, double y) { return y - x < kZero; }),
                 bounds.end());
    if (touch == pick)
        return true;
    // The span of the pick: between the last bound at or below it and the next.
    auto above = std::upper_bound(bounds.begin(), bounds.end(), pick);
    const double low = above == bounds.begin() ? whole.min : *(above - 1);
    const double high = above == bounds.end() ? whole.max : *above;
    return touch >= low && touch <= high;
}

kglKitCurve kglFilletArcCurve(const kglVector4& centre, const kglVector4& x, const kglVector4& y, double radius,
                              double startDeg, double endDeg, bool exact, int count, double tol)
{
    IwAxis2Placement at;
    if (at.SetCanonical(Iw(centre), Iw(x), Iw(y)) != IW_SUCCESS)
        return nullptr;
    IwBSplineCurve* arc = nullptr;
    IwStatus status = exact ? IwBSplineCurve::CreateCircleSegment(iwContext(), 3, at, radius, startDeg, endDeg, 0, arc)
                            : IwBSplineCurve::ApproximateArc(iwContext(), 3, ULONG(std::max(count, 3)), at, radius,
                                                             startDeg, endDeg, tol, arc);
    return status == IW_SUCCESS ? kglKitCurve(arc) : nullptr;
}
