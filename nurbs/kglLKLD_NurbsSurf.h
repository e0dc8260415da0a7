// The data of a NURBS surface leaf: its surface descriptions, each one trimmed NURBS surface with
// its trim curves in the parameter plane.
#pragma once

#include "nurbs/kglLKLD_NurbsCurve.h"

// Bits of the flags word.
inline constexpr int32_t NURBS_DESC_PERIODIC_U = 1;   // surface: periodic in u
inline constexpr int32_t NURBS_DESC_PERIODIC_V = 2;   // surface: periodic in v
inline constexpr int32_t NURBS_DESC_SHRINK = 4;       // surface: shrink to its trims
inline constexpr int32_t NURBS_DESC_SPLIT = 8;        // surface: made by splitting

class kglLKLD_NurbsSurfDesc : public kglEntity {
public:

    kglFastMesh<kglVector4>* GetPoints() { return &mshPoints; }
    kglFastMesh<unsigned char>* GetPointFlags() { return &mshPointFlags; }
    kglFastMesh<double>* GetKnotsU() { return &mshKnotsU; }
    kglFastMesh<double>* GetKnotsV() { return &mshKnotsV; }
    int32_t* GetOrderU() { return &nOrderU; }
    int32_t* GetOrderV() { return &nOrderV; }
    uint32_t* GetCountU() { return &nPointsU; }
    uint32_t* GetCountV() { return &nPointsV; }
    int32_t* GetFlags() { return &nFlags; }
    kglLKLD_NurbsCurve* GetTrims() { return &lkldTrims; }
    // 1 for arrays that agree with the counts and orders, rising knots with a range of at least
    // 1e-6, and valid trims; every fault goes to the debug log.
    int IsValid(int mode) const;

    // Trim loops and surface-entity geometry (kglNurbsTrimLoops.cpp).
    // One new surface per outer trim loop with its holes, appended to list (which takes them),
    // each net moved by the offsets when given; an untrimmed copy when no loop closes along the
    // border segments. 0 when a step fails; what was appended stays.
    virtual int Split(kglPtrMesh<kglLKLD_NurbsSurfDesc*>* list);
    virtual int UpdateTrimCurves(double tolerance);
    virtual int SplitWithOffsets(kglPtrMesh<kglLKLD_NurbsSurfDesc*>* list,
                                 kglFastMesh<kglVector4>* offsets);
    // Cuts the surface down to its trims' box grown by a tenth, when asked to by its flags.
    virtual int ShrinkToTrims();

    kglString strName{u"Surface entity"};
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
