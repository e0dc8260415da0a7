// The kernel session: frustrum and rollback registration, start and stop, errors, memory for
// callers, partitions, the entity table and the bulletin board.
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <set>

#include "kits/pk/pk_internal.h"

namespace pk {
namespace {

struct BulletinEvent {
    PK_TOKEN_t event;
    PK_ENTITY_t entity;
    PK_CLASS_t cls;
};

struct Session {
    bool running = false;
    PK_SESSION_frustrum_t frustrum{};
    bool frustrumRegistered = false;
    PK_DELTA_frustrum_t deltas{};
    PK_ERROR_frustrum_t errors{};
    bool wasError = false;
    PK_ERROR_sf_t lastError{};
    std::map<std::string, std::deque<PK_ERROR_code_t>> injected;  // in the order they were asked
    std::unordered_map<PK_ENTITY_t, Entity> entities;
    // Each owner's sub-entities (attributes aside), kept in step with every creation, removal
    // and change of owner; stale once the table was handed out for changes, then rebuilt.
    std::unordered_map<PK_ENTITY_t, std::set<PK_ENTITY_t>> members;
    bool membersStale = false;
    std::unordered_map<std::string, PK_ATTDEF_t> attdefNames;
    PK_ENTITY_t lastTag = 0;  // tags rise for the life of the process
    PK_PARTITION_t currentPartition = 0;
    PK_TOKEN_t bulletinStatus = PK_BB_status_off_c;
    std::vector<BulletinEvent> bulletin;
};

// Never destroyed: a session still running at exit must not outlive the engine's own statics.
Session& S()
{
    static Session& session = *new Session;
    return session;
}

// Blocks handed to callers carry their size in front, for the frustrum's return entry.
constexpr size_t kHeader = 16;

void DefineSystemAttdefs()
{
    static const PK_CLASS_t any[] = {PK_CLASS_body, PK_CLASS_face, PK_CLASS_edge, PK_CLASS_vertex,
                                     PK_CLASS_loop, PK_CLASS_shell, PK_CLASS_region,
                                     PK_CLASS_assembly, PK_CLASS_instance, PK_CLASS_curve,
                                     PK_CLASS_surf};
    static const PK_CLASS_t topols[] = {PK_CLASS_face, PK_CLASS_edge, PK_CLASS_vertex};
    static const PK_CLASS_t bodies[] = {PK_CLASS_body};
    static const int string[] = {PK_ATTRIB_field_string_c};
    static const int ustring[] = {PK_ATTRIB_field_ustring_c};
    static const int colour[] = {PK_ATTRIB_field_real_c};
    const PK_ATTDEF_sf_t defs[] = {
        {"SDL/TYSA_NAME", PK_ATTRIB_class_01, int(std::size(any)), any, 1, string},
        {"SDL/TYSA_UNAME", PK_ATTRIB_class_01, int(std::size(any)), any, 1, ustring},
        {"SDL/TYSA_COLOUR", PK_ATTRIB_class_01, int(std::size(topols)), topols, 1, colour},
        {"SDL/TYSA_COLOUR_2", PK_ATTRIB_class_01, int(std::size(bodies)), bodies, 1, colour},
    };
    for (const PK_ATTDEF_sf_t& def : defs) {
        PK_ATTDEF_t tag;
        PK_ATTDEF_create(&def, &tag);
    }
}

bool IsMember(const Entity& e) { return e.owner && e.cls != PK_CLASS_attrib; }

void AddMember(PK_ENTITY_t tag, const Entity& e)
{
    Session& s = S();
    if (IsMember(e) && !s.membersStale)
        s.members[e.owner].insert(tag);
}

void DropMember(PK_ENTITY_t tag, const Entity& e)
{
    Session& s = S();
    auto it = IsMember(e) && !s.membersStale ? s.members.find(e.owner) : s.members.end();
    if (it == s.members.end())
        return;
    it->second.erase(tag);
    if (it->second.empty())
        s.members.erase(it);
}

std::unordered_map<PK_ENTITY_t, std::set<PK_ENTITY_t>>& Members()
{
    Session& s = S();
    if (s.membersStale) {
        s.members.clear();
        s.membersStale = false;
        for (const auto& [tag, e] : s.entities)
            AddMember(tag, e);
    }
    return s.members;
}

}  // namespace

Entity* Find(PK_ENTITY_t tag)
{
    auto it = S().entities.find(tag);
    return it == S().entities.end() ? nullptr : &it->second;
}

PK_ENTITY_t NewEntity(PK_CLASS_t cls, std::unique_ptr<Payload> data, PK_ENTITY_t owner)
{
    Session& s = S();
    PK_ENTITY_t tag = ++s.lastTag;
    Entity& e = s.entities[tag];
    e.cls = cls;
    e.partition = s.currentPartition;
    e.owner = owner;
    e.data = std::move(data);
    AddMember(tag, e);
    return tag;
}

void RemoveEntity(PK_ENTITY_t tag, bool fireDelete)
{
    Entity* e = Find(tag);
    if (!e)
        return;
    // Callbacks may read the attribute, so it goes after them.
    std::vector<PK_ATTRIB_t> attribs = e->attribs;
    for (PK_ATTRIB_t a : attribs) {
        auto* attrib = FindData<AttribData>(a, PK_CLASS_attrib);
        auto* def = attrib ? FindData<AttdefData>(attrib->attdef, PK_CLASS_attdef) : nullptr;
        if (fireDelete && def && def->flags.delete_fn && def->callbacks.delete_fn)
            def->callbacks.delete_fn(tag, a);
        S().entities.erase(a);
    }
    e = Find(tag);
    if (fireDelete)
        Bulletin(PK_BB_event_delete_c, tag, e->cls);
    DropMember(tag, *e);
    S().entities.erase(tag);
}

void SetOwner(PK_ENTITY_t tag, PK_ENTITY_t owner)
{
    Entity* e = Find(tag);
    if (!e || e->owner == owner)
        return;
    DropMember(tag, *e);
    e->owner = owner;
    AddMember(tag, *e);
}

bool SessionRunning() { return S().running; }

std::unordered_map<PK_ENTITY_t, Entity>& Entities()
{
    Session& s = S();
    s.membersStale = true;
    s.members.clear();
    return s.entities;
}

const std::unordered_map<PK_ENTITY_t, Entity>& AllEntities() { return S().entities; }

const PK_DELTA_frustrum_t& DeltaEntries() { return S().deltas; }

std::vector<PK_ENTITY_t> MembersOf(PK_ENTITY_t body)
{
    auto& members = Members();
    auto it = members.find(body);
    if (it == members.end())
        return {};
    return std::vector<PK_ENTITY_t>(it->second.begin(), it->second.end());
}

std::unordered_map<std::string, PK_ATTDEF_t>& AttdefNames() { return S().attdefNames; }

PK_CLASS_t OwnerClassOf(PK_CLASS_t cls)
{
    if (cls >= 3001 && cls <= 3999)
        return PK_CLASS_curve;
    if (cls >= 4001 && cls <= 4999)
        return PK_CLASS_surf;
    return cls;
}

PK_ERROR_code_t Fail(const char* function, PK_ERROR_code_t code, PK_ENTITY_t entity)
{
    Session& s = S();
    s.wasError = true;
    s.lastError = PK_ERROR_sf_t{};
    std::snprintf(s.lastError.function, sizeof s.lastError.function, "%s", function);
    s.lastError.code = code;
    s.lastError.severity = 1;
    s.lastError.entity = entity;
    if (s.errors.handler_fn) {
        PK_ERROR_sf_t copy = s.lastError;
        s.errors.handler_fn(&copy);
    }
    return code;
}

PK_ERROR_code_t Injected(const char* function)
{
    auto& injected = S().injected;
    auto it = injected.find(function);
    if (it == injected.end())
        return PK_ERROR_no_errors;
    PK_ERROR_code_t code = it->second.front();
    it->second.pop_front();
    if (it->second.empty())
        injected.erase(it);
    return code;
}

void* Alloc(size_t bytes)
{
    void* block = nullptr;
    return PK_MEMORY_alloc(bytes, &block) == PK_ERROR_no_errors ? block : nullptr;
}

void Bulletin(PK_TOKEN_t event, PK_ENTITY_t entity, PK_CLASS_t cls)
{
    Session& s = S();
    if (s.bulletinStatus == PK_BB_status_on_c &&
        (cls == PK_CLASS_face || cls == PK_CLASS_edge || cls == PK_CLASS_body))
        s.bulletin.push_back({event, entity, cls});
}

}  // namespace pk

using namespace pk;

PK_ERROR_code_t PK_SESSION_ask_frustrum(PK_SESSION_frustrum_t* frustrum)
{
    if (!frustrum)
        return Fail("PK_SESSION_ask_frustrum", PK_ERROR_bad_value);
    *frustrum = S().frustrum;
    return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_SESSION_register_frustrum(const PK_SESSION_frustrum_t* frustrum)
{
    if (!frustrum)
        return Fail("PK_SESSION_register_frustrum", PK_ERROR_bad_value);
    S().frustrum = *frustrum;
    S().frustrumRegistered = true;
    return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_SESSION_start(const PK_SESSION_start_o_t* options)
{
    const char* name = "PK_SESSION_start";
    Session& s = S();
    if (s.running)
        return Fail(name, PK_ERROR_session_running);
    if (PK_ERROR_code_t injected = Injected(name))
        return Fail(name, injected);
    if (!options || options->o_t_version != 1)
        return Fail(name, PK_ERROR_bad_value);
    if (!s.frustrumRegistered || !s.frustrum.session_start)
        return Fail(name, PK_ERROR_no_frustrum);
    int status = 0;
    s.frustrum.session_start(&status);
    if (status != 0)
        return Fail(name, PK_ERROR_no_frustrum);
    s.running = true;
    PK_PARTITION_t partition;
    PK_PARTITION_create_empty(&partition);
    s.currentPartition = partition;
    DefineSystemAttdefs();
    return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_SESSION_stop()
{
    Session& s = S();
    if (!s.running)
        return Fail("PK_SESSION_stop", PK_ERROR_not_in_session);
    s.entities.clear();
    s.members.clear();
    s.membersStale = false;
    s.attdefNames.clear();
    s.bulletin.clear();
    s.bulletinStatus = PK_BB_status_off_c;
    s.currentPartition = 0;
    s.running = false;
    if (s.frustrum.session_stop) {
        int status = 0;
        s.frustrum.session_stop(&status);
    }
    return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_SESSION_is_running(PK_LOGICAL_t* running)
{
    *running = S().running;
    return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_DELTA_register_callbacks(PK_DELTA_frustrum_t callbacks)
{
    if (S().running)
        return Fail("PK_DELTA_register_callbacks", PK_ERROR_in_session);
    S().deltas = callbacks;
    return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_ERROR_register_callbacks(PK_ERROR_frustrum_t callbacks)
{
    S().errors = callbacks;
    return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_ERROR_ask_last(PK_LOGICAL_t* was_error, PK_ERROR_sf_t* error)
{
    Session& s = S();
    if (was_error)
        *was_error = s.wasError;
    if (error)
        *error = s.lastError;
    s.wasError = false;
    return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_MEMORY_alloc(size_t size, void** block)
{
    *block = nullptr;
    if (size > size_t(0x7fffffff) - kHeader)
        return Fail("PK_MEMORY_alloc", PK_ERROR_memory_full);
    const PK_SESSION_frustrum_t& f = S().frustrum;
    int bytes = int(size + kHeader);
    char* raw = nullptr;
    if (f.memory_get) {
        int status = 0;
        f.memory_get(&bytes, &raw, &status);
        if (status != 0)
            raw = nullptr;
    } else {
        raw = static_cast<char*>(std::malloc(size_t(bytes)));
    }
    if (!raw)
        return Fail("PK_MEMORY_alloc", PK_ERROR_memory_full);
    std::memcpy(raw, &bytes, sizeof bytes);
    *block = raw + kHeader;
    return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_MEMORY_free(void* block)
{
    if (!block)
        return PK_ERROR_no_errors;
    char* raw = static_cast<char*>(block) - kHeader;
    int bytes;
    std::memcpy(&bytes, raw, sizeof bytes);
    const PK_SESSION_frustrum_t& f = S().frustrum;
    if (f.memory_return) {
        int status = 0;
        f.memory_return(&bytes, &raw, &status);
    } else {
        std::free(raw);
    }
    return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_PARTITION_create_empty(PK_PARTITION_t* partition)
{
    PK_ENTRY("PK_PARTITION_create_empty");
    *partition = NewEntity(PK_CLASS_partition, nullptr);
    Find(*partition)->partition = *partition;
    return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_PARTITION_set_current(PK_PARTITION_t partition)
{
    PK_ENTRY("PK_PARTITION_set_current");
    Entity* e = Find(partition);
    if (!e || e->cls != PK_CLASS_partition)
        return Fail("PK_PARTITION_set_current", PK_ERROR_wrong_class, partition);
    S().currentPartition = partition;
    return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_SESSION_ask_curr_partition(PK_PARTITION_t* partition)
{
    PK_ENTRY("PK_SESSION_ask_curr_partition");
    *partition = S().currentPartition;
    return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_BB_set_status(int bb, PK_TOKEN_t status)
{
    PK_ENTRY("PK_BB_set_status");
    if (bb != 1 || (status != PK_BB_status_on_c && status != PK_BB_status_off_c))
        return Fail("PK_BB_set_status", PK_ERROR_bad_value);
    Session& s = S();
    if (status == PK_BB_status_on_c && s.bulletinStatus != status)
        s.bulletin.clear();
    s.bulletinStatus = status;
    return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_BB_ask_status(int bb, PK_TOKEN_t* status)
{
    PK_ENTRY("PK_BB_ask_status");
    *status = S().bulletinStatus;
    return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_BB_output_events(int bb, int* n_events, PK_TOKEN_t** events,
                                    PK_ENTITY_t** entities, PK_CLASS_t** classes)
{
    PK_ENTRY("PK_BB_output_events");
    if (bb != 1)
        return Fail("PK_BB_output_events", PK_ERROR_bad_value);
    Session& s = S();
    std::vector<PK_TOKEN_t> ev;
    std::vector<PK_ENTITY_t> en;
    std::vector<PK_CLASS_t> cl;
    for (const BulletinEvent& b : s.bulletin) {
        ev.push_back(b.event);
        en.push_back(b.entity);
        cl.push_back(b.cls);
    }
    s.bulletin.clear();
    *n_events = int(ev.size());
    *events = CopyOut(ev);
    *entities = CopyOut(en);
    *classes = CopyOut(cl);
    return PK_ERROR_no_errors;
}

void PK_TEST_fail_next(const char* function, PK_ERROR_code_t code)
{
    S().injected[function].push_back(code);
}
