// Binding the 3D-mouse driver and reading its motion events.
#include "UI/App/App3DMouse.h"

#include <initializer_list>

namespace {

// Looks the export up by name and casts it to the caller's pointer type; false when the library
// does not export it.
template <class Proc>
bool Bind(HMODULE module, const char* name, Proc& proc)
{
    proc = reinterpret_cast<Proc>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    return proc != nullptr;
}

}  // namespace

int App3DMouse::Load()
{
    HMODULE module = nullptr;
    // The ".so" name is tried before the plain one, and the first that loads is kept.
    for (const WCHAR* name : {L"siappdll.dll.so", L"siappdll.dll"})
        if ((module = LoadLibraryW(name)))
            break;
    if (!module)
        return 0;
    if (!(Bind(module, "SiInitialize", initialize) && Bind(module, "SiOpenWinInit", openWinInit) &&
          Bind(module, "SiOpen", open) && Bind(module, "SiClose", close) &&
          Bind(module, "SiGetEventWinInit", getEventWinInit) && Bind(module, "SiGetEvent", getEvent))) {
        // A null initialize marks the driver as unbound, so Open returns 0 from then on.
        initialize = nullptr;
        return 0;
    }
    // The initialize result is kept because Open refuses a negative one.
    initialized = initialize();
    return 1;
}

uintptr_t App3DMouse::Open(HWND window)
{
    if (!initialize || initialized < 0)
        return 0;
    SiOpenData data;
    openWinInit(&data, window);
    return open("Ordalis", -1, nullptr, 1, &data);
}

void App3DMouse::Close(uintptr_t connection)
{
    if (close && connection)
        close(connection);
}

int App3DMouse::GetMotion(uintptr_t connection, UINT msg, WPARAM wParam, LPARAM lParam, long values[6])
{
    if (!getEvent || !connection)
        return 0;
    SiGetEventData data;
    getEventWinInit(&data, msg, wParam, lParam);
    SiSpwEvent event = {};
    // Only motion events count; any other event, or none, gives 0.
    if (getEvent(connection, 0, &data, &event) != SI_IS_EVENT || event.type != SI_MOTION_EVENT)
        return 0;
    // The result is 1 only when at least one of the six axes is nonzero, so a motion event at rest
    // reads as no motion.
    bool moved = false;
    for (int i = 0; i < 6; ++i) {
        values[i] = event.mData[i];
        moved = moved || values[i] != 0;
    }
    return moved;
}
