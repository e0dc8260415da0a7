// Textures made from images and text drawn in a view, each beside the plain OpenGL call that
// does the same work: CreateTexture of a 1000x1000 image (resized to 1024x1024) beside
// glTexImage2D of a ready 1024x1024 buffer, and Text of 1,000 characters beside glDrawArrays
// of the same 4,000 textured vertices. The display object's benchmarks report their time as a
// multiple of the anchor's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "KGL_Lorix/kglGL.h"
#include "KGL_Lorix/kglLX_Font.h"
#include "KGL_Lorix/kglLorix.h"
#include "bench/kglLorixBenchView.h"
#include "kits/img/kglImage.h"

namespace {

constexpr unsigned Size = kglLorixBenchView::Size;
constexpr unsigned Characters = 1000;

struct Scene : kglLorixBenchView {
    Scene()
    {
        if (!ready)
            return;

        image.Set(1000, 1000, kglImage_RGB);
        for (int32_t row = 0; row < image.height; ++row)
            for (int32_t column = 0; column < image.width; ++column) {
                uint8_t* p = image.GetPixelPtr(column, row);
                p[0] = uint8_t(column), p[1] = uint8_t(row), p[2] = uint8_t(column ^ row);
            }
        font = lorix.FontCreate(u"Arial");
        ready = font != nullptr;
        lorix.SelectFont(font);
        for (unsigned i = 0; i < Characters; ++i)
            text += char16_t(u'A' + i % 26);
    }
    ~Scene()
    {
        lorix.SelectFont(nullptr);
        if (font)
            lorix.DeleteFont(font);
    }

    kglImage image;
    kglLX_Font* font = nullptr;
    std::u16string text;
    double textureAnchor = 0, textAnchor = 0;  // seconds an iteration
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

// Runs the body for every iteration and answers the seconds of one.
template <class Body>
double Timed(benchmark::State& state, Body body)
{
    body();  // the first run pays for setting up
    glFinish();
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        body();
        glFinish();
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return state.iterations() ? seconds / double(state.iterations()) : 0;
}

void Ratio(benchmark::State& state, double seconds, double anchor)
{
    if (anchor > 0)
        state.counters["time / anchor"] = seconds / anchor;
}

void TexImageAnchor(benchmark::State& state)
{
    Scene& scene = TheScene();
    if (!scene.ready)
        return state.SkipWithError("no OpenGL");
    std::vector<uint8_t> ready(size_t(1024) * 1024 * 3, 128);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    scene.textureAnchor = Timed(state, [&] {
        GLuint name;
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexImage2D(GL_TEXTURE_2D, 0, 3, 1024, 1024, 0, GL_RGB, GL_UNSIGNED_BYTE, ready.data());
        glDeleteTextures(1, &name);
    });
}
BENCHMARK(TexImageAnchor)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

void CreateTexture(benchmark::State& state)
{
    Scene& scene = TheScene();
    if (!scene.ready)
        return state.SkipWithError("no OpenGL");
    double seconds = Timed(state, [&] { scene.lorix.DeleteTexture(scene.lorix.CreateTexture(scene.image, 0, 0)); });
    Ratio(state, seconds, scene.textureAnchor);
}
BENCHMARK(CreateTexture)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

void DrawArraysAnchor(benchmark::State& state)
{
    Scene& scene = TheScene();
    if (!scene.ready)
        return state.SkipWithError("no OpenGL");
    // The very strip that Text lays out for the string: four vertices a character.
    std::vector<float> positions, texCoords;
    float x = 0;
    for (char16_t c : scene.text) {
        float w = float(scene.font->advances[c]), u = float(c % 16) / 16, v = 1 - float(c / 16) / 16 - 0.0625f;
        const float p[8] = {x, 0, x, 16, x + w, 0, x + w, 16};
        const float t[8] = {u, v, u, v + 0.0625f, u + w / 256, v, u + w / 256, v + 0.0625f};
        positions.insert(positions.end(), p, p + 8);
        texCoords.insert(texCoords.end(), t, t + 8);
        x += w;
    }
    scene.lorix.EnableService(kglLX_Texture2D | kglLX_Blend, 1);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GEQUAL, 0.5f);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, positions.data());
    glTexCoordPointer(2, GL_FLOAT, 0, texCoords.data());
    scene.textAnchor = Timed(state, [&] { glDrawArrays(GL_TRIANGLE_STRIP, 0, GLsizei(Characters * 4)); });
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisable(GL_ALPHA_TEST);
    scene.lorix.EnableService(kglLX_Texture2D | kglLX_Blend, 0);
}
BENCHMARK(DrawArraysAnchor)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

void Text(benchmark::State& state)
{
    Scene& scene = TheScene();
    if (!scene.ready)
        return state.SkipWithError("no OpenGL");
    double seconds = Timed(state, [&] {
        scene.lorix.Text(kglVector4(0, 0, 0), kglVector4(1, 0, 0, 0), kglVector4(0, 1, 0, 0), scene.text.c_str(),
                         Characters);
    });
    Ratio(state, seconds, scene.textAnchor);
}
BENCHMARK(Text)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

}  // namespace
