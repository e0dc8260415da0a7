// What the bridge's tests put in leaves: a name and a colour of the leaf's own, and curve
// descriptions appended to a curve leaf's data or to a trim list.
#pragma once

#include <vector>

#include "core/kglString.h"
#include "core/kglVector.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "scene/kglLeaf.h"
#include "scene/kglNode.h"

inline void kglpsNameTestLeaf(kglLeaf* leaf, const char16_t* name, kglVector4 colour)
{
    *reinterpret_cast<kglString*>(leaf->Send(NODE_MSG_GET_NAME)) = kglString(name);
    leaf->colorByLayer = 0;
    leaf->color = colour;
}

inline kglLKLD_NurbsCurveDesc* kglpsAddTestCurve(kglLKLD_NurbsCurve& data, const std::vector<kglVector4>& points,
                                                 const std::vector<double>& knots, int order, int flags = 0)
{
    auto* d = new kglLKLD_NurbsCurveDesc;
    for (const kglVector4& p : points)
        d->GetPoints()->Append(p);
    for (double k : knots)
        d->GetKnots()->Append(k);
    *d->GetOrder() = order;
    *d->GetFlags() = flags;
    data.Append(d);
    return d;
}

inline kglLKLD_NurbsCurveDesc* kglpsAddTestLine(kglLKLD_NurbsCurve& data, kglVector4 a, kglVector4 b, int flags = 0)
{
    return kglpsAddTestCurve(data, {a, b}, {0, 0, 1, 1}, 2, flags);
}
