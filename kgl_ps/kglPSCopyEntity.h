// The entity copy the solid-kernel tools take their bodies with.
#pragma once

#include <cstdint>

#include "kgl_ps/kglpsExport.h"

// The tag of a copy of the live entity the pointer names; 0 for a null pointer, a tag that is no
// live entity, or a copy the kernel refuses.
KGLPS_API int32_t kglPSCopyEntity(const int32_t* tag);
