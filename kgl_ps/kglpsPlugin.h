// The bridge's side of the plug-in entry. The glue every plug-in links (PlugIns/) carries the
// version word, the resolver and the host-service stubs, private to the bridge; the program
// and the bridge's Win32 module reach that entry through the two exports here.
#pragma once

#include <cstdint>

#include "PlugIns/kglPlugin.h"
#include "PlugIns/kglPluginServices.h"
#include "kgl_ps/kglpsExport.h"

// The bridge's plug-in procedure: the glue's answers, the bridge's for messages 0 and up.
KGLPS_API intptr_t kglpsPluginProc(int message, intptr_t p1, intptr_t p2);
// The bridge's entry-point work for its Win32 module.
KGLPS_API int kglpsPluginDllMain(kglPluginModuleHandle module, uint32_t reason, void* reserved);

// The bridge's own messages (0 and up): it offers no tools, renderers, filters, kernels, host
// ids or about text, and attaching always succeeds.
KGLPS_API intptr_t kglpsPluginDispatch(unsigned message, intptr_t p1, intptr_t p2);
