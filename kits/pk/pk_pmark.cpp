// Partition marks: a mark holds a copy of every entity of the session; going to it puts each
// back under its tag and drops the entities made since. Engine shapes are shared, not copied:
// the kernel never changes a shape in place, it replaces it.
#include "kits/pk/pk_occt.h"

namespace pk {
namespace {

struct Saved {
    PK_CLASS_t cls;
    PK_PARTITION_t partition;
    PK_ENTITY_t owner;
    std::vector<PK_ATTRIB_t> attribs;
    std::shared_ptr<const Payload> data;
};

struct MarkData : Payload {
    std::unordered_map<PK_ENTITY_t, Saved> entities;
};

// A copy of the payloads the kernel knows; others stay with the entity when it survives.
template <class T, class... Rest>
std::unique_ptr<Payload> CopyAs(const Payload* p)
{
    if (auto* t = dynamic_cast<const T*>(p))
        return std::make_unique<T>(*t);
    if constexpr (sizeof...(Rest) > 0)
        return CopyAs<Rest...>(p);
    return nullptr;
}

std::unique_ptr<Payload> Copy(const Payload* p)
{
    return p ? CopyAs<BodyData, TopolData, CurveData, SurfData, AttribData, AttdefData>(p) : nullptr;
}

}  // namespace
}  // namespace pk

using namespace pk;

PK_ERROR_code_t PK_PARTITION_make_pmark(PK_PARTITION_t partition, PK_PMARK_t* pmark)
{
    const char* name = "PK_PARTITION_make_pmark";
    PK_ENTRY(name);
    *pmark = 0;
    Entity* p = Find(partition);
    if (partition && (!p || p->cls != PK_CLASS_partition))
        return Fail(name, PK_ERROR_wrong_class, partition);
    auto mark = std::make_unique<MarkData>();
    for (const auto& [tag, e] : Entities())
        if (e.cls != PK_CLASS_pmark)
            mark->entities[tag] = Saved{e.cls, e.partition, e.owner, e.attribs,
                                        std::shared_ptr<const Payload>(Copy(e.data.get()))};
    *pmark = NewEntity(PK_CLASS_pmark, std::move(mark));
    return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_PMARK_goto(PK_PMARK_t pmark)
{
    const char* name = "PK_PMARK_goto";
    PK_ENTRY(name);
    auto* mark = FindData<MarkData>(pmark, PK_CLASS_pmark);
    if (!mark)
        return Fail(name, PK_ERROR_wrong_class, pmark);
    auto& entities = Entities();
    for (auto it = entities.begin(); it != entities.end();)
        it = it->second.cls != PK_CLASS_pmark && !mark->entities.count(it->first) ? entities.erase(it) : std::next(it);
    for (const auto& [tag, saved] : mark->entities) {
        std::unique_ptr<Payload> data = Copy(saved.data.get());
        Entity& e = entities[tag];
        if (!data && e.data && saved.data)
            data = std::move(e.data);  // a payload the kernel cannot copy stays as it is
        e.cls = saved.cls;
        e.partition = saved.partition;
        e.owner = saved.owner;
        e.attribs = saved.attribs;
        e.data = std::move(data);
    }
    return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_PMARK_delete(PK_PMARK_t pmark)
{
    PK_ENTRY("PK_PMARK_delete");
    if (!FindData<MarkData>(pmark, PK_CLASS_pmark))
        return Fail("PK_PMARK_delete", PK_ERROR_wrong_class, pmark);
    RemoveEntity(pmark, false);
    return PK_ERROR_no_errors;
}
