// Batch records of the mesh leaves, and the check before they draw.
#include "mesh/kinds/kglMeshBatch.h"

#include "scene/draw/kglDrawHooks.h"
#include "scene/kglLeaf.h"
#include "scene/kglWorld.h"

kglAsyncDraw* kglQueueMeshRecord(kglWorld& world, kglBatchList list, kglLeaf* leaf, const kglVector4& colour)
{
    kglAsyncDraw* record = world.batches.Add(list);
    if (!record)
        return nullptr;
    record->leaf = leaf;
    leaf->GetGlobalMatrix(&record->transform, 1);
    record->color = colour;
    return record;
}

std::optional<int> kglMeshSkipDraw(kglLeaf* leaf, kglWorld*& world, kglLorix*& display)
{
    world = leaf ? leaf->GetWorld() : nullptr;
    display = kglGetLorix();
    if (!world || !display)
        return 0;
    if (world->displayFlags & kglDrawNoMeshes)
        return 1;
    return std::nullopt;
}
