// The display object's engine, views and buffers: opening and closing, attaching views to
// present targets, the current view, clearing, presenting, the saved buffer and the error
// record that every other operation follows.
#include "KGL_Lorix/kglLorix.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "KGL_Lorix/kglLorixLibrary.h"
#include "KGL_Lorix/kglLorixSelection.h"
#include "core/kglCrashReport.h"
#include "core/kglDebug.h"

kglLX_Library kglLX_State;

namespace {

bool HasExtension(const char* list, const char* name)
{
    size_t length = std::strlen(name);
    for (const char* p = list; p && (p = std::strstr(p, name)) != nullptr; p += length)
        if ((p == list || p[-1] == ' ') && (p[length] == ' ' || p[length] == '\0'))
            return true;
    return false;
}

// The target's client size, each side at least 1 and at most what a frame buffer can hold.
// Needs a context current.
void ClientSize(kglPresentTarget* window, unsigned& width, unsigned& height)
{
    GLint largest = 1;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &largest);
    window->GetClientSize(width, height);
    width = std::clamp(width, 1u, unsigned(largest));
    height = std::clamp(height, 1u, unsigned(largest));
}

kglLX_View* FindView(kglPresentTarget* window)
{
    for (auto& view : lib.views)
        if (view->window == window)
            return view.get();
    return nullptr;
}

// Frame buffers belong to the view's context, so it is current while they go; the saved
// buffer's texture goes with the record.
void RemoveView(kglLX_View* view)
{
    EGLContext context = view->context;
    lib.egl.MakeCurrent(context);
    view->frame.Destroy();
    if (lib.current == view)
        lib.current = nullptr;
    std::erase_if(lib.views, [view](const auto& v) { return v.get() == view; });
    lib.egl.MakeCurrent(lib.egl.Master());
    lib.egl.DestroyContext(context);
}

unsigned NextPowerOfTwo(unsigned n)
{
    unsigned p = 1;
    while (p < n)
        p <<= 1;
    return p;
}

// The current view's saved buffer with a texture of the view's size.
qmSaveBuffer& FittedSaveBuffer()
{
    kglLX_View& view = *lib.current;
    view.saveBuffer.Fit(view.width, view.height, lib.powerOfTwoTextures);
    return view.saveBuffer;
}

void LoadGLMatrix(GLenum mode, const kglMatrix44& m)
{
    glMatrixMode(mode);
    glLoadMatrixd(m.m);
}

}  // namespace

void kglLX_Library::RestoreContext()
{
    egl.MakeCurrent(current ? current->context : egl.Master());
}

// Asked for on every matrix query of a frame: the engine's own open state stands for a current
// context, as asking EGL costs a process-id check each time (an unbound thread's calls reach
// the dispatcher's no-op table).
void kglLX_ClearGLErrors()
{
    if (!lib.egl.IsOpen())
        return;
    for (int i = 0; i < 10; ++i) {
        GLenum code = glGetError();
        if (code == GL_NO_ERROR)
            break;
        kglDebugPrintf("ClearOpenGLError() - Error detected: '%s'\n",
                       reinterpret_cast<const char*>(gluErrorString(code)));
    }
}

qmSaveBuffer::~qmSaveBuffer()
{
    if (texture)
        glDeleteTextures(1, &texture);
}

void qmSaveBuffer::Fit(unsigned w, unsigned h, bool powerOfTwoOnly)
{
    if (texture && w == width && h == height)
        return;
    if (texture)
        glDeleteTextures(1, &texture);
    glGenTextures(1, &texture);
    width = w;
    height = h;
    textureWidth = powerOfTwoOnly ? NextPowerOfTwo(w) : w;
    textureHeight = powerOfTwoOnly ? NextPowerOfTwo(h) : h;
}

int kglLorix::Error(kglLX_Error code)
{
    lastError = code;
    return code == kglLX_OK;
}

int kglLorix::GetLastError()
{
    kglLX_Error code = lastError;
    lastError = kglLX_OK;
    return code;
}

int kglLorix::CheckEngine()
{
    if (engine == kglLX_EngineNone)
        return Error(kglLX_WrongState);
    if (engine != kglLX_EngineOpenGL)
        return Error(kglLX_WrongEngine);
    return 1;
}

int kglLorix::CheckView()
{
    if (!CheckEngine())
        return 0;
    return lib.current ? 1 : Error(kglLX_WrongState);
}

int kglLorix::QueryExtensionsDisabled(uint32_t bits) const
{
    return (lib.disabledExtensions & bits) == bits;
}

const char* kglLorix::GetDriverString(unsigned which) const
{
    return driverStringsRead && which < 5 ? driverStrings[which].c_str() : nullptr;
}

int kglLorix::Open(kglLX_Engine requested, const void* window, uint32_t disabledExtensions,
                   void (*callback)(unsigned))
{
    Close();
    lib.disabledExtensions = disabledExtensions;
    if (requested == kglLX_EngineAuto) {
        if (Open(kglLX_EngineDirect3D, window, disabledExtensions, callback))
            return 1;
        Close();
        lib.disabledExtensions = disabledExtensions;
        requested = kglLX_EngineOpenGL;
    }
    if (requested == kglLX_EngineNone)
        return Error(kglLX_BadEnum);
    if (requested != kglLX_EngineOpenGL)
        return Error(kglLX_WrongEngine);
    if (!lib.egl.Open())
        return Error(kglLX_NoContext);

    // The texts are copied: the driver's own pointers die with the context.
    if (!driverStringsRead) {
        const GLenum names[] = {GL_VENDOR, GL_RENDERER, GL_VERSION, GL_EXTENSIONS};
        for (int i = 0; i < 4; ++i) {
            const GLubyte* text = glGetString(names[i]);
            driverStrings[i] = text ? reinterpret_cast<const char*>(text) : "";
        }
        const char* eglExtensions = lib.egl.Extensions();
        driverStrings[4] = eglExtensions ? eglExtensions : "";
        driverStringsRead = true;
        // A crash report names the driver the program ran on.
        kglCrashSetDriverTexts(driverStrings[0].c_str(), driverStrings[1].c_str(), driverStrings[2].c_str());
        GLint components = 0;
        glGetIntegerv(GL_MAX_VERTEX_UNIFORM_COMPONENTS, &components);
        kglDebugPrintf("Vertex   uniform components: %d\n", components);
        glGetIntegerv(GL_MAX_FRAGMENT_UNIFORM_COMPONENTS, &components);
        kglDebugPrintf("Fragment uniform components: %d\n", components);
    }
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    lib.shaderObjects = HasExtension(extensions, "GL_ARB_shader_objects") && kglLX_ARB.Load();
    lib.powerOfTwoTextures = !HasExtension(extensions, "GL_ARB_texture_non_power_of_two");
    engine = kglLX_EngineOpenGL;
    return Error(kglLX_OK);
}

int kglLorix::Close()
{
    if (lib.egl.IsOpen()) {
        while (!lib.views.empty())
            RemoveView(lib.views.back().get());
        lib.egl.MakeCurrent(lib.egl.Master());
        lib.program.Delete();
        lib.egl.Close();
    }
    lib.current = nullptr;
    lib.modelViewStack.Clear();
    lib.projectionStack.Clear();
    lib.kind = -1;
    lib.insidePrimitive = false;
    // Lists stay with their owners; what recorded into OpenGL's state ends with it.
    lib.openList = nullptr;
    lib.openBlock = nullptr;
    lib.selection = false;
    delete lib.feedback;
    lib.feedback = nullptr;
    lib.nurbsReceiver = nullptr;
    lib.lastNurbs = nullptr;
    for (auto& stripes : lib.zebra)
        stripes = {};
    engine = kglLX_EngineNone;
    return Error(kglLX_OK);
}

int kglLorix::AttachView(kglPresentTarget* window)
{
    if (!CheckEngine())
        return 0;
    if (!window)
        return Error(kglLX_BadArgument);
    std::unique_ptr<kglLX_View> view(new (std::nothrow) kglLX_View);
    if (!view)
        return Error(kglLX_OutOfMemory);
    view->window = window;

    caps.flags = kglLX_CapsSwapCopy;  // the frame buffer keeps its content over a present
    if (lib.shaderObjects && !QueryExtensionsDisabled(kglLX_NoShaderObjects))
        caps.flags |= kglLX_CapsShaderObjects;
    caps.depthBits = kglFrameBuffer::DepthBits;

    view->context = lib.egl.CreateContext();
    bool ready = view->context != EGL_NO_CONTEXT && lib.egl.MakeCurrent(view->context);
    if (ready) {
        ClientSize(window, view->width, view->height);
        ready = view->frame.SetSize(view->width, view->height);
    }
    if (!ready) {
        if (view->context != EGL_NO_CONTEXT) {
            view->frame.Destroy();
            lib.egl.MakeCurrent(lib.egl.Master());
            lib.egl.DestroyContext(view->context);
        }
        lib.RestoreContext();
        return Error(kglLX_NoContext);
    }

    glDepthFunc(GL_LEQUAL);
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    caps.maxTextureSize = uint32_t(largest);
    glHint(GL_POINT_SMOOTH_HINT, GL_NICEST);
    glEnable(GL_POINT_SMOOTH);

    lib.views.push_back(std::move(view));
    // Attaching does not change the current view, so its context stays the one drawn into.
    lib.RestoreContext();
    return Error(kglLX_OK);
}

int kglLorix::DetachView(kglPresentTarget* window)
{
    int result = Error(engine == kglLX_EngineNone ? kglLX_WrongState : kglLX_OK);
    kglLX_View* view = FindView(window);
    if (!view)
        return Error(kglLX_BadArgument);
    RemoveView(view);
    lib.RestoreContext();
    return result;
}

int kglLorix::SetCurrentView(kglPresentTarget* window)
{
    if (engine == kglLX_EngineNone)
        return Error(kglLX_WrongState);
    kglLX_View* view = FindView(window);
    if (!view)
        return Error(kglLX_BadArgument);
    lib.current = view;
    if (engine != kglLX_EngineOpenGL)
        return Error(kglLX_WrongEngine);

    lib.egl.MakeCurrent(view->context);
    unsigned width, height;
    ClientSize(window, width, height);
    if (!view->frame.SetSize(width, height))
        return Error(kglLX_OutOfMemory);
    view->width = width;
    view->height = height;
    glViewport(0, 0, GLsizei(width), GLsizei(height));
    Error(kglLX_OK);

    for (unsigned service = 0; service < kglLX_ServiceCount; ++service)
        ApplyService(service, view->services.State(service));
    return FlushDrawing();
}

uintptr_t kglLorix::GetCurrentViewID() const
{
    return reinterpret_cast<uintptr_t>(lib.current);
}

int kglLorix::ClearBuffers(uint32_t flags, const kglVector4& colour)
{
    if (!CheckView())
        return 0;
    glClearColor(GLfloat(colour.x), GLfloat(colour.y), GLfloat(colour.z), GLfloat(colour.w));
    GLbitfield mask = 0;
    if (flags & kglLX_ClearColor)
        mask |= GL_COLOR_BUFFER_BIT;
    if (flags & kglLX_ClearDepth)
        mask |= GL_DEPTH_BUFFER_BIT;
    glClear(mask);
    return Error(kglLX_OK);
}

int kglLorix::SwapBuffers()
{
    if (!lib.current)
        return Error(kglLX_WrongState);
    if (!CheckView())
        return 0;
    kglLX_View& view = *lib.current;
    glFinish();
    view.window->Present(view.frame.ReadPixels(), view.frame.Width(), view.frame.Height());
    return lastError == kglLX_OK;
}

int kglLorix::SaveBuffer()
{
    if (!CheckView())
        return 0;
    FlushDrawing();
    if (QueryExtensionsDisabled(kglLX_NoSavedBuffer))
        return Error(kglLX_OK);

    qmSaveBuffer& save = FittedSaveBuffer();
    glGetDoublev(GL_PROJECTION_MATRIX, save.projection.m);
    glGetDoublev(GL_MODELVIEW_MATRIX, save.modelView.m);
    glGetIntegerv(GL_VIEWPORT, save.viewport);
    save.saved = true;

    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glBindTexture(GL_TEXTURE_2D, save.texture);
    glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 0, 0, GLsizei(save.textureWidth),
                     GLsizei(save.textureHeight), 0);
    glBindTexture(GL_TEXTURE_2D, GLuint(bound));
    return Error(kglLX_OK);
}

int kglLorix::RestoreBuffer(uint32_t flags)
{
    if (!CheckView())
        return 0;
    FlushDrawing();
    UnbindShader();
    if (QueryExtensionsDisabled(kglLX_NoSavedBuffer))
        return Error(kglLX_OK);

    kglLX_View& view = *lib.current;
    qmSaveBuffer& save = FittedSaveBuffer();
    if (save.saved && (flags & 1)) {
        LoadGLMatrix(GL_PROJECTION, save.projection);
        LoadGLMatrix(GL_MODELVIEW, save.modelView);
        glViewport(save.viewport[0], save.viewport[1], save.viewport[2], save.viewport[3]);
        view.projection = save.projection;
        view.modelView = save.modelView;
        view.matrixMode = kglLX_ModelView;
    }

    GLint mode, viewport[4];
    kglMatrix44 projection, modelView;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    glGetDoublev(GL_PROJECTION_MATRIX, projection.m);
    glGetDoublev(GL_MODELVIEW_MATRIX, modelView.m);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, viewport[2], 0, viewport[3], -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    // The copy must land as saved whatever the view's states: filled, uncut, unblended, and
    // the colour and depth writes as they were afterwards.
    glPushAttrib(GL_TEXTURE_BIT | GL_ENABLE_BIT | GL_CURRENT_BIT | GL_DEPTH_BUFFER_BIT | GL_POLYGON_BIT);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDisable(GL_FOG);
    glDisable(GL_POLYGON_STIPPLE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glBindTexture(GL_TEXTURE_2D, save.texture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glDepthMask(GL_FALSE);
    glColor4f(1, 1, 1, 1);
    double w = save.width, h = save.height;
    double s = w / save.textureWidth, t = h / save.textureHeight;
    glBegin(GL_TRIANGLE_STRIP);
    glTexCoord2d(0, 0); glVertex2d(0, 0);
    glTexCoord2d(s, 0); glVertex2d(w, 0);
    glTexCoord2d(0, t); glVertex2d(0, h);
    glTexCoord2d(s, t); glVertex2d(w, h);
    glEnd();
    glPopAttrib();

    LoadGLMatrix(GL_PROJECTION, projection);
    LoadGLMatrix(GL_MODELVIEW, modelView);
    glMatrixMode(GLenum(mode));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    return Error(kglLX_OK);
}

// A view's commands run in order in its own offscreen frame, and the swap waits for all of them
// before it reads the pixels back: a wait here would only cut the frame's rasterising in pieces.
int kglLorix::FlushDrawing()
{
    if (!CheckView())
        return 0;
    return Error(kglLX_OK);
}

// Views draw into one colour buffer that is presented whole, so front and back are the same.
int kglLorix::SetDrawBuffer(kglLX_Buffers buffer)
{
    if (!CheckView())
        return 0;
    FlushDrawing();
    if (buffer != kglLX_FrontBuffer && buffer != kglLX_BackBuffer)
        return Error(kglLX_BadEnum);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    return lastError == kglLX_OK;
}

int kglLorix::GetCaps(kglLX_Caps& out)
{
    out = caps;
    return 1;
}
