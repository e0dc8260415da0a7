// Kernel geometry handed out as B-splines: curves and surfaces converted exactly where the engine
// can and approximated within a tolerance where it cannot, knots clamped, a face as one
// B-surface with its loops of parameter-plane curves, and the edge and vertex queries that
// lead there.
#include <algorithm>
#include <cmath>

#include <BRepTools.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Tool.hxx>
#include <Geom2dConvert.hxx>
#include <Geom2dConvert_ApproxCurve.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <GeomConvert.hxx>
#include <GeomConvert_ApproxCurve.hxx>
#include <GeomConvert_ApproxSurface.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_BezierCurve.hxx>
#include <Geom_BezierSurface.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Ax2d.hxx>

#include "kits/pk/pk_occt.h"

namespace pk {
namespace {

// Approximations use up to this many spans of up to this degree.
constexpr int kMaxSegments = 200;
constexpr int kMaxDegree = 9;

// True only for finite ends with the upper strictly above the lower, so {1, 1}, a reversed pair or
// any NaN or infinite end is refused; surface boxes are checked with it once per direction.
bool ValidInterval(const PK_INTERVAL_t& i) {
    return std::isfinite(i.value[0]) && std::isfinite(i.value[1]) && i.value[1] > i.value[0];
}

// The part of a space curve over the interval as a B-spline: exact for B-splines, conics and
// lines, else approximated within the tolerance (none when the tolerance is 0 or missed).
Handle(Geom_BSplineCurve) CurveToBSpline(const Handle(Geom_Curve)& c, const PK_INTERVAL_t& i, double tol) {
    // Trimming first restricts the conversion or approximation to the asked interval rather than
    // the whole basis curve.
    Handle(Geom_Curve) part = new Geom_TrimmedCurve(c, i.value[0], i.value[1]);
    // The exact conversion throws Standard_Failure for curve kinds it cannot convert; the catch
    // turns that into a fall-through to the approximation below.
    try {
        return GeomConvert::CurveToBSplineCurve(part);
    } catch (const Standard_Failure&) {
    }
    // Written as !(tol > 0) so a NaN tolerance is refused as well as zero or a negative one; a
    // zero tolerance therefore means exact only.
    if (!(tol > 0)) return nullptr;
    GeomConvert_ApproxCurve approx(part, tol, GeomAbs_C2, kMaxSegments, kMaxDegree);
    // The approximator can hand back a result whose error exceeds the request, so MaxError is
    // checked again and such a result counts as a miss.
    return approx.HasResult() && approx.MaxError() <= tol ? approx.Curve() : nullptr;
}

// The parameter-plane twin of the space-curve version, with the same trim, exact attempt and
// checked C2 approximation.
Handle(Geom2d_BSplineCurve) CurveToBSpline(const Handle(Geom2d_Curve)& c, const PK_INTERVAL_t& i, double tol) {
    Handle(Geom2d_Curve) part = new Geom2d_TrimmedCurve(c, i.value[0], i.value[1]);
    try {
        return Geom2dConvert::CurveToBSplineCurve(part);
    } catch (const Standard_Failure&) {
    }
    if (!(tol > 0)) return nullptr;
    Geom2dConvert_ApproxCurve approx(part, tol, GeomAbs_C2, kMaxSegments, kMaxDegree);
    return approx.HasResult() && approx.MaxError() <= tol ? approx.Curve() : nullptr;
}

// The surface within the tolerance at its own parameters (none when missed).
Handle(Geom_BSplineSurface) ApproxSurf(const Handle(Geom_Surface)& part, double tol) {
    GeomConvert_ApproxSurface approx(part, tol, GeomAbs_C1, GeomAbs_C1, kMaxDegree, kMaxDegree, kMaxSegments, 0);
    return approx.HasResult() && approx.MaxError() <= tol ? approx.Surface() : nullptr;
}

// The surface over the box as a B-surface, exact where the engine converts it, else within the
// tolerance (none when the tolerance is 0 or missed).
Handle(Geom_BSplineSurface) SurfToBSpline(const Handle(Geom_Surface)& s, const PK_UVBOX_t& box, double tol) {
    // The box is laid out as {u0, v0, u1, v1}: the trimmed surface takes U1, U2, V1, V2, hence
    // p[0], p[2], p[1], p[3].
    const double* p = box.param;
    Handle(Geom_Surface) part = new Geom_RectangularTrimmedSurface(s, p[0], p[2], p[1], p[3]);
    try {
        return GeomConvert::SurfaceToBSplineSurface(part);
    } catch (const Standard_Failure&) {
    }
    // A zero tolerance asks for the exact form only, so a refused conversion ends here with no
    // result.
    if (!(tol > 0)) return nullptr;
    return ApproxSurf(part, tol);
}

// One CurveData holds both forms; callers pass a null handle for the form they do not make, so a
// space B-curve has no 2D curve and a parameter-plane one has no 3D curve.
PK_BCURVE_t NewBCurve(const Handle(Geom_BSplineCurve)& c3, const Handle(Geom2d_BSplineCurve)& c2) {
    auto data = std::make_unique<CurveData>();
    data->curve = c3;
    data->curve2d = c2;
    return NewCurve(std::move(data));
}

// Whether the engine's exact conversion keeps the surface's own (u, v): true for planes, B- and
// Bezier surfaces and extrusions of such curves; circles and the surfaces swept by them
// (cylinders, cones, spheres, tori, revolutions) come back rationally reparametrised.
bool ConversionKeepsParameters(Handle(Geom_Surface) s) {
    while (auto t = Handle(Geom_RectangularTrimmedSurface)::DownCast(s)) s = t->BasisSurface();
    // Trims are peeled in a loop since they can nest; the test is on the underlying surface.
    if (s->IsKind(STANDARD_TYPE(Geom_Plane)) || s->IsKind(STANDARD_TYPE(Geom_BSplineSurface)) ||
        s->IsKind(STANDARD_TYPE(Geom_BezierSurface)))
        return true;
    // An extrusion keeps its parameters only when its swept curve does, so the basis curve is
    // checked in turn.
    auto extrusion = Handle(Geom_SurfaceOfLinearExtrusion)::DownCast(s);
    if (extrusion.IsNull()) return false;
    Handle(Geom_Curve) c = extrusion->BasisCurve();
    while (auto t = Handle(Geom_TrimmedCurve)::DownCast(c)) c = t->BasisCurve();
    // Any other basis curve, a circle for one, gives false and sends the face to the
    // approximation.
    return c->IsKind(STANDARD_TYPE(Geom_Line)) || c->IsKind(STANDARD_TYPE(Geom_BSplineCurve)) ||
           c->IsKind(STANDARD_TYPE(Geom_BezierCurve));
}

// A face's surface as a B-surface on which the face's own parameter-plane curves still lie:
// the exact conversion where it keeps (u, v), else the approximation, which samples the surface
// at its own parameters.
Handle(Geom_BSplineSurface) FaceSurfToBSpline(const Handle(Geom_Surface)& s, const PK_UVBOX_t& box, double tol) {
    // The exact conversion is used only where (u, v) survive; elsewhere the approximation is
    // chosen even when an exact form exists, because the face's pcurves would no longer lie on a
    // reparametrised surface. With tolerance 0 such surfaces give no result.
    if (ConversionKeepsParameters(s)) return SurfToBSpline(s, box, tol);
    const double* p = box.param;
    return tol > 0 ? ApproxSurf(new Geom_RectangularTrimmedSurface(s, p[0], p[2], p[1], p[3]), tol) : nullptr;
}

// The new entity is registered under the bsurf class, which PK_BSURF_clamp_knots looks for.
PK_BSURF_t NewBSurf(const Handle(Geom_BSplineSurface)& s) {
    auto data = std::make_unique<SurfData>();
    data->surf = s;
    return NewEntity(PK_CLASS_bsurf, std::move(data));
}

// The edge's shape, or a null shape when the tag names no edge.
TopoDS_Edge EdgeShape(PK_EDGE_t edge) {
    // The shape is filled only when the tag names an edge of a body; otherwise it stays null, and
    // callers test IsNull to report wrong_class.
    TopoDS_Shape shape;
    return BodyOf(edge, TopAbs_EDGE, &shape) ? TopoDS::Edge(shape) : TopoDS_Edge();
}

// A face's loops of parameter-plane pieces, outer loop first, each piece oriented along its
// loop; with the surface's u reversed (a face turned against its surface), mirrored to match.
struct FaceTrims {
    // Parallel to loops: pieces[k] lies in loop loops[k], and loop 0 is the outer one.
    std::vector<Handle(Geom2d_BSplineCurve)> pieces;
    std::vector<int> loops;
};

bool CollectTrims(const TopoDS_Face& face, double tol, double uMirror, FaceTrims& out) {
    // When the face has no outer wire this is a null wire; it is skipped below, and the remaining
    // wires keep indices from 1.
    const TopoDS_Wire outer = BRepTools::OuterWire(face);
    std::vector<TopoDS_Wire> wires{outer};
    for (TopExp_Explorer w(face, TopAbs_WIRE); w.More(); w.Next())
        if (!w.Current().IsSame(outer)) wires.push_back(TopoDS::Wire(w.Current()));
    for (size_t loop = 0; loop < wires.size(); ++loop) {
        if (wires[loop].IsNull()) continue;
        // The wire explorer walks the edges in connection order along the loop as seen on this
        // face, which gives the pieces their order.
        for (BRepTools_WireExplorer e(wires[loop], face); e.More(); e.Next()) {
            double f = 0, l = 0;
            // The pcurve of this edge on this face, with its parameter range in f and l.
            Handle(Geom2d_Curve) pc = BRep_Tool::CurveOnSurface(e.Current(), face, f, l);
            // One edge without a pcurve or with an empty range fails the whole face rather than
            // leaving a gap in a loop.
            if (pc.IsNull() || !(l > f)) return false;
            Handle(Geom2d_BSplineCurve) piece = CurveToBSpline(pc, {{f, l}}, tol);
            if (piece.IsNull()) return false;
            // A reversed edge runs against its pcurve, so the piece is reversed to follow the
            // loop.
            if (e.Current().Orientation() == TopAbs_REVERSED) piece->Reverse();
            // Reflecting across the vertical line u = uMirror maps each u to the reversed
            // surface's parameter, so the pieces stay on the surface after UReverse.
            if (std::isfinite(uMirror)) piece->Mirror(gp_Ax2d(gp_Pnt2d(uMirror, 0), gp_Dir2d(0, 1)));
            out.pieces.push_back(piece);
            out.loops.push_back(int(loop));
        }
    }
    return true;
}

}  // namespace
}  // namespace pk

using namespace pk;

// The output is zeroed before any check, so a failed call leaves 0 in *curve.
PK_ERROR_code_t PK_EDGE_ask_curve(PK_EDGE_t edge, PK_CURVE_t* curve) {
    const char* name = "PK_EDGE_ask_curve";
    PK_ENTRY(name);
    *curve = 0;
    const TopoDS_Edge e = EdgeShape(edge);
    if (e.IsNull()) return Fail(name, PK_ERROR_wrong_class, edge);
    double f = 0, l = 0;
    *curve = GeometryTag(Find(edge)->owner, BRep_Tool::Curve(e, f, l), true);
    return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_EDGE_ask_oriented_curve(PK_EDGE_t edge, PK_CURVE_t* curve, PK_LOGICAL_t* sense) {
    const char* name = "PK_EDGE_ask_oriented_curve";
    PK_ENTRY(name);
    *curve = 0;
    *sense = PK_LOGICAL_true;
    const TopoDS_Edge e = EdgeShape(edge);
    if (e.IsNull()) return Fail(name, PK_ERROR_wrong_class, edge);
    double f = 0, l = 0;
    *curve = GeometryTag(Find(edge)->owner, BRep_Tool::Curve(e, f, l), true);
    *sense = e.Orientation() == TopAbs_REVERSED ? PK_LOGICAL_false : PK_LOGICAL_true;
    return PK_ERROR_no_errors;
}

// Unlike the queries above, the interval is not cleared first and is left untouched on failure; on
// success it is the edge's own parameter range.
PK_ERROR_code_t PK_EDGE_find_interval(PK_EDGE_t edge, PK_INTERVAL_t* interval) {
    const char* name = "PK_EDGE_find_interval";
    PK_ENTRY(name);
    const TopoDS_Edge e = EdgeShape(edge);
    if (e.IsNull()) return Fail(name, PK_ERROR_wrong_class, edge);
    BRep_Tool::Range(e, interval->value[0], interval->value[1]);
    return PK_ERROR_no_errors;
}

// The two logical arguments are ignored, and the tolerance must be strictly positive because this
// entry always approximates a space curve.
PK_ERROR_code_t PK_CURVE_make_bcurve(PK_CURVE_t curve, PK_INTERVAL_t interval, PK_LOGICAL_t, PK_LOGICAL_t,
                                     double tolerance, PK_BCURVE_t* bcurve) {
    const char* name = "PK_CURVE_make_bcurve";
    PK_ENTRY(name);
    *bcurve = 0;
    CurveData* c = CurveOf(curve);
    if (!c) return Fail(name, Find(curve) ? PK_ERROR_wrong_class : PK_ERROR_not_a_tag, curve);
    if (!ValidInterval(interval) || !(tolerance > 0)) return Fail(name, PK_ERROR_bad_value);
    return Guard(name, PK_ERROR_cant_make_bspline, [&]() -> PK_ERROR_code_t {
        // Always an approximation: the fallback when the exact conversion was refused.
        Handle(Geom_BSplineCurve) c3;
        Handle(Geom2d_BSplineCurve) c2;
        // A space curve is approximated directly; only a curve with no 3D form takes the 2D path,
        // which goes through CurveToBSpline and so tries the exact conversion first.
        if (!c->curve.IsNull()) {
            GeomConvert_ApproxCurve approx(new Geom_TrimmedCurve(c->curve, interval.value[0], interval.value[1]),
                                           tolerance, GeomAbs_C2, kMaxSegments, kMaxDegree);
            if (approx.HasResult() && approx.MaxError() <= tolerance) c3 = approx.Curve();
        } else {
            c2 = CurveToBSpline(c->curve2d, interval, tolerance);
        }
        // Neither form came out within the tolerance, so the call fails and no entity is made.
        if (c3.IsNull() && c2.IsNull()) return Fail(name, PK_ERROR_cant_make_bspline, curve);
        *bcurve = NewBCurve(c3, c2);
        return PK_ERROR_no_errors;
    });
}

PK_ERROR_code_t PK_CURVE_make_bcurve_2(PK_CURVE_t curve, PK_INTERVAL_t interval,
                                       const PK_CURVE_make_bcurve_o_t* options, PK_BCURVE_t* bcurve) {
    const char* name = "PK_CURVE_make_bcurve_2";
    PK_ENTRY(name);
    *bcurve = 0;
    CurveData* c = CurveOf(curve);
    if (!c) return Fail(name, Find(curve) ? PK_ERROR_wrong_class : PK_ERROR_not_a_tag, curve);
    // Unlike PK_CURVE_make_bcurve a tolerance of 0 is accepted here and means exact conversion
    // only.
    if (!options || !ValidInterval(interval) || !(options->tolerance >= 0)) return Fail(name, PK_ERROR_bad_value);
    return Guard(name, PK_ERROR_cant_make_bspline, [&]() -> PK_ERROR_code_t {
        Handle(Geom_BSplineCurve) c3;
        Handle(Geom2d_BSplineCurve) c2;
        if (!c->curve.IsNull())
            c3 = CurveToBSpline(c->curve, interval, options->tolerance);
        else
            c2 = CurveToBSpline(c->curve2d, interval, options->tolerance);
        if (c3.IsNull() && c2.IsNull()) return Fail(name, PK_ERROR_cant_make_bspline, curve);
        *bcurve = NewBCurve(c3, c2);
        return PK_ERROR_no_errors;
    });
}

// A non-B-spline curve fails the DownCast in both forms and is refused as wrong_class; the options
// are not read.
PK_ERROR_code_t PK_BCURVE_clamp_knots(PK_BCURVE_t bcurve, const PK_BCURVE_clamp_knots_o_t*) {
    const char* name = "PK_BCURVE_clamp_knots";
    PK_ENTRY(name);
    CurveData* c = CurveOf(bcurve);
    auto b3 = c ? Handle(Geom_BSplineCurve)::DownCast(c->curve) : Handle(Geom_BSplineCurve)();
    auto b2 = c ? Handle(Geom2d_BSplineCurve)::DownCast(c->curve2d) : Handle(Geom2d_BSplineCurve)();
    if (b3.IsNull() && b2.IsNull()) return Fail(name, PK_ERROR_wrong_class, bcurve);
    return Guard(name, PK_ERROR_geometry_failed, [&]() -> PK_ERROR_code_t {
        // SetNotPeriodic rewrites a periodic B-spline onto a clamped knot vector over the same
        // shape.
        if (!b3.IsNull() && b3->IsPeriodic()) b3->SetNotPeriodic();
        if (!b2.IsNull() && b2->IsPeriodic()) b2->SetNotPeriodic();
        // The cached periodic flag is cleared even when the curve was already non-periodic, so it
        // matches the geometry afterwards.
        c->periodic = PK_LOGICAL_false;
        ChangedInPlace(bcurve);
        return PK_ERROR_no_errors;
    });
}

// The result token starts as failed, so a conversion that misses the tolerance returns no error
// with *bsurf 0 and the token still failed.
PK_ERROR_code_t PK_SURF_make_bsurf_2(PK_SURF_t surf, PK_UVBOX_t box, const PK_SURF_make_bsurf_o_t* options,
                                     PK_BSURF_t* bsurf, PK_TOKEN_t* result) {
    const char* name = "PK_SURF_make_bsurf_2";
    PK_ENTRY(name);
    *bsurf = 0;
    *result = PK_SURF_make_bsurf_failed_c;
    SurfData* s = SurfOf(surf);
    if (!s) return Fail(name, Find(surf) ? PK_ERROR_wrong_class : PK_ERROR_not_a_tag, surf);
    const double* p = box.param;
    // u runs from p[0] to p[2] and v from p[1] to p[3], and each direction must be a valid
    // interval.
    if (!options || !(options->tolerance >= 0) || !ValidInterval({{p[0], p[2]}}) || !ValidInterval({{p[1], p[3]}}))
        return Fail(name, PK_ERROR_bad_value);
    return Guard(name, PK_ERROR_cant_make_bspline, [&]() -> PK_ERROR_code_t {
        Handle(Geom_BSplineSurface) b = SurfToBSpline(s->surf, box, options->tolerance);
        // A miss is reported through the token, not as an error.
        if (b.IsNull()) return PK_ERROR_no_errors;
        *bsurf = NewBSurf(b);
        *result = PK_SURF_make_bsurf_ok_c;
        return PK_ERROR_no_errors;
    });
}

PK_ERROR_code_t PK_BSURF_clamp_knots(PK_BSURF_t bsurf, const PK_BCURVE_clamp_knots_o_t*) {
    const char* name = "PK_BSURF_clamp_knots";
    PK_ENTRY(name);
    // Only entities of the bsurf class are accepted; any other surface is wrong_class.
    auto* s = FindData<SurfData>(bsurf, PK_CLASS_bsurf);
    auto b = s ? Handle(Geom_BSplineSurface)::DownCast(s->surf) : Handle(Geom_BSplineSurface)();
    if (b.IsNull()) return Fail(name, PK_ERROR_wrong_class, bsurf);
    return Guard(name, PK_ERROR_geometry_failed, [&]() -> PK_ERROR_code_t {
        // Each periodic direction is opened on its own, and both cached flags are cleared
        // afterwards.
        if (b->IsUPeriodic()) b->SetUNotPeriodic();
        if (b->IsVPeriodic()) b->SetVNotPeriodic();
        s->uPeriodic = s->vPeriodic = PK_LOGICAL_false;
        ChangedInPlace(bsurf);
        return PK_ERROR_no_errors;
    });
}

PK_ERROR_code_t PK_SURF_ask_params(PK_SURF_t surf, PK_PARAM_sf_t params[2]) {
    const char* name = "PK_SURF_ask_params";
    PK_ENTRY(name);
    SurfData* s = SurfOf(surf);
    if (!s) return Fail(name, Find(surf) ? PK_ERROR_wrong_class : PK_ERROR_not_a_tag, surf);
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    s->surf->Bounds(u0, u1, v0, v1);
    // Unbounded directions read as the kernel's size box, as lines do.
    auto bound = [](double t) { return std::clamp(t, -1e10, 1e10); };
    params[0].range = {{bound(u0), bound(u1)}};
    params[0].periodic = s->surf->IsUPeriodic() ? PK_LOGICAL_true : PK_LOGICAL_false;
    params[1].range = {{bound(v0), bound(v1)}};
    params[1].periodic = s->surf->IsVPeriodic() ? PK_LOGICAL_true : PK_LOGICAL_false;
    return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_FACE_output_surf_trimmed(PK_FACE_t face, const PK_FACE_output_surf_trimmed_o_t* options,
                                            PK_SURF_t* surf, PK_SURF_trim_data_t* trims) {
    const char* name = "PK_FACE_output_surf_trimmed";
    PK_ENTRY(name);
    *surf = 0;
    *trims = PK_SURF_trim_data_t{};
    TopoDS_Shape shape;
    BodyData* body = BodyOf(face, TopAbs_FACE, &shape);
    if (!body) return Fail(name, PK_ERROR_wrong_class, face);
    // Both tolerances must be strictly positive, so unlike PK_SURF_make_bsurf_2 there is no
    // exact-only mode.
    if (!options || !(options->curve_tolerance > 0) || !(options->surface_tolerance > 0))
        return Fail(name, PK_ERROR_bad_value);
    const TopoDS_Face f = TopoDS::Face(shape);
    std::vector<PK_ENTITY_t> made;
    PK_ERROR_code_t code = Guard(name, PK_ERROR_cant_make_bspline, [&]() -> PK_ERROR_code_t {
        PK_UVBOX_t box;
        // The face's parameter bounds fill the box in its {u0, v0, u1, v1} layout.
        BRepTools::UVBounds(f, box.param[0], box.param[2], box.param[1], box.param[3]);
        Handle(Geom_BSplineSurface) b = FaceSurfToBSpline(BRep_Tool::Surface(f), box, options->surface_tolerance);
        if (b.IsNull()) return Fail(name, PK_ERROR_cant_make_bspline, face);
        // A face turned against its surface gets the surface's u reversed, so the description's
        // normal is the face's.
        const bool turned = f.Orientation() == TopAbs_REVERSED;
        double uMirror = NAN;
        if (turned) {
            // The midpoint of u0 and its reversed image is the mirror line: with knots over [0, 2]
            // and u0 = 0.5, the reversed image is 1.5 and uMirror is 1.0, so a pcurve point at u =
            // 0.5 lands on 1.5. It must be computed before UReverse changes the surface.
            uMirror = 0.5 * (b->UReversedParameter(box.param[0]) + box.param[0]);
            b->UReverse();
        }
        FaceTrims collected;
        // Trims are collected before any entity is registered, so a bad loop fails with nothing to
        // remove.
        if (!CollectTrims(f, options->curve_tolerance, uMirror, collected))
            return Fail(name, PK_ERROR_cant_make_trimmed_sf, face);
        *surf = NewBSurf(b);
        made.push_back(*surf);
        std::vector<PK_CURVE_t> spcurves;
        std::vector<PK_INTERVAL_t> intervals;
        for (const Handle(Geom2d_BSplineCurve)& piece : collected.pieces) {
            // The parameter-plane curve carries no space form.
            const PK_BCURVE_t uv = NewBCurve(nullptr, piece);
            made.push_back(uv);
            PK_CURVE_t sp = 0;
            // The SP-curve ties the parameter-plane piece to the new surface; a failure here also
            // removes the tags made so far.
            if (PK_SPCURVE_create(*surf, uv, &sp) != PK_ERROR_no_errors)
                return Fail(name, PK_ERROR_cant_make_trimmed_sf, face);
            made.push_back(sp);
            spcurves.push_back(sp);
            // Each interval is the piece's own parameter range, after any reversal or mirroring.
            intervals.push_back({{piece->FirstParameter(), piece->LastParameter()}});
        }
        // Every piece is put in trim set 0.
        const std::vector<int> sets(spcurves.size(), 0);
        trims->n_spcurves = int(spcurves.size());
        trims->spcurves = CopyOut(spcurves);
        trims->intervals = CopyOut(intervals);
        trims->trim_loop = CopyOut(collected.loops);
        trims->trim_set = CopyOut(sets);
        // Null arrays count as an allocation failure only when there are pieces to hold.
        if (!spcurves.empty() && (!trims->spcurves || !trims->intervals || !trims->trim_loop || !trims->trim_set))
            return Fail(name, PK_ERROR_memory_full);
        return PK_ERROR_no_errors;
    });
    // On any failure the trim arrays are freed, every tag made that still exists is removed, and
    // *surf is cleared, so the caller gets nothing.
    if (code != PK_ERROR_no_errors) {
        PK_SURF_trim_data_f(trims);
        for (PK_ENTITY_t tag : made)
            if (Find(tag)) RemoveEntity(tag);
        *surf = 0;
    }
    return code;
}

// A null pointer is ignored, and the struct is reset afterwards so it holds no stale array
// pointers.
void PK_SURF_trim_data_f(PK_SURF_trim_data_t* trims) {
    if (!trims) return;
    PK_MEMORY_free(trims->spcurves);
    PK_MEMORY_free(trims->intervals);
    PK_MEMORY_free(trims->trim_loop);
    PK_MEMORY_free(trims->trim_set);
    *trims = PK_SURF_trim_data_t{};
}
