// Entity queries, attribute definitions and attributes with their split, merge, copy and
// delete behaviour, on entities and on whole parts.
#include <algorithm>

#include "kits/pk/pk_internal.h"

namespace pk {
namespace {

// Null when the tag isn't an attribute, or when its definition can no longer be found.
AttdefData* DefOf(PK_ATTRIB_t attrib)
{
    auto* a = FindData<AttribData>(attrib, PK_CLASS_attrib);
    return a ? FindData<AttdefData>(a->attdef, PK_CLASS_attdef) : nullptr;
}

// Returns the first of the owner's attributes with this definition, or 0 when there is none or the
// entity is unknown.
PK_ATTRIB_t FirstAttrib(PK_ENTITY_t entity, PK_ATTDEF_t attdef)
{
    Entity* e = Find(entity);
    if (!e)
        return 0;
    for (PK_ATTRIB_t a : e->attribs)
        if (FindData<AttribData>(a, PK_CLASS_attrib)->attdef == attdef)
            return a;
    return 0;
}

// The owner's class is first mapped through OwnerClassOf, then looked up in the definition's
// allowed owner types.
bool OwnerAllowed(const AttdefData& def, PK_CLASS_t cls)
{
    PK_CLASS_t c = OwnerClassOf(cls);
    return std::find(def.ownerTypes.begin(), def.ownerTypes.end(), c) != def.ownerTypes.end();
}

// Allocates one default field per field type of the definition and links the new tag into the
// owner's list. The owner must already exist.
PK_ATTRIB_t NewAttrib(PK_ENTITY_t owner, PK_ATTDEF_t attdef, const AttdefData& def)
{
    auto data = std::make_unique<AttribData>();
    data->attdef = attdef;
    data->fields.resize(def.fieldTypes.size());
    PK_ATTRIB_t tag = NewEntity(PK_CLASS_attrib, std::move(data), owner);
    Find(owner)->attribs.push_back(tag);
    return tag;
}

// A copy of the attribute's values on another owner, when its definition allows that owner
// and the owner has none of that definition yet.
void Duplicate(PK_ATTRIB_t attrib, PK_ENTITY_t to)
{
    auto* source = FindData<AttribData>(attrib, PK_CLASS_attrib);
    AttdefData* def = DefOf(attrib);
    Entity* target = Find(to);
    // Any refusal is silent. A definition already on the target keeps its own values and is not
    // overwritten.
    if (!def || !target || !OwnerAllowed(*def, target->cls) || FirstAttrib(to, source->attdef))
        return;
    PK_ATTRIB_t copy = NewAttrib(to, source->attdef, *def);
    FindData<AttribData>(copy, PK_CLASS_attrib)->fields = source->fields;
}

// Unlinks the tag from its owner before removing the entity, so the owner's list never holds a
// dead tag.
void DeleteAttrib(PK_ATTRIB_t attrib)
{
    Entity* a = Find(attrib);
    if (!a)
        return;
    if (Entity* owner = Find(a->owner))
        std::erase(owner->attribs, attrib);
    RemoveEntity(attrib);
}

// The attribute's field, when the index and type fit its definition.
Field* FieldOf(PK_ATTRIB_t attrib, int field, int type)
{
    auto* a = FindData<AttribData>(attrib, PK_CLASS_attrib);
    AttdefData* def = a ? DefOf(attrib) : nullptr;
    // Both index and type must match. With field types [string, real], field 1 asked as real
    // succeeds, while field 1 asked as string, or field 2, yields null.
    if (!def || field < 0 || field >= int(a->fields.size()) || def->fieldTypes[size_t(field)] != type)
        return nullptr;
    return &a->fields[size_t(field)];
}

// Posts an attribute-change bulletin on the owner, tagged with the owner's class.
void Changed(PK_ATTRIB_t attrib)
{
    Entity* a = Find(attrib);
    if (Entity* owner = Find(a->owner))
        Bulletin(PK_BB_event_attrib_c, a->owner, owner->cls);
}

// Fails with bad_field when the tag exists but the field doesn't fit, and with not_a_tag when the
// tag is unknown. The bulletin is posted only after a successful set.
template <class Fn>
PK_ERROR_code_t SetField(const char* name, PK_ATTRIB_t attrib, int field, int type, Fn set)
{
    PK_ENTRY(name);
    Field* f = FieldOf(attrib, field, type);
    if (!f)
        return Fail(name, Find(attrib) ? PK_ERROR_bad_field : PK_ERROR_not_a_tag, attrib);
    set(*f);
    Changed(attrib);
    return PK_ERROR_no_errors;
}

// Same lookup and errors as SetField, but reading a field posts no bulletin.
template <class Fn>
PK_ERROR_code_t AskField(const char* name, PK_ATTRIB_t attrib, int field, int type, Fn ask)
{
    PK_ENTRY(name);
    Field* f = FieldOf(attrib, field, type);
    if (!f)
        return Fail(name, Find(attrib) ? PK_ERROR_bad_field : PK_ERROR_not_a_tag, attrib);
    ask(*f);
    return PK_ERROR_no_errors;
}

}  // namespace

// Iterates over a snapshot, so a copy callback that adds or removes attributes on from can't
// disturb the loop. The callback runs only when both its flag is set and a function is registered;
// otherwise the default duplicate applies.
void CopyAttribs(PK_ENTITY_t from, PK_ENTITY_t to)
{
    Entity* e = Find(from);
    if (!e)
        return;
    std::vector<PK_ATTRIB_t> attribs = e->attribs;
    for (PK_ATTRIB_t a : attribs) {
        AttdefData* def = DefOf(a);
        if (def && def->flags.copy_fn && def->callbacks.copy_fn)
            def->callbacks.copy_fn(from, to, a);
        else
            Duplicate(a, to);
    }
}

// Same rule as CopyAttribs, using the split flag and callback, and the new piece as target.
void SplitAttribs(PK_ENTITY_t original, PK_ENTITY_t piece)
{
    Entity* e = Find(original);
    if (!e)
        return;
    std::vector<PK_ATTRIB_t> attribs = e->attribs;
    for (PK_ATTRIB_t a : attribs) {
        AttdefData* def = DefOf(a);
        if (def && def->flags.split_fn && def->callbacks.split_fn)
            def->callbacks.split_fn(original, piece, a);
        else
            Duplicate(a, piece);
    }
}

// When the survivor lacks a definition, the other entity's attribute is duplicated onto it. When
// both have one, the merge callback receives both attributes. Without that callback the survivor's
// values stand.
void MergeAttribs(PK_ENTITY_t survivor, PK_ENTITY_t other)
{
    Entity* e = Find(other);
    if (!e)
        return;
    std::vector<PK_ATTRIB_t> attribs = e->attribs;
    for (PK_ATTRIB_t a : attribs) {
        AttdefData* def = DefOf(a);
        PK_ATTRIB_t kept = FirstAttrib(survivor, FindData<AttribData>(a, PK_CLASS_attrib)->attdef);
        if (!kept)
            Duplicate(a, survivor);
        else if (def && def->flags.merge_fn && def->callbacks.merge_fn)
            def->callbacks.merge_fn(survivor, kept, other, a);
    }
}

}  // namespace pk

using namespace pk;

// Has no entry check. With no session running it answers false instead of failing.
PK_ERROR_code_t PK_ENTITY_is(PK_ENTITY_t entity, PK_LOGICAL_t* is_entity)
{
    *is_entity = SessionRunning() && Find(entity) != nullptr;
    return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_ENTITY_ask_class(PK_ENTITY_t entity, PK_CLASS_t* cls)
{
    PK_ENTRY("PK_ENTITY_ask_class");
    Entity* e = Find(entity);
    if (!e)
        return Fail("PK_ENTITY_ask_class", PK_ERROR_not_a_tag, entity);
    *cls = e->cls;
    return PK_ERROR_no_errors;
}

// Outputs are reset first, so a failure leaves found false and attrib 0.
PK_ERROR_code_t PK_ENTITY_ask_first_attrib(PK_ENTITY_t entity, PK_ATTDEF_t attdef,
                                           PK_LOGICAL_t* found, PK_ATTRIB_t* attrib)
{
    PK_ENTRY("PK_ENTITY_ask_first_attrib");
    *found = PK_LOGICAL_false;
    *attrib = 0;
    if (!Find(entity))
        return Fail("PK_ENTITY_ask_first_attrib", PK_ERROR_not_a_tag, entity);
    *attrib = FirstAttrib(entity, attdef);
    *found = *attrib != 0;
    return PK_ERROR_no_errors;
}

// Deletes every attribute of this definition, not just the first. A snapshot is needed because
// DeleteAttrib erases from e->attribs during the loop.
PK_ERROR_code_t PK_ENTITY_delete_attribs(PK_ENTITY_t entity, PK_ATTDEF_t attdef, int* n_deleted)
{
    PK_ENTRY("PK_ENTITY_delete_attribs");
    if (n_deleted)
        *n_deleted = 0;
    Entity* e = Find(entity);
    if (!e)
        return Fail("PK_ENTITY_delete_attribs", PK_ERROR_not_a_tag, entity);
    std::vector<PK_ATTRIB_t> attribs = e->attribs;
    for (PK_ATTRIB_t a : attribs) {
        if (FindData<AttribData>(a, PK_CLASS_attrib)->attdef != attdef)
            continue;
        DeleteAttrib(a);
        if (n_deleted)
            ++*n_deleted;
    }
    return PK_ERROR_no_errors;
}

// A null or unknown name yields 0 with no error, which is how callers test whether a name exists.
PK_ERROR_code_t PK_ATTDEF_find(const char* name, PK_ATTDEF_t* attdef)
{
    PK_ENTRY("PK_ATTDEF_find");
    auto& names = AttdefNames();
    auto it = name ? names.find(name) : names.end();
    *attdef = it == names.end() ? 0 : it->second;
    return PK_ERROR_no_errors;
}

// Definition names must be non-empty and unique. A taken name fails with bad_name and reports the
// existing definition.
PK_ERROR_code_t PK_ATTDEF_create(const PK_ATTDEF_sf_t* sf, PK_ATTDEF_t* attdef)
{
    const char* name = "PK_ATTDEF_create";
    PK_ENTRY(name);
    *attdef = 0;
    if (!sf || !sf->name || !*sf->name || sf->n_fields < 0 || sf->n_owner_types < 0)
        return Fail(name, PK_ERROR_bad_name);
    PK_ATTDEF_t existing;
    PK_ATTDEF_find(sf->name, &existing);
    if (existing)
        return Fail(name, PK_ERROR_bad_name, existing);
    auto def = std::make_unique<AttdefData>();
    def->name = sf->name;
    def->attdefClass = sf->attdef_class;
    // Owner and field types are copied out of the caller's arrays, whose counts were checked as
    // non-negative above.
    def->ownerTypes.assign(sf->owner_types, sf->owner_types + sf->n_owner_types);
    def->fieldTypes.assign(sf->field_types, sf->field_types + sf->n_fields);
    *attdef = NewEntity(PK_CLASS_attdef, std::move(def));
    // The name is registered only once the entity exists, so the name map never points at a failed
    // creation.
    AttdefNames()[sf->name] = *attdef;
    return PK_ERROR_no_errors;
}

// Registering callbacks alone enables nothing. Each one runs only when the matching flag is also
// set, so the two calls can come in either order.
PK_ERROR_code_t PK_ATTDEF_register_callbacks(PK_ATTDEF_t attdef, PK_ATTDEF_callback_fns_t callbacks)
{
    PK_ENTRY("PK_ATTDEF_register_callbacks");
    auto* def = FindData<AttdefData>(attdef, PK_CLASS_attdef);
    if (!def)
        return Fail("PK_ATTDEF_register_callbacks", PK_ERROR_wrong_class, attdef);
    def->callbacks = callbacks;
    return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_ATTDEF_set_callback_flags(PK_ATTDEF_t attdef, PK_ATTDEF_callback_flags_t flags)
{
    PK_ENTRY("PK_ATTDEF_set_callback_flags");
    auto* def = FindData<AttdefData>(attdef, PK_CLASS_attdef);
    if (!def)
        return Fail("PK_ATTDEF_set_callback_flags", PK_ERROR_wrong_class, attdef);
    def->flags = flags;
    return PK_ERROR_no_errors;
}

// The error names the definition when it is bad, and otherwise the owner. An owner may hold at
// most one attribute per definition.
PK_ERROR_code_t PK_ATTRIB_create_empty(PK_ENTITY_t owner, PK_ATTDEF_t attdef, PK_ATTRIB_t* attrib)
{
    const char* name = "PK_ATTRIB_create_empty";
    PK_ENTRY(name);
    *attrib = 0;
    auto* def = FindData<AttdefData>(attdef, PK_CLASS_attdef);
    Entity* e = Find(owner);
    if (!def || !e)
        return Fail(name, PK_ERROR_not_a_tag, def ? owner : attdef);
    if (!OwnerAllowed(*def, e->cls))
        return Fail(name, PK_ERROR_bad_owner, owner);
    if (FirstAttrib(owner, attdef))
        return Fail(name, PK_ERROR_attrib_exists, owner);
    *attrib = NewAttrib(owner, attdef, *def);
    return PK_ERROR_no_errors;
}

// A null string stores "" but marks the field unset, so asking returns null. Setting "" marks it
// set and asks back as "".
PK_ERROR_code_t PK_ATTRIB_set_string(PK_ATTRIB_t attrib, int field, const char* string)
{
    return SetField("PK_ATTRIB_set_string", attrib, field, PK_ATTRIB_field_string_c, [&](Field& f) {
        f.string = string ? string : "";
        f.stringSet = string != nullptr;
    });
}

// The copy includes the terminator and is freed with PK_MEMORY_free. An unset field returns null.
PK_ERROR_code_t PK_ATTRIB_ask_string(PK_ATTRIB_t attrib, int field, char** string)
{
    *string = nullptr;
    return AskField("PK_ATTRIB_ask_string", attrib, field, PK_ATTRIB_field_string_c, [&](Field& f) {
        if (f.stringSet)
            *string = CopyOut(f.string.c_str(), f.string.size() + 1);
    });
}

// Copies units up to the first 0. A null pointer empties the field and marks it unset.
PK_ERROR_code_t PK_ATTRIB_set_ustring(PK_ATTRIB_t attrib, int field, const PK_UCHAR_t* string)
{
    return SetField("PK_ATTRIB_set_ustring", attrib, field, PK_ATTRIB_field_ustring_c, [&](Field& f) {
        f.ustring.clear();
        for (const PK_UCHAR_t* p = string; p && *p; ++p)
            f.ustring.push_back(char16_t(*p));
        f.stringSet = string != nullptr;
    });
}

PK_ERROR_code_t PK_ATTRIB_ask_ustring(PK_ATTRIB_t attrib, int field, PK_UCHAR_t** string)
{
    *string = nullptr;
    return AskField("PK_ATTRIB_ask_ustring", attrib, field, PK_ATTRIB_field_ustring_c, [&](Field& f) {
        if (!f.stringSet)
            return;
        // Units are widened back to PK_UCHAR_t, and a 0 terminator is appended before copying out.
        std::vector<PK_UCHAR_t> text(f.ustring.begin(), f.ustring.end());
        text.push_back(0);
        *string = CopyOut(text);
    });
}

PK_ERROR_code_t PK_ATTRIB_set_doubles(PK_ATTRIB_t attrib, int field, int n, const double* values)
{
    // The count is checked before SetField, so a bad count fails without touching the field. n = 0
    // with null values clears the field.
    if (n < 0 || (n > 0 && !values))
        return Fail("PK_ATTRIB_set_doubles", PK_ERROR_bad_value, attrib);
    return SetField("PK_ATTRIB_set_doubles", attrib, field, PK_ATTRIB_field_real_c,
                    [&](Field& f) { f.doubles.assign(values, values + n); });
}

PK_ERROR_code_t PK_ATTRIB_ask_doubles(PK_ATTRIB_t attrib, int field, int* n, double** values)
{
    *n = 0;
    *values = nullptr;
    return AskField("PK_ATTRIB_ask_doubles", attrib, field, PK_ATTRIB_field_real_c, [&](Field& f) {
        *n = int(f.doubles.size());
        *values = CopyOut(f.doubles);
    });
}

PK_ERROR_code_t PK_ATTRIB_set_ints(PK_ATTRIB_t attrib, int field, int n, const int* values)
{
    if (n < 0 || (n > 0 && !values))
        return Fail("PK_ATTRIB_set_ints", PK_ERROR_bad_value, attrib);
    return SetField("PK_ATTRIB_set_ints", attrib, field, PK_ATTRIB_field_integer_c,
                    [&](Field& f) { f.ints.assign(values, values + n); });
}

// values may be null, in which case only the count is returned.
PK_ERROR_code_t PK_ATTRIB_ask_ints(PK_ATTRIB_t attrib, int field, int* n, int** values)
{
    *n = 0;
    if (values)
        *values = nullptr;
    return AskField("PK_ATTRIB_ask_ints", attrib, field, PK_ATTRIB_field_integer_c, [&](Field& f) {
        *n = int(f.ints.size());
        if (values)
            *values = CopyOut(f.ints);
    });
}

// Only option version 1 with scope all is accepted. Attributes go from every member and from the
// part itself. Per-entity counts are summed, and errors from individual members are not
// propagated.
PK_ERROR_code_t PK_PART_delete_attribs(PK_PART_t part, PK_ATTDEF_t attdef,
                                       const PK_PART_delete_attribs_o_t* options, int* n_deleted)
{
    const char* name = "PK_PART_delete_attribs";
    PK_ENTRY(name);
    if (n_deleted)
        *n_deleted = 0;
    Entity* e = Find(part);
    if (!e || (e->cls != PK_CLASS_body && e->cls != PK_CLASS_assembly))
        return Fail(name, e ? PK_ERROR_wrong_class : PK_ERROR_not_a_tag, part);
    if (!options || options->o_t_version != 1 || options->scope != PK_PART_attribs_all_c)
        return Fail(name, PK_ERROR_bad_value, part);
    std::vector<PK_ENTITY_t> members = MembersOf(part);
    members.push_back(part);
    for (PK_ENTITY_t m : members) {
        int n = 0;
        PK_ENTITY_delete_attribs(m, attdef, &n);
        if (n_deleted)
            *n_deleted += n;
    }
    return PK_ERROR_no_errors;
}
