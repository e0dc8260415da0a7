// Faces of the geometry kit: a surface bounded by loops of trim curves in its parameter plane,
// on its own or as a face of a B-rep (kits/gs/IwBrep.h), with the queries and trims the
// modelling code asks of it.
#pragma once

#include "kits/gs/IwSurface.h"

class IwBrep;

class IwFace : public IwObject {
public:
    ~IwFace() override;
    IwFace(const IwFace&) = delete;
    IwFace& operator=(const IwFace&) = delete;

    bool IsKindOf(long type) const override { return type == IwFace_TYPE || IwObject::IsKindOf(type); }

    // A new face of the surface (which the face takes over, also on failure) bounded by loops
    // of two-dimensional curves in the surface's parameter plane: loopSizes[k] curves per loop,
    // the outer loop first, each loop closed end to end; no loops bound the face by the natural
    // domain. Loops may run either way round.
    static IwStatus CreateFromSurface(IwContext& ctx, IwBSplineSurface* surface,
                                      const IwTA<IwCurve*>& loopCurves,
                                      const IwTA<ULONG>& loopSizes, IwFace*& out);

    // The face's B-spline surface; null for a face on a plane (IwBrep::CreatePlanarFaceWith3DCurves).
    IwSurface* GetSurface() const;
    // The B-rep that owns the face; null for a face on its own.
    IwBrep* GetBrep() const { return brep; }
    // Makes sure every edge of the face has its space curve and its parameter-plane curve; with
    // sameParameter 1 the two are also made to agree within the B-rep's tolerance. The outputs
    // receive the smallest, largest and mean tolerance of the face's edges, then of its
    // vertices. The curve lists are part of the calling form and must be null.
    IwStatus CreateTrimCurves(int sameParameter, IwTA<IwCurve*>* spaceCurves,
                              IwTA<IwCurve*>* uvCurves, double& minEdgeTol, double& maxEdgeTol,
                              double& meanEdgeTol, double& minVertexTol, double& maxVertexTol,
                              double& meanVertexTol);
    // The area of the face in space.
    IwStatus ComputeArea(double& area) const;
    // Widens the extent to hold the parameter box of the trim loops.
    IwStatus CalculateUVDomainFromTrimCurves(IwExtent2d& domain) const;
    // New B-spline curves of the boundary, one per edge, loop by loop (outer first) and each
    // loop in its order of travel, counted in loopSizes: in the parameter plane (parameterSpace
    // 1, dimension 2) or in space (0). Callers pass the same value for both flags.
    IwStatus CreateOrientedTrimBoundary(IwContext& ctx, int parameterSpace, int perEdge,
                                        IwTA<ULONG>& loopSizes, IwTA<IwCurve*>& curves) const;
    // The pieces of each space curve of the surface that lie inside the face, as new curves
    // appended to out. Parameter-plane inputs and outputs (uvCurves, uvOut) and flags are part
    // of the callers' calling form; the pieces are found from the space curves alone.
    IwStatus CreateCurvesByTrimming(IwContext& ctx, double tol, const IwTA<IwCurve*>& curves,
                                    const IwTA<IwCurve*>* uvCurves, IwTA<IwCurve*>& out,
                                    IwTA<IwCurve*>* uvOut, int flags) const;

    // The engine's face (kit sources only).
    struct Engine;
    Engine* GetEngine() const { return engine; }

private:
    friend class IwBrep;
    IwFace() = default;
    IwBSplineSurface* surface = nullptr;
    Engine* engine = nullptr;
    IwBrep* brep = nullptr;
};
