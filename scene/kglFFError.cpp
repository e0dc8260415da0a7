// The native file's failure line in the debug log.
#include "scene/kglFFError.h"

#include "core/kglDebug.h"

void kglFFErrorReport()
{
    kglDebugPrintf("[FF_Native] *** Error ***\n");
}
