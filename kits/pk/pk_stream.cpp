// The part stream: header (magic, version, part count, payload length and sum), then per part
// the shape and its attributes. The binary form holds little-endian 64-bit numbers; the text form
// holds decimal tokens, shapes in the engine's text form and byte strings as hex, because text
// files pass through line-oriented file entries that stop at a NUL.
#include "kits/pk/pk_stream.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <sstream>

#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BinTools.hxx>

#include "kits/pk/pk_occt.h"
#include "kits/pk/pk_part.h"

namespace pk {
namespace {

constexpr char kMagic[4] = {'O', 'P', 'K', 'S'};
constexpr char kTextMagic[] = "OPKST";
constexpr int64_t kShapesOnly = 1;    // version 1: binary shapes, nothing else
constexpr int64_t kWithAttribs = 2;   // version 2: shapes and attributes, binary or text
constexpr int64_t kBodyRecord = 1;

// ---- Records ------------------------------------------------------------------------------

struct FieldRecord {
    std::vector<int64_t> ints;
    std::vector<double> reals;
    std::string string;
    std::u16string ustring;
    bool set = false;
};
struct DefRecord {
    std::string name;
    int64_t attdefClass = 0;
    std::vector<int64_t> owners, fields;
};
// An attribute of the body (kind -1) or of its sub-shape of a topology kind and 1-based index.
struct AttribRecord {
    int64_t kind = -1, index = 0, def = 0;
    std::vector<FieldRecord> fields;
};
struct PartRecord {
    std::string shape;
    std::vector<DefRecord> defs;
    std::vector<AttribRecord> attribs;
};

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
            if (!r.Int(c) || c < 0 || c > 0xFFFF) return false;
            f.ustring += char16_t(c);
        }
        return true;
    default:
        return false;
    }
}

void WriteAttribs(Writer& w, PK_BODY_t body, const BodyData& b) {
    std::vector<PK_ATTDEF_t> defs;
    std::vector<std::pair<AttribRecord, const AttribData*>> attribs;
    auto collect = [&](PK_ENTITY_t owner, int64_t kind, int64_t index) {
        const Entity* e = Find(owner);
        if (!e) return;
        for (PK_ATTRIB_t a : e->attribs) {
            auto* data = FindData<AttribData>(a, PK_CLASS_attrib);
            if (!data || !FindData<AttdefData>(data->attdef, PK_CLASS_attdef)) continue;
            auto at = std::find(defs.begin(), defs.end(), data->attdef);
            if (at == defs.end()) at = defs.insert(defs.end(), data->attdef);
            AttribRecord record;
            record.kind = kind;
            record.index = index;
            record.def = at - defs.begin();
            attribs.emplace_back(record, data);
        }
    };
    collect(body, -1, 0);
    for (int k = 0; k < kKindCount; ++k)
        for (size_t i = 0; i < b.tags[k].size(); ++i) collect(b.tags[k][i], k, int64_t(i) + 1);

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

bool ReadPart(Reader& r, int64_t version, PartRecord& part) {
    if (version == kShapesOnly) return r.Shape(part.shape);
    int64_t kind = 0, n = 0;
    if (!r.Int(kind) || kind != kBodyRecord || !r.Shape(part.shape) || !r.Count(n, 4)) return false;
    part.defs.resize(size_t(n));
    for (DefRecord& def : part.defs)
        if (!r.Bytes(def.name) || !r.Int(def.attdefClass) || !ReadInts(r, def.owners) || !ReadInts(r, def.fields))
            return false;
    if (!r.Count(n, 6)) return false;
    part.attribs.resize(size_t(n));
    for (AttribRecord& a : part.attribs) {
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

// False when an attribute names a sub-shape the body does not have.
bool ApplyAttribs(PK_BODY_t body, const PartRecord& part) {
    const BodyData* b = Body(body);
    std::vector<PK_ATTDEF_t> defs;
    for (const DefRecord& def : part.defs) defs.push_back(DefinitionOf(def));
    for (const AttribRecord& a : part.attribs) {
        PK_ENTITY_t owner = body;
        if (a.kind >= 0) {
            if (a.kind >= kKindCount || a.index < 1 || size_t(a.index) > b->tags[a.kind].size()) return false;
            owner = b->tags[a.kind][size_t(a.index) - 1];
        }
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

}  // namespace

// ---- Shapes ---------------------------------------------------------------------------------

bool WriteShape(const TopoDS_Shape& shape, StreamForm form, std::string& out) {
    std::ostringstream bytes;
    if (form == StreamForm::binary)
        BinTools::Write(shape, bytes, false, false, BinTools_FormatVersion_CURRENT);
    else
        BRepTools::Write(shape, bytes, false, false, TopTools_FormatVersion_CURRENT);
    out = bytes.str();
    return bool(bytes);
}

bool EncodeParts(int n, const PK_PART_t* parts, StreamForm form, std::string& stream) {
    Writer w(form);
    for (int i = 0; i < n; ++i) {
        const BodyData* b = Body(parts[i]);
        std::string shape;
        if (!b || !WriteShape(b->shape, form, shape)) return false;
        w.Int(kBodyRecord);
        w.Shape(shape);
        WriteAttribs(w, parts[i], *b);
    }
    const std::string& payload = w.Out();
    const uint64_t sum = Sum(payload.data(), payload.size());
    if (form == StreamForm::text) {
        stream = std::string(kTextMagic) + ' ' + std::to_string(kWithAttribs) + ' ' + std::to_string(n) + ' ' +
                 std::to_string(payload.size()) + ' ' + std::to_string(sum) + '\n';
    } else {
        stream.assign(kMagic, sizeof kMagic);
        const uint32_t version = uint32_t(kWithAttribs), count = uint32_t(n);
        const uint64_t length = payload.size();
        stream.append(reinterpret_cast<const char*>(&version), 4);
        stream.append(reinterpret_cast<const char*>(&count), 4);
        stream.append(reinterpret_cast<const char*>(&length), 8);
        stream.append(reinterpret_cast<const char*>(&sum), 8);
    }
    stream += payload;
    return true;
}

bool DecodeParts(const std::string& stream, std::vector<PK_PART_t>& parts) {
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
        if (stream.size() < 28 || std::memcmp(stream.data(), kMagic, sizeof kMagic) != 0) return false;
        std::memcpy(&v, stream.data() + 4, 4);
        std::memcpy(&c, stream.data() + 8, 4);
        std::memcpy(&length, stream.data() + 12, 8);
        std::memcpy(&sum, stream.data() + 20, 8);
        version = v;
        count = c;
        at = 28;
    }
    if ((version != kShapesOnly && version != kWithAttribs) || (text && version != kWithAttribs) || count <= 0 ||
        length != stream.size() - at || !SumHolds(stream.data() + at, length, sum) || uint64_t(count) > length)
        return false;

    Reader r(stream, at, form);
    std::vector<PartRecord> records(static_cast<size_t>(count));
    for (PartRecord& part : records)
        if (!ReadPart(r, version, part)) return false;
    if (!r.AtEnd()) return false;

    std::vector<TopoDS_Shape> shapes;
    for (const PartRecord& part : records) {
        shapes.push_back(ReadShape(part.shape, form));
        if (shapes.back().IsNull() || !CheckedShape(shapes.back())) return false;
    }
    std::vector<PK_PART_t> made;
    for (size_t i = 0; i < shapes.size(); ++i) {
        made.push_back(RegisterBody(shapes[i]));
        if (!ApplyAttribs(made.back(), records[i])) {
            PK_ENTITY_delete(int(made.size()), made.data());
            return false;
        }
    }
    parts = std::move(made);
    return true;
}

PK_ERROR_code_t ReceiveParts(const char* call, const std::string& stream, int* n_parts, PK_PART_t** parts) {
    return Guard(call, PK_ERROR_bad_stream, [&]() -> PK_ERROR_code_t {
        std::vector<PK_PART_t> made;
        if (!DecodeParts(stream, made)) return Fail(call, PK_ERROR_bad_stream);
        *parts = CopyOut(made);
        if (!*parts) {
            PK_ENTITY_delete(int(made.size()), made.data());
            return Fail(call, PK_ERROR_memory_full);
        }
        *n_parts = int(made.size());
        return PK_ERROR_no_errors;
    });
}

}  // namespace pk
