// Curves and surfaces: lines, B-spline curves (in space or in a parameter plane) and
// B-spline surfaces, their intervals, wire bodies from curves, and the geometry check.
#include <algorithm>
#include <cmath>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Circle.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Line.hxx>
#include <Geom_OffsetSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Geom_BezierCurve.hxx>
#include <Geom_BezierSurface.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <Precision.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Vertex.hxx>

#include "kits/pk/pk_occt.h"

namespace pk {
namespace {

// Interval ends at or beyond this size count as unbounded. Crossings skips any curve whose range
// reaches it, and Clamp caps reported intervals to it, so an infinite end comes back as plus or
// minus 1e10.
constexpr double kUnbounded = 1e10;     // stands for the infinite ends of lines and planes
// Used both for knot spans of curves (eight samples) and for knot cells of surfaces (a 3 by 3
// grid), and for the pole test of surfaces. Each is judged against the first sample's point.
constexpr double kCollapsed = 1e-9;     // a span whose samples stay this close is a point
// Besides the segment distance test, this also decides whether a sampled curve is closed and sets
// the margin of the segment boxes.
constexpr double kCrossing = 1e-7;      // polyline segments this close cross
// The polyline has 128 segments from 129 points, so at most 8001 non-neighbouring segment pairs
// are measured before box filtering.
constexpr int kCrossingSamples = 128;

// For example, 3.5 stays 3.5, while -infinity or -2e100 becomes -1e10.
double Clamp(double v) { return std::max(-kUnbounded, std::min(kUnbounded, v)); }

// Reports whether every one of n values is finite; with n of zero it answers true.
bool Finite(const double* v, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        if (!std::isfinite(v[i]))
            return false;
    return true;
}

// Distinct knots and multiplicities of a record, checked for order.
bool KnotArrays(int n, const int* mult, const double* knot, TColStd_Array1OfReal& knots,
                TColStd_Array1OfInteger& mults)
{
    // Fewer than two knots, a null array or a non-finite knot rejects the record. A record with
    // repeated knot values such as {0,0,1} also fails below, because repeats must come as
    // multiplicities, e.g. knots {0,1} with multiplicities {2,2}.
    if (n < 2 || !mult || !knot || !Finite(knot, size_t(n)))
        return false;
    // Passing false drops the callers' two-slot placeholder contents; on failure the arrays may
    // hold a partial copy, which callers discard.
    knots.Resize(1, n, false);
    mults.Resize(1, n, false);
    for (int i = 0; i < n; ++i) {
        // The order must be strictly increasing, and every multiplicity must be at least 1.
        if (mult[i] < 1 || (i > 0 && !(knot[i] > knot[i - 1])))
            return false;
        knots(i + 1) = knot[i];
        mults(i + 1) = mult[i];
    }
    return true;
}

// Tries the periodic form first when asked. The engine throws Standard_Failure when the knots and
// poles do not fit that form, and then the open form is built instead. A throw from the open build
// is not caught here and reaches the caller's Guard. The stored periodic flag still keeps what the
// caller asked for.
template <class Curve, class Fn>
Handle(Curve) PeriodicOrNot(bool periodic, Fn make)
{
    if (periodic) {
        try {
            return make(true);
        } catch (const Standard_Failure&) {
            // The knots are clamped: the curve is closed but kept in open form.
        }
    }
    return make(false);
}

// Turns the engine's 1-based arrays into 0-based arrays in memory from CopyOut. A zero length
// yields null pointers, since CopyOut returns null for n of zero.
void ToArrays(const TColStd_Array1OfReal& knots, const TColStd_Array1OfInteger& mults, int* n,
              int** multOut, double** knotOut)
{
    *n = knots.Length();
    std::vector<int> m(mults.begin(), mults.end());
    std::vector<double> k(knots.begin(), knots.end());
    *multOut = CopyOut(m);
    *knotOut = CopyOut(k);
}

// Sampling a curve of either kind as points in space.
gp_Pnt Point(const CurveData& c, double t)
{
    // Expects one of curve or curve2d to be set. A plane curve is placed at z = 0 so that
    // distances can be measured in space for both kinds.
    if (!c.curve.IsNull())
        return c.curve->Value(t);
    gp_Pnt2d p = c.curve2d->Value(t);
    return gp_Pnt(p.X(), p.Y(), 0);
}

// Reads the same handle as Point does: the 3D curve when there is one, otherwise the plane curve.
void Range(const CurveData& c, double& t0, double& t1)
{
    t0 = c.curve.IsNull() ? c.curve2d->FirstParameter() : c.curve->FirstParameter();
    t1 = c.curve.IsNull() ? c.curve2d->LastParameter() : c.curve->LastParameter();
}

// Only B-spline curves, in space or in the plane, give distinct knot values. For any other kind
// the list is empty, so CollapsedSpans reports nothing for them.
std::vector<double> SpanKnots(const CurveData& c)
{
    std::vector<double> k;
    if (auto b = Handle(Geom_BSplineCurve)::DownCast(c.curve))
        k.assign(b->Knots().begin(), b->Knots().end());
    else if (auto b2 = Handle(Geom2d_BSplineCurve)::DownCast(c.curve2d))
        k.assign(b2->Knots().begin(), b2->Knots().end());
    return k;
}

// Finds the closest points on two segments, with each segment's parameter clamped to [0,1], and
// returns their distance. A segment whose squared length is at most 1e-30 is treated as a point.
// Example: (0,0,0)-(1,0,0) against (0.5,-1,1)-(0.5,1,1) gives s = 0.5 and t = 0.5, points
// (0.5,0,0) and (0.5,0,1), distance 1.
double SegmentDistance(const gp_Pnt& p1, const gp_Pnt& q1, const gp_Pnt& p2, const gp_Pnt& q2)
{
    // r is p1 minus p2, since gp_Vec(a,b) runs from a to b.
    gp_Vec d1(p1, q1), d2(p2, q2), r(p2, p1);
    double a = d1.SquareMagnitude(), e = d2.SquareMagnitude(), f = d2.Dot(r);
    double s = 0, t = 0;
    if (a <= 1e-30 && e <= 1e-30)
        return p1.Distance(p2);
    if (a <= 1e-30) {
        t = std::clamp(f / e, 0.0, 1.0);
    } else {
        double c = d1.Dot(r);
        if (e <= 1e-30) {
            s = std::clamp(-c / a, 0.0, 1.0);
        } else {
            double b = d1.Dot(d2), denom = a * e - b * b;
            // Near-parallel segments have a denominator near zero; s then starts at 0 and t is
            // fitted to it.
            s = denom > 1e-30 ? std::clamp((b * f - c * e) / denom, 0.0, 1.0) : 0.0;
            t = (b * s + f) / e;
            // When the best t falls outside the second segment, t is pinned to that end and s is
            // fitted again to the pinned point.
            if (t < 0) {
                t = 0;
                s = std::clamp(-c / a, 0.0, 1.0);
            } else if (t > 1) {
                t = 1;
                s = std::clamp((b - c) / a, 0.0, 1.0);
            }
        }
    }
    gp_Pnt c1 = p1.Translated(d1 * s), c2 = p2.Translated(d2 * t);
    return c1.Distance(c2);
}

void AddFault(std::vector<PK_check_fault_t>& faults, PK_TOKEN_t state, PK_ENTITY_t entity, const gp_Pnt& p)
{
    // Only state, entity_1 and point are filled; every other field stays zeroed.
    PK_check_fault_t f{};
    f.state = state;
    f.entity_1 = entity;
    f.point = {{p.X(), p.Y(), p.Z()}};
    faults.push_back(f);
}

// Adds at most one fault. A collapsed span takes precedence and ends the check, with its point at
// the span's start parameter. Otherwise the first crossing found is reported at the mid-parameter
// of the later of its two segments.
void CheckCurve(const CurveData& c, PK_ENTITY_t entity, std::vector<PK_check_fault_t>& faults)
{
    std::vector<PK_INTERVAL_t> collapsed = CollapsedSpans(c, true);
    if (!collapsed.empty()) {
        AddFault(faults, PK_check_state_collapsed_span_c, entity, Point(c, collapsed[0].value[0]));
        return;
    }
    std::vector<PK_INTERVAL_t> crossings = Crossings(c, true);
    if (!crossings.empty())
        AddFault(faults, PK_check_state_self_int_c, entity, Point(c, crossings[0].value[1]));
}

// Only B-spline surfaces are checked. If every pole lies within kCollapsed of the first pole, the
// surface is a point (bad_surface). Otherwise each knot cell is tested, u outer and v inner, and
// the first collapsed cell found is reported at its lower corner. At most one fault is added.
void CheckSurf(const SurfData& s, PK_ENTITY_t entity, std::vector<PK_check_fault_t>& faults)
{
    auto b = Handle(Geom_BSplineSurface)::DownCast(s.surf);
    if (b.IsNull())
        return;
    const gp_Pnt corner = b->Pole(1, 1);
    bool point = true;
    for (int i = 1; i <= b->NbUPoles() && point; ++i)
        for (int j = 1; j <= b->NbVPoles() && point; ++j)
            point = corner.Distance(b->Pole(i, j)) < kCollapsed;
    if (point) {
        AddFault(faults, PK_check_state_bad_surface_c, entity, corner);
        return;
    }
    const TColStd_Array1OfReal& uk = b->UKnots();
    const TColStd_Array1OfReal& vk = b->VKnots();
    for (int i = uk.Lower() + 1; i <= uk.Upper(); ++i)
        for (int j = vk.Lower() + 1; j <= vk.Upper(); ++j) {
            gp_Pnt first = b->Value(uk(i - 1), vk(j - 1));
            bool collapsed = true;
            for (int a = 0; a <= 2 && collapsed; ++a)
                for (int c = 0; c <= 2 && collapsed; ++c)
                    collapsed = first.Distance(b->Value(uk(i - 1) + (uk(i) - uk(i - 1)) * a / 2,
                                                        vk(j - 1) + (vk(j) - vk(j - 1)) * c / 2)) < kCollapsed;
            if (collapsed) {
                AddFault(faults, PK_check_state_collapsed_span_c, entity, first);
                return;
            }
        }
}

// The vertex already made nearest the point within the tolerance, its own tolerance raised to
// reach the point, so that curves whose ends lie that close share it; else a new vertex there.
// The engine would join only ends within its own precision.
TopoDS_Vertex EndVertex(std::vector<TopoDS_Vertex>& vertices, const gp_Pnt& point, double tolerance)
{
    // On equal distances the later vertex wins, since the test uses <=. With a tolerance of 0,
    // only an exactly coincident end is joined.
    const TopoDS_Vertex* nearest = nullptr;
    double distance = tolerance;
    for (const TopoDS_Vertex& v : vertices) {
        double d = BRep_Tool::Pnt(v).Distance(point);
        if (d <= distance) {
            distance = d;
            nearest = &v;
        }
    }
    // The pointer into the vector is used only when no push_back happened, so it never dangles.
    if (!nearest) {
        vertices.push_back(BRepBuilderAPI_MakeVertex(point).Vertex());
        return vertices.back();
    }
    // The tolerance is written to the vertex's shared shape, so edges already made with it see it
    // too. Example: a gap of 1e-5 gives a tolerance of 1e-5 plus Precision::Confusion.
    BRep_Builder().UpdateVertex(*nearest, distance + Precision::Confusion());
    return *nearest;
}

}  // namespace

// Accepts any class that OwnerClassOf counts as a curve, and casts its payload to CurveData.
// Unknown tags and other classes give null.
CurveData* CurveOf(PK_ENTITY_t tag)
{
    Entity* e = Find(tag);
    return e && OwnerClassOf(e->cls) == PK_CLASS_curve ? static_cast<CurveData*>(e->data.get()) : nullptr;
}

SurfData* SurfOf(PK_ENTITY_t tag)
{
    Entity* e = Find(tag);
    return e && OwnerClassOf(e->cls) == PK_CLASS_surf ? static_cast<SurfData*>(e->data.get()) : nullptr;
}

// The class comes from what the payload holds, so the payload must be filled before this call;
// data must not be null.
PK_CURVE_t NewCurve(std::unique_ptr<CurveData> data)
{
    PK_CLASS_t cls = CurveClass(*data);
    return NewEntity(cls, std::move(data));
}

// For each pair of neighbouring distinct knots, samples eight points past the span's start.
// Example: knots {0,1,3} give spans [0,1] and [1,3]; the second samples 1.25, 1.5, up to 3. With
// firstOnly set, the search stops at the first collapsed span.
std::vector<PK_INTERVAL_t> CollapsedSpans(const CurveData& c, bool firstOnly)
{
    std::vector<PK_INTERVAL_t> spans;
    std::vector<double> knots = SpanKnots(c);
    for (size_t i = 1; i < knots.size(); ++i) {
        gp_Pnt first = Point(c, knots[i - 1]);
        bool collapsed = true;
        for (int k = 1; k <= 8 && collapsed; ++k)
            collapsed = first.Distance(Point(c, knots[i - 1] + (knots[i] - knots[i - 1]) * k / 8)) < kCollapsed;
        if (collapsed) {
            spans.push_back({{knots[i - 1], knots[i]}});
            if (firstOnly)
                break;
        }
    }
    return spans;
}

// Returns parameter pairs where non-neighbouring segments of a sampled polyline come within
// kCrossing. Curves with unbounded or non-finite ranges give no pairs. Neighbouring segments share
// an end, so j starts at i + 2.
std::vector<PK_INTERVAL_t> Crossings(const CurveData& c, bool firstOnly)
{
    std::vector<PK_INTERVAL_t> crossings;
    double t0, t1;
    Range(c, t0, t1);
    if (!(std::isfinite(t0) && std::isfinite(t1)) || std::abs(t0) >= kUnbounded || std::abs(t1) >= kUnbounded)
        return crossings;
    // A polyline of the curve: segments that are not neighbours must stay apart.
    std::vector<gp_Pnt> pts;
    std::vector<double> ts;
    for (int k = 0; k <= kCrossingSamples; ++k) {
        // Example: a range of [0,2] samples t = 0, 1/64, 2/64, up to 2.
        ts.push_back(t0 + (t1 - t0) * k / kCrossingSamples);
        pts.push_back(Point(c, ts.back()));
    }
    // When the ends meet, the first and last segments share a point as well, so that pair is
    // skipped below.
    bool closed = pts.front().Distance(pts.back()) < kCrossing;
    int n = kCrossingSamples;
    // Segments whose boxes lie apart by more than the crossing distance, with room for rounding
    // at the curve's size, cannot cross: only the others are measured, in the same order.
    double scale = 0;
    for (const gp_Pnt& p : pts)
        scale = std::max({scale, std::abs(p.X()), std::abs(p.Y()), std::abs(p.Z())});
    // Example: with coordinates up to 1000, the margin is 2e-7 plus 1e-9.
    const double margin = 2 * kCrossing + 1e-12 * scale;
    std::vector<Bnd_Box> boxes(pts.size() - 1);
    for (int i = 0; i < n; ++i) {
        boxes[size_t(i)].Add(pts[size_t(i)]);
        boxes[size_t(i)].Add(pts[size_t(i) + 1]);
        boxes[size_t(i)].Enlarge(margin);
    }
    for (int i = 0; i < n; ++i)
        for (int j = i + 2; j < n; ++j) {
            // IsOut answers true when the enlarged boxes do not overlap, so such pairs are not
            // measured.
            if ((closed && i == 0 && j == n - 1) || boxes[size_t(i)].IsOut(boxes[size_t(j)]))
                continue;
            if (SegmentDistance(pts[size_t(i)], pts[size_t(i) + 1], pts[size_t(j)], pts[size_t(j) + 1]) < kCrossing) {
                // Each reported value is the middle of one segment's parameter range, with the
                // earlier segment first.
                crossings.push_back({{0.5 * (ts[size_t(i)] + ts[size_t(i) + 1]), 0.5 * (ts[size_t(j)] + ts[size_t(j) + 1])}});
                if (firstOnly)
                    return crossings;
            }
        }
    return crossings;
}

// A basis decides first, giving spcurve. A plane curve is a bcurve only when it is a B-spline.
// Otherwise the 3D curve must be set and is classed by engine type; any type not listed is an
// icurve.
PK_CLASS_t CurveClass(const CurveData& c)
{
    if (!c.basis.IsNull())
        return PK_CLASS_spcurve;
    if (!c.curve2d.IsNull())
        return c.curve2d->IsKind(STANDARD_TYPE(Geom2d_BSplineCurve)) ? PK_CLASS_bcurve : PK_CLASS_icurve;
    const Handle(Geom_Curve)& k = c.curve;
    if (k->IsKind(STANDARD_TYPE(Geom_Line)))
        return PK_CLASS_line;
    if (k->IsKind(STANDARD_TYPE(Geom_Circle)))
        return PK_CLASS_circle;
    if (k->IsKind(STANDARD_TYPE(Geom_Ellipse)))
        return PK_CLASS_ellipse;
    if (k->IsKind(STANDARD_TYPE(Geom_BSplineCurve)))
        return PK_CLASS_bcurve;
    if (k->IsKind(STANDARD_TYPE(Geom_TrimmedCurve)))
        return PK_CLASS_trcurve;
    return PK_CLASS_icurve;
}

// Any surface type not listed here, Bezier included, is reported as bsurf.
PK_CLASS_t SurfClass(const Handle(Geom_Surface)& s)
{
    if (s->IsKind(STANDARD_TYPE(Geom_Plane)))
        return PK_CLASS_plane;
    if (s->IsKind(STANDARD_TYPE(Geom_CylindricalSurface)))
        return PK_CLASS_cyl;
    if (s->IsKind(STANDARD_TYPE(Geom_ConicalSurface)))
        return PK_CLASS_cone;
    if (s->IsKind(STANDARD_TYPE(Geom_SphericalSurface)))
        return PK_CLASS_sphere;
    if (s->IsKind(STANDARD_TYPE(Geom_ToroidalSurface)))
        return PK_CLASS_torus;
    if (s->IsKind(STANDARD_TYPE(Geom_OffsetSurface)))
        return PK_CLASS_offset;
    if (s->IsKind(STANDARD_TYPE(Geom_SurfaceOfLinearExtrusion)))
        return PK_CLASS_swept;
    if (s->IsKind(STANDARD_TYPE(Geom_SurfaceOfRevolution)))
        return PK_CLASS_spun;
    return PK_CLASS_bsurf;
}

// Chooses the check by the payload's dynamic type; any other payload adds no fault.
void CheckGeometry(const Payload* geometry, PK_ENTITY_t entity, std::vector<PK_check_fault_t>& faults)
{
    if (auto* c = dynamic_cast<const CurveData*>(geometry))
        CheckCurve(*c, entity, faults);
    else if (auto* s = dynamic_cast<const SurfData*>(geometry))
        CheckSurf(*s, entity, faults);
}

}  // namespace pk

using namespace pk;

// The axis must already be a unit vector to within 1e-8 of length 1. For example (0.6,0.8,0) is
// accepted, while (0,0,2) fails and is not normalised.
PK_ERROR_code_t PK_LINE_create(const PK_LINE_sf_t* sf, PK_LINE_t* line)
{
    const char* name = "PK_LINE_create";
    PK_ENTRY(name);
    *line = 0;
    if (!sf || !Finite(sf->location.coord, 3) || !Finite(sf->axis.coord, 3))
        return Fail(name, PK_ERROR_bad_value);
    gp_Vec axis(sf->axis.coord[0], sf->axis.coord[1], sf->axis.coord[2]);
    if (std::abs(axis.Magnitude() - 1) > 1e-8)
        return Fail(name, PK_ERROR_bad_value);
    auto data = std::make_unique<CurveData>();
    data->curve = new Geom_Line(gp_Pnt(sf->location.coord[0], sf->location.coord[1], sf->location.coord[2]),
                                gp_Dir(axis));
    *line = NewCurve(std::move(data));
    return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_LINE_ask(PK_LINE_t line, PK_LINE_sf_t* sf)
{
    PK_ENTRY("PK_LINE_ask");
    CurveData* c = CurveOf(line);
    // DownCast also accepts subclasses of Geom_Line. Trimmed curves and plane curves answer
    // wrong_class.
    auto l = c ? Handle(Geom_Line)::DownCast(c->curve) : Handle(Geom_Line)();
    if (l.IsNull())
        return Fail("PK_LINE_ask", PK_ERROR_wrong_class, line);
    const gp_Pnt& p = l->Position().Location();
    const gp_Dir& d = l->Position().Direction();
    *sf = {{{p.X(), p.Y(), p.Z()}}, {{d.X(), d.Y(), d.Z()}}};
    return PK_ERROR_no_errors;
}

// The vertex array holds n_vertices records of vertex_dim doubles. For a rational curve the last
// value is the weight and the coordinates are premultiplied by it, so (2,4,6,2) becomes pole
// (1,2,3) with weight 2. Two coordinates make a plane curve, three a space curve.
PK_ERROR_code_t PK_BCURVE_create(const PK_BCURVE_sf_t* sf, PK_BCURVE_t* bcurve)
{
    const char* name = "PK_BCURVE_create";
    PK_ENTRY(name);
    *bcurve = 0;
    // The knot count is checked by KnotArrays, not here.
    if (!sf || sf->degree < 1 || sf->n_vertices < 2 || !sf->vertex)
        return Fail(name, PK_ERROR_bad_value);
    int dim = sf->vertex_dim - (sf->is_rational ? 1 : 0);
    if (dim != 2 && dim != 3)
        return Fail(name, PK_ERROR_bad_value);
    const size_t nv = size_t(sf->n_vertices), vd = size_t(sf->vertex_dim);
    // Placeholders only: KnotArrays resizes them to the knot count.
    TColStd_Array1OfReal knots(1, 2);
    TColStd_Array1OfInteger mults(1, 2);
    // Every vertex value, weights included, must be finite.
    if (!Finite(sf->vertex, nv * vd) || !KnotArrays(sf->n_knots, sf->knot_mult, sf->knot, knots, mults))
        return Fail(name, PK_ERROR_bad_value);
    // Non-rational curves get weight 1 for every pole; any weight that is not positive fails
    // before division.
    TColStd_Array1OfReal weights(1, sf->n_vertices);
    for (size_t i = 0; i < nv; ++i) {
        double w = sf->is_rational ? sf->vertex[i * vd + vd - 1] : 1.0;
        if (!(w > 0))
            return Fail(name, PK_ERROR_bad_value);
        weights(int(i) + 1) = w;
    }
    // These flags are stored as given and returned unchanged by PK_BCURVE_ask; nothing here
    // derives them from the geometry.
    auto data = std::make_unique<CurveData>();
    data->form = sf->form;
    data->selfIntersecting = sf->self_intersecting;
    data->periodic = sf->is_periodic;
    data->closed = sf->is_closed;
    // On a nonzero code from Guard, the payload is dropped and *bcurve stays 0.
    PK_ERROR_code_t code = Guard(name, PK_ERROR_geometry_failed, [&]() -> PK_ERROR_code_t {
        if (dim == 3) {
            TColgp_Array1OfPnt poles(1, sf->n_vertices);
            for (size_t i = 0; i < nv; ++i) {
                const double* v = sf->vertex + i * vd;
                double w = weights(int(i) + 1);
                poles(int(i) + 1) = gp_Pnt(v[0] / w, v[1] / w, v[2] / w);
            }
            // The pole arrays and weights are captured by reference, so the periodic try and the
            // open fallback build from the same data.
            data->curve = PeriodicOrNot<Geom_BSplineCurve>(sf->is_periodic, [&](bool periodic) {
                return sf->is_rational
                           ? new Geom_BSplineCurve(poles, weights, knots, mults, sf->degree, periodic)
                           : new Geom_BSplineCurve(poles, knots, mults, sf->degree, periodic);
            });
        } else {
            TColgp_Array1OfPnt2d poles(1, sf->n_vertices);
            for (size_t i = 0; i < nv; ++i) {
                const double* v = sf->vertex + i * vd;
                double w = weights(int(i) + 1);
                poles(int(i) + 1) = gp_Pnt2d(v[0] / w, v[1] / w);
            }
            data->curve2d = PeriodicOrNot<Geom2d_BSplineCurve>(sf->is_periodic, [&](bool periodic) {
                return sf->is_rational
                           ? new Geom2d_BSplineCurve(poles, weights, knots, mults, sf->degree, periodic)
                           : new Geom2d_BSplineCurve(poles, knots, mults, sf->degree, periodic);
            });
        }
        return PK_ERROR_no_errors;
    });
    if (code)
        return code;
    *bcurve = NewCurve(std::move(data));
    return PK_ERROR_no_errors;
}

// Zeroing first leaves null arrays and zero counts in sf when the tag is not a B-spline curve.
// Rational vertices come back premultiplied, the reverse of create: pole (1,2,3) with weight 2
// gives (2,4,6,2). A plane curve gives a vertex_dim of 2 or 3.
PK_ERROR_code_t PK_BCURVE_ask(PK_BCURVE_t bcurve, PK_BCURVE_sf_t* sf)
{
    PK_ENTRY("PK_BCURVE_ask");
    *sf = PK_BCURVE_sf_t{};
    CurveData* c = CurveOf(bcurve);
    auto b3 = c ? Handle(Geom_BSplineCurve)::DownCast(c->curve) : Handle(Geom_BSplineCurve)();
    auto b2 = c ? Handle(Geom2d_BSplineCurve)::DownCast(c->curve2d) : Handle(Geom2d_BSplineCurve)();
    if (b3.IsNull() && b2.IsNull())
        return Fail("PK_BCURVE_ask", PK_ERROR_wrong_class, bcurve);
    bool rational = b3.IsNull() ? b2->IsRational() : b3->IsRational();
    int n = b3.IsNull() ? b2->NbPoles() : b3->NbPoles();
    int dim = b3.IsNull() ? 2 : 3;
    sf->degree = b3.IsNull() ? b2->Degree() : b3->Degree();
    sf->n_vertices = n;
    sf->vertex_dim = dim + (rational ? 1 : 0);
    sf->is_rational = rational;
    std::vector<double> v;
    for (int i = 1; i <= n; ++i) {
        // Read for every pole but used only when the curve is rational.
        double w = b3.IsNull() ? b2->Weight(i) : b3->Weight(i);
        double xyz[3] = {0, 0, 0};
        if (b3.IsNull()) {
            xyz[0] = b2->Pole(i).X();
            xyz[1] = b2->Pole(i).Y();
        } else {
            xyz[0] = b3->Pole(i).X();
            xyz[1] = b3->Pole(i).Y();
            xyz[2] = b3->Pole(i).Z();
        }
        for (int k = 0; k < dim; ++k)
            v.push_back(rational ? xyz[k] * w : xyz[k]);
        if (rational)
            v.push_back(w);
    }
    sf->vertex = CopyOut(v);
    sf->form = c->form;
    if (b3.IsNull())
        ToArrays(b2->Knots(), b2->Multiplicities(), &sf->n_knots, &sf->knot_mult, &sf->knot);
    else
        ToArrays(b3->Knots(), b3->Multiplicities(), &sf->n_knots, &sf->knot_mult, &sf->knot);
    // The knot type is always reported unset; it is not stored.
    sf->knot_type = PK_knot_unset_c;
    sf->is_periodic = c->periodic;
    sf->is_closed = c->closed;
    sf->self_intersecting = c->selfIntersecting;
    return PK_ERROR_no_errors;
}

// Always a space surface. Vertices run u-major, so vertex (i,j) starts at (i*nv + j)*vertex_dim;
// e.g. nv = 3, i = 1, j = 2 starts at 5*vertex_dim. vertex_dim must be 4 when rational and 3
// otherwise.
PK_ERROR_code_t PK_BSURF_create(const PK_BSURF_sf_t* sf, PK_BSURF_t* bsurf)
{
    const char* name = "PK_BSURF_create";
    PK_ENTRY(name);
    *bsurf = 0;
    if (!sf || sf->u_degree < 1 || sf->v_degree < 1 || sf->n_u_vertices < 2 || sf->n_v_vertices < 2 ||
        !sf->vertex || sf->vertex_dim != (sf->is_rational ? 4 : 3))
        return Fail(name, PK_ERROR_bad_value);
    const int nu = sf->n_u_vertices, nv = sf->n_v_vertices;
    const size_t vd = size_t(sf->vertex_dim);
    // Placeholders, resized by KnotArrays.
    TColStd_Array1OfReal uk(1, 2), vk(1, 2);
    TColStd_Array1OfInteger um(1, 2), vm(1, 2);
    if (!Finite(sf->vertex, size_t(nu) * size_t(nv) * vd) ||
        !KnotArrays(sf->n_u_knots, sf->u_knot_mult, sf->u_knot, uk, um) ||
        !KnotArrays(sf->n_v_knots, sf->v_knot_mult, sf->v_knot, vk, vm))
        return Fail(name, PK_ERROR_bad_value);
    TColgp_Array2OfPnt poles(1, nu, 1, nv);
    TColStd_Array2OfReal weights(1, nu, 1, nv);
    for (int i = 0; i < nu; ++i)
        for (int j = 0; j < nv; ++j) {
            const double* v = sf->vertex + (size_t(i) * size_t(nv) + size_t(j)) * vd;
            double w = sf->is_rational ? v[3] : 1.0;
            if (!(w > 0))
                return Fail(name, PK_ERROR_bad_value);
            poles(i + 1, j + 1) = gp_Pnt(v[0] / w, v[1] / w, v[2] / w);
            weights(i + 1, j + 1) = w;
        }
    auto data = std::make_unique<SurfData>();
    data->form = sf->form;
    data->selfIntersecting = sf->self_intersecting;
    data->uPeriodic = sf->is_u_periodic;
    data->vPeriodic = sf->is_v_periodic;
    data->uClosed = sf->is_u_closed;
    data->vClosed = sf->is_v_closed;
    // The surface is always built in non-periodic form. A requested periodic direction must pass
    // ClosesSmoothly for that direction (true for u, false for v), or the call answers
    // cant_make_periodic and makes no entity.
    PK_ERROR_code_t code = Guard(name, PK_ERROR_geometry_failed, [&]() -> PK_ERROR_code_t {
        data->surf = new Geom_BSplineSurface(poles, weights, uk, vk, um, vm, sf->u_degree, sf->v_degree);
        if ((sf->is_u_periodic && !ClosesSmoothly(*data->surf, true)) ||
            (sf->is_v_periodic && !ClosesSmoothly(*data->surf, false)))
            return Fail(name, PK_ERROR_cant_make_periodic);
        return PK_ERROR_no_errors;
    });
    if (code)
        return code;
    *bsurf = NewEntity(PK_CLASS_bsurf, std::move(data));
    return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_BSURF_ask(PK_BSURF_t bsurf, PK_BSURF_sf_t* sf)
{
    PK_ENTRY("PK_BSURF_ask");
    *sf = PK_BSURF_sf_t{};
    // FindData requires the class to be exactly bsurf.
    auto* s = FindData<SurfData>(bsurf, PK_CLASS_bsurf);
    auto b = s ? Handle(Geom_BSplineSurface)::DownCast(s->surf) : Handle(Geom_BSplineSurface)();
    if (b.IsNull())
        return Fail("PK_BSURF_ask", PK_ERROR_wrong_class, bsurf);
    // Rational in either direction makes every vertex carry a weight.
    bool rational = b->IsURational() || b->IsVRational();
    sf->u_degree = b->UDegree();
    sf->v_degree = b->VDegree();
    sf->n_u_vertices = b->NbUPoles();
    sf->n_v_vertices = b->NbVPoles();
    sf->vertex_dim = rational ? 4 : 3;
    sf->is_rational = rational;
    std::vector<double> v;
    for (int i = 1; i <= b->NbUPoles(); ++i)
        for (int j = 1; j <= b->NbVPoles(); ++j) {
            gp_Pnt p = b->Pole(i, j);
            double w = rational ? b->Weight(i, j) : 1.0;
            // Coordinates are premultiplied by the weight, matching the layout that create divides
            // out; for non-rational surfaces w is 1.
            v.insert(v.end(), {p.X() * w, p.Y() * w, p.Z() * w});
            if (rational)
                v.push_back(w);
        }
    sf->vertex = CopyOut(v);
    sf->form = s->form;
    ToArrays(b->UKnots(), b->UMultiplicities(), &sf->n_u_knots, &sf->u_knot_mult, &sf->u_knot);
    ToArrays(b->VKnots(), b->VMultiplicities(), &sf->n_v_knots, &sf->v_knot_mult, &sf->v_knot);
    sf->u_knot_type = sf->v_knot_type = PK_knot_unset_c;
    sf->is_u_periodic = s->uPeriodic;
    sf->is_v_periodic = s->vPeriodic;
    sf->is_u_closed = s->uClosed;
    sf->is_v_closed = s->vClosed;
    sf->self_intersecting = s->selfIntersecting;
    return PK_ERROR_no_errors;
}

// Any curve class is accepted. Unbounded ends, such as those of a line, come back clamped to plus
// or minus 1e10.
PK_ERROR_code_t PK_CURVE_ask_interval(PK_CURVE_t curve, PK_INTERVAL_t* interval)
{
    PK_ENTRY("PK_CURVE_ask_interval");
    CurveData* c = CurveOf(curve);
    if (!c)
        return Fail("PK_CURVE_ask_interval", PK_ERROR_wrong_class, curve);
    double t0, t1;
    Range(*c, t0, t1);
    *interval = {{Clamp(t0), Clamp(t1)}};
    return PK_ERROR_no_errors;
}

// Builds one edge per curve on its interval, shares end vertices across all the curves within
// options->tolerance, and joins the edges into one wire in the given order. Only curves with a 3D
// curve are accepted. The interval is not checked against the curve's range here; an edge the
// engine cannot make answers geometry_failed.
PK_ERROR_code_t PK_CURVE_make_wire_body_2(int n_curves, const PK_CURVE_t* curves,
                                          const PK_INTERVAL_t* intervals,
                                          const PK_CURVE_make_wire_body_o_t* options, PK_BODY_t* body,
                                          int* n_new_edges, PK_EDGE_t** new_edges, int** edge_index)
{
    const char* name = "PK_CURVE_make_wire_body_2";
    PK_ENTRY(name);
    *body = 0;
    // The optional outputs are cleared first, so every failure leaves them empty.
    if (n_new_edges)
        *n_new_edges = 0;
    if (new_edges)
        *new_edges = nullptr;
    if (edge_index)
        *edge_index = nullptr;
    // The version must be 2. The !(>= 0) form also rejects a NaN tolerance.
    if (n_curves < 1 || !curves || !intervals || !options || options->o_t_version != 2 ||
        !(options->tolerance >= 0) || !std::isfinite(options->tolerance))
        return Fail(name, PK_ERROR_bad_value);
    std::vector<TopoDS_Edge> edges;
    // One list for all curves, so ends of different curves can join, and so can the two ends of
    // one curve, closing a loop. Example: (1,0,0) and (1,0,1e-5) with a tolerance of 1e-4 share a
    // vertex.
    std::vector<TopoDS_Vertex> ends;
    PK_ERROR_code_t code = Guard(name, PK_ERROR_geometry_failed, [&]() -> PK_ERROR_code_t {
        for (int i = 0; i < n_curves; ++i) {
            CurveData* c = CurveOf(curves[i]);
            if (!c || c->curve.IsNull())
                return Fail(name, PK_ERROR_wrong_class, curves[i]);
            const double* t = intervals[i].value;
            if (!Finite(t, 2) || !(t[1] > t[0]))
                return Fail(name, PK_ERROR_bad_value, curves[i]);
            // Only a self-intersection fault rejects the curve. A curve with a collapsed span
            // passes, because CheckCurve reports that span first and stops.
            if (CheckingSelfInt()) {
                std::vector<PK_check_fault_t> faults;
                CheckCurve(*c, curves[i], faults);
                if (!faults.empty() && faults[0].state == PK_check_state_self_int_c)
                    return Fail(name, PK_ERROR_self_intersecting, curves[i]);
            }
            // Start is resolved before end, so a curve whose ends lie within tolerance of each
            // other gets one vertex for both.
            TopoDS_Vertex start = EndVertex(ends, c->curve->Value(t[0]), options->tolerance);
            TopoDS_Vertex end = EndVertex(ends, c->curve->Value(t[1]), options->tolerance);
            BRepBuilderAPI_MakeEdge make(c->curve, start, end, t[0], t[1]);
            if (!make.IsDone())
                return Fail(name, PK_ERROR_geometry_failed, curves[i]);
            edges.push_back(make.Edge());
        }
        return PK_ERROR_no_errors;
    });
    if (code)
        return code;
    TopoDS_Shape shape;
    code = Guard(name, PK_ERROR_geometry_failed, [&]() -> PK_ERROR_code_t {
        BRepBuilderAPI_MakeWire wire;
        for (const TopoDS_Edge& edge : edges) {
            wire.Add(edge);
            // A disconnected edge ends the build at once; edges are never reordered to connect
            // them.
            if (wire.Error() == BRepBuilderAPI_DisconnectedWire)
                return Fail(name, PK_ERROR_disjoint_wire);
        }
        if (!wire.IsDone())
            return Fail(name, PK_ERROR_geometry_failed);
        shape = wire.Wire();
        return PK_ERROR_no_errors;
    });
    if (code)
        return code;
    *body = RegisterBody(shape);
    BodyData* b = Body(*body);
    std::vector<PK_EDGE_t> made;
    std::vector<int> index;
    const int edgeKind = KindOf(PK_CLASS_edge);
    // The wire holds its edges in the order they were added; joining them may have made new
    // edges of the given ones, so they are matched by position.
    std::vector<TopoDS_Shape> inWire;
    for (TopoDS_Iterator it(shape); it.More(); it.Next())
        inWire.push_back(it.Value());
    for (int i = 0; i < n_curves; ++i) {
        // FindIndex answers 0 when the edge is absent; that curve then gets no tag and no index
        // entry.
        int at = b->maps[edgeKind].FindIndex(size_t(i) < inWire.size() ? inWire[size_t(i)] : edges[size_t(i)]);
        if (at == 0)
            continue;
        // The map's indices start at 1, while the tag list starts at 0.
        made.push_back(b->tags[edgeKind][size_t(at) - 1]);
        index.push_back(i);
        // The edge runs on the given curve itself unless that curve already serves a body.
        Entity* c = Find(curves[i]);
        // A curve already owned, or whose engine curve already serves this body, stays as it is.
        // The same curve listed twice is therefore claimed only once.
        if (c->owner == 0 && !b->geometry.count(CurveOf(curves[i])->curve.get())) {
            SetOwner(curves[i], *body);
            b->geometry[CurveOf(curves[i])->curve.get()] = curves[i];
        }
    }
    // The count may be below n_curves when edges were not found in the body's map.
    if (n_new_edges)
        *n_new_edges = int(made.size());
    if (new_edges)
        *new_edges = CopyOut(made);
    if (edge_index)
        *edge_index = CopyOut(index);
    return PK_ERROR_no_errors;
}

// Only curves and surfaces are checked, and only when options->geom is yes; otherwise no faults
// are reported. The checks here add at most one fault. A max_faults of zero or less means no
// limit.
PK_ERROR_code_t PK_GEOM_check(PK_GEOM_t geom, const PK_GEOM_check_o_t* options, int* n_faults,
                              PK_check_fault_t** faults)
{
    const char* name = "PK_GEOM_check";
    PK_ENTRY(name);
    *n_faults = 0;
    *faults = nullptr;
    Entity* e = Find(geom);
    PK_CLASS_t owner = e ? OwnerClassOf(e->cls) : 0;
    // The class check comes before the options check, so a wrong class is reported even when the
    // options are bad.
    if (owner != PK_CLASS_curve && owner != PK_CLASS_surf)
        return Fail(name, PK_ERROR_wrong_class, geom);
    if (!options || options->o_t_version != 2)
        return Fail(name, PK_ERROR_bad_value, geom);
    std::vector<PK_check_fault_t> found;
    // Failures inside the checks surface as PK_ERROR_check_failed, leaving *faults null and
    // *n_faults at zero.
    PK_ERROR_code_t code = Guard(name, PK_ERROR_check_failed, [&]() -> PK_ERROR_code_t {
        if (options->geom == PK_check_geom_yes_c)
            CheckGeometry(e->data.get(), geom, found);
        return PK_ERROR_no_errors;
    });
    if (code)
        return code;
    if (options->max_faults > 0 && int(found.size()) > options->max_faults)
        found.resize(size_t(options->max_faults));
    *n_faults = int(found.size());
    *faults = CopyOut(found);
    return PK_ERROR_no_errors;
}
