// A display object that records what it is asked to draw: primitives with their vertices and
// attributes, selection names, service changes, render states, matrix calls, lights,
// materials, textures, executed lists and blocks, and texts. Drawing code of leaf kinds, tools
// and the world is tested against it without a context or pixels; it needs no Open. It
// answers extension queries from its own disabled-extension mask, and once told to pass calls
// on it also hands every recorded call to the opened library, so that a test can record what a
// real frame draws.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "KGL_Lorix/kglLorix.h"

enum class kglLX_RecordOp {
    Begin,      // code: the primitive kind
    Vertex,     // value: x, y, z, 1
    Color,      // value: r, g, b, a
    Normal,     // value: x, y, z as given, w 0
    TexCoord,   // value: u, v, 0, 0
    End,
    InitNames,
    LoadName,   // name
    PushName,   // name: the number, or the address for PushNamePtr
    PopName,
    Service,    // code: the service bit; on: its new state
    State,      // code: a kglLX_RecordState; value.x: its new value
    PushMatrix,
    PopMatrix,
    MultMatrix,    // matrix
    MatrixMode,    // code: the mode
    LoadIdentity,
    LoadMatrix,    // matrix
    Translate,     // value: x, y, z, 0
    Scale,         // value: x, y, z, 0
    Rotate,        // value: x, y, z, the angle in degrees
    Ortho,         // value: left, right, bottom, top; value2: near, far, 0, 0
    Perspective,   // as Ortho
    Light,         // code: the index; light: the record
    DisableLights,
    Ambient,       // value: the colour
    Material,      // value: the colour (emission); value2.x: the fifth value (specular)
    Texture,       // object: the texture bound, null to unbind
    CreateTexture, // object: the handle made
    DeleteTexture, // object
    ExecuteList,   // object: the list
    ExecuteBlock,  // object: the block
    Text,          // value: the position; text: the string
};

enum kglLX_RecordState : uint32_t {
    kglLX_StateLineWidth,
    kglLX_StatePointSize,
    kglLX_StateRasterOffsetPlane,
    kglLX_StateLineStipple,      // the pattern number
    kglLX_StatePolygonStipple,   // name: the pattern's first 8 bytes, the first in the lowest byte
    kglLX_StatePolygonMode,
    kglLX_StatePolygonCull,
    kglLX_StateDepthFunc,
    kglLX_StateDrawBuffer,
    kglLX_StateZebra,
    kglLX_StateTexturePerspective,
    kglLX_StateTextureFiltering,  // value.x: minification, value.y: magnification
    kglLX_StateFogMode,
    kglLX_StateFogRange,          // value.x: start, value.y: end
    kglLX_StateFogColor,          // value: the colour
};

struct kglLX_Record {
    kglLX_RecordOp op;
    kglVector4 value{0, 0, 0, 0};
    uint32_t code = 0;
    int on = 0;
    uintptr_t name = 0;
    kglVector4 value2{0, 0, 0, 0};
    kglMatrix44 matrix;
    kglLX_Light light;
    const void* object = nullptr;
    std::u16string text;
};

class kglRecordingLorix : public kglLorix
{
public:
    // Extension queries answer from the mask (kglLX_DisabledExtension bits).
    explicit kglRecordingLorix(uint32_t disabledExtensions = 0) : disabledExtensions(disabledExtensions) {}
    // Also passes every recorded call on to the library that the display object opened, with
    // whatever view is current when the calls come.
    kglRecordingLorix(const kglLorix& opened, uint32_t disabledExtensions)
        : kglLorix(opened), disabledExtensions(disabledExtensions), passOn(true)
    {
    }

    // One primitive as drawn: the name stack at its beginning and its vertices with the
    // colour current at each.
    struct Primitive {
        kglLX_Primitives kind;
        std::vector<uintptr_t> names;
        std::vector<kglVector4> vertices;
        std::vector<kglVector4> colours;
    };

    const std::vector<kglLX_Record>& Records() const { return records; }
    std::vector<Primitive> Primitives() const;
    // Forgets the records; services, names and the colour stay as they are.
    void ClearRecords() { records.clear(); }
    // The values a state took, in order.
    std::vector<double> StateValues(kglLX_RecordState state) const;
    // The records of one kind, in order.
    std::vector<kglLX_Record> RecordsOf(kglLX_RecordOp op) const;

    int QueryExtensionsDisabled(uint32_t bits) const override { return (disabledExtensions & bits) == bits; }

    using kglLorix::AddVertex;
    kglVector4 GetCurrentColor() override;
    int BeginPrimitive(kglLX_Primitives kind, unsigned countHint) override;
    int AddVertex(const kglVector3& v) override;
    int AddVertex2(float x, float y) override;
    int AddVertex3(float x, float y, float z) override;
    int AddVertex3v(const double* v) override;
    int VertexColor(const kglVector4& c) override;
    int VertexColor3(float r, float g, float b) override;
    int VertexColor3v(const double* c) override;
    int VertexColor4(float r, float g, float b, float a) override;
    int VertexColor4v(const double* c) override;
    int VertexNormal(const kglVector4& n) override;
    int VertexNormal3(float x, float y, float z) override;
    int VertexTexCoords(const kglVector2& t) override;
    int VertexTexCoords2(float u, float v) override;
    int EndPrimitive() override;

    int InitNames() override;
    int LoadName(unsigned name) override;
    int PushName(unsigned name) override;
    int PushNamePtr(const void* object) override;
    int PopName() override;

    int IsServiceEnabled(uint32_t service) override;

    int SetLineWidth(float width) override;
    int SetPointSize(float size) override;
    int SetRasterOffsetPlane(int plane) override;
    int SetLineStipple(unsigned char pattern) override;
    int SetPolygonStipple(const unsigned char* pattern) override;
    int SetPolygonMode(kglLX_PolygonMode mode) override;
    int SetPolygonCull(kglLX_PolygonCull cull) override;
    int SetDepthFunc(kglLX_CmpFunc func) override;
    kglLX_CmpFunc GetDepthFunc() override;
    int SetDrawBuffer(kglLX_Buffers buffer) override;

    int MatrixMode(kglLX_MatrixMode mode) override;
    int LoadIdentity() override;
    int LoadMatrix(const kglMatrix44& m) override;
    int Translate(float x, float y, float z) override;
    int Scale(float x, float y, float z) override;
    int Rotate(float angleDeg, float x, float y, float z) override;
    int PushMatrix() override;
    int PopMatrix() override;
    int MultMatrix(const kglMatrix44& m) override;
    int SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar) override;
    int SetPerspective(float left, float right, float bottom, float top, float zNear, float zFar) override;
    // Without passing on, the view transform is whatever was last set (the matrix calls do not
    // change it), and projection and its inverse work on it.
    int GetViewXform(kglLX_ViewXform& xform) override;
    int SetViewXform(const kglLX_ViewXform& xform) override;
    int Project(const kglLX_ViewXform* xform, const kglVector4* in, kglVector4* out, unsigned n) override;
    int UnProject(const kglLX_ViewXform* xform, const kglVector4* in, kglVector4* out, unsigned n) override;
    double VLenToWLen(const kglVector4& p, unsigned pixels) override;

    int SetLight(unsigned index, const kglLX_Light& light) override;
    int DisableAllLights() override;
    int SetAmbientLight(kglVector4 colour) override;
    int SetMaterial(const kglLX_Material& material) override;

    // Without passing on, a made texture is a fresh non-null handle.
    kglLX_Texture CreateTexture(const kglImage& image, unsigned maxSize, unsigned flags) override;
    int SetTexture(kglLX_Texture texture) override;
    int DeleteTexture(kglLX_Texture texture) override;
    int SetTextureFiltering(kglLX_TexFilter minification, kglLX_TexFilter magnification) override;
    int SetTexturePerspective(int on) override;
    int SetCameraZebraMode(kglLX_Zebra mode) override;

    int SetFogMode(kglLX_FogMode mode) override;
    int SetFogRange(double start, double end) override;
    int SetFogColor(kglVector4 colour) override;
    int GetFogColor(kglVector4& colour) override;

    int ExecuteDisplayList(const kglLX_DisplayList* list) override;
    int ExecuteDisplayBlock(const kglLX_DisplayBlock* block) override;

    int Text(const kglVector4& position, const kglVector4& xDirection, const kglVector4& yDirection,
             const char16_t* text, unsigned length) override;

protected:
    // The service operations keep their rules and stacks (the library's when passing on);
    // only the changes are recorded.
    kglLX_Services* ServiceTarget() override;
    void ApplyService(unsigned service, uint32_t on) override;

private:
    kglLX_Record& Add(kglLX_RecordOp op, const kglVector4& value = {0, 0, 0, 0});
    // Records, then answers the library's result when passing on, else `recorded`.
    template <class Call>
    int Pass(int recorded, Call call)
    {
        return passOn ? call() : recorded;
    }
    int Vertex(double x, double y, double z);
    int Color(const kglVector4& c);
    int Name(kglLX_RecordOp op, uintptr_t name);
    kglLX_Record& State(kglLX_RecordState state, double value);

    uint32_t disabledExtensions;
    bool passOn = false;
    std::vector<kglLX_Record> records;
    kglLX_Services services;
    kglVector4 colour{1, 1, 1, 1};
    kglVector4 fogColour{0, 0, 0, 0};
    kglLX_CmpFunc depthFunc = kglLX_Less;
    uintptr_t nextTexture = 0;
    kglLX_ViewXform viewXform;
};
