// Curves of the geometry kit: the abstract curve with its length estimate and bisection
// tessellation, and the B-spline curve that holds a numerics record and evaluates through an
// engine curve built from it on demand.
#pragma once

#include "kits/gs/IwKit.h"
#include "kits/nl/gwNLib.h"

class IwCurve : public IwObject {
public:
    bool IsKindOf(long type) const override { return type == IwCurve_TYPE || IwObject::IsKindOf(type); }

    virtual IwExtent1d GetNaturalInterval() const = 0;
    virtual IwStatus EvaluatePoint(double t, IwPoint3d& point) const = 0;
    // The point and the derivatives up to order n (at most 2) at t: n + 1 vectors.
    virtual IwStatus Evaluate(double t, ULONG n, IwTA<IwVector3d>& derivs) const = 0;
    // Parameters inside the interval where the curve may lose smoothness, rising, ends excluded.
    virtual void GetBreakParameters(const IwExtent1d& interval, IwTA<double>& params) const = 0;

    // Arc length over the interval: Gauss-Legendre with `samples` points (1 to 5) on each piece
    // between break parameters.
    IwStatus ApproximateLength(const IwExtent1d& interval, ULONG samples, double& length) const;
    // Points along the interval, its ends included, from halving every piece whose chord
    // deviation exceeds chordTol, whose end tangents turn by more than angleTolDeg or whose chord
    // is longer than maxLength; a tolerance of 0 is not checked. params receives the parameters.
    IwStatus TessellateByBisection(const IwExtent1d& interval, double chordTol, double angleTolDeg,
                                   double maxLength, IwTA<IwPoint3d>* points,
                                   IwTA<double>* params) const;
};

class IwBSplineCurve : public IwCurve {
public:
    // Control-point forms of SetExpert.
    static constexpr int IW_POINTS_EUCLIDEAN_WEIGHTED = 2;  // x, y, z (or x, y), then w

    // An empty curve of dimension 3 (space) or 2 (parameter plane).
    explicit IwBSplineCurve(IwContext& ctx, ULONG dimension = 3);
    ~IwBSplineCurve() override;
    IwBSplineCurve(const IwBSplineCurve&) = delete;
    IwBSplineCurve& operator=(const IwBSplineCurve&) = delete;

    bool IsKindOf(long type) const override {
        return type == IwBSplineCurve_TYPE || IwCurve::IsKindOf(type);
    }

    // Builds the curve from the full knot vector and the points: the number of points is the
    // knot count minus degree + 1. Only the point form 2 with dimension + 1 doubles per point is
    // taken; form and endKnotForm describe the caller's data and are not needed to rebuild it.
    IwStatus SetExpert(ULONG dimension, ULONG degree, int form, int endKnotForm, ULONG knotCount,
                       const double* knots, int pointForm, ULONG doublesPerPoint,
                       const double* points);
    // Distinct knots with multiplicities; weights stay empty for a non-rational curve. Poles of
    // a two-dimensional curve have z = 0.
    IwStatus GetCanonical(ULONG& dimension, ULONG& degree, IwTA<IwPoint3d>& poles, int& form,
                          IwTA<ULONG>& multiplicities, IwTA<double>& knots, int& knotType,
                          IwTA<double>& weights) const;
    // Cuts the curve down to the interval (clamped to the natural interval).
    IwStatus Trim(const IwExtent1d& interval);
    // The record the curve holds; it stays the curve's.
    gwNLib::curve* GetGwNurbPointer() { return record; }
    const gwNLib::curve* GetGwNurbPointer() const { return record; }
    ULONG GetDimension() const { return dimension; }
    bool IsRational() const;
    // A new non-rational curve within tol of this one.
    IwStatus ApproximateRationalCurve(IwContext& ctx, double tol, IwBSplineCurve*& out) const;
    // A new straight curve from a to b over the interval (null: [0, 1]).
    static IwStatus CreateLineSegment(IwContext& ctx, ULONG dimension, const IwPoint3d& a,
                                      const IwPoint3d& b, const IwExtent1d* interval,
                                      IwBSplineCurve*& out);

    IwExtent1d GetNaturalInterval() const override;
    IwStatus EvaluatePoint(double t, IwPoint3d& point) const override;
    IwStatus Evaluate(double t, ULONG n, IwTA<IwVector3d>& derivs) const override;
    void GetBreakParameters(const IwExtent1d& interval, IwTA<double>& params) const override;

    // The engine's curve, built from the record when first asked and kept until the record is
    // replaced (kit sources only).
    struct Engine;
    Engine* GetEngine() const;
    // Replaces the record by the given one's data (kit sources only).
    IwStatus SetRecord(const gwNLib::curve& src);

private:
    ULONG dimension;
    gwNLib::context ctx;
    gwNLib::curve held{};
    gwNLib::curve* record = nullptr;  // &held once the curve has data
    mutable Engine* engine = nullptr;

    void Forget();
};
