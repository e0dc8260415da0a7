// Curve polylines and render lines: points along a curve within chord and angular tolerances,
// parametric hatch lines of faces sent through the frustrum's graphical output, and the
// multi-processing settings that drawing callers save and restore around them.
#include <cmath>

#include <BRepAdaptor_Curve2d.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <GCPnts_TangentialDeflection.hxx>
#include <Geom2dAdaptor_Curve.hxx>
#include <Geom2dHatch_Hatcher.hxx>
#include <Geom2dHatch_Intersector.hxx>
#include <Geom2d_Line.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <HatchGen_Domain.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>

#include "kits/pk/pk_occt.h"

namespace pk {
namespace {

// Stored only: every call runs on the caller's thread.
PK_SESSION_smp_o_t smpSettings{1, PK_SESSION_smp_off_c, 1, PK_LOGICAL_false};

// A polyline of a curve between two parameters, within the chord and angle (0: the defaults
// of a tenth of the span's length and 0.5 radians).
std::vector<gp_Pnt> Polyline(const Adaptor3d_Curve& curve, double t0, double t1, double chord, double angle)
{
    // A zero, negative or NaN angle falls back to the default.
    if (!(angle > 0))
        angle = 0.5;
    // The default uses the distance between the span's end points, not its length: ends 10 apart
    // give a chord of 1.0000001, and a closed span whose ends coincide gives only 1e-7.
    if (!(chord > 0))
        chord = 0.1 * curve.Value(t0).Distance(curve.Value(t1)) + 1e-7;
    // The engine's sampler takes the angle before the chord.
    GCPnts_TangentialDeflection sampler(curve, t0, t1, angle, chord);
    std::vector<gp_Pnt> points;
    // The sampler's points are numbered from 1.
    for (int i = 1; i <= sampler.NbPoints(); ++i)
        points.push_back(sampler.Value(i));
    return points;
}

// The face's hatch lines at one iso value, clipped to its boundary, as polylines.
void HatchFace(const TopoDS_Face& face, double spacingU, double spacingV, double chord, PK_FRU_go_f_t segment)
{
    double u0, u1, v0, v1;
    BRepTools::UVBounds(face, u0, u1, v0, v1);
    // The hatcher works in the face's (u, v) space with tight intersection and confusion
    // tolerances.
    Geom2dHatch_Hatcher hatcher(Geom2dHatch_Intersector(1e-10, 1e-10), 1e-9, 1e-9);
    std::vector<Geom2dAdaptor_Curve> boundary;
    // Each edge's curve on this face becomes a boundary element, with the edge's orientation
    // telling the hatcher which side is inside.
    for (TopExp_Explorer ex(face, TopAbs_EDGE); ex.More(); ex.Next()) {
        const TopoDS_Edge& edge = TopoDS::Edge(ex.Current());
        double f, l;
        Handle(Geom2d_Curve) pcurve = BRep_Tool::CurveOnSurface(edge, face, f, l);
        // Edges with no curve on the face, or with an empty parameter range, are left out of the
        // boundary.
        if (pcurve.IsNull() || std::fabs(l - f) < 1e-12)
            continue;
        hatcher.AddElement(Geom2dAdaptor_Curve(pcurve, f, l), edge.Orientation());
    }
    Handle(Geom_Surface) surf = BRep_Tool::Surface(face);
    // Iso-lines strictly inside the parameter box: the box's sides are the face's own edges.
    struct Hatch {
        // The number AddHatching returned for the line, used to query the hatcher afterwards.
        int index;
        bool alongV;  // a line of constant u, running along v
        double at;
    };
    std::vector<Hatch> hatches;
    auto addLines = [&](double lo, double hi, double step, bool alongV) {
        // No lines are made for a step that is not positive, or for a box less than half a step
        // across.
        if (!(step > 0) || !(hi - lo > step * 0.5))
            return;
        // For example, lo = 0, hi = 1 and step = 0.25 give lines at 0.25, 0.5 and 0.75; k = 4
        // reaches 1, which fails the 1e-6 step margin below hi.
        for (int k = 1; lo + k * step < hi - step * 1e-6; ++k) {
            const double at = lo + k * step;
            gp_Lin2d line = alongV ? gp_Lin2d(gp_Pnt2d(at, 0), gp_Dir2d(0, 1)) : gp_Lin2d(gp_Pnt2d(0, at), gp_Dir2d(1, 0));
            hatches.push_back({hatcher.AddHatching(Geom2dAdaptor_Curve(new Geom2d_Line(line))), alongV, at});
        }
    };
    addLines(u0, u1, spacingU, true);
    addLines(v0, v1, spacingV, false);
    // Trim intersects every hatch line with the boundary in one pass, and must come before
    // ComputeDomains.
    hatcher.Trim();
    for (const auto& [h, alongV, at] : hatches) {
        // Lines the hatcher could not trim or split into domains are skipped without an error.
        if (!hatcher.TrimDone(h))
            continue;
        hatcher.ComputeDomains(h);
        if (!hatcher.IsDone(h))
            continue;
        // A line of constant u follows UIso, and one of constant v follows VIso, so the iso-curve
        // is parameterised like the hatch line.
        Handle(Geom_Curve) iso = alongV ? surf->UIso(at) : surf->VIso(at);
        GeomAdaptor_Curve curve(iso);
        for (int d = 1; d <= hatcher.NbDomains(h); ++d) {
            const HatchGen_Domain& domain = hatcher.Domain(h, d);
            // Domains that run off without an end point are skipped.
            if (!domain.HasFirstPoint() || !domain.HasSecondPoint())
                continue;
            // The hatch line passes through the axis origin, so its parameter is u or v itself.
            const double t0 = domain.FirstPoint().Parameter(), t1 = domain.SecondPoint().Parameter();
            if (t1 - t0 < 1e-12)
                continue;
            // Angle 0 makes Polyline use its 0.5 radian default; chord 0 makes it use its per-span
            // default.
            std::vector<gp_Pnt> points = Polyline(curve, t0, t1, chord, 0);
            std::vector<double> geometry;
            for (const gp_Pnt& p : points)
                geometry.insert(geometry.end(), {p.X(), p.Y(), p.Z()});
            // No tags are sent, and nGeometry counts points, while geometry holds three values for
            // each.
            const int type = PK_GO_segment_hatch_line, nTags = 0, nGeometry = int(points.size()), nLineTypes = 2;
            const int lineTypes[2] = {PK_GO_line_type_solid, PK_GO_line_polyline};
            // The failure flag the callback sets is not read.
            int failure = 0;
            segment(&type, &nTags, nullptr, &nGeometry, geometry.data(), &nLineTypes, lineTypes, &failure);
        }
    }
}

}  // namespace
}  // namespace pk

using namespace pk;

PK_ERROR_code_t PK_SESSION_ask_smp(PK_SESSION_smp_o_t* options)
{
    if (!options)
        return Fail("PK_SESSION_ask_smp", PK_ERROR_bad_value);
    *options = smpSettings;
    return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_SESSION_set_smp(const PK_SESSION_smp_o_t* options)
{
    // Only the smp switch is checked; the other fields are stored as given.
    if (!options || (options->smp != PK_SESSION_smp_off_c && options->smp != PK_SESSION_smp_on_c))
        return Fail("PK_SESSION_set_smp", PK_ERROR_bad_value);
    smpSettings = *options;
    // The stored version is always 1, whatever the caller passed.
    smpSettings.o_t_version = 1;
    return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_CURVE_output_vectors(PK_CURVE_t curve, PK_INTERVAL_t interval,
                                        const PK_CURVE_output_vectors_o_t* options, int* n_vectors,
                                        PK_VECTOR_t** vectors)
{
    const char* name = "PK_CURVE_output_vectors";
    PK_ENTRY(name);
    // Options are required here, and both outputs are cleared once the pointers are known.
    if (!n_vectors || !vectors || !options)
        return Fail(name, PK_ERROR_bad_value);
    *n_vectors = 0;
    *vectors = nullptr;
    Entity* e = Find(curve);
    // OwnerClassOf maps each curve subclass to the curve class, so any kind of curve is accepted.
    if (!e || OwnerClassOf(e->cls) != PK_CLASS_curve)
        return Fail(name, PK_ERROR_wrong_class, curve);
    const CurveData& c = *static_cast<CurveData*>(e->data.get());
    double t0 = interval.value[0], t1 = interval.value[1];
    // A sum that is not finite catches NaN or infinity in either end (inf + -inf is NaN), and the
    // interval must increase.
    if (c.curve.IsNull() || !std::isfinite(t0 + t1) || !(t1 > t0))
        return Fail(name, PK_ERROR_bad_value, curve);
    return Guard(name, PK_ERROR_geometry_failed, [&]() -> PK_ERROR_code_t {
        GeomAdaptor_Curve adaptor(c.curve);
        std::vector<gp_Pnt> points =
            Polyline(adaptor, t0, t1, options->chord_tolerance, options->angular_tolerance);
        std::vector<PK_VECTOR_t> out;
        for (const gp_Pnt& p : points)
            out.push_back({{p.X(), p.Y(), p.Z()}});
        return HandList(name, out, n_vectors, vectors);
    });
}

PK_ERROR_code_t PK_TOPOL_render_line(int n_topols, const PK_TOPOL_t* topols, const PK_ENTITY_t* transfs,
                                     const void* view, const PK_TOPOL_render_line_o_t* options)
{
    const char* name = "PK_TOPOL_render_line";
    PK_ENTRY(name);
    // At least one entity is needed, and transfs must be null; any transforms are refused.
    if (!options || n_topols <= 0 || !topols || transfs)
        return Fail(name, PK_ERROR_bad_value);
    PK_SESSION_frustrum_t frustrum;
    PK_SESSION_ask_frustrum(&frustrum);
    auto segment = reinterpret_cast<PK_FRU_go_f_t>(frustrum.graphics[PK_FRU_go_segment]);
    // Only parametric hatching is drawn; any other hatching, or no segment function in the
    // frustrum, returns success with nothing drawn.
    if (options->hatching != PK_render_hatch_parametric_c || !segment)
        return PK_ERROR_no_errors;
    // An unset chord tolerance becomes 0, which gives each hatch line its own default chord.
    const double chord = options->chord_tolerance.is_set ? options->chord_tolerance.value : 0;
    for (int i = 0; i < n_topols; ++i) {
        TopoDS_Shape shape;
        // Each entry may be a body or one of its topological entities; anything else fails, even
        // after earlier entries were drawn.
        if (BodyData* b = Body(topols[i]))
            shape = b->shape;
        else if (!BodyOf(topols[i], &shape))
            return Fail(name, PK_ERROR_wrong_class, topols[i]);
        PK_ERROR_code_t error = Guard(name, PK_ERROR_geometry_failed, [&]() -> PK_ERROR_code_t {
            for (TopExp_Explorer ex(shape, TopAbs_FACE); ex.More(); ex.Next())
                HatchFace(TopoDS::Face(ex.Current()), options->hatch_spacing_u, options->hatch_spacing_v, chord,
                          segment);
            return PK_ERROR_no_errors;
        });
        // The first entity that fails stops the call, with the segments of earlier entities
        // already sent.
        if (error)
            return error;
    }
    return PK_ERROR_no_errors;
}
