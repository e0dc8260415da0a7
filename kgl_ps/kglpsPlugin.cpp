// The bridge's answers to the plug-in messages, and its exports of the glue's entry.
#include "kgl_ps/kglpsPlugin.h"

intptr_t kglpsPluginDispatch(unsigned message, intptr_t p1, intptr_t p2) { return 0; }

// The glue routes the plug-in messages to the bridge's dispatcher.
intptr_t kglPluginDispatch(unsigned message, intptr_t p1, intptr_t p2) { return kglpsPluginDispatch(message, p1, p2); }

intptr_t kglpsPluginProc(int message, intptr_t p1, intptr_t p2) { return kglPluginProc(message, p1, p2); }

int kglpsPluginDllMain(kglPluginModuleHandle module, uint32_t reason, void* reserved)
{
    return kglPluginDllMain(module, reason, reserved);
}
