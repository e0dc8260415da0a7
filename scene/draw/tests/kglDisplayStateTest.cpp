// The frame's time budget, the glow settings and the drawing hooks.
#include "scene/draw/kglDisplayState.h"

#include "core/kglFolders.h"
#include "core/kglSettings.h"
#include "core/tests/kglTestFolder.h"
#include "scene/draw/kglDrawHooks.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// The tick count that the tests move by hand. FakeTicks hands it to the display state while a
// FakeClock is alive.
uint32_t now;
uint32_t FakeTicks() { return now; }

// Sets the fake time before any frame starts, so StartFrame reads it as frameStart. At scope end
// it clears the tick procedure again.
class FakeClock
{
public:
    explicit FakeClock(uint32_t start) { now = start; kglSetTickCountProc(FakeTicks); }
    ~FakeClock() { kglSetTickCountProc(nullptr); }
};

// With rate 10 the budget is 100 ticks. Less the reserve of 20, that gives 5000 + 80 = 5080. The
// deadline tick itself is not yet past.
TEST(kglDisplayStateTest, TheDeadlineIsTheRatesBudgetLessTheReserve)
{
    FakeClock clock(5000);
    kglDisplayState state;
    state.reserve = 20;
    state.StartFrame(1, 10);
    EXPECT_EQ(state.frameStart, 5000u);
    EXPECT_EQ(state.frameDeadline, 5080u);
    now = 5080;
    EXPECT_FALSE(state.PastDeadline());
    now = 5081;
    EXPECT_TRUE(state.PastDeadline());
}

TEST(kglDisplayStateTest, WithoutAdaptiveRedrawOrRateThereIsNoDeadline)
{
    FakeClock clock(100);
    // One case has adaptive redraw off with rate 10, the other has it on with rate 0.
    for (auto [adaptive, rate] : {std::pair{0, 10}, std::pair{1, 0}}) {
        kglDisplayState state;
        state.StartFrame(adaptive, rate);
        EXPECT_EQ(state.frameDeadline, UINT32_MAX);
        now = UINT32_MAX;
        EXPECT_FALSE(state.PastDeadline());
        // Puts the clock back so that the second case also starts its frame at 100.
        now = 100;
    }
}

TEST(kglDisplayStateTest, TheBudgetSurvivesTheClockWrapping)
{
    // The frame starts eleven ticks before the counter wraps, so the deadline lies past zero.
    // PastDeadline must then go by elapsed ticks, not raw values.
    FakeClock clock(UINT32_MAX - 10);
    kglDisplayState state;
    state.StartFrame(1, 10);
    now = 50;  // 61 ms later
    EXPECT_FALSE(state.PastDeadline());
    now = 90;  // 101 ms later
    EXPECT_TRUE(state.PastDeadline());
}

TEST(kglDisplayStateTest, AReserveBeyondTheBudgetEndsTheFrameAtOnce)
{
    FakeClock clock(1000);
    kglDisplayState state;
    // A reserve of 500 is larger than the 100-tick budget, so a single tick already passes the
    // deadline.
    state.reserve = 500;
    state.StartFrame(1, 10);
    now = 1001;
    EXPECT_TRUE(state.PastDeadline());
}

// Points local data at a fresh folder, so every test reads only the settings it writes. The
// settings file's folder is created first so that the writes in Set can succeed.
class GlowSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        kglEnvironment env;
        env.localData.Set(kglWide(folder.Path()));
        kglSetEnvironment(env);
        std::filesystem::create_directories(
            std::filesystem::path(kglUtf16ToUtf8(kglGetFolder(KGL_FOLDER_SETTINGS))).parent_path());
    }
    void TearDown() override { kglSetEnvironment(kglEnvironment()); }

    void Set(const char16_t* key, const char16_t* value)
    {
        ASSERT_EQ(kglWritePrivateProfileString(u"UIColors", key, value, kglGetFolder(KGL_FOLDER_SETTINGS)), 1);
    }

    kglTestFolder folder;
};

TEST_F(GlowSettingsTest, DefaultsWithoutSettings)
{
    kglGlowSettings glow;
    // Clearing glowAlpha first shows that Read itself stores the 0.7 default.
    glow.glowAlpha = 0;
    glow.Read();
    EXPECT_FALSE(glow.hasSelectedWireColor);
    EXPECT_FLOAT_EQ(glow.glowAlpha, 0.7f);
    EXPECT_FLOAT_EQ(glow.glowWidth, 3.0f);
    EXPECT_FLOAT_EQ(glow.glowWidthThin, 2.0f);
    EXPECT_FLOAT_EQ(glow.wideLinesWidth, 2.0f);
    EXPECT_FLOAT_EQ(glow.pointSize, 3.0f);
    EXPECT_FLOAT_EQ(glow.glowPointGrowth, 4.0f);
}

TEST_F(GlowSettingsTest, SettingsAreReadAndAColourNeedsThreeNumbers)
{
    // Each channel is divided by 255, so 51 becomes 0.2.
    Set(u"ColorWfSel", u"255 0 51");
    Set(u"GlowAlpha", u"0.5");
    Set(u"GlowWidth", u"4");
    // An unreadable number leaves the default of 2 in place.
    Set(u"GlowWidthThin", u"bad");
    Set(u"WideLinesWidth", u"2.5");
    kglGlowSettings glow;
    glow.Read();
    EXPECT_TRUE(glow.hasSelectedWireColor);
    EXPECT_EQ(glow.selectedWireColor, kglVector4(1, 0, 0.2, 1));
    EXPECT_FLOAT_EQ(glow.glowAlpha, 0.5f);
    EXPECT_FLOAT_EQ(glow.glowWidth, 4.0f);
    EXPECT_FLOAT_EQ(glow.glowWidthThin, 2.0f);
    EXPECT_FLOAT_EQ(glow.wideLinesWidth, 2.5f);

    // With two numbers, a second Read clears the flag that the first one set.
    Set(u"ColorWfSel", u"255 0");
    glow.Read();
    EXPECT_FALSE(glow.hasSelectedWireColor);
}

TEST(kglDrawHooksTest, KeysAreUpUntilTheInterfaceReportsThem)
{
    // With no key-state procedure installed, every key reads as up.
    EXPECT_EQ(kglIsKeyDown(kglVK_OEM_3), 0);
    kglSetKeyStateProc([](int key) { return key == kglVK_OEM_3 ? 1 : 0; });
    EXPECT_EQ(kglIsKeyDown(kglVK_OEM_3), 1);
    EXPECT_EQ(kglIsKeyDown('A'), 0);
    kglSetKeyStateProc(nullptr);
    EXPECT_EQ(kglIsKeyDown(kglVK_OEM_3), 0);
}

}  // namespace
