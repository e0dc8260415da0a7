// Validity checks of the NURBS curve descriptions.
#include "nurbs/kglLKLD_NurbsCurve.h"

#include "core/kglDebug.h"

int kglLKLD_NurbsCurveDesc::IsValid(int) const {
    int valid = 1;
    uint32_t points = mshPoints.GetCount(), knots = mshKnots.GetCount();
    if (points == 0 && knots != 0) {
        kglDebugPrintf("[kglLKLD_NurbsCurveDesc::IsValid()] ERROR: mshPoints.GetCount()==0 && mshKnots.GetCount()!=0\n");
        valid = 0;
    }
    if (int64_t(knots) != int64_t(points) + nOrder) {
        kglDebugPrintf("[kglLKLD_NurbsCurveDesc::IsValid()] ERROR: mshKnots.GetCount()!=mshPoints.GetCount()+nOrder\n");
        valid = 0;
    }
    for (uint32_t i = 1; i < knots; i++)
        if (mshKnots[i] < mshKnots[i - 1]) {
            kglDebugPrintf("[kglLKLD_NurbsCurveDesc::IsValid()] ERROR: mshKnots[%d]>mshKnots[%d]\n", int(i - 1), int(i));
            valid = 0;
        }
    return valid;
}

int kglLKLD_NurbsCurveDesc::IsDegenerate(double tol) const {
    if (mshPoints.GetCount() <= 1) return 1;
    for (const kglVector4& p : mshPoints)
        if (mshPoints[0].DistanceSquared(p) > tol) return 0;
    return 1;
}

int kglLKLD_NurbsCurve::IsValid(int mode) const {
    int valid = 1;
    for (uint32_t i = 0; i < mshpCurves.GetCount(); i++) {
        if (!mshpCurves[i]) {
            kglDebugPrintf("[kglLKLD_NurbsCurve::IsValid()] ERROR: NULL pointer in mshpCurves[%d]\n", int(i));
            valid = 0;
        } else if (!mshpCurves[i]->IsValid(mode)) {
            valid = 0;
        }
    }
    return valid;
}
