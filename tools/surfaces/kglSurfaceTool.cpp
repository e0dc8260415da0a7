// The surface tools' part of the construction tool frame: the result surface and the clamped
// nets.
#include "tools/surfaces/kglSurfaceTool.h"

#include <algorithm>

#include "nurbs/kglLKLD_NurbsSurf.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglTextTable.h"

bool kglSurfaceTool::TakeFirstDesc(kglLeaf& leaf)
{
    bool made = false;
    surface = static_cast<kglLKLD_NurbsSurfDesc*>(kglFirstDesc(leaf, &made));
    if (surface && made)
        surface->strName.Set(kglLoadString(toolClass.nameText));
    return surface != nullptr;
}

kglLKLD_NurbsSurfDesc* kglSurfaceTool::Surface()
{
    if (!surface && resultLeaf)
        TakeFirstDesc(*resultLeaf);
    return surface;
}

void kglSurfaceTool::EmptyLeaf()
{
    resultLeaf->SendKernel(LK_MSG_RESET);
    surface = nullptr;
}

bool kglClearPointFlags(kglLKLD_NurbsSurfDesc& surface)
{
    if (!surface.mshPointFlags.SetCount(surface.mshPoints.GetCount(), 0))
        return false;
    std::fill(surface.mshPointFlags.begin(), surface.mshPointFlags.end(), 0);
    return true;
}

bool kglSetClampedKnots(kglFastMesh<double>& knots, uint32_t count, uint32_t order)
{
    if (!knots.SetCount(count + order, 0))
        return false;
    const uint32_t last = count - order + 1;
    for (uint32_t i = 0; i < count + order; i++)
        knots[i] = double(std::clamp(int64_t(i) - int64_t(order) + 1, int64_t(0), int64_t(last)));
    return true;
}

bool kglSetClampedNet(kglLKLD_NurbsSurfDesc& surface, uint32_t orderU, uint32_t orderV, uint32_t countU,
                      uint32_t countV)
{
    if (!kglSetClampedKnots(surface.mshKnotsU, countU, orderU) || !kglSetClampedKnots(surface.mshKnotsV, countV, orderV) ||
        !kglClearPointFlags(surface))
        return false;
    surface.nOrderU = int32_t(orderU);
    surface.nOrderV = int32_t(orderV);
    surface.nPointsU = countU;
    surface.nPointsV = countV;
    return true;
}
