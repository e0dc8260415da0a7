// A simulated digitizer arm library for tests, loaded by the program as "ARMDLL32.DLL" when its
// folder is on the module path. "SimulatedArm" hands a test in the same process the library's
// state; the library's window takes reports from a test in another process.
#include "UI/App/testing/armdll32/SimulatedArm.h"

#include <cstdio>

extern "C" void WINAPI SimulatedArmReport(const float tip[3], uint32_t buttons, int failReads);

namespace {

SimulatedArmState state;
HWND reportWindow = nullptr;

// The report message's atom as values; false when the text does not hold all five.
bool ParseReport(ATOM atom, float tip[3], uint32_t& buttons, int& failReads)
{
    char text[256] = {};
    unsigned mask = 0;
    if (!GlobalGetAtomNameA(atom, text, sizeof(text)) ||
        sscanf(text, "%f %f %f %u %d", tip, tip + 1, tip + 2, &mask, &failReads) != 5)
        return false;
    buttons = mask;
    return true;
}

LRESULT CALLBACK ReportProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg != RegisterWindowMessageA(kSimulatedArmMessage))
        return DefWindowProcA(window, msg, wParam, lParam);
    float tip[3];
    uint32_t buttons = 0;
    int failReads = 0;
    if (!ParseReport(ATOM(wParam), tip, buttons, failReads))
        return 0;
    SimulatedArmReport(tip, buttons, failReads);
    return 1;
}

// The library's own module, which owns the report window's class.
HINSTANCE OwnModule()
{
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&ReportProc), &module);
    return module;
}

void OpenReportWindow()
{
    if (reportWindow)
        return;
    WNDCLASSA type = {};
    type.lpfnWndProc = ReportProc;
    type.hInstance = OwnModule();
    type.lpszClassName = kSimulatedArmClass;
    RegisterClassA(&type);
    reportWindow = CreateWindowExA(0, kSimulatedArmClass, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, type.hInstance,
                                   nullptr);
}

// The window and its class go before the library is freed: their procedure lives here.
void CloseReportWindow()
{
    if (reportWindow)
        DestroyWindow(reportWindow);
    reportWindow = nullptr;
    UnregisterClassA(kSimulatedArmClass, OwnModule());
}

}  // namespace

extern "C" {

SimulatedArmState* WINAPI SimulatedArm() { return &state; }

void WINAPI SimulatedArmReport(const float tip[3], uint32_t buttons, int failReads)
{
    for (int i = 0; i < 3; ++i)
        state.tip[i] = tip[i];
    state.buttons = buttons;
    state.failReads = failReads;
    state.reports++;
    if (state.window)
        PostMessageA(state.window, RegisterWindowMessageA("MscribeUpdate"), 0, 0);
}

int WINAPI ArmStart(HWND window)
{
    state.window = window;
    state.started++;
    OpenReportWindow();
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
    CloseReportWindow();
    return 0;
}

}  // extern "C"
