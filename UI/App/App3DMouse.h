// The 3D-mouse driver, bound at run time from "siappdll.dll" when one is installed; without it
// the program runs without a 3D mouse. The records are those the driver and the frame share.
#pragma once

#include <cstdint>

#include "UI/WindowLib/wlWin32.h"

struct SiOpenData {
    HWND window;
};

// A window message offered to the driver.
struct SiGetEventData {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

enum : int { SI_IS_EVENT = 5, SI_MOTION_EVENT = 2 };

struct SiSpwEvent {
    int type;
    long mData[6];  // translation x, y, z, then rotation x, y, z
};

class App3DMouse {
public:
    // Binds the driver's entries; 0 when no driver is installed or one lacks an entry.
    int Load();
    // Opens a connection for the window; its handle, 0 when none.
    uintptr_t Open(HWND window);
    void Close(uintptr_t connection);
    // The driver's motion event of the message, if it is one: 1 with the six values.
    int GetMotion(uintptr_t connection, UINT msg, WPARAM wParam, LPARAM lParam, long values[6]);

private:
    int (WINAPI* initialize)() = nullptr;
    void (WINAPI* openWinInit)(SiOpenData*, HWND) = nullptr;
    uintptr_t (WINAPI* open)(const char*, int, void*, int, SiOpenData*) = nullptr;
    int (WINAPI* close)(uintptr_t) = nullptr;
    void (WINAPI* getEventWinInit)(SiGetEventData*, UINT, WPARAM, LPARAM) = nullptr;
    int (WINAPI* getEvent)(uintptr_t, int, SiGetEventData*, SiSpwEvent*) = nullptr;
    int initialized = -1;  // SiInitialize's answer once called
};
