// Partition snapshots. The shapes and the geometry of every entity go into one compound written
// in the engine's binary form, so a curve that serves both an edge and a curve entity is still
// one object when read back; the entity records follow, naming shapes by their place in it.
#include "kits/pk/pk_snapshot.h"

#include <array>
#include <cmath>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>

#include <BRep_Builder.hxx>
#include <BRep_CurveRepresentation.hxx>
#include <BRep_TEdge.hxx>
#include <BRep_Tool.hxx>
#include <Geom_Plane.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Iterator.hxx>

#include "kits/pk/pk_occt.h"
#include "kits/pk/pk_stream.h"

namespace pk {
namespace {

// Four bytes that open every snapshot. The Decoder compares them against the input and starts its
// reader just past them.
constexpr char kSnapshotMagic[4] = {'O', 'P', 'K', 'M'};
// The Decoder accepts only this exact version and rejects both older and newer ones.
constexpr int64_t kVersion = 1;

// The kind number written after each entity's attribute tags. kPoint, kAssembly, kInstance and
// kTransf are read by GetPlain, and any kind outside this list fails there.
enum Record : int64_t { kNone, kBody, kTopol, kCurve, kSurf, kPoint, kAttrib, kAssembly, kInstance, kTransf };
// How a key of a body's geometry table is found again: a handle of a geometry entity, or the
// shape of one of the body's vertices (points).
constexpr int64_t kCurveKey = 0, kPcurveKey = 1, kBasisKey = 2, kSurfKey = 3, kVertexKey = 4;

// Transforms go as their bytes: the snapshot never leaves the process that wrote it.
static_assert(std::is_trivially_copyable_v<gp_Trsf>, "transforms are written as bytes");

// Index into a body's maps and tag lists for vertices. Vertex keys are stored as 1-based positions
// in that map.
const int kVertexKind = KindOf(PK_CLASS_vertex);

// Pmarks, the partition entity and attdefs belong to the partition but are never written.
// ApplySnapshot leaves them in place for the same reason.
bool InSnapshot(const Entity& e, PK_PARTITION_t partition)
{
    return e.partition == partition && e.cls != PK_CLASS_pmark && e.cls != PK_CLASS_partition &&
           e.cls != PK_CLASS_attdef;
}

// The handle of a geometry entity that a key kind names, or null.
const Standard_Transient* KeyHandle(const Payload* p, int64_t key)
{
    // Each key kind matches only one payload type. A curve answers only the three curve kinds and
    // a surface only kSurfKey, so a mismatched pair returns null.
    if (auto* c = dynamic_cast<const CurveData*>(p)) {
        if (key == kCurveKey)
            return c->curve.get();
        if (key == kPcurveKey)
            return c->curve2d.get();
        if (key == kBasisKey)
            return c->basis.get();
    }
    if (auto* s = dynamic_cast<const SurfData*>(p); s && key == kSurfKey)
        return s->surf.get();
    return nullptr;
}

// ---- Writing ------------------------------------------------------------------------------

class Encoder {
public:
    // All shapes from all records are collected as children of this one compound. Shared curves
    // and surfaces are therefore written once by the engine.
    explicit Encoder(PK_PARTITION_t partition) : partition_(partition) { builder_.MakeCompound(carriers_); }

    // Record layout is tag, class, owner, attribute tags, then the kind-specific part. The call
    // fails only for a payload type none of the writers knows; bytes already written for that
    // entity stay in the buffer.
    bool Put(PK_ENTITY_t tag, const Entity& e)
    {
        w_.Int(tag);
        w_.Int(e.cls);
        w_.Int(e.owner);
        Tags(e.attribs);
        const Payload* p = e.data.get();
        if (!p)
            w_.Int(kNone);
        else if (auto* b = dynamic_cast<const BodyData*>(p))
            PutBody(*b);
        else if (auto* t = dynamic_cast<const TopolData*>(p))
            Head(kTopol, Carry(t->shape));
        else if (auto* c = dynamic_cast<const CurveData*>(p))
            PutCurve(*c);
        else if (auto* s = dynamic_cast<const SurfData*>(p))
            PutSurf(*s);
        else if (auto* a = dynamic_cast<const AttribData*>(p))
            PutAttrib(*a);
        else if (!PutPlain(p))
            return false;
        // Counts records that were actually written. Finish puts this count before the records so
        // the Decoder knows how many to read.
        ++count_;
        return true;
    }

    // The shape compound has to be written before any record, because records name its children by
    // position. If the engine write fails, this returns an empty string, which EncodeSnapshot
    // treats as failure. Layout: magic, version, partition, shape bytes, record count, records.
    std::string Finish()
    {
        std::string shapes;
        if (!WriteShape(carriers_, StreamForm::binary, shapes))
            return {};
        Writer out(StreamForm::binary);
        out.Out().assign(kSnapshotMagic, sizeof kSnapshotMagic);
        out.Int(kVersion);
        out.Int(partition_);
        out.Shape(shapes);
        out.Int(count_);
        out.Out() += w_.Out();
        return std::move(out.Out());
    }

private:
    // Returns the shape's position among the compound's children, or -1 for a null shape. The
    // Decoder rebuilds the same positions by iterating the compound it reads back.
    int64_t Carry(const TopoDS_Shape& shape)
    {
        if (shape.IsNull())
            return -1;
        builder_.Add(carriers_, shape);
        return children_++;
    }
    // The record kind and its first number.
    void Head(Record kind, int64_t value)
    {
        w_.Int(kind);
        w_.Int(value);
    }
    void Tags(const std::vector<PK_ENTITY_t>& tags)
    {
        w_.Int(int64_t(tags.size()));
        for (PK_ENTITY_t t : tags)
            w_.Int(t);
    }

    // Writes the body shape, then one tag list per entity kind, then the geometry table as (tag,
    // key kind, vertex index) triples. Vertex index is 0 unless the key kind is kVertexKey.
    void PutBody(const BodyData& b)
    {
        Head(kBody, Carry(b.shape));
        for (const auto& tags : b.tags)
            Tags(tags);
        std::vector<std::array<int64_t, 3>> keys;  // tag, key kind, vertex index
        for (const auto& [key, tag] : b.geometry) {
            const Entity* g = Find(tag);
            // A key is dropped when its entity is gone, lies outside this snapshot, or no longer
            // holds the handle used as the key. Dropped keys are simply not written.
            const int64_t kind = g && InSnapshot(*g, partition_) ? KeyOf(b, key, *g) : -1;
            if (kind >= 0)
                keys.push_back({tag, kind, kind == kVertexKey ? VertexOf(b, key) : 0});
        }
        w_.Int(int64_t(keys.size()));
        for (const auto& key : keys)
            for (int64_t v : key)
                w_.Int(v);
    }
    // Which handle of the geometry entity the key is, kVertexKey for a vertex's point, -1 when
    // the key is stale.
    static int64_t KeyOf(const BodyData& b, const Standard_Transient* key, const Entity& g)
    {
        // A null key never matches, so a null handle in the table can only come back as a vertex
        // key or be dropped.
        for (int64_t kind = kCurveKey; kind <= kSurfKey; ++kind)
            if (key && KeyHandle(g.data.get(), kind) == key)
                return kind;
        // A point entity matches only when the key is the shape of one of this body's vertices.
        // VertexOf returns 0 when no vertex matches, which yields -1.
        return g.cls == PK_CLASS_point && VertexOf(b, key) > 0 ? kVertexKey : -1;
    }
    static int64_t VertexOf(const BodyData& b, const Standard_Transient* key)
    {
        // Linear search over the vertex map, which is 1-based. Each vertex key costs one pass over
        // all the body's vertices.
        for (int i = 1; i <= b.maps[kVertexKind].Extent(); ++i)
            if (b.maps[kVertexKind](i).TShape().get() == key)
                return i;
        return 0;
    }

    // Writes six ints, then the carrier index of the space curve, then the carrier index of the
    // parameter curve, then a flag saying whether the basis is real.
    void PutCurve(const CurveData& c)
    {
        w_.Int(kCurve);
        for (int64_t v : {int64_t(c.form), int64_t(c.selfIntersecting), int64_t(c.periodic), int64_t(c.closed),
                          int64_t(c.basisTag), int64_t(c.uvTag)})
            w_.Int(v);
        TopoDS_Edge space, plane;
        if (!c.curve.IsNull())
            builder_.MakeEdge(space, c.curve, 0.0);
        w_.Int(Carry(space));
        // A parameter-plane curve rides on its basis, or on any plane when it has none.
        if (!c.curve2d.IsNull()) {
            builder_.MakeEdge(plane);
            // The XOY plane serves only as a host for the parameter curve. The flag written below
            // is 0 in that case, so the Decoder does not take the plane back as a basis.
            const Handle(Geom_Surface) on = c.basis.IsNull() ? new Geom_Plane(gp::XOY()) : c.basis;
            builder_.UpdateEdge(plane, c.curve2d, on, TopLoc_Location(), 0.0);
        }
        w_.Int(Carry(plane));
        w_.Int(!c.basis.IsNull());
    }

    void PutSurf(const SurfData& s)
    {
        w_.Int(kSurf);
        for (int64_t v : {int64_t(s.form), int64_t(s.selfIntersecting), int64_t(s.uPeriodic), int64_t(s.vPeriodic),
                          int64_t(s.uClosed), int64_t(s.vClosed)})
            w_.Int(v);
        TopoDS_Face face;
        // The surface is carried as a face made on it. The Decoder requires a non-null face and a
        // non-null surface when reading it back.
        builder_.MakeFace(face, s.surf, 0.0);
        w_.Int(Carry(face));
    }

    void PutAttrib(const AttribData& a)
    {
        // The attdef is written by tag only. Attdefs are not in the snapshot, so the Decoder looks
        // the tag up among the live entities.
        Head(kAttrib, a.attdef);
        w_.Int(int64_t(a.fields.size()));
        for (const Field& f : a.fields) {
            w_.Int(int64_t(f.ints.size()));
            for (int v : f.ints)
                w_.Int(v);
            w_.Int(int64_t(f.doubles.size()));
            for (double v : f.doubles)
                w_.Real(v);
            w_.Int(f.stringSet);
            w_.Bytes(f.string);
            w_.Int(int64_t(f.ustring.size()));
            for (char16_t ch : f.ustring)
                w_.Int(ch);
        }
    }

    // The payloads without engine shapes.
    bool PutPlain(const Payload* p)
    {
        if (auto* pt = dynamic_cast<const PointData*>(p)) {
            w_.Int(kPoint);
            for (int i = 1; i <= 3; ++i)
                w_.Real(pt->point.Coord(i));
        } else if (auto* as = dynamic_cast<const AssemblyData*>(p)) {
            w_.Int(kAssembly);
            Tags(as->instances);
        } else if (auto* in = dynamic_cast<const InstanceData*>(p)) {
            w_.Int(kInstance);
            Tags({in->assembly, in->part, in->transf});
        } else if (auto* tr = dynamic_cast<const TransfData*>(p)) {
            w_.Int(kTransf);
            // The raw object bytes are written. The Decoder checks the length, the form range and
            // a finite scale before accepting them.
            w_.Bytes(std::string(reinterpret_cast<const char*>(&tr->trsf), sizeof tr->trsf));
        } else {
            return false;
        }
        return true;
    }

    PK_PARTITION_t partition_;
    BRep_Builder builder_;
    TopoDS_Compound carriers_;
    int64_t children_ = 0;
    int64_t count_ = 0;
    Writer w_{StreamForm::binary};
};

// ---- Reading ------------------------------------------------------------------------------

// A body's geometry key to find again once every entity is read.
struct PendingKey {
    // Points to the BodyData that the entity owns through its unique_ptr. The address stays fixed
    // while the Snapshot is filled and moved.
    BodyData* body;
    PK_ENTITY_t tag;
    // key is the key kind. index is the vertex position, used only for kVertexKey.
    int64_t key, index;
};

class Decoder {
public:
    // bytes_ is a reference, so the input string must outlive the Decoder. The reader begins right
    // after the magic bytes.
    Decoder(const std::string& bytes, PK_PARTITION_t partition)
        : r_(bytes, sizeof kSnapshotMagic, StreamForm::binary), bytes_(bytes), partition_(partition)
    {
    }

    bool Run(Snapshot& out)
    {
        int64_t version = 0, partition = 0, count = 0;
        std::string shapes;
        // A snapshot written for a different partition is rejected here, along with a wrong magic
        // or version.
        if (bytes_.compare(0, sizeof kSnapshotMagic, kSnapshotMagic, sizeof kSnapshotMagic) != 0 || !r_.Int(version) ||
            version != kVersion || !r_.Int(partition) || partition != partition_ || !r_.Shape(shapes))
            return false;
        // If the shape bytes cannot be read, the iterator yields no children, and every later
        // non-null Child index fails.
        const TopoDS_Shape compound = ReadShape(shapes, StreamForm::binary);
        for (TopoDS_Iterator it(compound); it.More(); it.Next())
            children_.push_back(it.Value());
        // Each record holds at least five 8-byte numbers: tag, class, owner, attribute count and
        // kind. The count is limited against that.
        if (!r_.Count(count, 5 * sizeof(int64_t)))
            return false;
        out.partition = PK_PARTITION_t(partition);
        // The container is sized once before filling and gains no elements afterwards. The Entity
        // pointers stored in index_ therefore stay valid through ResolveKeys.
        out.entities.resize(size_t(count));
        for (auto& [tag, e] : out.entities) {
            if (!Get(tag, e))
                return false;
            index_[tag] = &e;
        }
        // Trailing bytes make the snapshot invalid. Keys are resolved last because a body may name
        // a geometry entity whose record comes after it.
        return r_.AtEnd() && ResolveKeys();
    }

private:
    // Tags must fit in 0 to INT32_MAX. The callers decide whether 0 is allowed: the owner may be
    // 0, the entity's own tag may not.
    bool Tag(int64_t& v) { return r_.Int(v) && v >= 0 && v <= INT32_MAX; }
    bool Tags(std::vector<PK_ENTITY_t>& tags)
    {
        int64_t n = 0;
        if (!r_.Count(n, sizeof(int64_t)))
            return false;
        tags.resize(size_t(n));
        for (PK_ENTITY_t& t : tags) {
            int64_t v = 0;
            if (!Tag(v))
                return false;
            t = PK_ENTITY_t(v);
        }
        return true;
    }
    // Numbers that the kernel keeps as int (tokens, logicals, tags, attribute values).
    bool Ints(int* out, size_t n)
    {
        for (size_t i = 0; i < n; ++i) {
            int64_t v = 0;
            if (!r_.Int(v) || v < INT32_MIN || v > INT32_MAX)
                return false;
            out[i] = int(v);
        }
        return true;
    }
    template <size_t N>
    bool Ints(int (&out)[N])
    {
        return Ints(out, N);
    }
    // A carried shape of the type, or a null one for -1 when that is allowed.
    bool Child(TopoDS_Shape& shape, TopAbs_ShapeEnum type, bool nullAllowed)
    {
        int64_t at = 0;
        if (!r_.Int(at))
            return false;
        // -1 stands for a null shape and succeeds only where the caller allows it.
        if (at == -1)
            return nullAllowed;
        if (at < 0 || uint64_t(at) >= children_.size())
            return false;
        shape = children_[size_t(at)];
        // TopAbs_SHAPE accepts any child type. Otherwise the child must have exactly the expected
        // type, so a curve cannot be read from a face.
        return type == TopAbs_SHAPE || shape.ShapeType() == type;
    }

    bool Get(PK_ENTITY_t& tag, Entity& e)
    {
        int64_t t = 0, cls = 0, owner = 0, kind = 0;
        // Tag 0 and a tag already read are both rejected. index_ is filled in Run right after each
        // Get, so a duplicate is caught by this check.
        if (!Tag(t) || t == 0 || index_.count(PK_ENTITY_t(t)) || !r_.Int(cls) || cls < 0 || cls > INT32_MAX ||
            !Tag(owner) || !Tags(e.attribs) || !r_.Int(kind))
            return false;
        tag = PK_ENTITY_t(t);
        e.cls = PK_CLASS_t(cls);
        e.partition = partition_;
        e.owner = PK_ENTITY_t(owner);
        switch (kind) {
        case kNone:
            return true;
        case kBody:
            return GetBody(e);
        case kTopol: {
            auto data = std::make_unique<TopolData>();
            const bool ok = Child(data->shape, TopAbs_SHAPE, true);
            // The payload is stored even when reading fails, but Run then stops and the partly
            // filled Snapshot is discarded.
            e.data = std::move(data);
            return ok;
        }
        case kCurve:
            return GetCurve(e);
        case kSurf:
            return GetSurf(e);
        case kAttrib:
            return GetAttrib(e);
        default:
            return GetPlain(kind, e);
        }
    }

    bool GetBody(Entity& e)
    {
        auto data = std::make_unique<BodyData>();
        BodyData* b = data.get();
        e.data = std::move(data);
        if (!Child(b->shape, TopAbs_SHAPE, false))
            return false;
        // MapBody fills the body's per-kind maps from the shape just read. Each tag list below
        // must have exactly as many entries as its map.
        MapBody(*b);
        for (int k = 0; k < kKindCount; ++k)
            if (!Tags(b->tags[k]) || b->tags[k].size() != size_t(b->maps[k].Extent()))
                return false;
        int64_t n = 0;
        if (!r_.Count(n, 3 * sizeof(int64_t)))
            return false;
        for (int64_t i = 0; i < n; ++i) {
            int64_t tag = 0, key = 0, index = 0;
            if (!Tag(tag) || !r_.Int(key) || !r_.Int(index))
                return false;
            // Keys are only queued here. They are resolved against the handles of the read
            // entities once all records are in.
            keys_.push_back({b, PK_ENTITY_t(tag), key, index});
        }
        return true;
    }

    bool GetCurve(Entity& e)
    {
        auto data = std::make_unique<CurveData>();
        CurveData* c = data.get();
        e.data = std::move(data);
        int v[6];
        int64_t hasBasis = 0;
        if (!Ints(v))
            return false;
        c->form = v[0];
        c->selfIntersecting = v[1];
        c->periodic = v[2];
        c->closed = v[3];
        c->basisTag = v[4];
        c->uvTag = v[5];
        TopoDS_Shape space, plane;
        // Both edges may be absent. The basis flag is read in either case so the record's length
        // stays fixed.
        if (!Child(space, TopAbs_EDGE, true) || !Child(plane, TopAbs_EDGE, true) || !r_.Int(hasBasis))
            return false;
        TopLoc_Location at;
        double first, last;
        if (!space.IsNull())
            c->curve = BRep_Tool::Curve(TopoDS::Edge(space), at, first, last);
        if (plane.IsNull())
            return true;
        // The carrier is an edge, so its TShape is taken as a BRep_TEdge. If several
        // curve-on-surface representations exist, the last one wins.
        for (const Handle(BRep_CurveRepresentation)& rep : Handle(BRep_TEdge)::DownCast(plane.TShape())->Curves())
            if (rep->IsCurveOnSurface()) {
                c->curve2d = rep->PCurve();
                // With the flag at 0, the surface on the edge is the placeholder plane and is
                // ignored.
                if (hasBasis)
                    c->basis = rep->Surface();
            }
        // A parameter-plane carrier that yields no parameter curve fails the whole decode.
        return !c->curve2d.IsNull();
    }

    bool GetSurf(Entity& e)
    {
        auto data = std::make_unique<SurfData>();
        SurfData* s = data.get();
        e.data = std::move(data);
        int v[6];
        if (!Ints(v))
            return false;
        s->form = v[0];
        s->selfIntersecting = v[1];
        s->uPeriodic = v[2];
        s->vPeriodic = v[3];
        s->uClosed = v[4];
        s->vClosed = v[5];
        TopoDS_Shape face;
        if (!Child(face, TopAbs_FACE, false))
            return false;
        TopLoc_Location at;
        s->surf = BRep_Tool::Surface(TopoDS::Face(face), at);
        return !s->surf.IsNull();
    }

    bool GetAttrib(Entity& e)
    {
        auto data = std::make_unique<AttribData>();
        AttribData* a = data.get();
        e.data = std::move(data);
        int64_t attdef = 0, n = 0;
        // The attdef must already exist as a live entity of class attdef. Each field takes at
        // least five numbers: int count, double count, set flag, string and UTF-16 count.
        if (!Tag(attdef) || !FindData<AttdefData>(PK_ENTITY_t(attdef), PK_CLASS_attdef) || !r_.Count(n, 5 * 8))
            return false;
        a->attdef = PK_ENTITY_t(attdef);
        a->fields.resize(size_t(n));
        for (Field& f : a->fields) {
            int64_t count = 0, set = 0;
            if (!r_.Count(count, 8))
                return false;
            f.ints.resize(size_t(count));
            if (!Ints(f.ints.data(), f.ints.size()))
                return false;
            if (!r_.Count(count, 8))
                return false;
            f.doubles.resize(size_t(count));
            for (double& d : f.doubles)
                if (!r_.Real(d))
                    return false;
            if (!r_.Int(set) || !r_.Bytes(f.string) || !r_.Count(count, 8))
                return false;
            f.stringSet = set != 0;
            for (int64_t i = 0; i < count; ++i) {
                int64_t ch = 0;
                if (!r_.Int(ch) || ch < 0 || ch > 0xFFFF)
                    return false;
                f.ustring += char16_t(ch);
            }
        }
        return true;
    }

    bool GetPlain(int64_t kind, Entity& e)
    {
        if (kind == kPoint) {
            auto data = std::make_unique<PointData>();
            double xyz[3];
            for (double& v : xyz)
                if (!r_.Real(v))
                    return false;
            data->point.SetCoord(xyz[0], xyz[1], xyz[2]);
            e.data = std::move(data);
            return true;
        }
        std::vector<PK_ENTITY_t> tags;
        if (kind == kAssembly) {
            auto data = std::make_unique<AssemblyData>();
            const bool ok = Tags(data->instances);
            e.data = std::move(data);
            return ok;
        }
        if (kind == kInstance) {
            if (!Tags(tags) || tags.size() != 3)
                return false;
            auto data = std::make_unique<InstanceData>();
            data->assembly = tags[0];
            data->part = tags[1];
            data->transf = tags[2];
            e.data = std::move(data);
            return true;
        }
        std::string bytes;
        // An unknown kind lands here and fails, because only kTransf is still accepted at this
        // point.
        if (kind != kTransf || !r_.Bytes(bytes) || bytes.size() != sizeof(gp_Trsf))
            return false;
        auto data = std::make_unique<TransfData>();
        std::memcpy(static_cast<void*>(&data->trsf), bytes.data(), bytes.size());
        const int form = int(data->trsf.Form());
        e.data = std::move(data);
        // The form must lie within the gp_TrsfForm range and the scale must be finite, or the
        // transform is rejected.
        return form >= int(gp_Identity) && form <= int(gp_Other) &&
               std::isfinite(static_cast<TransfData*>(e.data.get())->trsf.ScaleFactor());
    }

    // The body tables take the handles of the entities as they were read.
    bool ResolveKeys()
    {
        for (const PendingKey& k : keys_) {
            const Standard_Transient* key = nullptr;
            auto it = index_.find(k.tag);
            const Payload* p = it == index_.end() ? nullptr : it->second->data.get();
            if (k.key == kVertexKey) {
                // The vertex index must lie within 1..Extent of the body's vertex map as rebuilt
                // by MapBody. For example, a body with 8 vertices accepts 1 through 8.
                if (k.index < 1 || k.index > k.body->maps[kVertexKind].Extent())
                    return false;
                key = k.body->maps[kVertexKind](int(k.index)).TShape().get();
            } else {
                key = KeyHandle(p, k.key);
            }
            // Even a vertex key needs its tag among the read entities. A key whose handle comes
            // back null fails the whole decode.
            if (!key || it == index_.end())
                return false;
            // If two keys resolve to the same handle, the later one overwrites the earlier in the
            // table.
            k.body->geometry[key] = k.tag;
        }
        return true;
    }

    Reader r_;
    const std::string& bytes_;
    PK_PARTITION_t partition_;
    std::vector<TopoDS_Shape> children_;
    std::unordered_map<PK_ENTITY_t, Entity*> index_;
    std::vector<PendingKey> keys_;
};

}  // namespace

bool EncodeSnapshot(PK_PARTITION_t partition, std::string& bytes)
{
    Encoder encoder(partition);
    // Records follow the order of AllEntities. Entities of other partitions and the excluded
    // classes are skipped.
    for (const auto& [tag, e] : AllEntities())
        if (InSnapshot(e, partition) && !encoder.Put(tag, e))
            return false;
    bytes = encoder.Finish();
    // Finish returns an empty string only when the shape write fails; a successful write always
    // includes at least the magic bytes.
    return !bytes.empty();
}

bool DecodeSnapshot(const std::string& bytes, PK_PARTITION_t partition, Snapshot& snapshot)
{
    Snapshot read;
    // Decoding goes into a local Snapshot, so the caller's snapshot is left untouched when
    // decoding fails.
    if (!Decoder(bytes, partition).Run(read))
        return false;
    snapshot = std::move(read);
    return true;
}

void ApplySnapshot(Snapshot& snapshot)
{
    std::unordered_set<PK_ENTITY_t> kept;
    for (const auto& entry : snapshot.entities)
        kept.insert(entry.first);
    auto& entities = Entities();
    for (auto it = entities.begin(); it != entities.end();)
        it = InSnapshot(it->second, snapshot.partition) && !kept.count(it->first) ? entities.erase(it) : std::next(it);
    for (auto& [tag, e] : snapshot.entities)
        entities[tag] = std::move(e);
    // The payloads were moved out above, so the snapshot is emptied and cannot be applied a second
    // time.
    snapshot.entities.clear();
}

}  // namespace pk
