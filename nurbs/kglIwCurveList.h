// Lists of kit curves and of kit composites that own them: what the kit's curve-making calls
// hand back is deleted with the list on every path out of the caller.
#pragma once

#include "kits/gs/IwCurve.h"

struct kglIwCurveList : IwTA<IwCurve*> {
    kglIwCurveList() = default;
    kglIwCurveList(const kglIwCurveList&) = delete;
    kglIwCurveList& operator=(const kglIwCurveList&) = delete;
    ~kglIwCurveList() {
        for (ULONG i = 0; i < GetSize(); i++) delete (*this)[i];
    }
};

struct kglIwCompositeList : IwTA<IwCompositeCurve*> {
    kglIwCompositeList() = default;
    kglIwCompositeList(const kglIwCompositeList&) = delete;
    kglIwCompositeList& operator=(const kglIwCompositeList&) = delete;
    ~kglIwCompositeList() {
        for (ULONG i = 0; i < GetSize(); i++) delete (*this)[i];
    }
};
