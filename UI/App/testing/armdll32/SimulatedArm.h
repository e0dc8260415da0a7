// What the simulated arm library holds: the test sets the tip and the buttons and reads back
// what the program asked of the library. A test in the same process calls "SimulatedArmReport";
// one in another process sends the library's window (class kSimulatedArmClass) the registered
// message kSimulatedArmMessage whose wparam is a global atom of "x y z buttons failReads". Either
// way the library keeps the values and posts its update message to the window ArmStart took.
#pragma once

#include <cstdint>

#include "UI/WindowLib/wlWin32.h"

inline constexpr char kSimulatedArmClass[] = "OrdalisSimulatedArm";
inline constexpr char kSimulatedArmMessage[] = "OrdalisSimulatedArmReport";

struct SimulatedArmState {
    HWND window = nullptr;  // given to ArmStart
    int started = 0, connected = 0, ended = 0;
    int updateMode = 0, updatePeriod = 0;
    float tip[3] = {};
    uint32_t buttons = 0;
    int failReads = 0;  // the reads answer an error
    int reports = 0;    // update messages posted
};
