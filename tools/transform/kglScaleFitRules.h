// The arithmetic of fitting a box to new dimensions: proportional dimensions, the factors the
// user types, the corners placed about a fixed point, the driving axis of a handle drag and the
// matrix that takes the start box onto the new one. Axes are indexed 0 x, 1 y, 2 z.
#pragma once

#include "core/kglVector.h"

struct kglMatrix44;

// Where a box's side stays while its size changes along one axis.
enum kglFitReference : int { FIT_AT_MINIMUM = 0, FIT_AT_CENTRE = 1, FIT_AT_MAXIMUM = 2 };

// Differences at or below this are no change, extents at or below it no size.
inline constexpr double kglFitEpsilon = 0.00001;

double kglAxis(const kglVector4& v, int axis);
double& kglAxis(kglVector4& v, int axis);

// The other two dimensions follow dims[driving] in the proportions of the start sizes; a ratio
// whose divisor is 0 counts as 0, and a partner whose ratio is at most floor becomes 0 where
// it would be divided by that ratio.
void kglProportionalDims(const kglVector4& start, int driving, double floor, double dims[3]);

// Typed factors made proportional: current are the factors the current dimensions imply. The
// first of x and y whose typed factor changed its implied one keeps it and scales the other two
// alike; when neither changed, z's change does.
kglVector4 kglProportionalFactors(const kglVector4& typed, const kglVector4& current);

// The factor that takes the start size to the dimension; 1 on an axis without start size.
double kglFitFactor(double dimension, double startSize);

// The new minimum corner along an axis for dimension d about the fixed point f: scaled about f
// while the current extent has size, else from the fraction of f inside the box (scaling about
// the fixed point) or from the reference side.
double kglFitMinimum(double f, double minimum, double extent, double d, bool aboutFixedPoint, double fraction,
                     int reference);

// The axis that drives a proportional handle drag: of the two axes the handle moved most along
// since the drag began, the one along which it lies farther outside its corner.
int kglDragDrivingAxis(const kglVector4& moved, const kglVector4& outside);

// p -> (p - c) * s + t.
kglMatrix44 kglFitMatrix(const kglVector4& c, const kglVector4& s, const kglVector4& t);
