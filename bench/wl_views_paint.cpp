// A 1280 x 1024 view of 2,000 NURBS leaves (1,000 curves, 1,000 bicubic surfaces) painted by its
// window (WM_PAINT through the view's whole paint pipeline: scene, triad, buffer save, toolbar,
// swap and the copy to the window), beside executing the display lists that paint drew, under
// the same matrices, into the same view with the same swap (the "lists" counter: lists and
// blocks replayed). Frames per second of each and the
// ratio of the paint's time to the lists' are the counters.
#include "UI/WindowLib/wlWin32.h"  // before Google Benchmark, which includes windows.h under winelib

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "KGL_Lorix/kglGL.h"
#include "KGL_Lorix/kglLorix.h"
#include "UI/Views/WndView3D.h"
#include "bench/views/ViewsBenchScene.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/kglLeaf.h"
#include "scene/kglWorld.h"

namespace {

constexpr int kWidth = 1280, kHeight = 1024, kSide = 45;  // 2,000 of the 45 x 45 cells

// The display object as the world draws through it, noting each list and block executed and
// its matrix.
class ListCollector final : public kglLorix {
public:
    int ExecuteDisplayList(const kglLX_DisplayList* list) override
    {
        Note(list, nullptr);
        return kglLorix::ExecuteDisplayList(list);
    }
    int ExecuteDisplayBlock(const kglLX_DisplayBlock* block) override
    {
        Note(nullptr, block);
        return kglLorix::ExecuteDisplayBlock(block);
    }
    struct Entry {
        const kglLX_DisplayList* list;
        const kglLX_DisplayBlock* block;
        kglMatrix44 modelView;
    };
    std::vector<Entry> lists;

private:
    void Note(const kglLX_DisplayList* list, const kglLX_DisplayBlock* block)
    {
        kglLX_ViewXform xform;
        GetViewXform(xform);
        lists.push_back({list, block, xform.modelView});
    }
};

class Host : public wlWindow {
public:
    const WCHAR* GetClassName() override { return L"viewsBenchHost"; }
    DWORD GetStyle() override { return WS_POPUP | WS_VISIBLE; }
};

struct Bench {
    Bench()
    {
        ready = lorix.Open(kglLX_EngineOpenGL);
        if (!ready)
            return;
        kglSetLorix(&lorix);
        camera = ViewsBenchScene(world, kSide);
        host.CreateTopLevel(GetModuleHandleW(nullptr), L"bench");
        view = std::make_unique<WndView3D>(lorix, world);
        view->CreateIn(host.window);
        RECT r = {0, 0, kWidth, kHeight};
        AdjustWindowRectEx(&r, view->GetStyle(), FALSE, view->GetExStyle());
        SetWindowPos(host.window, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOZORDER);
        SetWindowPos(view->window, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_SHOWWINDOW);
        view->camera = camera;
        Paint();  // tessellates and builds every leaf's lists
        // One more paint through the collector names the lists a frame executes.
        kglSetLorix(&collector);
        lorix.SetCurrentView(view.get());
        lorix.BeginScene();
        world.DrawScene(camera, nullptr, nullptr, 1, uintptr_t(view->hdc), &xform);
        lorix.EndScene();
        kglSetLorix(&lorix);
    }
    ~Bench()
    {
        view.reset();
        kglSetLorix(nullptr);
        lorix.Close();
    }
    void Paint()
    {
        InvalidateRect(view->window, nullptr, FALSE);
        UpdateWindow(view->window);
    }
    void ExecuteLists()
    {
        lorix.SetCurrentView(view.get());
        lorix.BeginScene();
        lorix.ClearBuffers(kglLX_ClearColor | kglLX_ClearDepth, {0.5, 0.5, 0.5, 1});
        lorix.MatrixMode(kglLX_Projection);
        lorix.LoadMatrix(xform.projection);
        lorix.MatrixMode(kglLX_ModelView);
        for (const ListCollector::Entry& e : collector.lists) {
            lorix.LoadMatrix(e.modelView);
            if (e.block)
                lorix.ExecuteDisplayBlock(e.block);
            else
                lorix.ExecuteDisplayList(e.list);
        }
        lorix.EndScene();
        lorix.SwapBuffers();
    }

    kglLorix lorix;
    ListCollector collector;
    kglWorld world;
    kglLeaf* camera = nullptr;
    Host host;
    std::unique_ptr<WndView3D> view;
    kglLX_ViewXform xform;
    bool ready = false;
    double listSeconds = 0;
};

Bench& Get()
{
    static Bench bench;
    return bench;
}

template <class Body>
double Timed(benchmark::State& state, Body body)
{
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        body();
        glFinish();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / double(state.iterations());
}

void BM_ExecuteTheSameLists(benchmark::State& state)
{
    Bench& b = Get();
    if (!b.ready)
        return state.SkipWithError("no OpenGL");
    b.listSeconds = Timed(state, [&] { b.ExecuteLists(); });
    state.counters["lists"] = double(b.collector.lists.size());
    state.counters["frames/s"] = 1 / b.listSeconds;
}
BENCHMARK(BM_ExecuteTheSameLists)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ViewPaint(benchmark::State& state)
{
    Bench& b = Get();
    if (!b.ready)
        return state.SkipWithError("no OpenGL");
    const double seconds = Timed(state, [&] { b.Paint(); });
    state.counters["frames/s"] = 1 / seconds;
    if (b.listSeconds > 0)
        state.counters["ratio to lists"] = seconds / b.listSeconds;
}
BENCHMARK(BM_ViewPaint)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
