// The digitizer arm under Wine against the simulated arm library: connecting starts the arm for
// the window, reads widen the library's floats, failed reads report failure, and disconnecting
// frees the library.
#include "UI/testing/wine_gtest.h"

#include "UI/App/DigitizerArm.h"
#include "UI/App/testing/armdll32/SimulatedArm.h"

namespace {

SimulatedArmState* Simulated()
{
    HMODULE module = GetModuleHandleA("ARMDLL32.DLL");
    auto state = module ? reinterpret_cast<SimulatedArmState*(WINAPI*)()>(GetProcAddress(module, "SimulatedArm")) : nullptr;
    return state ? state() : nullptr;
}

}  // namespace

TEST(DigitizerArm, ConnectsReadsAndDisconnects)
{
    HWND window = CreateWindowExW(0, L"static", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    DigitizerArm arm;
    EXPECT_FALSE(arm.IsConnected());
    double tip[3] = {9, 9, 9};
    uint32_t buttons = 0;
    EXPECT_EQ(arm.GetTipPosition(tip), 0);  // nothing is loaded before the user connects

    const UINT message = arm.Connect(window);
    EXPECT_EQ(message, RegisterWindowMessageA("MscribeUpdate"));
    ASSERT_TRUE(arm.IsConnected());
    SimulatedArmState* state = Simulated();
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->window, window);
    EXPECT_EQ(state->connected, 1);
    EXPECT_EQ(state->updateMode, 2);
    EXPECT_EQ(state->updatePeriod, 50);

    state->tip[0] = 1.5f;
    state->tip[1] = -2.25f;
    state->tip[2] = 0.125f;
    state->buttons = 0x2;
    ASSERT_EQ(arm.GetTipPosition(tip), 1);
    EXPECT_EQ(tip[0], 1.5);
    EXPECT_EQ(tip[1], -2.25);
    EXPECT_EQ(tip[2], 0.125);
    ASSERT_EQ(arm.GetButtons(buttons), 1);
    EXPECT_EQ(buttons, 0x2u);

    state->failReads = 1;
    EXPECT_EQ(arm.GetTipPosition(tip), 0);
    EXPECT_EQ(arm.GetButtons(buttons), 0);
    state->failReads = 0;

    arm.Disconnect();
    EXPECT_FALSE(arm.IsConnected());
    EXPECT_EQ(GetModuleHandleA("ARMDLL32.DLL"), nullptr);
    EXPECT_EQ(arm.GetButtons(buttons), 0);
    // Connected again, the library may lie elsewhere: its exports are looked up anew.
    ASSERT_NE(arm.Connect(window), 0u);
    EXPECT_EQ(Simulated()->started, 1);
    EXPECT_EQ(arm.GetTipPosition(tip), 1);
    arm.Disconnect();
    DestroyWindow(window);
}

// What a test sets reaches the window that started the arm as the update message, whether set
// in this process or sent to the library's window as another process would.
TEST(DigitizerArm, TheLibraryReportsWhatTheTestSetsToTheStartingWindow)
{
    HWND window = CreateWindowExW(0, L"static", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    DigitizerArm arm;
    const UINT update = arm.Connect(window);
    ASSERT_NE(update, 0u);
    MSG msg;
    while (PeekMessageW(&msg, window, update, update, PM_REMOVE)) {
    }
    auto report = reinterpret_cast<void(WINAPI*)(const float*, uint32_t, int)>(
        GetProcAddress(GetModuleHandleA("ARMDLL32.DLL"), "SimulatedArmReport"));
    ASSERT_NE(report, nullptr);
    const float tip[3] = {1, 2, 3};
    report(tip, 0x4, 0);
    EXPECT_TRUE(PeekMessageW(&msg, window, update, update, PM_REMOVE));
    double read[3] = {};
    uint32_t buttons = 0;
    ASSERT_EQ(arm.GetTipPosition(read), 1);
    EXPECT_EQ(read[2], 3.0);
    ASSERT_EQ(arm.GetButtons(buttons), 1);
    EXPECT_EQ(buttons, 0x4u);

    HWND library = FindWindowA(kSimulatedArmClass, nullptr);
    ASSERT_NE(library, nullptr);
    const ATOM values = GlobalAddAtomA("-1.5 0 2 2 0");
    EXPECT_EQ(SendMessageA(library, RegisterWindowMessageA(kSimulatedArmMessage), values, 0), 1);
    GlobalDeleteAtom(values);
    EXPECT_TRUE(PeekMessageW(&msg, window, update, update, PM_REMOVE));
    ASSERT_EQ(arm.GetTipPosition(read), 1);
    EXPECT_EQ(read[0], -1.5);
    ASSERT_EQ(arm.GetButtons(buttons), 1);
    EXPECT_EQ(buttons, 0x2u);

    // Ended, the library takes its window along before it is freed.
    arm.Disconnect();
    EXPECT_EQ(FindWindowA(kSimulatedArmClass, nullptr), nullptr);
    DestroyWindow(window);
}

// Without the library nothing is loaded: the connection answers 0 and the arm stays off.
TEST(DigitizerArm, WithoutTheLibraryConnectAnswersZero)
{
    WCHAR kept[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, kept);
    WCHAR temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    ASSERT_TRUE(SetCurrentDirectoryW(temp));  // away from the folder that holds it
    DigitizerArm arm;
    EXPECT_EQ(arm.Connect(nullptr), 0u);
    EXPECT_FALSE(arm.IsConnected());
    double tip[3];
    EXPECT_EQ(arm.GetTipPosition(tip), 0);
    SetCurrentDirectoryW(kept);
}
