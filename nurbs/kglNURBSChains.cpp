// Chains of kglNURBS curves parametrised by length, and sets of chains split so that all have
// their joints at the same parameters.
#include <algorithm>
#include <vector>

#include "core/kglMem.h"
#include "nurbs/kglCompatible.h"
#include "nurbs/kglNURBS.h"

namespace {

constexpr double kShortest = 1e-7;
// Joints of different chains closer than this count as one.
constexpr double kSameJoint = 0.01;

// The length of the curve's polyline at 16 steps per control point.
double PolylineLength(kglNURBS& c) {
    c.SetCurveSteps(16 * c.GetNumU());
    c.Prepare();
    const double length = c.GetPolylineLength();
    c.Unprepare();
    return length;
}

// Maps the knots of each curve onto its share of [0, 1]; ends[j] receives the end of curve j.
void MapByLengths(kglNURBS* curves, const std::vector<double>& lengths, double total, std::vector<double>& ends) {
    ends.resize(lengths.size());
    double t = 0;
    for (size_t j = 0; j < lengths.size(); j++) {
        const double start = t;
        t += lengths[j] / total;
        ends[j] = t;
        kglFastMesh<double>* knots = curves[j].GetUKnots();
        if (knots) kglRemapValues(knots->GetItems(), int(knots->GetCount()), start, t);
    }
}

// Lengths of the curves and their sum; false when the sum is too short to share out.
bool Lengths(kglNURBS* curves, uint32_t count, std::vector<double>& lengths, double& total) {
    lengths.resize(count);
    total = 0;
    for (uint32_t j = 0; j < count; j++) total += lengths[j] = PolylineLength(curves[j]);
    return total >= kShortest;
}

struct Chain {
    kglSafeMesh<kglNURBS>* curves;
    std::vector<double> breaks;  // the end parameter of each curve
    uint32_t current = 0;
    bool AtLast() const { return current + 1 >= curves->GetCount(); }
};

// Cuts the chain's current curve at c: a copy of it covering [c0, c] goes in front of it, and it
// keeps [c, its break].
bool Split(Chain& chain, double c0, double c) {
    kglSafeMesh<kglNURBS>& curves = *chain.curves;
    const uint32_t at = chain.current;
    if (!curves.InsertEmpty(at) || !curves[at].Copy(curves[at + 1])) return false;
    curves[at].ExtractDomain(c0, c, 0, 0);
    curves[at + 1].ExtractDomain(c, chain.breaks[at], 0, 0);
    chain.breaks.insert(chain.breaks.begin() + at, c);
    return true;
}

}  // namespace

int kglNurbsParamsByLength(kglNURBS* curves, uint32_t count) {
    std::vector<double> lengths, ends;
    double total;
    if (!curves || !Lengths(curves, count, lengths, total)) return 0;
    MapByLengths(curves, lengths, total, ends);
    return 1;
}

int kglNurbsUnifyChainParams(kglSafeMesh<kglNURBS>* chains, uint32_t count) {
    if (!chains || count == 0) return 0;
    std::vector<Chain> work(count);
    for (uint32_t i = 0; i < count; i++) {
        std::vector<double> lengths;
        double total;
        work[i].curves = &chains[i];
        if (!chains[i].GetCount() || !Lengths(chains[i].GetItems(), chains[i].GetCount(), lengths, total)) return 0;
        MapByLengths(chains[i].GetItems(), lengths, total, work[i].breaks);
        work[i].breaks.back() = 1;
    }
    for (double c0 = 0; c0 < 1;) {
        double c = work[0].breaks[work[0].current];
        for (const Chain& chain : work) c = std::min(c, chain.breaks[chain.current]);
        for (Chain& chain : work) {
            const double b = chain.breaks[chain.current];
            if ((c + kSameJoint < b || (chain.AtLast() && c < b)) && !Split(chain, c0, c)) return 0;
        }
        for (Chain& chain : work)
            if (!chain.AtLast()) chain.current++;
        c0 = c;
    }
    for (const Chain& chain : work)
        if (chain.curves->GetCount() != work[0].curves->GetCount()) return 0;
    return 1;
}
