// The working form of a curve record inside the numerics kit: homogeneous points in ordinary
// vectors, on which the knot and degree tools run before the result goes back into a record.
#pragma once

#include <array>
#include <vector>

#include "kits/nl/gwNLib.h"
#include "kits/nl/nlBasis.h"

namespace gwNLib {

using hvec = std::array<double, 4>;  // w x, w y, w z, w (w = 1 for a non-rational curve)

struct WorkCurve {
    int p = 0;
    bool rational = false;
    std::vector<double> U;
    std::vector<hvec> P;

    int n() const { return int(P.size()) - 1; }
    // False for a record that N_igscsk refuses.
    bool Load(const curve* c);
    // Allocates the result in ctx and points out at it; false when memory fails.
    bool Store(curve* out, context* ctx) const;
    // Inserts u once; u must lie in [U[p], U[n + 1]] and below the last knot.
    void InsertKnot(double u);
    // True when the domain is not empty and every value lies in [U[p], U[n + 1]] below the last
    // knot, as insertion needs.
    bool TakesKnots(const double* x, int r) const;
    // Inserts the rising values in one pass, each while its multiplicity stays below the degree:
    // the same bits as InsertKnot called for them one after another, in linear time.
    void RefineKnots(const std::vector<double>& rising);
    int Multiplicity(double u) const;
    // Removes the knot U[r] (its last occurrence) up to num times while each removal moves the
    // curve by at most tol; the number removed.
    int RemoveKnot(int r, int num, double tol);
    // The clamped piece over [a, b], a < b inside the domain.
    WorkCurve Segment(double a, double b) const;
};

// The r values in rising order, equal ones in their given order (for RefineKnots).
std::vector<double> RisingValues(const double* x, int r);

// The removal tolerance on homogeneous points that keeps the Cartesian curve within tol.
double HomogeneousTolerance(const WorkCurve& w, double tol);

}  // namespace gwNLib
