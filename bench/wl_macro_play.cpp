// Macro playback's cost per command: 1,000 recorded frame commands ("10 <id>" lines) replayed by
// the player and posted to a window, beside the same 1,000 WM_COMMAND messages posted directly.
// Both pump the messages to the window.
#include <benchmark/benchmark.h>

#include <string>

#include "UI/App/shell/MacroPlayer.h"
#include "UI/WindowLib/wlWindow.h"

namespace {

const int kCommands = 1000;
// This has to match the id in the recorded "10 40022" line, so both benchmarks post the same
// command.
const UINT kCommand = 40022;

// The sink counts each WM_COMMAND instead of passing it on, and Pump waits on that count.
class Sink : public wlWindow {
public:
    const WCHAR* GetClassName() override { return L"wlBenchMacroSink"; }
    LRESULT DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (msg == WM_COMMAND) {
            received++;
            return 0;
        }
        return wlWindow::DefProc(hwnd, msg, wParam, lParam);
    }
    long received = 0;
};

// A single static sink, made on the first call, serves both benchmarks, so its count keeps growing
// across them.
Sink& Target()
{
    static Sink sink;
    if (!sink.window)
        sink.CreateTopLevel(GetModuleHandleW(nullptr), L"sink");
    return sink;
}

// A user interface with nothing to show: every command goes to the sink.
class SinkHost : public MacroPlayerHost {
public:
    explicit SinkHost(HWND frame) : frame(frame) {}
    void StopPlayback() override {}
    bool ShowToolPage() override { return false; }
    void HideToolPage(bool) override {}
    bool View(int, uintptr_t&, MacroViewFrame&) override { return false; }
    void GlideTo(uintptr_t, int, int) override {}
    void SetPointer(uintptr_t, int, int) override {}
    unsigned ShowToolButton(int) override { return 0; }
    void ShowMessage(const std::u16string&) override {}
    void TypeChar(char16_t) override {}
    void ShowCommand(unsigned) override {}
    bool ClickParameter(int, int, int) override { return false; }
    void SetParameter(int, const MacroParamValue&) override {}
    int CameraKind(int) override { return 0; }
    void SetCamera(int, const double*) override {}
    void SetDisplayMode(int, int) override {}
    uintptr_t FrameWindow() override { return uintptr_t(frame); }
    uintptr_t ToolPageWindow() override { return 0; }

private:
    HWND frame;
};

void Pump(Sink& sink, long until)
{
    MSG msg;
    // Stops once the count is reached, or when GetMessageW returns 0 on WM_QUIT or -1 on failure;
    // messages for any window of the thread get dispatched.
    while (sink.received < until && GetMessageW(&msg, nullptr, 0, 0) > 0)
        DispatchMessageW(&msg);
}

void PostDirectly(benchmark::State& state)
{
    Sink& sink = Target();
    for (auto _ : state) {
        // The target is set relative to the current count because the sink is shared and never
        // reset.
        const long until = sink.received + kCommands;
        for (int i = 0; i < kCommands; i++)
            PostMessageW(sink.window, WM_COMMAND, kCommand, 0);
        Pump(sink, until);
    }
    state.SetItemsProcessed(state.iterations() * kCommands);
}
BENCHMARK(PostDirectly);

void PlayRecorded(benchmark::State& state)
{
    Sink& sink = Target();
    SinkHost host(sink.window);
    std::string bytes;
    // Each character is followed by a zero byte, which gives the line as little-endian UTF-16
    // bytes, the form the player is loaded with.
    for (char c : std::string("10 40022\r\n"))
        bytes += {c, '\0'};
    std::string macro;
    for (int i = 0; i < kCommands; i++)
        macro += bytes;
    MacroPlayer player;
    const auto post = [](const MacroMessage& m) {
        PostMessageW(HWND(m.window), m.message, WPARAM(m.wParam), LPARAM(m.lParam));
    };
    for (auto _ : state) {
        const long until = sink.received + kCommands;
        // Reloading each iteration starts playback from the first command. Step runs until it
        // returns false, and after each step PostPending hands any queued message to post.
        player.Load(macro);
        while (player.Step(host))
            player.PostPending(post);
        Pump(sink, until);
    }
    // Counting commands as items puts both benchmarks' rates per command, so they can be compared
    // directly.
    state.SetItemsProcessed(state.iterations() * kCommands);
}
BENCHMARK(PlayRecorded);

}  // namespace

// The library supplies main, which runs both registered benchmarks.
BENCHMARK_MAIN();
