// The data of a NURBS curve leaf: its curve descriptions, each one NURBS curve (a curve leaf's
// entity or a trim curve in a surface's parameter plane).
#pragma once

#include <cstdint>

#include "core/kglFastMesh.h"
#include "core/kglPtrMesh.h"
#include "core/kglVector.h"

// Bit of the flags word.
inline constexpr int32_t NURBS_DESC_PERIODIC = 1;     // curve: periodic

class kglLKLD_NurbsCurveDesc {
public:
    virtual ~kglLKLD_NurbsCurveDesc() = default;

    kglFastMesh<kglVector4>* GetPoints() { return &mshPoints; }
    kglFastMesh<unsigned char>* GetPointFlags() { return &mshPointFlags; }
    kglFastMesh<double>* GetKnots() { return &mshKnots; }
    int32_t* GetOrder() { return &nOrder; }
    int32_t* GetFlags() { return &nFlags; }
    kglFastMesh<int>* GetPKTags() { return &mshPKTags; }

    // 1 unless knots are present without points, the knot count is not points + order, or the
    // knots fall somewhere; each fault goes to the debug log. The argument is not used.
    int IsValid(int mode) const;
    // 1 for at most one point, or every point within squared distance tol of the first.
    int IsDegenerate(double tol) const;

    // Cartesian points with the weight in w; number of points + order knots.
    kglFastMesh<kglVector4> mshPoints;
    kglFastMesh<unsigned char> mshPointFlags;
    kglFastMesh<double> mshKnots;
    int32_t nOrder = 0;
    int32_t nFlags = 0;
    kglFastMesh<int> mshPKTags;
};

// The curves of a curve leaf, or the trim curves of a surface description.
class kglLKLD_NurbsCurve {
public:
    virtual ~kglLKLD_NurbsCurve() = default;
    kglPtrMesh<kglLKLD_NurbsCurveDesc*>* GetDescs() { return &mshpCurves; }
    // 1 when every entry is a valid curve; every fault goes to the debug log.
    int IsValid(int mode) const;

    kglPtrMesh<kglLKLD_NurbsCurveDesc*> mshpCurves;
};
