// The prism: its parameters, the radius, height and start handles, the side patches and the
// trimmed end patches, and the outline drawn as feedback.
#include "tools/surfaces/MT_Prism.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "KGL_Lorix/kglLorix.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglNode.h"
#include "scene/kglWorld.h"
#include "leaves/kglNurbsKernel.h"
#include "tools/surfaces/kglSolidPrimitive.h"

namespace {

constexpr uint32_t kPrismNameText = 15822;
constexpr int32_t kPrismFewestSides = 3;
// An end of this radius or less has no patch.
constexpr double kPrismNoEnd = 0.001;
// The end patch reaches this far beyond the polygon's radius; the polygon maps into the patch's
// unit parameter square scaled by half its inverse.
constexpr double kPrismEndMargin = 1.1;
constexpr double kPrismJoinTolerance = 1e-9;

const kglCurveToolClass prismClass = kglPrimitiveClass(MT_Prism::kToolId, kPrismNameText, "icoPrism", false, MT_KIND_CURVE);

// The xy direction of p made unit (p itself on the axis), times the length, at height z.
kglVector4 PrismAimed(const kglVector4& p, double length, double z)
{
    kglVector4 d = kglUnitOrSame({p.x, p.y, 0, 1}) * length;
    return {d.x, d.y, z, 1};
}

// A straight trim curve from a to b in the parameter square.
kglLKLD_NurbsCurveDesc* NewPrismTrim(kglLeaf& leaf, const kglVector4& a, const kglVector4& b)
{
    auto* trim = reinterpret_cast<kglLKLD_NurbsCurveDesc*>(leaf.SendKernel(LK_MSG_CREATE_DESC, 0));
    if (!trim)
        return nullptr;
    static const double knots[4] = {0, 0, 1, 1};
    const kglVector4 ends[2] = {a, b};
    if (!trim->mshKnots.SetFrom(knots, 4) || !trim->mshPoints.SetFrom(ends, 2) || !kglClearPointFlags(*trim)) {
        delete trim;
        return nullptr;
    }
    trim->nOrder = 2;
    trim->nFlags = NURBS_DESC_CLOSING;
    return trim;
}

}  // namespace

MT_Prism::MT_Prism() : kglSurfaceTool(prismClass, params, PARAM_COUNT)
{
    kglSetIntParam(params[SIDES], 15816, &sides, kPrismFewestSides, 10);
    params[SIDES].flags = MTP_FLAG_INPUT;
    kglSetDoubleParam(params[BOTTOM], 15814, 0, &bottom, 0.1, 1.0);
    kglSetBounds(params[BOTTOM], true, 0.0, false, 20.0);
    kglSetPointParam(params[BOTTOM_HANDLE], 15817, MTP_FLAG_HIDDEN | MTP_FLAG_INPUT, &bottomHandle, BOTTOM);
    kglSetDoubleParam(params[TOP], 15815, 0, &top, 0.1, 1.0);
    kglSetBounds(params[TOP], true, 0.0, false, 20.0);
    kglSetPointParam(params[TOP_HANDLE], 15818, MTP_FLAG_HIDDEN | MTP_FLAG_INPUT, &topHandle, TOP);
    kglSetDoubleParam(params[HEIGHT], 15819, 0, &height, 0.1, 1.0);
    kglSetBounds(params[HEIGHT], false, -20.0, false, 20.0);
    kglSetPointParam(params[HEIGHT_HANDLE], 15820, MTP_FLAG_HIDDEN | MTP_FLAG_INPUT, &heightHandle, HEIGHT);
    kglSetPickAxis(params[HEIGHT_HANDLE], {0, 0, 1, 1});
    kglSetPointParam(params[START_HANDLE], 15821, MTP_FLAG_HIDDEN, &startHandle);
}

kglRebuild MT_Prism::Rebuild(int index)
{
    EmptyLeaf();
    FollowHandles(index);
    const bool usable = std::isfinite(bottom) && std::isfinite(top) && std::isfinite(height) && kglFinite3(startHandle);
    // A count a file brings is held within what a net takes.
    const int n = std::clamp(sides, kPrismFewestSides, int32_t(kglMostNetPoints));
    bool made = usable;
    for (int i = 0; made && i < n; i++) {
        const kglVector4 a = Corner(i, n), b = Corner(i + 1, n);
        kglLKLD_NurbsSurfDesc* s = kglNewSurface(*resultLeaf);
        made = s && kglSetBilinearPatch(*s, bottom * a, PrismAimed(a, top, height), bottom * b, PrismAimed(b, top, height));
    }
    if (made && bottom > kPrismNoEnd)
        made = AddEnd(bottom, 0, n);
    if (made && top > kPrismNoEnd)
        AddEnd(top, height, n);
    resultLeaf->SendKernel(LK_MSG_INVALIDATE);
    resultLeaf->SendKernel(LK_MSG_ENSURE_PK_BODIES);
    return kglRebuild::Rebuilt;
}

// Each handle follows its value, or its value it; all but the start direction refresh the page.
void MT_Prism::FollowHandles(int index)
{
    switch (index) {
        case BOTTOM_HANDLE:
            bottomHandle.z = 0;
            bottom = std::sqrt(kglVec3Dot(bottomHandle, bottomHandle));
            topHandle = PrismAimed(bottomHandle, top, height);
            break;
        case TOP_HANDLE:
            top = std::hypot(topHandle.x, topHandle.y);
            topHandle.z = height;
            bottomHandle = PrismAimed(topHandle, bottom, 0);
            break;
        case TOP: topHandle = PrismAimed(topHandle, top, height); break;
        case BOTTOM: bottomHandle = kglUnitOrSame(bottomHandle) * bottom; break;
        case HEIGHT: heightHandle.z = topHandle.z = height; break;
        case HEIGHT_HANDLE:
            heightHandle.x = heightHandle.y = 0;
            height = heightHandle.z;
            topHandle.z = height;
            break;
        case START_HANDLE:
            startHandle.z = 0;
            startHandle = kglUnitOrSame(startHandle);
            return;
        default: break;
    }
    RefreshPage();
}

kglVector4 MT_Prism::Corner(int i, int n) const
{
    const double a = std::atan2(startHandle.y, startHandle.x) + (i % n) * (2 * kglPi) / n;
    return {std::cos(a), std::sin(a), 0, 1};
}

bool MT_Prism::AddEnd(double r, double z, int n)
{
    kglLKLD_NurbsSurfDesc* s = kglNewSurface(*resultLeaf);
    const double e = kPrismEndMargin * r;
    if (!s || !kglSetBilinearPatch(*s, {-e, -e, z, 1}, {e, -e, z, 1}, {-e, e, z, 1}, {e, e, z, 1}))
        return false;
    auto* data = reinterpret_cast<kglLKLD_NurbsSurf*>(resultLeaf->SendKernel(LK_MSG_GET_DATA));
    const kglVector4 middle{0.5, 0.5, 0, 1};
    for (int i = 0; data && i < n; i++) {
        kglLKLD_NurbsCurveDesc* trim =
            NewPrismTrim(*resultLeaf, middle + Corner(i, n) / (2 * kPrismEndMargin), middle + Corner(i + 1, n) / (2 * kPrismEndMargin));
        if (!trim || !s->lkldTrims.Append(trim)) {
            delete trim;
            return false;
        }
        resultLeaf->Send(NODE_MSG_NOTIFY, int32_t(WORLD_EVENT_ENTITY_ADDED), resultLeaf, trim, data->GetEntityIndex(trim));
    }
    s->lkldTrims.FindJoins2D(kPrismJoinTolerance, kPrismJoinTolerance);
    return data != nullptr;
}

// The height point, the top and bottom circles and the start direction.
void MT_Prism::DrawHandles(kglLorix& d, kglWorld& world)
{
    d.VertexColor(world.colors.color7);
    kglDrawHandlePoint(d, HEIGHT_HANDLE, heightHandle);
    for (auto [param, r, z] : {std::tuple{TOP_HANDLE, top, height}, std::tuple{BOTTOM_HANDLE, bottom, 0.0}})
        kglDrawPrimitiveCircle(d, param, r, z);
    kglDrawHandleLine(d, START_HANDLE, {0, 0, 0, 1}, Corner(0, kPrismFewestSides) * bottom);
}

intptr_t MT_Prism::Answer(uint32_t message, intptr_t a, intptr_t b)
{
    if (message != MT_MSG_COPY_MATRIX)
        return DefaultProc(message, a, b);
    CopyMatrixToWorld();
    return 0;
}
