// The Win32 side of the Dwg plug-in: the module entry, which lends the native plug-in its
// dialog, its warning box and its string table.
#include <windows.h>

#include "PlugIns/Dwg/DwgPlugin.h"
#include "PlugIns/Dwg/winelib/DwgDialogs.h"
#include "PlugIns/kglPlugin.h"

namespace {

void Warn(uintptr_t owner, const char16_t* text)
{
    MessageBoxW(reinterpret_cast<HWND>(owner), reinterpret_cast<const WCHAR*>(text), L"Ordalis",
                MB_OK | MB_ICONWARNING);
}

void LoadPluginString(uint32_t id, char16_t* buffer, int size)
{
    buffer[0] = 0;
    LoadStringW(static_cast<HINSTANCE>(kglPluginModule()), id, reinterpret_cast<WCHAR*>(buffer), size);
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved)
{
    if (reason == DLL_PROCESS_ATTACH) {
        dwgUserInterface.importDialog = &DwgImportDialog;
        dwgUserInterface.warn = &Warn;
        dwgUserInterface.loadString = &LoadPluginString;
    }
    return kglPluginDllMain(module, reason, reserved);
}
