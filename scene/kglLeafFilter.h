// The node filter of object and entity parameters: which nodes a parameter accepts when picked.
#pragma once

#include <cstdint>

class kglNode;

struct kglLeafFilter {
    int32_t nodeType;        // 0 leaves, 1 groups
    int32_t kind;            // leaf kind id, -1 any kind
    int32_t entitySelector;  // solid-kernel entity class the entity filter accepts, 0 any

    // A type 1 filter accepts groups, a type 0 filter leaves of its kind (any with -1); no
    // other filter accepts anything.
    int Accept(kglNode* node) const;
};
