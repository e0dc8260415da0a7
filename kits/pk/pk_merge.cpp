// Edge merging: chains of tangent edges, wire bodies copied from edges and walked by their
// oriented edges, points along curves and splines through them, the edges of a face moved onto
// one new curve, and the vertices that then join two edges of one curve removed.
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include <BRepAdaptor_Curve.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <BRepTools_ReShape.hxx>
#include <GeomAPI_Interpolate.hxx>
#include <GeomAPI_PointsToBSpline.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <ShapeFix_Edge.hxx>
#include <Standard_Failure.hxx>
#include <TColgp_HArray1OfPnt.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>

#include "kits/pk/pk_occt.h"

namespace pk {
namespace {

// The edge as the body holds it, with its orientation in its wire or face.
bool OrientedEdge(PK_EDGE_t edge, TopoDS_Edge& out, BodyData** body)
{
    // BodyOf also checks that the tag names an edge, so a face or vertex tag ends here with false.
    TopoDS_Shape s;
    BodyData* b = BodyOf(edge, TopAbs_EDGE, &s);
    if (!b)
        return false;
    // The body's map keeps each edge as the exploration first meets it, turned as there.
    const int at = b->maps[kEdge].FindIndex(s);
    // The map's copy carries the orientation from the exploration; the shape as BodyOf gave it is
    // only used when the map does not hold it.
    out = TopoDS::Edge(at ? b->maps[kEdge](at) : s);
    *body = b;
    return true;
}

PK_ENTITY_t TagOf(const BodyData& b, int kind, const TopoDS_Shape& s)
{
    // Map indices start at 1 and the tag lists at 0, so index 3 reads tags[kind][2]; 0 means the
    // shape is not one of the body's.
    int at = b.maps[kind].FindIndex(s);
    return at ? b.tags[kind][size_t(at) - 1] : 0;
}

// Direction in which the edge leaves the vertex.
gp_Vec Leaving(const TopoDS_Edge& e, const TopoDS_Vertex& v)
{
    // The adaptor follows the edge's location and parameter range but not its orientation, so the
    // direction is worked out from the vertex parameter below.
    BRepAdaptor_Curve c(e);
    double t = BRep_Tool::Parameter(v, e);
    gp_Pnt p;
    gp_Vec d;
    c.D1(t, p, d);
    // The derivative points towards rising parameter, so at the end nearer the last parameter the
    // edge leaves backwards. On a range [0, 10], a vertex at t = 10 gives -d.
    return std::abs(t - c.LastParameter()) < std::abs(t - c.FirstParameter()) ? -d : d;
}

// Edges of the body at each vertex.
TopTools_IndexedDataMapOfShapeListOfShape EdgesAtVertices(const TopoDS_Shape& shape)
{
    TopTools_IndexedDataMapOfShapeListOfShape map;
    // Unique ancestors list each edge once per vertex, so an edge closing on itself counts once; a
    // count of 2 means two distinct edges.
    TopExp::MapShapesAndUniqueAncestors(shape, TopAbs_VERTEX, TopAbs_EDGE, map);
    return map;
}

// The wire body's shape with each edge turned as flip says.
TopoDS_Wire Turned(const TopoDS_Shape& wire, const std::function<bool(const TopoDS_Edge&)>& flip)
{
    // The new wire holds the same edges with possibly new orientations, so vertices and geometry
    // stay shared.
    BRep_Builder builder;
    TopoDS_Wire turned;
    builder.MakeWire(turned);
    for (TopExp_Explorer ex(wire, TopAbs_EDGE); ex.More(); ex.Next()) {
        TopoDS_Edge e = TopoDS::Edge(ex.Current());
        // Edges are added in exploration order, so the wire keeps its edge sequence.
        builder.Add(turned, flip(e) ? TopoDS::Edge(e.Reversed()) : e);
    }
    return turned;
}

PK_ERROR_code_t Reshape(PK_BODY_t body, const TopoDS_Shape& shape, const Handle(BRepTools_History)& history,
                        PK_TOPOL_track_r_t* tracking)
{
    // There are no tool bodies. The history may be null when the caller only turns edges. The
    // records go to the caller or are freed, and the result is always no error.
    std::vector<PK_TOPOL_track_record_t> records = RebuildBody(body, {}, shape, history);
    HandOut(records, tracking);
    return PK_ERROR_no_errors;
}

double ParameterOn(const Handle(Geom_Curve)& curve, const gp_Pnt& p)
{
    GeomAPI_ProjectPointOnCurve project(p, curve);
    // When projection finds no point, the curve's first parameter stands in.
    return project.NbPoints() ? project.LowerDistanceParameter() : curve->FirstParameter();
}

// The largest distance from the old edge to the curve, sampled.
double Deviation(const TopoDS_Edge& e, const Handle(Geom_Curve)& curve)
{
    BRepAdaptor_Curve c(e);
    double worst = 0;
    for (int i = 0; i <= 8; ++i) {
        // Nine samples, both ends included: on a range [0, 4] they fall at 0, 0.5, ... 4.
        gp_Pnt p = c.Value(c.FirstParameter() + (c.LastParameter() - c.FirstParameter()) * i / 8);
        GeomAPI_ProjectPointOnCurve project(p, curve);
        // A sample that does not project counts as 1e300, so such an edge always exceeds any
        // allowed distance.
        worst = std::max(worst, project.NbPoints() ? project.LowerDistance() : 1e300);
    }
    return worst;
}

// Gives the edge a curve on every face of the shape it bounds.
void AddPCurves(const TopoDS_Shape& shape, const TopoDS_Edge& edge, double tolerance)
{
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(shape, TopAbs_FACE, faces);
    // The faces come from the new shape, so an edge placed by a replacement gets curves on the
    // faces that now hold it.
    for (const TopoDS_Shape& f : FacesAround(faces, edge))
        ShapeFix_Edge().FixAddPCurve(edge, TopoDS::Face(f), false, tolerance);
}

}  // namespace
}  // namespace pk

using namespace pk;

PK_ERROR_code_t PK_EDGE_ask_type(PK_EDGE_t edge, PK_EDGE_type_t* type)
{
    PK_ENTRY("PK_EDGE_ask_type");
    *type = PK_EDGE_type_t{};
    TopoDS_Edge e;
    BodyData* b = nullptr;
    if (!OrientedEdge(edge, e, &b))
        return Fail("PK_EDGE_ask_type", PK_ERROR_wrong_class, edge);
    // Faces are counted in the body's whole face map, so every face the edge bounds counts, not
    // only those of one shell.
    type->n_faces = int(FacesAround(b->maps[kFace], e).size());
    // Compares vertices without orientation, so an edge closing on one vertex is a ring.
    type->is_ring = TopExp::FirstVertex(e).IsSame(TopExp::LastVertex(e));
    // Degenerated edges and edges with no 3D curve both report no curve.
    type->curve = BRep_Tool::Degenerated(e) || !BRep_Tool::IsGeometric(e) ? PK_EDGE_type_no_curve_c
                                                                          : PK_EDGE_type_curve_c;
    return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_FACE_ask_edges(PK_FACE_t face, int* n, PK_EDGE_t** edges)
{
    PK_ENTRY("PK_FACE_ask_edges");
    *n = 0;
    if (edges)
        *edges = nullptr;
    TopoDS_Shape shape;
    BodyData* b = BodyOf(face, TopAbs_FACE, &shape);
    if (!b)
        return Fail("PK_FACE_ask_edges", PK_ERROR_wrong_class, face);
    // The edges come once each, in exploration order below the face.
    return HandList("PK_FACE_ask_edges", TagsBelow(*b, shape, kEdge), n, edges);
}

PK_ERROR_code_t PK_EDGE_find_g1_edges(PK_EDGE_t edge, double angle, const void*, int* n, PK_EDGE_t** edges)
{
    const char* name = "PK_EDGE_find_g1_edges";
    PK_ENTRY(name);
    *n = 0;
    *edges = nullptr;
    TopoDS_Edge start;
    BodyData* b = nullptr;
    if (!OrientedEdge(edge, start, &b))
        return Fail(name, PK_ERROR_wrong_class, edge);
    // The start edge is always first; the walk from the first vertex follows, then the walk from
    // the last.
    std::vector<PK_EDGE_t> chain{edge};
    PK_ERROR_code_t code = Guard(name, PK_ERROR_geometry_failed, [&]() -> PK_ERROR_code_t {
        // Built once from the whole body; both walks read the same map.
        TopTools_IndexedDataMapOfShapeListOfShape around = EdgesAtVertices(b->shape);
        // Walk out of each end while the vertex joins exactly two edges that turn by less
        // than the angle.
        for (TopoDS_Vertex v : {TopExp::FirstVertex(start), TopExp::LastVertex(start)}) {
            TopoDS_Edge at = start;
            while (!v.IsNull() && around.Contains(v) && around.FindFromKey(v).Extent() == 2) {
                const TopTools_ListOfShape& two = around.FindFromKey(v);
                // With exactly two edges at v, the one that is not the current edge is the next.
                TopoDS_Edge next = TopoDS::Edge(two.First().IsSame(at) ? two.Last() : two.First());
                PK_EDGE_t tag = TagOf(*b, kEdge, next);
                // Meeting an edge already in the chain ends that walk; on a closed loop this stops
                // the first walk on its way back to the start and the second walk at once.
                if (std::find(chain.begin(), chain.end(), tag) != chain.end())
                    break;
                // Both vectors point away from v, so a smooth join has them opposite. A straight
                // continuation gives a = (-1,0,0), c = (1,0,0), and the angle between a and -c is
                // 0.
                gp_Vec a = Leaving(at, v), c = Leaving(next, v);
                // A zero tangent gives no direction to compare, so the walk stops there.
                if (a.Magnitude() < 1e-14 || c.Magnitude() < 1e-14 || a.Angle(-c) > angle)
                    break;
                chain.push_back(tag);
                at = next;
                TopoDS_Vertex f = TopExp::FirstVertex(next), l = TopExp::LastVertex(next);
                // The walk goes on from the far end of the edge just added.
                v = f.IsSame(v) ? l : f;
            }
        }
        return PK_ERROR_no_errors;
    });
    if (code)
        return code;
    return HandList(name, chain, n, edges);
}

PK_ERROR_code_t PK_EDGE_make_wire_body(int n_edges, const PK_EDGE_t* edges, PK_BODY_t* body,
                                       PK_TOPOL_track_r_t* tracking)
{
    const char* name = "PK_EDGE_make_wire_body";
    PK_ENTRY(name);
    *body = 0;
    if (tracking)
        *tracking = PK_TOPOL_track_r_t{};
    if (n_edges < 1 || !edges)
        return Fail(name, PK_ERROR_bad_value);
    BRep_Builder builder;
    TopoDS_Wire wire;
    builder.MakeWire(wire);
    std::vector<TopoDS_Edge> originals;
    for (int i = 0; i < n_edges; ++i) {
        TopoDS_Edge e;
        BodyData* b = nullptr;
        // Every edge is looked up before anything is built, so a bad tag makes no body. The edges
        // may come from different bodies.
        if (!OrientedEdge(edges[i], e, &b))
            return Fail(name, PK_ERROR_wrong_class, edges[i]);
        builder.Add(wire, e);
        originals.push_back(e);
    }
    return Guard(name, PK_ERROR_geometry_failed, [&]() -> PK_ERROR_code_t {
        // One copy of the whole wire keeps the vertices the edges share.
        BRepBuilderAPI_Copy copier(wire, true, false);
        *body = RegisterBody(copier.Shape());
        BodyData* made = Body(*body);
        std::vector<PK_TOPOL_track_record_t> records;
        for (int i = 0; i < n_edges; ++i) {
            // Modified gives the copy of each source edge. Its tag in the new body pairs with the
            // source tag in a creation record.
            PK_EDGE_t copy = TagOf(*made, kEdge, copier.Modified(originals[size_t(i)]).First());
            PK_TOPOL_track_record_t r{PK_TOPOL_track_create_c, 1, CopyOut(&edges[i], 1), 1, CopyOut(&copy, 1)};
            records.push_back(r);
        }
        HandOut(records, tracking);
        return PK_ERROR_no_errors;
    });
}

PK_ERROR_code_t PK_VERTEX_ask_oriented_edges(PK_VERTEX_t vertex, int* n, PK_EDGE_t** edges, PK_LOGICAL_t** senses)
{
    const char* name = "PK_VERTEX_ask_oriented_edges";
    PK_ENTRY(name);
    *n = 0;
    *edges = nullptr;
    *senses = nullptr;
    TopoDS_Shape v;
    BodyData* b = BodyOf(vertex, TopAbs_VERTEX, &v);
    if (!b)
        return Fail(name, PK_ERROR_wrong_class, vertex);
    std::vector<PK_EDGE_t> tags;
    std::vector<PK_LOGICAL_t> arriving;
    // Every edge of the body is scanned in exploration order, and each one's orientation is taken
    // as first met.
    for (TopExp_Explorer ex(b->shape, TopAbs_EDGE); ex.More(); ex.Next()) {
        TopoDS_Edge e = TopoDS::Edge(ex.Current());
        PK_EDGE_t tag = TagOf(*b, kEdge, e);
        // Only edges already reported at v are skipped, so an edge met again later adds nothing.
        if (std::find(tags.begin(), tags.end(), tag) != tags.end())
            continue;
        // Vertices are read with the edge's orientation, so leaving and arriving follow the edge
        // as the body holds it.
        bool starts = TopExp::FirstVertex(e, true).IsSame(v), ends = TopExp::LastVertex(e, true).IsSame(v);
        // An edge that starts and ends at v is reported twice: once leaving (false) and once
        // arriving (true).
        if (starts) {
            tags.push_back(tag);
            arriving.push_back(PK_LOGICAL_false);
        }
        if (ends) {
            tags.push_back(tag);
            arriving.push_back(PK_LOGICAL_true);
        }
    }
    *n = int(tags.size());
    *edges = CopyOut(tags);
    *senses = CopyOut(arriving);
    return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_EDGE_ask_vertices(PK_EDGE_t edge, PK_VERTEX_t vertices[2])
{
    PK_ENTRY("PK_EDGE_ask_vertices");
    TopoDS_Edge e;
    BodyData* b = nullptr;
    if (!OrientedEdge(edge, e, &b))
        return Fail("PK_EDGE_ask_vertices", PK_ERROR_wrong_class, edge);
    // Orientation is honoured: for a reversed edge the curve's end vertex comes first.
    vertices[0] = TagOf(*b, kVertex, TopExp::FirstVertex(e, true));
    vertices[1] = TagOf(*b, kVertex, TopExp::LastVertex(e, true));
    return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_EDGE_ask_sense(PK_EDGE_t edge, PK_LOGICAL_t* reversed)
{
    PK_ENTRY("PK_EDGE_ask_sense");
    TopoDS_Edge e;
    BodyData* b = nullptr;
    if (!OrientedEdge(edge, e, &b))
        return Fail("PK_EDGE_ask_sense", PK_ERROR_wrong_class, edge);
    *reversed = e.Orientation() == TopAbs_REVERSED;
    return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_EDGE_reverse_2(PK_EDGE_t edge)
{
    const char* name = "PK_EDGE_reverse_2";
    PK_ENTRY(name);
    TopoDS_Edge e;
    BodyData* b = nullptr;
    // Only wire bodies can be turned; any other body fails with wrong class.
    if (!OrientedEdge(edge, e, &b) || b->shape.ShapeType() != TopAbs_WIRE)
        return Fail(name, PK_ERROR_wrong_class, edge);
    // Every occurrence of the edge in the wire is reversed, and the body is rebuilt with no
    // history.
    return Reshape(Find(edge)->owner, Turned(b->shape, [&](const TopoDS_Edge& x) { return x.IsSame(e); }), nullptr,
                   nullptr);
}

PK_ERROR_code_t PK_EDGE_propagate_orientation(PK_EDGE_t edge)
{
    const char* name = "PK_EDGE_propagate_orientation";
    PK_ENTRY(name);
    TopoDS_Edge start;
    BodyData* b = nullptr;
    if (!OrientedEdge(edge, start, &b) || b->shape.ShapeType() != TopAbs_WIRE)
        return Fail(name, PK_ERROR_wrong_class, edge);
    // Walk on from each end of the edge: the next edge must leave where this one ends.
    TopTools_IndexedDataMapOfShapeListOfShape around = EdgesAtVertices(b->shape);
    // Keyed on the shared underlying shape, so a decision holds whatever orientation an occurrence
    // has. The start edge is fixed as it is.
    std::map<const TopoDS_TShape*, bool> flip{{start.TShape().get(), false}};
    for (bool forward : {true, false}) {
        TopoDS_Edge at = start;
        for (;;) {
            // Forward walks leave from the end of the current edge as it will be turned, and
            // backward walks from its start.
            TopoDS_Vertex v = forward ? TopExp::LastVertex(at, true) : TopExp::FirstVertex(at, true);
            if (v.IsNull() || !around.Contains(v))
                break;
            TopoDS_Edge next;
            // Edges already decided are passed over, so a closed wire ends its walk when it comes
            // back to the start. With more than two edges at v, the last undecided one in the list
            // is taken.
            for (const TopoDS_Shape& s : around.FindFromKey(v))
                if (!s.IsSame(at) && !flip.count(s.TShape().get()))
                    next = TopoDS::Edge(s);
            if (next.IsNull())
                break;
            // The ancestor list may hold the edge in another orientation, so its occurrence in the
            // wire is fetched. The last occurrence met wins.
            for (TopExp_Explorer ex(b->shape, TopAbs_EDGE); ex.More(); ex.Next())
                if (ex.Current().IsSame(next))
                    next = TopoDS::Edge(ex.Current());
            // Going forward, the next edge must start at v; going backward, it must end there.
            // Otherwise it is flipped.
            bool leaves = forward ? TopExp::FirstVertex(next, true).IsSame(v) : TopExp::LastVertex(next, true).IsSame(v);
            flip[next.TShape().get()] = !leaves;
            // The walk carries the edge as it will be after turning, so its far vertex is read
            // correctly on the next step.
            at = leaves ? next : TopoDS::Edge(next.Reversed());
        }
    }
    return Reshape(Find(edge)->owner,
                   Turned(b->shape, [&](const TopoDS_Edge& x) {
                       auto it = flip.find(x.TShape().get());
                       // Edges the walks never reached keep their orientation.
                       return it != flip.end() && it->second;
                   }),
                   nullptr, nullptr);
}

void PK_BCURVE_spline_r_f(PK_BCURVE_spline_r_t* result)
{
    if (!result)
        return;
    PK_MEMORY_free(result->bcurves);
    PK_MEMORY_free(result->properties);
    *result = PK_BCURVE_spline_r_t{};
}

PK_ERROR_code_t PK_BCURVE_create_spline_2(int n_points, const PK_VECTOR_t* points,
                                          const PK_BCURVE_create_spline_o_t* options, PK_BCURVE_spline_r_t* result)
{
    const char* name = "PK_BCURVE_create_spline_2";
    PK_ENTRY(name);
    *result = PK_BCURVE_spline_r_t{PK_bcurve_spline_failed_c, 0, nullptr, nullptr};
    // !(tolerance > 0) also rejects NaN. Only version 2 of the options is read.
    if (n_points < 2 || !points || !options || options->o_t_version != 2 || !(options->tolerance > 0))
        return Fail(name, PK_ERROR_bad_value);
    std::vector<gp_Pnt> pts;
    for (int i = 0; i < n_points; ++i) {
        const double* c = points[i].coord;
        // A NaN or infinite coordinate makes the sum non-finite.
        if (!std::isfinite(c[0] + c[1] + c[2]))
            return Fail(name, PK_ERROR_bad_value);
        pts.emplace_back(c[0], c[1], c[2]);
    }
    // Closure needs more than three points; with fewer, the points are treated as open.
    bool closed = options->closed && pts.size() > 3;
    // The periodic fit joins the ends itself, so a last point repeating the first is dropped: 5
    // points with the last on the first leave 4 samples.
    if (closed && pts.front().Distance(pts.back()) <= options->tolerance)
        pts.pop_back();
    return Guard(name, PK_ERROR_geometry_failed, [&]() -> PK_ERROR_code_t {
        Handle(Geom_BSplineCurve) made;
        // Closed chains and those of two or three points are interpolated exactly. The others are
        // approximated below.
        if (closed || pts.size() < 4) {
            // A closed chain interpolates its samples periodically, so the curve has no seam.
            Handle(TColgp_HArray1OfPnt) array = new TColgp_HArray1OfPnt(1, int(pts.size()));
            for (size_t i = 0; i < pts.size(); ++i)
                array->SetValue(int(i) + 1, pts[i]);
            GeomAPI_Interpolate interpolate(array, closed, Precision::Confusion());
            interpolate.Perform();
            if (interpolate.IsDone())
                made = interpolate.Curve();
        } else {
            TColgp_Array1OfPnt array(1, int(pts.size()));
            for (size_t i = 0; i < pts.size(); ++i)
                array(int(i) + 1) = pts[i];
            // Degree 3 to 8, C2 continuity, within the caller's tolerance.
            GeomAPI_PointsToBSpline fit(array, 3, 8, GeomAbs_C2, options->tolerance);
            if (fit.IsDone())
                made = fit.Curve();
        }
        // A failed fit still returns no error; the result keeps the failed status set above.
        if (made.IsNull())
            return PK_ERROR_no_errors;
        auto data = std::make_unique<CurveData>();
        data->curve = made;
        // Both flags follow closure, since a closed spline was interpolated periodically.
        data->periodic = data->closed = closed;
        PK_BCURVE_t tag = NewCurve(std::move(data));
        PK_TOKEN_t property = 0;
        *result = PK_BCURVE_spline_r_t{PK_bcurve_spline_ok_c, 1, CopyOut(&tag, 1), CopyOut(&property, 1)};
        return PK_ERROR_no_errors;
    });
}

void PK_TOPOL_local_r_f(PK_TOPOL_local_r_t* result)
{
    if (result)
        *result = PK_TOPOL_local_r_t{};
}

PK_ERROR_code_t PK_FACE_change(int n_faces, const PK_FACE_t* faces, double tolerance, const PK_FACE_change_t* change,
                               const PK_FACE_change_o_t* options, PK_TOPOL_track_r_t* tracking,
                               PK_TOPOL_local_r_t* result)
{
    const char* name = "PK_FACE_change";
    PK_ENTRY(name);
    if (tracking)
        *tracking = PK_TOPOL_track_r_t{};
    if (result)
        *result = PK_TOPOL_local_r_t{PK_local_status_failed_c};
    // Only one face, the edge-change kind, version 14 of the options, at least one edge with its
    // curve, and a positive tolerance are accepted.
    if (n_faces != 1 || !faces || !change || change->change != PK_FACE_change_edges_c || !options ||
        options->o_t_version != 14 || options->n_edges < 1 || !options->edges || !options->curves ||
        !(tolerance > 0))
        return Fail(name, PK_ERROR_bad_value);
    TopoDS_Shape face;
    BodyData* b = BodyOf(faces[0], TopAbs_FACE, &face);
    if (!b)
        return Fail(name, PK_ERROR_wrong_class, faces[0]);
    PK_BODY_t body = Find(faces[0])->owner;
    std::vector<TopoDS_Edge> edges;
    std::vector<Handle(Geom_Curve)> curves;
    for (int i = 0; i < options->n_edges; ++i) {
        TopoDS_Shape e;
        CurveData* c = CurveOf(options->curves[i]);
        // Each edge must belong to the face's body, but it need not bound that face. Each curve
        // must be a space curve.
        if (BodyOf(options->edges[i], &e) != b || e.ShapeType() != TopAbs_EDGE || !c || c->curve.IsNull())
            return Fail(name, PK_ERROR_wrong_class, options->edges[i]);
        edges.push_back(TopoDS::Edge(e));
        curves.push_back(c->curve);
    }
    // The larger of the two tolerances bounds both the sample distance and the new edges'
    // tolerance.
    double allowed = std::max(tolerance, options->tolerance);
    return Guard(name, PK_ERROR_geometry_failed, [&]() -> PK_ERROR_code_t {
        // Each edge moves onto its new curve between its own vertices; nothing changes when
        // one of them would move further than allowed.
        Handle(BRepTools_ReShape) reshape = new BRepTools_ReShape;
        std::vector<TopoDS_Edge> moved;
        for (size_t i = 0; i < edges.size(); ++i) {
            // Returning here leaves the body untouched and the status failed, because the reshape
            // is only applied after the loop.
            if (Deviation(edges[i], curves[i]) > allowed)
                return PK_ERROR_no_errors;
            TopoDS_Vertex v0 = TopExp::FirstVertex(edges[i]), v1 = TopExp::LastVertex(edges[i]);
            // The old vertices are kept; their parameters on the new curve come from projection.
            double t0 = ParameterOn(curves[i], BRep_Tool::Pnt(v0)), t1 = ParameterOn(curves[i], BRep_Tool::Pnt(v1));
            // On a periodic curve the end is carried past the start. With period 2π, t0 = 5 and t1
            // = 1 give t1 = 1 + 2π.
            if (curves[i]->IsPeriodic() && t1 <= t0)
                t1 += curves[i]->Period();
            BRepBuilderAPI_MakeEdge make(curves[i], v0, v1, std::min(t0, t1), std::max(t0, t1));
            if (!make.IsDone())
                return PK_ERROR_no_errors;
            TopoDS_Edge e = make.Edge();
            BRep_Builder().UpdateEdge(e, allowed);
            // After the periodic step, only a non-periodic curve can leave t1 below t0.
            if (t1 < t0)
                e.Reverse();
            reshape->Replace(edges[i], e);
            moved.push_back(e);
        }
        // The replacement acts on every occurrence of each old edge across the body's shape.
        TopoDS_Shape shape = reshape->Apply(b->shape);
        for (const TopoDS_Edge& e : moved)
            AddPCurves(shape, e, allowed);
        // The reshape history maps each old edge to its new one, which keeps tags.
        Reshape(body, shape, reshape->History(), tracking);
        if (result)
            result->status = PK_local_status_ok_c;
        return PK_ERROR_no_errors;
    });
}

PK_ERROR_code_t PK_TOPOL_delete_redundant_2(int n_topols, const PK_TOPOL_t* topols, PK_TOPOL_track_r_t* tracking)
{
    const char* name = "PK_TOPOL_delete_redundant_2";
    PK_ENTRY(name);
    if (tracking)
        *tracking = PK_TOPOL_track_r_t{};
    // Only a single body tag is accepted.
    if (n_topols != 1 || !topols || !Body(topols[0]))
        return Fail(name, PK_ERROR_bad_value);
    PK_BODY_t body = topols[0];
    std::vector<PK_TOPOL_track_record_t> all;
    PK_ERROR_code_t code = Guard(name, PK_ERROR_geometry_failed, [&]() -> PK_ERROR_code_t {
        // One vertex at a time: two edges on one curve, meeting end to start, become one.
        for (bool found = true; found;) {
            found = false;
            // Fetched again on each pass, so every pass reads the body's current shape.
            BodyData* b = Body(body);
            TopTools_IndexedDataMapOfShapeListOfShape around = EdgesAtVertices(b->shape);
            for (int i = 1; i <= around.Extent() && !found; ++i) {
                const TopTools_ListOfShape& two = around(i);
                if (two.Extent() != 2)
                    continue;
                TopoDS_Edge a = TopoDS::Edge(two.First()), z = TopoDS::Edge(two.Last());
                double a0, a1, z0, z1;
                Handle(Geom_Curve) ca = BRep_Tool::Curve(a, a0, a1), cz = BRep_Tool::Curve(z, z0, z1);
                // The curve handles must be the same object, not just equal curves.
                if (ca.IsNull() || ca != cz || a.IsSame(z))
                    continue;
                double t0, t1;
                // a ends where z begins: a on [0, 1] and z on [1, 3] give [0, 3]. Edges meeting at
                // their starts or at their ends are skipped.
                if (std::abs(a1 - z0) < 1e-9) {
                    t0 = a0;
                    t1 = z1;
                } else if (std::abs(z1 - a0) < 1e-9) {
                    t0 = z0;
                    t1 = a1;
                } else {
                    continue;
                }
                const TopoDS_Vertex& v = TopoDS::Vertex(around.FindKey(i));
                TopoDS_Vertex ends[2] = {TopExp::FirstVertex(a), TopExp::LastVertex(a)};
                TopoDS_Vertex far0 = ends[0].IsSame(v) ? ends[1] : ends[0];
                TopoDS_Vertex zs[2] = {TopExp::FirstVertex(z), TopExp::LastVertex(z)};
                TopoDS_Vertex far1 = zs[0].IsSame(v) ? zs[1] : zs[0];
                // The vertex at the low parameter comes first, so the merged edge runs from one
                // far vertex to the other across v.
                TopoDS_Vertex first = std::abs(a1 - z0) < 1e-9 ? far0 : far1;
                TopoDS_Vertex last = std::abs(a1 - z0) < 1e-9 ? far1 : far0;
                BRepBuilderAPI_MakeEdge make(ca, first, last, t0, t1);
                if (!make.IsDone())
                    continue;
                TopoDS_Edge merged = make.Edge();
                // The merged edge takes the looser of the two tolerances.
                BRep_Builder().UpdateEdge(merged, std::max(BRep_Tool::Tolerance(a), BRep_Tool::Tolerance(z)));
                Handle(BRepTools_ReShape) reshape = new BRepTools_ReShape;
                // The merged edge takes a's place with a's orientation; z and the vertex v between
                // them go.
                reshape->Replace(a, a.Orientation() == TopAbs_REVERSED ? TopoDS::Edge(merged.Reversed()) : merged);
                reshape->Remove(z);
                TopoDS_Shape shape = reshape->Apply(b->shape);
                AddPCurves(shape, merged, BRep_Tool::Tolerance(merged));
                std::vector<PK_TOPOL_track_record_t> records = RebuildBody(body, {}, shape, reshape->History());
                // Records gather across all merges and are handed out even when a later merge
                // throws.
                all.insert(all.end(), records.begin(), records.end());
                found = true;
            }
        }
        return PK_ERROR_no_errors;
    });
    HandOut(all, tracking);
    return code;
}
