// Render state of the display object: the thirteen services with their stacks, point size,
// line width and stipples, depth function and range, polygon mode and culling, fog and the
// scene brackets.
#include <algorithm>

#include "KGL_Lorix/kglLorix.h"
#include "KGL_Lorix/kglLorixLibrary.h"

namespace {

// Bit i is set for each service index below kglLX_ServiceCount.
constexpr uint32_t AllServices = (1u << kglLX_ServiceCount) - 1;

void Toggle(GLenum capability, bool on)
{
    if (on)
        glEnable(capability);
    else
        glDisable(capability);
}

}  // namespace

kglLX_Services* kglLorix::ServiceTarget()
{
    return CheckView() ? &lib.current->services : nullptr;
}

void kglLorix::ApplyService(unsigned service, uint32_t on)
{
    // Each service index maps to its OpenGL state. Service 11 is inverted: turning it on switches
    // point smoothing off. Services 10 and 12 change nothing in OpenGL. Lighting, blending,
    // polygon offset and fog also set their parameters each time they are turned on.
    switch (service) {
    case 0: glDepthMask(on ? GL_TRUE : GL_FALSE); break;
    case 1:
        Toggle(GL_LIGHTING, on);
        if (on) {
            glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 0);
            glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
        }
        break;
    case 2: Toggle(GL_DEPTH_TEST, on); break;
    case 3: Toggle(GL_TEXTURE_2D, on); break;
    case 4: Toggle(GL_LINE_STIPPLE, on); break;
    case 5: Toggle(GL_POLYGON_STIPPLE, on); break;
    case 6:
        Toggle(GL_BLEND, on);
        if (on)
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        break;
    case 7: Toggle(GL_NORMALIZE, on); break;
    case 8:
        if (on)
            glPolygonOffset(1, 1);
        Toggle(GL_POLYGON_OFFSET_FILL, on);
        break;
    case 9:
        Toggle(GL_FOG, on);
        if (on)
            glHint(GL_FOG_HINT, GL_DONT_CARE);
        break;
    case 11: Toggle(GL_POINT_SMOOTH, !on); break;  // square points
    default: break;                                 // 10 and 12 are read by the drawing code
    }
}

int kglLorix::EnableService(uint32_t mask, int on)
{
    if (mask == 0)
        return 1;
    kglLX_Services* services = ServiceTarget();
    if (!services)
        return 0;
    // The state is reduced to 0 or 1. Only services whose recorded state differs are applied, so
    // repeating an enable sends nothing to OpenGL. For example, mask 0x5 with on touches services
    // 0 and 2.
    uint32_t state = on != 0;
    for (unsigned service = 0; service < kglLX_ServiceCount; ++service)
        if ((mask & (1u << service)) && services->State(service) != state) {
            services->SetState(service, state);
            ApplyService(service, state);
        }
    // Bits beyond the services are ignored. kglLX_BadEnum is reported only when no bit of the mask
    // names a service; the valid bits are still applied.
    return Error(mask & AllServices ? kglLX_OK : kglLX_BadEnum);
}

int kglLorix::IsServiceEnabled(uint32_t service)
{
    // Only the lowest set bit is asked about. There is no error when no view exists or no bit
    // names a service.
    int bit = kglLX_LowestService(service);
    if (!lib.current || bit < 0)
        return 0;
    return lib.current->services.State(unsigned(bit));
}

// bit is written only when a service is returned.
kglLX_Services* kglLorix::SingleService(uint32_t service, unsigned& bit)
{
    kglLX_Services* services = ServiceTarget();
    if (!services)
        return nullptr;
    int lowest = kglLX_LowestService(service);
    if (lowest < 0) {
        Error(kglLX_BadEnum);
        return nullptr;
    }
    bit = unsigned(lowest);
    return services;
}

int kglLorix::PushService(uint32_t service)
{
    unsigned bit;
    kglLX_Services* services = SingleService(service, bit);
    if (!services)
        return 0;
    services->Push(bit);
    return Error(kglLX_OK);
}

// The popped state applies to every service of the mask, as callers pass the mask they pushed.
int kglLorix::PopService(uint32_t service)
{
    unsigned bit;
    kglLX_Services* services = SingleService(service, bit);
    if (!services)
        return 0;
    // Popping a state equal to the current one sends nothing and reports no error.
    uint32_t popped = services->Pop(bit) != 0;
    if (popped != services->State(bit))
        return EnableService(service, int(popped));
    return 1;
}

int kglLorix::PushAndEnableService(uint32_t service, int on)
{
    if (!PushService(service))
        return 0;
    uint32_t state = on != 0;
    // PushService has just succeeded, so a view exists and ServiceTarget is not null.
    if (state != ServiceTarget()->State(unsigned(kglLX_LowestService(service))))
        return EnableService(service, int(state));
    return 1;
}

int kglLorix::PushServicesDE(uint32_t disableMask, uint32_t enableMask)
{
    kglLX_Services* services = ServiceTarget();
    if (!services)
        return 0;
    // The whole set is saved as one mask. Disabling runs before enabling, so a service named in
    // both masks ends up on.
    services->PushMask();
    EnableService(disableMask, 0);
    EnableService(enableMask, 1);
    return 1;
}

int kglLorix::PopServices()
{
    kglLX_Services* services = ServiceTarget();
    if (!services)
        return 0;
    uint32_t mask;
    // A saved mask turns its services on and every other service off; EnableService applies only
    // those that change. An empty stack leaves everything as it is.
    if (services->PopMask(mask)) {
        EnableService(mask, 1);
        EnableService(~mask & AllServices, 0);
    }
    return 1;
}

int kglLorix::SetPointSize(float size)
{
    if (!CheckView())
        return 0;
    // Half a unit is added to the stored size, so 1 becomes 1.5. Bordered points later draw their
    // rim 2 larger than this stored value.
    lib.current->pointSize = size + 0.5f;
    glPointSize(lib.current->pointSize);
    return Error(kglLX_OK);
}

// Only requested here; the width reaches OpenGL when geometry starts (ApplyLineWidth).
int kglLorix::SetLineWidth(float width)
{
    if (!CheckView())
        return 0;
    lib.current->lineWidth = width;
    return Error(kglLX_OK);
}

void kglLorix::ApplyLineWidth()
{
    kglLX_View& view = *lib.current;
    // lineWidthSent must match OpenGL's width, or a needed change is skipped. For that reason
    // DrawDragRect puts it back after drawing at width 1.
    if (QueryExtensionsDisabled(kglLX_NoLineWidth) || view.lineWidth == view.lineWidthSent)
        return;
    glLineWidth(view.lineWidth);
    view.lineWidthSent = view.lineWidth;
}

int kglLorix::SetLineStipple(unsigned char pattern)
{
    if (!CheckView())
        return 0;
    // Multiplying by 257 repeats the byte in both halves of the 16-bit pattern: 0xF0 becomes
    // 0xF0F0. Each bit covers one pixel.
    glLineStipple(1, GLushort(pattern * 257));
    return Error(kglLX_OK);
}

// The 8 bytes repeat down the 32 rows, each byte filling its whole row.
int kglLorix::SetPolygonStipple(const unsigned char* pattern)
{
    if (!CheckView())
        return 0;
    if (!pattern)
        return Error(kglLX_BadArgument);
    // 32 rows of 4 bytes make OpenGL's 32 by 32 pattern. For example, row 9 is filled from
    // pattern[1].
    GLubyte stipple[32 * 4];
    for (unsigned row = 0; row < 32; ++row)
        std::fill_n(stipple + row * 4, 4, pattern[row % 8]);
    glPolygonStipple(stipple);
    return Error(kglLX_OK);
}

int kglLorix::SetDepthFunc(kglLX_CmpFunc func)
{
    // The table is indexed by the enum value, so its order must follow kglLX_CmpFunc. The function
    // is kept in the library, not in the view.
    static const GLenum functions[] = {GL_NEVER,    GL_LESS,   GL_LEQUAL,  GL_EQUAL,
                                       GL_NOTEQUAL, GL_GEQUAL, GL_GREATER, GL_ALWAYS};
    if (!CheckView())
        return 0;
    if (func > kglLX_Always)
        return Error(kglLX_BadEnum);
    glDepthFunc(functions[func]);
    lib.depthFunc = func;
    return Error(kglLX_OK);
}

kglLX_CmpFunc kglLorix::GetDepthFunc()
{
    return lib.depthFunc;
}

int kglLorix::SetPolygonMode(kglLX_PolygonMode mode)
{
    // Indexed by kglLX_PolygonMode, so the order must follow that enum.
    static const GLenum modes[] = {GL_FILL, GL_LINE, GL_POINT};
    if (!CheckView())
        return 0;
    if (mode > kglLX_Point)
        return Error(kglLX_BadEnum);
    glPolygonMode(GL_FRONT_AND_BACK, modes[mode]);
    lib.current->polygonMode = mode;
    return Error(kglLX_OK);
}

int kglLorix::SetPolygonCull(kglLX_PolygonCull cull)
{
    if (!CheckView())
        return 0;
    if (cull > kglLX_CullBack)
        return Error(kglLX_BadEnum);
    Toggle(GL_CULL_FACE, cull != kglLX_CullNone);
    if (cull != kglLX_CullNone)
        glCullFace(cull == kglLX_CullFront ? GL_FRONT : GL_BACK);
    return Error(kglLX_OK);
}

// A positive plane pushes what follows away from the viewer in depth, a negative one toward it.
int kglLorix::SetRasterOffsetPlane(int plane)
{
    if (!CheckView())
        return 0;
    // Each step is 0.00001 of the depth range. Plane 3 gives 0.00003 to 1, plane -3 gives 0 to
    // 0.99997, and 0 restores the full range.
    if (plane > 0)
        glDepthRange(plane * 0.00001, 1);
    else
        glDepthRange(0, 1 + plane * 0.00001);
    return Error(kglLX_OK);
}

int kglLorix::SetFogMode(kglLX_FogMode mode)
{
    // The fog calls check only the engine, so they work without a view. They return 1 without
    // reporting kglLX_OK.
    if (engine != kglLX_EngineOpenGL)
        return Error(kglLX_WrongState);
    // Any mode other than the two exponential ones becomes linear.
    glFogi(GL_FOG_MODE, mode == kglLX_FogExp ? GL_EXP : mode == kglLX_FogExp2 ? GL_EXP2 : GL_LINEAR);
    return 1;
}

int kglLorix::SetFogDensity(double density)
{
    if (engine != kglLX_EngineOpenGL)
        return Error(kglLX_WrongState);
    glFogf(GL_FOG_DENSITY, GLfloat(density));
    return 1;
}

int kglLorix::SetFogRange(double start, double end)
{
    if (engine != kglLX_EngineOpenGL)
        return Error(kglLX_WrongState);
    glFogf(GL_FOG_START, GLfloat(start));
    glFogf(GL_FOG_END, GLfloat(end));
    return 1;
}

int kglLorix::SetFogColor(kglVector4 colour)
{
    if (engine != kglLX_EngineOpenGL)
        return Error(kglLX_WrongState);
    const GLfloat c[4] = {GLfloat(colour.x), GLfloat(colour.y), GLfloat(colour.z), GLfloat(colour.w)};
    glFogfv(GL_FOG_COLOR, c);
    return 1;
}

int kglLorix::GetFogColor(kglVector4& colour)
{
    if (engine != kglLX_EngineOpenGL)
        return Error(kglLX_WrongState);
    GLdouble c[4];
    glGetDoublev(GL_FOG_COLOR, c);
    colour = kglVector4(c[0], c[1], c[2], c[3]);
    return 1;
}

int kglLorix::BeginScene()
{
    if (!CheckView())
        return 0;
    kglLX_View& view = *lib.current;
    // The viewport is reset to the view's size and uniforms are flagged for reloading, so each
    // scene starts from the view's own settings.
    glViewport(0, 0, GLsizei(view.width), GLsizei(view.height));
    UnbindShader();
    view.reloadUniforms = true;
    return Error(kglLX_OK);
}

int kglLorix::EndScene()
{
    if (!CheckView())
        return 0;
    UnbindShader();
    return Error(kglLX_OK);
}
