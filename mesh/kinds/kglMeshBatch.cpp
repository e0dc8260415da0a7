// The check the mesh kinds make before they draw.
#include "mesh/kinds/kglMeshBatch.h"

#include "scene/draw/kglDrawHooks.h"
#include "scene/kglLeaf.h"
#include "scene/kglWorld.h"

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
