// Repairs: edge precision and its tightening, edge and face repair through the engine's shape
// healing, collapsed spans and self-crossings of curves and surfaces cut away or refitted, and
// B-surfaces fitted to other surfaces.
#include <algorithm>
#include <cmath>

#include <BRep_Tool.hxx>
#include <GeomAPI_PointsToBSplineSurface.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <ShapeAnalysis_Edge.hxx>
#include <ShapeBuild_ReShape.hxx>
#include <ShapeFix_Edge.hxx>
#include <ShapeFix_Face.hxx>
#include <ShapeFix_ShapeTolerance.hxx>
#include <Standard_Failure.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>

#include "kits/pk/pk_occt.h"

namespace pk {
namespace {

// A 24-sample step gives a 25 × 25 grid of 625 source points.
constexpr int kFitSamples = 24;       // samples per direction of a surface being fitted
// The limit is an absolute distance in model units.
constexpr double kCollapsed = 1e-9;   // a span whose samples stay this close is a point

// Returns false for a tag that is not an edge; shape and *body are written only on success.
bool EdgeShape(PK_EDGE_t edge, TopoDS_Edge& shape, BodyData** body = nullptr)
{
    TopoDS_Shape s;
    BodyData* b = BodyOf(edge, TopAbs_EDGE, &s);
    if (!b)
        return false;
    shape = TopoDS::Edge(s);
    if (body)
        *body = b;
    return true;
}

// A null handle for a tag that is not a surface, or a surface that is not a B-surface.
Handle(Geom_BSplineSurface) BSplineOf(PK_SURF_t surf)
{
    SurfData* s = SurfOf(surf);
    return s ? Handle(Geom_BSplineSurface)::DownCast(s->surf) : Handle(Geom_BSplineSurface)();
}

PK_ENTITY_t NewSurf(const Handle(Geom_Surface)& surf)
{
    auto data = std::make_unique<SurfData>();
    data->surf = surf;
    PK_CLASS_t cls = SurfClass(surf);
    return NewEntity(cls, std::move(data));
}

// The calls of this file take an entity of their kind (known when the tag names one) and
// version 1 options: the error of anything else, or none.
template <class Options>
PK_ERROR_code_t CheckCall(const char* name, bool known, PK_ENTITY_t tag, const Options* options)
{
    // The kind is checked before the options, so a wrong entity reports wrong class even when the
    // options are missing too.
    if (!known)
        return Fail(name, PK_ERROR_wrong_class, tag);
    if (!options || options->o_t_version != 1)
        return Fail(name, PK_ERROR_bad_value, tag);
    // No error is 0, so callers test the result with if and return it at once.
    return PK_ERROR_no_errors;
}

// Pieces for the caller: the geometry, each marked sound.
void HandPieces(const std::vector<PK_GEOM_t>& made, PK_geom_pieces_t* pieces)
{
    pieces->n_pieces = int(made.size());
    pieces->pieces = CopyOut(made);
    // Every piece is marked ok; no other piece type is produced.
    std::vector<PK_TOKEN_t> types(made.size(), PK_fix_piece_ok_c);
    pieces->piece_types = CopyOut(types);
}

// The parts of a curve's range outside the given parameter ranges.
std::vector<std::pair<double, double>> Between(double t0, double t1, std::vector<std::pair<double, double>> cuts)
{
    // Cuts are sorted by start, and the max below merges overlaps: t0 = 0, t1 = 10 with cuts (6,
    // 7), (2, 3) and (2.5, 4) keep (0, 2), (4, 6) and (7, 10).
    std::sort(cuts.begin(), cuts.end());
    std::vector<std::pair<double, double>> keep;
    double from = t0;
    for (auto [a, b] : cuts) {
        if (a > from)
            keep.push_back({from, a});
        from = std::max(from, b);
    }
    if (t1 > from)
        keep.push_back({from, t1});
    return keep;
}

// Copies of the curve over each range.
std::vector<PK_GEOM_t> CurvePieces(const CurveData& c, const std::vector<std::pair<double, double>>& ranges)
{
    std::vector<PK_GEOM_t> made;
    for (auto [a, b] : ranges) {
        auto piece = std::make_unique<CurveData>();
        // A 3D B-curve is used before a 2D one; curves of any other form make no pieces, so the
        // result can be shorter than ranges.
        if (auto b3 = Handle(Geom_BSplineCurve)::DownCast(c.curve)) {
            // Segment trims a copy, so the source curve is not changed.
            Handle(Geom_BSplineCurve) copy = Handle(Geom_BSplineCurve)::DownCast(b3->Copy());
            copy->Segment(a, b);
            piece->curve = copy;
        } else if (auto b2 = Handle(Geom2d_BSplineCurve)::DownCast(c.curve2d)) {
            Handle(Geom2d_BSplineCurve) copy = Handle(Geom2d_BSplineCurve)::DownCast(b2->Copy());
            copy->Segment(a, b);
            piece->curve2d = copy;
        } else {
            continue;
        }
        made.push_back(NewCurve(std::move(piece)));
    }
    return made;
}

// Knot spans of a B-surface, in u then v, whose samples collapse to a point along the other
// direction's whole range.
std::vector<std::pair<int, PK_INTERVAL_t>> SurfCollapsed(const Geom_BSplineSurface& b)
{
    std::vector<std::pair<int, PK_INTERVAL_t>> found;
    double u0, u1, v0, v1;
    b.Bounds(u0, u1, v0, v1);
    for (int dir = 0; dir < 2; ++dir) {
        const TColStd_Array1OfReal& k = dir == 0 ? b.UKnots() : b.VKnots();
        // Each span lies between consecutive knots of the chosen direction.
        for (int i = k.Lower() + 1; i <= k.Upper(); ++i) {
            bool collapsed = true;
            // The span is tested at 5 places across the other direction (its ends and quarters),
            // comparing 4 points along the span (its quarters and its end) with the span's start;
            // every distance must stay under kCollapsed.
            for (int a = 0; a <= 4 && collapsed; ++a) {
                double other = dir == 0 ? v0 + (v1 - v0) * a / 4 : u0 + (u1 - u0) * a / 4;
                gp_Pnt first = dir == 0 ? b.Value(k(i - 1), other) : b.Value(other, k(i - 1));
                for (int s = 1; s <= 4 && collapsed; ++s) {
                    double t = k(i - 1) + (k(i) - k(i - 1)) * s / 4;
                    collapsed = first.Distance(dir == 0 ? b.Value(t, other) : b.Value(other, t)) < kCollapsed;
                }
            }
            // A collapsed span is recorded with direction 0 for u or 1 for v.
            if (collapsed)
                found.push_back({dir, PK_INTERVAL_t{{k(i - 1), k(i)}}});
        }
    }
    return found;
}

// The crossings of a surface's iso-curves at its knot lines, as (u, v) pairs.
std::vector<double> SurfCrossings(const Geom_BSplineSurface& b)
{
    std::vector<double> uv;
    for (int dir = 0; dir < 2; ++dir) {
        const TColStd_Array1OfReal& k = dir == 0 ? b.UKnots() : b.VKnots();
        // The iso-curve at every knot is checked, the end knots included.
        for (int i = k.Lower(); i <= k.Upper(); ++i) {
            CurveData iso;
            iso.curve = dir == 0 ? b.UIso(k(i)) : b.VIso(k(i));
            for (const PK_INTERVAL_t& x : Crossings(iso, true)) {
                // The crossing's first parameter is along the iso-curve: for the UIso at u = k the
                // pair is (k, v), and for the VIso at v = k it is (u, k).
                uv.push_back(dir == 0 ? k(i) : x.value[0]);
                uv.push_back(dir == 0 ? x.value[0] : k(i));
            }
        }
    }
    return uv;
}

Handle(Geom_BSplineSurface) Fit(const Geom_Surface& source, const PK_UVBOX_t& box, double tolerance, double* deviation)
{
    const double* p = box.param;
    // The grid is indexed from 1, with i across u and j across v.
    TColgp_Array2OfPnt points(1, kFitSamples + 1, 1, kFitSamples + 1);
    for (int i = 0; i <= kFitSamples; ++i)
        for (int j = 0; j <= kFitSamples; ++j)
            points(i + 1, j + 1) = source.Value(p[0] + (p[2] - p[0]) * i / kFitSamples,
                                                p[1] + (p[3] - p[1]) * j / kFitSamples);
    // The fit uses degrees 3 to 8 with C2 continuity, within the given tolerance.
    GeomAPI_PointsToBSplineSurface fit(points, 3, 8, GeomAbs_C2, tolerance);
    if (!fit.IsDone())
        return nullptr;
    Handle(Geom_BSplineSurface) made = fit.Surface();
    // The fit is judged between the samples it was made from.
    double u0, u1, v0, v1, worst = 0;
    made->Bounds(u0, u1, v0, v1);
    for (int i = 0; i < kFitSamples; ++i)
        for (int j = 0; j < kFitSamples; ++j) {
            // Each cell's centre is taken by the same fractions of the source box and of the
            // fitted surface's own bounds; for example, i = 0 gives s = 0.5 / 24.
            double s = (i + 0.5) / kFitSamples, t = (j + 0.5) / kFitSamples;
            gp_Pnt want = source.Value(p[0] + (p[2] - p[0]) * s, p[1] + (p[3] - p[1]) * t);
            worst = std::max(worst, want.Distance(made->Value(u0 + (u1 - u0) * s, v0 + (v1 - v0) * t)));
        }
    *deviation = worst;
    return made;
}

}  // namespace
}  // namespace pk

using namespace pk;

PK_ERROR_code_t PK_EDGE_ask_precision(PK_EDGE_t edge, double* precision)
{
    PK_ENTRY("PK_EDGE_ask_precision");
    TopoDS_Edge e;
    if (!EdgeShape(edge, e))
        return Fail("PK_EDGE_ask_precision", PK_ERROR_wrong_class, edge);
    *precision = BRep_Tool::Tolerance(e);
    return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_EDGE_optimise(PK_EDGE_t edge, const PK_EDGE_optimise_o_t* options, double* precision,
                                 PK_TOKEN_t* result)
{
    const char* name = "PK_EDGE_optimise";
    PK_ENTRY(name);
    *result = PK_EDGE_optimise_unchanged_c;
    TopoDS_Edge e;
    // CheckCall reports a tag that is not an edge as wrong class, then checks the options.
    if (PK_ERROR_code_t error = CheckCall(name, EdgeShape(edge, e), edge, options))
        return error;
    return Guard(name, PK_ERROR_geometry_failed, [&]() -> PK_ERROR_code_t {
        double before = BRep_Tool::Tolerance(e), deviation = 0;
        // The tolerance the edge needs is the deviation of its curves from each other.
        ShapeAnalysis_Edge().CheckSameParameter(e, deviation);
        // The tolerance is only ever lowered; a deviation at or above the current tolerance leaves
        // the edge unchanged.
        if (deviation < before) {
            // The target is floored at Precision::Confusion and then capped by max_tolerance, and
            // the cap wins: before 1e-3, deviation 2e-8 and max 5e-8 give 5e-8.
            double wanted = std::max(deviation, Precision::Confusion());
            if (options->max_tolerance > 0)
                wanted = std::min(wanted, options->max_tolerance);
            if (wanted < before) {
                // The edge's tolerance is limited to exactly the target value.
                ShapeFix_ShapeTolerance().LimitTolerance(e, wanted, wanted, TopAbs_EDGE);
                *result = PK_EDGE_optimise_improved_c;
            }
        }
        *precision = BRep_Tool::Tolerance(e);
        return PK_ERROR_no_errors;
    });
}

PK_ERROR_code_t PK_EDGE_repair(int n_edges, const PK_EDGE_t* edges, const PK_EDGE_repair_o_t* options,
                               PK_TOPOL_track_r_t* tracking)
{
    const char* name = "PK_EDGE_repair";
    PK_ENTRY(name);
    // Tracking is cleared first, so it is empty on every return.
    if (tracking)
        *tracking = PK_TOPOL_track_r_t{};
    // These options must be version 3, unlike the version 1 options the rest of the file takes.
    if (n_edges < 1 || !edges || !options || options->o_t_version != 3)
        return Fail(name, PK_ERROR_bad_value);
    // Every tag is checked before any edge is touched, so one bad tag changes nothing.
    for (int i = 0; i < n_edges; ++i) {
        TopoDS_Edge e;
        if (!EdgeShape(edges[i], e))
            return Fail(name, PK_ERROR_wrong_class, edges[i]);
    }
    // The engine mends edges in place: their tags and shapes stay, so nothing is tracked.
    return Guard(name, PK_ERROR_geometry_failed, [&]() -> PK_ERROR_code_t {
        for (int i = 0; i < n_edges; ++i) {
            TopoDS_Edge e;
            BodyData* b = nullptr;
            EdgeShape(edges[i], e, &b);
            ShapeFix_Edge fix;
            TopTools_IndexedDataMapOfShapeListOfShape faces;
            // Faces are mapped from the whole body for each edge; an edge found in no face gets no
            // pcurve fix.
            TopExp::MapShapesAndAncestors(b->shape, TopAbs_EDGE, TopAbs_FACE, faces);
            if (options->fix_pcurves && faces.Contains(e))
                for (const TopoDS_Shape& f : faces.FindFromKey(e))
                    fix.FixAddPCurve(e, TopoDS::Face(f), false, options->tolerance);
            if (options->fix_geometry) {
                // A missing 3D curve is built before same-parameter is enforced, which needs a 3D
                // curve.
                fix.FixAddCurve3d(e);
                fix.FixSameParameter(e, options->tolerance);
            }
            if (options->fix_vertices)
                fix.FixVertexTolerance(e);
        }
        return PK_ERROR_no_errors;
    });
}

PK_ERROR_code_t PK_FACE_repair(PK_FACE_t face, const PK_FACE_repair_o_t* options, PK_TOPOL_track_r_t* tracking)
{
    const char* name = "PK_FACE_repair";
    PK_ENTRY(name);
    if (tracking)
        *tracking = PK_TOPOL_track_r_t{};
    TopoDS_Shape shape;
    BodyData* b = BodyOf(face, TopAbs_FACE, &shape);
    if (PK_ERROR_code_t error = CheckCall(name, b, face, options))
        return error;
    // The face's owning body is rebuilt from the mended shape.
    PK_BODY_t body = Find(face)->owner;
    return Guard(name, PK_ERROR_geometry_failed, [&]() -> PK_ERROR_code_t {
        // The context records the face's replacement so the whole body can be rebuilt and its
        // history traced.
        Handle(ShapeBuild_ReShape) context = new ShapeBuild_ReShape;
        ShapeFix_Face fix(TopoDS::Face(shape));
        fix.SetContext(context);
        // Mode 1 turns a fix on and 0 turns it off.
        fix.FixWireMode() = options->fix_wires ? 1 : 0;
        fix.FixOrientationMode() = options->fix_orientation ? 1 : 0;
        fix.Perform();
        // The face is replaced only when the fixer returned a different face.
        if (!fix.Face().IsSame(shape))
            context->Replace(shape, fix.Face());
        TopoDS_Shape mended = context->Apply(b->shape);
        // RebuildBody uses the context's history to produce the tracking records handed out.
        std::vector<PK_TOPOL_track_record_t> records = RebuildBody(body, {}, mended, context->History());
        HandOut(records, tracking);
        return PK_ERROR_no_errors;
    });
}

void PK_geom_degens_f(PK_geom_degens_t* degens)
{
    if (!degens)
        return;
    // The arrays are freed, then the struct is reset so it holds no dangling pointers.
    PK_MEMORY_free(degens->intervals);
    PK_MEMORY_free(degens->directions);
    *degens = PK_geom_degens_t{};
}

void PK_geom_pieces_f(PK_geom_pieces_t* pieces)
{
    if (!pieces)
        return;
    PK_MEMORY_free(pieces->pieces);
    PK_MEMORY_free(pieces->piece_types);
    *pieces = PK_geom_pieces_t{};
}

void PK_geom_crossings_f(PK_geom_crossings_t* crossings)
{
    if (!crossings)
        return;
    PK_MEMORY_free(crossings->params);
    *crossings = PK_geom_crossings_t{};
}

PK_ERROR_code_t PK_CURVE_find_degens(PK_CURVE_t curve, const PK_geom_find_o_t* options, PK_geom_degens_t* degens)
{
    const char* name = "PK_CURVE_find_degens";
    PK_ENTRY(name);
    *degens = PK_geom_degens_t{};
    CurveData* c = CurveOf(curve);
    if (PK_ERROR_code_t error = CheckCall(name, c, curve, options))
        return error;
    return Guard(name, PK_ERROR_geometry_failed, [&]() -> PK_ERROR_code_t {
        std::vector<PK_INTERVAL_t> spans = CollapsedSpans(*c, false);
        degens->n_degens = int(spans.size());
        degens->intervals = CopyOut(spans);
        return PK_ERROR_no_errors;
    });
}

PK_ERROR_code_t PK_CURVE_fix_degens(PK_CURVE_t curve, const PK_geom_fix_o_t* options, PK_geom_pieces_t* pieces)
{
    const char* name = "PK_CURVE_fix_degens";
    PK_ENTRY(name);
    *pieces = PK_geom_pieces_t{};
    CurveData* c = CurveOf(curve);
    if (PK_ERROR_code_t error = CheckCall(name, c, curve, options))
        return error;
    return Guard(name, PK_ERROR_geometry_failed, [&]() -> PK_ERROR_code_t {
        std::vector<std::pair<double, double>> cuts;
        // Each collapsed span becomes a range to cut out of the curve.
        for (const PK_INTERVAL_t& span : CollapsedSpans(*c, false))
            cuts.push_back({span.value[0], span.value[1]});
        PK_INTERVAL_t range;
        PK_CURVE_ask_interval(curve, &range);
        std::vector<PK_GEOM_t> made = CurvePieces(*c, Between(range.value[0], range.value[1], cuts));
        // A curve left with no piece, because it is all collapsed or of an unsupported form,
        // fails.
        if (made.empty())
            return Fail(name, PK_ERROR_geometry_failed, curve);
        HandPieces(made, pieces);
        return PK_ERROR_no_errors;
    });
}

PK_ERROR_code_t PK_CURVE_find_self_int(PK_CURVE_t curve, const PK_geom_find_o_t* options,
                                       PK_geom_crossings_t* crossings)
{
    const char* name = "PK_CURVE_find_self_int";
    PK_ENTRY(name);
    *crossings = PK_geom_crossings_t{};
    CurveData* c = CurveOf(curve);
    if (PK_ERROR_code_t error = CheckCall(name, c, curve, options))
        return error;
    return Guard(name, PK_ERROR_geometry_failed, [&]() -> PK_ERROR_code_t {
        std::vector<PK_INTERVAL_t> found = Crossings(*c, false);
        crossings->n_crossings = int(found.size());
        // The two parameters of each crossing go out next to each other, 2 values per crossing.
        crossings->params = CopyOut(reinterpret_cast<const double*>(found.data()), found.size() * 2);
        return PK_ERROR_no_errors;
    });
}

PK_ERROR_code_t PK_CURVE_fix_self_int(PK_CURVE_t curve, const PK_geom_fix_o_t* options, PK_geom_pieces_t* pieces)
{
    const char* name = "PK_CURVE_fix_self_int";
    PK_ENTRY(name);
    *pieces = PK_geom_pieces_t{};
    CurveData* c = CurveOf(curve);
    if (PK_ERROR_code_t error = CheckCall(name, c, curve, options))
        return error;
    return Guard(name, PK_ERROR_geometry_failed, [&]() -> PK_ERROR_code_t {
        // Cutting between the two passes of every crossing leaves pieces that pass once.
        std::vector<double> cuts;
        // Each cut lies halfway between the crossing's two parameters: a crossing at t = 2 and t =
        // 5 cuts at 3.5, so a range of 0 to 10 gives pieces (0, 3.5) and (3.5, 10).
        for (const PK_INTERVAL_t& x : Crossings(*c, false))
            cuts.push_back(0.5 * (x.value[0] + x.value[1]));
        PK_INTERVAL_t range;
        PK_CURVE_ask_interval(curve, &range);
        cuts.insert(cuts.begin(), range.value[0]);
        cuts.push_back(range.value[1]);
        // The ends of the range join the cuts; after sorting, the strict test below drops repeated
        // cut points, so no empty piece is made.
        std::sort(cuts.begin(), cuts.end());
        std::vector<std::pair<double, double>> ranges;
        for (size_t i = 1; i < cuts.size(); ++i)
            if (cuts[i] > cuts[i - 1])
                ranges.push_back({cuts[i - 1], cuts[i]});
        HandPieces(CurvePieces(*c, ranges), pieces);
        return pieces->n_pieces ? PK_ERROR_no_errors : Fail(name, PK_ERROR_geometry_failed, curve);
    });
}

PK_ERROR_code_t PK_SURF_find_degens(PK_SURF_t surf, const PK_geom_find_o_t* options, PK_geom_degens_t* degens)
{
    const char* name = "PK_SURF_find_degens";
    PK_ENTRY(name);
    *degens = PK_geom_degens_t{};
    if (PK_ERROR_code_t error = CheckCall(name, SurfOf(surf), surf, options))
        return error;
    Handle(Geom_BSplineSurface) b = BSplineOf(surf);
    // A surface that is not a B-surface reports no degeneracies and succeeds.
    if (b.IsNull())
        return PK_ERROR_no_errors;
    return Guard(name, PK_ERROR_geometry_failed, [&]() -> PK_ERROR_code_t {
        std::vector<PK_INTERVAL_t> spans;
        std::vector<int> dirs;
        // directions runs parallel to intervals, with 0 for a u span and 1 for a v span.
        for (auto& [dir, span] : SurfCollapsed(*b)) {
            dirs.push_back(dir);
            spans.push_back(span);
        }
        degens->n_degens = int(spans.size());
        degens->intervals = CopyOut(spans);
        degens->directions = CopyOut(dirs);
        return PK_ERROR_no_errors;
    });
}

PK_ERROR_code_t PK_SURF_fix_degens(PK_SURF_t surf, const PK_geom_fix_o_t* options, PK_geom_pieces_t* pieces)
{
    const char* name = "PK_SURF_fix_degens";
    PK_ENTRY(name);
    *pieces = PK_geom_pieces_t{};
    SurfData* s = SurfOf(surf);
    if (PK_ERROR_code_t error = CheckCall(name, s, surf, options))
        return error;
    // This fix needs a tolerance above 0 for the refit.
    if (!(options->tolerance > 0))
        return Fail(name, PK_ERROR_bad_value, surf);
    return Guard(name, PK_ERROR_geometry_failed, [&]() -> PK_ERROR_code_t {
        // A refit spreads the parameters evenly, so no span stays collapsed.
        PK_UVBOX_t box;
        PK_SURF_ask_uvbox(surf, &box);
        double deviation = 0;
        Handle(Geom_BSplineSurface) made = Fit(*s->surf, box, options->tolerance, &deviation);
        // The refit fails if the fit itself fails, strays beyond the tolerance between samples, or
        // still has a collapsed span.
        if (made.IsNull() || deviation > options->tolerance || !SurfCollapsed(*made).empty())
            return Fail(name, PK_ERROR_geometry_failed, surf);
        HandPieces({NewSurf(made)}, pieces);
        return PK_ERROR_no_errors;
    });
}

PK_ERROR_code_t PK_SURF_find_self_int(PK_SURF_t surf, const PK_geom_find_o_t* options,
                                      PK_geom_crossings_t* crossings)
{
    const char* name = "PK_SURF_find_self_int";
    PK_ENTRY(name);
    *crossings = PK_geom_crossings_t{};
    if (PK_ERROR_code_t error = CheckCall(name, SurfOf(surf), surf, options))
        return error;
    Handle(Geom_BSplineSurface) b = BSplineOf(surf);
    if (b.IsNull())
        return PK_ERROR_no_errors;
    return Guard(name, PK_ERROR_geometry_failed, [&]() -> PK_ERROR_code_t {
        std::vector<double> uv = SurfCrossings(*b);
        // uv holds (u, v) pairs, so it has twice as many values as there are crossings.
        crossings->n_crossings = int(uv.size() / 2);
        crossings->params = CopyOut(uv);
        return PK_ERROR_no_errors;
    });
}

PK_ERROR_code_t PK_SURF_fix_self_int(PK_SURF_t surf, const PK_geom_fix_o_t* options, PK_geom_pieces_t* pieces,
                                     PK_TOKEN_t* result)
{
    const char* name = "PK_SURF_fix_self_int";
    PK_ENTRY(name);
    *pieces = PK_geom_pieces_t{};
    *result = 0;
    if (PK_ERROR_code_t error = CheckCall(name, SurfOf(surf), surf, options))
        return error;
    Handle(Geom_BSplineSurface) b = BSplineOf(surf);
    // Unlike PK_SURF_find_self_int, a surface that is not a B-surface is an error here.
    if (b.IsNull())
        return Fail(name, PK_ERROR_wrong_class, surf);
    return Guard(name, PK_ERROR_geometry_failed, [&]() -> PK_ERROR_code_t {
        std::vector<double> uv = SurfCrossings(*b);
        // No crossing means success with no pieces and result 0.
        if (uv.empty())
            return PK_ERROR_no_errors;
        // Cut across u through the first crossing's parameter: each side passes once.
        double u0, u1, v0, v1;
        b->Bounds(u0, u1, v0, v1);
        // uv[0] is the u value of the first crossing found.
        double cut = uv[0];
        // The cut must lie strictly inside the u range, or one piece would be empty.
        if (!(cut > u0 && cut < u1))
            return Fail(name, PK_ERROR_geometry_failed, surf);
        std::vector<PK_GEOM_t> made;
        // The two pieces split u at the cut and keep the whole v range.
        for (auto [a, z] : {std::pair{u0, cut}, std::pair{cut, u1}}) {
            // Each piece is segmented from a copy, so the source surface is not changed.
            Handle(Geom_BSplineSurface) piece = Handle(Geom_BSplineSurface)::DownCast(b->Copy());
            piece->Segment(a, z, v0, v1);
            made.push_back(NewSurf(piece));
        }
        HandPieces(made, pieces);
        *result = PK_fix_self_int_pieces_c;
        return PK_ERROR_no_errors;
    });
}

PK_ERROR_code_t PK_BSURF_create_fitted(PK_SURF_t source, PK_UVBOX_t box, double tolerance, PK_BSURF_t* bsurf,
                                       PK_TOKEN_t* result)
{
    const char* name = "PK_BSURF_create_fitted";
    PK_ENTRY(name);
    *bsurf = 0;
    *result = 0;
    SurfData* s = SurfOf(source);
    if (!s)
        return Fail(name, PK_ERROR_wrong_class, source);
    const double* p = box.param;
    // The box must be finite and increase in both u and v, and the tolerance must be above 0.
    if (!(tolerance > 0) || !std::isfinite(p[0] + p[1] + p[2] + p[3] + tolerance) || !(p[2] > p[0]) ||
        !(p[3] > p[1]))
        return Fail(name, PK_ERROR_bad_value, source);
    return Guard(name, PK_ERROR_geometry_failed, [&]() -> PK_ERROR_code_t {
        double deviation = 0;
        Handle(Geom_BSplineSurface) made = Fit(*s->surf, box, tolerance, &deviation);
        if (made.IsNull())
            return Fail(name, PK_ERROR_geometry_failed, source);
        *bsurf = NewSurf(made);
        *result = deviation <= tolerance ? PK_fitted_ok_c : PK_fitted_not_within_c;
        return PK_ERROR_no_errors;
    });
}
