// The digitizer arm in the real program, with the simulated arm library of the test folder: what
// the arm reports becomes the point a tool waits for, in the model's unit, its second button
// finishes the input and its first accepts a point; without the library the arm command changes
// nothing.
#include "UI/testing/wine_gtest.h"

// The window library's windows.h, without the min and max macros the standard headers trip on.
#include "UI/App/testing/armdll32/SimulatedArm.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "UI/App/tests/run/OrdalisProcess.h"
#include "scene/kglUnits.h"
#include "scene/kglWorld.h"
#include "scene/kglWorldSave.h"

namespace {

constexpr UINT kMenuState = WM_APP + 3, kToolState = WM_APP + 7, kWaitingPoint = WM_APP + 40;
constexpr UINT kLoadFile = 1025, kCommandArm = 40052;
enum { TOOL_INDEX_OF, TOOL_ACTIVE_ID, TOOL_IN_LOOP, TOOL_ASKED };
constexpr int kSegmentTool = 23;
enum : unsigned { kButton1 = 0x2, kButton2 = 0x4 };

// An empty model kept in millimetres, written where the program can open it.
std::u16string MillimetreModel()
{
    const std::u16string path = TempPath(u"arm millimetres.ord");
    char* unix = wine_get_unix_file_name(W(path));
    if (!unix)
        return u"";
    kglString native;
    native.SetUtf8(unix);
    HeapFree(GetProcessHeap(), 0, unix);
    kglWorld world;
    world.Reset();
    world.unit = UNIT_MILLIMETRE;
    const int saved = kglSaveWorldFile(&world, native.GetBuffer(), 0);
    world.Reset();
    return saved ? path : u"";
}

// The arm reports a tip (inches) and buttons, as its library would on a move or a press.
bool Report(float x, float y, float z, unsigned buttons)
{
    HWND library = FindWindowA(kSimulatedArmClass, nullptr);
    char text[96];
    snprintf(text, sizeof(text), "%g %g %g %u 0", x, y, z, buttons);
    const ATOM values = GlobalAddAtomA(text);
    const bool taken = library && SendMessageA(library, RegisterWindowMessageA(kSimulatedArmMessage), values, 0) == 1;
    GlobalDeleteAtom(values);
    return taken;
}

class OrdalisArm : public ::testing::Test {
protected:
    LRESULT Tool(int fact) { return SendMessageW(frame, kToolState, fact, 0); }
    bool ArmChecked() { return (SendMessageW(frame, kMenuState, kCommandArm, 0) & MF_CHECKED) != 0; }
    // The waiting point is there within the tolerance.
    bool PointReaches(double x, double y, double z)
    {
        const auto within = [&](int axis, double value) {
            const LRESULT got = SendMessageW(frame, kWaitingPoint, axis, 0);
            return got != LRESULT(INT64_MIN) && std::abs(double(got) * 1e-12 - value) <= 1e-9;
        };
        return WaitUntil([&] { return within(0, x) && within(1, y) && within(2, z); });
    }
    HWND frame = nullptr;
};

TEST_F(OrdalisArm, TheTipMovesTheWaitingPointInMillimetresAndTheButtonsFinishAndAccept)
{
    const std::u16string model = MillimetreModel();
    ASSERT_FALSE(model.empty());
    OrdalisProcess run(u"");
    frame = run.WaitForFrame();
    ASSERT_NE(frame, nullptr);
    SendMessageW(frame, kLoadFile, GlobalAddAtomW(W(model)), 0);

    SendMessageW(frame, WM_COMMAND, kCommandArm, 0);
    ASSERT_TRUE(ArmChecked());
    const LRESULT segment = SendMessageW(frame, kToolState, TOOL_INDEX_OF, kSegmentTool);
    ASSERT_GE(segment, 0);
    PostMessageW(frame, WM_COMMAND, 11000 + segment, 0);
    ASSERT_TRUE(WaitUntil([&] { return Tool(TOOL_IN_LOOP) == 1 && Tool(TOOL_ASKED) == 0; }));

    // The tip at (1, 2, 3) inches in a millimetre model on the identity work plane.
    ASSERT_TRUE(Report(1, 2, 3, 0));
    EXPECT_TRUE(PointReaches(25.4, 50.8, 76.2));
    // The second button finishes the input: the next one is asked.
    ASSERT_TRUE(Report(1, 2, 3, kButton2));
    EXPECT_TRUE(WaitUntil([&] { return Tool(TOOL_ASKED) == 1; }));

    // The next point follows the tip; a press of the first button accepts it.
    ASSERT_TRUE(Report(0, 0, 1, 0));
    EXPECT_TRUE(PointReaches(0, 0, 25.4));
    ASSERT_TRUE(Report(0, 0, 1, kButton1));
    EXPECT_TRUE(WaitUntil([&] { return Tool(TOOL_ASKED) != 1 || Tool(TOOL_IN_LOOP) == 0; }));
    Close(run, frame);
}

TEST_F(OrdalisArm, WithoutTheLibraryTheArmCommandChangesNothing)
{
    // Started outside the folder of the simulated drivers, the program finds no arm library.
    const char* drivers = getenv("ORDALIS_TEST_DRIVERS");
    const std::string kept = drivers ? drivers : "";
    setenv("ORDALIS_TEST_DRIVERS", "", 1);
    OrdalisProcess run(u"");
    setenv("ORDALIS_TEST_DRIVERS", kept.c_str(), 1);
    frame = run.WaitForFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(ArmChecked());
    SendMessageW(frame, WM_COMMAND, kCommandArm, 0);
    EXPECT_FALSE(ArmChecked());
    EXPECT_EQ(FindWindowA(kSimulatedArmClass, nullptr), nullptr);
    SendMessageW(frame, WM_COMMAND, kCommandArm, 0);
    EXPECT_FALSE(ArmChecked());
    Close(run, frame);
}

}  // namespace
