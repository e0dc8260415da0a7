// Bodies: blocks, topology queries, copies and deletion, the rebuilding of a body from an
// engine result whose history becomes tag continuity, tracking records and attribute callbacks,
// and the body check.
#include <algorithm>
#include <set>

#include <BRepBuilderAPI_Copy.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepCheck_ListOfStatus.hxx>
#include <BRepCheck_Result.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepTools_History.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>

#include "kits/pk/pk_budget.h"
#include "kits/pk/pk_occt.h"

namespace pk {
namespace {

// Bodies are kept as tagged entities over OCCT shapes. Each BodyData holds one indexed shape map
// per topology kind, filled by MapBody, and a parallel tag vector in which the tag of map entry i
// sits at i - 1. RegisterBody makes one tag per mapped shape, and the queries read these maps.
// After an engine operation, RebuildBody runs Rebuild: it maps the result, collects generators
// from the history, then handles each kind by tracking or by shape identity, and Finish moves the
// tools into the target and installs the new maps. HandOut passes the resulting track records to
// the caller, and the PK_ functions check their arguments before doing any work.
PK_ENTITY_t NewTopol(PK_BODY_t body, int kind, const TopoDS_Shape& shape)
{
    auto data = std::make_unique<TopolData>();
    data->shape = shape;
    PK_ENTITY_t tag = NewEntity(kKinds[kind].cls, std::move(data), body);
    Bulletin(PK_BB_event_create_c, tag, kKinds[kind].cls);
    return tag;
}

}  // namespace

namespace {

// The outputs are cleared before the class check, so a failing call leaves a zero count and a null
// list. The list is the body's tag vector for the kind, in map order.
PK_ERROR_code_t AskKind(const char* name, PK_BODY_t body, int kind, int* n, PK_ENTITY_t** out)
{
    PK_ENTRY(name);
    *n = 0;
    if (out)
        *out = nullptr;
    BodyData* b = Body(body);
    if (!b)
        return Fail(name, PK_ERROR_wrong_class, body);
    return HandList(name, b->tags[kind], n, out);
}

}  // namespace

// Returns the tags of the given kind under the shape, in the order the explorer meets them. A
// shape the explorer meets twice is listed once, and a shape absent from the body's map is
// skipped.
std::vector<PK_ENTITY_t> TagsBelow(const BodyData& b, const TopoDS_Shape& shape, int kind)
{
    std::vector<PK_ENTITY_t> tags;
    for (TopExp_Explorer ex(shape, kKinds[kind].type); ex.More(); ex.Next()) {
        int at = b.maps[kind].FindIndex(ex.Current());
        // FindIndex is 1-based and returns 0 when the shape is absent, while the tag vector is
        // 0-based, hence the minus one.
        PK_ENTITY_t tag = at ? b.tags[kind][size_t(at) - 1] : 0;
        if (tag && std::find(tags.begin(), tags.end(), tag) == tags.end())
            tags.push_back(tag);
    }
    return tags;
}

namespace {

// Whether the edge is one of the face's: its loops hold nothing but edges, so two levels of
// children are all there is to look at.
bool Bounds(const TopoDS_Shape& face, const TopoDS_Shape& edge)
{
    for (TopoDS_Iterator loop(face); loop.More(); loop.Next())
        for (TopoDS_Iterator e(loop.Value()); e.More(); e.Next())
            if (e.Value().IsSame(edge))
                return true;
    return false;
}

}  // namespace

// This is a linear scan of every face in the map, so its cost grows with the face count. The faces
// come back in map order. Because Bounds stops at its first match, a face that meets the edge
// twice, as along a seam, is listed once.
std::vector<TopoDS_Shape> FacesAround(const TopTools_IndexedMapOfShape& faces, const TopoDS_Shape& edge)
{
    std::vector<TopoDS_Shape> around;
    for (int i = 1; i <= faces.Extent(); ++i)
        if (Bounds(faces(i), edge))
            around.push_back(faces(i));
    return around;
}

namespace {

// Members go before the body itself. Assemblies are deleted through this path too.
void DeleteBody(PK_BODY_t body)
{
    for (PK_ENTITY_t member : MembersOf(body))
        RemoveEntity(member);
    RemoveEntity(body);
}

// The instance leaves its assembly's list; its transform goes with it.
void DeleteInstance(PK_INSTANCE_t instance)
{
    // When the assembly lookup finds nothing, only the transform and the instance are removed.
    auto* data = FindData<InstanceData>(instance, PK_CLASS_instance);
    if (auto* a = FindData<AssemblyData>(data->assembly, PK_CLASS_assembly))
        a->instances.erase(std::remove(a->instances.begin(), a->instances.end(), instance), a->instances.end());
    // The transform is removed only while its tag still resolves, so one deleted earlier is not
    // removed again.
    if (data->transf && Find(data->transf))
        RemoveEntity(data->transf);
    RemoveEntity(instance);
}

// Turns an engine history into tag continuity for the target body, which takes the result
// shape; the tools' entities that survive move into it. Faces, edges and vertices report
// their fate to the tracking records and the attribute callbacks.
class Rebuild {
public:
    // OldOf walks bodies in this order: the target first, then the tools. The fresh tags all start
    // at zero, and zero means "no tag yet" to Tracked and Untracked.
    Rebuild(PK_BODY_t target, const std::vector<PK_BODY_t>& tools, const TopoDS_Shape& result,
            const Handle(BRepTools_History)& history)
        : target(target), tools(tools), history(history)
    {
        bodies.push_back(target);
        bodies.insert(bodies.end(), tools.begin(), tools.end());
        fresh.shape = result;
        MapBody(fresh);
        for (int k = 0; k < kKindCount; ++k)
            fresh.tags[k].assign(size_t(fresh.maps[k].Extent()), 0);
    }

    // Generators runs first because it reads the old maps of the target and the tools, which
    // Finish replaces. Every kind is settled before Finish removes the doomed tags and installs
    // the fresh maps.
    void Run()
    {
        Generators();
        for (int k = 0; k < kKindCount; ++k)
            if (kKinds[k].tracked)
                Tracked(k);
            else
                Untracked(k);
        Finish();
    }

    // The records are public so that RebuildBody can return them. Their topol arrays come from
    // CopyOut and are released through HandOut or PK_TOPOL_track_r_f.
    std::vector<PK_TOPOL_track_record_t> records;

private:
    struct Old {
        TopoDS_Shape shape;
        PK_ENTITY_t tag;
    };

    // Returns every old shape of kind k, paired with its tag, from the target and then each tool,
    // each in its own map order.
    std::vector<Old> OldOf(int k) const
    {
        std::vector<Old> olds;
        for (PK_BODY_t body : bodies) {
            BodyData* b = Body(body);
            for (int i = 1; i <= b->maps[k].Extent(); ++i)
                olds.push_back({b->maps[k](i), b->tags[k][size_t(i) - 1]});
        }
        return olds;
    }

    // The two tag lists are copied into arrays the record owns.
    void Record(PK_TOKEN_t track, const std::vector<PK_TOPOL_t>& in, const std::vector<PK_TOPOL_t>& out)
    {
        PK_TOPOL_track_record_t r{};
        r.track = track;
        r.n_original_topols = int(in.size());
        r.original_topols = CopyOut(in);
        r.n_product_topols = int(out.size());
        r.product_topols = CopyOut(out);
        records.push_back(r);
    }

    // The old shapes of any tracked kind that each new shape grew from, asked of the history
    // once per old shape.
    void Generators()
    {
        // The lists are sized for every fresh shape even when there is no history, so that Tracked
        // can index generators[i] unchecked.
        for (int k = 0; k < kKindCount; ++k)
            generated[k].assign(fresh.tags[k].size(), {});
        if (history.IsNull())
            return;
        for (int g = 0; g < kKindCount; ++g) {
            if (!kKinds[g].tracked)
                continue;
            for (const Old& old : OldOf(g))
                for (const TopoDS_Shape& made : history->Generated(old.shape)) {
                    // A product whose shape type has no kind, or that is not in the result maps,
                    // is skipped. For example, a face generated from an edge tagged 12 gets 12 in
                    // its list.
                    int k = KindOf(made.ShapeType());
                    int at = k >= 0 ? fresh.maps[k].FindIndex(made) : 0;
                    if (at)
                        generated[k][size_t(at) - 1].push_back(old.tag);
                }
        }
    }

    // Indices (0-based) in the result of what an old shape became.
    std::vector<int> Images(int k, const TopoDS_Shape& s) const
    {
        std::vector<int> images;
        // The shape counts if it survives as it is, and so does each of its modified images.
        // Sorting and removing duplicates means a shape that both survives and is listed as
        // modified counts once. The ascending order also makes pieces[0] the lowest index, which
        // is the one that keeps the old tag.
        if (int at = fresh.maps[k].FindIndex(s))
            images.push_back(at - 1);
        if (!history.IsNull())
            for (const TopoDS_Shape& m : history->Modified(s))
                if (int at = fresh.maps[k].FindIndex(m))
                    images.push_back(at - 1);
        std::sort(images.begin(), images.end());
        images.erase(std::unique(images.begin(), images.end()), images.end());
        return images;
    }

    // First maps each old tag to the new shapes it became. Then settles merges, then splits,
    // derivations and deletions, and last tags the shapes that remain as new.
    void Tracked(int k)
    {
        const PK_CLASS_t cls = kKinds[k].cls;
        const size_t n = fresh.tags[k].size();
        std::vector<Old> olds = OldOf(k);
        std::vector<std::vector<PK_ENTITY_t>> origins(n);
        const std::vector<std::vector<PK_ENTITY_t>>& generators = generated[k];
        std::vector<std::vector<int>> images(olds.size());
        for (size_t o = 0; o < olds.size(); ++o) {
            images[o] = Images(k, olds[o].shape);
            for (int i : images[o])
                origins[size_t(i)].push_back(olds[o].tag);
        }

        std::vector<PK_ENTITY_t>& tags = fresh.tags[k];
        std::set<PK_ENTITY_t> mergedAway;
        // A new shape that two or more old tags landed on is a merge, and the smallest tag
        // survives. For example, origins {17, 9} give tag 9: 17's attributes merge into 9, and the
        // record is {9, 17} -> {9}.
        for (size_t i = 0; i < n; ++i) {
            if (origins[i].size() < 2)
                continue;
            std::vector<PK_ENTITY_t> in = origins[i];
            std::sort(in.begin(), in.end());
            tags[i] = in.front();
            for (size_t j = 1; j < in.size(); ++j) {
                MergeAttribs(in.front(), in[j]);
                mergedAway.insert(in[j]);
            }
            Bulletin(PK_BB_event_merge_c, in.front(), cls);
            Record(PK_TOPOL_track_merge_c, in, {in.front()});
        }
        for (size_t o = 0; o < olds.size(); ++o) {
            const PK_ENTITY_t t = olds[o].tag;
            // A merged-away tag gets nothing here, since its merge record already covers it.
            if (mergedAway.count(t))
                continue;
            // Pieces are the images not yet tagged. An image shared with another old tag was
            // tagged by its merge.
            std::vector<int> pieces;
            for (int i : images[o])
                if (!tags[size_t(i)])
                    pieces.push_back(i);
            // An old shape with no image in the result is deleted, and its tag is removed in
            // Finish.
            if (images[o].empty()) {
                Record(PK_TOPOL_track_delete_c, {t}, {});
                doomed.push_back(t);
                continue;
            }
            // No pieces left means the tag already names its image, for example as the survivor of
            // a merge.
            if (pieces.empty())
                continue;
            tags[size_t(pieces[0])] = t;
            if (pieces.size() == 1) {
                // A single piece reports a change and a derive record only when the shape differs.
                // An untouched shape reports nothing.
                if (!fresh.maps[k](pieces[0] + 1).IsSame(olds[o].shape)) {
                    Bulletin(PK_BB_event_change_c, t, cls);
                    Record(PK_TOPOL_track_derive_c, {t}, {t});
                }
                continue;
            }
            // Several pieces make a split. For example, images {3, 7, 8} leave the old tag on 3,
            // and 7 and 8 get new tags, so the record is {t} -> {t, n7, n8}.
            std::vector<PK_TOPOL_t> products{t};
            for (size_t p = 1; p < pieces.size(); ++p) {
                PK_ENTITY_t piece = NewTopol(target, k, fresh.maps[k](pieces[p] + 1));
                tags[size_t(pieces[p])] = piece;
                SplitAttribs(t, piece);
                products.push_back(piece);
            }
            Bulletin(PK_BB_event_split_c, t, cls);
            Record(PK_TOPOL_track_split_c, {t}, products);
        }
        // Shapes still untagged are new. Their create record names the generators from the
        // history, which may be none.
        for (size_t i = 0; i < n; ++i) {
            if (tags[i])
                continue;
            tags[i] = NewTopol(target, k, fresh.maps[k](int(i) + 1));
            Record(PK_TOPOL_track_create_c, generators[i], {tags[i]});
        }
        // The merged-away tags go only after the loops above, which still meet them in olds.
        for (PK_ENTITY_t t : mergedAway)
            RemoveEntity(t, false);
    }

    // Shells, loops and regions keep their tag while their shape stays; others are new.
    void Untracked(int k)
    {
        std::vector<PK_ENTITY_t>& tags = fresh.tags[k];
        for (const Old& old : OldOf(k)) {
            // Only an old shape that is still the same shape keeps its tag, and the first old tag
            // to claim a shape wins. Every other old tag is doomed.
            int at = fresh.maps[k].FindIndex(old.shape);
            if (at && !tags[size_t(at) - 1])
                tags[size_t(at) - 1] = old.tag;
            else
                doomed.push_back(old.tag);
        }
        for (size_t i = 0; i < tags.size(); ++i)
            if (!tags[i])
                tags[i] = NewTopol(target, k, fresh.maps[k](int(i) + 1));
    }

    void Finish()
    {
        // Doomed tags are removed before the tools' remaining members are re-owned to the target.
        // The tools' geometry handle map joins the target's, and each tool entity is then removed.
        for (PK_ENTITY_t t : doomed)
            RemoveEntity(t);
        BodyData* b = Body(target);
        for (PK_BODY_t tool : tools) {
            for (PK_ENTITY_t member : MembersOf(tool))
                SetOwner(member, target);
            BodyData* tb = Body(tool);
            b->geometry.insert(tb->geometry.begin(), tb->geometry.end());
            tb->geometry.clear();
            RemoveEntity(tool);
        }
        // The fresh lists are done with: the body takes them over rather than a copy.
        b->shape = fresh.shape;
        // After the exchange, fresh holds the target's old maps and tags, which end with the
        // Rebuild. Each topol's stored shape is reset from its new index, because reused tags
        // still hold the shape from before.
        for (int k = 0; k < kKindCount; ++k) {
            b->maps[k].Exchange(fresh.maps[k]);
            b->tags[k].swap(fresh.tags[k]);
            for (size_t i = 0; i < b->tags[k].size(); ++i)
                static_cast<TopolData*>(Find(b->tags[k][i])->data.get())->shape = b->maps[k](int(i) + 1);
        }
        Bulletin(PK_BB_event_change_c, target, PK_CLASS_body);
    }

    PK_BODY_t target;
    std::vector<PK_BODY_t> tools, bodies;
    Handle(BRepTools_History) history;
    BodyData fresh;
    // Indexed by kind, then by the 0-based index of the fresh shape, this holds the old tags that
    // the shape was generated from.
    std::vector<std::vector<PK_ENTITY_t>> generated[kKindCount];
    // Tags removed in Finish: deleted tracked shapes and untracked shapes that did not survive.
    std::vector<PK_ENTITY_t> doomed;
};

// Copies the shape together with its geometry, not its mesh, and registers it as a new body. It
// then carries attributes over from each old tag to the matching new one, and from tagged curves
// and surfaces to the copies' geometry.
PK_ENTITY_t CopyBody(PK_BODY_t body)
{
    BodyData* b = Body(body);
    BRepBuilderAPI_Copy copier(b->shape, true, false);
    PK_BODY_t copy = RegisterBody(copier.Shape());
    BodyData* c = Body(copy);
    // The pointer is fetched again because RegisterBody has added entities in between.
    b = Body(body);
    CopyAttribs(body, copy);
    for (int k = 0; k < kKindCount; ++k)
        for (int i = 1; i <= b->maps[k].Extent(); ++i) {
            // The copier's Modified list gives the copy of an old shape. Its first entry is looked
            // up in the copy's map, and a shape that cannot be found is skipped.
            int at = c->maps[k].FindIndex(copier.Modified(b->maps[k](i)).First());
            if (!at)
                continue;
            PK_ENTITY_t from = b->tags[k][size_t(i) - 1], to = c->tags[k][size_t(at) - 1];
            CopyAttribs(from, to);
            Bulletin(PK_BB_event_copy_c, from, kKinds[k].cls);
            // Curves and surfaces that have tags are copied with theirs.
            if (k != kFace && k != kEdge)
                continue;
            // This iterates over a snapshot of the source's handle-to-tag map. The copy's geometry
            // is tagged only when the source geometry under this face or edge is tagged and the
            // copy's geometry has no tag yet, so attributes are copied once per geometry.
            for (const auto& [handle, geomTag] : std::map(b->geometry)) {
                TopoDS_Shape s = b->maps[k](i), t = c->maps[k](at);
                Handle(Standard_Transient) mine, theirs;
                if (k == kFace) {
                    mine = BRep_Tool::Surface(TopoDS::Face(s));
                    theirs = BRep_Tool::Surface(TopoDS::Face(t));
                } else {
                    double f, l;
                    mine = BRep_Tool::Curve(TopoDS::Edge(s), f, l);
                    theirs = BRep_Tool::Curve(TopoDS::Edge(t), f, l);
                }
                if (mine.get() == handle && !theirs.IsNull() && !c->geometry.count(theirs.get()))
                    CopyAttribs(geomTag, GeometryTag(copy, theirs, k == kEdge));
            }
        }
    return copy;
}

// Curve data is recognised by the dynamic cast, and anything else is treated as surface data. The
// geometry is copied through Copy(), and the new entity has no owner.
PK_ENTITY_t CopyGeometry(const Entity& e)
{
    if (auto* c = dynamic_cast<const CurveData*>(e.data.get())) {
        auto data = std::make_unique<CurveData>(*c);
        if (!c->curve.IsNull())
            data->curve = Handle(Geom_Curve)::DownCast(c->curve->Copy());
        if (!c->curve2d.IsNull())
            data->curve2d = Handle(Geom2d_Curve)::DownCast(c->curve2d->Copy());
        return NewEntity(e.cls, std::move(data));
    }
    auto* s = static_cast<const SurfData*>(e.data.get());
    auto data = std::make_unique<SurfData>(*s);
    data->surf = Handle(Geom_Surface)::DownCast(s->surf->Copy());
    return NewEntity(e.cls, std::move(data));
}

// False, with nothing found, when the check would take more work than the body's size allows.
bool BodyFaults(PK_BODY_t body, const PK_BODY_check_o_t& options, std::vector<PK_check_fault_t>& faults)
{
    BodyData* b = Body(body);
    if (!CheckWithinBounds(b->shape))
        return false;
    // The second argument switches on the analyzer's geometric checks as well.
    BRepCheck_Analyzer analyzer(b->shape, options.geom == PK_check_geom_yes_c);
    if (!analyzer.IsValid()) {
        // Holds one state per kind, in kKinds order. A kind without a specific bad state reports
        // the invalid state.
        static const PK_TOKEN_t state[kKindCount] = {
            PK_check_state_invalid_c, PK_check_state_bad_shell_c, PK_check_state_bad_face_c,
            PK_check_state_invalid_c, PK_check_state_bad_edge_c, PK_check_state_invalid_c};
        for (int k = 0; k < kKindCount; ++k)
            for (int i = 1; i <= b->maps[k].Extent(); ++i) {
                const Handle(BRepCheck_Result)& r = analyzer.Result(b->maps[k](i));
                // A shape is faulty when it has statuses and the first of them is not
                // BRepCheck_NoError.
                if (r.IsNull() || r->Status().IsEmpty() || r->Status().First() == BRepCheck_NoError)
                    continue;
                PK_check_fault_t f{};
                f.state = state[k];
                f.entity_1 = b->tags[k][size_t(i) - 1];
                faults.push_back(f);
            }
        // When the analyzer finds the shape invalid but no mapped shape has a fault, the body
        // itself is reported, so an invalid body never yields an empty list.
        if (faults.empty()) {
            PK_check_fault_t f{};
            f.state = PK_check_state_invalid_c;
            f.entity_1 = body;
            faults.push_back(f);
        }
    }
    // The geometry checks cover each face's surface and each edge's 3D curve. Edges without a 3D
    // curve are skipped.
    if (options.geom != PK_check_geom_yes_c)
        return true;
    // Geometry faults are reported on the face or edge that runs on the geometry.
    for (int i = 1; i <= b->maps[kFace].Extent(); ++i) {
        SurfData s;
        s.surf = BRep_Tool::Surface(TopoDS::Face(b->maps[kFace](i)));
        CheckGeometry(&s, b->tags[kFace][size_t(i) - 1], faults);
    }
    for (int i = 1; i <= b->maps[kEdge].Extent(); ++i) {
        CurveData c;
        double f, l;
        c.curve = BRep_Tool::Curve(TopoDS::Edge(b->maps[kEdge](i)), f, l);
        if (!c.curve.IsNull())
            CheckGeometry(&c, b->tags[kEdge][size_t(i) - 1], faults);
    }
    return true;
}

}  // namespace

BodyData* Body(PK_BODY_t body) { return FindData<BodyData>(body, PK_CLASS_body); }

namespace {

// Adds the shape to its kind's map; false when it was there already, and with it every shape
// below it (the same shape at the same place holds the same sub-shapes).
bool Mapped(BodyData& b, const TopoDS_Shape& s)
{
    // A shape type with no kind, such as a compound, counts as new so that its children are still
    // walked.
    const int k = KindOf(s.ShapeType());
    if (k < 0)
        return true;
    const int before = b.maps[k].Extent();
    // Add returns the shape's index, which is beyond the old extent only when the shape was added
    // now.
    return b.maps[k].Add(s) > before;
}

}  // namespace

// One walk in the order the engine's exploration of each kind meets its shapes, so that every map
// comes out as TopExp::MapShapes makes it, without a walk of the whole shape per kind.
void MapBody(BodyData& b)
{
    for (TopTools_IndexedMapOfShape& map : b.maps)
        map.Clear();
    if (!Mapped(b, b.shape))
        return;
    // The vector is an explicit stack of iterators for a depth-first, pre-order walk. A child is
    // mapped when it is met and its children are walked before its next sibling, while a shape
    // that was already mapped is not descended into again.
    std::vector<TopoDS_Iterator> path{TopoDS_Iterator(b.shape)};
    while (!path.empty()) {
        TopoDS_Iterator& at = path.back();
        if (!at.More()) {
            path.pop_back();
            continue;
        }
        const TopoDS_Shape child = at.Value();
        // The iterator is advanced before the push, because emplace_back may reallocate the vector
        // and leave the reference at dangling.
        at.Next();
        if (Mapped(b, child))
            path.emplace_back(child);
    }
}

// Returns null for tags that are missing or are not topology. Otherwise it gives the owning body
// and, if asked, the entity's stored shape.
BodyData* BodyOf(PK_ENTITY_t topol, TopoDS_Shape* shape)
{
    Entity* e = Find(topol);
    if (!e || KindOf(e->cls) < 0)
        return nullptr;
    if (shape)
        *shape = static_cast<TopolData*>(e->data.get())->shape;
    return Body(e->owner);
}

BodyData* BodyOf(PK_ENTITY_t topol, TopAbs_ShapeEnum type, TopoDS_Shape* shape)
{
    BodyData* b = BodyOf(topol, shape);
    // This overload reads *shape, so callers must pass a non-null shape.
    return b && shape->ShapeType() == type ? b : nullptr;
}

// A body tag yields the whole body shape, and any other topol yields its own stored shape.
BodyData* ShapeOf(PK_TOPOL_t topol, TopoDS_Shape& shape)
{
    if (BodyData* b = Body(topol)) {
        shape = b->shape;
        return b;
    }
    return BodyOf(topol, &shape);
}

PK_ENTITY_t TagIn(const BodyData& b, int kind, const TopoDS_Shape& s)
{
    int at = b.maps[kind].FindIndex(s);
    return at ? b.tags[kind][size_t(at) - 1] : 0;
}

// Tags are created in map order, so tags[k][i - 1] names maps[k](i). The pointer b stays valid
// after the move, since ownership of the same object passes to the entity. The body's create
// bulletin goes out before those of its topols.
PK_BODY_t RegisterBody(const TopoDS_Shape& shape)
{
    auto data = std::make_unique<BodyData>();
    data->shape = shape;
    MapBody(*data);
    BodyData* b = data.get();
    PK_BODY_t body = NewEntity(PK_CLASS_body, std::move(data));
    Bulletin(PK_BB_event_create_c, body, PK_CLASS_body);
    for (int k = 0; k < kKindCount; ++k)
        for (int i = 1; i <= b->maps[k].Extent(); ++i)
            b->tags[k].push_back(NewTopol(body, k, b->maps[k](i)));
    return body;
}

std::vector<PK_TOPOL_track_record_t> RebuildBody(PK_BODY_t body, const std::vector<PK_BODY_t>& tools,
                                                 const TopoDS_Shape& result,
                                                 const Handle(BRepTools_History)& history)
{
    Rebuild rebuild(body, tools, result, history);
    rebuild.Run();
    return rebuild.records;
}

// Adds a modification to the history for each face, edge and vertex whose image is non-null, of
// the same type and not the same shape. Unchanged or unmatched shapes add nothing.
void AddModified(const BodyData& b, const std::function<TopoDS_Shape(const TopoDS_Shape&)>& made,
                 BRepTools_History& history)
{
    for (int kind : {KindOf(TopAbs_FACE), KindOf(TopAbs_EDGE), KindOf(TopAbs_VERTEX)})
        for (int i = 1; i <= b.maps[kind].Extent(); ++i) {
            const TopoDS_Shape& old = b.maps[kind](i);
            const TopoDS_Shape image = made(old);
            if (!image.IsNull() && image.ShapeType() == old.ShapeType() && !image.IsSame(old))
                history.AddModified(old, image);
        }
}

// The records are cleared in every case, with their arrays now owned by out or already freed. When
// the caller passes no tracking output, the list is freed at once.
void HandOut(std::vector<PK_TOPOL_track_record_t>& records, PK_TOPOL_track_r_t* tracking)
{
    PK_TOPOL_track_r_t out{int(records.size()), CopyOut(records)};
    if (!out.track_records) {
        // No room for the list: the records' own arrays go back and none is handed out.
        for (PK_TOPOL_track_record_t& r : records) {
            PK_MEMORY_free(r.original_topols);
            PK_MEMORY_free(r.product_topols);
        }
        out.n_track_records = 0;
    }
    records.clear();
    if (tracking)
        *tracking = out;
    else
        PK_TOPOL_track_r_f(&out);
}

// Keeps one tag per geometry handle per body, keyed by raw pointer. An entry whose tag no longer
// resolves is replaced by a new one.
PK_ENTITY_t GeometryTag(PK_BODY_t body, const Handle(Standard_Transient)& geometry, bool isCurve)
{
    BodyData* b = Body(body);
    if (!b || geometry.IsNull())
        return 0;
    auto it = b->geometry.find(geometry.get());
    if (it != b->geometry.end() && Find(it->second))
        return it->second;
    PK_ENTITY_t tag;
    if (isCurve) {
        auto data = std::make_unique<CurveData>();
        data->curve = Handle(Geom_Curve)::DownCast(geometry);
        PK_CLASS_t cls = CurveClass(*data);
        tag = NewEntity(cls, std::move(data), body);
    } else {
        auto data = std::make_unique<SurfData>();
        data->surf = Handle(Geom_Surface)::DownCast(geometry);
        PK_CLASS_t cls = SurfClass(data->surf);
        tag = NewEntity(cls, std::move(data), body);
    }
    // The body is looked up again after NewEntity rather than reusing b.
    Body(body)->geometry[geometry.get()] = tag;
    return tag;
}

}  // namespace pk

using namespace pk;

PK_ERROR_code_t PK_BODY_create_solid_block(double x, double y, double z, const PK_VECTOR_t* corner,
                                           PK_BODY_t* body)
{
    const char* name = "PK_BODY_create_solid_block";
    PK_ENTRY(name);
    *body = 0;
    // A null corner puts the block at the origin.
    gp_Pnt origin = corner ? gp_Pnt(corner->coord[0], corner->coord[1], corner->coord[2]) : gp_Pnt();
    // Summing all six values makes any NaN or infinite value fail, and so do finite values large
    // enough to overflow the sum, for example x = y = 1e308.
    if (!(x > 0 && y > 0 && z > 0) || !std::isfinite(x + y + z + origin.X() + origin.Y() + origin.Z()))
        return Fail(name, PK_ERROR_bad_value);
    // Guard turns a failure inside the lambda into PK_ERROR_geometry_failed.
    return Guard(name, PK_ERROR_geometry_failed, [&]() -> PK_ERROR_code_t {
        *body = RegisterBody(BRepPrimAPI_MakeBox(origin, x, y, z).Shape());
        return PK_ERROR_no_errors;
    });
}

PK_ERROR_code_t PK_BODY_ask_type(PK_BODY_t body, PK_TOKEN_t* type)
{
    PK_ENTRY("PK_BODY_ask_type");
    BodyData* b = Body(body);
    if (!b)
        return Fail("PK_BODY_ask_type", PK_ERROR_wrong_class, body);
    // The first nonzero count decides: regions give a solid, then faces a sheet, then edges a
    // wire. One lone vertex is a minimum body, several are an acorn, and none is empty.
    int regions = b->maps[KindOf(PK_CLASS_region)].Extent();
    int faces = b->maps[kFace].Extent(), edges = b->maps[kEdge].Extent();
    int vertices = b->maps[kVertex].Extent();
    *type = regions ? PK_BODY_type_solid_c
            : faces ? PK_BODY_type_sheet_c
            : edges ? PK_BODY_type_wire_c
            : vertices == 1 ? PK_BODY_type_minimum_c
            : vertices ? PK_BODY_type_acorn_c
                       : PK_BODY_type_empty_c;
    return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_BODY_ask_faces(PK_BODY_t body, int* n, PK_FACE_t** faces)
{
    return AskKind("PK_BODY_ask_faces", body, kFace, n, faces);
}

PK_ERROR_code_t PK_BODY_ask_edges(PK_BODY_t body, int* n, PK_EDGE_t** edges)
{
    return AskKind("PK_BODY_ask_edges", body, kEdge, n, edges);
}

PK_ERROR_code_t PK_BODY_ask_vertices(PK_BODY_t body, int* n, PK_VERTEX_t** vertices)
{
    return AskKind("PK_BODY_ask_vertices", body, kVertex, n, vertices);
}

PK_ERROR_code_t PK_FACE_ask_surf(PK_FACE_t face, PK_SURF_t* surf)
{
    PK_ENTRY("PK_FACE_ask_surf");
    *surf = 0;
    TopoDS_Shape shape;
    // The surface tag comes from GeometryTag, so repeated asks on faces sharing one surface return
    // one tag.
    BodyData* b = BodyOf(face, TopAbs_FACE, &shape);
    if (!b)
        return Fail("PK_FACE_ask_surf", PK_ERROR_wrong_class, face);
    *surf = GeometryTag(Find(face)->owner, BRep_Tool::Surface(TopoDS::Face(shape)), false);
    return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_FACE_ask_loops(PK_FACE_t face, int* n, PK_LOOP_t** loops)
{
    PK_ENTRY("PK_FACE_ask_loops");
    *n = 0;
    if (loops)
        *loops = nullptr;
    TopoDS_Shape shape;
    BodyData* b = BodyOf(face, TopAbs_FACE, &shape);
    if (!b)
        return Fail("PK_FACE_ask_loops", PK_ERROR_wrong_class, face);
    return HandList("PK_FACE_ask_loops", TagsBelow(*b, shape, KindOf(PK_CLASS_loop)), n, loops);
}

PK_ERROR_code_t PK_LOOP_ask_edges(PK_LOOP_t loop, int* n, PK_EDGE_t** edges)
{
    PK_ENTRY("PK_LOOP_ask_edges");
    *n = 0;
    if (edges)
        *edges = nullptr;
    TopoDS_Shape shape;
    BodyData* b = BodyOf(loop, TopAbs_WIRE, &shape);
    if (!b)
        return Fail("PK_LOOP_ask_edges", PK_ERROR_wrong_class, loop);
    return HandList("PK_LOOP_ask_edges", TagsBelow(*b, shape, kEdge), n, edges);
}

PK_ERROR_code_t PK_EDGE_ask_geometry(PK_EDGE_t edge, PK_LOGICAL_t want_interval, PK_CURVE_t* curve,
                                     PK_CLASS_t* cls, PK_INTERVAL_t* interval)
{
    PK_ENTRY("PK_EDGE_ask_geometry");
    *curve = 0;
    TopoDS_Shape shape;
    BodyData* b = BodyOf(edge, TopAbs_EDGE, &shape);
    if (!b)
        return Fail("PK_EDGE_ask_geometry", PK_ERROR_wrong_class, edge);
    double f = 0, l = 0;
    // When the edge has no 3D curve, the curve tag is 0 and the class is null, while the interval
    // is f = l = 0.
    Handle(Geom_Curve) c = BRep_Tool::Curve(TopoDS::Edge(shape), f, l);
    *curve = GeometryTag(Find(edge)->owner, c, true);
    if (cls)
        *cls = *curve ? Find(*curve)->cls : PK_CLASS_null;
    if (want_interval && interval)
        *interval = {{f, l}};
    return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_EDGE_ask_faces(PK_EDGE_t edge, int* n, PK_FACE_t** faces)
{
    const char* name = "PK_EDGE_ask_faces";
    PK_ENTRY(name);
    *n = 0;
    if (faces)
        *faces = nullptr;
    TopoDS_Shape shape;
    BodyData* b = BodyOf(edge, TopAbs_EDGE, &shape);
    if (!b)
        return Fail(name, PK_ERROR_wrong_class, edge);
    std::vector<PK_FACE_t> tags;
    // Faces come back in map order. A face that meets the edge twice, as along a seam, is listed
    // once.
    for (const TopoDS_Shape& face : FacesAround(b->maps[kFace], shape))
        tags.push_back(TagIn(*b, kFace, face));
    return HandList(name, tags, n, faces);
}

PK_ERROR_code_t PK_TOPOL_eval_mass_props(PK_TOPOL_t topol, double* volume)
{
    const char* name = "PK_TOPOL_eval_mass_props";
    PK_ENTRY(name);
    // Only body tags are accepted.
    BodyData* b = Body(topol);
    if (!b)
        return Fail(name, PK_ERROR_wrong_class, topol);
    return Guard(name, PK_ERROR_geometry_failed, [&]() -> PK_ERROR_code_t {
        GProp_GProps props;
        BRepGProp::VolumeProperties(b->shape, props, 1e-10);
        *volume = props.Mass();
        return PK_ERROR_no_errors;
    });
}

PK_ERROR_code_t PK_ENTITY_copy(PK_ENTITY_t entity, PK_ENTITY_t* copy)
{
    const char* name = "PK_ENTITY_copy";
    PK_ENTRY(name);
    *copy = 0;
    Entity* e = Find(entity);
    if (!e)
        return Fail(name, PK_ERROR_not_a_tag, entity);
    // Only bodies and entities whose owner class is curve or surface can be copied.
    PK_CLASS_t owner = OwnerClassOf(e->cls);
    if (e->cls != PK_CLASS_body && owner != PK_CLASS_curve && owner != PK_CLASS_surf)
        return Fail(name, PK_ERROR_wrong_class, entity);
    return Guard(name, PK_ERROR_geometry_failed, [&]() -> PK_ERROR_code_t {
        *copy = e->cls == PK_CLASS_body ? CopyBody(entity) : CopyGeometry(*e);
        // A body's attributes are copied inside CopyBody, so only geometry needs this step here.
        if (e->cls != PK_CLASS_body)
            CopyAttribs(entity, *copy);
        return PK_ERROR_no_errors;
    });
}

PK_ERROR_code_t PK_ENTITY_copy_2(PK_ENTITY_t entity, const PK_ENTITY_copy_o_t* options, PK_ENTITY_t* copy)
{
    const char* name = "PK_ENTITY_copy_2";
    if (copy)
        *copy = 0;
    // Null options are accepted, and options older than version 1 are rejected. PK_ENTRY runs here
    // only on the failure path, since PK_ENTITY_copy makes its own entry.
    if (!copy || (options && options->o_t_version < 1)) {
        PK_ENTRY(name);
        return Fail(name, PK_ERROR_bad_value, entity);
    }
    return PK_ENTITY_copy(entity, copy);
}

PK_ERROR_code_t PK_ENTITY_delete(int n_entities, const PK_ENTITY_t* entities)
{
    const char* name = "PK_ENTITY_delete";
    PK_ENTRY(name);
    if (n_entities < 0 || (n_entities > 0 && !entities))
        return Fail(name, PK_ERROR_bad_value);
    // Only whole bodies, free geometry, assemblies, instances and attributes go alone.
    for (int i = 0; i < n_entities; ++i) {
        Entity* e = Find(entities[i]);
        if (!e)
            return Fail(name, PK_ERROR_not_a_tag, entities[i]);
        if (KindOf(e->cls) >= 0 || (e->owner && e->cls != PK_CLASS_attrib && e->cls != PK_CLASS_instance))
            return Fail(name, PK_ERROR_wrong_class, entities[i]);
    }
    for (int i = 0; i < n_entities; ++i) {
        Entity* e = Find(entities[i]);
        // A tag listed twice, or one that went with an entity deleted earlier in the list, is
        // skipped.
        if (!e)
            continue;
        if (e->cls == PK_CLASS_attrib) {
            int n;
            auto* a = static_cast<AttribData*>(e->data.get());
            PK_ATTDEF_t attdef = a->attdef;
            PK_ENTITY_t owner = e->owner;
            // Only this attribute: the owner holds at most one per definition.
            PK_ENTITY_delete_attribs(owner, attdef, &n);
        } else if (e->cls == PK_CLASS_body || e->cls == PK_CLASS_assembly) {
            DeleteBody(entities[i]);
        } else if (e->cls == PK_CLASS_instance) {
            DeleteInstance(entities[i]);
        } else {
            RemoveEntity(entities[i]);
        }
    }
    return PK_ERROR_no_errors;
}

void PK_TOPOL_track_r_f(PK_TOPOL_track_r_t* tracking)
{
    if (!tracking)
        return;
    // Each record's arrays are freed, then the list. The reset leaves a zero count and a null
    // list, so a second call frees nothing.
    for (int i = 0; i < tracking->n_track_records; ++i) {
        PK_MEMORY_free(tracking->track_records[i].original_topols);
        PK_MEMORY_free(tracking->track_records[i].product_topols);
    }
    PK_MEMORY_free(tracking->track_records);
    *tracking = PK_TOPOL_track_r_t{};
}

PK_ERROR_code_t PK_BODY_check(PK_BODY_t body, const PK_BODY_check_o_t* options, int* n_faults,
                              PK_check_fault_t** faults)
{
    const char* name = "PK_BODY_check";
    PK_ENTRY(name);
    *n_faults = 0;
    *faults = nullptr;
    if (!Body(body))
        return Fail(name, PK_ERROR_wrong_class, body);
    // Only options of version 4 are accepted.
    if (!options || options->o_t_version != 4)
        return Fail(name, PK_ERROR_bad_value, body);
    std::vector<PK_check_fault_t> found;
    PK_ERROR_code_t code = Guard(name, PK_ERROR_check_failed, [&]() -> PK_ERROR_code_t {
        // BodyFaults returning false, because the check would exceed the body's budget, becomes
        // PK_ERROR_check_failed.
        return BodyFaults(body, *options, found) ? PK_ERROR_no_errors : Fail(name, PK_ERROR_check_failed, body);
    });
    if (code)
        return code;
    // A positive max_faults truncates the list, and zero or less keeps every fault.
    if (options->max_faults > 0 && int(found.size()) > options->max_faults)
        found.resize(size_t(options->max_faults));
    *n_faults = int(found.size());
    *faults = CopyOut(found);
    return PK_ERROR_no_errors;
}
