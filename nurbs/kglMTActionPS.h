// The base of the modelling tools that compute with solid-kernel bodies: each tool works in a
// partition of its own, with a mark it can roll back to; and the node filter that also looks at
// the class of a picked solid-kernel entity.
#pragma once

#include <cstdint>

#include "scene/history/kglModelingTool.h"
#include "scene/kglLeafFilter.h"

class kglMTActionPS : public kglMTAction {
public:
    // Creates the tool's empty partition.
    kglMTActionPS();
    kglMTActionPS(const kglMTActionPS&) = delete;
    kglMTActionPS& operator=(const kglMTActionPS&) = delete;

    // Frees the tool's own kernel entities, then the tool.
    void Release() override;
    // Moves the current partition to another one when it is the tool's (the tool's stays when it
    // is the only one), and deletes the tool's partition when no body is left in it.
    virtual ~kglMTActionPS();
    // Frees the kernel entities the tool keeps; the base keeps none.
    virtual void ReleasePKEntities() {}

    void MakePartitionCurrent();
    // Replaces the previous mark by one of the partition as it is now.
    void SetMark();
    // Back to the mark; nothing without one.
    void RollBackToMark();

    int32_t partition = 0;
    int32_t mark = 0;  // 0 when none
};

// A node filter whose entity selector also tests the kernel class of the picked entity: 1 faces
// only, 2 edges only, 0 any.
struct kglLeafFilter2 : kglLeafFilter {
    int Accept(kglNode* node, int32_t entity) const;
};
