// Loading the resource module through Wine (native paths become DOS paths at this boundary) and
// the loaders that read texts and bitmaps from the modules.
#include "UI/App/AppResources.h"

#include <map>
#include <string>

#include "UI/App/shell/kglTextCache.h"
#include "scene/kglTextTable.h"

namespace {

HMODULE textModule;
HINSTANCE bitmapInstance;

uintptr_t LoadModule(const char16_t* path) { return reinterpret_cast<uintptr_t>(AppLoadLibrary(path)); }

int ResourceText(uint32_t id, char16_t* buffer, int size) {
    return LoadStringW(textModule, id, reinterpret_cast<WCHAR*>(buffer), size);
}

// Loaded once per name and kept for the process: callers never free the tools' bitmaps, and the
// tool bar asks again at every rebuild.
uintptr_t ToolBitmap(const char* name) {
    static std::map<std::string, HBITMAP> loaded;
    auto [place, added] = loaded.try_emplace(name, nullptr);
    if (added) place->second = LoadBitmapA(bitmapInstance, name);
    return reinterpret_cast<uintptr_t>(place->second);
}

// The two-letter name of the system's language, empty when the system has none.
void SystemLanguage(char16_t (&code)[9]) {
    WCHAR name[9] = {};
    if (!GetLocaleInfoW(LOCALE_SYSTEM_DEFAULT, LOCALE_SISO639LANGNAME, name, 9)) name[0] = 0;
    for (int i = 0; i < 9; i++) code[i] = char16_t(name[i]);
}

}  // namespace

HMODULE AppLoadLibrary(const char16_t* path) {
    if (path[0] != '/') return LoadLibraryW(reinterpret_cast<const WCHAR*>(path));
    WCHAR* dos = wine_get_dos_file_name(kglString(path).ToUtf8().c_str());
    if (!dos) return nullptr;
    HMODULE module = LoadLibraryW(dos);
    HeapFree(GetProcessHeap(), 0, dos);
    return module;
}

HMODULE AppLoadResourceModule(LanguageResources& resources) {
    char16_t system[9];
    SystemLanguage(system);
    auto module = reinterpret_cast<HMODULE>(resources.Load(system, &LoadModule));
    if (module) {
        textModule = module;
        kglInstallTextCache(&ResourceText);
    }
    return module;
}

void AppInstallBitmapLoaders(HINSTANCE instance) {
    bitmapInstance = instance;
    kglSetToolBitmapLoader(&ToolBitmap);
}

HBITMAP kglLoadBitmap(const WCHAR* name) { return LoadBitmapW(bitmapInstance, name); }

HFONT AppCreateUIFont() {
    LOGFONTW font = {};
    font.lfHeight = -10;
    font.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    lstrcpyW(font.lfFaceName, L"Arial");
    return CreateFontIndirectW(&font);
}
