// The demo rotation: the camera's turn about the vertical through its target, the angle of each
// frame, and the benchmark's frames and log.
#include "UI/App/shell/kglDemoRotation.h"

#include <gtest/gtest.h>

#include "UI/App/shell/testing/AppFolders.h"
#include "core/kglDebug.h"
#include "core/kglString.h"

namespace {

void ExpectNear(const kglVector4& v, double x, double y, double z)
{
    EXPECT_NEAR(v.x, x, 1e-3);
    EXPECT_NEAR(v.y, y, 1e-3);
    EXPECT_NEAR(v.z, z, 1e-3);
}

}  // namespace

TEST(DemoRotation, FortyDegreesASecondForHalfASecondTurnsTheEyeAboutTheTarget)
{
    kglDemoRotation run(40, false, 1000);
    kglVector4 eye{10, 0, 5, 1}, up{0, 0, 1, 1};
    const kglVector4 target{0, 0, 5, 1};
    kglDemoTurnCamera(eye, up, target, run.FrameAngle(1500));
    ExpectNear(eye, 9.3969, 3.4202, 5);
    ExpectNear(up, 0, 0, 1);
    EXPECT_EQ(eye.w, 1);

    // The up vector turns without moving; a target off the axis is the centre.
    kglVector4 tilted{1, 0, 0, 1};
    kglVector4 off{4, 1, 2, 1};
    kglDemoTurnCamera(off, tilted, {3, 1, 0, 1}, 90);
    ExpectNear(off, 3, 2, 2);
    ExpectNear(tilted, 0, 1, 0);
}

TEST(DemoRotation, EachFrameTurnsByTheTimeSinceThePreviousOne)
{
    kglDemoRotation run(40, false, 0);
    EXPECT_DOUBLE_EQ(run.FrameAngle(250), 10);
    EXPECT_DOUBLE_EQ(run.FrameAngle(250), 0);
    EXPECT_DOUBLE_EQ(run.FrameAngle(1250), 40);
    // A rate of 0 draws frame after frame without turning.
    kglDemoRotation still(0, false, 0);
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(still.FrameAngle(i * 100.0), 0);
        still.FrameDrawn();
        EXPECT_TRUE(still.MoreFrames());
    }
}

TEST(DemoRotation, TheBenchmarkTurnsOnceIn300FramesAndLogsTheRateOfTheLast250)
{
    AppFolders folders;
    const std::string log = AppFolders::Folder(KGL_FOLDER_LOGS) + "perf.log";
    AppFolders::Put(log, "");
    kglSetPerfLogFile(kglUtf8ToUtf16(log).c_str());
    kglDemoRotation run(40, true, 0);
    double turned = 0;
    for (double now = 0; run.MoreFrames(); now += 10) {
        turned += run.FrameAngle(now);
        run.FrameDrawn();
    }
    run.LogResult(3000);
    kglSetPerfLogFile(u"");
    EXPECT_EQ(run.Frames(), 300);
    EXPECT_NEAR(turned, 360, 1e-9);
    EXPECT_EQ(AppFolders::Read(log),
              "start FPS calculation\r\nstart counting\r\nTotal time for 250 frames is 2500.000000\r\nFPS: 100.000000\r\n");
}
