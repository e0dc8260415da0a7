// A simulated 3D-mouse driver for tests, loaded by the program as "siappdll.dll" when its folder
// is on the module path. It turns the registered message "OrdalisSimulated3DMouse", whose wparam
// is a global atom of six integers ("tx ty tz rx ry rz"), into a motion event.
#include "UI/App/App3DMouse.h"

#include <cstdint>
#include <cstdio>

namespace {

UINT MotionMessage() { return RegisterWindowMessageW(L"OrdalisSimulated3DMouse"); }

}  // namespace

extern "C" {

int WINAPI SiInitialize() { return 0; }

void WINAPI SiOpenWinInit(SiOpenData* data, HWND window) { data->window = window; }

uintptr_t WINAPI SiOpen(const char*, int, void*, int, SiOpenData* data) { return uintptr_t(data->window); }

int WINAPI SiClose(uintptr_t) { return 0; }

void WINAPI SiGetEventWinInit(SiGetEventData* data, UINT msg, WPARAM wParam, LPARAM lParam)
{
    *data = {msg, wParam, lParam};
}

int WINAPI SiGetEvent(uintptr_t, int, SiGetEventData* data, SiSpwEvent* event)
{
    if (data->msg != MotionMessage())
        return 0;
    char text[256] = {};
    if (!GlobalGetAtomNameA(ATOM(data->wParam), text, sizeof(text)))
        return 0;
    event->type = SI_MOTION_EVENT;
    long* v = event->mData;
    return sscanf(text, "%ld %ld %ld %ld %ld %ld", v, v + 1, v + 2, v + 3, v + 4, v + 5) == 6 ? SI_IS_EVENT : 0;
}

}  // extern "C"
