// Points, minimum bodies (one vertex) and regions: a body's outer region is the space around
// it, its solids the regions inside; bodies combined into a region become one body whose
// sub-entities keep their tags.
#include <algorithm>
#include <cmath>

#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <TopoDS.hxx>
#include <TopExp.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Pnt.hxx>

#include "kits/pk/pk_occt.h"

namespace pk {
namespace {

// PK_BODY_ask_regions lists the tags at this index after the outer region, so it must stay the
// position of the solid regions in kKinds.
constexpr int kRegionsKind = 0;  // kKinds index of the solid regions

// The entity standing for the body's outer region: an untracked region with no shape, made on
// first use and removed with the body.
PK_ENTITY_t OuterRegion(PK_BODY_t body)
{
    // A region member with a null shape is taken as the outer region; the first such member found
    // is returned, so repeated calls give the same tag.
    for (PK_ENTITY_t member : MembersOf(body)) {
        Entity* e = Find(member);
        // The cast takes every region entity's data to be TopolData.
        if (e->cls == PK_CLASS_region && static_cast<TopolData*>(e->data.get())->shape.IsNull())
            return member;
    }
    // None found yet: a region with empty TopolData (so a null shape) is made and owned by the
    // body, and later searches find it in the loop above.
    return NewEntity(PK_CLASS_region, std::make_unique<TopolData>(), body);
}

// Same test as the loop in OuterRegion, except that a tag naming no entity gives false instead of
// being dereferenced.
bool IsOuterRegion(PK_ENTITY_t tag)
{
    Entity* e = Find(tag);
    return e && e->cls == PK_CLASS_region && static_cast<TopolData*>(e->data.get())->shape.IsNull();
}

// The target takes the shapes of the tools beside its own; every sub-shape keeps its tag and
// the tools' entities move into the target.
void Combine(PK_BODY_t target, const std::vector<PK_BODY_t>& tools)
{
    // Body results are used unchecked here, so target and every tool must be live bodies;
    // PK_REGION_combine_bodies checks this before calling.
    BodyData* t = Body(target);
    BRep_Builder builder;
    // The compound holds the target's shape first, then each tool's in the given order; the shapes
    // are grouped, not fused.
    TopoDS_Compound compound;
    builder.MakeCompound(compound);
    builder.Add(compound, t->shape);
    for (PK_BODY_t tool : tools)
        builder.Add(compound, Body(tool)->shape);

    // The new maps are built from the compound with every tag set to 0, then filled from whichever
    // source map holds the same sub-shape.
    BodyData fresh;
    fresh.shape = compound;
    for (int k = 0; k < kKindCount; ++k) {
        TopExp::MapShapes(compound, kKinds[k].type, fresh.maps[k]);
        // For example, a target with 2 faces and one tool with 3 faces gives a face map of extent
        // 5 and five zero tags.
        fresh.tags[k].assign(size_t(fresh.maps[k].Extent()), 0);
    }
    // The target is a source too, because its sub-shapes can sit at other indices in the new maps
    // than in its old ones.
    std::vector<PK_BODY_t> sources{target};
    sources.insert(sources.end(), tools.begin(), tools.end());
    for (PK_BODY_t source : sources) {
        BodyData* s = Body(source);
        for (int k = 0; k < kKindCount; ++k)
            for (int i = 1; i <= s->maps[k].Extent(); ++i)
                if (int at = fresh.maps[k].FindIndex(s->maps[k](i)))
                    fresh.tags[k][size_t(at) - 1] = s->tags[k][size_t(i) - 1];
        // Only the tools' geometry lookups are merged; the target's are already in t.
        if (source != target)
            t->geometry.insert(s->geometry.begin(), s->geometry.end());
    }
    // Each tool member moves to the target, except each tool's outer region, which is removed so
    // the combined body keeps only the target's.
    for (PK_BODY_t tool : tools) {
        for (PK_ENTITY_t member : MembersOf(tool)) {
            if (IsOuterRegion(member))
                RemoveEntity(member);
            else
                SetOwner(member, target);
        }
        // Every member has been moved or removed by now, so the tool goes with no members left.
        RemoveEntity(tool);
    }
    // The target's data is overwritten only after the loop, because the target was read there as
    // one of the sources.
    t->shape = compound;
    for (int k = 0; k < kKindCount; ++k) {
        t->maps[k] = fresh.maps[k];
        t->tags[k] = fresh.tags[k];
    }
    Bulletin(PK_BB_event_change_c, target, PK_CLASS_body);
}

}  // namespace
}  // namespace pk

using namespace pk;

PK_ERROR_code_t PK_POINT_create(const PK_POINT_sf_t* sf, PK_POINT_t* point)
{
    const char* name = "PK_POINT_create";
    PK_ENTRY(name);
    // Both pointers are needed before anything is written.
    if (!sf || !point)
        return Fail(name, PK_ERROR_bad_value);
    *point = 0;
    const double* c = sf->position.coord;
    // A NaN or infinite coordinate is refused; *point is already 0 by then.
    if (!std::isfinite(c[0]) || !std::isfinite(c[1]) || !std::isfinite(c[2]))
        return Fail(name, PK_ERROR_bad_value);
    // The point is made with no owner, which is what PK_POINT_make_minimum_body requires.
    auto data = std::make_unique<PointData>();
    data->point = gp_Pnt(c[0], c[1], c[2]);
    *point = NewEntity(PK_CLASS_point, std::move(data));
    return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_POINT_ask(PK_POINT_t point, PK_POINT_sf_t* sf)
{
    const char* name = "PK_POINT_ask";
    PK_ENTRY(name);
    // FindData gives null unless the tag names a point, so an unknown tag or another class gives
    // wrong class, and a valid point with a null sf gives bad value.
    auto* p = FindData<PointData>(point, PK_CLASS_point);
    if (!p || !sf)
        return Fail(name, p ? PK_ERROR_bad_value : PK_ERROR_wrong_class, point);
    sf->position = PK_VECTOR_t{{p->point.X(), p->point.Y(), p->point.Z()}};
    return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_POINT_make_minimum_body(PK_POINT_t point, PK_BODY_t* body)
{
    const char* name = "PK_POINT_make_minimum_body";
    PK_ENTRY(name);
    // Only a free point can become a body: a point already owned, for example one handed out by
    // PK_VERTEX_ask_point or already used for a minimum body, is refused as wrong class.
    Entity* e = Find(point);
    if (!body || !e || e->cls != PK_CLASS_point || e->owner)
        return Fail(name, !body ? PK_ERROR_bad_value : PK_ERROR_wrong_class, point);
    *body = 0;
    // The vertex is built inside Guard with geometry failed as its failure code; *body stays 0 if
    // the build fails before RegisterBody returns.
    return Guard(name, PK_ERROR_geometry_failed, [&]() -> PK_ERROR_code_t {
        *body = RegisterBody(BRepBuilderAPI_MakeVertex(static_cast<PointData*>(e->data.get())->point).Vertex());
        SetOwner(point, *body);  // the vertex's point now goes with the body
        return PK_ERROR_no_errors;
    });
}

PK_ERROR_code_t PK_BODY_ask_regions(PK_BODY_t body, int* n_regions, PK_REGION_t** regions)
{
    const char* name = "PK_BODY_ask_regions";
    PK_ENTRY(name);
    // n_regions must be given, while regions may be null; both outputs are cleared before the body
    // is checked.
    if (!n_regions)
        return Fail(name, PK_ERROR_bad_value);
    *n_regions = 0;
    if (regions)
        *regions = nullptr;
    BodyData* b = Body(body);
    if (!b)
        return Fail(name, PK_ERROR_wrong_class, body);
    // The order is the outer region first (made here if the body has none yet, so this query can
    // create an entity), then the solid regions in map order, then VoidRegion's result if it is
    // not 0.
    std::vector<PK_REGION_t> list{OuterRegion(body)};
    list.insert(list.end(), b->tags[kRegionsKind].begin(), b->tags[kRegionsKind].end());
    if (PK_ENTITY_t inside = VoidRegion(body))
        list.push_back(inside);
    return HandList(name, list, n_regions, regions);
}

PK_ERROR_code_t PK_REGION_combine_bodies(PK_REGION_t region, int n_bodies, const PK_BODY_t* bodies)
{
    const char* name = "PK_REGION_combine_bodies";
    PK_ENTRY(name);
    Entity* r = Find(region);
    if (!r || r->cls != PK_CLASS_region)
        return Fail(name, PK_ERROR_wrong_class, region);
    if (n_bodies < 0 || (n_bodies > 0 && !bodies))
        return Fail(name, PK_ERROR_bad_value);
    // The region only selects the body; any region of the body, its outer region included, names
    // the same target.
    const PK_BODY_t target = r->owner;
    std::vector<PK_BODY_t> tools(bodies, bodies + n_bodies);
    // Each tool must be a live body, must not be the target, and must appear once: an unknown tag
    // gives wrong class, while the target or a repeat gives bad value (bodies {5, 5} fails on 5).
    for (PK_BODY_t tool : tools)
        if (!Body(tool) || tool == target || std::count(tools.begin(), tools.end(), tool) > 1)
            return Fail(name, Body(tool) ? PK_ERROR_bad_value : PK_ERROR_wrong_class, tool);
    // With no tools the call succeeds, changes nothing and sends no bulletin.
    if (tools.empty())
        return PK_ERROR_no_errors;
    return Guard(name, PK_ERROR_geometry_failed, [&]() -> PK_ERROR_code_t {
        Combine(target, tools);
        return PK_ERROR_no_errors;
    });
}

PK_ERROR_code_t PK_VERTEX_ask_point(PK_VERTEX_t vertex, PK_POINT_t* point)
{
    const char* name = "PK_VERTEX_ask_point";
    PK_ENTRY(name);
    TopoDS_Shape shape;
    // BodyOf gives null unless the tag names a vertex, and fills shape with its vertex.
    BodyData* b = BodyOf(vertex, TopAbs_VERTEX, &shape);
    if (!point || !b)
        return Fail(name, point ? PK_ERROR_wrong_class : PK_ERROR_bad_value, vertex);
    // One point per vertex shape, kept with the body's geometry.
    const Standard_Transient* key = shape.TShape().get();
    // The key is the shared TShape, so every occurrence of the same vertex, whatever its
    // orientation, maps to one point.
    auto it = b->geometry.find(key);
    // An entry whose point entity no longer exists is treated as absent; a new point is made and
    // replaces the entry below.
    if (it != b->geometry.end() && Find(it->second)) {
        *point = it->second;
        return PK_ERROR_no_errors;
    }
    auto data = std::make_unique<PointData>();
    // BRep_Tool::Pnt includes the vertex's location in the coordinates it returns.
    data->point = BRep_Tool::Pnt(TopoDS::Vertex(shape));
    *point = NewEntity(PK_CLASS_point, std::move(data), Find(vertex)->owner);
    // The point is owned by the vertex's body, so PK_POINT_make_minimum_body will refuse it.
    b->geometry[key] = *point;
    return PK_ERROR_no_errors;
}
