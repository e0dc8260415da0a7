// The bridge's side of the plug-in entry: the glue every plug-in links (PlugIns/) carries the
// version word, the resolver and the host-service stubs; the bridge answers the plug-in
// messages.
#pragma once

#include <cstdint>

#include "PlugIns/kglPlugin.h"
#include "PlugIns/kglPluginServices.h"
#include "kgl_ps/kglpsExport.h"

// The bridge's own messages (0 and up): it offers no tools, renderers, filters, kernels, host
// ids or about text, and attaching always succeeds.
KGLPS_API intptr_t kglpsPluginDispatch(unsigned message, intptr_t p1, intptr_t p2);
