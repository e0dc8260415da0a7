// Triangles per second drawn from a display list of a million triangles, beside glDrawArrays
// of the same interleaved vertices from a vertex buffer object in the same context. The list
// benchmark reports its rate as a fraction of the vertex buffer's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <vector>

#include "KGL_Lorix/kglGL.h"
#include "KGL_Lorix/kglLorix.h"
#include "bench/kglLorixBenchView.h"
#include "KGL_Lorix/kglLorixDisplayList.h"

namespace {

// Records a million triangles once into a display list on a shared offscreen view and times
// drawing them two ways on the same context. The vertex buffer benchmark uploads the list's own
// recorded vertices and stores its rate in the scene, and the display list benchmark then divides
// its own rate by that. Each timed draw ends in glFinish and follows one untimed draw.
constexpr unsigned Size = kglLorixBenchView::Size;
constexpr unsigned Triangles = 1000000;

// One view drawing a million small lit triangles spread over it, recorded once.
struct Scene : kglLorixBenchView {
    Scene()
    {
        if (!ready)
            return;

        std::vector<float> positions, normals;
        positions.reserve(size_t(Triangles) * 9);
        // Triangle t sits in column t % 1000 and row t / 1000 of a grid with a step of 0.256
        // pixels, so t = 1234 starts at x = 59.904, y = 0.256. Legs of 0.6 make neighbouring
        // triangles overlap.
        for (unsigned t = 0; t < Triangles; ++t) {
            float x = float(t % 1000) * Size / 1000.0f, y = float(t / 1000) * Size / 1000.0f;
            const float corners[9] = {x, y, 0, x + 0.6f, y, 0, x, y + 0.6f, 0};
            positions.insert(positions.end(), corners, corners + 9);
        }
        normals.assign(positions.size(), 0.0f);
        // Every third float is the z of a normal, so setting it to 1 points all normals along +z.
        for (size_t i = 2; i < normals.size(); i += 3)
            normals[i] = 1;
        // The list records the DrawVA made between CreateDisplayList and EndDisplayList.
        list = lorix.CreateDisplayList(0);
        lorix.DrawVA(kglLX_Triangles, positions.data(), normals.data(), nullptr, Triangles * 3);
        lorix.EndDisplayList();
    }
    ~Scene()
    {
        lorix.DeleteDisplayList(list);
    }

    kglLX_DisplayList* list = nullptr;
    double vertexBufferRate = 0;
};

// Built on first use and shared by both benchmarks, so the list is recorded once per process.
Scene& TheScene()
{
    static Scene scene;
    return scene;
}

void Rate(benchmark::State& state)
{
    // kIsRate divides by the benchmark's time, which UseRealTime makes wall time.
    state.counters["triangles/s"] =
        benchmark::Counter(double(state.iterations()) * Triangles, benchmark::Counter::kIsRate);
}

void VertexBufferDrawArrays(benchmark::State& state)
{
    Scene& scene = TheScene();
    if (!scene.ready) {
        state.SkipWithError("no OpenGL");
        return;
    }
    const kglLX_DisplayList& list = *scene.list;
    GLuint buffer;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // The buffer is filled from the list's recorded vertices, read below as eight floats each:
    // position at offset 0, normal at offset 3 and texture coordinate at offset 6.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(list.vertices.GetCount() * sizeof(float)), list.vertices.GetItems(),
                 GL_STATIC_DRAW);
    constexpr GLsizei stride = 8 * sizeof(float);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(3, GL_FLOAT, stride, nullptr);
    glNormalPointer(GL_FLOAT, stride, reinterpret_cast<const void*>(3 * sizeof(float)));
    glTexCoordPointer(2, GL_FLOAT, stride, reinterpret_cast<const void*>(6 * sizeof(float)));
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(Triangles * 3));  // the first draw pays for the upload
    glFinish();
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(Triangles * 3));
        glFinish();
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Kept for DisplayListExecute, which is registered after this benchmark; if this one has not
    // run first, that ratio counter is left out.
    scene.vertexBufferRate = double(state.iterations()) * Triangles / seconds;
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDeleteBuffers(1, &buffer);
    Rate(state);
}
BENCHMARK(VertexBufferDrawArrays)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

void DisplayListExecute(benchmark::State& state)
{
    Scene& scene = TheScene();
    if (!scene.ready) {
        state.SkipWithError("no OpenGL");
        return;
    }
    scene.lorix.ExecuteDisplayList(scene.list);
    glFinish();
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        scene.lorix.ExecuteDisplayList(scene.list);
        glFinish();
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    Rate(state);
    if (scene.vertexBufferRate > 0)
        state.counters["ratio to vertex buffer"] = double(state.iterations()) * Triangles / seconds / scene.vertexBufferRate;
}
BENCHMARK(DisplayListExecute)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

}  // namespace
