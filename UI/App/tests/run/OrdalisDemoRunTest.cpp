// The demo rotation in the real program: the command turns the perspective view's camera with
// the frame disabled and stops it again, a rate of 0 redraws without turning, closing is
// ignored meanwhile, and with performance logging the benchmark stops by itself.
#include "UI/testing/wine_gtest.h"

#include <windows.h>

#include <cstdint>
#include <string>

#include "UI/App/tests/run/OrdalisProcess.h"
#include "core/kglFolders.h"
#include "core/kglSettings.h"

namespace {

constexpr UINT kViewPixel = WM_APP + 25, kDemoFrames = WM_APP + 41;
constexpr UINT kDemo = 40182;
constexpr int kPerspectiveView = 3;

// A point off the vertical through the camera's target: it moves on screen as the camera turns.
constexpr LPARAM kOffAxisPoint = LPARAM(uint8_t(3) | uint8_t(1) << 8);

// The rate of the settings for one test.
class DemoRate {
public:
    explicit DemoRate(const char16_t* degreesPerSecond)
    {
        kglWritePrivateProfileString(u"Demo", u"DegsPerSec", degreesPerSecond, settings);
    }
    ~DemoRate() { kglWritePrivateProfileString(u"Demo", u"DegsPerSec", nullptr, settings); }

private:
    const char16_t* settings = kglGetFolder(KGL_FOLDER_SETTINGS);
};

LRESULT Pixel(HWND frame) { return SendMessageW(frame, kViewPixel, kPerspectiveView, kOffAxisPoint); }
LRESULT Frames(HWND frame) { return SendMessageW(frame, kDemoFrames, 0, 0); }

// Whether the condition came true within the time: 300 frames drawn in software under Wine on a
// loaded machine take a while.
template <class Done>
bool WaitLong(DWORD ms, Done done)
{
    for (DWORD waited = 0; waited < ms && !done(); waited += 50)
        Sleep(50);
    return done();
}

}  // namespace

TEST(OrdalisDemo, TheCommandTurnsTheViewUntilGivenAgainAndClosingWaits)
{
    OrdalisProcess run(u"");
    HWND frame = run.WaitForFrame();
    ASSERT_NE(frame, nullptr);
    const LRESULT before = Pixel(frame);
    ASSERT_NE(before, -1);

    SendMessageW(frame, WM_COMMAND, kDemo, 0);
    EXPECT_FALSE(IsWindowEnabled(frame));
    EXPECT_TRUE(WaitUntil([&] { return Pixel(frame) != before; }));
    // Closing is ignored while the view turns; the stop posted behind it is taken.
    PostMessageW(frame, WM_CLOSE, 0, 0);
    PostMessageW(frame, WM_COMMAND, kDemo, 0);
    ASSERT_TRUE(WaitUntil([&] { return IsWindowEnabled(frame); }));
    EXPECT_TRUE(IsWindow(frame));
    // The count of frames stops growing.
    EXPECT_TRUE(WaitUntil([&] {
        const LRESULT frames = Frames(frame);
        Sleep(100);
        return frames > 0 && Frames(frame) == frames;
    }));
    Close(run, frame);
}

TEST(OrdalisDemo, ARateOfZeroRedrawsWithoutTurning)
{
    OrdalisProcess run(u"");
    HWND frame = run.WaitForFrame();
    ASSERT_NE(frame, nullptr);
    DemoRate still(u"0");  // read as the rotation starts
    const LRESULT before = Pixel(frame);
    SendMessageW(frame, WM_COMMAND, kDemo, 0);
    EXPECT_TRUE(WaitUntil([&] { return Frames(frame) >= 10; }));
    EXPECT_EQ(Pixel(frame), before);
    SendMessageW(frame, WM_COMMAND, kDemo, 0);
    EXPECT_TRUE(IsWindowEnabled(frame));
    Close(run, frame);
}

TEST(OrdalisDemo, TheBenchmarkDraws300FramesLogsTheRateAndEnablesTheFrame)
{
    const std::u16string log = TempPath(u"ordalis-demo-perf.log");
    DeleteFileW(W(log));
    OrdalisProcess run(u"-perflog \"" + log + u"\"");
    HWND frame = run.WaitForFrame();
    ASSERT_NE(frame, nullptr);
    SendMessageW(frame, WM_COMMAND, kDemo, 0);
    EXPECT_FALSE(IsWindowEnabled(frame));
    ASSERT_TRUE(WaitLong(300000, [&] { return IsWindowEnabled(frame); }));
    EXPECT_EQ(Frames(frame), 300);

    const std::string text = FileStart(log, 1 << 20);
    size_t at = 0;
    for (const char* line : {"start FPS calculation\r\n", "start counting\r\n", "Total time for 250 frames is ", "FPS: "}) {
        const size_t found = text.find(line, at);
        EXPECT_NE(found, std::string::npos) << line << " in\n" << text;
        at = found == std::string::npos ? at : found;
    }
    Close(run, frame);
}
