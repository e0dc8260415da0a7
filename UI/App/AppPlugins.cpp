// Plug-in libraries opened with LoadLibraryW; a library is never freed, not even one that is
// skipped, as the objects of the ones taken live as long as the process.
#include "UI/App/AppPlugins.h"

#include "UI/App/AppResources.h"
#include "UI/App/shell/kglPluginFolder.h"
#include "core/kglFolders.h"
#include "core/kglDebug.h"

namespace {

kglPluginProcFn OpenPlugin(const char16_t* path, const char** why) {
    HMODULE module = AppLoadLibrary(path);
    if (!module) {
        *why = "not a loadable library";
        return nullptr;
    }
    auto proc = reinterpret_cast<kglPluginProcFn>(reinterpret_cast<void*>(GetProcAddress(module, "kglPluginProc")));
    if (!proc) *why = "no kglPluginProc export";
    return proc;
}

}  // namespace

kglRenderer* AppLoadPlugins(kglRenderSettings* settings, int& rendererId, kglString& about) {
    kglLoadPsPlugin(&OpenPlugin);
    kglLoadPluginFolder(kglGetFolder(KGL_FOLDER_PLUGINS), &OpenPlugin, settings, about);
    return kglChooseRenderer(rendererId, settings);
}
