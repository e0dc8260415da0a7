// Test-only: a count of the session's live entities, for the tests that show a failed step
// leaves nothing behind.
#pragma once

#include "kits/pk/pk.h"

namespace pk_testing {

// The entities alive among the tags after since. The tag a new entity gets tells how many were
// made, so a probe block made and deleted bounds the count.
inline int LiveEntitiesAfter(int since)
{
    PK_VECTOR_t corner{{0, 0, 0}};
    int probe = 0, alive = 0;
    PK_BODY_create_solid_block(1, 1, 1, &corner, &probe);
    for (int tag = since + 1; tag < probe; ++tag) {
        PK_LOGICAL_t is = 0;
        PK_ENTITY_is(tag, &is);
        alive += is;
    }
    PK_ENTITY_delete(1, &probe);
    return alive;
}

}  // namespace pk_testing
