// Partitions as a whole: listing them and their bodies, and deleting one with its contents.
#include <algorithm>

#include "kits/pk/pk_internal.h"

using namespace pk;

namespace {

// The tags of the entities of a class (in a partition, or any when 0), rising: tags are never
// reused, so rising tags are creation order.
std::vector<PK_ENTITY_t> TagsOf(PK_CLASS_t cls, PK_PARTITION_t partition)
{
    std::vector<PK_ENTITY_t> tags;
    for (const auto& [tag, e] : AllEntities())
        if (e.cls == cls && (!partition || e.partition == partition))
            tags.push_back(tag);
    std::sort(tags.begin(), tags.end());
    return tags;
}

// Hands the list to the caller in kernel memory; 0 items leave the pointer null.
PK_ERROR_code_t GiveOut(const char* name, const std::vector<PK_ENTITY_t>& tags, int* n, PK_ENTITY_t** out)
{
    *n = 0;
    *out = nullptr;
    if (tags.empty())
        return PK_ERROR_no_errors;
    *out = CopyOut(tags);
    if (!*out)
        return Fail(name, PK_ERROR_memory_full);
    *n = int(tags.size());
    return PK_ERROR_no_errors;
}

bool IsPartition(PK_PARTITION_t partition)
{
    Entity* e = Find(partition);
    return e && e->cls == PK_CLASS_partition;
}

}  // namespace

PK_ERROR_code_t PK_SESSION_ask_partitions(int* n_partitions, PK_PARTITION_t** partitions)
{
    const char* name = "PK_SESSION_ask_partitions";
    PK_ENTRY(name);
    return GiveOut(name, TagsOf(PK_CLASS_partition, 0), n_partitions, partitions);
}

PK_ERROR_code_t PK_PARTITION_ask_bodies(PK_PARTITION_t partition, int* n_bodies, PK_BODY_t** bodies)
{
    const char* name = "PK_PARTITION_ask_bodies";
    PK_ENTRY(name);
    *n_bodies = 0;
    *bodies = nullptr;
    if (!IsPartition(partition))
        return Fail(name, PK_ERROR_wrong_class, partition);
    return GiveOut(name, TagsOf(PK_CLASS_body, partition), n_bodies, bodies);
}

PK_ERROR_code_t PK_PARTITION_delete(PK_PARTITION_t partition)
{
    const char* name = "PK_PARTITION_delete";
    PK_ENTRY(name);
    if (!IsPartition(partition))
        return Fail(name, PK_ERROR_wrong_class, partition);
    PK_PARTITION_t current = 0;
    PK_SESSION_ask_curr_partition(&current);
    // New entities go to the current partition: it must always exist.
    if (partition == current)
        return Fail(name, PK_ERROR_bad_value, partition);
    // Attribute definitions belong to the session, attributes go with their owners.
    std::vector<PK_ENTITY_t> contents;
    for (const auto& [tag, e] : AllEntities())
        if (e.partition == partition && tag != partition && e.cls != PK_CLASS_attrib && e.cls != PK_CLASS_attdef)
            contents.push_back(tag);
    std::sort(contents.begin(), contents.end());
    for (PK_ENTITY_t tag : contents)
        if (Find(tag))
            RemoveEntity(tag);
    RemoveEntity(partition, false);
    return PK_ERROR_no_errors;
}
