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
#include "core/kglBBox.h"

class kglImage;
class GLUnurbs;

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
    virtual int QueryExtensionsDisabled(uint32_t bits) const;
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

    // Arrays. Strides are in floats (doubles); DrawIA packs its three strides in one word.
    virtual kglLX_ImmediateArray* IACreate(const float* positions, const float* normals, unsigned vertexCount,
                                           const uint32_t* indices, unsigned indexCount);
    virtual int IADraw(const kglLX_ImmediateArray* array);
    virtual int IADestroy(kglLX_ImmediateArray* array);
    virtual int DrawIA(kglLX_Primitives kind, const float* positions, const float* normals, const float* texCoords,
                       const uint32_t* indices, unsigned indexCount, unsigned strides);
    virtual int DrawVA(kglLX_Primitives kind, const double* positions, const double* normals,
                       const double* texCoords, unsigned count, unsigned positionStride, unsigned normalStride,
                       unsigned texCoordStride);
    virtual int DrawVA(kglLX_Primitives kind, const float* positions, const float* normals, const float* texCoords,
                       unsigned count);

    virtual int FlushDrawing();

    // Screen operations.
    virtual int BorderColor(float r, float g, float b, float a);
    virtual int DrawBitmap(float x, float y, unsigned width, unsigned height, const uint8_t* bits, float xOrigin,
                           float yOrigin);
    virtual int DrawImage(float x, float y, const kglImage& image, float alpha, unsigned frame);
    // Window pixels with the origin at the top left.
    virtual int DrawDragRect(int x0, int y0, int x1, int y1);
    virtual int DrawCircle(double radius, const kglVector4& centre);
    virtual int DrawArc(double startDeg, double endDeg, double radius, const kglVector4& centre);

    // Lights.
    virtual int SetLight(unsigned index, const kglLX_Light& light);
    virtual int DisableAllLights();
    virtual int SetAmbientLight(kglVector4 colour);

    // Textures. Bit 0 of CreateTexture's flags resizes with filtering, else with the nearest
    // pixels; the caller owns the handle until DeleteTexture.
    virtual kglLX_Texture CreateTexture(const kglImage& image, unsigned maxSize, unsigned flags);
    virtual int SetTexture(kglLX_Texture texture);
    virtual int DeleteTexture(kglLX_Texture texture);
    virtual int SetTextureAddressMode(kglLX_TexAddr s, kglLX_TexAddr t);
    virtual int SetTextureFiltering(kglLX_TexFilter minification, kglLX_TexFilter magnification);
    virtual int SetTexturePerspective(int on);
    virtual int SetTextureBlend(const kglVector4* colour);
    // Only the mode is read; the other arguments are the callers' and not used.
    virtual int SetTextureEnvironmentMode(kglLX_EnvMode mode, const kglMatrix44* matrix, const kglVector4* eye,
                                          const kglVector4* up, int options, const kglMatrix44* second);
    virtual int EnableCameraEnvironmentMode(int on);
    virtual int SetCameraZebraMode(kglLX_Zebra mode);

    // Display lists: recorded geometry in client memory, owned by the caller.
    virtual kglLX_DisplayList* CreateDisplayList(unsigned sizeHint);
    virtual int AppendDisplayList(kglLX_DisplayList* list, unsigned sizeHint);
    virtual float* AllocDisplayListBuffer(kglLX_Primitives kind, unsigned n);
    virtual int SetDisplayListAllocationDelta(unsigned vertices);
    virtual int EndDisplayList();
    virtual int ExecuteDisplayList(const kglLX_DisplayList* list);
    virtual int DeleteDisplayList(kglLX_DisplayList* list);
    virtual int ScaleDisplayList(kglLX_DisplayList* list, double sx, double sy, double sz);
    virtual int EnumDisplayList(const kglLX_DisplayList* list, kglLX_EnumDListCB* callback);

    // Display blocks: OpenGL display lists compiled from what is drawn in between.
    virtual kglLX_DisplayBlock* CreateDisplayBlock();
    virtual int EndDisplayBlock();
    virtual int ExecuteDisplayBlock(const kglLX_DisplayBlock* block);
    virtual int DeleteDisplayBlock(kglLX_DisplayBlock* block);

    virtual int SetPerspective(float left, float right, float bottom, float top, float zNear, float zFar);
    virtual int SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar);

    virtual int BeginScene();
    virtual int EndScene();

    // Selection. Names outside selection mode change nothing in OpenGL. An object's address
    // goes on the stack as a small id that GetNamePtr turns back into the address until the
    // next EnterSelectionMode; null goes as 0.
    virtual int EnterSelectionMode(uint32_t* hitBuffer, unsigned size);
    virtual int ExitSelectionMode();
    virtual int InitNames();
    virtual int LoadName(unsigned name);
    virtual int PushName(unsigned name);
    virtual int PushNamePtr(const void* object);
    virtual int PopName();
    virtual int IsSelectionMode();

    // Bounding-box mode: begin/vertex/end and executed lists measure instead of drawing, in
    // the frame of the model-view at EnterBBoxMode.
    virtual int EnterBBoxMode();
    virtual const kglBBox& ExitBBoxMode();
    virtual int IsBBoxMode();

    // Feedback: the window-space geometry drawn under each set of names.
    virtual int EnterFeedbackMode(unsigned size);
    virtual kglLX_Feedback* ExitFeedbackMode();
    virtual int DeleteFeedback(kglLX_Feedback* feedback);
    virtual int IsFeedbackMode();
    virtual kglLX_FeedbackGeom* FindFeedbackGeom(const kglLX_Feedback* feedback, const uint32_t* hitRecord);
    virtual int DrawFeedbackGeom(const kglLX_FeedbackGeom* geometry);
    virtual int DeleteFeedbackGeom(kglLX_FeedbackGeom* geometry);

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

    // Polygon tessellation: one contour a polygon, triangles back through the callback.
    virtual kglLX_Tesselator* CreateTesselator(kglLX_TessCallback& callback);
    virtual int TessBeginPolygon(kglLX_Tesselator* tess);
    virtual int TessVertex(kglLX_Tesselator* tess, const kglVector4& position, void* data);
    virtual int TessEndPolygon(kglLX_Tesselator* tess);
    virtual int DeleteTesselator(kglLX_Tesselator* tess);

    // Text drawn as textured cells of one glyph texture. Strings are converted to Windows-1252
    // (characters it lacks become '?'); a length of 0xFFFFFFFF runs to the terminator. Fonts
    // need an open engine but no view; the caller owns a font until DeleteFont.
    virtual kglLX_Font* FontCreate(const char16_t* face);
    virtual kglLX_Font* SelectFont(kglLX_Font* font);
    // Lays the string out from the position along the two directions, one cell height up the
    // second; nothing is measured in bounding-box mode.
    virtual int Text(const kglVector4& position, const kglVector4& xDirection, const kglVector4& yDirection,
                     const char16_t* text, unsigned length);
    virtual int DeleteFont(kglLX_Font* font);
    // The string's width in pixels.
    virtual int GetTextExtents(const char16_t* text, unsigned length);

    // The address pushed as a name by PushNamePtr; null for 0 or an unknown name.
    const void* GetNamePtr(uint32_t name) const;

    // GLU's NURBS renderer with its output coming back as this object's primitives (so an open
    // display list records it). The arguments are GLU's.
    GLUnurbs* gluNewNurbsRenderer();
    int gluNurbsProperty(GLUnurbs* renderer, uint32_t property, float value);
    int gluBeginSurface(GLUnurbs* renderer);
    int gluBeginTrim(GLUnurbs* renderer);
    int gluNurbsCurve(GLUnurbs* renderer, int knotCount, float* knots, int stride, float* control, int order,
                      uint32_t type);
    int gluEndTrim(GLUnurbs* renderer);
    int gluNurbsSurface(GLUnurbs* renderer, int sKnotCount, float* sKnots, int tKnotCount, float* tKnots,
                        int sStride, int tStride, float* control, int sOrder, int tOrder, uint32_t type);
    int gluEndSurface(GLUnurbs* renderer);
    int gluDeleteNurbsRenderer(GLUnurbs* renderer);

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
    // The shader choice and line width, unless a list or block is being recorded.
    void PrepareDrawing();
    // The feedback marker before drawing under changed names.
    void EmitNameMarker();
    // The name operations' common part after their checks: the feedback mirror changed by
    // `change`, OpenGL's stack by `select` in selection mode.
    template <class Mirror, class Select>
    int NameOperation(Mirror change, Select select);
    template <class Mirror, class Select>
    int ChangeNames(Mirror change, Select select);
    int RecordVertex(double x, double y, double z);
    int RecordArray(kglLX_Primitives kind, unsigned count, const auto& vertexAt);
    void ChooseShader();
    void UnbindShader();
    // The single paths behind the overloads of the vertex operations.
    int VertexValue(double x, double y, double z);
    int ColorValue(const kglVector4& c);
    int NormalValue(double x, double y, double z);
    int TexCoordValue(double u, double v);
    // CreateTexture's work after its checks, in whatever context is current.
    kglLX_Texture MakeTexture(const kglImage& image, unsigned maxSize, unsigned flags);
    void SphereMapping(bool on);

    kglLX_Engine engine = kglLX_EngineNone;
    kglLX_Error lastError = kglLX_OK;
    kglLX_Caps caps;
    bool driverStringsRead = false;
    std::string driverStrings[5];
};
