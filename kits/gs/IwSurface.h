// Surfaces of the geometry kit: the abstract surface and the B-spline surface that holds a
// numerics record and evaluates through an engine surface built from it on demand.
#pragma once

#include "kits/gs/IwCurve.h"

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
    IwStatus GetCanonical(ULONG& uDegree, ULONG& vDegree, IwTA<IwPoint3d>& poles, int& form,
                          IwTA<ULONG>& uMultiplicities, IwTA<ULONG>& vMultiplicities,
                          IwTA<double>& uKnots, IwTA<double>& vKnots, int& knotType,
                          IwTA<double>& weights) const;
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

private:
    IwBSplineSurface();
    gwNLib::context ctx;
    gwNLib::surface held{};
    gwNLib::surface* record = nullptr;  // &held once the surface has data, or the borrowed record
    mutable Engine* engine = nullptr;

    void Forget();
};
