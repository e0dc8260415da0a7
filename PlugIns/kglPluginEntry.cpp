// The plug-in's message procedure and entry point: the version word and the resolver are the
// glue's own answers, everything else is the plug-in's.
#include "PlugIns/kglPlugin.h"

kglPluginResolverProc kglPluginResolver = nullptr;

namespace {

kglPluginModuleHandle module = nullptr;

}  // namespace

intptr_t kglPluginProc(int message, intptr_t p1, intptr_t p2)
{
    if (message == PLUGIN_MSG_VERSION)
        return kglPluginVersion;
    if (message == PLUGIN_MSG_ATTACH) {
        kglPluginResolver = reinterpret_cast<kglPluginResolverProc>(p1);
        return 0;
    }
    if (message < 0)
        return 0;
    return kglPluginDispatch(unsigned(message), p1, p2);
}

int kglPluginDllMain(kglPluginModuleHandle handle, uint32_t reason, void* reserved)
{
    module = handle;
    if (reason == 1)
        return kglPluginProc(PLUGIN_MSG_PROCESS_ATTACH, 0, 0) == 0;
    if (reason == 0)
        kglPluginProc(PLUGIN_MSG_PROCESS_DETACH, 0, 0);
    return 1;
}

kglPluginModuleHandle kglPluginModule() { return module; }
