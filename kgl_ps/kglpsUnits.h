// Metres per model unit, as the bridge scales lengths between the model and the kernel (which
// works in metres): the unit indices of the model's documents, a custom unit by its factor.
#pragma once

#include "kgl_ps/kglpsExport.h"

// Indices outside the table count as metres.
KGLPS_API double kglpsMetresPerUnit(unsigned unit, double customFactor);
