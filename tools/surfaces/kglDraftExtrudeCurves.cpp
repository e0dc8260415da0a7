// The draft extrusion: the curves joined into chains on a copy, turned into kit profile curves,
// sorted into outer boundaries and holes when there are several, and swept by the kit.
#include "tools/surfaces/kglDraftExtrudeCurves.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "kits/gs/IwBrep.h"
#include "kits/gs/IwPrimitiveCreation.h"
#include "leaves/kglNurbsKernel.h"
#include "nurbs/kglIwCurveList.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "nurbs/kglNCurve.h"
#include "scene/kglLeaf.h"
#include "scene/kglMain.h"
#include "tools/surfaces/kglSurfaceTool.h"

namespace {

constexpr double kNoLength = 1e-6;
constexpr double kDegenerate = 1e-6;
// Chains are merged where their ends meet within this (squared).
constexpr double kMergeTolerance = 1e-7;
// The B-rep tolerance is this share of the profile's size or the length, whichever is larger.
constexpr double kSizeShare = 0.00001;

// The curves of the copy joined into chains, walked in loop order, as kit curves each running
// the way its loop runs; false when one cannot be made.
bool ProfileCurves(kglLKLD_NurbsCurve& work, double tol, kglIwCurveList& out)
{
    kglLKLD_NurbsCurveLoops loops;
    loops.Init();
    const bool built = work.BuildLoops(&loops, 0) != 0;
    loops.Done();
    if (!built)
        return false;
    for (uint32_t e = 0; e < loops.mshLoopCurves.GetCount(); e++) {
        kglLKLD_NurbsCurveDesc* desc = work.GetDesc(int(loops.mshLoopCurves[e]));
        if (!desc || !desc->IsValid(0) || desc->IsDegenerate(kDegenerate))
            continue;
        kglNCurve curve;
        if (!kglFiniteCurve(*desc) || !curve.SetFromCurveDesc(desc))
            return false;
        if (curve.IsRational() && !curve.Approximate(tol))
            return false;
        if (loops.mshLoopReversed[e] && !curve.Reverse())
            return false;
        IwBSplineCurve borrowed(iwContext(), &curve, 3);
        IwBSplineCurve* copy = nullptr;
        if (borrowed.Copy(iwContext(), copy) != IW_SUCCESS)
            return false;
        out.Add(copy);
    }
    return true;
}

// The chains' pieces in chain order as the profile, copies owned by the list.
bool Canonical(const kglIwCompositeList& chains, kglIwCurveList& profile)
{
    for (ULONG c = 0; c < chains.GetSize(); c++) {
        IwTA<IwBSplineCurve*> pieces;
        IwTA<int> sameWay;
        if (chains[c]->GetCanonical(pieces, sameWay) != IW_SUCCESS)
            return false;
        for (ULONG i = 0; i < pieces.GetSize(); i++) {
            IwBSplineCurve* copy = nullptr;
            if (pieces[i]->Copy(iwContext(), copy) != IW_SUCCESS)
                return false;
            profile.Add(copy);
            if (!sameWay[i] && copy->ReverseParameterization() != IW_SUCCESS)
                return false;
        }
    }
    return true;
}

// The diagonal of the box around the profile curves.
double ProfileSize(const kglIwCurveList& profile)
{
    IwExtent3d all;
    for (ULONG i = 0; i < profile.GetSize(); i++) {
        auto* curve = static_cast<IwBSplineCurve*>(profile[i]);
        IwExtent3d box;
        if (curve->CalculateBoundingBox(curve->GetNaturalInterval(), box) == IW_SUCCESS)
            all = all.Union(box);
    }
    return all.MaximumDistance(all);
}

// Nested chains as the boundaries of the planar faces they bound: outer loops and holes, each
// running the way its face wants. The profile stays as it is when the kit makes no faces.
bool SortIntoBoundaries(kglIwCurveList& profile, double brepTol, double tol)
{
    IwBrep faces(iwContext(), brepTol);
    IwTA<IwFace*> made;
    if (faces.CreatePlanarFacesWith3DCurves(nullptr, profile, tol, made) != IW_SUCCESS)
        return true;
    kglIwCurveList boundaries;
    for (ULONG f = 0; f < made.GetSize(); f++) {
        IwTA<ULONG> sizes;
        IwTA<IwCurve*> curves;
        const IwStatus status = made[f]->CreateOrientedTrimBoundary(iwContext(), 0, 0, sizes, curves);
        for (ULONG i = 0; i < curves.GetSize(); i++)
            boundaries.Add(curves[i]);
        if (status != IW_SUCCESS)
            return false;
    }
    for (ULONG i = 0; i < profile.GetSize(); i++)
        delete profile[i];
    profile.RemoveAll();
    for (ULONG i = 0; i < boundaries.GetSize(); i++)
        profile.Add(boundaries[i]);
    boundaries.RemoveAll();
    return true;
}

}  // namespace

int kglDraftExtrudeCurves(const kglLKLD_NurbsCurve* curves, double length, const double* direction, double draft,
                          kglLeaf* surfaceLeaf)
{
    if (!surfaceLeaf)
        return 0;
    if (!curves || curves->mshpCurves.GetCount() == 0 || std::fabs(length) < kNoLength)
        return 1;
    if (!std::isfinite(length) || !std::isfinite(draft) || !direction)
        return 0;
    const double tol = kglGetMain()->GetTolerance();
    kglLKLD_NurbsCurve work;
    if (!work.Copy(curves))
        return 0;
    work.FindJoins(tol, 0);
    work.MergeChains(1, kMergeTolerance);
    work.BuildChains(tol, 0, 0, nullptr);
    work.RemoveDegenerate();
    work.FindJoins(tol, 0);
    if (work.mshpCurves.GetCount() == 0)
        return 1;

    kglIwCurveList pieces;
    if (!ProfileCurves(work, tol, pieces))
        return 0;
    kglIwCompositeList chains;
    if (IwCompositeCurve::BuildCompositesFromCurves(iwContext(), pieces, tol, chains) != IW_SUCCESS)
        return 0;
    kglIwCurveList profile;
    if (!Canonical(chains, profile) || profile.GetSize() == 0)
        return 0;
    const double brepTol =
        kglGetMain()->legacy ? tol : std::max(ProfileSize(profile), std::fabs(length)) * kSizeShare;
    if (chains.GetSize() > 1 && !SortIntoBoundaries(profile, brepTol, tol))
        return 0;

    // A negative length sweeps the other way.
    const double sign = length < 0 ? -1 : 1;
    const IwVector3d along(sign * direction[0], sign * direction[1], sign * direction[2]);
    IwBrep brep(iwContext(), brepTol);
    IwTA<IwFace*> faces;
    if (IwPrimitiveCreation(&brep).CreateDraftSweep(profile, along, std::fabs(length), draft, 1, faces) != IW_SUCCESS)
        return 0;
    return surfaceLeaf->SendKernel(LK_MSG_SET_FROM_IW_BREP, &brep) ? 1 : 0;
}
