// A display object that draws nothing and records what it is asked to draw: primitives with
// their vertices and attributes, selection names, service changes, line and point sizes, the
// raster offset plane and the matrix stack calls. Drawing code of leaf
// kinds and tools is tested against it without a context or pixels; it needs no Open.
#pragma once

#include <cstdint>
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
    MultMatrix,
};

enum kglLX_RecordState : uint32_t { kglLX_StateLineWidth, kglLX_StatePointSize, kglLX_StateRasterOffsetPlane };

struct kglLX_Record {
    kglLX_RecordOp op;
    kglVector4 value{0, 0, 0, 0};
    uint32_t code = 0;
    int on = 0;
    uintptr_t name = 0;
};

class kglRecordingLorix : public kglLorix
{
public:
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

    using kglLorix::AddVertex;
    kglVector4 GetCurrentColor() override { return colour; }
    int BeginPrimitive(kglLX_Primitives kind, unsigned countHint) override;
    int AddVertex(const kglVector3& v) override { return Vertex(v.x, v.y, v.z); }
    int AddVertex2(float x, float y) override { return Vertex(x, y, 0); }
    int AddVertex3(float x, float y, float z) override { return Vertex(x, y, z); }
    int AddVertex3v(const double* v) override { return v ? Vertex(v[0], v[1], v[2]) : 0; }
    int VertexColor(const kglVector4& c) override { return Color(c); }
    int VertexColor3(float r, float g, float b) override { return Color({r, g, b, 1}); }
    int VertexColor3v(const double* c) override { return c ? Color({c[0], c[1], c[2], 1}) : 0; }
    int VertexColor4(float r, float g, float b, float a) override { return Color({r, g, b, a}); }
    int VertexColor4v(const double* c) override { return c ? Color({c[0], c[1], c[2], c[3]}) : 0; }
    int VertexNormal(const kglVector4& n) override { return Add(kglLX_RecordOp::Normal, {n.x, n.y, n.z, 0}); }
    int VertexNormal3(float x, float y, float z) override { return Add(kglLX_RecordOp::Normal, {x, y, z, 0}); }
    int VertexTexCoords(const kglVector2& t) override { return Add(kglLX_RecordOp::TexCoord, {t.x, t.y, 0, 0}); }
    int VertexTexCoords2(float u, float v) override { return Add(kglLX_RecordOp::TexCoord, {u, v, 0, 0}); }
    int EndPrimitive() override { return Add(kglLX_RecordOp::End, {0, 0, 0, 0}); }

    int InitNames() override;
    int LoadName(unsigned name) override;
    int PushName(unsigned name) override { return Name(kglLX_RecordOp::PushName, name); }
    int PushNamePtr(const void* object) override;
    int PopName() override;

    int IsServiceEnabled(uint32_t service) override;

    int SetLineWidth(float width) override { return State(kglLX_StateLineWidth, width); }
    int SetPointSize(float size) override { return State(kglLX_StatePointSize, size); }
    int SetRasterOffsetPlane(int plane) override { return State(kglLX_StateRasterOffsetPlane, plane); }
    int PushMatrix() override { return Add(kglLX_RecordOp::PushMatrix, {0, 0, 0, 0}); }
    int PopMatrix() override { return Add(kglLX_RecordOp::PopMatrix, {0, 0, 0, 0}); }
    int MultMatrix(const kglMatrix44&) override { return Add(kglLX_RecordOp::MultMatrix, {0, 0, 0, 0}); }
    // The view transform is whatever was last set; the matrix calls do not change it.
    int GetViewXform(kglLX_ViewXform& xform) override;
    int SetViewXform(const kglLX_ViewXform& xform) override;

protected:
    // The service operations keep their rules and stacks; only the changes are recorded.
    kglLX_Services* ServiceTarget() override { return &services; }
    void ApplyService(unsigned service, uint32_t on) override;

private:
    int Add(kglLX_RecordOp op, const kglVector4& value);
    int Vertex(double x, double y, double z) { return Add(kglLX_RecordOp::Vertex, {x, y, z, 1}); }
    int Color(const kglVector4& c);
    int Name(kglLX_RecordOp op, uintptr_t name);
    int State(kglLX_RecordState state, double value);

    std::vector<kglLX_Record> records;
    kglLX_Services services;
    kglVector4 colour{1, 1, 1, 1};
    kglLX_ViewXform viewXform;
};
