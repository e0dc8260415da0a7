// Surfaces of the geometry kit: the abstract surface and the B-spline surface that holds a
// numerics record and evaluates through an engine surface built from it on demand.
#pragma once

#include <memory>

#include "kits/gs/IwCurve.h"
#include "kits/gs/IwTopology.h"

class IwSurface : public IwObject {
public:
    bool IsKindOf(long type) const override {
        return type == IwSurface_TYPE || IwObject::IsKindOf(type);
    }

    virtual IwExtent2d GetNaturalUVDomain() const = 0;
    virtual IwStatus EvaluatePoint(const IwPoint2d& uv, IwPoint3d& point) const = 0;
    // A new curve of constant first parameter (type 0) or constant second parameter (type 1)
    // at value, over the other parameter's natural interval or the given part of it.
    virtual IwStatus CreateIsoParametricCurve(IwContext& ctx, int type, double value, double tol,
                                              IwCurve*& out,
                                              const IwExtent1d* interval = nullptr) const = 0;
    // The space curve of a parameter-space curve (an IwBSplineCurve of dimension 2, x = first
    // parameter) over its interval, the surface restricted to the domain: a B-spline within
    // about tol of surface(curve(t)), made in ctx (a local context deletes it with itself).
    // *achieved, when given, receives the largest deviation found. Only B-spline surfaces lift
    // curves.
    IwStatus LiftCurve(IwContext& ctx, const IwExtent2d& domain, const IwCurve& uvCurve,
                       const IwExtent1d& interval, double tol, double* achieved,
                       IwBSplineCurve*& out) const;

    // The queries below take B-spline surfaces only (others: IW_ERR_NOT_SUPPORTED).
    // The nearest surface point found by descending from start inside the domain: found is set
    // and solution holds (u, v) and the distance when the descent converged.
    IwStatus LocalPointSolve(const IwExtent2d& domain, int type, const IwPoint3d& point,
                             const IwPoint2d& start, IwSolution& solution, bool& found) const;
    // The nearest points of the domain, its border included, nearest first; points farther
    // than *maxDistance (when given) are left out. requested 0 asks for the nearest only.
    IwStatus GlobalPointSolve(const IwExtent2d& domain, int type, const IwPoint3d& point,
                              double tol, const double* maxDistance, int requested,
                              IwSolutionArray& solutions) const;
    // The crossings of the line point + t dir (t inside *interval when given) with the surface
    // over the domain, nearest to the line's point first: param t, uv the surface parameters.
    // flag is part of the callers' calling form.
    IwStatus GlobalLineIntersect(const IwExtent2d& domain, const IwPoint3d& point,
                                 const IwVector3d& dir, const IwExtent1d* interval, int flag,
                                 double tol, IwSolutionArray& solutions) const;
    // Each point dropped onto the tangent plane at uv, to first order: the parameters (u, v)
    // whose linear step from uv reaches the point's foot on the plane. The two flags are part
    // of the callers' calling form.
    IwStatus DropPointsToTangentPlane(const IwPoint2d& uv, int flag1, int flag2, ULONG count,
                                      const IwPoint3d* points, IwPoint2d* out) const;
    // The curve projected along dir onto the surface over the domain: new space curves appended
    // to *spaceCurves and the matching two-dimensional curves (x = first parameter) to
    // *uvCurves, for the lists given. The distance bound, the tolerance (null: the engine's)
    // and the third value are part of the callers' calling form; the projection reaches as far
    // as it needs to.
    IwStatus CreateParallelProjectionCurves(IwContext& ctx, const IwExtent2d& domain,
                                            const IwCurve& curve, const IwVector3d& dir,
                                            const double* distanceBound, const double* tol,
                                            const double* third, IwTA<IwCurve*>* spaceCurves,
                                            IwTA<IwCurve*>* uvCurves) const;
    // The curve over the interval dropped along the surface normals onto the surface over the
    // domain: new space curves appended to out; maxMoved the largest distance a point of the
    // curve moved, achieved the approximation's deviation.
    IwStatus DropCurve(IwContext& ctx, const IwExtent2d& domain, const IwCurve& curve,
                       const IwExtent1d& interval, double tol, double& maxMoved,
                       double& achieved, IwTA<IwCurve*>& out) const;
    // The four sides of the domain, counter-clockwise from the first-parameter minimum side:
    // space curves, two-dimensional curves and an orientation of IW_OT_SAME each, appended to
    // the lists.
    // The type and flag are part of the callers' calling form.
    IwStatus CreateNaturalTrimCurves(IwContext& ctx, const IwExtent2d& domain, int type,
                                     int flag, IwTA<IwCurve*>& spaceCurves,
                                     IwTA<IwCurve*>& uvCurves, IwTA<IwOrTy>& orientations) const;
    // The box of the surface over the domain.
    IwStatus CalculateBoundingBox(const IwExtent2d& domain, IwExtent3d& box) const;
};

class IwBSplineSurface : public IwSurface {
public:
    // A surface on the caller's record, which stays the caller's and must outlive the surface; a
    // record that N_igsssk refuses gives an empty surface.
    IwBSplineSurface(IwContext& ctx, gwNLib::surface* borrowed);
    // An independent copy holding its own record (an empty surface copies as empty).
    IwBSplineSurface(const IwBSplineSurface& other);
    ~IwBSplineSurface() override;
    IwBSplineSurface& operator=(const IwBSplineSurface&) = delete;

    bool IsKindOf(long type) const override {
        return type == IwBSplineSurface_TYPE || IwSurface::IsKindOf(type);
    }

    // A new surface from distinct knots with multiplicities (first direction u, second v); the
    // poles run with v fastest: pole (i, j) is item i x (v pole count) + j. Weights may be null
    // or empty for a non-rational surface. A non-empty domain inside the natural one restricts
    // the surface to it; form and knotType describe the caller's data.
    static IwStatus CreateCanonical(IwContext& ctx, ULONG uDegree, ULONG vDegree,
                                    const IwTA<IwPoint3d>& poles, int form,
                                    const IwTA<ULONG>& uMultiplicities,
                                    const IwTA<ULONG>& vMultiplicities,
                                    const IwTA<double>& uKnots, const IwTA<double>& vKnots,
                                    int knotType, const IwTA<double>* weights,
                                    const IwExtent2d& domain, IwBSplineSurface*& out);
    // A new surface through the section curves in order (kit B-spline curves), across them of
    // the degree when there are enough sections, within tol of each. The zero flags, the
    // parameter type, the end curves, the parameter list and the second output are part of the
    // callers' calling form and not read.
    static IwStatus CreateSkinnedSurface(IwContext& ctx, const IwTA<IwCurve*>& sections, int, int parameterType,
                                         double tol, IwCurve* startCurve, IwCurve* endCurve, int,
                                         const IwTA<double>* parameters, void* secondOut, IwBSplineSurface*& out,
                                         ULONG degree);
    IwStatus GetCanonical(ULONG& uDegree, ULONG& vDegree, IwTA<IwPoint3d>& poles, int& form,
                          IwTA<ULONG>& uMultiplicities, IwTA<ULONG>& vMultiplicities,
                          IwTA<double>& uKnots, IwTA<double>& vKnots, int& knotType,
                          IwTA<double>& weights) const;
    // Distinct knots of the first (direction 0) or second direction with multiplicities.
    IwStatus GetKnots(int direction, IwTA<double>& knots, IwTA<ULONG>& multiplicities) const;
    // Ratings (IwContinuity) of the distinct knots of a direction across the whole surface,
    // and the lowest over the inner knots (IW_CONT_BETTER without inner knots).
    IwStatus CalculateContinuities(int direction, int& lowest, IwTA<int>& ratings) const;
    // Cuts the surface down to the domain (clamped to the natural one).
    IwStatus TrimWithDomain(const IwExtent2d& domain);
    IwStatus GetNumberControlPoints(ULONG& first, ULONG& second) const;
    gwNLib::surface* GetGwNurbPointer() { return record; }
    const gwNLib::surface* GetGwNurbPointer() const { return record; }

    IwExtent2d GetNaturalUVDomain() const override;
    IwStatus EvaluatePoint(const IwPoint2d& uv, IwPoint3d& point) const override;
    IwStatus CreateIsoParametricCurve(IwContext& ctx, int type, double value, double tol,
                                      IwCurve*& out,
                                      const IwExtent1d* interval = nullptr) const override;

    struct Engine;
    Engine* GetEngine() const;
    IwStatus SetRecord(const gwNLib::surface& src);

    // Silhouettes (kits/gs/IwSilhouette.cpp): new space curves over the domain along which the
    // surface turns away from the view, looking along the direction or, with viewFlag, from
    // the direction taken as an eye point. The angle belongs to the cache key only.
    IwStatus CreateSilhouetteCurves(IwContext& ctx, const IwExtent2d& domain, const IwVector3d& direction,
                                    int viewFlag, double tol, double angle, IwTA<IwCurve*>& out) const;
    // The surface's cache of silhouette sets, untrimmed or trimmed to a face, each under its
    // (tolerance, angle, view direction, view flag). Adding stores copies; a set found is
    // copied into out. False when no set is stored under the key or memory fails.
    bool GetCachedCurves(double tol, double angle, const IwVector3d& direction, int viewFlag, bool trimmed,
                         IwContext& ctx, IwTA<IwCurve*>& out) const;
    IwStatus AddCurvesToCache(double tol, double angle, const IwVector3d& direction, int viewFlag, bool trimmed,
                              const IwTA<IwCurve*>& curves);

private:
    IwBSplineSurface();
    std::shared_ptr<struct IwSilhouetteCache> silhouettes;
    gwNLib::context ctx;
    gwNLib::surface held{};
    gwNLib::surface* record = nullptr;  // &held once the surface has data, or the borrowed record
    mutable Engine* engine = nullptr;

    void Forget();
};
