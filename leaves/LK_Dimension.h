// The four dimension kinds: point-to-point (kind id 11), angle (12), radius (13) and leader
// (14), all of leaf class 3. Each kernel owns its data object, shows the dimension only in the
// kinds of view its view mask names, draws it on screen and on pages, reports its box and keeps
// its record inside "ldat".
#pragma once

#include <cstdint>

#include "scene/kglLeafKernel.h"
#include "leaves/kglLKLD_Dimension.h"

class kglLeaf;
class kglDrawGDIInfo;

// The view-mask bits of each view kind (0 along x, 1 along y, 2 along z, 3 other).
uint32_t kglDimensionViewMaskBits(int viewKind);

template <class Data>
class LK_Dimension final : public kglLeafKernel {
public:
    intptr_t Proc(uint32_t message, intptr_t a, intptr_t b) override;
    // Reset, then a copy of the other's data; 1 when the copy succeeded.
    int CopyFrom(const LK_Dimension* other);
    LK_Dimension& operator=(const LK_Dimension& other)
    {
        CopyFrom(&other);
        return *this;
    }

    Data lkldData;
    kglLeaf* pLeaf = nullptr;

private:
    intptr_t Release();
    intptr_t Clone() const;
    intptr_t Save(kglStream* stream) const;
    intptr_t Load(kglStream* stream, intptr_t b);
    intptr_t DefaultName() const;
    intptr_t Invalidate();
    // 0 without leaf or world, 1 hidden in the view's kind, else -1: to be drawn.
    int Visibility() const;
    intptr_t DrawScreen();
    intptr_t DrawPage(kglDrawGDIInfo* page);
};

using LK_Dimension_PtPt = LK_Dimension<kglLKLD_Dimension_PtPt>;
using LK_Dimension_Angle = LK_Dimension<kglLKLD_Dimension_Angle>;
using LK_Dimension_Radius = LK_Dimension<kglLKLD_Dimension_Radius>;
using LK_Dimension_Leader = LK_Dimension<kglLKLD_Dimension_Leader>;

extern template class LK_Dimension<kglLKLD_Dimension_PtPt>;
extern template class LK_Dimension<kglLKLD_Dimension_Angle>;
extern template class LK_Dimension<kglLKLD_Dimension_Radius>;
extern template class LK_Dimension<kglLKLD_Dimension_Leader>;
