// One offscreen square view on a freshly opened display object, with a pixel orthographic
// projection: the common ground of the display library's benchmarks.
#pragma once

#include <cstdlib>

#include "KGL_Lorix/kglLorix.h"
#include "core/kglFolders.h"

class kglLorixBenchView
{
public:
    static constexpr unsigned Size = 256;

    kglLorixBenchView()
    {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        setenv("EGL_PLATFORM", "surfaceless", 1);
        kglEnvironment environment;
        environment.debuggerAttached = true;
        kglSetEnvironment(environment);
        ready = lorix.Open(kglLX_EngineOpenGL) && lorix.AttachView(&target) && lorix.SetCurrentView(&target);
        if (!ready)
            return;
        lorix.MatrixMode(kglLX_Projection);
        lorix.SetOrtho(0, Size, 0, Size, -1, 1);
        lorix.MatrixMode(kglLX_ModelView);
    }
    ~kglLorixBenchView() { lorix.Close(); }

    kglLorix lorix;
    bool ready = false;

private:
    class SquareTarget : public kglPresentTarget
    {
    public:
        void GetClientSize(unsigned& width, unsigned& height) override { width = height = Size; }
        void Present(const uint8_t*, unsigned, unsigned) override {}
    };
    SquareTarget target;
};
