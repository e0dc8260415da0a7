// The Win32 face of the bridge: the module entry and the plug-in entry exported by name,
// both forwarding to the native library.
#include <windows.h>

#include "kgl_ps/kglpsPlugin.h"

// Attaching sends message 5 and fails when it is refused; detaching sends message 6.
extern "C" BOOL WINAPI kglPluginDllMain(HINSTANCE module, DWORD reason, LPVOID reserved)
{
    if (reason == DLL_PROCESS_ATTACH)
        return kglPluginProc(5, 0, 0) == 0;
    if (reason == DLL_PROCESS_DETACH)
        kglPluginProc(6, 0, 0);
    return TRUE;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved)
{
    return kglPluginDllMain(module, reason, reserved);
}

extern "C" intptr_t __cdecl kglPluginProcEntry(int message, intptr_t p1, intptr_t p2)
{
    return kglPluginProc(message, p1, p2);
}
