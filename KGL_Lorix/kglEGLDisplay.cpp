// Surfaceless EGL display and contexts for the display library.
#include "KGL_Lorix/kglEGLDisplay.h"

#include "core/kglDebug.h"

// On an initialise failure the display is reset to EGL_NO_DISPLAY, so a later Close does nothing.
bool kglEGLDisplay::Open()
{
    display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) {
        kglDebugPrintf("[qmLorix::Open] eglInitialize() failed: 0x%x\n", unsigned(eglGetError()));
        display = EGL_NO_DISPLAY;
        return false;
    }
    // The OpenGL API must be bound before a context is created. If binding fails, master stays
    // EGL_NO_CONTEXT and Open takes the failure branch below.
    if (eglBindAPI(EGL_OPENGL_API))
        master = CreateContext();
    if (master == EGL_NO_CONTEXT || !MakeCurrent(master)) {
        kglDebugPrintf("[qmLorix::Open] eglCreateContext() failed: 0x%x\n", unsigned(eglGetError()));
        Close();
        return false;
    }
    return true;
}

void kglEGLDisplay::Close()
{
    if (display == EGL_NO_DISPLAY)
        return;
    // The context is released from the thread before the master is destroyed.
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    DestroyContext(master);
    master = EGL_NO_CONTEXT;
    eglTerminate(display);
    eglReleaseThread();
    display = EGL_NO_DISPLAY;
}

// Without a version the driver gives its newest compatibility-profile context, which keeps
// immediate mode, display lists, selection and feedback.
EGLContext kglEGLDisplay::CreateContext() const
{
    const EGLint attributes[] = {EGL_NONE};
    // Each new context shares with master. During Open, master is still EGL_NO_CONTEXT, so the
    // master itself shares with nothing.
    return eglCreateContext(display, EGL_NO_CONFIG_KHR, master, attributes);
}

void kglEGLDisplay::DestroyContext(EGLContext context) const
{
    if (context != EGL_NO_CONTEXT)
        eglDestroyContext(display, context);
}

bool kglEGLDisplay::MakeCurrent(EGLContext context) const
{
    return eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context) == EGL_TRUE;
}

const char* kglEGLDisplay::Extensions() const
{
    return display == EGL_NO_DISPLAY ? nullptr : eglQueryString(display, EGL_EXTENSIONS);
}
