// Curves of the geometry kit: the abstract curve with its length estimate and bisection
// tessellation, and the B-spline curve that holds a numerics record and evaluates through an
// engine curve built from it on demand.
#pragma once

#include "kits/gs/IwKit.h"
#include "kits/nl/gwNLib.h"

class IwAxis2Placement;

// Kinds of the solutions of a curve intersection.
constexpr int IW_SOLUTION_POINT = 2;    // the curves meet at a point
constexpr int IW_SOLUTION_OVERLAP = 3;  // the curves run together over a stretch

// One answer of a point solve: the curve parameter and the distance of the point there. A
// surface's solutions keep the surface parameters in uv; those of a line intersection have the
// line parameter in param. A curve intersection gives its kind and its parameters on the curve
// asked and on the other curve (a point's parameter as start and end, an overlap's end
// parameters rising).
struct IwSolution {
    IwSolution() = default;
    IwSolution(double p, double d, IwPoint2d at = {}) : param(p), distance(d), uv(at) {}
    double param = 0;
    double distance = 0;
    IwPoint2d uv;
    int type = 0;
    double thisStart = 0, thisEnd = 0;
    double otherStart = 0, otherEnd = 0;
};
using IwSolutionArray = IwTA<IwSolution>;

// Kinds of point solve: only the nearest solutions are looked for.
constexpr int IW_SO_MINIMIZE = 3;
// Kinds of curve solve: the lines that touch both curves, in the plane across a direction.
constexpr int IW_SO_TANGENT_LINES = 18;

// The kit's continuity ratings of a knot, from worst to best; the first and last distinct knots
// of a curve are rated IW_CONT_NONE. Ratings below IW_CONT_C1 are corners to cut at.
enum IwContinuity : int {
    IW_CONT_NONE = 0,  // the pieces do not meet
    IW_CONT_C0 = 1,
    IW_CONT_G1 = 2,    // tangents parallel, lengths differ
    IW_CONT_C1 = 3,
    IW_CONT_G2 = 4,    // curvature continuous, second derivatives differ
    IW_CONT_C2 = 5,
    IW_CONT_BETTER = 6,
};

class IwCurve : public IwObject {
public:
    bool IsKindOf(long type) const override { return type == IwCurve_TYPE || IwObject::IsKindOf(type); }

    virtual IwExtent1d GetNaturalInterval() const = 0;
    virtual IwStatus EvaluatePoint(double t, IwPoint3d& point) const = 0;
    // The point and the derivatives up to order n (at most 2) at t: n + 1 vectors.
    virtual IwStatus Evaluate(double t, ULONG n, IwTA<IwVector3d>& derivs) const = 0;
    // As Evaluate, but at a parameter where the curve may lose smoothness the derivatives are
    // those of the piece on the chosen side (fromLeft: the piece ending there).
    virtual IwStatus EvaluateGeometric(double t, ULONG n, bool fromLeft, IwTA<IwVector3d>& derivs) const = 0;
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

    // Points along the interval by the curve's turning: a chord may stray from the curve by at
    // most chordTol and turn by at most angleTol radians (0: no such test), with at least
    // `segments` pieces; parameters rising, ends included.
    virtual IwStatus Tessellate(const IwExtent1d& interval, double chordTol, double angleTol,
                                ULONG segments, IwTA<double>* params, IwTA<IwPoint3d>* points) const = 0;
    // The nearest point to `point` found by descending from the start parameter.
    virtual IwStatus LocalPointSolve(const IwExtent1d& interval, const IwPoint3d& point, double start,
                                     int type, IwSolutionArray& solutions) const = 0;
    // The nearest points over the whole interval, its end points included, nearest first.
    virtual IwStatus GlobalPointSolve(const IwExtent1d& interval, const IwPoint3d& point, double tol,
                                      int type, IwSolutionArray& solutions) const = 0;
    virtual IwStatus Length(const IwExtent1d& interval, double tol, double& length) const = 0;
    // The parameter where the arc from start reaches the given length (negative: backwards).
    virtual IwStatus FindEndParameterByLength(double start, double length, double& end,
                                              double tol = 1e-7) const = 0;

    // True when the ends of the interval lie within tol of each other (tol 0: within the
    // context's epsilon).
    bool IsClosed(const IwExtent1d& interval, double tol) const;

    // Where this curve over its interval meets the other curve over its own within tol: the
    // points and the overlapping stretches, ordered along this curve. Only two B-spline curves
    // of one dimension are intersected; in space (dimension 3) the points are the closest
    // approaches within tol, with their distance, and a stretch runs between ends of either
    // curve that lie on the other where the curves stay within tol of each other.
    IwStatus GlobalCurveIntersect(const IwExtent1d& interval, const IwCurve& other,
                                  const IwExtent1d& otherInterval, double tol,
                                  IwSolutionArray& solutions) const;
    // The pairs of parameters (thisStart on this curve, otherStart on the other) where the line
    // through the two curve points touches both curves, both seen in the plane across the
    // direction; pairs closer than tol in space are left out. Operation IW_SO_MINIMIZE gives
    // instead the nearest approach of the two curves (B-spline curves only): one solution with
    // both parameters (param and thisStart on this curve, otherStart on the other) and the
    // distance. value and solutionType are part of the calling form.
    IwStatus GlobalCurveSolve(const IwExtent1d& interval, const IwCurve& other, const IwExtent1d& otherInterval,
                              int operation, double tol, const double* value, const IwVector3d& direction,
                              int solutionType, IwSolutionArray& solutions) const;
};

class IwBSplineCurve : public IwCurve {
public:
    // Control-point forms of SetExpert.
    static constexpr int IW_POINTS_EUCLIDEAN_WEIGHTED = 2;  // x, y, z (or x, y), then w

    // An empty curve of dimension 3 (space) or 2 (parameter plane).
    explicit IwBSplineCurve(IwContext& ctx, ULONG dimension = 3);
    // A curve on the caller's record, which stays the caller's and must outlive the curve; a
    // record that N_igscsk refuses gives an empty curve.
    IwBSplineCurve(IwContext& ctx, gwNLib::curve* borrowed, ULONG dimension);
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
    // Runs the curve the other way over the same natural interval: t becomes min + max - t.
    IwStatus ReverseParameterization();
    // Maps the knots linearly so that the natural interval becomes the given one (rising); a
    // borrowed record is first copied, so the caller's stays as it was.
    IwStatus EditParameterization(const IwExtent1d& interval);
    // The record the curve holds; it stays the curve's.
    gwNLib::curve* GetGwNurbPointer() { return record; }
    const gwNLib::curve* GetGwNurbPointer() const { return record; }
    ULONG GetDimension() const { return dimension; }
    bool IsRational() const;
    // A new non-rational curve within tol of this one.
    IwStatus ApproximateRationalCurve(IwContext& ctx, double tol, IwBSplineCurve*& out) const;
    // True when every control point lies within tol of the first: the curve collapses to a
    // point.
    bool IsDegenerate(double tol) const;
    // The Cartesian control points (z 0 for a two-dimensional curve).
    IwStatus GetPolygon(IwTA<IwPoint3d>& points) const;
    // Distinct knots, rising, with their multiplicities.
    IwStatus GetKnots(IwTA<double>& knots, IwTA<ULONG>& multiplicities) const;
    // The rating (IwContinuity) of each distinct knot, in the order of GetKnots, and the lowest
    // rating over the inner knots (IW_CONT_BETTER without inner knots).
    IwStatus CalculateContinuities(int& lowest, IwTA<int>& ratings) const;
    // The box of the curve over the interval.
    IwStatus CalculateBoundingBox(const IwExtent1d& interval, IwExtent3d& box) const;
    // A new copy of the curve made in ctx.
    IwStatus Copy(IwContext& ctx, IwBSplineCurve*& out) const;
    // A new straight curve from a to b over the interval (null: [0, 1]).
    static IwStatus CreateLineSegment(IwContext& ctx, ULONG dimension, const IwPoint3d& a,
                                      const IwPoint3d& b, const IwExtent1d* interval,
                                      IwBSplineCurve*& out);
    // The exact arc of the circle about the placement's origin in its x-y plane, from the
    // start angle towards the end angle (degrees from the x axis towards the y axis; an end
    // below the start goes on past 360, a sweep above 360 is cut to one turn), as rational
    // quadratic spans. The parametrisation argument is kept for callers; only 0 is made.
    static IwStatus CreateCircleSegment(IwContext& ctx, ULONG dimension, const IwAxis2Placement& placement,
                                        double radius, double startDeg, double endDeg, int parametrisation,
                                        IwBSplineCurve*& out);
    // The same arc as a non-rational quadratic of `count` control points (at least 3, and one
    // more per quarter turn beyond the first where the count is too small for the sweep): the
    // ends on the circle and the inner points where the tangents of equal steps meet, so the
    // curve leaves and reaches the circle along its tangents; tol bounds nothing further.
    static IwStatus ApproximateArc(IwContext& ctx, ULONG dimension, ULONG count, const IwAxis2Placement& placement,
                                   double radius, double startDeg, double endDeg, double tol,
                                   IwBSplineCurve*& out);
    // A new curve of a closed curve that starts and ends at t: the piece from t to the end
    // followed by the piece from the start to t, over an interval as long as the curve's.
    IwStatus CreateBySplitAndJoinClosed(IwContext& ctx, double t, IwCurve*& out) const;
    // One curve running through the curves in list order, each joined to the one before
    // across a gap of at most tol.
    static IwStatus CreateByJoining(IwContext& ctx, const IwTA<IwBSplineCurve*>& curves, double tol,
                                    IwBSplineCurve*& out);

    IwExtent1d GetNaturalInterval() const override;
    IwStatus EvaluatePoint(double t, IwPoint3d& point) const override;
    IwStatus Evaluate(double t, ULONG n, IwTA<IwVector3d>& derivs) const override;
    IwStatus EvaluateGeometric(double t, ULONG n, bool fromLeft, IwTA<IwVector3d>& derivs) const override;
    void GetBreakParameters(const IwExtent1d& interval, IwTA<double>& params) const override;
    IwStatus Tessellate(const IwExtent1d& interval, double chordTol, double angleTol, ULONG segments,
                        IwTA<double>* params, IwTA<IwPoint3d>* points) const override;
    IwStatus LocalPointSolve(const IwExtent1d& interval, const IwPoint3d& point, double start,
                             int type, IwSolutionArray& solutions) const override;
    IwStatus GlobalPointSolve(const IwExtent1d& interval, const IwPoint3d& point, double tol,
                              int type, IwSolutionArray& solutions) const override;
    IwStatus Length(const IwExtent1d& interval, double tol, double& length) const override;
    IwStatus FindEndParameterByLength(double start, double length, double& end,
                                      double tol = 1e-7) const override;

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

// A chain of curves joined end to end. The composite owns its pieces.
class IwCompositeCurve : public IwObject {
public:
    ~IwCompositeCurve() override;
    bool IsKindOf(long type) const override {
        return type == IwCompositeCurve_TYPE || IwObject::IsKindOf(type);
    }

    // Joins copies of the curves (each over its natural interval, any running direction) into
    // chains whose consecutive ends meet within tol, one new composite per chain, appended to
    // out in the order of the chains' first curves. Only B-spline curves are taken.
    static IwStatus BuildCompositesFromCurves(IwContext& ctx, const IwTA<IwCurve*>& curves,
                                              double tol, IwTA<IwCompositeCurve*>& out);
    // A new composite of copies of the curves, which must run end to end in list order;
    // closed says the last one comes back to the first.
    static IwStatus CreateFromCurves(IwContext& ctx, const IwTA<IwBSplineCurve*>& curves, bool closed,
                                     IwCompositeCurve*& out);
    ULONG GetNumberOfCurves() const { return pieces.GetSize(); }
    IwBSplineCurve* GetCurve(ULONG i) const { return pieces[i]; }
    // The whole chain as one new B-spline curve made in ctx, its pieces running one after
    // the other in parameter.
    IwStatus GetCanonical(IwContext& ctx, IwBSplineCurve*& out) const;
    // The pieces in chain order (still the composite's) and for each 1 when it runs with the
    // chain, 0 when against it. The pieces of a composite are always copies turned to run
    // with it, so every mark is 1.
    IwStatus GetCanonical(IwTA<IwBSplineCurve*>& curves, IwTA<int>& sameWay) const;
    bool IsClosed() const { return closed; }
    // The offsets of the chain at the distance on both sides in the plane across the normal,
    // as new curves made in ctx, one per offset run: corners on the outside are rounded by
    // arcs, and where an offset crosses itself (inside a corner, or where the distance exceeds
    // the curvature radius) the loop is cut away. tol is the gap allowed between pieces.
    IwStatus CreateTrimmedOffsets(IwContext& ctx, double tol, const IwVector3d& normal, double distance,
                                  IwTA<IwBSplineCurve*>& out) const;
private:
    IwCompositeCurve() = default;
    IwTA<IwBSplineCurve*> pieces;
    double joinTolerance = 0;  // the largest gap between consecutive pieces
    bool closed = false;
};
