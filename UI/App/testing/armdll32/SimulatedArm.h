// What the simulated arm library holds: the test sets the tip and the buttons and reads back
// what the program asked of the library.
#pragma once

#include <cstdint>

#include "UI/WindowLib/wlWin32.h"

struct SimulatedArmState {
    HWND window = nullptr;  // given to ArmStart
    int started = 0, connected = 0, ended = 0;
    int updateMode = 0, updatePeriod = 0;
    float tip[3] = {};
    uint32_t buttons = 0;
    int failReads = 0;  // the reads answer an error
};
