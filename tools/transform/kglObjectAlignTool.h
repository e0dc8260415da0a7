// What the tools of the Align sub-menu that place the selected objects themselves share: the
// objects in selection order, the generator of their repeatable scatter, measurement caches
// dropped when the tool ends, and the answers they give alike.
#pragma once

#include <cstdint>

#include "core/kglFastMesh.h"
#include "core/kglRand15.h"
#include "scene/history/kglModelingTool.h"

class kglNode;

class kglObjectAlignTool : public kglModelingTool {
public:
    kglFastMesh<kglNode*> objects;  // the selected leaves, in selection order
    kglRand15 random;

protected:
    ~kglObjectAlignTool() = default;
    // Forgets what was measured of the objects.
    virtual void ClearCaches() = 0;
    // Kind, end (objects and caches dropped), group, subgroup and start mode, answered alike by
    // these tools; anything else goes to the default procedure.
    intptr_t ObjectAlignProc(uint32_t message, intptr_t a, intptr_t b);
};
