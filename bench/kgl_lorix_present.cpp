// Frames per second of clearing and presenting a full-HD view through the display object,
// beside a bare EGL program that clears the same offscreen buffers and reads them back.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "KGL_Lorix/kglGL.h"
#include "KGL_Lorix/kglLorix.h"
#include "core/kglFolders.h"

namespace {

// Times two ways of clearing and delivering a 1920x1080 frame with software OpenGL and no window
// surface. One goes through the display object, which hands each frame to a target as BGRA bytes.
// The other uses a bare EGL context that clears its own framebuffer and reads it back in the same
// byte order. Both report frames per second over wall time.
constexpr unsigned Width = 1920, Height = 1080;

// Must run before the display object or EGL is opened, since these variables pick the software
// driver and the surfaceless platform.
void UseSoftwareRendering()
{
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    setenv("EGL_PLATFORM", "surfaceless", 1);
    kglEnvironment environment;
    environment.debuggerAttached = true;  // the driver lines go to standard error
    kglSetEnvironment(environment);
}

// Takes frames as a window would, without copying them further.
class CountingTarget : public kglPresentTarget
{
public:
    void GetClientSize(unsigned& width, unsigned& height) override
    {
        width = Width;
        height = Height;
    }
    // Reads one byte so the compiler must treat the frame as used.
    void Present(const uint8_t* bgra, unsigned, unsigned) override { benchmark::DoNotOptimize(bgra[0]); }
};

void LorixClearAndPresent(benchmark::State& state)
{
    UseSoftwareRendering();
    kglLorix lorix;
    CountingTarget target;
    if (!lorix.Open(kglLX_EngineOpenGL) || !lorix.AttachView(&target) || !lorix.SetCurrentView(&target)) {
        state.SkipWithError("no OpenGL");
        return;
    }
    double shade = 0;
    for (auto _ : state) {
        // The shade climbs by 0.01 a frame and drops back to 0 once past 1, so consecutive frames
        // differ in colour.
        shade = shade > 1 ? 0 : shade + 0.01;
        lorix.ClearBuffers(kglLX_ClearColor | kglLX_ClearDepth, kglVector4(shade, 0.5, 0.25, 1));
        lorix.SwapBuffers();
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    lorix.Close();
}
BENCHMARK(LorixClearAndPresent)->Unit(benchmark::kMillisecond)->UseRealTime();

void BareEGLClearAndReadBack(benchmark::State& state)
{
    UseSoftwareRendering();
    // A surfaceless context with no config, so rendering goes only into the framebuffer object
    // built below.
    EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    const EGLint attributes[] = {EGL_NONE};
    EGLContext context = EGL_NO_CONTEXT;
    if (eglInitialize(display, nullptr, nullptr) && eglBindAPI(EGL_OPENGL_API))
        context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT || !eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        state.SkipWithError("no OpenGL");
        return;
    }
    GLuint frameBuffer, buffers[2];
    glGenFramebuffers(1, &frameBuffer);
    glGenRenderbuffers(2, buffers);
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, buffers[0]);
    // Colour and depth-stencil storage match the clear mask in the loop, which clears both.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, Width, Height);
    glBindRenderbuffer(GL_RENDERBUFFER, buffers[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, Width, Height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffers[0]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, buffers[1]);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);

    std::vector<uint8_t> pixels(size_t(Width) * Height * 4);
    float shade = 0;
    for (auto _ : state) {
        shade = shade > 1 ? 0 : shade + 0.01f;
        glClearColor(shade, 0.5f, 0.25f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glFinish();
        // GL_BGRA with GL_UNSIGNED_INT_8_8_8_8_REV yields bytes in B, G, R, A order, the layout
        // the display object's target receives.
        glReadPixels(0, 0, Width, Height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
        benchmark::DoNotOptimize(pixels[0]);
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);

    // The GL objects are deleted while the context is still current; then it is released and
    // destroyed, and the display is terminated.
    glDeleteRenderbuffers(2, buffers);
    glDeleteFramebuffers(1, &frameBuffer);
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display, context);
    eglTerminate(display);
}
BENCHMARK(BareEGLClearAndReadBack)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
