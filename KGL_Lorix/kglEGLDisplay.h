// The EGL side of the display library: one surfaceless display with a master OpenGL context
// (compatibility profile) that every view context shares display lists, textures and programs
// with. Views draw into frame buffers of their own, so no context ever gets a surface.
#pragma once

#include "KGL_Lorix/kglGL.h"

class kglEGLDisplay
{
public:
    // Initialises the display and makes the master context current; false on any failure,
    // with everything made so far released.
    bool Open();
    void Close();
    bool IsOpen() const { return master != EGL_NO_CONTEXT; }

    EGLContext Master() const { return master; }
    // A new context sharing the master's objects, or EGL_NO_CONTEXT.
    EGLContext CreateContext() const;
    void DestroyContext(EGLContext context) const;
    bool MakeCurrent(EGLContext context) const;
    const char* Extensions() const;

private:
    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext master = EGL_NO_CONTEXT;
};
