// The Win32 side of the Dxf plug-in: the module entry, which lends the native plug-in its
// dialogs, message boxes and string table, and the binding of the solid translator that lies
// beside the module.
#include <windows.h>

#include "PlugIns/Dxf/DxfPlugin.h"
#include "PlugIns/Dxf/DxfReader.h"
#include "PlugIns/Dxf/winelib/DxfDialogs.h"
#include "PlugIns/kglPlugin.h"

namespace {

int AskYesNo(uintptr_t owner, const char16_t* text, const char16_t* caption)
{
    return MessageBoxW(reinterpret_cast<HWND>(owner), reinterpret_cast<const WCHAR*>(text),
                       reinterpret_cast<const WCHAR*>(caption), MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) == IDYES;
}

void LoadPluginString(uint32_t id, char16_t* buffer, int size)
{
    buffer[0] = 0;
    LoadStringW(static_cast<HINSTANCE>(kglPluginModule()), id, reinterpret_cast<WCHAR*>(buffer), size);
}

// The translator's entry from "Yarrik.dll" (or its winelib "Yarrik.dll.so") in this module's
// folder; null when neither loads or exports it.
DxfTranslatorProc BindYarrik()
{
    WCHAR path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(static_cast<HMODULE>(kglPluginModule()), path, MAX_PATH);
    if (!length || length >= MAX_PATH)
        return nullptr;
    WCHAR* name = path + length;
    while (name > path && name[-1] != L'\\' && name[-1] != L'/')
        --name;
    for (const WCHAR* file : {L"Yarrik.dll", L"Yarrik.dll.so"}) {
        if (name - path + lstrlenW(file) >= MAX_PATH)
            return nullptr;
        lstrcpyW(name, file);
        HMODULE library = LoadLibraryW(path);
        if (!library)
            continue;
        if (FARPROC entry = GetProcAddress(library, "CTImport"))
            return reinterpret_cast<DxfTranslatorProc>(reinterpret_cast<void*>(entry));
        FreeLibrary(library);
    }
    return nullptr;
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved)
{
    if (reason == DLL_PROCESS_ATTACH) {
        dxfUserInterface.importDialog = &DxfImportDialog;
        dxfUserInterface.exportDialog = &DxfExportDialog;
        dxfUserInterface.askYesNo = &AskYesNo;
        dxfUserInterface.loadString = &LoadPluginString;
        DxfBindTranslator = &BindYarrik;
    }
    return kglPluginDllMain(module, reason, reserved);
}
