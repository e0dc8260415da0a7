// The Win32 face of the bridge: the module entry and the plug-in entry exported by name,
// both forwarding to the native library. The program calls every plug-in's entry through a
// native function pointer, so the entry keeps the native calling convention.
#include <windows.h>

#include "kgl_ps/kglpsPlugin.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved)
{
    return kglpsPluginDllMain(module, reason, reserved);
}

extern "C" intptr_t kglPluginProcEntry(int message, intptr_t p1, intptr_t p2)
{
    return kglpsPluginProc(message, p1, p2);
}
