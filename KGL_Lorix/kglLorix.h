// kglLorix: the one display object through which the whole system draws, picks and measures.
// A thin stateful layer over OpenGL fixed-function drawing: views (one per present target,
// each with its own context and offscreen frame buffer), matrices tracked beside OpenGL's,
// render services, lights and the per-pixel lighting program.
//
// Every operation records its outcome as the last error (kglLX_Error) and most return 1 on
// success, 0 on failure. Views, the current view and the matrix stacks are library-wide, not
// per object; all calls come from one thread.
#pragma once

#include <cstdint>
#include <string>

#include "KGL_Lorix/kglLorixServices.h"
#include "KGL_Lorix/kglLorixTypes.h"
#include "KGL_Lorix/kglPresentTarget.h"

class kglLorix
{
public:
    kglLorix() = default;
    kglLorix(const kglLorix&) = default;
    kglLorix& operator=(const kglLorix&) = default;
    virtual ~kglLorix() = default;

    // Engine, views and buffers.
    // The window and the callback are accepted for the main program's sake and not used.
    int Open(kglLX_Engine engine, const void* window = nullptr, uint32_t disabledExtensions = 0,
             void (*callback)(unsigned) = nullptr);
    int Close();
    int AttachView(kglPresentTarget* window);
    int DetachView(kglPresentTarget* window);
    int SetCurrentView(kglPresentTarget* window);
    uintptr_t GetCurrentViewID() const;
    int ClearBuffers(uint32_t flags, const kglVector4& colour);
    // Hands the finished frame of the current view to its present target.
    int SwapBuffers();
    int SaveBuffer();
    int RestoreBuffer(uint32_t flags);
    int Error(kglLX_Error code);
    kglLX_Engine GetEngine() const { return engine; }
    int QueryExtensionsDisabled(uint32_t bits) const;
    // The driver's texts, copied at the first successful Open: 0 vendor, 1 renderer, 2 version,
    // 3 OpenGL extensions, 4 EGL extensions; null before that.
    const char* GetDriverString(unsigned which) const;

    virtual int GetLastError();

    // Matrices.
    virtual int MatrixMode(kglLX_MatrixMode mode);
    virtual int LoadIdentity();
    virtual int Rotate(float angleDeg, float x, float y, float z);
    virtual int Translate(float x, float y, float z);
    virtual int Scale(float x, float y, float z);
    virtual int SetAxes(const kglVector4& origin, const kglVector4& xAxis, const kglVector4& yAxis);
    virtual int MultMatrix(const kglMatrix44& m);
    virtual int PushMatrix();
    virtual int PopMatrix();
    virtual int LoadMatrix(const kglMatrix44& m);
    virtual int Project(const kglLX_ViewXform* xform, const kglVector4* in, kglVector4* out, unsigned n);
    virtual int UnProject(const kglLX_ViewXform* xform, const kglVector4* in, kglVector4* out, unsigned n);
    virtual int PickMatrix(float x, float y, float width, float height);
    virtual int GetViewXform(kglLX_ViewXform& xform);
    virtual int SetViewXform(const kglLX_ViewXform& xform);
    virtual double VLenToWLen(const kglVector4& p, unsigned pixels);
    virtual int EnterDeviceCoords();
    virtual int ExitDeviceCoords();

    // Render state.
    virtual int SetMaterial(const kglLX_Material& material);
    virtual int SetPointSize(float size);
    virtual int SetLineWidth(float width);
    virtual int SetLineStipple(unsigned char pattern);
    virtual int SetPolygonStipple(const unsigned char* pattern);
    virtual int SetDepthFunc(kglLX_CmpFunc func);
    virtual kglLX_CmpFunc GetDepthFunc();
    virtual int SetPolygonMode(kglLX_PolygonMode mode);
    virtual int SetPolygonCull(kglLX_PolygonCull cull);
    virtual int SetRasterOffsetPlane(int plane);

    // Immediate primitives. BeginPrimitive answers 0 whatever happens: the last error tells.
    virtual kglVector4 GetCurrentColor();
    virtual int BeginPrimitive(kglLX_Primitives kind, unsigned countHint);
    virtual int AddVertex(const kglVector2& v);
    virtual int AddVertex(const kglVector4& v);
    virtual int AddVertex(const kglVector3& v);
    virtual int AddVertex2(float x, float y);
    virtual int AddVertex3(float x, float y, float z);
    virtual int AddVertex3v(const double* v);
    virtual int VertexColor(const kglVector4& c);
    virtual int VertexColor3(float r, float g, float b);
    virtual int VertexColor3v(const double* c);
    virtual int VertexColor4(float r, float g, float b, float a);
    virtual int VertexColor4v(const double* c);
    virtual int VertexNormal(const kglVector4& n);
    virtual int VertexNormal3(float x, float y, float z);
    virtual int VertexTexCoords(const kglVector2& t);
    virtual int VertexTexCoords2(float u, float v);
    virtual int EndPrimitive();

    virtual int FlushDrawing();
    virtual int BorderColor(float r, float g, float b, float a);

    // Lights.
    virtual int SetLight(unsigned index, const kglLX_Light& light);
    virtual int DisableAllLights();
    virtual int SetAmbientLight(kglVector4 colour);

    virtual int SetPerspective(float left, float right, float bottom, float top, float zNear, float zFar);
    virtual int SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar);

    virtual int BeginScene();
    virtual int EndScene();

    // Selection names; outside selection mode they change nothing in OpenGL.
    virtual int InitNames();
    virtual int LoadName(unsigned name);
    virtual int PushName(unsigned name);
    virtual int PushNamePtr(const void* object);
    virtual int PopName();

    // Services: masks of kglLX_Service bits.
    virtual int EnableService(uint32_t mask, int on);
    virtual int PushService(uint32_t service);
    virtual int PushAndEnableService(uint32_t service, int on);
    virtual int PopService(uint32_t service);
    virtual int PushServicesDE(uint32_t disableMask, uint32_t enableMask);
    virtual int PopServices();
    virtual int IsServiceEnabled(uint32_t service);

    virtual int SetDrawBuffer(kglLX_Buffers buffer);
    virtual int GetCaps(kglLX_Caps& caps);

    // Fog: these need an open engine but no current view.
    virtual int SetFogMode(kglLX_FogMode mode);
    virtual int SetFogDensity(double density);
    virtual int SetFogRange(double start, double end);
    virtual int SetFogColor(kglVector4 colour);
    virtual int GetFogColor(kglVector4& colour);

protected:
    // The service operations work through these two: the states they switch (null, with the
    // error recorded, when the checks fail) and the carrying out of one change.
    virtual kglLX_Services* ServiceTarget();
    virtual void ApplyService(unsigned service, uint32_t on);

private:
    int CheckEngine();
    int CheckView();
    // The states and the bit of the lowest service in the mask; null, error recorded, when the
    // checks fail or the mask names no service.
    kglLX_Services* SingleService(uint32_t service, unsigned& bit);
    void ApplyLineWidth();
    void ChooseShader();
    void UnbindShader();
    // The single paths behind the overloads of the vertex operations.
    int VertexValue(double x, double y, double z);
    int ColorValue(const kglVector4& c);
    int NormalValue(double x, double y, double z);
    int TexCoordValue(double u, double v);

    kglLX_Engine engine = kglLX_EngineNone;
    kglLX_Error lastError = kglLX_OK;
    kglLX_Caps caps;
    bool driverStringsRead = false;
    std::string driverStrings[5];
};
