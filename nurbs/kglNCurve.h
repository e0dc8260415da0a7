// kglNCurve: a NURBS curve held in the numerics kit's own curve record, allocated in a numerics
// context the object owns, so that every numerics routine works on it in place.
//
// Inside the record a rational point is (w x, w y, w z, w) and a non-rational one (x, y, z, W0);
// outside it points are Cartesian with the weight in w (W0: no weight, read as 1; Z0 as z: no
// z, read as 0). Every assignment starts by emptying the curve, so a failed one leaves it empty.
// There is no periodic state: periodic input is stored as the equivalent clamped curve.
#pragma once

#include <cstdint>

#include "core/kglFastMesh.h"
#include "core/kglPtrMesh.h"
#include "core/kglVector.h"
#include "kits/nl/gwNLib.h"
#include "nurbs/kglKeptValidity.h"

class kglBBox;
class kglLKLD_NurbsCurveDesc;
class kglMatrix44;
class kglNSurface;
class kglNURBS;

// The interface base of the numerics curve; it carries no data.
class kglNCurveBase {};

// The knot clean-up that ends every curve and surface edit (RemoveKnots' tolerance and snapping
// step), shared so a curve and a surface edited together clean up alike.
constexpr double kglKnotCleanTolerance = 1e-9;
constexpr double kglKnotCleanStep = 1e-7;

class kglNCurve : public kglNCurveBase, public gwNLib::curve {
public:
    kglNCurve();
    kglNCurve(const kglNCurve&) = delete;
    kglNCurve& operator=(const kglNCurve&) = delete;

    // The operations in the order of the operation table, which other modules rely on.
    virtual ~kglNCurve();
    // Empties the curve and releases everything its context held.
    virtual int Clear();
    // Destroys and frees the object.
    virtual void Delete();
    // An invalid other curve leaves this one empty and answers 1.
    virtual int Copy(const kglNCurve& other);
    virtual int SetFromCurveDesc(kglLKLD_NurbsCurveDesc* desc);
    virtual int SetFromArrays(kglFastMesh<kglVector4>* points, kglFastMesh<double>* knots,
                              uint32_t order, int periodic);
    // count points and count + order knots; null arrays leave the curve empty (1), an order below
    // 2 fails. End knots that are not clamped are cut to the domain [U[p], U[m - p]].
    virtual int Set(const kglVector4* points, uint32_t count, const double* knots, uint32_t order,
                    int periodic);
    virtual int GetCurveDesc(kglLKLD_NurbsCurveDesc* desc);
    // Cartesian points (weight 1 for points without a usable weight), knots and order; an
    // invalid curve gives empty arrays and order 2.
    virtual int GetArrays(kglFastMesh<kglVector4>* points, kglFastMesh<double>* knots, int* order);
    virtual int ElevateDegree(int by);
    // This curve becomes the image on the surface of the parameter curve uv (x = u, y = v): a
    // non-rational approximation of the given order within tol, or, when none can be made, the
    // degenerate line at the surface point of uv's first control point. 0 only for invalid
    // input or failed memory.
    virtual int MakeCurveOnSurface(kglNCurve* uv, kglNSurface* surface, int order, double tol);
    // The same through the geometry kit's lifting of curves onto surfaces.
    virtual int LiftCurveOnSurface(kglNCurve* uv, kglNSurface* surface, double tol);
    virtual void Dump();
    // Into the knot range.
    virtual void ClampParameter(double& t);
    // [U[p], U[m - p]] into the outputs given; the knot array, or null without knots.
    virtual double* GetDomain(double* start, double* end);
    // The piece over [t0, t1] into target (not cleared first); this curve is unchanged.
    virtual int ExtractSegment(double t0, double t1, kglNCurve* target);
    virtual int Trim(double t0, double t1);
    // Both targets are cleared; at or beyond a domain end one of them receives the whole curve.
    virtual int Split(double t, kglNCurve* first, kglNCurve* second);
    // Circles and arcs are built as in-house records and stored open; a failed build leaves the
    // curve as it was. Angles in degrees.
    virtual int SetArc(double start, double end, double radius, uint32_t count, int closed);
    virtual int IsRational();
    // Within tol by a non-rational cubic; the curve holds the last attempt's result on failure.
    virtual int Approximate(double tol);
    virtual int Reverse();
    // 0 for an invalid curve.
    virtual double GetLength(double tol);
    // Maps the knots linearly onto [a, b]; the points stay.
    virtual void ReparametrizeKnots(double a, double b);
    virtual void Transform(const kglMatrix44& m);
    // Samples into the outputs given (at least one): by the curve's turning when a tolerance is
    // given, else count samples at equal parameter steps; weights 1.
    virtual int Tessellate(double chordTol, double angleTol, uint32_t count,
                           kglFastMesh<double>* params, kglFastMesh<kglVector4>* points);
    // Samples this parameter curve (x = u, y = v) on the surface into the outputs given: curve
    // parameters, (u, v) points and surface points (weight 1), the curve's end last. Pieces stay
    // within one cell of the surface's control structure (kglNCurveSampling.h), chords within
    // distTol of the surface curve and turn by at most angleDeg (0: not checked); a positive
    // maxChord bounds their length. count > 2 cuts a curve of higher degree into count - 1 equal
    // pieces first.
    virtual int TessellateOnSurface(kglNSurface* surface, double distTol, double angleDeg,
                                    double maxChord, uint32_t count, kglFastMesh<double>* params,
                                    kglFastMesh<kglVector2>* uv, kglFastMesh<kglVector4>* points);
    // Point and first two derivatives at t (clamped), three doubles each, for the outputs given.
    virtual int Evaluate(double t, double* point, double* d1, double* d2);
    // Fits (points reduced to x, y, z; parametrisation types 1 chord length, 2 centripetal,
    // others uniform). Least squares within tol at degree min(order, count) - 1.
    virtual int FitApproximate(const kglVector4* points, uint32_t count, uint32_t order, double tol);
    // Global interpolation at degree min(count - 1, 3).
    virtual int FitInterpolate(const kglVector4* points, int count, int type);
    // From the start parameter when given (accepted when maxDist is 0 or the answer is nearer
    // than maxDist), else over the whole curve.
    virtual int FindClosestPoint(const kglVector4& point, double* start, double maxDist, double tol,
                                 double* param, double* dist);
    // The centre's w is not used.
    virtual int SetCircle(kglVector4 centre, double radius);
    // Never closed, whatever the caller wanted.
    virtual int SetArcEx(double start, double end, double xRadius, double yRadius, uint32_t count);
    // Weights into [0.01, 10]; the stored homogeneous coordinates stay, so the points move.
    virtual int ClampWeights();
    // A line strip on the display object with a chord tolerance of relTol times the box diagonal.
    virtual int Draw(double relTol, double angleTol, int count);
    // This parameter curve drawn on the surface as a line strip on the display object, sampled
    // within relTol times the diagonal of the surface's control box.
    virtual int DrawOnSurface(kglNSurface* surface, double relTol, double angleDeg, double maxChord,
                              int count);
    virtual int IsValid();
    virtual int SetFromCurveDescEx(kglLKLD_NurbsCurveDesc* desc, kglFastMesh<kglVector4>* offsets);
    virtual int SetFromArraysEx(kglFastMesh<kglVector4>* points, kglFastMesh<double>* knots,
                                uint32_t order, int periodic, kglFastMesh<kglVector4>* offsets);
    // As Set, each of the first points moved by its offset (x, y, z) in Cartesian space.
    virtual int SetEx(const kglVector4* points, uint32_t count, const double* knots, uint32_t order,
                      int periodic, kglFastMesh<kglVector4>* offsets);
    // The box of the control points, which encloses the curve.
    virtual int GetBoundingBox(kglBBox* box);
    // Knots mapped onto [0, 1] and snapped to multiples of step, every knot removable within
    // tol removed, knots mapped back; 1 when the knot count changed.
    virtual int RemoveKnots(double tol, double step);
    // Local cubic through points at a byte stride, C1 with double inner knots; the method flag
    // estimates tangents from the curvature of neighbouring chords instead of parameters, the
    // closing flag closes the curve with equal end tangents.
    virtual int FitLocalCubic(const double* points, uint32_t stride, uint32_t count, int method, int closed);
    virtual int IsDegenerate(double tol);
    // One piece per knot span of non-zero length, owned by the list.
    virtual int SplitAtKnots(int unused, kglPtrMesh<kglNCurve*>* pieces);
    // Cubic through points at a byte stride with estimated end derivatives (from chords when
    // endFlag is set, else from the parameters).
    virtual int FitPoints(const double* points, uint32_t stride, uint32_t count, int type, int endFlag);
    // Joins the other curve to this one's end (an empty curve becomes a copy of it). The joined
    // curve is built aside: when the join or its storing fails this curve stays as it was.
    virtual int Append(kglNCurve* other);
    virtual int PointAtLength(double length, double* point, double tol);
    // Cubic spline through the points at the given parameters (one per point, taken to run from
    // 0 to 1) with end derivatives; a set flag estimates its derivative and writes it back (a
    // null derivative must be estimated). Another parameter count: 0, the curve kept.
    virtual int FitSplineParams(const kglVector4* points, uint32_t count, kglFastMesh<double>* params,
                                kglVector4* D0, kglVector4* Dn, int est0, int estN);
    // Cubic spline with end derivatives taken with respect to the parameter range [0, scale]
    // (scale 1 or not above 1e-7: [0, 1]); the curve comes out over that range, and the
    // derivatives, given or estimated, come back with respect to it.
    virtual int FitSpline(const kglVector4* points, uint32_t count, kglVector4* D0, kglVector4* Dn,
                          int est0, int estN, int type, double scale);

    // A copy of a bare numerics record.
    int SetFromNLibCurve(const gwNLib::curve& src);
    // The curve as an in-house record (an invalid curve resets it).
    int ToNURBS(kglNURBS* target);
    // Replaced by a non-rational cubic within relTol times the diagonal of its control box, over
    // the same domain; a curve without extent stays as it is, and so does one whose rebuild
    // fails (0).
    int RebuildToTolerance(double relTol);

    gwNLib::context ctx;

    // The standard knot clean-up that ends every edit; the surface operations that write a
    // curve end with it too.
    void CleanKnots();

private:
    using Validity = kglKeptValidity<7>;
    // Exchanges records and contexts; nothing is allocated.
    void Swap(kglNCurve& other);
    Validity::Shape Shape() const;
    // IsValid's answer, checked again only when the record changed since it was last given.
    int KeptValid();
    // Every operation that writes into the record calls this.
    void Edited() { validity.Forget(); }

    Validity validity;
};
