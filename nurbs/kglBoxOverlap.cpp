// Overlaps of segments and curves on the sides of a parameter box, and the parameter sort.
#include "nurbs/kglBoxOverlap.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "nurbs/kglNCurve.h"

namespace {

// Where an end of b lies along a: before a0, between a0 and a1 (ends included), or beyond a1.
// A position that is not a number counts as beyond.
enum class Place { Before, Within, Beyond };

Place PlaceOf(double t) { return t < 0 ? Place::Before : t <= 1 ? Place::Within : Place::Beyond; }

// The x and y of a curve's first and last stored control points.
void EndPoints(const kglNCurve& curve, double first[2], double last[2]) {
    const gwNLib::hpoint& p = curve.pol->Pw[0];
    const gwNLib::hpoint& q = curve.pol->Pw[curve.pol->n];
    first[0] = p.x;
    first[1] = p.y;
    last[0] = q.x;
    last[1] = q.y;
}

// The straight curve from p to q (z 0, weights 1) over the knots 0, 0, 1, 1, appended to out.
bool AppendLine(const double p[2], const double q[2], kglPtrMesh<kglNCurve*>* out) {
    const kglVector4 ends[2] = {{p[0], p[1], 0, 1}, {q[0], q[1], 0, 1}};
    const double knots[4] = {0, 0, 1, 1};
    std::unique_ptr<kglNCurve> line(new (std::nothrow) kglNCurve);
    if (!line || !line->Set(ends, 2, knots, 2, 0) || !out->Append(line.get())) return false;
    line.release();
    return true;
}

}  // namespace

int32_t kglOverlapSegments2D(int32_t side, double a0x, double a0y, double a1x, double a1y, double b0x,
                             double b0y, double b1x, double b1y, double out0[2], double out1[2]) {
    const bool alongX = side == 0 || side == 2;
    const double a0 = alongX ? a0x : a0y;
    const double r = (alongX ? a1x : a1y) - a0;
    if (!(std::fabs(r) >= 1e-7)) return 0;
    const Place u = PlaceOf(((alongX ? b0x : b0y) - a0) / r);
    const Place v = PlaceOf(((alongX ? b1x : b1y) - a0) / r);
    if (u == Place::Beyond || (u == Place::Before && v == Place::Before)) return 0;
    // The stretch starts at b's start when that lies on a, else at a0; it ends at b's end when
    // that lies on a, else at a1.
    const bool startsAtB = u == Place::Within;
    const bool endsAtB = v == Place::Within;
    out0[0] = startsAtB ? b0x : a0x;
    out0[1] = startsAtB ? b0y : a0y;
    out1[0] = endsAtB ? b1x : a1x;
    out1[1] = endsAtB ? b1y : a1y;
    return 1;
}

int32_t kglOverlapCurvesOnBox(const uint32_t countsA[4], const kglPtrMesh<kglNCurve*>& listA,
                              const uint32_t countsB[4], const kglPtrMesh<kglNCurve*>& listB,
                              kglPtrMesh<kglNCurve*>* out) {
    const uint64_t sizeA = listA.GetCount(), sizeB = listB.GetCount();
    uint64_t sa = 0, sb = 0;
    for (int32_t side = 0; side < 4; side++) {
        for (uint64_t j = 0; countsB[side] && j < countsA[side]; j++)
            for (uint64_t k = 0; k < countsB[side]; k++) {
                if (sa + j >= sizeA || sb + k >= sizeB) return 0;
                const kglNCurve* a = listA[uint32_t(sa + j)];
                const kglNCurve* b = listB[uint32_t(sb + k)];
                // A curve without control points lies on no side.
                if (!a || !b || !a->pol || !b->pol) continue;
                double a0[2], a1[2], b0[2], b1[2], out0[2], out1[2];
                EndPoints(*a, a0, a1);
                EndPoints(*b, b0, b1);
                if (kglOverlapSegments2D(side, a0[0], a0[1], a1[0], a1[1], b0[0], b0[1], b1[0], b1[1], out0, out1) &&
                    !AppendLine(out0, out1, out))
                    return 0;
            }
        sa += countsA[side];
        sb += countsB[side];
    }
    return 1;
}

int32_t kglCompareDoubles(const double* a, const double* b) {
    if (std::fabs(*a - *b) < 1e-8) return 0;
    return *a > *b ? 1 : -1;
}

int32_t kglSortDoubles(double* values, int32_t n) {
    // kglCompareDoubles calls values within 1e-8 equal, which is no strict order: a sort handed
    // it may run off the array. The exact order gives the same runs of near-equal values; NaN
    // goes last.
    if (values && n > 1)
        std::sort(values, values + n, [](double a, double b) { return std::isnan(b) ? !std::isnan(a) : a < b; });
    return 1;
}
