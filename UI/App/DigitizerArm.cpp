// The arm library's exports, bound by name; a missing export counts as a failed call.
#include "UI/App/DigitizerArm.h"

#include <algorithm>
#include <iterator>

namespace {

// The slot order must match kExportNames; exports holds one entry per slot, seven in all.
enum { ARM_START, ARM_CONNECT, ARM_SET_UPDATE, ARM_TIP, ARM_BUTTONS, ARM_DISCONNECT, ARM_END };
const char* const kExportNames[] = {"ArmStart",          "ArmConnect",         "ArmSetUpdateEx", "ArmGetTipPosition",
                                    "ArmGetButtonsState", "ArmDisconnect",      "ArmEnd"};

}  // namespace

FARPROC DigitizerArm::Export(int slot)
{
    // A lookup that finds nothing leaves the slot null, so the next call looks it up again.
    if (!exports[slot] && module)
        exports[slot] = GetProcAddress(module, kExportNames[slot]);
    return exports[slot];
}

UINT DigitizerArm::Connect(HWND window)
{
    // The first name that loads is kept; the second is tried only when the first fails.
    for (const char* name : {"ARMDLL32.DLL", "ARMDLL32.dll.so"})
        if (!module)
            module = LoadLibraryA(name);
    if (!module)
        return 0;
    // The message id is returned even when an export is missing, as the missing calls are only
    // skipped.
    const UINT message = RegisterWindowMessageA("MscribeUpdate");
    if (auto start = reinterpret_cast<int(WINAPI*)(HWND)>(Export(ARM_START)))
        start(window);
    if (auto connect = reinterpret_cast<int(WINAPI*)(int, int)>(Export(ARM_CONNECT)))
        connect(0, 0);
    if (auto update = reinterpret_cast<int(WINAPI*)(int, int)>(Export(ARM_SET_UPDATE)))
        update(2, 50);
    return message;
}

void DigitizerArm::Disconnect()
{
    if (!module)
        return;
    // Disconnect runs before End, each skipped when the library lacks it.
    for (int slot : {ARM_DISCONNECT, ARM_END})
        if (auto call = reinterpret_cast<int(WINAPI*)()>(Export(slot)))
            call();
    FreeLibrary(module);
    module = nullptr;
    // The cached addresses are cleared so the next Connect looks them up again in the new load.
    std::fill(std::begin(exports), std::end(exports), nullptr);
}

int DigitizerArm::GetTipPosition(double point[3])
{
    auto tip = reinterpret_cast<int(WINAPI*)(float*)>(Export(ARM_TIP));
    float xyz[3] = {0, 0, 0};
    // Any nonzero answer from the library counts as a failure, and point is then left unchanged.
    if (!tip || tip(xyz) != 0)
        return 0;
    for (int i = 0; i < 3; ++i)
        point[i] = xyz[i];
    return 1;
}

int DigitizerArm::GetButtons(uint32_t& mask)
{
    auto buttons = reinterpret_cast<int(WINAPI*)(uint32_t*)>(Export(ARM_BUTTONS));
    // Succeeds only when the export exists and answers 0.
    return buttons && buttons(&mask) == 0;
}
