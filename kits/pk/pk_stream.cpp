// The part stream: header (magic, version, record count, payload length and sum), then per
// record a body's shape or an assembly's instances, and their attributes. The binary form holds little-endian 64-bit numbers; the text form
// holds decimal tokens, shapes in the engine's text form and byte strings as hex, because text
// files pass through line-oriented file entries that stop at a NUL.
#include "kits/pk/pk_stream.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <unordered_map>

#include <BRepTools.hxx>
#include <BinTools.hxx>

#include "kits/pk/pk_occt.h"
#include "kits/pk/pk_part.h"

namespace pk {
namespace {

// The binary header is these four bytes with no terminator, then a 32-bit version, a 32-bit count,
// a 64-bit payload length and a 64-bit sum, 28 bytes in all; DecodeParts reads them at offsets 4,
// 8, 12 and 20.
constexpr char kStreamMagic[4] = {'O', 'P', 'K', 'S'};
// Only the five characters before the NUL are matched. They are followed by space-separated
// version, count, length and sum, and a newline.
constexpr char kTextMagic[] = "OPKST";
// Only the binary form carries this version. DecodeParts refuses a text stream that claims it, and
// ReadPart reads a bare shape per record, with no kind and no attributes.
constexpr int64_t kShapesOnly = 1;    // version 1: binary shapes, nothing else
constexpr int64_t kWithAttribs = 2;   // version 2: shapes and attributes, binary or text
constexpr int64_t kWithAssemblies = 3;  // version 3: version 2 with assembly records
// Every record after version 1 opens with one of these kinds. ReadPart refuses any other value,
// and refuses an assembly in a stream below version 3.
constexpr int64_t kBodyRecord = 1, kAssemblyRecord = 2;
// Attributes name their owner by a kind: the part itself, a sub-shape kind of a body, or this
// for an instance of an assembly, each with a 1-based index.
constexpr int64_t kPartItself = -1, kInstanceKind = -2;
// Levels of assemblies in assemblies; the uses of parts (a part held twice counts twice, as an
// import meets it) per byte of the stream.
constexpr int kMaxAssemblyDepth = 64;
// DecodeParts allows 16 uses per payload byte plus 4096. A 1000-byte payload allows 16 * 1000 +
// 4096 = 20096, so a chain of small assemblies, each holding the one before it twice, fails once
// its roughly doubling count passes that.
constexpr uint64_t kPartUsesPerByte = 16, kPartUses = 4096;

// ---- Records ------------------------------------------------------------------------------

struct FieldRecord {
    std::vector<int64_t> ints;
    std::vector<double> reals;
    std::string string;
    std::u16string ustring;
    // Mirrors the writer's string-set flag: SetField writes a string field only when this is true,
    // so an unset string stays unset rather than becoming empty.
    bool set = false;
};
// A definition as carried in the stream, by name and by class and field-type codes. DefinitionOf
// matches it to a session definition or creates one.
struct DefRecord {
    std::string name;
    int64_t attdefClass = 0;
    std::vector<int64_t> owners, fields;
};
// An attribute of the part (kind -1), of a body's sub-shape of a topology kind or of an
// assembly's instance, by 1-based index.
struct AttribRecord {
    // def indexes the record's defs and is range-checked by ReadPart; kind and index are checked
    // only later, by OwnerIn, once the part exists.
    int64_t kind = kPartItself, index = 0, def = 0;
    std::vector<FieldRecord> fields;
};
// An instance of an assembly: the record of its part, before the assembly's, and its transform
// as the rows of a 3 x 4 matrix, when it has one.
struct InstanceRecord {
    // Must be below the assembly's own record number (ReadInstances enforces it), so a received
    // assembly can never hold itself.
    int64_t part = 0;
    bool placed = false;
    double matrix[3][4] = {};
};
struct PartRecord {
    // Left at kBodyRecord for version 1 records, which carry no kind.
    int64_t kind = kBodyRecord;
    std::string shape;
    std::vector<InstanceRecord> instances;
    std::vector<DefRecord> defs;
    std::vector<AttribRecord> attribs;
};
// An owner of attributes as the stream names it.
struct Owner {
    PK_ENTITY_t tag;
    // kind is kPartItself, a topology kind in 0..kKindCount-1, or kInstanceKind; index is 1-based
    // within that kind, and 0 for the part.
    int64_t kind, index;
};

// Must match ReadField token for token. Integers and reals are a count then the values; a string
// is its set flag then Bytes; every other type is written as a ustring: flag, count, then each
// UTF-16 unit as an Int.
void WriteField(Writer& w, int type, const Field& f) {
    switch (type) {
    case PK_ATTRIB_field_integer_c:
        w.Int(int64_t(f.ints.size()));
        for (int v : f.ints) w.Int(v);
        break;
    case PK_ATTRIB_field_real_c:
        w.Int(int64_t(f.doubles.size()));
        for (double v : f.doubles) w.Real(v);
        break;
    case PK_ATTRIB_field_string_c:
        w.Int(f.stringSet);
        w.Bytes(f.string);
        break;
    default:
        w.Int(f.stringSet);
        w.Int(int64_t(f.ustring.size()));
        for (char16_t c : f.ustring) w.Int(c);
    }
}

// The minimum of 2 bytes per item holds in both forms: a text number needs a digit and a
// separator, a binary one 8 bytes. A field type this code does not know returns false, which fails
// the whole stream.
bool ReadField(Reader& r, int64_t type, FieldRecord& f) {
    int64_t n = 0, v = 0;
    switch (type) {
    case PK_ATTRIB_field_integer_c:
        if (!r.Count(n, 2)) return false;
        f.ints.resize(size_t(n));
        for (int64_t& i : f.ints)
            if (!r.Int(i)) return false;
        return true;
    case PK_ATTRIB_field_real_c:
        if (!r.Count(n, 2)) return false;
        f.reals.resize(size_t(n));
        for (double& d : f.reals)
            if (!r.Real(d)) return false;
        return true;
    case PK_ATTRIB_field_string_c:
        if (!r.Int(v)) return false;
        f.set = v != 0;
        return r.Bytes(f.string);
    case PK_ATTRIB_field_ustring_c:
        if (!r.Int(v) || !r.Count(n, 2)) return false;
        f.set = v != 0;
        for (int64_t i = 0; i < n; ++i) {
            int64_t c = 0;
            // A code unit outside 0..0xFFFF cannot come from a char16_t, so the stream is refused.
            if (!r.Int(c) || c < 0 || c > 0xFFFF) return false;
            f.ustring += char16_t(c);
        }
        return true;
    default:
        return false;
    }
}

// The part first, with index 0, then every tag of each topology kind in order. For example, the
// third tag of kind 0 becomes (0, 3). OwnerIn resolves these same pairs against the tags of the
// body rebuilt from the shape.
std::vector<Owner> OwnersOf(PK_BODY_t body, const BodyData& b) {
    std::vector<Owner> owners{{body, kPartItself, 0}};
    for (int k = 0; k < kKindCount; ++k)
        for (size_t i = 0; i < b.tags[k].size(); ++i) owners.push_back({b.tags[k][i], k, int64_t(i) + 1});
    return owners;
}

std::vector<Owner> OwnersOf(PK_ASSEMBLY_t assembly, const AssemblyData& a) {
    std::vector<Owner> owners{{assembly, kPartItself, 0}};
    for (size_t i = 0; i < a.instances.size(); ++i) owners.push_back({a.instances[i], kInstanceKind, int64_t(i) + 1});
    return owners;
}

// Two passes: the first numbers each distinct definition by first use and pairs every attribute
// with it, and the second writes all definitions before any attribute. The reader therefore knows
// each attribute's field types before reading it. Attributes whose data or definition cannot be
// found are skipped.
void WriteAttribs(Writer& w, const std::vector<Owner>& owners) {
    std::vector<PK_ATTDEF_t> defs;
    std::vector<std::pair<AttribRecord, const AttribData*>> attribs;
    auto collect = [&](PK_ENTITY_t owner, int64_t kind, int64_t index) {
        const Entity* e = Find(owner);
        if (!e) return;
        for (PK_ATTRIB_t a : e->attribs) {
            auto* data = FindData<AttribData>(a, PK_CLASS_attrib);
            if (!data || !FindData<AttdefData>(data->attdef, PK_CLASS_attdef)) continue;
            // Definitions are matched by tag, so attributes of definitions A, B, A get def numbers
            // 0, 1, 0.
            auto at = std::find(defs.begin(), defs.end(), data->attdef);
            if (at == defs.end()) at = defs.insert(defs.end(), data->attdef);
            AttribRecord record;
            record.kind = kind;
            record.index = index;
            record.def = at - defs.begin();
            attribs.emplace_back(record, data);
        }
    };
    for (const Owner& owner : owners) collect(owner.tag, owner.kind, owner.index);

    w.Int(int64_t(defs.size()));
    for (PK_ATTDEF_t tag : defs) {
        const auto* def = FindData<AttdefData>(tag, PK_CLASS_attdef);
        w.Bytes(def->name);
        w.Int(def->attdefClass);
        w.Int(int64_t(def->ownerTypes.size()));
        for (PK_CLASS_t c : def->ownerTypes) w.Int(c);
        w.Int(int64_t(def->fieldTypes.size()));
        for (int t : def->fieldTypes) w.Int(t);
    }
    w.Int(int64_t(attribs.size()));
    for (const auto& [record, data] : attribs) {
        w.Int(record.kind);
        w.Int(record.index);
        w.Int(record.def);
        const auto* def = FindData<AttdefData>(defs[size_t(record.def)], PK_CLASS_attdef);
        // Exactly one field is written per field type of the definition, with an empty Field where
        // the attribute holds fewer. This keeps the reader, which reads def.fields.size() fields,
        // aligned.
        for (size_t f = 0; f < def->fieldTypes.size(); ++f)
            WriteField(w, def->fieldTypes[f], f < data->fields.size() ? data->fields[f] : Field{});
    }
}

bool ReadInts(Reader& r, std::vector<int64_t>& out) {
    int64_t n = 0;
    if (!r.Count(n, 2)) return false;
    out.resize(size_t(n));
    for (int64_t& v : out)
        if (!r.Int(v)) return false;
    return true;
}

// The instances of the assembly that is record `index`: each names an earlier record.
bool ReadInstances(Reader& r, size_t index, PartRecord& part) {
    int64_t n = 0;
    // At least 4 bytes per instance, since each holds two numbers: its part record and its placed
    // flag.
    if (!r.Count(n, 4)) return false;
    part.instances.resize(size_t(n));
    for (InstanceRecord& instance : part.instances) {
        int64_t placed = 0;
        if (!r.Int(instance.part) || instance.part < 0 || uint64_t(instance.part) >= index || !r.Int(placed) ||
            (placed != 0 && placed != 1))
            return false;
        instance.placed = placed == 1;
        // The twelve reals follow only when placed is 1. A non-finite value refuses the stream
        // before any transform is built from it.
        for (int row = 0; instance.placed && row < 3; ++row)
            for (double& v : instance.matrix[row])
                if (!r.Real(v) || !std::isfinite(v)) return false;
    }
    return true;
}

bool ReadPart(Reader& r, int64_t version, size_t index, PartRecord& part) {
    // A version 1 record is nothing but a shape.
    if (version == kShapesOnly) return r.Shape(part.shape);
    int64_t n = 0;
    if (!r.Int(part.kind)) return false;
    if (part.kind == kBodyRecord) {
        if (!r.Shape(part.shape)) return false;
    } else if (part.kind != kAssemblyRecord || version < kWithAssemblies || !ReadInstances(r, index, part)) {
        return false;
    }
    if (!r.Count(n, 4)) return false;
    part.defs.resize(size_t(n));
    for (DefRecord& def : part.defs)
        if (!r.Bytes(def.name) || !r.Int(def.attdefClass) || !ReadInts(r, def.owners) || !ReadInts(r, def.fields))
            return false;
    // Each attribute holds at least three numbers (kind, index and def), hence 6 bytes as the
    // minimum.
    if (!r.Count(n, 6)) return false;
    part.attribs.resize(size_t(n));
    for (AttribRecord& a : part.attribs) {
        // def is range-checked before its field list sizes a.fields.
        if (!r.Int(a.kind) || !r.Int(a.index) || !r.Int(a.def) || a.def < 0 || size_t(a.def) >= part.defs.size())
            return false;
        const DefRecord& def = part.defs[size_t(a.def)];
        a.fields.resize(def.fields.size());
        for (size_t f = 0; f < def.fields.size(); ++f)
            if (!ReadField(r, def.fields[f], a.fields[f])) return false;
    }
    return true;
}

// ---- Attributes onto received bodies ---------------------------------------------------------

PK_ATTDEF_t DefinitionOf(const DefRecord& record) {
    // An existing definition of the same name is reused only when its field types equal the
    // record's, in order; owner types and class are not compared. On a mismatch, or when creation
    // fails, 0 comes back.
    PK_ATTDEF_t tag = 0;
    PK_ATTDEF_find(record.name.c_str(), &tag);
    if (tag) {
        const auto* def = FindData<AttdefData>(tag, PK_CLASS_attdef);
        bool same = def->fieldTypes.size() == record.fields.size();
        for (size_t f = 0; same && f < record.fields.size(); ++f) same = def->fieldTypes[f] == record.fields[f];
        return same ? tag : 0;
    }
    std::vector<PK_CLASS_t> owners(record.owners.begin(), record.owners.end());
    std::vector<int> fields(record.fields.begin(), record.fields.end());
    PK_ATTDEF_sf_t sf{record.name.c_str(), int(record.attdefClass), int(owners.size()), owners.data(),
                      int(fields.size()), fields.data()};
    return PK_ATTDEF_create(&sf, &tag) == PK_ERROR_no_errors ? tag : 0;
}

// Empty lists and unset strings leave the field as PK_ATTRIB_create_empty made it. Integers narrow
// from int64_t to int.
void SetField(PK_ATTRIB_t attrib, int index, int64_t type, const FieldRecord& f) {
    switch (type) {
    case PK_ATTRIB_field_integer_c: {
        std::vector<int> ints(f.ints.begin(), f.ints.end());
        if (!ints.empty()) PK_ATTRIB_set_ints(attrib, index, int(ints.size()), ints.data());
        break;
    }
    case PK_ATTRIB_field_real_c:
        if (!f.reals.empty()) PK_ATTRIB_set_doubles(attrib, index, int(f.reals.size()), f.reals.data());
        break;
    case PK_ATTRIB_field_string_c:
        if (f.set) PK_ATTRIB_set_string(attrib, index, f.string.c_str());
        break;
    default:
        if (f.set) PK_ATTRIB_set_ustring(attrib, index, reinterpret_cast<const PK_UCHAR_t*>(f.ustring.c_str()));
    }
}

// The owner an attribute record names in the part made from its record, or 0 for one the part
// does not have.
PK_ENTITY_t OwnerIn(PK_PART_t part, const AttribRecord& a) {
    if (a.kind == kPartItself) return part;
    auto within = [&](const std::vector<PK_ENTITY_t>& tags) {
        // The index is 1-based, so 0, negative values and values past the end give 0, which
        // ApplyAttribs takes as a failure.
        return a.index >= 1 && size_t(a.index) <= tags.size() ? tags[size_t(a.index) - 1] : 0;
    };
    if (const BodyData* b = Body(part)) return a.kind >= 0 && a.kind < kKindCount ? within(b->tags[a.kind]) : 0;
    const auto* assembly = FindData<AssemblyData>(part, PK_CLASS_assembly);
    return a.kind == kInstanceKind ? within(assembly->instances) : 0;
}

// False when an attribute names an owner the part does not have.
bool ApplyAttribs(PK_PART_t made, const PartRecord& part) {
    std::vector<PK_ATTDEF_t> defs;
    for (const DefRecord& def : part.defs) defs.push_back(DefinitionOf(def));
    for (const AttribRecord& a : part.attribs) {
        const PK_ENTITY_t owner = OwnerIn(made, a);
        if (!owner) return false;
        const PK_ATTDEF_t def = defs[size_t(a.def)];
        const auto* data = FindData<AttdefData>(def, PK_CLASS_attdef);
        const PK_CLASS_t cls = OwnerClassOf(Find(owner)->cls);
        if (!data || std::find(data->ownerTypes.begin(), data->ownerTypes.end(), cls) == data->ownerTypes.end())
            continue;
        PK_LOGICAL_t exists = PK_LOGICAL_false;
        PK_ATTRIB_t attrib = 0;
        PK_ENTITY_ask_first_attrib(owner, def, &exists, &attrib);
        if (exists || PK_ATTRIB_create_empty(owner, def, &attrib) != PK_ERROR_no_errors) continue;
        for (size_t f = 0; f < a.fields.size(); ++f)
            SetField(attrib, int(f), part.defs[size_t(a.def)].fields[f], a.fields[f]);
    }
    return true;
}

// ---- Assemblies --------------------------------------------------------------------------

// The part after every part its assemblies hold, each once; false for a part that is neither a
// body nor an assembly, or for assemblies nested deeper than kMaxAssemblyDepth (an assembly that
// holds itself among them).
bool Order(PK_PART_t part, int depth, std::vector<PK_PART_t>& order) {
    if (std::find(order.begin(), order.end(), part) != order.end()) return true;
    const auto* assembly = FindData<AssemblyData>(part, PK_CLASS_assembly);
    if (!Body(part) && (!assembly || depth >= kMaxAssemblyDepth)) return false;
    for (PK_INSTANCE_t i : assembly ? assembly->instances : std::vector<PK_INSTANCE_t>()) {
        const auto* instance = FindData<InstanceData>(i, PK_CLASS_instance);
        if (!instance || !Order(instance->part, depth + 1, order)) return false;
    }
    order.push_back(part);
    return true;
}

bool WriteBody(Writer& w, PK_BODY_t body) {
    // The shape is written to a string first, so a shape the engine cannot write leaves w
    // untouched.
    const BodyData* b = Body(body);
    std::string shape;
    if (!WriteShape(b->shape, w.Form(), shape)) return false;
    w.Int(kBodyRecord);
    w.Shape(shape);
    WriteAttribs(w, OwnersOf(body, *b));
    return true;
}

// Each instance names the record of its part, written before.
bool WriteAssembly(Writer& w, PK_ASSEMBLY_t assembly, const std::unordered_map<PK_PART_t, int64_t>& recordOf) {
    const auto* a = FindData<AssemblyData>(assembly, PK_CLASS_assembly);
    w.Int(kAssemblyRecord);
    w.Int(int64_t(a->instances.size()));
    for (PK_INSTANCE_t i : a->instances) {
        const auto* instance = FindData<InstanceData>(i, PK_CLASS_instance);
        const auto* transf = FindData<TransfData>(instance->transf, PK_CLASS_transf);
        // Order placed every held part earlier, so at() finds it.
        w.Int(recordOf.at(instance->part));
        w.Int(transf != nullptr);
        for (int row = 1; transf && row <= 3; ++row)
            for (int col = 1; col <= 4; ++col) w.Real(transf->trsf.Value(row, col));
    }
    WriteAttribs(w, OwnersOf(assembly, *a));
    return true;
}

// Assemblies nest at most kMaxAssemblyDepth levels, and their parts are met at most maxUses
// times by a walk of every instance.
bool WithinBounds(const std::vector<PartRecord>& records, uint64_t maxUses) {
    std::vector<int> depth(records.size());
    std::vector<uint64_t> uses(records.size(), 1);
    for (size_t i = 0; i < records.size(); ++i)
        for (const InstanceRecord& instance : records[i].instances) {
            depth[i] = std::max(depth[i], depth[size_t(instance.part)] + 1);
            uses[i] += uses[size_t(instance.part)];
            if (depth[i] > kMaxAssemblyDepth || uses[i] > maxUses) return false;
        }
    return true;
}

// The assembly of the record, over the parts made before it; 0, with nothing left, when an
// instance's transform is not a rigid motion with an equal scale.
PK_ASSEMBLY_t NewAssembly(const PartRecord& record, const std::vector<PK_PART_t>& made) {
    PK_ASSEMBLY_t assembly = 0;
    PK_ASSEMBLY_create_empty(&assembly);
    for (const InstanceRecord& i : record.instances) {
        PK_INSTANCE_t instance = 0;
        PK_TRANSF_t transf = 0;
        PK_TRANSF_sf_t sf{};
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 4; ++col) sf.matrix[row][col] = i.matrix[row][col];
        // The three stream rows fill the top of the 4 x 4 matrix; the bottom row becomes 0 0 0 1.
        sf.matrix[3][3] = 1;
        // made holds one part per earlier record, because DecodeParts stops at the first record it
        // cannot make, so i.part indexes it directly.
        if (PK_INSTANCE_create(assembly, made[size_t(i.part)], &instance) != PK_ERROR_no_errors ||
            (i.placed && PK_TRANSF_create(&sf, &transf) != PK_ERROR_no_errors)) {
            PK_ENTITY_delete(1, &assembly);
            return 0;
        }
        if (transf) {
            // The transform is owned by the assembly and hung on the instance.
            SetOwner(transf, assembly);
            FindData<InstanceData>(instance, PK_CLASS_instance)->transf = transf;
        }
    }
    return assembly;
}

}  // namespace

// ---- Shapes ---------------------------------------------------------------------------------

bool WriteShape(const TopoDS_Shape& shape, StreamForm form, std::string& out) {
    // Written without triangulation or normals in either form. Success is the state of the string
    // stream.
    std::ostringstream bytes;
    if (form == StreamForm::binary)
        BinTools::Write(shape, bytes, false, false, BinTools_FormatVersion_CURRENT);
    else
        BRepTools::Write(shape, bytes, false, false, TopTools_FormatVersion_CURRENT);
    out = bytes.str();
    return bool(bytes);
}

bool EncodeParts(int n, const PK_PART_t* parts, StreamForm form, std::string& stream) {
    std::vector<PK_PART_t> order;
    // Assemblies switch both the version and the writing order: bodies alone keep the caller's
    // order.
    const bool assemblies = !std::all_of(parts, parts + n, [](PK_PART_t part) { return Body(part) != nullptr; });
    if (!assemblies)
        order.assign(parts, parts + n);
    else
        for (int i = 0; i < n; ++i)
            if (!Order(parts[i], 0, order)) return false;
    Writer w(form);
    std::unordered_map<PK_PART_t, int64_t> recordOf;
    for (PK_PART_t part : order) {
        const bool written = Body(part) ? WriteBody(w, part) : WriteAssembly(w, part, recordOf);
        if (!written) return false;
        // A part's record number is its position in order. WriteAssembly reads it for the
        // assemblies that follow.
        recordOf.emplace(part, int64_t(recordOf.size()));
    }
    // count covers every record written, held parts included.
    const int64_t version = assemblies ? kWithAssemblies : kWithAttribs, count = int64_t(order.size());
    const std::string& payload = w.Out();
    const uint64_t sum = Sum(payload.data(), payload.size());
    if (form == StreamForm::text) {
        stream = std::string(kTextMagic) + ' ' + std::to_string(version) + ' ' + std::to_string(count) + ' ' +
                 std::to_string(payload.size()) + ' ' + std::to_string(sum) + '\n';
    } else {
        // Host-order bytes of the 32-bit version and count and the 64-bit length and sum follow
        // the magic, matching the offsets DecodeParts reads.
        stream.assign(kStreamMagic, sizeof kStreamMagic);
        const uint32_t version32 = uint32_t(version), count32 = uint32_t(count);
        const uint64_t length = payload.size();
        stream.append(reinterpret_cast<const char*>(&version32), 4);
        stream.append(reinterpret_cast<const char*>(&count32), 4);
        stream.append(reinterpret_cast<const char*>(&length), 8);
        stream.append(reinterpret_cast<const char*>(&sum), 8);
    }
    stream += payload;
    return true;
}

bool DecodeParts(const std::string& stream, std::vector<PK_PART_t>& parts) {
    // Any stream that does not open with the text magic is taken as binary and must then open with
    // kStreamMagic.
    const bool text = stream.compare(0, sizeof kTextMagic - 1, kTextMagic) == 0;
    const StreamForm form = text ? StreamForm::text : StreamForm::binary;
    int64_t version = 0, count = 0;
    uint64_t length = 0, sum = 0;
    size_t at = 0;
    if (text) {
        Reader header(stream, sizeof kTextMagic - 1, StreamForm::text);
        if (!header.Int(version) || !header.Int(count) || !header.Unsigned(length) || !header.Unsigned(sum))
            return false;
        at = header.At();
    } else {
        uint32_t v = 0, c = 0;
        if (stream.size() < 28 || std::memcmp(stream.data(), kStreamMagic, sizeof kStreamMagic) != 0) return false;
        std::memcpy(&v, stream.data() + 4, 4);
        std::memcpy(&c, stream.data() + 8, 4);
        std::memcpy(&length, stream.data() + 12, 8);
        std::memcpy(&sum, stream.data() + 20, 8);
        version = v;
        count = c;
        at = 28;
    }
    // The length must cover exactly the rest of the stream, and the sum must hold. count must not
    // exceed length, since every record takes at least a byte, so records is sized only after that
    // bound.
    if (version < kShapesOnly || version > kWithAssemblies || (text && version == kShapesOnly) || count <= 0 ||
        length != stream.size() - at || !SumHolds(stream.data() + at, length, sum) || uint64_t(count) > length)
        return false;

    Reader r(stream, at, form);
    std::vector<PartRecord> records(static_cast<size_t>(count));
    for (size_t i = 0; i < records.size(); ++i)
        if (!ReadPart(r, version, i, records[i])) return false;
    // Trailing data is refused, as is nesting or sharing beyond the bounds.
    if (!r.AtEnd() || !WithinBounds(records, kPartUsesPerByte * length + kPartUses)) return false;

    // Every shape is read and checked before any entity is made, so a bad shape fails with nothing
    // created.
    std::vector<TopoDS_Shape> shapes(records.size());
    for (size_t i = 0; i < records.size(); ++i) {
        if (records[i].kind != kBodyRecord) continue;
        shapes[i] = ReadCheckedShape(records[i].shape, form);
        if (shapes[i].IsNull()) return false;
    }
    std::vector<PK_PART_t> made;
    for (size_t i = 0; i < records.size(); ++i) {
        PK_PART_t part = records[i].kind == kBodyRecord ? RegisterBody(shapes[i]) : NewAssembly(records[i], made);
        if (part) made.push_back(part);
        // On any failure every part made so far, including the one just made, is deleted.
        if (!part || !ApplyAttribs(part, records[i])) {
            PK_ENTITY_delete(int(made.size()), made.data());
            return false;
        }
    }
    // The parts no assembly holds.
    std::vector<bool> held(records.size());
    // A part held by any instance is left out of the result; it stays reachable through its
    // assembly.
    for (const PartRecord& record : records)
        for (const InstanceRecord& instance : record.instances) held[size_t(instance.part)] = true;
    parts.clear();
    for (size_t i = 0; i < made.size(); ++i)
        if (!held[i]) parts.push_back(made[i]);
    return true;
}

PK_ERROR_code_t ReceiveParts(const char* call, const std::string& stream, int* n_parts, PK_PART_t** parts) {
    return Guard(call, PK_ERROR_bad_stream, [&]() -> PK_ERROR_code_t {
        std::vector<PK_PART_t> made;
        if (!DecodeParts(stream, made)) return Fail(call, PK_ERROR_bad_stream);
        *parts = CopyOut(made);
        // When the copy cannot be allocated, the received parts are deleted so none are left
        // without an owner. *n_parts is set only on success.
        if (!*parts) {
            PK_ENTITY_delete(int(made.size()), made.data());
            return Fail(call, PK_ERROR_memory_full);
        }
        *n_parts = int(made.size());
        return PK_ERROR_no_errors;
    });
}

}  // namespace pk
