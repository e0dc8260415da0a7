// Curve and surface descriptions of the NURBS leaves: one NURBS curve (a curve leaf's entity or a
// trim curve in a surface's parameter plane) and one trimmed NURBS surface.
#pragma once

#include <cstdint>

#include "core/kglFastMesh.h"
#include "core/kglPtrMesh.h"
#include "core/kglVector.h"

// Bits of the flags words.
inline constexpr int32_t NURBS_DESC_PERIODIC = 1;     // curve: periodic
inline constexpr int32_t NURBS_DESC_PERIODIC_U = 1;   // surface: periodic in u
inline constexpr int32_t NURBS_DESC_PERIODIC_V = 2;   // surface: periodic in v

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

class kglLKLD_NurbsSurfDesc {
public:
    virtual ~kglLKLD_NurbsSurfDesc() = default;

    kglFastMesh<kglVector4>* GetPoints() { return &mshPoints; }
    kglFastMesh<unsigned char>* GetPointFlags() { return &mshPointFlags; }
    kglFastMesh<double>* GetKnotsU() { return &mshKnotsU; }
    kglFastMesh<double>* GetKnotsV() { return &mshKnotsV; }
    int32_t* GetOrderU() { return &nOrderU; }
    int32_t* GetOrderV() { return &nOrderV; }
    uint32_t* GetCountU() { return &nPointsU; }
    uint32_t* GetCountV() { return &nPointsV; }
    int32_t* GetFlags() { return &nFlags; }
    kglLKLD_NurbsCurve* GetTrimCurves() { return &lkldTrims; }
    // 1 for arrays that agree with the counts and orders, rising knots with a range of at least
    // 1e-6, and valid trims; every fault goes to the debug log.
    int IsValid(int mode) const;

    // nPointsU x nPointsV points, u index fastest, Cartesian with the weight in w.
    kglFastMesh<kglVector4> mshPoints;
    kglFastMesh<unsigned char> mshPointFlags;
    kglFastMesh<double> mshKnotsU;
    kglFastMesh<double> mshKnotsV;
    int32_t nOrderU = 0;
    int32_t nOrderV = 0;
    uint32_t nPointsU = 0;
    uint32_t nPointsV = 0;
    int32_t nFlags = 0;
    // Trim curves in the parameter plane: x is u, y is v.
    kglLKLD_NurbsCurve lkldTrims;
};
