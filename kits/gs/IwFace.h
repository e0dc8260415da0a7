// Faces of the geometry kit: a B-spline surface bounded by loops of trim curves in its parameter
// plane, with the queries and trims the modelling code asks of it.
#pragma once

#include "kits/gs/IwSurface.h"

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

    IwSurface* GetSurface() const;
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

    struct Engine;

private:
    IwFace() = default;
    IwBSplineSurface* surface = nullptr;
    Engine* engine = nullptr;
};
