// Silhouettes and shown edges of a kit B-rep for a view direction.
#include "leaves/kglSilhouettes.h"

#include <algorithm>
#include <cmath>

#include "kits/gs/IwBrep.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "scene/kglMain.h"

namespace {

// 20 degrees in radians. It is part of every cache key below and the angle given to silhouette
// creation, so changing it makes earlier cached curves unreachable.
constexpr double kSilhouetteAngle = 0.3490658503988659;  // 20 degrees
constexpr double kHalfPi = 1.5707963267948966;
// The answers for a face not on a B-spline surface and for a cache that lost what it was given.
constexpr IwStatus kNotBSpline = 1006;
// Returned when the trimmed curves were added to the cache but the following lookup still finds
// nothing.
constexpr IwStatus kCacheMiss = 1001;

double SmoothAngle()
{
    kglMain* main = kglGetMain();
    // With no main object the smooth angle falls back to 0.1 radians.
    return main ? *main->Tolerance2Ptr() : 0.1;
}

// The face's silhouettes trimmed to it, from the surface's cache when it holds them.
IwStatus TrimmedSilhouettes(IwFace& face, IwBSplineSurface& surface, double tol, const IwVector3d& direction,
                            int viewFlag, IwTA<IwCurve*>& out)
{
    IwContext& ctx = iwContext();
    // The true flag selects the trimmed set. A hit skips both creation and trimming.
    if (surface.GetCachedCurves(tol, kSilhouetteAngle, direction, viewFlag, true, ctx, out))
        return IW_SUCCESS;
    IwTA<IwCurve*> untrimmed, trimmed;
    IwStatus status = IW_SUCCESS;
    // Untrimmed curves come from the cache's false-keyed set or are built over the whole natural
    // UV domain and then cached under that key.
    if (!surface.GetCachedCurves(tol, kSilhouetteAngle, direction, viewFlag, false, ctx, untrimmed)) {
        status = surface.CreateSilhouetteCurves(ctx, surface.GetNaturalUVDomain(), direction, viewFlag, tol,
                                                kSilhouetteAngle, untrimmed);
        if (status == IW_SUCCESS)
            status = surface.AddCurvesToCache(tol, kSilhouetteAngle, direction, viewFlag, false, untrimmed);
    }
    // With no untrimmed curves trimming is skipped, and the empty trimmed list is still cached
    // under the true key.
    if (status == IW_SUCCESS && untrimmed.GetSize())
        status = face.CreateCurvesByTrimming(ctx, tol, untrimmed, nullptr, trimmed, nullptr, 0);
    if (status == IW_SUCCESS)
        status = surface.AddCurvesToCache(tol, kSilhouetteAngle, direction, viewFlag, true, trimmed);
    // out is filled only through this lookup, since the curves in the two local lists are deleted
    // just below.
    if (status == IW_SUCCESS && !surface.GetCachedCurves(tol, kSilhouetteAngle, direction, viewFlag, true, ctx, out))
        status = kCacheMiss;
    kglDeleteIwTAItems(untrimmed);
    kglDeleteIwTAItems(trimmed);
    return status;
}

// An edge between two faces shows when their normals at its middle part by the smooth angle
// or more (either way round); one it cannot measure shows.
bool IsSharp(const IwEdge& edge)
{
    const IwEdgeuse* use = edge.GetPrimaryEdgeuse();
    const IwEdgeuse* across = use ? use->GetRadial() : nullptr;
    // An edge with no primary use, no radial use, or a radial use on the same face is treated as
    // sharp.
    if (!use || !across || across->GetFace() == use->GetFace())
        return true;
    const IwExtent1d interval = edge.GetInterval();
    // The middle of the parameter interval, e.g. [0, 2] gives t = 1.
    const double t = 0.5 * (interval.min + interval.max);
    IwPoint3d p;
    IwVector3d n1, n2, b;
    if (use->EvaluateBinormal(t, 1, p, n1, nullptr, b, nullptr) != IW_SUCCESS ||
        across->EvaluateBinormal(t, 1, p, n2, nullptr, b, nullptr) != IW_SUCCESS)
        return true;
    // Clamping keeps acos defined when rounding pushes the dot product just past ±1.
    double angle = std::acos(std::clamp(n1.x * n2.x + n1.y * n2.y + n1.z * n2.z, -1.0, 1.0));
    // Folds obtuse angles: 170 degrees becomes 10, so opposed normals of a smooth join do not
    // count as a crease.
    if (angle > kHalfPi)
        angle = 2 * kHalfPi - angle;
    return angle >= SmoothAngle();
}

bool Shows(const IwEdge& edge, bool allEdges)
{
    if (allEdges || edge.IsLamina())
        return true;
    IwTA<IwFace*> faces;
    edge.GetFaces(faces);
    // Edges on one face that are not lamina never show. Edges on three or more faces always show.
    if (faces.GetSize() == 1)
        return false;
    return faces.GetSize() != 2 || IsSharp(edge);
}

}  // namespace

IwStatus kglCollectSilhouettes(IwBrep* brep, double tolerance, const IwVector3d& direction, int viewFlag,
                               IwTA<IwCurve*>& silhouettes, IwTA<IwCurve*>& edges, int allEdges)
{
    if (!brep)
        return IW_ERR_BAD_DATA;
    IwTA<IwFace*> faces;
    brep->GetAll(faces);
    IwTA<IwEdge*> allOfThem;
    brep->GetAll(allOfThem);
    for (ULONG i = 0; i < faces.GetSize(); i++) {
        IwSurface* surface = faces[i]->GetSurface();
        // The first face off a B-spline surface ends the collection, and the curves appended for
        // earlier faces stay in both lists.
        if (!surface || !surface->IsKindOf(IwBSplineSurface_TYPE))
            return kNotBSpline;
        const IwStatus status = TrimmedSilhouettes(*faces[i], *static_cast<IwBSplineSurface*>(surface), tolerance,
                                                   direction, viewFlag, silhouettes);
        if (status != IW_SUCCESS)
            return status;
        // Every edge of the B-rep is tested again for each face, and only those bordering the
        // current face are kept.
        for (ULONG k = 0; k < allOfThem.GetSize(); k++) {
            IwEdge& edge = *allOfThem[k];
            IwTA<IwFace*> around;
            edge.GetFaces(around);
            bool onFace = false;
            for (ULONG f = 0; f < around.GetSize(); f++)
                onFace |= around[f] == faces[i];
            IwBSplineCurve* curve = nullptr;
            // Each shown edge adds a newly created curve. The lists' items belong to the caller,
            // who deletes them.
            if (onFace && Shows(edge, allEdges) && edge.CreateSpaceCurve(iwContext(), curve) == IW_SUCCESS)
                edges.Add(curve);
        }
    }
    return IW_SUCCESS;
}
