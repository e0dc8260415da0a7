// Everything of the geometry kit that runs on Open CASCADE, in one source so that its headers are
// compiled once: engine curves and surfaces built from the numerics records and read back into
// them, evaluation, trimming and approximation, faces and their trim loops, the linear solver.
#include <Adaptor3d_CurveOnSurface.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepClass_FaceClassifier.hxx>
#include <BRepLib.hxx>
#include <BRepTools.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Tool.hxx>
#include <Geom2dAPI_InterCurveCurve.hxx>
#include <Geom2dAdaptor_Curve.hxx>
#include <Geom2dConvert.hxx>
#include <Geom2dConvert_ApproxCurve.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <GeomConvert.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <GeomConvert_ApproxCurve.hxx>
#include <GeomLib.hxx>
#include <GeomProjLib.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <IntRes2d_IntersectionSegment.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>
#include <math_Gauss.hxx>
#include <math_Matrix.hxx>
#include <math_Vector.hxx>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "kits/gs/IwEngineSurface.h"
#include "kits/gs/IwMatrix.h"

using gwNLib::hpoint;

namespace {

// Distinct knots and their multiplicities from a full knot vector; knots closer than the
// engine can tell apart count as one.
void GroupKnots(const double* u, int32_t count, std::vector<double>& values, std::vector<int>& mults) {
    for (int32_t i = 0; i < count; i++) {
        // Tolerance grows with the knot's size and never falls below 1e-12, and each knot is
        // compared with the first value of the current run, so {0,0,0,0,0.5,1,1,1,1} gives values
        // {0,0.5,1} and mults {4,1,4}. values and mults are appended to, not cleared, so callers
        // pass empty vectors.
        double tol = 1e-12 * std::max(1.0, std::fabs(u[i]));
        if (!values.empty() && std::fabs(u[i] - values.back()) <= tol) {
            mults.back()++;
        } else {
            values.push_back(u[i]);
            mults.push_back(1);
        }
    }
}

void ToArrays(const std::vector<double>& values, const std::vector<int>& mults,
              TColStd_Array1OfReal& knots, TColStd_Array1OfInteger& m) {
    // Both arrays are resized to run from 1, as the engine's arrays are indexed, with false
    // discarding any old contents; entry i of the vectors lands at index i + 1.
    knots.Resize(1, int(values.size()), false);
    m.Resize(1, int(values.size()), false);
    for (size_t i = 0; i < values.size(); i++) {
        knots(int(i) + 1) = values[i];
        m(int(i) + 1) = mults[i];
    }
}

// Euclidean point and weight of a stored point; false for a weight the engine cannot take.
bool Dehomogenize(const hpoint& p, double& x, double& y, double& z, double& w) {
    // NL_W0 marks a pole without a weight: it counts as weight 1 and its coordinates are taken as
    // stored, unscaled. A stored weight of zero, a negative one or NaN fails the w > 0 test.
    w = p.w == gwNLib::NL_W0 ? 1.0 : p.w;
    if (!(w > 0)) return false;
    double s = p.w == gwNLib::NL_W0 ? 1.0 : 1.0 / w;
    x = p.x * s;
    y = p.y * s;
    // NL_Z0 marks a pole with no z, read as 0; any other z is scaled along with x and y.
    z = p.z == gwNLib::NL_Z0 ? 0.0 : p.z * s;
    return true;
}

hpoint Homogenize(double x, double y, double z, double w, bool rational) {
    // A rational pole is stored with its coordinates multiplied by the weight, followed by the
    // weight; a non-rational one keeps plain coordinates and the NL_W0 marker, so Dehomogenize
    // reads either form back. z is always written, never NL_Z0.
    return rational ? hpoint{w * x, w * y, w * z, w} : hpoint{x, y, z, gwNLib::NL_W0};
}

// Fills a record in the scratch context from poles, weights (empty: non-rational), flat knots.
template <class Pole>
IwStatus CurveRecord(gwNLib::context& scratch, const std::vector<Pole>& poles,
                     const std::vector<double>& weights, const std::vector<double>& flat,
                     int degree, gwNLib::curve& out) {
    // The allocators take the last index, one less than the count: 4 poles and 8 knots give
    // S_getpol(3) and S_getknt(7).
    out.pol = S_getpol(int32_t(poles.size()) - 1, &scratch);
    out.knt = S_getknt(int32_t(flat.size()) - 1, &scratch);
    out.p = int16_t(degree);
    if (!out.pol || !out.knt) return IW_ERR_BAD_DATA;
    for (size_t i = 0; i < poles.size(); i++) {
        double z = 0;
        // Only 3D poles have a Z; 2D poles get z = 0, so one template serves both kinds.
        if constexpr (std::is_same_v<Pole, gp_Pnt>) z = poles[i].Z();
        out.pol->Pw[i] = Homogenize(poles[i].X(), poles[i].Y(), z,
                                    weights.empty() ? 1.0 : weights[i], !weights.empty());
    }
    std::copy(flat.begin(), flat.end(), out.knt->U);
    return IW_SUCCESS;
}

template <class BSpline, class Pole>
IwStatus ReadCurve(const Handle(BSpline)& c, IwBSplineCurve& into) {
    std::vector<Pole> poles;
    std::vector<double> weights, flat;
    // Weights are collected only for a rational curve, so an empty weight list makes CurveRecord
    // store non-rational poles.
    for (int i = 1; i <= c->NbPoles(); i++) {
        poles.push_back(c->Pole(i));
        if (c->IsRational()) weights.push_back(c->Weight(i));
    }
    // KnotSequence yields the full knot vector with each knot repeated by its multiplicity,
    // NbPoles + Degree + 1 values, the same flat form the record holds.
    TColStd_Array1OfReal seq(1, c->NbPoles() + c->Degree() + 1);
    c->KnotSequence(seq);
    for (int i = seq.Lower(); i <= seq.Upper(); i++) flat.push_back(seq(i));
    // rec's pole and knot arrays are taken from scratch, which is closed by N_enurbs right after
    // SetRecord, on success and failure alike.
    gwNLib::context scratch;
    N_inurbs(&scratch);
    gwNLib::curve rec;
    IwStatus status = CurveRecord(scratch, poles, weights, flat, c->Degree(), rec);
    if (status == IW_SUCCESS) status = into.SetRecord(rec);
    N_enurbs(&scratch);
    return status;
}

// Parameter values closer than this are one knot.
constexpr double kKnotTolerance = 1e-7;

bool Inside(double v, const IwExtent1d& e) {
    // Closed interval: both ends count as inside, and a NaN value is never inside.
    return v >= e.min && v <= e.max;
}

}  // namespace

IwStatus NewCurveFrom(IwContext& ctx, const Handle(Geom_BSplineCurve)& c, IwBSplineCurve*& out) {
    // The unique_ptr frees the curve when reading fails, and out is written only on success, so on
    // error the caller's pointer is left as it was.
    auto curve = std::make_unique<IwBSplineCurve>(ctx, 3);
    IwStatus status = ReadCurve<Geom_BSplineCurve, gp_Pnt>(c, *curve);
    if (status == IW_SUCCESS) out = curve.release();
    return status;
}

// Same as above for parameter-plane curves, whose poles carry no z.
IwStatus NewCurveFrom(IwContext& ctx, const Handle(Geom2d_BSplineCurve)& c, IwBSplineCurve*& out) {
    auto curve = std::make_unique<IwBSplineCurve>(ctx, 2);
    IwStatus status = ReadCurve<Geom2d_BSplineCurve, gp_Pnt2d>(c, *curve);
    if (status == IW_SUCCESS) out = curve.release();
    return status;
}

// Copies an engine surface into a record allocated in scratch, the reverse of
// IwBSplineSurface::GetEngine; the caller owns scratch and must keep it open while out is used.
// Knot vectors get last index nu + UDegree: 4 poles of degree 3 give 8 knots, indices 0 to 7.
IwStatus SurfaceRecord(gwNLib::context& scratch, const Handle(Geom_BSplineSurface)& s,
                       gwNLib::surface& out) {
    int nu = s->NbUPoles(), nv = s->NbVPoles();
    out.net = S_getnet(nu - 1, nv - 1, &scratch);
    out.knu = S_getknt(nu + s->UDegree(), &scratch);
    out.knv = S_getknt(nv + s->VDegree(), &scratch);
    out.p = int16_t(s->UDegree());
    out.q = int16_t(s->VDegree());
    if (!out.net || !out.knu || !out.knv) return IW_ERR_BAD_DATA;
    // One rational flag covers the whole net: if either direction is rational, every pole is
    // stored weighted, even those of weight 1.
    bool rational = s->IsURational() || s->IsVRational();
    for (int i = 1; i <= nu; i++)
        for (int j = 1; j <= nv; j++) {
            const gp_Pnt& p = s->Pole(i, j);
            out.net->Pw[i - 1][j - 1] = Homogenize(p.X(), p.Y(), p.Z(), s->Weight(i, j), rational);
        }
    TColStd_Array1OfReal useq(1, nu + s->UDegree() + 1), vseq(1, nv + s->VDegree() + 1);
    s->UKnotSequence(useq);
    s->VKnotSequence(vseq);
    std::copy(useq.begin(), useq.end(), out.knu->U);
    std::copy(vseq.begin(), vseq.end(), out.knv->U);
    return IW_SUCCESS;
}

// ---------------------------------------------------------------------------------------------
// Curves

void IwBSplineCurve::Forget() {
    // Drops the cached engine curve; the next GetEngine rebuilds it from the record.
    delete engine;
    engine = nullptr;
}

IwBSplineCurve::Engine* IwBSplineCurve::GetEngine() const {
    // The engine curve is built once per record and cached; without a record there is nothing to
    // build and null is returned.
    if (engine || !record) return engine;
    IwStatus status = Guarded([&] {
        const gwNLib::polygon& pol = *record->pol;
        std::vector<double> values;
        std::vector<int> mults;
        // The record's knot vector is flat, m + 1 values with repeats, while the engine wants
        // distinct knots and their multiplicities.
        GroupKnots(record->knt->U, record->knt->m + 1, values, mults);
        TColStd_Array1OfReal knots;
        TColStd_Array1OfInteger m;
        ToArrays(values, mults, knots, m);
        TColStd_Array1OfReal weights(1, pol.n + 1);
        TColgp_Array1OfPnt p3(1, pol.n + 1);
        TColgp_Array1OfPnt2d p2(1, pol.n + 1);
        // Both planar and space pole arrays are filled; only the one matching dimension is used,
        // the planar one dropping each pole's z.
        bool rational = IsRational();
        for (int32_t i = 0; i <= pol.n; i++) {
            double x, y, z, w;
            // A weight the engine cannot take ends the build with engine still null, so each later
            // call retries and fails the same way.
            if (!Dehomogenize(pol.Pw[i], x, y, z, w)) return IW_ERR_BAD_DATA;
            weights(i + 1) = w;
            p3(i + 1) = gp_Pnt(x, y, z);
            p2(i + 1) = gp_Pnt2d(x, y);
        }
        auto made = std::make_unique<Engine>();
        if (dimension == 2)
            made->c2 = rational ? new Geom2d_BSplineCurve(p2, weights, knots, m, record->p)
                                : new Geom2d_BSplineCurve(p2, knots, m, record->p);
        else
            made->c3 = rational ? new Geom_BSplineCurve(p3, weights, knots, m, record->p)
                                : new Geom_BSplineCurve(p3, knots, m, record->p);
        // engine is assigned only after the whole build has gone through, so it is never left
        // half-made.
        engine = made.release();
        return IW_SUCCESS;
    });
    // Failures are reported here and reach callers only as a null engine, which the callers in
    // this file turn into an error status.
    if (status != IW_SUCCESS) iwos_ErrorMessage(status, nullptr, 0, nullptr);
    return engine;
}

IwStatus IwBSplineCurve::EvaluatePoint(double t, IwPoint3d& point) const {
    Engine* e = GetEngine();
    // NaN or infinite parameters are refused before the engine sees them; a finite t outside the
    // curve's range is passed on as is.
    if (!e || !std::isfinite(t)) return IW_ERR_BAD_DATA;
    return Guarded([&] {
        if (e->c3) {
            gp_Pnt p;
            e->c3->D0(t, p);
            point = {p.X(), p.Y(), p.Z()};
        } else {
            gp_Pnt2d p;
            e->c2->D0(t, p);
            // A planar curve reports its point in the z = 0 plane.
            point = {p.X(), p.Y(), 0};
        }
        return IW_SUCCESS;
    });
}

IwStatus IwBSplineCurve::Evaluate(double t, ULONG n, IwTA<IwVector3d>& derivs) const {
    Engine* e = GetEngine();
    // Only point, first and second derivative are offered: derivs receives n + 1 vectors in that
    // order, so n = 1 gives point then tangent.
    if (!e || n > 2 || !std::isfinite(t)) return IW_ERR_BAD_DATA;
    return Guarded([&] {
        derivs.RemoveAll();
        if (e->c3) {
            gp_Pnt p;
            gp_Vec d1, d2;
            // D2 is taken for every n; vectors beyond n are simply not added.
            e->c3->D2(t, p, d1, d2);
            derivs.Add({p.X(), p.Y(), p.Z()});
            if (n >= 1) derivs.Add({d1.X(), d1.Y(), d1.Z()});
            if (n >= 2) derivs.Add({d2.X(), d2.Y(), d2.Z()});
        } else {
            gp_Pnt2d p;
            gp_Vec2d d1, d2;
            e->c2->D2(t, p, d1, d2);
            derivs.Add({p.X(), p.Y(), 0});
            if (n >= 1) derivs.Add({d1.X(), d1.Y(), 0});
            if (n >= 2) derivs.Add({d2.X(), d2.Y(), 0});
        }
        return IW_SUCCESS;
    });
}

IwStatus IwBSplineCurve::EvaluateGeometric(double t, ULONG n, bool fromLeft, IwTA<IwVector3d>& derivs) const {
    Engine* e = GetEngine();
    // Planar curves have no one-sided evaluation here and get the ordinary derivatives of
    // Evaluate, which also reports a missing engine.
    if (!e || !e->c3) return Evaluate(t, n, derivs);
    if (n > 2 || !std::isfinite(t)) return IW_ERR_BAD_DATA;
    return Guarded([&] {
        int before = 0, after = 0;
        // LocateU gives the knot indices around t; equal indices mean t lies on knot before within
        // kKnotTolerance.
        e->c3->LocateU(t, kKnotTolerance, before, after);
        // Off a knot, or at an end of the curve, there is one piece to take.
        if (before != after || before <= e->c3->FirstUKnotIndex() || before >= e->c3->LastUKnotIndex())
            return Evaluate(t, n, derivs);
        gp_Pnt p;
        gp_Vec d1, d2;
        // At an interior knot the derivatives come from one span only: fromLeft uses the span
        // ending at the knot, otherwise the span starting there. With t on knot index 3, fromLeft
        // evaluates on span 2..3, else on 3..4, so at a kink the incoming or the outgoing tangent
        // is returned.
        e->c3->LocalD2(t, fromLeft ? before - 1 : before, fromLeft ? before : before + 1, p, d1, d2);
        derivs.RemoveAll();
        derivs.Add({p.X(), p.Y(), p.Z()});
        if (n >= 1) derivs.Add({d1.X(), d1.Y(), d1.Z()});
        if (n >= 2) derivs.Add({d2.X(), d2.Y(), d2.Z()});
        return IW_SUCCESS;
    });
}

IwStatus IwBSplineCurve::ReverseParameterization() {
    Engine* e = GetEngine();
    if (!e) return IW_ERR_BAD_DATA;
    return Guarded([&] {
        // Reversed returns a new curve, so the engine's own curve is untouched while ReadCurve
        // writes the reversed one into this object's record.
        if (e->c3) return ReadCurve<Geom_BSplineCurve, gp_Pnt>(Handle(Geom_BSplineCurve)::DownCast(e->c3->Reversed()), *this);
        return ReadCurve<Geom2d_BSplineCurve, gp_Pnt2d>(Handle(Geom2d_BSplineCurve)::DownCast(e->c2->Reversed()), *this);
    });
}

IwStatus IwBSplineCurve::Trim(const IwExtent1d& interval) {
    Engine* e = GetEngine();
    if (!e) return IW_ERR_BAD_DATA;
    // The request is ordered and clamped to the curve's own range: with natural [0,1], interval
    // [1.5,0.2] becomes a = 0.2, b = 1. A request lying wholly outside, such as [2,3] giving a = b
    // = 1, or one of zero length is refused.
    IwExtent1d natural = GetNaturalInterval();
    double a = std::clamp(std::min(interval.min, interval.max), natural.min, natural.max);
    double b = std::clamp(std::max(interval.min, interval.max), natural.min, natural.max);
    if (!(b > a)) return IW_ERR_OUT_OF_RANGE;
    return Guarded([&] {
        if (e->c3) {
            // Segment works on a copy, so the cached engine curve is not changed by the cut
            // itself.
            Handle(Geom_BSplineCurve) c = Handle(Geom_BSplineCurve)::DownCast(e->c3->Copy());
            c->Segment(a, b);
            return ReadCurve<Geom_BSplineCurve, gp_Pnt>(c, *this);
        }
        Handle(Geom2d_BSplineCurve) c = Handle(Geom2d_BSplineCurve)::DownCast(e->c2->Copy());
        c->Segment(a, b);
        return ReadCurve<Geom2d_BSplineCurve, gp_Pnt2d>(c, *this);
    });
}

IwStatus IwBSplineCurve::ApproximateRationalCurve(IwContext& ctx, double tol, IwBSplineCurve*& out) const {
    Engine* e = GetEngine();
    // tol must be positive; NaN fails this test too.
    if (!e || !(tol > 0)) return IW_ERR_BAD_DATA;
    return Guarded([&] {
        // Up to 200 spans of degree at most 9, with C2 continuity between them.
        constexpr int kMaxSegments = 200, kMaxDegree = 9;
        if (e->c3) {
            GeomConvert_ApproxCurve approx(e->c3, tol, GeomAbs_C2, kMaxSegments, kMaxDegree);
            // A result is accepted only if its reported error is within tol; otherwise the call
            // returns IW_ERR_KERNEL and out is left as it was.
            if (!approx.HasResult() || approx.MaxError() > tol) return IW_ERR_KERNEL;
            return NewCurveFrom(ctx, approx.Curve(), out);
        }
        Geom2dConvert_ApproxCurve approx(e->c2, tol, GeomAbs_C2, kMaxSegments, kMaxDegree);
        if (!approx.HasResult() || approx.MaxError() > tol) return IW_ERR_KERNEL;
        return NewCurveFrom(ctx, approx.Curve(), out);
    });
}

// ---------------------------------------------------------------------------------------------
// Surfaces

IwBSplineSurface::IwBSplineSurface() {
    // Each surface keeps its own numerics context, opened here and closed in the destructor;
    // records built by SetRecord live in it.
    N_inurbs(&ctx);
}

// The borrowed record is used in place, not copied, and only if N_igsssk accepts it; otherwise
// this constructor does not set record.
IwBSplineSurface::IwBSplineSurface(IwContext& made, gwNLib::surface* borrowed) {
    N_inurbs(&ctx);
    MadeIn(made);
    if (N_igsssk(borrowed) == gwNLib::NL_OK) record = borrowed;
}

// The record is copied into this surface's own context; the other surface's engine is not taken,
// and GetEngine builds this one's from the copied record.
IwBSplineSurface::IwBSplineSurface(const IwBSplineSurface& other) : IwSurface() {
    N_inurbs(&ctx);
    if (other.record) SetRecord(*other.record);
}

IwBSplineSurface::~IwBSplineSurface() {
    // The engine is dropped before the context holding the record is closed.
    Forget();
    N_enurbs(&ctx);
}

void IwBSplineSurface::Forget() {
    // Drops the cached engine surface; GetEngine rebuilds it from the record.
    delete engine;
    engine = nullptr;
}

IwStatus IwBSplineSurface::SetRecord(const gwNLib::surface& src) {
    // Knot vector lengths must match poles and degree: n + p + 1 == m with n and m last indices,
    // so 4 u-poles (n = 3) of degree 3 need knu->m = 7, eight knots.
    if (!src.net || !src.knu || !src.knv || src.p < 1 || src.q < 1 ||
        src.net->n + src.p + 1 != src.knu->m || src.net->m + src.q + 1 != src.knv->m)
        return IW_ERR_BAD_DATA;
    gwNLib::context fresh;
    N_inurbs(&fresh);
    // The copy is made in a fresh context before the old one is closed, so src may point into this
    // surface's current context.
    gwNLib::ctrlnet* net = S_getnet(src.net->n, src.net->m, &fresh);
    gwNLib::knotvector* knu = S_getknt(src.knu->m, &fresh);
    gwNLib::knotvector* knv = S_getknt(src.knv->m, &fresh);
    if (!net || !knu || !knv) {
        N_enurbs(&fresh);
        return IW_ERR_BAD_DATA;
    }
    for (int32_t i = 0; i <= net->n; i++) std::copy_n(src.net->Pw[i], net->m + 1, net->Pw[i]);
    std::copy_n(src.knu->U, knu->m + 1, knu->U);
    std::copy_n(src.knv->U, knv->m + 1, knv->U);
    // Only after every copy succeeds are the old engine and context let go; a failed allocation
    // closes the fresh context and leaves the surface unchanged.
    Forget();
    N_enurbs(&ctx);
    ctx = fresh;
    // held owns the new arrays and record points at it, replacing any borrowed record.
    held = {net, src.p, src.q, knu, knv};
    record = &held;
    return IW_SUCCESS;
}

IwBSplineSurface::Engine* IwBSplineSurface::GetEngine() const {
    // Built once per record and cached; Forget, which SetRecord calls, forces a rebuild.
    if (engine || !record) return engine;
    IwStatus status = Guarded([&] {
        const gwNLib::ctrlnet& net = *record->net;
        TColgp_Array2OfPnt poles(1, net.n + 1, 1, net.m + 1);
        TColStd_Array2OfReal weights(1, net.n + 1, 1, net.m + 1);
        bool rational = false;
        for (int32_t i = 0; i <= net.n; i++)
            for (int32_t j = 0; j <= net.m; j++) {
                double x, y, z, w;
                if (!Dehomogenize(net.Pw[i][j], x, y, z, w)) return IW_ERR_BAD_DATA;
                poles(i + 1, j + 1) = gp_Pnt(x, y, z);
                weights(i + 1, j + 1) = w;
                // The surface counts as rational when any pole carries a stored weight rather than
                // NL_W0; unweighted poles then join with weight 1.
                rational |= net.Pw[i][j].w != gwNLib::NL_W0;
            }
        std::vector<double> uv, vv;
        std::vector<int> um, vm;
        // Each direction's flat knot vector is grouped into the distinct knots and multiplicities
        // the engine wants.
        GroupKnots(record->knu->U, record->knu->m + 1, uv, um);
        GroupKnots(record->knv->U, record->knv->m + 1, vv, vm);
        TColStd_Array1OfReal uk, vk;
        TColStd_Array1OfInteger umults, vmults;
        ToArrays(uv, um, uk, umults);
        ToArrays(vv, vm, vk, vmults);
        auto made = std::make_unique<Engine>();
        made->s = rational
            ? new Geom_BSplineSurface(poles, weights, uk, vk, umults, vmults, record->p, record->q)
            : new Geom_BSplineSurface(poles, uk, vk, umults, vmults, record->p, record->q);
        engine = made.release();
        return IW_SUCCESS;
    });
    // Failures are reported here and reach callers only as a null engine.
    if (status != IW_SUCCESS) iwos_ErrorMessage(status, nullptr, 0, nullptr);
    return engine;
}

IwStatus IwBSplineSurface::CreateCanonical(IwContext& ctx, ULONG uDegree, ULONG vDegree,
                                           const IwTA<IwPoint3d>& poles, int form,
                                           const IwTA<ULONG>& uMults, const IwTA<ULONG>& vMults,
                                           const IwTA<double>& uKnots, const IwTA<double>& vKnots,
                                           int knotType, const IwTA<double>* weights,
                                           const IwExtent2d& domain, IwBSplineSurface*& out) {
    // out is cleared first so every error return leaves it null.
    out = nullptr;
    // Degrees are limited to 1 through 25, and each distinct knot needs its own multiplicity.
    if (uDegree < 1 || vDegree < 1 || uDegree > 25 || vDegree > 25 ||
        uMults.GetSize() != uKnots.GetSize() || vMults.GetSize() != vKnots.GetSize())
        return IW_ERR_BAD_DATA;
    // Full knot vectors from the distinct values.
    auto flatten = [](const IwTA<ULONG>& mults, const IwTA<double>& knots, std::vector<double>& flat) {
        for (ULONG i = 0; i < knots.GetSize(); i++) {
            // Knots must be finite and strictly increasing, each multiplicity at least 1, and the
            // full vector at most 2^24 values. Knots {0, 1} with multiplicities {4, 4} give
            // {0,0,0,0,1,1,1,1}.
            if (!std::isfinite(knots[i]) || (i && !(knots[i] > knots[i - 1])) || mults[i] < 1 ||
                flat.size() + mults[i] > (1u << 24))
                return false;
            flat.insert(flat.end(), mults[i], knots[i]);
        }
        return true;
    };
    std::vector<double> uflat, vflat;
    if (!flatten(uMults, uKnots, uflat) || !flatten(vMults, vKnots, vflat)) return IW_ERR_BAD_DATA;
    // Each direction needs at least 2(degree + 1) flat knots; the pole count per direction is flat
    // size minus degree minus 1, so the example above with degree 3 gives 4 poles.
    if (uflat.size() < 2 * (uDegree + 1) || vflat.size() < 2 * (vDegree + 1)) return IW_ERR_BAD_DATA;
    size_t nu = uflat.size() - uDegree - 1, nv = vflat.size() - vDegree - 1;
    // Poles run with v fastest: pole (i, j) is entry i * nv + j, and there must be exactly nu * nv
    // of them.
    if (poles.GetSize() != nu * nv) return IW_ERR_BAD_DATA;
    // Weights are optional: a null or empty array means every weight is 1.
    bool hasWeights = weights && weights->GetSize();
    if (hasWeights && weights->GetSize() != poles.GetSize()) return IW_ERR_BAD_DATA;
    bool rational = false;
    // Weights must not be negative or NaN, and the surface is stored as rational only when some
    // weight differs from 1, so all-ones weights give a non-rational record.
    for (ULONG i = 0; hasWeights && i < weights->GetSize(); i++) {
        if (!((*weights)[i] >= 0)) return IW_ERR_BAD_DATA;
        rational |= (*weights)[i] != 1.0;
    }
    for (ULONG i = 0; i < poles.GetSize(); i++)
        if (!std::isfinite(poles[i].x) || !std::isfinite(poles[i].y) || !std::isfinite(poles[i].z))
            return IW_ERR_BAD_DATA;

    gwNLib::context scratch;
    N_inurbs(&scratch);
    // The record's arrays come from scratch, which is closed just below; SetRecord copies them
    // into the new surface's own context first.
    gwNLib::surface rec{S_getnet(int32_t(nu) - 1, int32_t(nv) - 1, &scratch), int16_t(uDegree),
                        int16_t(vDegree), S_getknt(int32_t(uflat.size()) - 1, &scratch),
                        S_getknt(int32_t(vflat.size()) - 1, &scratch)};
    auto surface = std::unique_ptr<IwBSplineSurface>(new IwBSplineSurface());
    surface->MadeIn(ctx);
    // Starts as failure so a failed allocation in scratch is reported as IW_ERR_BAD_DATA.
    IwStatus status = IW_ERR_BAD_DATA;
    if (rec.net && rec.knu && rec.knv) {
        for (size_t i = 0; i < nu; i++)
            for (size_t j = 0; j < nv; j++) {
                const IwPoint3d& p = poles[ULONG(i * nv + j)];
                double w = hasWeights ? (*weights)[ULONG(i * nv + j)] : 1.0;
                rec.net->Pw[i][j] = Homogenize(p.x, p.y, p.z, w, rational);
            }
        std::copy(uflat.begin(), uflat.end(), rec.knu->U);
        std::copy(vflat.begin(), vflat.end(), rec.knv->U);
        status = surface->SetRecord(rec);
    }
    N_enurbs(&scratch);
    if (status != IW_SUCCESS) return status;

    // A domain inside the natural one cuts the surface down to it.
    if (!domain.IsEmpty()) {
        // An empty domain keeps the natural one; a failed trim drops the new surface through its
        // unique_ptr and out stays null.
        status = surface->TrimWithDomain(domain);
        if (status != IW_SUCCESS) return status;
    }
    out = surface.release();
    return IW_SUCCESS;
}

IwStatus IwBSplineSurface::TrimWithDomain(const IwExtent2d& domain) {
    Engine* e = GetEngine();
    if (!e) return IW_ERR_BAD_DATA;
    IwExtent2d natural = GetNaturalUVDomain();
    // Ends within the knot tolerance of the natural ones are those ends.
    auto inside = [](double x, double lo, double hi) {
        // Ends are clamped into the natural range and snapped to it when within kKnotTolerance:
        // with natural u range [0, 1], 5e-8 becomes 0 and -0.3 is clamped to 0.
        x = std::clamp(x, lo, hi);
        return x - lo < kKnotTolerance ? lo : hi - x < kKnotTolerance ? hi : x;
    };
    double u0 = inside(domain.min.x, natural.min.x, natural.max.x);
    double u1 = inside(domain.max.x, natural.min.x, natural.max.x);
    double v0 = inside(domain.min.y, natural.min.y, natural.max.y);
    double v1 = inside(domain.max.y, natural.min.y, natural.max.y);
    // A domain with no width in either direction after clamping is refused.
    if (!(u1 > u0) || !(v1 > v0)) return IW_ERR_OUT_OF_RANGE;
    // A domain equal to the natural one needs no cut and leaves record and engine as they are.
    if (u0 == natural.min.x && u1 == natural.max.x && v0 == natural.min.y && v1 == natural.max.y)
        return IW_SUCCESS;
    return Guarded([&] {
        // The cut is made on a copy and read back through a scratch record; SetRecord copies it
        // into this surface's context and drops the engine, so the scratch context can be closed
        // after.
        Handle(Geom_BSplineSurface) s = Handle(Geom_BSplineSurface)::DownCast(e->s->Copy());
        s->Segment(u0, u1, v0, v1);
        gwNLib::context cut;
        N_inurbs(&cut);
        gwNLib::surface r;
        IwStatus st = SurfaceRecord(cut, s, r);
        if (st == IW_SUCCESS) st = SetRecord(r);
        N_enurbs(&cut);
        return st;
    });
}

IwStatus IwBSplineSurface::GetCanonical(ULONG& uDegree, ULONG& vDegree, IwTA<IwPoint3d>& poles,
                                        int& form, IwTA<ULONG>& uMults, IwTA<ULONG>& vMults,
                                        IwTA<double>& uKnots, IwTA<double>& vKnots, int& knotType,
                                        IwTA<double>& weights) const {
    // Without a record there is nothing to report and every output is left untouched.
    if (!record) return IW_ERR_BAD_DATA;
    uDegree = ULONG(record->p);
    vDegree = ULONG(record->q);
    // form and knotType are always reported as 0.
    form = 0;
    knotType = 0;
    poles.RemoveAll();
    weights.RemoveAll();
    const gwNLib::ctrlnet& net = *record->net;
    bool rational = false;
    for (int32_t i = 0; i <= net.n; i++)
        for (int32_t j = 0; j <= net.m; j++) rational |= net.Pw[i][j].w != gwNLib::NL_W0;
    for (int32_t i = 0; i <= net.n; i++)
        for (int32_t j = 0; j <= net.m; j++) {
            const hpoint& p = net.Pw[i][j];
            bool weighted = p.w != gwNLib::NL_W0;
            // Weighted coordinates are divided by the weight; a weight of exactly 0 is left
            // undivided.
            double s = weighted && p.w != 0 ? 1.0 / p.w : 1.0;
            poles.Add({p.x * s, p.y * s, p.z == gwNLib::NL_Z0 ? 0.0 : p.z * s});
            if (rational) weights.Add(weighted ? p.w : 1.0);
        }
    auto group = [](const gwNLib::knotvector& k, IwTA<ULONG>& mults, IwTA<double>& knots) {
        mults.RemoveAll();
        knots.RemoveAll();
        for (int32_t i = 0; i <= k.m; i++) {
            // Unlike GroupKnots, runs here join only exactly equal knots, so the reported
            // multiplicities follow the stored values bit for bit. The test on i keeps the first
            // knot from touching mults while it is empty.
            if (i && k.U[i] == k.U[i - 1]) {
                mults[mults.GetSize() - 1]++;
            } else {
                knots.Add(k.U[i]);
                mults.Add(1);
            }
        }
    };
    group(*record->knu, uMults, uKnots);
    group(*record->knv, vMults, vKnots);
    return IW_SUCCESS;
}

IwExtent2d IwBSplineSurface::GetNaturalUVDomain() const {
    // Without a record the result is a default-built extent.
    if (!record) return {};
    // The valid range of each direction runs from knot p to knot n + 1: clamped knots
    // {0,0,0,0,1,1,1,1} with p = 3 and n = 3 give U[3] = 0 to U[4] = 1.
    return {record->knu->U[record->p], record->knv->U[record->q],
            record->knu->U[record->net->n + 1], record->knv->U[record->net->m + 1]};
}

IwStatus IwBSplineSurface::EvaluatePoint(const IwPoint2d& uv, IwPoint3d& point) const {
    Engine* e = GetEngine();
    // Only non-finite parameters are refused; finite ones outside the domain go to the engine as
    // is.
    if (!e || !std::isfinite(uv.x) || !std::isfinite(uv.y)) return IW_ERR_BAD_DATA;
    return Guarded([&] {
        gp_Pnt p;
        e->s->D0(uv.x, uv.y, p);
        point = {p.X(), p.Y(), p.Z()};
        return IW_SUCCESS;
    });
}

IwStatus IwBSplineSurface::CreateIsoParametricCurve(IwContext& ctx, int type, double value,
                                                    double tol, IwCurve*& out,
                                                    const IwExtent1d* interval) const {
    // out is cleared first, and a failed read below leaves it null because NewCurveFrom writes
    // only on success.
    out = nullptr;
    Engine* e = GetEngine();
    if (!e) return IW_ERR_BAD_DATA;
    IwExtent2d natural = GetNaturalUVDomain();
    // type 0 fixes u, checks value against the u range and takes a UIso; any other type fixes v.
    // The range is closed, so boundary isos are allowed.
    if (!Inside(value, type == 0 ? natural.GetUInterval() : natural.GetVInterval()))
        return IW_ERR_OUT_OF_RANGE;
    return Guarded([&] {
        Handle(Geom_BSplineCurve) iso = Handle(Geom_BSplineCurve)::DownCast(
            type == 0 ? e->s->UIso(value) : e->s->VIso(value));
        if (iso.IsNull()) return IW_ERR_KERNEL;
        // The optional interval cuts the iso curve to that parameter range before it is copied
        // out.
        if (interval) iso->Segment(interval->min, interval->max);
        IwBSplineCurve* curve = nullptr;
        IwStatus status = NewCurveFrom(ctx, iso, curve);
        out = curve;
        return status;
    });
}

IwStatus IwSurface::LiftCurve(IwContext& ctx, const IwExtent2d& domain, const IwCurve& uvCurve,
                              const IwExtent1d& interval, double tol, double* achieved,
                              IwBSplineCurve*& out) const {
    // Works only for a B-spline surface and a planar B-spline curve; any other kind gets
    // IW_ERR_NOT_SUPPORTED, a space B-spline curve IW_ERR_BAD_DATA.
    out = nullptr;
    if (!IsKindOf(IwBSplineSurface_TYPE) || !uvCurve.IsKindOf(IwBSplineCurve_TYPE))
        return IW_ERR_NOT_SUPPORTED;
    const auto& curve = static_cast<const IwBSplineCurve&>(uvCurve);
    IwBSplineSurface::Engine* se = static_cast<const IwBSplineSurface*>(this)->GetEngine();
    IwBSplineCurve::Engine* ce = curve.GetDimension() == 2 ? curve.GetEngine() : nullptr;
    if (!se || !ce || ce->c2.IsNull()) return IW_ERR_BAD_DATA;
    if (domain.IsEmpty() || !(interval.max > interval.min) || !(tol > 0)) return IW_ERR_OUT_OF_RANGE;
    return Guarded([&] {
        // The surface is restricted to domain and the uv curve to interval, then composed, so the
        // lifted curve follows surface(uv(t)) for t in interval.
        Handle(Adaptor3d_Surface) surface = new GeomAdaptor_Surface(
            se->s, domain.min.x, domain.max.x, domain.min.y, domain.max.y);
        Handle(Adaptor2d_Curve2d) uv = new Geom2dAdaptor_Curve(ce->c2, interval.min, interval.max);
        Adaptor3d_CurveOnSurface composed(uv, surface);
        Handle(Geom_Curve) lifted;
        double deviation = 0, average = 0;
        // BuildCurve3d fits a space curve to the composition within tol and reports its largest
        // and mean deviations.
        GeomLib::BuildCurve3d(tol, composed, interval.min, interval.max, lifted, deviation, average);
        if (lifted.IsNull()) return IW_ERR_KERNEL;
        Handle(Geom_BSplineCurve) bs = Handle(Geom_BSplineCurve)::DownCast(lifted);
        // The fit may come back as another curve type, which is converted so it can go through
        // NewCurveFrom.
        if (bs.IsNull()) bs = GeomConvert::CurveToBSplineCurve(lifted);
        IwBSplineCurve* made = nullptr;
        IwStatus status = NewCurveFrom(ctx, bs, made);
        if (status != IW_SUCCESS) return status;
        out = made;
        // achieved is optional and receives the largest deviation of the fit.
        if (achieved) *achieved = deviation;
        return IW_SUCCESS;
    });
}

// ---------------------------------------------------------------------------------------------
// Faces

namespace {

// Twice the signed area of a closed loop of parameter-plane curves, from samples along them.
double LoopArea(const std::vector<Handle(Geom2d_BSplineCurve)>& loop) {
    // Each curve adds 32 evenly spaced samples from its start, leaving out its end, which is the
    // next curve's start in a closed loop; the shoelace sum then closes back to the first sample.
    std::vector<gp_Pnt2d> pts;
    for (const auto& c : loop)
        for (int k = 0; k < 32; k++)
            pts.push_back(c->Value(c->FirstParameter() + k / 32.0 * (c->LastParameter() - c->FirstParameter())));
    double area = 0;
    for (size_t i = 0; i < pts.size(); i++) {
        const gp_Pnt2d& a = pts[i];
        const gp_Pnt2d& b = pts[(i + 1) % pts.size()];
        // Positive when the loop turns counter-clockwise: the unit square walked (0,0), (1,0),
        // (1,1), (0,1) gives 0 + 1 + 1 + 0 = 2.
        area += a.X() * b.Y() - b.X() * a.Y();
    }
    return area;
}

}  // namespace

IwFace::~IwFace() {
    // The face owns both its engine face and its surface and deletes them together.
    delete engine;
    delete surface;
}

IwSurface* IwFace::GetSurface() const {
    return surface;
}

IwStatus IwFace::CreateFromSurface(IwContext& ctx, IwBSplineSurface* surface,
                                   const IwTA<IwCurve*>& loopCurves, const IwTA<ULONG>& loopSizes,
                                   IwFace*& out) {
    out = nullptr;
    // The face takes the surface before any check, so on an error return the face's destructor
    // deletes the surface too and the caller must not use it afterwards.
    std::unique_ptr<IwFace> face(new IwFace());
    face->MadeIn(ctx);
    face->surface = surface;
    IwBSplineSurface::Engine* se = surface ? surface->GetEngine() : nullptr;
    if (!se) return IW_ERR_BAD_DATA;
    ULONG total = 0;
    // Loop sizes must add up to the number of curves; curves are consumed in order, loop by loop.
    for (ULONG k = 0; k < loopSizes.GetSize(); k++) total += loopSizes[k];
    if (total != loopCurves.GetSize()) return IW_ERR_BAD_DATA;

    IwStatus status = Guarded([&] {
        face->engine = new Engine;
        // With no loops the face covers the whole surface.
        if (loopSizes.GetSize() == 0) {
            BRepBuilderAPI_MakeFace natural(se->s, Precision::Confusion());
            if (!natural.IsDone()) return IW_ERR_KERNEL;
            face->engine->face = natural.Face();
            return IW_SUCCESS;
        }
        std::unique_ptr<BRepBuilderAPI_MakeFace> maker;
        ULONG next = 0;
        for (ULONG k = 0; k < loopSizes.GetSize(); k++) {
            std::vector<Handle(Geom2d_BSplineCurve)> loop;
            for (ULONG i = 0; i < loopSizes[k]; i++, next++) {
                auto* c = dynamic_cast<IwBSplineCurve*>(loopCurves[next]);
                IwBSplineCurve::Engine* ce = c ? c->GetEngine() : nullptr;
                // Every trim curve must be a planar B-spline curve in the surface's parameter
                // plane; anything else is refused.
                if (!ce || ce->c2.IsNull()) return IW_ERR_NOT_SUPPORTED;
                loop.push_back(ce->c2);
            }
            BRepBuilderAPI_MakeWire wire;
            for (const auto& c : loop) {
                // Each edge is made from its parameter curve on the surface, and the wire builder
                // needs consecutive edges to connect in the given order.
                BRepBuilderAPI_MakeEdge edge(c, se->s);
                if (!edge.IsDone()) return IW_ERR_KERNEL;
                wire.Add(edge.Edge());
                if (!wire.IsDone()) return IW_ERR_KERNEL;
            }
            TopoDS_Wire w = wire.Wire();
            // The outer loop runs counter-clockwise in the parameter plane, holes clockwise.
            bool counterClockwise = LoopArea(loop) > 0;
            // The first loop is the outer boundary and is made counter-clockwise; later loops are
            // holes and made clockwise, whatever direction the caller gave.
            if (counterClockwise != (k == 0)) w.Reverse();
            if (k == 0) {
                // The face is started from the outer wire; the holes of later loops are added to
                // this same maker.
                maker = std::make_unique<BRepBuilderAPI_MakeFace>(se->s, w, Standard_True);
                if (!maker->IsDone()) return IW_ERR_KERNEL;
            } else {
                maker->Add(w);
            }
        }
        TopoDS_Face f = maker->Face();
        // The edges carry only parameter curves so far; their space curves are built here with
        // tolerance 1e-7, C1 continuity, degree up to 14 and up to 100 segments.
        BRepLib::BuildCurves3d(f, 1e-7, GeomAbs_C1, 14, 100);
        face->engine->face = f;
        return IW_SUCCESS;
    });
    if (status != IW_SUCCESS) return status;
    out = face.release();
    return IW_SUCCESS;
}

IwStatus IwFace::CalculateUVDomainFromTrimCurves(IwExtent2d& domain) const {
    if (!engine) return IW_ERR_BAD_DATA;
    return Guarded([&] {
        double u0, u1, v0, v1;
        // The trim bounds are merged into domain rather than replacing it, so what the caller
        // passes in counts: a u range of [0, 2] with trim bounds [0.5, 1] stays [0, 2].
        BRepTools::UVBounds(engine->face, u0, u1, v0, v1);
        domain.min = {std::min(domain.min.x, u0), std::min(domain.min.y, v0)};
        domain.max = {std::max(domain.max.x, u1), std::max(domain.max.y, v1)};
        return IW_SUCCESS;
    });
}

IwStatus IwFace::CreateOrientedTrimBoundary(IwContext& ctx, int parameterSpace, int perEdge,
                                            IwTA<ULONG>& loopSizes, IwTA<IwCurve*>& curves) const {
    if (!engine) return IW_ERR_BAD_DATA;
    std::vector<IwCurve*> made;
    std::vector<ULONG> sizes;
    IwStatus status = Guarded([&] {
        const TopoDS_Face& face = engine->face;
        // The outer wire comes first, then the other wires in explorer order, so loop 0 of the
        // result is the outer boundary as CreateFromSurface expects.
        std::vector<TopoDS_Wire> wires{BRepTools::OuterWire(face)};
        for (TopExp_Explorer ex(face, TopAbs_WIRE); ex.More(); ex.Next())
            if (!ex.Current().IsSame(wires[0])) wires.push_back(TopoDS::Wire(ex.Current()));
        for (const TopoDS_Wire& wire : wires) {
            ULONG count = 0;
            // The wire explorer walks the edges in connection order along the wire on this face.
            for (BRepTools_WireExplorer ex(wire, face); ex.More(); ex.Next(), count++) {
                const TopoDS_Edge& edge = ex.Current();
                // A reversed edge runs against its curve, so the copied curve is reversed to
                // follow the loop.
                bool reversed = edge.Orientation() == TopAbs_REVERSED;
                double f, l;
                IwBSplineCurve* curve = nullptr;
                IwStatus st;
                // A non-zero parameterSpace gives the parameter-plane curves, otherwise the space
                // curves; either is cut to the edge's range and converted to a B-spline.
                if (parameterSpace) {
                    Handle(Geom2d_Curve) pc = BRep_Tool::CurveOnSurface(edge, face, f, l);
                    if (pc.IsNull()) return IW_ERR_KERNEL;
                    Handle(Geom2d_BSplineCurve) bs =
                        Geom2dConvert::CurveToBSplineCurve(new Geom2d_TrimmedCurve(pc, f, l));
                    if (reversed) bs->Reverse();
                    st = NewCurveFrom(ctx, bs, curve);
                } else {
                    Handle(Geom_Curve) c = BRep_Tool::Curve(edge, f, l);
                    if (c.IsNull()) return IW_ERR_KERNEL;
                    Handle(Geom_BSplineCurve) bs =
                        GeomConvert::CurveToBSplineCurve(new Geom_TrimmedCurve(c, f, l));
                    if (reversed) bs->Reverse();
                    st = NewCurveFrom(ctx, bs, curve);
                }
                if (st != IW_SUCCESS) return st;
                made.push_back(curve);
            }
            sizes.push_back(count);
        }
        return IW_SUCCESS;
    });
    // On error every curve made so far is deleted and the caller's arrays are untouched; on
    // success curves and sizes are appended, not replaced.
    if (status != IW_SUCCESS) {
        for (IwCurve* c : made) delete c;
        return status;
    }
    for (IwCurve* c : made) curves.Add(c);
    for (ULONG s : sizes) loopSizes.Add(s);
    return IW_SUCCESS;
}

IwStatus IwFace::CreateCurvesByTrimming(IwContext& ctx, double tol, const IwTA<IwCurve*>& curves,
                                        const IwTA<IwCurve*>* uvCurves, IwTA<IwCurve*>& out,
                                        IwTA<IwCurve*>* uvOut, int flags) const {
    IwBSplineSurface::Engine* se = surface ? surface->GetEngine() : nullptr;
    // tol must be positive; it serves as the projection and the classification tolerance.
    if (!engine || !se || !(tol > 0)) return IW_ERR_BAD_DATA;
    std::vector<IwCurve*> made;
    IwStatus status = Guarded([&] {
        const TopoDS_Face& face = engine->face;
        // The trim loops in the parameter plane, once for all curves.
        std::vector<Handle(Geom2d_Curve)> edges;
        for (TopExp_Explorer ex(face, TopAbs_EDGE); ex.More(); ex.Next()) {
            double f, l;
            Handle(Geom2d_Curve) pc = BRep_Tool::CurveOnSurface(TopoDS::Edge(ex.Current()), face, f, l);
            // Only edges with a parameter curve on this face take part.
            if (!pc.IsNull()) edges.push_back(new Geom2d_TrimmedCurve(pc, f, l));
        }
        for (ULONG k = 0; k < curves.GetSize(); k++) {
            auto* c = dynamic_cast<IwBSplineCurve*>(curves[k]);
            IwBSplineCurve::Engine* ce = c ? c->GetEngine() : nullptr;
            // Each input must be a space B-spline curve; the first one of any other kind stops the
            // whole call.
            if (!ce || ce->c3.IsNull()) return IW_ERR_NOT_SUPPORTED;
            const Handle(Geom_BSplineCurve)& c3 = ce->c3;
            double f = c3->FirstParameter(), l = c3->LastParameter(), projTol = tol;
            // The curve is projected onto the surface so its crossings with the trim loops can be
            // found in the parameter plane.
            Handle(Geom2d_Curve) uv = GeomProjLib::Curve2d(c3, f, l, se->s, projTol);
            if (uv.IsNull()) return IW_ERR_KERNEL;
            // Crossings with the loops, as parameters of the space curve.
            std::vector<double> cuts{f, l};
            GeomAPI_ProjectPointOnCurve onCurve;
            auto addCut = [&](const gp_Pnt2d& p) {
                // A crossing found in the parameter plane is mapped back by evaluating the surface
                // there and projecting that point onto the space curve; a point that does not
                // project adds no cut.
                onCurve.Init(se->s->Value(p.X(), p.Y()), c3, f, l);
                if (onCurve.NbPoints() > 0) cuts.push_back(onCurve.LowerDistanceParameter());
            };
            for (const auto& edge : edges) {
                Geom2dAPI_InterCurveCurve inter(uv, edge, Precision::PConfusion());
                for (int i = 1; i <= inter.NbPoints(); i++) addCut(inter.Point(i));
                // Where the curve runs along an edge, the ends of the overlap are cuts too.
                for (int i = 1; i <= inter.NbSegments(); i++) {
                    const IntRes2d_IntersectionSegment& seg = inter.Intersector().Segment(i);
                    if (seg.HasFirstPoint()) addCut(seg.FirstPoint().Value());
                    if (seg.HasLastPoint()) addCut(seg.LastPoint().Value());
                }
            }
            // Cuts are sorted and near-duplicates merged, the tolerance scaling with the parameter
            // range: for f = 0, l = 10 a cut within 1e-8 of the kept one is dropped.
            std::sort(cuts.begin(), cuts.end());
            cuts.erase(std::unique(cuts.begin(), cuts.end(),
                                   [&](double a, double b) { return b - a <= 1e-9 * std::max(1.0, l - f); }),
                       cuts.end());
            // Each stretch between crossings is kept when its middle lies inside the face.
            GeomAPI_ProjectPointOnSurf onSurface;
            // With no crossing there is one stretch, the whole curve, kept or dropped by its
            // middle.
            for (size_t i = 0; i + 1 < cuts.size(); i++) {
                double a = cuts[i], b = cuts[i + 1];
                onSurface.Init(c3->Value(0.5 * (a + b)), se->s);
                if (onSurface.NbPoints() == 0) continue;
                double u, v;
                onSurface.LowerDistanceParameters(u, v);
                // Only a middle strictly inside counts; a stretch whose middle lies on the
                // boundary or outside, or does not project, is dropped.
                BRepClass_FaceClassifier classifier(face, gp_Pnt2d(u, v), tol);
                if (classifier.State() != TopAbs_IN) continue;
                // Each kept stretch becomes its own curve, cut from a copy of the input.
                Handle(Geom_BSplineCurve) piece = Handle(Geom_BSplineCurve)::DownCast(c3->Copy());
                piece->Segment(a, b);
                IwBSplineCurve* curve = nullptr;
                IwStatus st = NewCurveFrom(ctx, piece, curve);
                if (st != IW_SUCCESS) return st;
                made.push_back(curve);
            }
        }
        return IW_SUCCESS;
    });
    // On error every piece made so far is deleted and out is untouched; on success the pieces are
    // appended to out.
    if (status != IW_SUCCESS) {
        for (IwCurve* c : made) delete c;
        return status;
    }
    for (IwCurve* c : made) out.Add(c);
    return IW_SUCCESS;
}

// ---------------------------------------------------------------------------------------------
// Matrices

IwStatus IwMatrix::SolveLinearSystem(const IwTA<double>& b, IwTA<double>& x) const {
    // The matrix must be square and non-empty and b must have one entry per row.
    if (rows != cols || rows == 0 || b.GetSize() != rows) return IW_ERR_BAD_DATA;
    return Guarded([&] {
        math_Matrix a(1, int(rows), 1, int(cols));
        math_Vector rhs(1, int(rows)), sol(1, int(rows));
        for (ULONG r = 0; r < rows; r++) {
            rhs(int(r) + 1) = b[r];
            for (ULONG c = 0; c < cols; c++) a(int(r) + 1, int(c) + 1) = (*this)(r, c);
        }
        // math_Gauss factorises with pivoting; a singular matrix leaves it not done, reported as
        // IW_ERR_BAD_DATA.
        math_Gauss gauss(a);
        if (!gauss.IsDone()) return IW_ERR_BAD_DATA;
        gauss.Solve(rhs, sol);
        // x is replaced, not appended to, and written only when the solve goes through.
        x.RemoveAll();
        for (ULONG r = 0; r < rows; r++) x.Add(sol(int(r) + 1));
        return IW_SUCCESS;
    });
}
