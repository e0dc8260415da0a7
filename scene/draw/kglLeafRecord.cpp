// Batch records of single leaves.
#include "scene/draw/kglLeafRecord.h"

#include "scene/kglLeaf.h"
#include "scene/kglWorld.h"

kglAsyncDraw* kglAddLeafRecord(kglWorld& world, kglBatchList list, kglLeaf* leaf, const kglVector4& colour)
{
    kglAsyncDraw* record = world.batches.Add(list);
    if (!record)
        return nullptr;
    record->leaf = leaf;
    leaf->GetGlobalMatrix(&record->transform, 1);
    record->color = colour;
    return record;
}
