// The digitizer arm, bound at run time from the arm maker's library "ARMDLL32.DLL" when the user
// connects it; the library reports new tip positions to the main window with the registered
// message "MscribeUpdate".
#pragma once

#include <cstdint>

#include "UI/WindowLib/wlWin32.h"

class DigitizerArm {
public:
    ~DigitizerArm() { Disconnect(); }
    // Loads the library and starts the arm for the window; the update message's id, 0 when the
    // library cannot be loaded.
    UINT Connect(HWND window);
    void Disconnect();
    bool IsConnected() const { return module != nullptr; }
    // The tip in the library's length unit (inches); 1 when it was read.
    int GetTipPosition(double point[3]);
    // The buttons held, bit 1 the first and bit 2 the second; 1 when they were read.
    int GetButtons(uint32_t& mask);

private:
    // An export of the loaded library, looked up once per connection: a library loaded again may
    // lie elsewhere.
    FARPROC Export(int slot);

    HMODULE module = nullptr;
    FARPROC exports[7] = {};
};
