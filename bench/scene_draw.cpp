// A frame of 10,000 leaves, each drawing a display list of 100 triangles, drawn by
// kglWorld::DrawScene beside executing the same lists in a loop; kglWorld::Pick over the
// same scene beside a bare selection pass that names and executes each list; and the views'
// pre-highlight pick beside kglWorld::Pick. Each world benchmark reports its time as a
// multiple of its anchor's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "KGL_Lorix/kglGL.h"
#include "UI/App/selection/AppHitBuffer.h"
#include "bench/kglLorixBenchView.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/kglGroup.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglWorld.h"

namespace {

constexpr unsigned Side = 100;  // leaves along each side of the square
constexpr unsigned Leaves = Side * Side;
constexpr unsigned TrianglesPerLeaf = 100;
constexpr double Cell = 1.0;  // each leaf's square in the world

// Geometry whose drawing is its display list of 100 triangles inside its unit square, named as
// one entity.
class ListKernel final : public kglLeafKernel
{
public:
    explicit ListKernel(kglLX_DisplayList* list) : list(list) {}

    intptr_t Proc(uint32_t message, intptr_t a, intptr_t b) override
    {
        switch (message) {
            case LK_MSG_RELEASE: delete this; return 0;
            case LK_MSG_GET_CLASS: return LEAF_CLASS_GEOMETRY;
            case LK_MSG_GET_KIND: return 100;
            case LK_MSG_BOUNDING_BOX: {
                kglVector4 corners[2] = {{0, 0, 0, 1}, {Cell, Cell, 0, 1}};
                reinterpret_cast<kglBBox*>(a)->AddPointArray(corners, 2, reinterpret_cast<const kglMatrix44*>(b));
                return 1;
            }
            case LK_MSG_DRAW: {
                // Its one entity named as the kinds name theirs, so that its hits are whole.
                kglLorix& d = *kglGetLorix();
                const bool named = !(a & DRAW_NO_NAMES);
                if (named)
                    d.PushName(0);
                const intptr_t drawn = d.ExecuteDisplayList(list);
                if (named)
                    d.PopName();
                return drawn;
            }
            default: return DefaultProc(message, a, b);
        }
    }

private:
    kglLX_DisplayList* list;
};

// A parallel camera over the whole square, drawing in the wire mode.
class CameraKernel final : public kglLeafKernel
{
public:
    intptr_t Proc(uint32_t message, intptr_t a, intptr_t b) override
    {
        switch (message) {
            case LK_MSG_RELEASE: delete this; return 0;
            case LK_MSG_GET_CLASS: return LEAF_CLASS_CAMERA;
            case LK_MSG_GET_KIND: return 5;
            case LK_MSG_SETUP_CAMERA: {
                kglLorix& d = *kglGetLorix();
                d.MatrixMode(kglLX_Projection);
                if (!(a & CAMERA_SETUP_PICKING))
                    d.LoadIdentity();
                d.SetOrtho(0, float(Side * Cell), 0, float(Side * Cell), -10, 10);
                d.MatrixMode(kglLX_ModelView);
                d.LoadIdentity();
                return 1;
            }
            default: return DefaultProc(message, a, b);
        }
    }
};

kglLeaf* NewLeaf(kglLeafKernel* kernel)
{
    auto* leaf = new kglLeaf;
    leaf->kernel = kernel;
    leaf->leafClass = int32_t(kernel->Send(LK_MSG_GET_CLASS));
    leaf->kindId = int32_t(kernel->Send(LK_MSG_GET_KIND));
    return leaf;
}

struct Scene : kglLorixBenchView {
    Scene()
    {
        if (!ready)
            return;
        kglSetLorix(&lorix);
        world = std::make_unique<kglWorld>();
        camera = NewLeaf(new CameraKernel);
        world->GetRootGroup()->AddChild(camera);
        for (unsigned i = 0; i < Leaves; i++) {
            lists.push_back(MakeList());
            kglLeaf* leaf = NewLeaf(new ListKernel(lists.back()));
            leaf->matrix.Translate({(i % Side) * Cell, (i / Side) * Cell, 0, 1});
            world->GetRootGroup()->AddChild(leaf);
            matrices.push_back(leaf->matrix);
        }
    }
    ~Scene()
    {
        world.reset();
        for (kglLX_DisplayList* list : lists)
            lorix.DeleteDisplayList(list);
        kglSetLorix(nullptr);
    }

    // A fan of thin triangles round the middle of the unit square.
    kglLX_DisplayList* MakeList()
    {
        kglLX_DisplayList* list = lorix.CreateDisplayList(TrianglesPerLeaf * 3);
        lorix.BeginPrimitive(kglLX_Triangles, TrianglesPerLeaf * 3);
        for (unsigned t = 0; t < TrianglesPerLeaf; t++) {
            const float x = 0.05f + 0.009f * float(t);
            lorix.AddVertex3(0.5f, 0.5f, 0);
            lorix.AddVertex3(x, 0.1f, 0);
            lorix.AddVertex3(x + 0.008f, 0.9f, 0);
        }
        lorix.EndPrimitive();
        lorix.EndDisplayList();
        return list;
    }

    std::unique_ptr<kglWorld> world;
    kglLeaf* camera = nullptr;
    std::vector<kglLX_DisplayList*> lists;
    std::vector<kglMatrix44> matrices;
    double executeSeconds = 0;   // per iteration of the anchors
    double selectionSeconds = 0;
    double pickSeconds = 0;
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

// Runs the body per iteration, finishing the drawing each time; seconds per iteration.
template <class Body>
double Timed(benchmark::State& state, Body body)
{
    body();
    glFinish();
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        body();
        glFinish();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / double(state.iterations());
}

void Ratio(benchmark::State& state, double seconds, double anchor)
{
    if (anchor > 0)
        state.counters["ratio to anchor"] = seconds / anchor;
}

void ExecuteLists(benchmark::State& state)
{
    Scene& s = TheScene();
    if (!s.ready)
        return state.SkipWithError("no OpenGL");
    kglLorix& d = s.lorix;
    s.executeSeconds = Timed(state, [&] {
        d.MatrixMode(kglLX_Projection);
        d.LoadIdentity();
        d.SetOrtho(0, float(Side * Cell), 0, float(Side * Cell), -10, 10);
        d.MatrixMode(kglLX_ModelView);
        d.ClearBuffers(kglLX_ClearColor | kglLX_ClearDepth, {0, 0, 0, 1});
        for (unsigned i = 0; i < Leaves; i++) {
            d.PushMatrix();
            d.MultMatrix(s.matrices[i]);
            d.ExecuteDisplayList(s.lists[i]);
            d.PopMatrix();
        }
    });
}
BENCHMARK(ExecuteLists)->Unit(benchmark::kMillisecond)->UseRealTime();

void DrawScene(benchmark::State& state)
{
    Scene& s = TheScene();
    if (!s.ready)
        return state.SkipWithError("no OpenGL");
    const double seconds = Timed(state, [&] { s.world->DrawScene(s.camera, nullptr, nullptr, 0, 0, nullptr); });
    Ratio(state, seconds, s.executeSeconds);
}
BENCHMARK(DrawScene)->Unit(benchmark::kMillisecond)->UseRealTime();

// The pick region: a 5-pixel square in the middle of the view.
constexpr int PickX = kglLorixBenchView::Size / 2, PickY = kglLorixBenchView::Size / 2, PickSize = 5;

void BareSelection(benchmark::State& state)
{
    Scene& s = TheScene();
    if (!s.ready)
        return state.SkipWithError("no OpenGL");
    kglLorix& d = s.lorix;
    std::vector<uint32_t> buffer(4096);
    s.selectionSeconds = Timed(state, [&] {
        d.MatrixMode(kglLX_Projection);
        d.LoadIdentity();
        d.PickMatrix(PickX, PickY, PickSize, PickSize);
        d.SetOrtho(0, float(Side * Cell), 0, float(Side * Cell), -10, 10);
        d.MatrixMode(kglLX_ModelView);
        d.LoadIdentity();
        d.EnterSelectionMode(buffer.data(), unsigned(buffer.size()));
        d.InitNames();
        for (unsigned i = 0; i < Leaves; i++) {
            d.PushName(i);
            d.PushMatrix();
            d.MultMatrix(s.matrices[i]);
            d.ExecuteDisplayList(s.lists[i]);
            d.PopMatrix();
            d.PopName();
        }
        benchmark::DoNotOptimize(d.ExitSelectionMode());
    });
}
BENCHMARK(BareSelection)->Unit(benchmark::kMillisecond)->UseRealTime();

void Pick(benchmark::State& state)
{
    Scene& s = TheScene();
    if (!s.ready)
        return state.SkipWithError("no OpenGL");
    std::vector<uint32_t> buffer(4096);
    int32_t hits = 0;
    const double seconds = Timed(state, [&] {
        hits = s.world->Pick(s.camera, nullptr, PickX, PickY, PickSize, PickSize, buffer.data(),
                             uint32_t(buffer.size()), 0, nullptr, nullptr);
    });
    state.counters["hits"] = hits;
    Ratio(state, seconds, s.selectionSeconds);
    s.pickSeconds = seconds;
}
BENCHMARK(Pick)->Unit(benchmark::kMillisecond)->UseRealTime();

// The hover pick of the views with the same box: into the application's pick buffer of
// 4,194,304 words, allocated once, then the hits kept with their names, the best first.
void PreHighlight(benchmark::State& state)
{
    Scene& s = TheScene();
    if (!s.ready)
        return state.SkipWithError("no OpenGL");
    static std::vector<uint32_t> buffer(4194304);
    AppHitBuffer hits;
    const AppHitFilter filter;
    const double seconds = Timed(state, [&] {
        hits.Clear();
        const int32_t n = s.world->Pick(s.camera, nullptr, PickX, PickY, PickSize, PickSize, buffer.data(),
                                        uint32_t(buffer.size()), 0, nullptr, nullptr);
        if (n > 0) {
            hits.Keep(buffer.data(), uint32_t(buffer.size()), n, s.lorix, filter);
            hits.Order(false);
        }
    });
    state.counters["hits"] = hits.Count();
    Ratio(state, seconds, s.pickSeconds);
}
BENCHMARK(PreHighlight)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
