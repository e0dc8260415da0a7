// Inside the kernel, for the sources that hold engine shapes: the payloads of bodies, their
// topology and geometry, and the helpers that give engine objects their tags.
#pragma once

#include <functional>
#include <map>

#include <BRepTools_History.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Surface.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Pnt.hxx>
#include <gp_Trsf.hxx>

#include "kits/pk/pk_internal.h"

namespace pk {

// A curve lives in space or, for trim curves, in a surface's parameter plane.
// B-spline records keep the form, closure and periodicity they were made with.
struct CurveData : Payload {
    Handle(Geom_Curve) curve;
    Handle(Geom2d_Curve) curve2d;
    Handle(Geom_Surface) basis;  // SP-curves: the surface curve2d runs on
    PK_ENTITY_t basisTag = 0, uvTag = 0;
    PK_TOKEN_t form = PK_BCURVE_form_unset_c;
    PK_TOKEN_t selfIntersecting = PK_self_intersect_unset_c;
    PK_LOGICAL_t periodic = 0, closed = 0;
};

struct SurfData : Payload {
    Handle(Geom_Surface) surf;
    PK_TOKEN_t form = PK_BSURF_form_unset_c;
    PK_TOKEN_t selfIntersecting = PK_self_intersect_unset_c;
    PK_LOGICAL_t uPeriodic = 0, vPeriodic = 0, uClosed = 0, vClosed = 0;
};

// The topology kinds with tags, in the order their lists are built.
struct Kind {
    TopAbs_ShapeEnum type;
    PK_CLASS_t cls;
    bool tracked;  // reported to tracking and the attribute callbacks through changes
};
inline constexpr Kind kKinds[] = {
    {TopAbs_SOLID, PK_CLASS_region, false}, {TopAbs_SHELL, PK_CLASS_shell, false},
    {TopAbs_FACE, PK_CLASS_face, true},     {TopAbs_WIRE, PK_CLASS_loop, false},
    {TopAbs_EDGE, PK_CLASS_edge, true},     {TopAbs_VERTEX, PK_CLASS_vertex, true},
};
inline constexpr int kKindCount = int(std::size(kKinds));
// The map slot of a topology class or shape type; -1 for one that is not topology.
constexpr int KindOf(PK_CLASS_t cls)
{
    for (int k = 0; k < kKindCount; ++k)
        if (kKinds[k].cls == cls)
            return k;
    return -1;
}
constexpr int KindOf(TopAbs_ShapeEnum type)
{
    for (int k = 0; k < kKindCount; ++k)
        if (kKinds[k].type == type)
            return k;
    return -1;
}
inline constexpr int kFace = KindOf(PK_CLASS_face);
inline constexpr int kEdge = KindOf(PK_CLASS_edge);
inline constexpr int kVertex = KindOf(PK_CLASS_vertex);

// Space curves are made again from the parameter-plane curves this close, whatever the
// tolerance the caller mends the face within.
inline constexpr double kCurves3dPrecision = 1e-7;

struct FacetCache;

// A body's shape and its sub-shapes in TopExp::MapShapes order with their tags; curves and
// surfaces of its edges and faces get tags when first asked.
struct BodyData : Payload {
    TopoDS_Shape shape;
    TopTools_IndexedMapOfShape maps[kKindCount];
    std::vector<PK_ENTITY_t> tags[kKindCount];
    std::map<const Standard_Transient*, PK_ENTITY_t> geometry;
    // The last facet tables of the body's faces, answered again to the same request while the
    // body keeps the shape they were made of.
    std::shared_ptr<const FacetCache> facets;
};

struct TopolData : Payload {
    TopoDS_Shape shape;
};

// A point (PK_CLASS_point).
struct PointData : Payload {
    gp_Pnt point;
};

// A transform (PK_CLASS_transf).
struct TransfData : Payload {
    gp_Trsf trsf;
};

PK_CLASS_t CurveClass(const CurveData& c);
PK_CLASS_t SurfClass(const Handle(Geom_Surface)& s);
// The tag of the curve or surface handle within the body, made on first use; 0 for none.
PK_ENTITY_t GeometryTag(PK_BODY_t body, const Handle(Standard_Transient)& geometry, bool isCurve);
// A new body of the shape; sub-entities get tags kind by kind in list order.
PK_BODY_t RegisterBody(const TopoDS_Shape& shape);
// The body's sub-shape maps from its shape, kind by kind in exploration order.
void MapBody(BodyData& b);
BodyData* Body(PK_BODY_t body);
// The body holding a topology entity and the entity's shape, or null.
BodyData* BodyOf(PK_ENTITY_t topol, TopoDS_Shape* shape);
// The same for an entity whose shape is of the given type only.
BodyData* BodyOf(PK_ENTITY_t topol, TopAbs_ShapeEnum type, TopoDS_Shape* shape);
// A body's or topology entity's shape and the body holding it; null when the tag names neither.
BodyData* ShapeOf(PK_TOPOL_t topol, TopoDS_Shape& shape);
// The tag of a sub-shape of the kind within its body, 0 when it is not one of the body's.
PK_ENTITY_t TagIn(const BodyData& b, int kind, const TopoDS_Shape& s);

// The curve or surface changed in place, not through a new shape of a body: when a body holds it,
// every kept faceting is made again.
void ChangedInPlace(PK_ENTITY_t geometry);

// Geometry faults of a curve or surface (collapsed spans, curves crossing themselves),
// reported on entity.
void CheckGeometry(const Payload* geometry, PK_ENTITY_t entity, std::vector<PK_check_fault_t>& faults);

// The body takes the result shape; the tools' entities that survive move into it and the
// tools go. The history keeps tags: modified faces, edges and vertices keep theirs, merged
// ones the lowest. Answers the tracking records (the caller frees their arrays).
std::vector<PK_TOPOL_track_record_t> RebuildBody(PK_BODY_t body, const std::vector<PK_BODY_t>& tools,
                                                 const TopoDS_Shape& result,
                                                 const Handle(BRepTools_History)& history);
// Records in the history what an operation made of each face, edge and vertex of the body, as
// made answers for each; a null shape, one of another type or the same one is no change.
void AddModified(const BodyData& b, const std::function<TopoDS_Shape(const TopoDS_Shape&)>& made,
                 BRepTools_History& history);
// Tracking records to the caller when it asked for them, else freed.
void HandOut(std::vector<PK_TOPOL_track_record_t>& records, PK_TOPOL_track_r_t* tracking);
// A tag's surface of any kind, or null.
SurfData* SurfOf(PK_ENTITY_t tag);
CurveData* CurveOf(PK_ENTITY_t tag);
PK_CURVE_t NewCurve(std::unique_ptr<CurveData> data);
// The body takes a free curve or surface (one of no body yet), so it goes when the body goes;
// the handle, when given, is what the body's edges or faces run on.
void Adopt(PK_BODY_t body, PK_ENTITY_t geometry, const Handle(Standard_Transient)& handle);
// Tags of a body's topology of one kind below a shape, in exploration order, once each.
std::vector<PK_ENTITY_t> TagsBelow(const BodyData& b, const TopoDS_Shape& shape, int kind);
// Those of the faces (a shape's, mapped in exploration order) that the edge bounds: the engine's
// list of unique ancestors for that one edge, without a map of every edge of the shape.
std::vector<TopoDS_Shape> FacesAround(const TopTools_IndexedMapOfShape& faces, const TopoDS_Shape& edge);

// Whether a B-surface's tangents turn across an interior knot line; whether a surface meets
// itself across the ends of one direction with matching tangents; whether the session checks
// curves for self-crossings.
bool HasKinks(const SurfData* s);
bool ClosesSmoothly(const Geom_Surface& s, bool inU);
bool CheckingSelfInt();
// The void region inside a closed sheet body (its shape the sheet's shell), made on first
// asking; 0 for any other body.
PK_ENTITY_t VoidRegion(PK_BODY_t body);
// Knot spans of a curve that collapse to a point, and the parameter pairs where it crosses
// itself, each at the first found when asked.
std::vector<PK_INTERVAL_t> CollapsedSpans(const CurveData& c, bool firstOnly);
std::vector<PK_INTERVAL_t> Crossings(const CurveData& c, bool firstOnly);

// Engine exceptions become the given error of the named call.
template <class Fn>
PK_ERROR_code_t Guard(const char* name, PK_ERROR_code_t code, Fn fn)
{
    try {
        return fn();
    } catch (const Standard_Failure&) {
        return Fail(name, code);
    } catch (const std::bad_alloc&) {
        return Fail(name, PK_ERROR_memory_full);
    }
}

}  // namespace pk
