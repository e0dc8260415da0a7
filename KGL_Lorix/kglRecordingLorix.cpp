// The recording display object: a log of what drawing code asked for, optionally passed on to
// the opened library.
#include "KGL_Lorix/kglRecordingLorix.h"

#include <algorithm>
#include <array>
#include <iterator>

// Appends one record with its op and value and returns it so the caller can fill the other fields;
// the reference holds only until the next append, since the vector may reallocate.
kglLX_Record& kglRecordingLorix::Add(kglLX_RecordOp op, const kglVector4& value)
{
    kglLX_Record& record = records.emplace_back();
    record.op = op;
    record.value = value;
    return record;
}

kglVector4 kglRecordingLorix::GetCurrentColor()
{
    // Without pass-on, the answer is the last colour given to Color.
    return passOn ? kglLorix::GetCurrentColor() : colour;
}

// Answers 0 whatever happens, as the display object does.
int kglRecordingLorix::BeginPrimitive(kglLX_Primitives kind, unsigned countHint)
{
    // A kind past BorderPoints is rejected before anything is recorded, so the log holds only
    // valid kinds.
    if (kind > kglLX_BorderPoints) {
        Error(kglLX_BadEnum);
        return 0;
    }
    // The record is written before the library is called, so the log shows the begin even when the
    // library call fails.
    Add(kglLX_RecordOp::Begin).code = kind;
    if (passOn)
        return kglLorix::BeginPrimitive(kind, countHint);
    Error(kglLX_OK);
    return 0;
}

// Every vertex form ends here: the record gets w = 1, and the library receives the same point as
// three doubles. The temporary array lives until the end of the full expression, so its data
// pointer stays valid during the call.
int kglRecordingLorix::Vertex(double x, double y, double z)
{
    Add(kglLX_RecordOp::Vertex, {x, y, z, 1});
    return Pass(1, [&] { return kglLorix::AddVertex3v(std::array<double, 3>{x, y, z}.data()); });
}

int kglRecordingLorix::AddVertex(const kglVector3& v)
{
    return Vertex(v.x, v.y, v.z);
}

int kglRecordingLorix::AddVertex2(float x, float y)
{
    return Vertex(x, y, 0);
}

int kglRecordingLorix::AddVertex3(float x, float y, float z)
{
    return Vertex(x, y, z);
}

int kglRecordingLorix::AddVertex3v(const double* v)
{
    // A null pointer is neither recorded nor passed on.
    return v ? Vertex(v[0], v[1], v[2]) : 0;
}

int kglRecordingLorix::Color(const kglVector4& c)
{
    // The colour is kept before recording so GetCurrentColor can answer without the library. Every
    // colour overload comes here, the three-component ones with alpha 1: VertexColor3(1, 0, 0)
    // records (1, 0, 0, 1).
    colour = c;
    Add(kglLX_RecordOp::Color, c);
    return Pass(1, [&] { return kglLorix::VertexColor(c); });
}

int kglRecordingLorix::VertexColor(const kglVector4& c)
{
    return Color(c);
}

int kglRecordingLorix::VertexColor3(float r, float g, float b)
{
    return Color({r, g, b, 1});
}

int kglRecordingLorix::VertexColor3v(const double* c)
{
    return c ? Color({c[0], c[1], c[2], 1}) : 0;
}

int kglRecordingLorix::VertexColor4(float r, float g, float b, float a)
{
    return Color({r, g, b, a});
}

int kglRecordingLorix::VertexColor4v(const double* c)
{
    return c ? Color({c[0], c[1], c[2], c[3]}) : 0;
}

int kglRecordingLorix::VertexNormal(const kglVector4& n)
{
    // Normals are stored with w = 0, as directions.
    Add(kglLX_RecordOp::Normal, {n.x, n.y, n.z, 0});
    return Pass(1, [&] { return kglLorix::VertexNormal(n); });
}

int kglRecordingLorix::VertexNormal3(float x, float y, float z)
{
    Add(kglLX_RecordOp::Normal, {x, y, z, 0});
    // Unlike VertexNormal, this passes the float form on to the library's matching overload.
    return Pass(1, [&] { return kglLorix::VertexNormal3(x, y, z); });
}

int kglRecordingLorix::VertexTexCoords(const kglVector2& t)
{
    // Texture coordinates sit in x and y of the value, with z and w at 0.
    Add(kglLX_RecordOp::TexCoord, {t.x, t.y, 0, 0});
    return Pass(1, [&] { return kglLorix::VertexTexCoords(t); });
}

int kglRecordingLorix::VertexTexCoords2(float u, float v)
{
    Add(kglLX_RecordOp::TexCoord, {u, v, 0, 0});
    return Pass(1, [&] { return kglLorix::VertexTexCoords2(u, v); });
}

int kglRecordingLorix::EndPrimitive()
{
    Add(kglLX_RecordOp::End);
    return Pass(1, [&] { return kglLorix::EndPrimitive(); });
}

int kglRecordingLorix::Name(kglLX_RecordOp op, uintptr_t name)
{
    // Names go into the record's name field, not into value; the result is always 1.
    Add(op).name = name;
    return 1;
}

int kglRecordingLorix::InitNames()
{
    Name(kglLX_RecordOp::InitNames, 0);
    return Pass(1, [&] { return kglLorix::InitNames(); });
}

int kglRecordingLorix::LoadName(unsigned name)
{
    Name(kglLX_RecordOp::LoadName, name);
    return Pass(1, [&] { return kglLorix::LoadName(name); });
}

int kglRecordingLorix::PushName(unsigned name)
{
    Name(kglLX_RecordOp::PushName, name);
    return Pass(1, [&] { return kglLorix::PushName(name); });
}

int kglRecordingLorix::PushNamePtr(const void* object)
{
    // An object pointer is logged as an ordinary push with the pointer bits as the name, so
    // Primitives treats it like a numeric name.
    Name(kglLX_RecordOp::PushName, reinterpret_cast<uintptr_t>(object));
    return Pass(1, [&] { return kglLorix::PushNamePtr(object); });
}

int kglRecordingLorix::PopName()
{
    Name(kglLX_RecordOp::PopName, 0);
    return Pass(1, [&] { return kglLorix::PopName(); });
}

kglLX_Services* kglRecordingLorix::ServiceTarget()
{
    // Without pass-on, service states live in the recorder's own set.
    return passOn ? kglLorix::ServiceTarget() : &services;
}

void kglRecordingLorix::ApplyService(unsigned service, uint32_t on)
{
    kglLX_Record& record = Add(kglLX_RecordOp::Service);
    // The record holds the service as its mask bit: service index 3 becomes 8, kglLX_Texture2D.
    record.code = 1u << service;
    record.on = int(on);
    if (passOn)
        kglLorix::ApplyService(service, on);
}

int kglRecordingLorix::IsServiceEnabled(uint32_t service)
{
    if (passOn)
        return kglLorix::IsServiceEnabled(service);
    // Only the lowest set bit of the mask is asked about: Blend | Texture2D asks about bit 3. An
    // empty mask gives a negative bit and the answer 0.
    int bit = kglLX_LowestService(service);
    return bit < 0 ? 0 : int(services.State(unsigned(bit)));
}

kglLX_Record& kglRecordingLorix::State(kglLX_RecordState state, double value)
{
    // The single value goes into value.x; callers with a second value put it into value.y or name.
    kglLX_Record& record = Add(kglLX_RecordOp::State, {value, 0, 0, 0});
    record.code = state;
    return record;
}

int kglRecordingLorix::SetLineWidth(float width)
{
    State(kglLX_StateLineWidth, width);
    return Pass(1, [&] { return kglLorix::SetLineWidth(width); });
}

int kglRecordingLorix::SetPointSize(float size)
{
    State(kglLX_StatePointSize, size);
    return Pass(1, [&] { return kglLorix::SetPointSize(size); });
}

int kglRecordingLorix::SetRasterOffsetPlane(int plane)
{
    State(kglLX_StateRasterOffsetPlane, plane);
    return Pass(1, [&] { return kglLorix::SetRasterOffsetPlane(plane); });
}

int kglRecordingLorix::SetLineStipple(unsigned char pattern)
{
    State(kglLX_StateLineStipple, pattern);
    return Pass(1, [&] { return kglLorix::SetLineStipple(pattern); });
}

int kglRecordingLorix::SetPolygonStipple(const unsigned char* pattern)
{
    if (!pattern)
        return Error(kglLX_BadArgument);
    uintptr_t bytes = 0;
    // The first 8 bytes of the pattern are packed into name, byte 0 lowest: bytes 1 and 2 followed
    // by zeros give 513.
    for (unsigned i = 0; i < 8; ++i) bytes |= uintptr_t(pattern[i]) << (8 * i);
    State(kglLX_StatePolygonStipple, 0).name = bytes;
    return Pass(1, [&] { return kglLorix::SetPolygonStipple(pattern); });
}

int kglRecordingLorix::SetPolygonMode(kglLX_PolygonMode mode)
{
    State(kglLX_StatePolygonMode, mode);
    return Pass(1, [&] { return kglLorix::SetPolygonMode(mode); });
}

int kglRecordingLorix::SetPolygonCull(kglLX_PolygonCull cull)
{
    State(kglLX_StatePolygonCull, cull);
    return Pass(1, [&] { return kglLorix::SetPolygonCull(cull); });
}

int kglRecordingLorix::SetDepthFunc(kglLX_CmpFunc func)
{
    // Kept so that GetDepthFunc can answer without the library.
    depthFunc = func;
    State(kglLX_StateDepthFunc, func);
    return Pass(1, [&] { return kglLorix::SetDepthFunc(func); });
}

kglLX_CmpFunc kglRecordingLorix::GetDepthFunc()
{
    return passOn ? kglLorix::GetDepthFunc() : depthFunc;
}

int kglRecordingLorix::SetDrawBuffer(kglLX_Buffers buffer)
{
    State(kglLX_StateDrawBuffer, buffer);
    return Pass(1, [&] { return kglLorix::SetDrawBuffer(buffer); });
}

int kglRecordingLorix::MatrixMode(kglLX_MatrixMode mode)
{
    Add(kglLX_RecordOp::MatrixMode).code = mode;
    return Pass(1, [&] { return kglLorix::MatrixMode(mode); });
}

int kglRecordingLorix::LoadIdentity()
{
    Add(kglLX_RecordOp::LoadIdentity);
    return Pass(1, [&] { return kglLorix::LoadIdentity(); });
}

int kglRecordingLorix::LoadMatrix(const kglMatrix44& m)
{
    Add(kglLX_RecordOp::LoadMatrix).matrix = m;
    return Pass(1, [&] { return kglLorix::LoadMatrix(m); });
}

int kglRecordingLorix::Translate(float x, float y, float z)
{
    Add(kglLX_RecordOp::Translate, {x, y, z, 0});
    return Pass(1, [&] { return kglLorix::Translate(x, y, z); });
}

int kglRecordingLorix::Scale(float x, float y, float z)
{
    Add(kglLX_RecordOp::Scale, {x, y, z, 0});
    return Pass(1, [&] { return kglLorix::Scale(x, y, z); });
}

int kglRecordingLorix::Rotate(float angleDeg, float x, float y, float z)
{
    Add(kglLX_RecordOp::Rotate, {x, y, z, angleDeg});
    return Pass(1, [&] { return kglLorix::Rotate(angleDeg, x, y, z); });
}

int kglRecordingLorix::PushMatrix()
{
    Add(kglLX_RecordOp::PushMatrix);
    return Pass(1, [&] { return kglLorix::PushMatrix(); });
}

int kglRecordingLorix::PopMatrix()
{
    Add(kglLX_RecordOp::PopMatrix);
    return Pass(1, [&] { return kglLorix::PopMatrix(); });
}

int kglRecordingLorix::MultMatrix(const kglMatrix44& m)
{
    Add(kglLX_RecordOp::MultMatrix).matrix = m;
    return Pass(1, [&] { return kglLorix::MultMatrix(m); });
}

int kglRecordingLorix::SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    // The four planes go into value, near and far into value2.x and value2.y.
    Add(kglLX_RecordOp::Ortho, {left, right, bottom, top}).value2 = {zNear, zFar, 0, 0};
    return Pass(1, [&] { return kglLorix::SetOrtho(left, right, bottom, top, zNear, zFar); });
}

int kglRecordingLorix::SetPerspective(float left, float right, float bottom, float top, float zNear, float zFar)
{
    Add(kglLX_RecordOp::Perspective, {left, right, bottom, top}).value2 = {zNear, zFar, 0, 0};
    return Pass(1, [&] { return kglLorix::SetPerspective(left, right, bottom, top, zNear, zFar); });
}

int kglRecordingLorix::GetViewXform(kglLX_ViewXform& xform)
{
    if (passOn)
        return kglLorix::GetViewXform(xform);
    // Without pass-on, the answer is the transform last given to SetViewXform.
    xform = viewXform;
    return 1;
}

int kglRecordingLorix::SetViewXform(const kglLX_ViewXform& xform)
{
    // The transform is stored whether or not it is passed on.
    viewXform = xform;
    return Pass(1, [&] { return kglLorix::SetViewXform(xform); });
}

int kglRecordingLorix::Project(const kglLX_ViewXform* xform, const kglVector4* in, kglVector4* out, unsigned n)
{
    if (passOn)
        return kglLorix::Project(xform, in, out, n);
    // n = 0 succeeds even with null pointers.
    if (n && (!in || !out))
        return Error(kglLX_BadArgument);
    // A null transform means the stored one.
    const kglLX_ViewXform& v = xform ? *xform : viewXform;
    for (unsigned i = 0; i < n; ++i) {
        // The input's w is replaced by 1, so every point is treated as a position.
        kglVector4 p(in[i].x, in[i].y, in[i].z, 1), clip;
        v.combined.TransformHomogeneous(&p, &clip, 1);
        // A point at w = 0 stops the loop with BadArgument; outputs already written for earlier
        // points stay.
        if (clip.w == 0)
            return Error(kglLX_BadArgument);
        // Normalised device coordinates map to window coordinates with the origin at the bottom
        // left and depth in [0, 1]: with width 200, x = 0 becomes 100 and x = -1 becomes 0.
        out[i] = {(clip.x / clip.w + 1) * 0.5 * v.width, (clip.y / clip.w + 1) * 0.5 * v.height,
                  (clip.z / clip.w + 1) * 0.5, 1};
    }
    return Error(kglLX_OK);
}

int kglRecordingLorix::UnProject(const kglLX_ViewXform* xform, const kglVector4* in, kglVector4* out, unsigned n)
{
    if (passOn)
        return kglLorix::UnProject(xform, in, out, n);
    if (n && (!in || !out))
        return Error(kglLX_BadArgument);
    const kglLX_ViewXform& v = xform ? *xform : viewXform;
    kglMatrix44 inverse;
    // A combined matrix that cannot be inverted fails the whole call before any output is written.
    if (!v.combined.Invert(inverse))
        return Error(kglLX_BadArgument);
    // Sides of 0 count as 1, so the division below never divides by zero.
    double width = std::max(v.width, 1u), height = std::max(v.height, 1u);
    for (unsigned i = 0; i < n; ++i) {
        // The reverse of Project: window x 100 in a width of 200 gives x = 0, and depth 0.5 gives
        // z = 0.
        kglVector4 ndc(2 * in[i].x / width - 1, 2 * in[i].y / height - 1, 2 * in[i].z - 1, 1), p;
        inverse.TransformHomogeneous(&ndc, &p, 1);
        // Dividing by w gives the world point, with w set to 1 in the result.
        out[i] = {p.x / p.w, p.y / p.w, p.z / p.w, 1};
    }
    return Error(kglLX_OK);
}

double kglRecordingLorix::VLenToWLen(const kglVector4& p, unsigned pixels)
{
    if (passOn)
        return kglLorix::VLenToWLen(p, pixels);
    // Measures how long the given number of pixels is in world units at p: p is projected, a copy
    // is shifted right by that many pixels, both are unprojected and their distance is returned.
    // Any failing step gives 0.
    kglVector4 window[2], world[2];
    if (!Project(nullptr, &p, window, 1))
        return 0;
    window[1] = window[0];
    window[1].x += pixels;
    if (!UnProject(nullptr, window, world, 2))
        return 0;
    return world[0].Distance(world[1]);
}

int kglRecordingLorix::SetLight(unsigned index, const kglLX_Light& light)
{
    // The light's index goes into code and the whole light into the record.
    kglLX_Record& record = Add(kglLX_RecordOp::Light);
    record.code = index;
    record.light = light;
    return Pass(1, [&] { return kglLorix::SetLight(index, light); });
}

int kglRecordingLorix::DisableAllLights()
{
    Add(kglLX_RecordOp::DisableLights);
    return Pass(1, [&] { return kglLorix::DisableAllLights(); });
}

int kglRecordingLorix::SetAmbientLight(kglVector4 c)
{
    Add(kglLX_RecordOp::Ambient, c);
    return Pass(1, [&] { return kglLorix::SetAmbientLight(c); });
}

int kglRecordingLorix::SetMaterial(const kglLX_Material& material)
{
    // Emission fills value, and the specular factor goes into value2.x.
    Add(kglLX_RecordOp::Material, material.emission).value2 = {material.specular, 0, 0, 0};
    return Pass(1, [&] { return kglLorix::SetMaterial(material); });
}

kglLX_Texture kglRecordingLorix::CreateTexture(const kglImage& image, unsigned maxSize, unsigned flags)
{
    // Without pass-on, handles are made up as 1, 2, 3 and so on, cast to pointers, and serve only
    // to tell textures apart in the log. The handle is recorded either way, including a null one
    // from a failing library call.
    kglLX_Texture texture = passOn ? kglLorix::CreateTexture(image, maxSize, flags)
                                   : reinterpret_cast<kglLX_Texture>(++nextTexture);
    Add(kglLX_RecordOp::CreateTexture).object = texture;
    return texture;
}

int kglRecordingLorix::SetTexture(kglLX_Texture texture)
{
    Add(kglLX_RecordOp::Texture).object = texture;
    return Pass(1, [&] { return kglLorix::SetTexture(texture); });
}

int kglRecordingLorix::DeleteTexture(kglLX_Texture texture)
{
    Add(kglLX_RecordOp::DeleteTexture).object = texture;
    return Pass(1, [&] { return kglLorix::DeleteTexture(texture); });
}

int kglRecordingLorix::SetTextureFiltering(kglLX_TexFilter minification, kglLX_TexFilter magnification)
{
    // Minification goes into value.x and magnification into value.y.
    State(kglLX_StateTextureFiltering, minification).value.y = magnification;
    return Pass(1, [&] { return kglLorix::SetTextureFiltering(minification, magnification); });
}

int kglRecordingLorix::SetTexturePerspective(int on)
{
    State(kglLX_StateTexturePerspective, on);
    return Pass(1, [&] { return kglLorix::SetTexturePerspective(on); });
}

int kglRecordingLorix::SetCameraZebraMode(kglLX_Zebra mode)
{
    State(kglLX_StateZebra, mode);
    return Pass(1, [&] { return kglLorix::SetCameraZebraMode(mode); });
}

int kglRecordingLorix::SetFogMode(kglLX_FogMode mode)
{
    State(kglLX_StateFogMode, mode);
    return Pass(1, [&] { return kglLorix::SetFogMode(mode); });
}

int kglRecordingLorix::SetFogRange(double start, double end)
{
    // Start goes into value.x and end into value.y.
    State(kglLX_StateFogRange, start).value.y = end;
    return Pass(1, [&] { return kglLorix::SetFogRange(start, end); });
}

int kglRecordingLorix::SetFogColor(kglVector4 c)
{
    fogColour = c;
    // The whole colour replaces the value, overwriting the 0 passed to State.
    State(kglLX_StateFogColor, 0).value = c;
    return Pass(1, [&] { return kglLorix::SetFogColor(c); });
}

int kglRecordingLorix::GetFogColor(kglVector4& c)
{
    if (passOn)
        return kglLorix::GetFogColor(c);
    c = fogColour;
    return 1;
}

int kglRecordingLorix::ExecuteDisplayList(const kglLX_DisplayList* list)
{
    Add(kglLX_RecordOp::ExecuteList).object = list;
    return Pass(1, [&] { return kglLorix::ExecuteDisplayList(list); });
}

int kglRecordingLorix::ExecuteDisplayBlock(const kglLX_DisplayBlock* block)
{
    Add(kglLX_RecordOp::ExecuteBlock).object = block;
    return Pass(1, [&] { return kglLorix::ExecuteDisplayBlock(block); });
}

int kglRecordingLorix::Text(const kglVector4& position, const kglVector4& xDirection, const kglVector4& yDirection,
                            const char16_t* text, unsigned length)
{
    // Null text is rejected here and nothing is recorded, while the library's Text returns OK for
    // null text once its other checks pass.
    if (!text)
        return Error(kglLX_BadArgument);
    // A length of all ones means up to the terminator, the same convention the library uses; the
    // copy is stored so the log outlives the caller's buffer.
    std::u16string s = length == 0xFFFFFFFFu ? std::u16string(text) : std::u16string(text, length);
    Add(kglLX_RecordOp::Text, position).text = s;
    return Pass(1, [&] { return kglLorix::Text(position, xDirection, yDirection, text, length); });
}

std::vector<double> kglRecordingLorix::StateValues(kglLX_RecordState state) const
{
    std::vector<double> values;
    // Values come in the order they were set: SetLineWidth(1) then SetLineWidth(2) gives {1, 2}.
    for (const kglLX_Record& r : records)
        if (r.op == kglLX_RecordOp::State && r.code == state)
            values.push_back(r.value.x);
    return values;
}

std::vector<kglLX_Record> kglRecordingLorix::RecordsOf(kglLX_RecordOp op) const
{
    std::vector<kglLX_Record> list;
    // Returns copies, so records added later do not change the list.
    std::copy_if(records.begin(), records.end(), std::back_inserter(list),
                 [op](const kglLX_Record& r) { return r.op == op; });
    return list;
}

// Replays the log into primitives. Each Begin starts a primitive with a copy of the name stack as
// it stands then, so names changed inside a primitive do not affect it. Each vertex between Begin
// and End is paired with the current colour, which starts white and carries across primitives;
// vertices outside a primitive are dropped.
std::vector<kglRecordingLorix::Primitive> kglRecordingLorix::Primitives() const
{
    std::vector<Primitive> primitives;
    std::vector<uintptr_t> names;
    kglVector4 current{1, 1, 1, 1};
    bool open = false;
    for (const kglLX_Record& r : records) {
        switch (r.op) {
        case kglLX_RecordOp::Begin:
            primitives.push_back({kglLX_Primitives(r.code), names, {}, {}});
            open = true;
            break;
        case kglLX_RecordOp::Vertex:
            if (open) {
                primitives.back().vertices.push_back(r.value);
                primitives.back().colours.push_back(current);
            }
            break;
        case kglLX_RecordOp::Color: current = r.value; break;
        case kglLX_RecordOp::End: open = false; break;
        case kglLX_RecordOp::InitNames: names.clear(); break;
        case kglLX_RecordOp::LoadName:
            // LoadName replaces the top name and does nothing on an empty stack.
            if (!names.empty())
                names.back() = r.name;
            break;
        case kglLX_RecordOp::PushName: names.push_back(r.name); break;
        case kglLX_RecordOp::PopName:
            // Popping an empty stack is ignored rather than failing.
            if (!names.empty())
                names.pop_back();
            break;
        default: break;
        }
    }
    return primitives;
}
