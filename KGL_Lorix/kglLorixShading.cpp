// Lights, material and the choice of the per-pixel lighting program for what is drawn next.
#include <algorithm>
#include <string>

#include "KGL_Lorix/kglLorix.h"
#include "KGL_Lorix/kglLorixLibrary.h"

namespace {

// Narrows four doubles to GLfloat for the fixed-function parameter calls.
void SetFloats(GLfloat* out, double r, double g, double b, double a)
{
    out[0] = GLfloat(r);
    out[1] = GLfloat(g);
    out[2] = GLfloat(b);
    out[3] = GLfloat(a);
}

GLint MaxLights()
{
    // 8 is the answer when the query leaves count unwritten.
    GLint count = 8;
    glGetIntegerv(GL_MAX_LIGHTS, &count);
    return count;
}

}  // namespace

int kglLorix::SetMaterial(const kglLX_Material& material)
{
    if (!CheckView())
        return 0;
    GLfloat specular[4], emission[4];
    // Specular is capped at 1 and used for all four components, alpha included; shininess is
    // always 128, the largest OpenGL accepts.
    double s = std::min(material.specular, 1.0);
    SetFloats(specular, s, s, s, s);
    SetFloats(emission, material.emission.x, material.emission.y, material.emission.z, material.emission.w);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 128);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emission);
    // ChooseShader reloads the program's uniforms for this view before its next draw.
    lib.current->reloadUniforms = true;
    return Error(kglLX_OK);
}

int kglLorix::SetLight(unsigned index, const kglLX_Light& light)
{
    if (!CheckView())
        return 0;
    // Indices are checked against the implementation's light count, not a fixed 8.
    if (index >= unsigned(MaxLights()))
        return Error(kglLX_BadArgument);
    GLenum id = GL_LIGHT0 + index;
    // A disabled light is only switched off; its other parameters stay as they were.
    if (!light.enabled) {
        glDisable(id);
        return Error(kglLX_OK);
    }

    GLfloat diffuse[4], specular[4], position[4];
    const kglVector4& c = light.colour;
    double k = light.specularScale;
    SetFloats(diffuse, c.x, c.y, c.z, 1);
    // Specular is the colour scaled by specularScale; e.g. colour (1, 0.5, 0) with scale 2 gives
    // (2, 1, 0, 1).
    SetFloats(specular, c.x * k, c.y * k, c.z * k, 1);
    glLightfv(id, GL_DIFFUSE, diffuse);
    glLightfv(id, GL_SPECULAR, specular);

    const kglVector4& p = light.position;
    const kglVector4& d = light.direction;
    switch (light.type) {
    case kglLX_PointLight:
        SetFloats(position, p.x, p.y, p.z, 1);
        glLightfv(id, GL_POSITION, position);
        // A cutoff of 180 turns off any spot cone left from earlier settings.
        glLightf(id, GL_SPOT_CUTOFF, 180);
        break;
    case kglLX_DirectionalLight:
        // With w = 0 OpenGL reads the position as the direction towards the light, hence the
        // negated direction.
        SetFloats(position, -d.x, -d.y, -d.z, 0);
        glLightfv(id, GL_POSITION, position);
        glLightf(id, GL_SPOT_CUTOFF, 180);
        break;
    case kglLX_SpotLight: {
        SetFloats(position, p.x, p.y, p.z, 1);
        const GLfloat direction[3] = {GLfloat(d.x), GLfloat(d.y), GLfloat(d.z)};
        glLightfv(id, GL_POSITION, position);
        glLightfv(id, GL_SPOT_DIRECTION, direction);
        glLightf(id, GL_SPOT_CUTOFF, GLfloat(light.spotCutoff));
        glLightf(id, GL_SPOT_EXPONENT, 0.2f);
        break;
    }
    // For an unknown type, the colours above are already set but the light is not enabled.
    default: return Error(kglLX_BadArgument);
    }
    glEnable(id);
    return Error(kglLX_OK);
}

int kglLorix::DisableAllLights()
{
    if (!CheckView())
        return 0;
    for (GLint light = 0, count = MaxLights(); light < count; ++light)
        glDisable(GL_LIGHT0 + GLenum(light));
    return Error(kglLX_OK);
}

int kglLorix::SetAmbientLight(kglVector4 colour)
{
    if (!CheckView())
        return 0;
    GLfloat ambient[4];
    SetFloats(ambient, colour.x, colour.y, colour.z, colour.w);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    return Error(kglLX_OK);
}

void kglLorix::UnbindShader()
{
    // Nothing to unbind without shader objects or a current view.
    if (!lib.shaderObjects || !lib.current)
        return;
    kglLX_ARB.UseProgramObject(0);
    // Clearing the view's record makes ChooseShader bind the program again next time.
    lib.current->program = 0;
}

// Lit, untextured geometry is shaded per pixel by a program generated for the enabled lights;
// everything else keeps OpenGL's fixed-function path.
void kglLorix::ChooseShader()
{
    // Picking draws names, not colours: no program is bound during a selection pass.
    if (!lib.shaderObjects || lib.selection)
        return;
    kglLX_View& view = *lib.current;
    // Service 12 starts on in a new view; with it off, with lighting off, with texturing on, or
    // with per-pixel lighting disabled, the fixed-function path is kept.
    if (QueryExtensionsDisabled(kglLX_NoPerPixelLighting) || !view.services.State(12) ||
        !glIsEnabled(GL_LIGHTING) || glIsEnabled(GL_TEXTURE_2D)) {
        UnbindShader();
        return;
    }

    // A new program is generated when none exists or when the enabled lights differ from those it
    // was generated for.
    lib.phong.signature = kglLX_LightSignature();
    if (!lib.program.Exists() || lib.phong.signature != lib.phong.generated) {
        std::string vertexText, fragmentText;
        // When generation fails, the previous program is kept.
        if (lib.phong.Generate(vertexText, fragmentText)) {
            lib.program.Delete();
            lib.program.Create(vertexText, fragmentText);
            // A new program holds no uniform values yet, whichever view binds it next.
            for (auto& v : lib.views)
                v->reloadUniforms = true;
        }
    }
    if (!lib.program.Exists())
        return;
    // The program is only rebound when this view last had a different one.
    if (view.program != lib.program.program) {
        kglLX_ARB.UseProgramObject(lib.program.program);
        view.program = lib.program.program;
    }
    if (view.reloadUniforms) {
        view.reloadUniforms = false;
        kglLX_LoadPhongUniforms(lib.program.program);
    }
}
