// Curve leaves for the benchmarks of the curve and surface tools: one curve in a new leaf of the
// world.
#pragma once

#include <vector>

#include "core/kglVector.h"
#include "leaves/kglBuiltInLeaves.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "scene/kglGroup.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglWorld.h"

// A curve leaf in the world's root group holding the curve of the points, knots and order.
inline kglLeaf* kglBenchCurveLeaf(kglWorld& world, const std::vector<kglVector4>& points,
                                  const std::vector<double>& knots, int order) {
    kglLeaf* leaf = kglNewLeafByKind(0);
    world.GetRootGroup()->AddChild(leaf);
    auto* desc = reinterpret_cast<kglLKLD_NurbsCurveDesc*>(leaf->SendKernel(LK_MSG_NEW_DESC, nullptr));
    for (const kglVector4& p : points) desc->mshPoints.Append(p);
    for (double k : knots) desc->mshKnots.Append(k);
    desc->nOrder = order;
    return leaf;
}

// The same from count points given as x, y, z, w quadruples.
inline kglLeaf* kglBenchCurveLeaf(kglWorld& world, const double* xyzw, int count, const std::vector<double>& knots,
                                  int order) {
    std::vector<kglVector4> points;
    for (int i = 0; i < count; i++)
        points.push_back({xyzw[4 * i], xyzw[4 * i + 1], xyzw[4 * i + 2], xyzw[4 * i + 3]});
    return kglBenchCurveLeaf(world, points, knots, order);
}
