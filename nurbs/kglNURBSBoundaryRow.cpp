// An extra control row or column of a kglNURBS surface next to one of its boundaries, placed
// along the direction across that boundary so the boundary and its tangent plane stay.
#include <algorithm>
#include <vector>

#include "nurbs/kglNURBS.h"

namespace {

// (1 − a)·e + a·i with weight 1.
kglVector4 Between(const kglVector4& e, const kglVector4& i, double a) {
    return {(1 - a) * e.x + a * i.x, (1 - a) * e.y + a * i.y, (1 - a) * e.z + a * i.z, 1.0};
}

}  // namespace

int kglNURBS::AddBoundaryRow(int boundary, double a, double b) {
    if (!pPoints || !pUKnots) return 0;
    if (!pVKnots) return 1;
    if (boundary < 0 || boundary > 3) return 0;
    const bool across = boundary >= 2;  // a new row of constant v; else a column of constant u
    const bool atEnd = boundary == 1 || boundary == 3;
    const uint32_t nu = nUCount, nv = nVCount;
    kglFastMesh<double>* knots = across ? pVKnots : pUKnots;
    const uint32_t order = across ? nVOrder : nUOrder, count = across ? nv : nu;
    if (nu < 2 || nv < 2 || pPoints->GetCount() < uint64_t(nu) * nv ||
        uint64_t(knots->GetCount()) != uint64_t(count) + order || order < 1)
        return 0;

    // Each line runs across the boundary: a column of the net for a row boundary, a row else.
    const uint32_t lines = across ? nu : nv;
    const uint32_t newU = across ? nu : nu + 1, newV = across ? nv + 1 : nv;
    auto oldAt = [&](uint32_t l, uint32_t i) { return across ? l + size_t(i) * nu : i + size_t(l) * nu; };
    auto newAt = [&](uint32_t l, uint32_t i) { return across ? l + size_t(i) * newU : i + size_t(l) * newU; };
    const kglVector4* P = pPoints->GetItems();
    std::vector<kglVector4> net(size_t(newU) * newV);
    std::vector<kglVector4> line(count + 1);
    for (uint32_t l = 0; l < lines; l++) {
        for (uint32_t i = 0; i < count; i++) line[i + (atEnd && i == count - 1)] = P[oldAt(l, i)];
        if (atEnd) {
            const kglVector4 E = line[count], I = line[count - 2];
            line[count - 1] = Between(E, I, a);
            line[count - 2] = Between(E, I, b);
        } else {
            std::copy_backward(line.begin() + 1, line.begin() + count, line.begin() + count + 1);
            const kglVector4 E = line[0], I = line[2];
            line[1] = Between(E, I, a);
            line[2] = Between(E, I, b);
        }
        for (uint32_t i = 0; i <= count; i++) net[newAt(l, i)] = line[i];
    }
    // The knot vector gains the middle of its first or last span.
    std::vector<double> U(knots->begin(), knots->end());
    const size_t at = atEnd ? count : order;
    U.insert(U.begin() + at, (U[at - 1] + U[at]) / 2);

    const uint32_t oldPoints = pPoints->GetCount();
    if (!pPoints->SetCount(uint32_t(net.size()), 0)) return 0;
    if (!knots->SetCount(uint32_t(U.size()), 0)) {
        pPoints->SetCount(oldPoints, 0);
        return 0;
    }
    std::copy(net.begin(), net.end(), pPoints->GetItems());
    std::copy(U.begin(), U.end(), knots->GetItems());
    (across ? nVCount : nUCount) = count + 1;
    return 1;
}
