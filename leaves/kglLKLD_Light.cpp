// Light data, the glyph table and glyphs, and the light-parameter lookup.
#include "leaves/kglLKLD_Light.h"

#include <cmath>

#include "KGL_Lorix/kglLorix.h"
#include "core/kglMatrix44.h"
#include "core/kglRand15.h"
#include "scene/kglRendShaderParam.h"
#include "scene/kglRenderer.h"
#include "scene/kglShaderList.h"

// Resets only the kglLightData fields. glyphSize is not touched, so calling Init on a live light
// keeps its glyph sizing.
void kglLKLD_Light::Init()
{
    type = LIGHT_TYPE_NONE;
    position = {0, 0, 0, 1};
    target = {0, 0, -1, 1};
    coneAngle = 180.0;
    colour = {1, 1, 1, 1};
    intensity = 1.0;
}

int kglLKLD_Light::Copy(const kglLKLD_Light& other)
{
    // The base assignment copies only the light fields. glyphSize belongs to this class, so it is
    // copied separately; without this line a copy would keep its own glyph size.
    kglLightData::operator=(other);
    glyphSize = other.glyphSize;
    return 1;
}

namespace {

kglLightGlyphTable MakeGlyphTable()
{
    kglRand15 random;
    // value() divides Next() by 16383 and subtracts 1, so a draw of 0 gives -1 and a draw of 16383
    // gives 0. A fresh kglRand15 drawn in the same order yields the same table each time.
    auto value = [&] { return random.Next() / 16383.0 - 1; };
    kglLightGlyphTable table;
    for (kglVector4& d : table.directions) {
        d = {value(), value(), value(), 1};
        // When Normalize returns less than 1e-6, the random vector is too short to give a
        // direction, and +z is used instead. In both cases w is then set back to 1.
        if (d.Normalize() < 1e-6)
            d = {0, 0, 1, 1};
        d.w = 1;
    }
    for (int i = 0; i < 16; i++) {
        // Each ray pair holds a start offset of up to 0.3 across the beam, then the beam
        // direction. Frame turns both into the light's aim when drawn.
        table.rays[2 * i] = {0.3 * value(), 0.3 * value(), 0, 1};
        table.rays[2 * i + 1] = {0, 0, 1, 1};
    }
    for (int n = 0; n < 16; n++) {
        double a = 2 * kglPi * n / 16;
        table.circle[n] = {std::cos(a), std::sin(a), 0, 1};
    }
    return table;
}

// An orthonormal frame whose z axis is the unit direction d.
struct Frame {
    kglVector4 x, y, z;
    explicit Frame(const kglVector4& d) : z(d)
    {
        // The helper axis is chosen away from d so the cross product never nears zero. For d = (0,
        // 0, 1), helper is (1, 0, 0), x becomes (0, -1, 0) and y becomes (1, 0, 0).
        kglVector4 helper = std::fabs(d.x) < 0.9 ? kglVector4(1, 0, 0) : kglVector4(0, 1, 0);
        x = kglVec3Cross(helper, z);
        x.Normalize();
        y = kglVec3Cross(z, x);
    }
    kglVector4 operator()(const kglVector4& v) const { return x * v.x + y * v.y + z * v.z; }
};

void Segment(kglLorix& display, const kglVector4& a, const kglVector4& b)
{
    display.AddVertex3v(&a.x);
    display.AddVertex3v(&b.x);
}

// Lines x = k and y = k of the square [-s/2, s/2]² at steps of s/8.
void AreaGrid(kglLorix& display, double s)
{
    double step = s / 8;
    // The negated test also returns for a NaN or non-positive s. For s = 8, the step is 1 and nine
    // lines run each way, from -4 to 4.
    if (!(step > 1e-6))
        return;
    for (int i = 0; i <= 8; i++) {
        double k = -s / 2 + i * step;
        Segment(display, {k, -s / 2, 0, 1}, {k, s / 2, 0, 1});
        Segment(display, {-s / 2, k, 0, 1}, {s / 2, k, 0, 1});
    }
}

}  // namespace

const kglLightGlyphTable& kglGetLightGlyphTable()
{
    // The table is built on the first call and shared by every later caller and every light.
    static const kglLightGlyphTable table = MakeGlyphTable();
    return table;
}

void kglDrawLightGlyph(kglLorix& display, double s, const kglLKLD_Light& light)
{
    const kglLightGlyphTable& table = kglGetLightGlyphTable();
    const kglVector4& p = light.position;
    // Point, parallel and spot glyphs start at the position and follow the unit aim towards the
    // target. Area and default glyphs are drawn about the origin.
    kglVector4 d = light.target - light.position;
    d.Normalize();
    Frame frame(d);
    display.BeginPrimitive(kglLX_Lines, 0);
    switch (light.type) {
        case LIGHT_TYPE_POINT:
            for (const kglVector4& u : table.directions)
                Segment(display, p, p + u * s);
            break;
        case LIGHT_TYPE_PARALLEL:
            for (int i = 0; i < 16; i++) {
                kglVector4 from = p + frame(table.rays[2 * i]) * s;
                Segment(display, from, from + frame(table.rays[2 * i + 1]) * s);
            }
            break;
        case LIGHT_TYPE_SPOT: {
            // h is half the cone in radians. A cone of 60 gives h = 30°, so each circle point
            // becomes (0.5 cos a, 0.5 sin a, 0.866), a unit ray on the cone. A cone of 180 lays
            // the rays flat across d.
            double h = light.coneAngle * 0.01745329251994 / 2;
            for (const kglVector4& c : table.circle) {
                kglVector4 onCone{c.x * std::sin(h), c.y * std::sin(h), std::cos(h), 1};
                Segment(display, p, p + frame(onCone) * s);
            }
            Segment(display, p, p + d * s);
            break;
        }
        case LIGHT_TYPE_AREA: AreaGrid(display, s); break;
        // Any other type, including the LIGHT_TYPE_NONE that Init sets, draws three axis segments
        // of length s.
        default:
            Segment(display, {-s / 2, 0, 0, 1}, {s / 2, 0, 0, 1});
            Segment(display, {0, -s / 2, 0, 1}, {0, s / 2, 0, 1});
            Segment(display, {0, 0, -s / 2, 1}, {0, 0, s / 2, 1});
            break;
    }
    display.EndPrimitive();
}

int kglLightFindParam(kglRenderer& renderer, kglShaderInfo& shader, const kglString& name, kglShaderParam& out)
{
    if (name.IsEmpty())
        return 0;
    // The shader's own parameter takes priority over the renderer's declaration of the same name.
    if (kglShaderParam* own = shader.FindParam(name.GetBuffer())) {
        out.Assign(*own);
        return 1;
    }
    kglShaderRef ref{shader.id, shader.name};
    // Asks the renderer how many parameters this shader declares. A zero or negative count skips
    // the loop and returns 0.
    intptr_t count = renderer.MessageProc(RENDERER_MSG_PARAM_COUNT, reinterpret_cast<intptr_t>(&ref), 0);
    for (int32_t i = 0; i < count; i++) {
        kglShaderParamQuery query{&ref, i};
        kglRend_ShaderParam declaration;
        renderer.MessageProc(RENDERER_MSG_PARAM_DECL, reinterpret_cast<intptr_t>(&query),
                             reinterpret_cast<intptr_t>(&declaration));
        // The first declaration whose name matches is used, and the search stops there.
        if (declaration.name == name) {
            out.SetFromRendParam(declaration);
            return 1;
        }
    }
    return 0;
}
