// The solid-kernel tool base: its partition and mark, and the entity-class filter.
#include "nurbs/kglMTActionPS.h"

#include <vector>

#include "kits/pk/pk.h"

namespace {

// The partitions of the session, in creation order.
std::vector<PK_PARTITION_t> Partitions()
{
    int n = 0;
    PK_PARTITION_t* list = nullptr;
    // A failed session query gives an empty list, which the destructor reads as no other partition
    // to move to.
    if (PK_SESSION_ask_partitions(&n, &list) != PK_ERROR_no_errors)
        return {};
    // The kernel's array is copied before it is freed, so the caller owns no kernel memory.
    std::vector<PK_PARTITION_t> partitions(list, list + n);
    PK_MEMORY_free(list);
    return partitions;
}

int BodyCount(PK_PARTITION_t partition)
{
    int n = 0;
    PK_BODY_t* bodies = nullptr;
    // -1 when the kernel cannot answer, so the destructor keeps the partition: it deletes only on
    // an exact 0.
    if (PK_PARTITION_ask_bodies(partition, &n, &bodies) != PK_ERROR_no_errors)
        return -1;
    PK_MEMORY_free(bodies);
    return n;
}

}  // namespace

kglMTActionPS::kglMTActionPS()
{
    PK_PARTITION_create_empty(&partition);
}

void kglMTActionPS::Release()
{
    ReleasePKEntities();
    delete this;
}

kglMTActionPS::~kglMTActionPS()
{
    if (mark)
        PK_PMARK_delete(mark);
    PK_PARTITION_t current = 0;
    PK_SESSION_ask_curr_partition(&current);
    // The current partition is first moved to another one, the first in the list that is not the
    // tool's. With no other partition, the destructor returns early and keeps the tool's
    // partition, whatever it holds.
    if (current == partition) {
        PK_PARTITION_t other = 0;
        for (PK_PARTITION_t p : Partitions())
            if (p != partition) {
                other = p;
                break;
            }
        if (!other)
            return;
        PK_PARTITION_set_current(other);
    }
    // Bodies left in the partition keep it alive.
    if (BodyCount(partition) == 0)
        PK_PARTITION_delete(partition);
}

void kglMTActionPS::MakePartitionCurrent()
{
    PK_PARTITION_set_current(partition);
}

void kglMTActionPS::SetMark()
{
    if (mark)
        PK_PMARK_delete(mark);
    // Cleared before the new mark is made, so a failed make leaves 0 for RollBackToMark and the
    // destructor rather than a deleted mark.
    mark = 0;
    PK_PARTITION_make_pmark(partition, &mark);
}

void kglMTActionPS::RollBackToMark()
{
    if (mark)
        PK_PMARK_goto(mark);
}

int kglLeafFilter2::Accept(kglNode* node, int32_t entity) const
{
    if (!kglLeafFilter::Accept(node))
        return 0;
    // Selector 0 accepts without asking the kernel for a class.
    if (entitySelector == 0)
        return 1;
    PK_CLASS_t cls = 0;
    if (PK_ENTITY_ask_class(entity, &cls) != PK_ERROR_no_errors)
        return 0;
    // Any selector other than 0, 1 or 2 rejects every entity.
    return (entitySelector == 1 && cls == PK_CLASS_face) || (entitySelector == 2 && cls == PK_CLASS_edge);
}
