// Validity checks of the NURBS surface descriptions.
#include "nurbs/kglLKLD_NurbsSurf.h"

#include "core/kglDebug.h"

int kglLKLD_NurbsSurfDesc::IsValid(int mode) const {
    int valid = mshPoints.GetCount() && mshKnotsU.GetCount() && mshKnotsV.GetCount();
    if (uint64_t(nPointsU) * nPointsV != mshPoints.GetCount()) {
        kglDebugPrintf("[kglLKLD_NurbsSurfDesc::IsValid()] ERROR: nPointsU*nPointV != mshPoints.GetCount()\n");
        valid = 0;
    }
    if (int64_t(nOrderU) + nPointsU != mshKnotsU.GetCount()) {
        kglDebugPrintf("[kglLKLD_NurbsSurfDesc::IsValid()] ERROR: mshKnotsU.GetCount()!=nPointsU+nOrderU\n");
        valid = 0;
    }
    if (int64_t(nOrderV) + nPointsV != mshKnotsV.GetCount()) {
        kglDebugPrintf("[kglLKLD_NurbsSurfDesc::IsValid()] ERROR: mshKnotsV.GetCount()!=nPointsV+nOrderV\n");
        valid = 0;
    }
    if (mshKnotsU.GetCount() && mshKnotsV.GetCount()) {
        struct Direction {
            const kglFastMesh<double>& knots;
            char name;
        };
        for (Direction d : {Direction{mshKnotsU, 'U'}, Direction{mshKnotsV, 'V'}}) {
            for (uint32_t i = 1; i < d.knots.GetCount(); i++)
                if (d.knots[i] < d.knots[i - 1]) {
                    kglDebugPrintf("[kglLKLD_NurbsSurfDesc::IsValid()] ERROR: mshKnots%c[%d]>mshKnots%c[%d]\n",
                                   d.name, int(i - 1), d.name, int(i));
                    valid = 0;
                }
            double range = d.knots[d.knots.GetCount() - 1] - d.knots[0];
            if (range < 1e-6) {
                kglDebugPrintf("[kglLKLD_NurbsSurfDesc::IsValid()] ERROR: %c-Knots range is too narrow (%g < 1e-6)\n",
                               d.name, range);
                valid = 0;
            }
        }
    }
    if (lkldTrims.mshpCurves.GetCount() && !lkldTrims.IsValid(mode)) {
        kglDebugPrintf("[kglLKLD_NurbsSurfDesc::IsValid()] ERROR: Invalid trim curve\n");
        return 0;
    }
    return valid;
}
