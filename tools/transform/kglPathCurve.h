// A path curve for placing objects along: the curve of a leaf carried into world coordinates,
// approximated by a cubic, its parameter mapped onto [0, 1], and the moving frame at a
// parameter.
#pragma once

#include "core/kglVector.h"
#include "nurbs/kglNCurve.h"

class kglLeaf;

// The point of the path and its unit tangent t, normal n and binormal b at a parameter. Where
// the path is (nearly) straight n is the z axis, or the y axis when the path runs along +z,
// and b completes the frame.
struct kglPathFrame {
    kglVector4 point{0, 0, 0, 1};
    kglVector4 t{1, 0, 0, 0};
    kglVector4 n{0, 0, 1, 0};
    kglVector4 b{0, -1, 0, 0};
};

struct kglPath {
    kglNCurve curve;  // world coordinates, parameter 0 to 1
    double length = 0;

    // From the first curve of the leaf at the tolerance; false when the leaf has no usable curve.
    bool Build(kglLeaf& leaf, double tolerance);
    kglPathFrame FrameAt(double u);
    // The parameter of the path point nearest to the point; 0 when none is found.
    double Nearest(const kglVector4& point, double tolerance);
};
