// The message pump's cost per message: 1,000 posted messages through wlApp::Run with a hot key,
// an accelerator table and a message filter registered, beside a bare GetMessageW loop.
#include <benchmark/benchmark.h>

#include "UI/WindowLib/wlApp.h"
#include "UI/WindowLib/wlWindow.h"

namespace {

// Each timed iteration posts and then drains this many WM_USER messages, and the items-processed
// counter multiplies by it.
const int kMessages = 1000;

// Counts the benchmark's WM_USER messages itself and hands every other message to
// wlWindow::DefProc.
class Sink : public wlWindow {
public:
    const WCHAR* GetClassName() override { return L"wlBenchSink"; }
    LRESULT DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_USER) {
            received++;
            return 0;
        }
        return wlWindow::DefProc(hwnd, msg, wParam, lParam);
    }
    long received = 0;
};

Sink& Target() {
    // One window for the whole process, created on the first call, so both benchmarks post to and
    // drain the same queue.
    static Sink sink;
    if (!sink.window) sink.CreateTopLevel(GetModuleHandleW(nullptr), L"sink");
    return sink;
}

void PostAll(HWND hwnd) {
    for (int i = 0; i < kMessages; i++) PostMessageW(hwnd, WM_USER, i, 0);
}

void BareLoop(benchmark::State& state) {
    Sink& sink = Target();
    for (auto _ : state) {
        // Posting is left out of the timed part, so only retrieval, translation and dispatch are
        // measured.
        state.PauseTiming();
        PostAll(sink.window);
        state.ResumeTiming();
        MSG msg;
        // GetMessageW answers 0 on WM_QUIT and -1 on error, and either ends the drain before
        // kMessages.
        for (int i = 0; i < kMessages && GetMessageW(&msg, nullptr, 0, 0) > 0; i++) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BareLoop);

void AppRun(benchmark::State& state) {
    Sink& sink = Target();
    wlApp app;
    app.AddHotKey(wlHotKey(sink.window, VK_F5, wlModCtrl));
    ACCEL keys[] = {{FVIRTKEY | FCONTROL, 'N', 40020}, {FVIRTKEY | FCONTROL, 'O', 40021}};
    HACCEL table = CreateAcceleratorTableW(keys, 2);
    app.AddAccelerators(wlAccTable(sink.window, table));
    // Its range, WM_APP to WM_APP + 10, does not include WM_USER, so the posted messages fall
    // outside it.
    wlMsgRange range = {0, WM_APP, WM_APP + 10};
    app.AddMessageFilter(&range, 1);
    for (auto _ : state) {
        state.PauseTiming();
        PostAll(sink.window);
        state.ResumeTiming();
        app.Run(0, nullptr, 0, 0, kMessages, 0);
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
    // The accelerators are cleared before the table they refer to is destroyed.
    app.ClearAccelerators();
    DestroyAcceleratorTable(table);
}
BENCHMARK(AppRun);

}  // namespace

BENCHMARK_MAIN();
