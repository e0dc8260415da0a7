// Copies of live kernel entities for the solid-kernel tools.
#include "kgl_ps/kglPSCopyEntity.h"

#include "kits/pk/pk.h"

int32_t kglPSCopyEntity(const int32_t* tag)
{
    PK_LOGICAL_t live = PK_LOGICAL_false;
    if (!tag || PK_ENTITY_is(*tag, &live) != PK_ERROR_no_errors || !live)
        return 0;
    PK_ENTITY_copy_o_t options;
    PK_ENTITY_copy_o_m(options);
    PK_ENTITY_t copy = 0;
    return PK_ENTITY_copy_2(*tag, &options, &copy) == PK_ERROR_no_errors ? copy : 0;
}
