// Plug-in libraries opened with LoadLibraryW; a library is never freed, not even one that is
// skipped, as the objects of the ones taken live as long as the process.
#include "UI/App/AppPlugins.h"

#include "UI/WindowLib/wlWin32.h"

#include "UI/App/shell/kglPluginFolder.h"
#include "core/kglFolders.h"
#include "core/kglDebug.h"

namespace {

HMODULE OpenLibrary(const char16_t* path) {
    if (path[0] != '/') return LoadLibraryW(reinterpret_cast<const WCHAR*>(path));
    WCHAR* dos = wine_get_dos_file_name(kglString(path).ToUtf8().c_str());
    if (!dos) return nullptr;
    HMODULE module = LoadLibraryW(dos);
    HeapFree(GetProcessHeap(), 0, dos);
    return module;
}

kglPluginProcFn OpenPlugin(const char16_t* path, const char** why) {
    HMODULE module = OpenLibrary(path);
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
