// The macro player's steps against a host that records what it is asked: which lines play,
// what each event posts after which delay, and how stopping ends a step.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "UI/App/shell/MacroPlayer.h"
#include "UI/App/shell/MacroRecorder.h"

namespace {

// Distinct fake window handles, so each expected message shows whether it went to the frame, the
// tool page or a view.
constexpr uintptr_t kFrame = 0xf0, kPage = 0xf1, kView = 0x100;

// Two views: 0 a parallel one of 400 x 300 and 1 a perspective one; tool 9000 has three
// parameters.
class Host : public MacroPlayerHost {
public:
    // The host records each request as text in calls, and the test loop records the player's
    // posted messages in posted.
    explicit Host(MacroPlayer& player) : player(player) {}

    // Stop fills release with the button-up message still owed for a held button, so the test can
    // check it.
    void StopPlayback() override
    {
        stops++;
        player.Stop(release);
    }
    bool ShowToolPage() override
    {
        calls.push_back("show page");
        return true;
    }
    void HideToolPage(bool shown) override { calls.push_back(shown ? "hide page" : "keep page"); }
    // Only views 0 and 1 exist. Both have centre 200,150 in a 400 x 300 client area and a scale of
    // 300.
    bool View(int index, uintptr_t& window, MacroViewFrame& frame) override
    {
        if (index < 0 || index > 1)
            return false;
        window = kView + uintptr_t(index);
        frame = {400, 300, 300};
        return true;
    }
    // When escapeDuringGlide is set, playback is stopped in the middle of a step, as an Escape key
    // press would do.
    void GlideTo(uintptr_t, int x, int y) override
    {
        calls.push_back("glide " + std::to_string(x) + " " + std::to_string(y));
        if (escapeDuringGlide)
            StopPlayback();
    }
    void SetPointer(uintptr_t, int x, int y) override { calls.push_back("pointer " + std::to_string(x) + " " + std::to_string(y)); }
    // Only tool 9000 has a button command (11004). Any other tool gives 0.
    unsigned ShowToolButton(int toolId) override { return toolId == 9000 ? 11004 : 0; }
    void ShowMessage(const std::u16string& text) override { calls.push_back("message " + std::string(text.begin(), text.end())); }
    void TypeChar(char16_t c) override { calls.push_back("char " + std::to_string(int(c))); }
    void ShowCommand(unsigned command) override { calls.push_back("command " + std::to_string(command)); }
    // Reports success only for tool 9000 and parameter indices 0 to 2. Each call is recorded
    // either way.
    bool ClickParameter(int toolId, int index, int item) override
    {
        calls.push_back("click " + std::to_string(index) + " " + std::to_string(item));
        return toolId == 9000 && index >= 0 && index < 3;
    }
    void SetParameter(int index, const MacroParamValue& value) override
    {
        calls.push_back("set " + std::to_string(index) + " " + std::to_string(value.number) + " " +
                        std::to_string(value.integer) + " " + std::string(value.text.begin(), value.text.end()));
    }
    // Kind 5 for view 0 and 6 for view 1. The camera test relies on line code 20 applying only to
    // kind 5 and code 21 only to kind 6.
    int CameraKind(int view) override { return view == 0 ? 5 : view == 1 ? 6 : 0; }
    void SetCamera(int view, const double values[10]) override
    {
        calls.push_back("camera " + std::to_string(view) + " " + std::to_string(values[9]));
    }
    void SetDisplayMode(int view, int mode) override
    {
        calls.push_back("display " + std::to_string(view) + " " + std::to_string(mode));
    }
    uintptr_t FrameWindow() override { return kFrame; }
    uintptr_t ToolPageWindow() override { return kPage; }

    MacroPlayer& player;
    std::vector<std::string> calls;
    std::vector<MacroMessage> posted;
    MacroMessage release;
    int stops = 0;
    bool escapeDuringGlide = false;
};

// Encodes each 16-bit unit as its low byte and then its high byte, the little-endian layout that
// the recorder writes and Load reads.
std::string Utf16(const std::u16string& text)
{
    std::string bytes;
    for (char16_t c : text)
        bytes += {char(c & 0xff), char(c >> 8)};
    return bytes;
}

// Plays the text to its end as the playback thread does; the number of steps that played.
int Play(MacroPlayer& player, Host& host, const std::u16string& text)
{
    EXPECT_TRUE(player.Load(Utf16(text)));
    int steps = 0;
    while (player.Step(host)) {
        ++steps;
        player.PostPending([&](const MacroMessage& m) { host.posted.push_back(m); });
    }
    return steps;
}

struct Posted {
    uintptr_t window;
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
};

void ExpectPosted(const Host& host, const std::vector<Posted>& expected)
{
    // A size mismatch ends the check here, so the loop below never indexes past either vector.
    ASSERT_EQ(host.posted.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(host.posted[i].window, expected[i].window);
        EXPECT_EQ(host.posted[i].message, expected[i].message);
        EXPECT_EQ(host.posted[i].wParam, expected[i].wParam);
        EXPECT_EQ(host.posted[i].lParam, expected[i].lParam);
    }
}

TEST(MacroPlayer, CommentThenHashPlaysNothing)
{
    MacroPlayer player;
    Host host(player);
    // The comment line is skipped and "#" ends the macro, so the command line after it never
    // plays. The host is asked to stop exactly once.
    EXPECT_EQ(Play(player, host, u";x\n#\n10 40022\n"), 0);
    EXPECT_TRUE(host.posted.empty());
    EXPECT_EQ(host.stops, 1);
    EXPECT_FALSE(player.Playing());
}

TEST(MacroPlayer, WithoutHashEndsAfterTheLastLine)
{
    MacroPlayer player;
    Host host(player);
    // Blank lines and comment lines do not count as steps; the three lines that play each post a
    // command to the frame. The bare "7" posts 40121.
    EXPECT_EQ(Play(player, host, u"10 40022\r\n\r\n; a comment\n10 40156\n7"), 3);
    ExpectPosted(host, {{kFrame, MACRO_WM_COMMAND, 40022, 0}, {kFrame, MACRO_WM_COMMAND, 40156, 0},
                        {kFrame, MACRO_WM_COMMAND, 40121, 0}});
    EXPECT_EQ(host.stops, 1);
}

TEST(MacroPlayer, EventsAndWhatTheyPost)
{
    MacroPlayer player;
    Host host(player);
    // Coordinates are scaled by 300 from the view centre: 0.5 gives x = 200+150 = 350 and -0.25
    // gives y = 150-75 = 75, so lParam is 75<<16|350. Tool 1234 has no button, so its line posts
    // nothing. Characters go to TypeChar and are not posted.
    Play(player, host, u"0 0 5 0.5 -0.25\n4 0 1 0 0\n1 0 0 0 0\n5 9000\n5 1234\n8\n23\n9 \\13\n9 \\\\\n9 a\n");
    ExpectPosted(host, {{kView, MACRO_WM_LBUTTONDOWN, 5, 75 << 16 | 350},
                        {kView, MACRO_WM_MOUSEMOVE, 1, 150 << 16 | 200},
                        {kView, MACRO_WM_LBUTTONUP, 0, 150 << 16 | 200},
                        {kFrame, MACRO_WM_COMMAND, 11004, 0},
                        {kPage, MACRO_WM_COMMAND, 0xFFFE, 0},
                        {kFrame, MACRO_WM_COMMAND, 40197, 0}});
    EXPECT_EQ(host.calls, (std::vector<std::string>{"glide 350 75", "pointer 350 75", "pointer 200 150",
                                                    "pointer 200 150", "char 13", "char 92", "char 97"}));
}

TEST(MacroPlayer, ParameterLinesShowThePageAroundThem)
{
    MacroPlayer player;
    Host host(player);
    // The page is shown once before the first parameter line and hidden before the command line,
    // as "hide page" because showing it returned true. Text parameters keep the rest of the line
    // with its spaces. A line for tool 8000 still clicks, but does not set a value once the click
    // fails.
    Play(player, host, u"11 9000 2 1.5\n12 9000 1 7\n13 9000 0 two words\n17 9000 1 3\n11 8000 2 1\n10 50003\n");
    EXPECT_EQ(host.calls, (std::vector<std::string>{"show page", "click 2 0", "set 2 1.500000 0 ", "click 1 0",
                                                    "set 1 0.000000 7 ", "click 0 0", "set 0 0.000000 0 two words",
                                                    "click 1 3", "click 2 0", "hide page", "command 50003"}));
}

TEST(MacroPlayer, CameraLinesOnlyForTheirKindOfView)
{
    MacroPlayer player;
    Host host(player);
    Play(player, host,
         u"20 0 0 0 1 0 0 0 0 1 0 5\n21 0 0 0 1 0 0 0 0 1 0 6\n21 1 0 0 1 0 0 0 0 1 0 7\n20 1 0 0 1 0 0 0 0 1 0 8\n"
         u"22 1 3\n22 7 3\n");
    // The last camera value is recorded for the two lines whose code matches the view's kind. The
    // other two are skipped, as is the display mode for view 7.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"camera 0 5.000000", "camera 1 7.000000", "display 1 3"}));
}

TEST(MacroPlayer, LinesThatMatchNothingAreSkipped)
{
    MacroPlayer player;
    Host host(player);
    // Each of the 14 lines counts as a step, but only the two valid commands post anything. A
    // leading space is tolerated, and command 70000 and malformed, out-of-range, NaN and
    // overflowing values post nothing.
    EXPECT_EQ(Play(player, host,
                   u"x\n 10 40022\n24 1\n-1\n99999999999 1\n0 9 0 0 0\n0 0 0 nan 0\n0 0 0 1e999 0\n"
                   u"20 0 1 2\n12 9000 1 x\n9 \\99999\n9\n10 70000\n10 40156"),
              14);
    ExpectPosted(host, {{kFrame, MACRO_WM_COMMAND, 40022, 0}, {kFrame, MACRO_WM_COMMAND, 40156, 0}});
}

TEST(MacroPlayer, EscapeDuringAGlideStopsAndReleasesThePress)
{
    MacroPlayer player;
    Host host(player);
    host.escapeDuringGlide = true;
    // The move posts at view 1's centre. The right press at 0.5,0 stops during its glide, so only
    // one step completes. Its release lands at x = 200+0.5*300 = 350, y = 150.
    EXPECT_EQ(Play(player, host, u"4 1 1 0 0\n2 1 2 0.5 0\n3 1 0 0 0\n"), 1);
    ExpectPosted(host, {{kView + 1, MACRO_WM_MOUSEMOVE, 1, 150 << 16 | 200}});
    EXPECT_EQ(host.release.window, kView + 1);
    EXPECT_EQ(host.release.message, uint32_t(MACRO_WM_RBUTTONUP));
    EXPECT_EQ(host.release.lParam, 150 << 16 | 350);
    // Stopping again finds nothing to free.
    MacroMessage again;
    EXPECT_FALSE(player.Stop(again));
    // The player does not ask the host to stop again.
    EXPECT_EQ(host.stops, 1);
}

TEST(MacroPlayer, NothingIsPostedAfterAStop)
{
    MacroPlayer player;
    Host host(player);
    ASSERT_TRUE(player.Load(Utf16(u"10 40022\n")));
    ASSERT_EQ(player.Step(host), 1);
    MacroMessage release;
    // The stop comes before PostPending, so the message queued by the step is dropped, and later
    // steps do nothing.
    EXPECT_TRUE(player.Stop(release));
    player.PostPending([&](const MacroMessage& m) { host.posted.push_back(m); });
    EXPECT_TRUE(host.posted.empty());
    EXPECT_EQ(player.Step(host), 0);
}

TEST(MacroPlayer, PlaysWhatTheRecorderWrote)
{
    const std::string path = testing::TempDir() + "round.qmMac";
    ASSERT_TRUE(MacroRecorder::Start(path.c_str()));
    MacroRecorder::WriteCode(10, 40022);
    MacroRecorder::WriteChar(u'\r');
    // A left press with flag 1 at 350,75 in the same 400/300/300 frame, which the player turns
    // back into a glide to the same point.
    MacroRecorder::WriteMouse(0, 0, 1, {400, 300, 300}, 350, 75);
    MacroRecorder::Stop();
    std::ifstream file(path, std::ios::binary);
    MacroPlayer player;
    Host host(player);
    ASSERT_TRUE(player.Load({std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()}));
    while (player.Step(host))
        player.PostPending([&](const MacroMessage& m) { host.posted.push_back(m); });
    ExpectPosted(host, {{kFrame, MACRO_WM_COMMAND, 40022, 0}, {kView, MACRO_WM_LBUTTONDOWN, 1, 75 << 16 | 350}});
    EXPECT_EQ(host.calls, (std::vector<std::string>{"command 40022", "char 13", "glide 350 75", "pointer 350 75"}));
}

TEST(MacroPlayer, TooLargeAFileIsRefused)
{
    MacroPlayer player;
    // A file larger than kMaxBytes is refused before anything is queued.
    EXPECT_FALSE(player.Load(std::string(MacroPlayer::kMaxBytes + 2, 'a')));
    EXPECT_FALSE(player.Playing());
}

}  // namespace
