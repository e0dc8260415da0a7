// A simulated digitizer arm library for tests, loaded by the program as "ARMDLL32.DLL" when its
// folder is on the module path; "SimulatedArmState" hands the test the library's state.
#include "UI/App/testing/armdll32/SimulatedArm.h"

namespace {

SimulatedArmState state;

}  // namespace

extern "C" {

SimulatedArmState* WINAPI SimulatedArm() { return &state; }

int WINAPI ArmStart(HWND window)
{
    state.window = window;
    state.started++;
    return 0;
}

int WINAPI ArmConnect(int, int)
{
    state.connected = 1;
    return 0;
}

int WINAPI ArmSetUpdateEx(int mode, int period)
{
    state.updateMode = mode;
    state.updatePeriod = period;
    return 0;
}

int WINAPI ArmGetTipPosition(float* xyz)
{
    for (int i = 0; i < 3; ++i)
        xyz[i] = state.tip[i];
    return state.failReads;
}

int WINAPI ArmGetButtonsState(uint32_t* mask)
{
    *mask = state.buttons;
    return state.failReads;
}

int WINAPI ArmDisconnect()
{
    state.connected = 0;
    return 0;
}

int WINAPI ArmEnd()
{
    state.ended++;
    return 0;
}

}  // extern "C"
