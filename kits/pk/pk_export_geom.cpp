// Sheets from surfaces: the session-wide continuity and self-intersection checks, curves in a
// surface's parameter plane, tangent discontinuities of B-surfaces, untrimmed and trimmed sheet
// bodies and sheets copied from faces.
#include <algorithm>
#include <cmath>
#include <map>

#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRepLib.hxx>
#include <BRep_Tool.hxx>
#include <BRep_Builder.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <GeomProjLib.hxx>
#include <Geom_BSplineSurface.hxx>
#include <GProp_GProps.hxx>
#include <ShapeFix_Face.hxx>
#include <ShapeFix_Wire.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Shell.hxx>

#include "kits/pk/pk_budget.h"
#include "kits/pk/pk_occt.h"

namespace pk {
namespace {

bool checkContinuity = true;
// Session-wide switch for self-intersection checking, set and asked below and read through
// CheckingSelfInt.
bool checkSelfInt = true;

// Session-wide switch read by PK_SURF_make_sheet_trimmed: while it is on, a B-surface with a
// tangent kink at an interior knot is refused with PK_ERROR_bad_continuity.
constexpr int kEdgeSamples = 16;      // samples along a knot line when testing its tangents
constexpr int kBoxSamples = 256;      // samples of a curve when cutting it to a box

// Gives a null handle both for a null SurfData and for a surface that is not a B-spline, so
// callers test one thing.
Handle(Geom_BSplineSurface) BSpline(const SurfData* s)
{
    return s ? Handle(Geom_BSplineSurface)::DownCast(s->surf) : Handle(Geom_BSplineSurface)();
}

// Same direction within angle means the sine between them, |a×b|/(|a||b|), is at most sin(angle)
// and the dot product is positive, so opposite vectors fail. A vector shorter than 1e-14 has no
// direction and passes. Example: (1,0,0) and (1,1e-7,0) give a sine of about 1e-7, which is within
// an angle of 1e-6.
bool Parallel(const gp_Vec& a, const gp_Vec& b, double angle)
{
    double la = a.Magnitude(), lb = b.Magnitude();
    if (la < 1e-14 || lb < 1e-14)
        return true;
    return a.Dot(b) > 0 && a.Crossed(b).Magnitude() / (la * lb) <= std::sin(angle);
}

// Interior knots of one direction where the first derivative across the knot line turns by
// more than angle, taken from the spans on either side.
std::vector<double> Kinks(const Geom_BSplineSurface& b, bool inU, double angle)
{
    std::vector<double> kinks;
    const TColStd_Array1OfReal& knots = inU ? b.UKnots() : b.VKnots();
    const TColStd_Array1OfReal& across = inU ? b.VKnots() : b.UKnots();
    const int degree = inU ? b.UDegree() : b.VDegree();
    const int n = knots.Length();
    // Knot arrays are 1-based, so k runs over the interior knots only, from 2 to n-1.
    for (int k = 2; k < n; ++k) {
        int mult = inU ? b.UMultiplicity(k) : b.VMultiplicity(k);
        // With multiplicity below the degree the surface is at least C1 across the knot, so its
        // derivative cannot jump there.
        if (mult < degree)
            continue;
        bool kink = false;
        // Takes kEdgeSamples + 1 evenly spaced points along the knot line, over the full knot
        // range of the other direction; the first turned pair settles it.
        for (int i = 0; i <= kEdgeSamples && !kink; ++i) {
            double t = across(across.Lower()) + (across(across.Upper()) - across(across.Lower())) * i / kEdgeSamples;
            gp_Pnt p;
            gp_Vec du1, dv1, du2, dv2;
            if (inU) {
                // Takes the derivative across the knot from the span before it (k-1 to k) and from
                // the span after it (k to k+1), with the other direction over all its spans.
                b.LocalD1(knots(k), t, k - 1, k, 1, across.Length(), p, du1, dv1);
                b.LocalD1(knots(k), t, k, k + 1, 1, across.Length(), p, du2, dv2);
                kink = !Parallel(du1, du2, angle);
            } else {
                b.LocalD1(t, knots(k), 1, across.Length(), k - 1, k, p, du1, dv1);
                b.LocalD1(t, knots(k), 1, across.Length(), k, k + 1, p, du2, dv2);
                kink = !Parallel(dv1, dv2, angle);
            }
        }
        if (kink)
            kinks.push_back(knots(k));
    }
    return kinks;
}

// Whether the surface meets itself across the ends of one direction, and with matching
// tangents when smooth is asked.
bool Closes(const Geom_Surface& s, bool inU, bool smooth)
{
    // Compares the two ends at kEdgeSamples + 1 points along the other direction. The points must
    // lie within 1e-7, and with smooth the derivatives in the closing direction must be parallel
    // within 1e-6 radians.
    double u0, u1, v0, v1;
    s.Bounds(u0, u1, v0, v1);
    for (int i = 0; i <= kEdgeSamples; ++i) {
        double t = inU ? v0 + (v1 - v0) * i / kEdgeSamples : u0 + (u1 - u0) * i / kEdgeSamples;
        gp_Pnt a, b;
        gp_Vec au, av, bu, bv;
        if (inU) {
            s.D1(u0, t, a, au, av);
            s.D1(u1, t, b, bu, bv);
        } else {
            s.D1(t, v0, a, au, av);
            s.D1(t, v1, b, bu, bv);
        }
        if (a.Distance(b) > 1e-7)
            return false;
        if (smooth && !Parallel(inU ? au : av, inU ? bu : bv, 1e-6))
            return false;
    }
    return true;
}

bool InsideBox(const gp_Pnt2d& p, const PK_UVBOX_t& box, double slack)
{
    // The box holds u min, v min, u max, v max in param[0..3]; the test widens it by slack on
    // every side.
    return p.X() >= box.param[0] - slack && p.X() <= box.param[2] + slack && p.Y() >= box.param[1] - slack &&
           p.Y() <= box.param[3] + slack;
}

PK_UVBOX_t BoxOf(const Geom_Surface& s)
{
    PK_UVBOX_t box;
    // Bounds gives u0, u1, v0, v1, so they land in slots 0, 2, 1, 3 to match the box's order.
    s.Bounds(box.param[0], box.param[2], box.param[1], box.param[3]);
    return box;
}

double Slack(const PK_UVBOX_t& box)
{
    // The slack is relative to the box's larger side and never below 1e-9: a box 100 by 2 gets a
    // slack of 1e-7, and a box 0.5 by 0.5 gets 1e-9.
    return 1e-9 * std::max({1.0, box.param[2] - box.param[0], box.param[3] - box.param[1]});
}

PK_CURVE_t NewSPCurve(PK_SURF_t surf, const Handle(Geom2d_Curve)& uv, PK_BCURVE_t uvTag)
{
    // The SP-curve records its parameter-plane curve, the surface and its tag, and the tag of the
    // B-curve it was made from (0 when none). surf must name a surface, since SurfOf's result is
    // used unchecked.
    auto data = std::make_unique<CurveData>();
    data->curve2d = uv;
    data->basis = SurfOf(surf)->surf;
    data->basisTag = surf;
    data->uvTag = uvTag;
    return NewCurve(std::move(data));
}

// The parameter ranges of a parameter-plane curve that lie inside the box.
std::vector<std::pair<double, double>> RunsInside(const Geom2d_Curve& c, const PK_UVBOX_t& box)
{
    // The slack comes from the box, so a curve lying along its edge counts as inside.
    const double t0 = c.FirstParameter(), t1 = c.LastParameter(), slack = Slack(box);
    // A B-curve lies in the hull of its poles: with all of them inside, so is the curve.
    if (const auto* b = dynamic_cast<const Geom2d_BSplineCurve*>(&c)) {
        bool allInside = true;
        for (int i = 1; i <= b->NbPoles() && allInside; ++i)
            allInside = InsideBox(b->Pole(i), box, slack);
        if (allInside)
            return {{t0, t1}};
    }
    auto inside = [&](double t) { return InsideBox(c.Value(t), box, slack); };
    // Bisects between a parameter inside and one outside. After 60 halvings the two are within
    // 2^-60 of their first distance, and the inside one is returned, so a run's ends lie inside
    // the box.
    auto edge = [&](double in, double out) {
        for (int i = 0; i < 60; ++i) {
            double mid = 0.5 * (in + out);
            (inside(mid) ? in : out) = mid;
        }
        return in;
    };
    std::vector<std::pair<double, double>> runs;
    double prev = t0;
    bool wasInside = inside(t0);
    double start = t0;
    // Walks kBoxSamples steps of equal parameter; a change of side between two samples opens or
    // closes a run.
    for (int i = 1; i <= kBoxSamples; ++i) {
        double t = t0 + (t1 - t0) * i / kBoxSamples;
        bool now = inside(t);
        if (now && !wasInside)
            start = edge(t, prev);
        if (!now && wasInside)
            runs.push_back({start, edge(prev, t)});
        wasInside = now;
        prev = t;
    }
    // A curve still inside at its end closes its last run at exactly t1, so a curve wholly inside
    // gives the single run {t0, t1}.
    if (wasInside)
        runs.push_back({start, t1});
    // Drops runs of zero or negative length, or with non-numeric ends.
    runs.erase(std::remove_if(runs.begin(), runs.end(), [](auto r) { return !(r.second > r.first); }), runs.end());
    return runs;
}

TopoDS_Shell ShellOf(const std::vector<TopoDS_Face>& faces)
{
    // The faces go into the shell as given, with no sewing between them.
    BRep_Builder builder;
    TopoDS_Shell shell;
    builder.MakeShell(shell);
    for (const TopoDS_Face& f : faces)
        builder.Add(shell, f);
    return shell;
}

// On a surface that closes on itself the trims bring the seam as two edges of the one face;
// where they meet within the tolerance they are sewn into one, so that a face that closes (a
// whole sphere or torus) makes a closed sheet.
TopoDS_Face WithSeamSewn(const TopoDS_Face& face, const Geom_Surface& s, double tolerance)
{
    // On a surface closed in neither direction there is no seam to sew.
    if (!Closes(s, true, false) && !Closes(s, false, false))
        return face;
    BRepBuilderAPI_Sewing sew(tolerance);
    sew.Add(face);
    sew.Perform();
    TopTools_IndexedMapOfShape faces;
    if (!sew.SewedShape().IsNull())
        TopExp::MapShapes(sew.SewedShape(), TopAbs_FACE, faces);
    // Only a sewing that leaves exactly one face is taken; any other result keeps the face as
    // trimmed.
    return faces.Extent() == 1 ? TopoDS::Face(faces(1)) : face;
}

// The loops of the trim data as wires on the surface, in the order of their loop numbers'
// first appearance.
bool TrimWires(const Handle(Geom_Surface)& surf, const PK_SURF_trim_data_t& trim, double tolerance,
               bool heal, std::vector<TopoDS_Wire>& wires)
{
    // Groups indices by loop number in first-seen order: trim_loop {2, 1, 2} makes loop 2 from
    // curves 0 and 2, then loop 1 from curve 1.
    std::vector<int> order;
    std::map<int, std::vector<int>> loops;
    for (int i = 0; i < trim.n_spcurves; ++i) {
        if (!loops.count(trim.trim_loop[i]))
            order.push_back(trim.trim_loop[i]);
        loops[trim.trim_loop[i]].push_back(i);
    }
    for (int loop : order) {
        BRepBuilderAPI_MakeWire make;
        for (int i : loops[loop]) {
            CurveData* c = CurveOf(trim.spcurves[i]);
            // Each trim curve must be a parameter-plane curve; its interval bounds the edge made
            // on the surface.
            if (!c || c->curve2d.IsNull())
                return false;
            const double* t = trim.intervals[i].value;
            BRepBuilderAPI_MakeEdge edge(c->curve2d, surf, t[0], t[1]);
            if (!edge.IsDone())
                return false;
            make.Add(edge.Edge());
            // Without healing, the first edge that does not join the wire fails the trim.
            if (!make.IsDone() && !heal)
                return false;
        }
        TopoDS_Wire wire = make.IsDone() ? make.Wire() : TopoDS_Wire();
        // With healing, a wire that MakeWire built still has its gaps closed within tolerance; a
        // wire it could not build stays null and fails below.
        if (heal && !wire.IsNull()) {
            ShapeFix_Wire fix;
            fix.Load(wire);
            fix.SetPrecision(tolerance);
            fix.FixConnected(tolerance);
            wire = fix.Wire();
        }
        if (wire.IsNull())
            return false;
        wires.push_back(wire);
    }
    return !wires.empty();
}

}  // namespace

void Adopt(PK_BODY_t body, PK_ENTITY_t geometry, const Handle(Standard_Transient)& handle)
{
    // Only geometry that no body owns yet is taken: an unknown tag, or one a body already owns,
    // leaves everything as it is.
    Entity* e = Find(geometry);
    if (!e || e->owner)
        return;
    SetOwner(geometry, body);
    // The handle maps the engine's geometry back to its tag in the body; a null handle gives
    // ownership without that entry.
    if (!handle.IsNull())
        Body(body)->geometry[handle.get()] = geometry;
}

bool HasKinks(const SurfData* s)
{
    // Only B-surfaces can have kinks here, and both directions are tested at a fixed 1e-6 radians.
    Handle(Geom_BSplineSurface) b = BSpline(s);
    return !b.IsNull() && (!Kinks(*b, true, 1e-6).empty() || !Kinks(*b, false, 1e-6).empty());
}

bool ClosesSmoothly(const Geom_Surface& s, bool inU) { return Closes(s, inU, true); }

}  // namespace pk

using namespace pk;

PK_ERROR_code_t PK_SESSION_set_check_continuity(PK_LOGICAL_t on)
{
    PK_ENTRY("PK_SESSION_set_check_continuity");
    // Any non-zero value turns the check on.
    checkContinuity = on != 0;
    return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_SESSION_ask_check_continuity(PK_LOGICAL_t* on)
{
    *on = checkContinuity;
    return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_SESSION_set_check_self_int(PK_LOGICAL_t on)
{
    PK_ENTRY("PK_SESSION_set_check_self_int");
    checkSelfInt = on != 0;
    return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_SESSION_ask_check_self_int(PK_LOGICAL_t* on)
{
    *on = checkSelfInt;
    return PK_ERROR_no_errors;
}

namespace pk {
bool CheckingSelfInt() { return checkSelfInt; }
}  // namespace pk

PK_ERROR_code_t PK_SPCURVE_create(PK_SURF_t surf, PK_BCURVE_t curve, PK_CURVE_t* spcurve)
{
    const char* name = "PK_SPCURVE_create";
    PK_ENTRY(name);
    *spcurve = 0;
    SurfData* s = SurfOf(surf);
    CurveData* c = CurveOf(curve);
    if (!s)
        return Fail(name, PK_ERROR_wrong_class, surf);
    // The curve must be a bare parameter-plane B-curve; an SP-curve already has a basis and is
    // refused.
    if (!c || c->curve2d.IsNull() || !c->basis.IsNull())
        return Fail(name, PK_ERROR_wrong_class, curve);
    return Guard(name, PK_ERROR_geometry_failed, [&]() -> PK_ERROR_code_t {
        PK_UVBOX_t box = BoxOf(*s->surf);
        std::vector<std::pair<double, double>> runs = RunsInside(*c->curve2d, box);
        // Accepted only when the curve lies wholly inside the surface's box, meaning one run
        // covers its whole range. The SP-curve gets its own copy and remembers the B-curve's tag.
        if (runs.size() != 1 || runs[0].first != c->curve2d->FirstParameter() ||
            runs[0].second != c->curve2d->LastParameter())
            return Fail(name, PK_ERROR_invalid_geometry, curve);
        *spcurve = NewSPCurve(surf, Handle(Geom2d_Curve)::DownCast(c->curve2d->Copy()), curve);
        return PK_ERROR_no_errors;
    });
}

PK_ERROR_code_t PK_SPCURVE_ask(PK_CURVE_t spcurve, PK_SPCURVE_sf_t* sf)
{
    PK_ENTRY("PK_SPCURVE_ask");
    *sf = PK_SPCURVE_sf_t{};
    CurveData* c = CurveOf(spcurve);
    if (!c || c->basis.IsNull())
        return Fail("PK_SPCURVE_ask", PK_ERROR_wrong_class, spcurve);
    sf->surf = c->basisTag;
    // The B-curve is made on first asking when the SP-curve came from elsewhere.
    if (!Find(c->uvTag)) {
        auto uv = std::make_unique<CurveData>();
        uv->curve2d = Handle(Geom2d_Curve)::DownCast(c->curve2d->Copy());
        c->uvTag = NewCurve(std::move(uv));
    }
    sf->curve = c->uvTag;
    return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_CURVE_embed_in_surf(PK_CURVE_t curve, PK_SURF_t surf, int* n_spcurves, PK_CURVE_t** spcurves)
{
    const char* name = "PK_CURVE_embed_in_surf";
    PK_ENTRY(name);
    *n_spcurves = 0;
    *spcurves = nullptr;
    SurfData* s = SurfOf(surf);
    CurveData* c = CurveOf(curve);
    if (!s)
        return Fail(name, PK_ERROR_wrong_class, surf);
    if (!c || !c->basis.IsNull())
        return Fail(name, PK_ERROR_wrong_class, curve);
    std::vector<PK_CURVE_t> made;
    PK_ERROR_code_t code = Guard(name, PK_ERROR_geometry_failed, [&]() -> PK_ERROR_code_t {
        // A space curve is projected onto the surface as a single SP-curve.
        if (c->curve2d.IsNull()) {
            Handle(Geom2d_Curve) uv = GeomProjLib::Curve2d(c->curve, s->surf);
            if (uv.IsNull())
                return Fail(name, PK_ERROR_geometry_failed, curve);
            made.push_back(NewSPCurve(surf, uv, 0));
            return PK_ERROR_no_errors;
        }
        // A parameter-plane curve gives one SP-curve per run inside the surface's box, so a curve
        // that leaves the box and comes back gives two.
        for (auto [t0, t1] : RunsInside(*c->curve2d, BoxOf(*s->surf)))
            made.push_back(NewSPCurve(surf, new Geom2d_TrimmedCurve(c->curve2d, t0, t1), 0));
        return made.empty() ? Fail(name, PK_ERROR_invalid_geometry, curve) : PK_ERROR_no_errors;
    });
    if (code)
        return code;
    return HandList(name, made, n_spcurves, spcurves);
}

PK_ERROR_code_t PK_SURF_ask_uvbox(PK_SURF_t surf, PK_UVBOX_t* box)
{
    PK_ENTRY("PK_SURF_ask_uvbox");
    SurfData* s = SurfOf(surf);
    if (!s)
        return Fail("PK_SURF_ask_uvbox", PK_ERROR_wrong_class, surf);
    *box = BoxOf(*s->surf);
    // Clamped to ±1e10 so that the bounds of unbounded surfaces come out as finite numbers.
    for (double& p : box->param)
        p = std::max(-1e10, std::min(1e10, p));
    return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_BSURF_find_g1_discontinuity(PK_BSURF_t bsurf, double angle, int* n_u, double** u,
                                               int* n_v, double** v)
{
    const char* name = "PK_BSURF_find_g1_discontinuity";
    PK_ENTRY(name);
    *n_u = *n_v = 0;
    *u = *v = nullptr;
    Handle(Geom_BSplineSurface) b = BSpline(FindData<SurfData>(bsurf, PK_CLASS_bsurf));
    if (b.IsNull())
        return Fail(name, PK_ERROR_wrong_class, bsurf);
    return Guard(name, PK_ERROR_geometry_failed, [&]() -> PK_ERROR_code_t {
        // An angle of zero or less falls back to 1e-6 radians.
        std::vector<double> ku = Kinks(*b, true, angle > 0 ? angle : 1e-6);
        std::vector<double> kv = Kinks(*b, false, angle > 0 ? angle : 1e-6);
        *n_u = int(ku.size());
        *u = CopyOut(ku);
        *n_v = int(kv.size());
        *v = CopyOut(kv);
        return PK_ERROR_no_errors;
    });
}

PK_ERROR_code_t PK_SURF_make_sheet_body(PK_SURF_t surf, PK_UVBOX_t box, PK_BODY_t* body)
{
    const char* name = "PK_SURF_make_sheet_body";
    PK_ENTRY(name);
    *body = 0;
    SurfData* s = SurfOf(surf);
    if (!s)
        return Fail(name, PK_ERROR_wrong_class, surf);
    const double* p = box.param;
    // The sum is not finite when any corner is infinite or NaN; the box must also have positive
    // width in both u and v.
    if (!std::isfinite(p[0] + p[1] + p[2] + p[3]) || !(p[2] > p[0]) || !(p[3] > p[1]))
        return Fail(name, PK_ERROR_bad_value, surf);
    return Guard(name, PK_ERROR_geometry_failed, [&]() -> PK_ERROR_code_t {
        // A surface marked closed must meet itself across its ends, tested by position only.
        if ((s->uClosed && !Closes(*s->surf, true, false)) || (s->vClosed && !Closes(*s->surf, false, false)))
            return Fail(name, PK_ERROR_invalid_geometry, surf);
        // The face is the surface cut to the box, with an edge tolerance of 1e-7.
        BRepBuilderAPI_MakeFace make(s->surf, p[0], p[2], p[1], p[3], 1e-7);
        if (!make.IsDone())
            return Fail(name, PK_ERROR_geometry_failed, surf);
        *body = RegisterBody(ShellOf({make.Face()}));
        Adopt(*body, surf, s->surf);
        return PK_ERROR_no_errors;
    });
}

PK_ERROR_code_t PK_SURF_make_sheet_trimmed(PK_SURF_t surf, const PK_SURF_trim_data_t* trim, double tolerance,
                                           const PK_SURF_make_sheet_trimmed_o_t* options, PK_BODY_t* body,
                                           PK_TOKEN_t* check_result)
{
    const char* name = "PK_SURF_make_sheet_trimmed";
    PK_ENTRY(name);
    *body = 0;
    if (check_result)
        *check_result = 0;
    SurfData* s = SurfOf(surf);
    if (!s)
        return Fail(name, PK_ERROR_wrong_class, surf);
    if (!trim || !options || options->o_t_version != 2 || trim->n_spcurves < 1 || !trim->spcurves ||
        !trim->intervals || !trim->trim_loop || !(tolerance > 0) || !std::isfinite(tolerance))
        return Fail(name, PK_ERROR_bad_value, surf);
    return Guard(name, PK_ERROR_geometry_failed, [&]() -> PK_ERROR_code_t {
        // Kink checking follows the session switch.
        if (checkContinuity && HasKinks(s))
            return Fail(name, PK_ERROR_bad_continuity, surf);
        std::vector<TopoDS_Wire> wires;
        if (!TrimWires(s->surf, *trim, tolerance, options->heal_loops, wires))
            return Fail(name, PK_ERROR_geometry_failed, surf);
        // The first loop bounds the face and the others are added as further wires; the first
        // failure stops the adding.
        BRepBuilderAPI_MakeFace make(s->surf, wires[0], true);
        for (size_t i = 1; i < wires.size() && make.IsDone(); ++i)
            make.Add(wires[i]);
        if (!make.IsDone())
            return Fail(name, PK_ERROR_geometry_failed, surf);
        TopoDS_Face face = make.Face();
        // Edges get space curves close to their trims, whatever the sheet's tolerance.
        BRepLib::BuildCurves3d(face, std::min(tolerance, kCurves3dPrecision));
        // ShapeFix_Face with its orientation mode set turns the wires so that they bound the face
        // consistently.
        if (options->orient_loops) {
            ShapeFix_Face fix(face);
            fix.SetPrecision(tolerance);
            fix.FixOrientationMode() = 1;
            fix.Perform();
            face = fix.Face();
        }
        face = WithSeamSewn(face, *s->surf, tolerance);
        if (check_result && options->check_trim) {
            // The analyzer intersects every pair of edges of each wire, so a face beyond the bound
            // fails before the analyzer runs.
            if (!CheckWithinBounds(face))
                return Fail(name, PK_ERROR_check_failed, surf);
            *check_result = BRepCheck_Analyzer(face).IsValid() ? PK_SURF_trim_check_ok_c : PK_SURF_trim_check_faulty_c;
        }
        *body = RegisterBody(ShellOf({face}));
        // Sewing or fixing may put the face on another surface. The tag is owned either way, but
        // the handle is mapped only when the face still runs on it.
        Adopt(*body, surf, BRep_Tool::Surface(face) == s->surf ? s->surf : Handle(Geom_Surface)());
        for (int i = 0; i < trim->n_spcurves; ++i)
            Adopt(*body, trim->spcurves[i], nullptr);
        return PK_ERROR_no_errors;
    });
}

PK_ERROR_code_t PK_TOPOL_eval_area(PK_TOPOL_t topol, double* area)
{
    const char* name = "PK_TOPOL_eval_area";
    PK_ENTRY(name);
    TopoDS_Shape shape;
    BodyData* b = Body(topol);
    // A body is measured whole, summing its faces; otherwise the tag must be a face.
    if (b)
        shape = b->shape;
    else if (!BodyOf(topol, TopAbs_FACE, &shape))
        return Fail(name, PK_ERROR_wrong_class, topol);
    return Guard(name, PK_ERROR_geometry_failed, [&]() -> PK_ERROR_code_t {
        GProp_GProps props;
        // 1e-12 is the relative precision asked of the integration, and the mass of surface
        // properties is the area.
        BRepGProp::SurfaceProperties(shape, props, 1e-12);
        *area = props.Mass();
        return PK_ERROR_no_errors;
    });
}
