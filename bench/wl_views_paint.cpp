// A 1280 x 1024 view of 2,000 NURBS leaves (1,000 curves, 1,000 bicubic surfaces) painted by its
// window (WM_PAINT through the view's whole paint pipeline: scene, triad, buffer save, toolbar,
// swap and the copy to the window), beside executing the display lists that paint drew, under
// the same matrices, into the same view with the same swap. Frames per second of each and the
// ratio of the paint's time to the lists' are the counters.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "KGL_Lorix/kglGL.h"
#include "KGL_Lorix/kglLorix.h"
#include "UI/Views/WndView3D.h"
#include "leaves/kglBuiltInLeaves.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "nurbs/kglNurbsData.h"
#include "nurbs/kglNurbsFactories.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/kglCameraData.h"
#include "scene/kglGroup.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglWorld.h"

namespace {

constexpr int kWidth = 1280, kHeight = 1024, kSide = 32;  // 32 x 32 cells, 1,000 of each kind

// The display object as the world draws through it, noting each list executed and its matrix.
class ListCollector final : public kglLorix {
public:
    int ExecuteDisplayList(const kglLX_DisplayList* list) override
    {
        kglLX_ViewXform xform;
        GetViewXform(xform);
        lists.push_back({list, xform.modelView});
        return kglLorix::ExecuteDisplayList(list);
    }
    struct Entry {
        const kglLX_DisplayList* list;
        kglMatrix44 modelView;
    };
    std::vector<Entry> lists;
};

class Host : public wlWindow {
public:
    const WCHAR* GetClassName() override { return L"viewsBenchHost"; }
    DWORD GetStyle() override { return WS_POPUP | WS_VISIBLE; }
};

kglLeaf* CurveLeaf(double x, double y)
{
    kglLeaf* leaf = kglNewLeafByKind(0);
    auto* desc = reinterpret_cast<kglLKLD_NurbsCurveDesc*>(leaf->SendKernel(LK_MSG_NEW_DESC, nullptr));
    for (int i = 0; i < 6; ++i)
        desc->mshPoints.Append({x + 0.15 * i, y + 0.3 * (i % 2), 0.1 * i, 1});
    for (double k : {0.0, 0.0, 0.0, 0.0, 1.0, 2.0, 3.0, 3.0, 3.0, 3.0})
        desc->mshKnots.Append(k);
    desc->nOrder = 4;
    return leaf;
}

kglLeaf* SurfaceLeaf(double x, double y)
{
    kglLeaf* leaf = kglNewLeafByKind(1);
    auto* desc = reinterpret_cast<kglLKLD_NurbsSurfDesc*>(leaf->SendKernel(LK_MSG_NEW_DESC, nullptr));
    for (int v = 0; v < 4; ++v)
        for (int u = 0; u < 4; ++u)
            desc->mshPoints.Append({x + 0.25 * u, y + 0.25 * v, 0.2 * ((u + v) % 2), 1});
    for (double k : {0.0, 0.0, 0.0, 0.0, 1.0, 1.0, 1.0, 1.0}) {
        desc->mshKnotsU.Append(k);
        desc->mshKnotsV.Append(k);
    }
    desc->nOrderU = desc->nOrderV = 4;
    desc->nPointsU = desc->nPointsV = 4;
    return leaf;
}

struct Bench {
    Bench()
    {
        benchmark::DoNotOptimize(kglBuiltInLeavesNamed + kglNurbsFactoriesNamed + kglNurbsDataServicesFilled);
        kglInitLeafKernels(kglBuiltInLeafKernels());
        ready = lorix.Open(kglLX_EngineOpenGL);
        if (!ready)
            return;
        kglSetLorix(&lorix);
        camera = kglNewLeafByKind(5);
        world.GetRootGroup()->AddChild(camera);
        auto& data = *reinterpret_cast<kglCameraData*>(camera->SendKernel(LK_MSG_GET_DATA));
        data.eye = {kSide / 2.0, kSide / 2.0, 50};
        data.target = {kSide / 2.0, kSide / 2.0, 0};
        data.up = {0, 1, 0};
        data.zoom = kSide;
        camera->SendKernel(LK_MSG_INVALIDATE);
        for (int i = 0; i < kSide * kSide && i < 2000; ++i) {
            const double x = i % kSide, y = i / kSide;
            world.GetRootGroup()->AddChild(i % 2 ? SurfaceLeaf(x, y) : CurveLeaf(x, y));
        }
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
