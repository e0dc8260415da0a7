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
