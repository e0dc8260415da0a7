// Inside the kernel: the entity table, the attribute store with its callbacks, error
// reporting and the memory handed to callers. Shared by the kernel's sources; the sources that
// hold engine shapes add their own payloads.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "kits/pk/pk.h"

namespace pk {

// What an entity carries beyond its class: a body's shape, a curve, an attribute's values.
struct Payload {
    virtual ~Payload() = default;
};

struct Entity {
    PK_CLASS_t cls = PK_CLASS_null;
    PK_PARTITION_t partition = 0;
    PK_ENTITY_t owner = 0;             // attributes: the owner; sub-entities: their body
                                       // (changed through SetOwner, which keeps the index)
    std::vector<PK_ATTRIB_t> attribs;  // in creation order
    std::unique_ptr<Payload> data;
};

struct AttdefData : Payload {
    std::string name;
    int attdefClass = 0;
    std::vector<PK_CLASS_t> ownerTypes;
    std::vector<int> fieldTypes;
    PK_ATTDEF_callback_fns_t callbacks{};
    PK_ATTDEF_callback_flags_t flags{};
};

struct Field {
    std::vector<int> ints;
    std::vector<double> doubles;
    std::string string;
    std::u16string ustring;
    bool stringSet = false;
};

struct AttribData : Payload {
    PK_ATTDEF_t attdef = 0;
    std::vector<Field> fields;
};

// An assembly lists its instances in creation order; an instance places a part (a body or an
// assembly) by its transform, none meaning the identity. Both go with their assembly.
struct AssemblyData : Payload {
    std::vector<PK_INSTANCE_t> instances;
};
struct InstanceData : Payload {
    PK_ASSEMBLY_t assembly = 0;
    PK_PART_t part = 0;
    PK_ENTITY_t transf = 0;
};

// The entity, or null when the tag names none.
Entity* Find(PK_ENTITY_t tag);
template <class T>
T* FindData(PK_ENTITY_t tag, PK_CLASS_t cls)
{
    Entity* e = Find(tag);
    return e && e->cls == cls ? static_cast<T*>(e->data.get()) : nullptr;
}
// A new entity in the current partition under the next tag.
PK_ENTITY_t NewEntity(PK_CLASS_t cls, std::unique_ptr<Payload> data, PK_ENTITY_t owner = 0);
// Removes the entity and its attributes, firing the delete callbacks first unless the
// entity was merged into another.
void RemoveEntity(PK_ENTITY_t tag, bool fireDelete = true);
// Hands a sub-entity to another owner; the store's index of members follows.
void SetOwner(PK_ENTITY_t tag, PK_ENTITY_t owner);
bool SessionRunning();
// Attribute definitions by name, for the session.
std::unordered_map<std::string, PK_ATTDEF_t>& AttdefNames();
// Geometry classes count as curve or surface for attribute owner checks.
PK_CLASS_t OwnerClassOf(PK_CLASS_t cls);

// Records a failure of the named call for PK_ERROR_ask_last, calls the registered handler and
// returns the code. Fail also serves the injected failures of the test hook: Injected answers
// the code a test asked the named call to fail with, or 0.
PK_ERROR_code_t Fail(const char* function, PK_ERROR_code_t code, PK_ENTITY_t entity = 0);
PK_ERROR_code_t Injected(const char* function);

// Memory for callers, through the frustrum's memory entries.
void* Alloc(size_t bytes);
template <class T>
T* CopyOut(const T* items, size_t n)
{
    if (n == 0)
        return nullptr;
    T* out = static_cast<T*>(Alloc(n * sizeof(T)));
    if (out)
        std::memcpy(out, items, n * sizeof(T));
    return out;
}
template <class T>
T* CopyOut(const std::vector<T>& items)
{
    return CopyOut(items.data(), items.size());
}
// A list for the caller of the named call: its count, and its items when out is given (callers
// may ask the count alone). A list the memory entries cannot hold answers memory_full, count 0.
template <class T>
PK_ERROR_code_t HandList(const char* name, const std::vector<T>& items, int* n, T** out)
{
    *n = 0;
    if (out && !items.empty() && !(*out = CopyOut(items)))
        return Fail(name, PK_ERROR_memory_full);
    *n = int(items.size());
    return PK_ERROR_no_errors;
}

// Attribute events: the callbacks when the definition asks for them, else the default
// (copies and split pieces receive the attribute, merges keep the survivor's or take the
// other's).
void CopyAttribs(PK_ENTITY_t from, PK_ENTITY_t to);
void SplitAttribs(PK_ENTITY_t original, PK_ENTITY_t piece);
void MergeAttribs(PK_ENTITY_t survivor, PK_ENTITY_t other);

// Bulletin board: records the event of a face, edge or body while the board is on.
void Bulletin(PK_TOKEN_t event, PK_ENTITY_t entity, PK_CLASS_t cls);

// Every entity of the session by tag, for partition marks.
std::unordered_map<PK_ENTITY_t, Entity>& Entities();
// The rollback callbacks registered for the session (entries null when none were).
const PK_DELTA_frustrum_t& DeltaEntries();

// The entities a body owns (topology and geometry), in tag order.
std::vector<PK_ENTITY_t> MembersOf(PK_ENTITY_t body);
// Whoever takes the table through Entities may change it, so the index of members behind
// MembersOf is rebuilt on its next use; readers take AllEntities, which leaves the index be.
const std::unordered_map<PK_ENTITY_t, Entity>& AllEntities();

}  // namespace pk

// Checks shared by the entry points: the session runs, an injected failure.
#define PK_ENTRY(name)                                          \
    if (!pk::SessionRunning())                                  \
        return pk::Fail(name, PK_ERROR_not_in_session);         \
    if (PK_ERROR_code_t injected_ = pk::Injected(name))         \
        return pk::Fail(name, injected_)
