// The surface alignment tool: its identity, parameters, the surface and parameters chosen by a
// pick, and the frame evaluated at (u, v).
#include "tools/transform/MT_AA_Surface.h"

#include <cmath>
#include <iterator>

#include "leaves/kglNurbsKernel.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "nurbs/kglNSurface.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafFilter.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglMain.h"
#include "scene/kglTextTable.h"
#include "tools/transform/kglTransformDrag.h"

namespace {

kglLeafFilter surfaceKinds[] = {{0, 1, 0}};

// Only a leaf of the NURBS surface kind yields data; any other leaf gives nullptr. LoadSurface and
// ChooseNearest use the result without a null check; they run only from Choose, after it has seen
// data for that same leaf.
kglLKLD_NurbsSurf* SurfaceData(kglLeaf& leaf)
{
    return leaf.kindId == kglNurbsSurfaceKind ? reinterpret_cast<kglLKLD_NurbsSurf*>(leaf.SendKernel(LK_MSG_GET_DATA))
                                       : nullptr;
}

struct Domain {
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
};

// The evaluator's parameter ranges, used to turn the 0 to 1 values of u and v into surface
// parameters and back again.
Domain DomainOf(kglNSurface& s)
{
    Domain d;
    s.GetDomain(&d.u0, &d.u1, &d.v0, &d.v1);
    return d;
}

// The parameter's place in its range, 0 for a range of no length.
double Fraction(double t, double t0, double t1)
{
    // For example, t = 3 in a range of 2 to 6 gives (3 − 2) / (6 − 2) = 0.25. SurfaceFrame undoes
    // this as t0 + 0.25 × (t1 − t0) = 3.
    return t1 > t0 ? (t - t0) / (t1 - t0) : 0;
}

}  // namespace

// Each instance owns its own evaluator, and each clone made by MT_MSG_CLONE builds a fresh one
// through this constructor, so no two tools share a loaded surface.
MT_AA_Surface::MT_AA_Surface() : evaluator(std::make_unique<kglNSurface>())
{
    kglLoadTextIds(applyTexts, {16366, 16367, 17015});
    kglLoadTextIds(referenceTexts, {19866, 19867});
    kglSetObjectParam(params[SURFACE], 16360, MTP_FLAG_INPUT, surfaceKinds);
    // The count comes from the array itself, so it stays in step with the filter table.
    params[SURFACE].filterCount = int32_t(std::size(surfaceKinds));
    params[SURFACE].value = nullptr;
    params[SURFACE].prompt = kglLoadString(16361);
    for (int i : {int(U), int(V)}) {
        kglSetDoubleParam(params[i], i == U ? 16362 : 16363, 0, i == U ? &u : &v, 0.01, 0.1);
        // U and V are fractions of the domain, bounded to 0 to 1. AcceptTyped clamps a typed value
        // that falls outside this range.
        kglSetBounds(params[i], true, 0, true, 1);
    }
    kglSetFlagsParam(params[APPLY], 16364, apply, applyTexts, applyStates, 3);
    kglSetChoiceParam(params[REFERENCE], 19865, reference, referenceTexts);
}

MT_AA_Surface::~MT_AA_Surface() = default;

intptr_t MT_AA_Surface::MessageProc(uint32_t message, intptr_t a, intptr_t b)
{
    MessageHook(this, message, a, b);
    switch (message) {
        case MT_MSG_NAME: return kglMsgArg(kglLoadString(16365));
        case MT_MSG_ATTACH: return Attach(reinterpret_cast<kglModelingServer*>(a));
        case MT_MSG_PARAMETERS: return kglAnswerParameters(a, params, PARAM_COUNT);
        case MT_MSG_CHANGING:
        // Here a is the index of the changed parameter and b a picked point, which can be null.
        case MT_MSG_CHANGED: return Changed(message, int(a), reinterpret_cast<const kglVector4*>(b));
        case MT_MSG_CLONE: return kglMsgArg(static_cast<kglModelingTool*>(new MT_AA_Surface));
        case MT_MSG_TOOL_ID: return kToolId;
        case MT_MSG_ICON: return intptr_t(kglLoadToolBitmap("icoAA_Surface"));
        case MT_MSG_INPUT_DELETED:
            ForgetObject(reinterpret_cast<kglNode*>(a));
            // A deleted surface puts the objects back rather than leaving them on a dangling one.
            if (a && reinterpret_cast<kglNode*>(a) == Picked()) {
                params[SURFACE].value = nullptr;
                // Picked() is now null, so Choose finds no leaf and clears the surface and the
                // parameters. SurfaceFrame then fails, so the objects stay where Restore put them.
                Changed(MT_MSG_CHANGED, SURFACE, nullptr);
            }
            return 0;
        default: return FrameAlignProc(message, a, b);
    }
}

intptr_t MT_AA_Surface::Attach(kglModelingServer* attachServer)
{
    params[SURFACE].value = nullptr;
    surfaceLeaf = nullptr;
    chosen = -1;
    evaluator->Clear();
    u = v = goodU = goodV = 0;
    // Each attach starts with move and turn on and the flip off.
    apply[0] = apply[1] = 1;
    apply[2] = 0;
    return AttachObjects(attachServer, int(kToolId));
}

bool MT_AA_Surface::AcceptTyped()
{
    // Not-a-number or infinity would spoil every matrix: the last good values come back.
    if (!std::isfinite(u) || !std::isfinite(v)) {
        u = goodU;
        v = goodV;
        server->RefreshParams(0, 0);
        return false;
    }
    // The bitwise | makes both clamps run. With || a clamped U would skip the clamp of V.
    if (params[U].ClampDouble() | params[V].ClampDouble())
        server->RefreshParams(0, 0);
    // The good values are stored only after clamping, so a later rejection restores values that
    // are finite and in range.
    goodU = u;
    goodV = v;
    return true;
}

intptr_t MT_AA_Surface::Changed(uint32_t message, int index, const kglVector4* pickedPoint)
{
    if (!running || !AcceptTyped())
        return 0;
    // Only a change of the surface parameter picks again. U and V are refreshed because Choose may
    // have set them from the picked point.
    if (index == SURFACE) {
        Choose(pickedPoint);
        server->RefreshParam(this, U, 0);
        server->RefreshParam(this, V, 0);
    }
    // The surface may be one of the objects: it is read once all are back in place.
    Restore();
    kglAlignFrame frame;
    // Without a frame the objects keep the placement Restore gave them.
    if (SurfaceFrame(frame)) {
        // Reversing x while y stays is what turns the objects over to the other side.
        if (apply[2])
            frame.xDir = -frame.xDir;
        AlignTo(frame, kglAlignChoices(apply, reference));
    }
    Propagate(message);
    return 1;
}

void MT_AA_Surface::Choose(const kglVector4* pickedPoint)
{
    auto* leaf = dynamic_cast<kglLeaf*>(Picked());
    kglLKLD_NurbsSurf* data = leaf ? SurfaceData(*leaf) : nullptr;
    // This must be read before surfaceLeaf is overwritten just below.
    const bool sameLeaf = leaf == surfaceLeaf;
    surfaceLeaf = leaf;
    // A leaf with no surface data or an empty surface list leaves nothing chosen, with u and v
    // back at 0.
    if (!data || !data->GetList()->GetCount()) {
        chosen = -1;
        evaluator->Clear();
        u = v = goodU = goodV = 0;
        return;
    }
    // A picked point is used only when it is finite. If the nearest search fails, the fallback
    // below still loads a surface.
    if (pickedPoint && kglIsFinitePoint(*pickedPoint) && ChooseNearest(*leaf, *pickedPoint))
        return;
    // Without a point the surface chosen before stays, as long as it belongs to this leaf.
    if (!sameLeaf || chosen < 0 || !LoadSurface(*leaf, uint32_t(chosen)))
        LoadSurface(*leaf, 0);
}

bool MT_AA_Surface::LoadSurface(kglLeaf& leaf, uint32_t index)
{
    kglPtrMesh<kglLKLD_NurbsSurfDesc*>* list = SurfaceData(leaf)->GetList();
    // The old surface is dropped first, so a failed load leaves no surface rather than a stale
    // one.
    chosen = -1;
    evaluator->Clear();
    if (index >= list->GetCount() || !evaluator->SetFromSurfDesc((*list)[index]))
        return false;
    chosen = int32_t(index);
    return true;
}

bool MT_AA_Surface::ChooseNearest(kglLeaf& leaf, const kglVector4& picked)
{
    kglMatrix44 global;
    leaf.GetGlobalMatrix(&global, 1);
    kglVector4 local = picked;
    // The surfaces are searched in the leaf's own coordinates, so the world point is taken through
    // the inverted global matrix. A matrix that cannot be inverted gives no nearest surface.
    if (!global.InvertInPlace())
        return false;
    global.TransformPointsInPlace(&local, 1);
    const double tolerance = kglGetMain()->GetTolerance();
    kglPtrMesh<kglLKLD_NurbsSurfDesc*>* list = SurfaceData(leaf)->GetList();
    int32_t best = -1;
    double bestDistance = 0, at[2] = {0, 0}, bestAt[2] = {0, 0};
    for (uint32_t i = 0; i < list->GetCount(); i++) {
        // Each candidate uses a temporary surface, so the member evaluator is changed only by
        // loading the winner.
        kglNSurface surface;
        double distance = 0;
        if (!surface.SetFromSurfDesc((*list)[i]) ||
            !surface.FindClosestPoint(local, nullptr, 0, tolerance, at, &distance))
            continue;
        // The strict < keeps the lower index when two surfaces are equally near.
        if (best < 0 || distance < bestDistance) {
            best = int32_t(i);
            bestDistance = distance;
            bestAt[0] = at[0];
            bestAt[1] = at[1];
        }
    }
    if (best < 0 || !LoadSurface(leaf, uint32_t(best)))
        return false;
    const Domain d = DomainOf(*evaluator);
    // The closest point's surface parameters become fractions. The good values are set as well, so
    // the next AcceptTyped keeps them.
    u = goodU = Fraction(bestAt[0], d.u0, d.u1);
    v = goodV = Fraction(bestAt[1], d.v0, d.v1);
    return true;
}

bool MT_AA_Surface::SurfaceFrame(kglAlignFrame& frame)
{
    // The chosen surface must belong to the leaf picked now. A changed pick with no Choose yields
    // no frame.
    if (!surfaceLeaf || chosen < 0 || surfaceLeaf != Picked())
        return false;
    const Domain d = DomainOf(*evaluator);
    if (!evaluator->Evaluate(d.u0 + u * (d.u1 - d.u0), d.v0 + v * (d.v1 - d.v0), &frame.origin.x, nullptr,
                             &frame.xDir.x, &frame.yDir.x, nullptr, nullptr, nullptr))
        return false;
    frame.origin.w = frame.xDir.w = frame.yDir.w = 1;
    kglMatrix44 global;
    // The frame is evaluated in the leaf's coordinates and carried into world coordinates by the
    // leaf's global matrix.
    surfaceLeaf->GetGlobalMatrix(&global, 1);
    kglCarryFrame(frame, global);
    return true;
}
