// Batch records of single leaves, and the input highlight.
#include "scene/draw/kglLeafRecord.h"

#include "scene/history/kglModelingTool.h"
#include "scene/kglLeaf.h"
#include "scene/kglWorld.h"

kglAsyncDraw* kglAddLeafRecord(kglWorld& world, kglBatchList list, kglLeaf* leaf, const kglVector4& colour)
{
    // The leaf, matrix and colour are written only when Add gave a record.
    kglAsyncDraw* record = world.batches.Add(list);
    if (!record)
        return nullptr;
    record->leaf = leaf;
    leaf->GetGlobalMatrix(&record->transform, 1);
    record->color = colour;
    return record;
}

bool kglIsInputOfSelected(const kglLeaf* leaf)
{
    // A selected leaf is never its own input highlight; null tools and tools without a result leaf
    // are passed over.
    if (leaf->flags & NODE_FLAG_SELECTED)
        return false;
    for (kglModelingTool* tool : leaf->consumers)
        if (tool && tool->resultLeaf && (tool->resultLeaf->flags & NODE_FLAG_SELECTED))
            return true;
    return false;
}
