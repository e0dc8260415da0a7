// Text generation, compilation and uniforms of the per-pixel lighting program.
#include "KGL_Lorix/GL_ShaderCreator.h"

#include <cmath>
#include <cstdio>
#include <numbers>

#include "core/kglDebug.h"

namespace {

// Eight lights, matching the LightSources[8] array in FragmentHeader and the eight 4-bit codes
// that fit in a 32-bit signature; changing one means changing the others.
constexpr unsigned LightCount = 8;
// These values are the low three bits of a light's 4-bit code, and bit 3 (value 8) marks the light
// as enabled. That is why code 0 means a disabled light even though Directional is also 0.
enum LightKind : uint32_t { Directional = 0, Point = 1, Spot = 2 };

// fOrtho takes projection element [3][3], which glOrtho sets to 1 and glFrustum sets to 0. The
// fragment text tests it for 1.0 to pick the orthographic eye vector. With fFogEnable 0, mix
// yields 1.0 and fog is off. With fFogEnable 1 it yields linear fog, since v_P.z is minus the eye
// distance: with end 100, start 10 (scale 1/90) and a distance of 55, the factor is (100 - 55) /
// 90 = 0.5.
const char VertexText[] =
    "varying vec3  v_N;\n"
    "varying vec3  v_P;\n"
    "varying float fOrtho;\n"
    "varying float fogfactor;\n"
    "uniform float fFogEnable;\n"
    "\n"
    "void main()\n"
    "{\n"
    "  v_N = normalize(gl_NormalMatrix * gl_Normal);\n"
    "  v_P = vec3(gl_ModelViewMatrix * gl_Vertex);\n"
    "  fOrtho = gl_ProjectionMatrix[3][3];\n"
    "  gl_FogFragCoord = -v_P.z;\n"
    "  fogfactor = mix(1.0, (gl_Fog.end + v_P.z) * gl_Fog.scale, fFogEnable);\n"
    "  gl_Position = ftransform();\n"
    "}\n";

// This leaves main() open, so the per-light blocks and then FragmentTail must be appended in that
// order. The Shade functions add into the global diffuse and specular, and ambient comes only from
// gl_LightModel. N is flipped to face the viewer: in orthographic view that is when N.z < 0, and
// in perspective it is when N points along P, the eye-to-surface direction. ShadeDistant uses a
// half vector with the viewer at +z. ShadePoint and ShadeSpot reflect L about N and compare the
// result with E. ShadeSpot's falloff is only called above the cutoff, so its base is positive:
// cosCutoff 0.5, spotEffect 0.75 and exponent 2 give ((0.75 - 0.5) / 0.5)^2 = 0.25.
const char FragmentHeader[] =
    "varying vec3  v_N;\n"
    "varying vec3  v_P;\n"
    "varying float fOrtho;\n"
    "varying float fogfactor;\n"
    "\n"
    "vec4 ambient;\n"
    "vec4 diffuse;\n"
    "vec4 specular;\n"
    "\n"
    "struct LightSourceParameters\n"
    "{\n"
    "  vec4  ambient;\n"
    "  vec4  diffuse;\n"
    "  vec4  specular;\n"
    "  vec4  position;\n"
    "  vec3  spotDirection;\n"
    "  float spotExponent;\n"
    "  float spotCutoff;\n"
    "  float spotCosCutoff;\n"
    "  float constantAttenuation;\n"
    "  float linearAttenuation;\n"
    "  float quadraticAttenuation;\n"
    "};\n"
    "uniform LightSourceParameters LightSources[8];\n"
    "\n"
    "uniform vec4  FM_emission;\n"
    "uniform vec4  FM_ambient;\n"
    "uniform vec4  FM_diffuse;\n"
    "uniform vec4  FM_specular;\n"
    "uniform float FM_shininess;\n"
    "\n"
    "void ShadeDistant(in int i, in vec3 N, in vec3 L, in vec3 P, in float NdotL)\n"
    "{\n"
    "  vec3 H = normalize(L + vec3(0.0, 0.0, 1.0));\n"
    "  diffuse  += LightSources[i].diffuse * NdotL;\n"
    "  specular += LightSources[i].specular * pow(max(dot(N, H), 0.0), FM_shininess);\n"
    "}\n"
    "\n"
    "void ShadePoint(in int i, in vec3 N, in vec3 L, in vec3 E, in float NdotL)\n"
    "{\n"
    "  vec3 R = reflect(-L, N);\n"
    "  diffuse  += LightSources[i].diffuse * NdotL;\n"
    "  specular += LightSources[i].specular * pow(max(dot(R, E), 0.0), FM_shininess);\n"
    "}\n"
    "\n"
    "void ShadeSpot(in int i, in vec3 N, in vec3 L, in vec3 E, in float NdotL, in float spotEffect)\n"
    "{\n"
    "  float attenuation = pow((spotEffect - LightSources[i].spotCosCutoff) /\n"
    "                          (1.0 - LightSources[i].spotCosCutoff), LightSources[i].spotExponent);\n"
    "  vec3 R = reflect(-L, N);\n"
    "  diffuse  += LightSources[i].diffuse * attenuation * NdotL;\n"
    "  specular += LightSources[i].specular * attenuation * pow(max(dot(R, E), 0.0), FM_shininess);\n"
    "}\n"
    "\n"
    "void main()\n"
    "{\n"
    "  ambient  = gl_LightModel.ambient;\n"
    "  diffuse  = vec4(0.0);\n"
    "  specular = vec4(0.0);\n"
    "  vec3 N = normalize(v_N);\n"
    "  vec3 P = normalize(v_P);\n"
    "  if (fOrtho == 1.0 ? N.z < 0.0 : dot(N, P) > 0.0)\n"
    "    N = -N;\n"
    "  vec3 E = fOrtho == 1.0 ? vec3(0.0, 0.0, 1.0) : -P;\n"
    "  float NdotL;\n"
    "  vec3  L;\n"
    "\n";

// This block has two %u fields. Position.xyz is taken as the direction toward the light, as for w
// = 0 lights.
const char DirectionalBlock[] =
    "  L     = normalize(LightSources[%u].position.xyz);\n"
    "  NdotL = dot(N,L);\n"
    "  if (NdotL > 0.0)\n"
    "    ShadeDistant(%u, N, L, P, NdotL);\n"
    "\n";

// This block has two %u fields. L runs from the surface point toward the light's eye-space
// position.
const char PointBlock[] =
    "  L     = normalize(LightSources[%u].position.xyz - v_P);\n"
    "  NdotL = dot(N,L);\n"
    "  if (NdotL > 0.0)\n"
    "    ShadePoint(%u, N, L, E, NdotL);\n"
    "\n";

// This block has four %u fields. The cone test runs only for lit faces (NdotL > 0), and the light
// contributes only when the angle to the spot direction is inside the cutoff.
const char SpotBlock[] =
    "  L     = normalize(LightSources[%u].position.xyz - v_P);\n"
    "  NdotL = dot(N,L);\n"
    "  if (NdotL > 0.0)\n"
    "  {\n"
    "    float spotEffect = dot(normalize(LightSources[%u].spotDirection), -L);\n"
    "    if (spotEffect > LightSources[%u].spotCosCutoff)\n"
    "      ShadeSpot(%u, N, L, E, NdotL, spotEffect);\n"
    "  }\n"
    "\n";

// This closes main(). Alpha comes from the material's diffuse alpha alone, and the colour is
// fogged before it is clamped to 0..1.
const char FragmentTail[] =
    "  vec4 color =\n"
    "    FM_emission +\n"
    "    (ambient  * FM_ambient) +\n"
    "    (diffuse  * FM_diffuse) +\n"
    "    (specular * FM_specular);\n"
    "  color.a = FM_diffuse.a;\n"
    "\n"
    "  gl_FragColor = clamp(mix(gl_Fog.color, color, fogfactor), 0.0, 1.0);\n"
    "}\n";

// Light 0 sits in bits 28-31 and light 7 in bits 0-3. For example, light 2 is shifted right by 20.
uint32_t LightCode(uint32_t signature, unsigned light)
{
    return (signature >> (28 - 4 * light)) & 0xF;
}

// The light number is passed four times to fill the most placeholders any block has; blocks with
// fewer %u fields ignore the extra arguments. snprintf cuts output at 511 characters, and each
// block with a one-digit light number fits well inside that.
void AppendBlock(std::string& text, const char* block, unsigned light)
{
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, block, light, light, light, light);
    text += buffer;
}

// Logged only: a program that fails to build draws as the driver decides, as before.
void LogBuildFailure(GLhandleARB object, GLenum status, const char* what)
{
    // A nonzero status means the compile or link succeeded, so nothing is logged.
    GLint ok = 0;
    kglLX_ARB.GetObjectParameteriv(object, status, &ok);
    if (ok)
        return;
    // The log starts empty, so a driver that writes nothing prints an empty message. GetInfoLog is
    // bounded by the buffer size.
    char log[1024] = "";
    kglLX_ARB.GetInfoLog(object, sizeof log, nullptr, log);
    kglDebugPrintf("[GL_SC_Phong] %s failed: %s\n", what, log);
}

// A location of -1 means the linked program has no active uniform of that name, which can happen
// for fields the generated text never reads; such names are skipped.
void SetUniform4(GLhandleARB program, const char* name, const GLfloat* v)
{
    GLint location = kglLX_ARB.GetUniformLocation(program, name);
    if (location != -1)
        kglLX_ARB.Uniform4fv(location, 1, v);
}

void SetUniform3(GLhandleARB program, const char* name, const GLfloat* v)
{
    GLint location = kglLX_ARB.GetUniformLocation(program, name);
    if (location != -1)
        kglLX_ARB.Uniform3fv(location, 1, v);
}

void SetUniform1(GLhandleARB program, const char* name, GLfloat v)
{
    GLint location = kglLX_ARB.GetUniformLocation(program, name);
    if (location != -1)
        kglLX_ARB.Uniform1f(location, v);
}

// Reads the fixed-function state of GL_LIGHT0 + light and copies it into LightSources[light].
// spotCosCutoff is derived from the cutoff angle in degrees: 180 gives cos(pi) = -1, and 60 gives
// 0.5.
void LoadLightUniforms(GLhandleARB program, unsigned light)
{
    GLenum id = GL_LIGHT0 + light;
    GLfloat ambient[4], diffuse[4], specular[4], position[4], direction[3], exponent, cutoff;
    glGetLightfv(id, GL_AMBIENT, ambient);
    glGetLightfv(id, GL_DIFFUSE, diffuse);
    glGetLightfv(id, GL_SPECULAR, specular);
    glGetLightfv(id, GL_POSITION, position);
    glGetLightfv(id, GL_SPOT_DIRECTION, direction);
    glGetLightfv(id, GL_SPOT_EXPONENT, &exponent);
    glGetLightfv(id, GL_SPOT_CUTOFF, &cutoff);

    char name[64];
    // Each call overwrites the one shared buffer and returns it, so every name must be used before
    // the next call. The statements below keep that order.
    auto member = [&](const char* field) {
        std::snprintf(name, sizeof name, "LightSources[%u].%s", light, field);
        return name;
    };
    SetUniform4(program, member("ambient"), ambient);
    SetUniform4(program, member("diffuse"), diffuse);
    SetUniform4(program, member("specular"), specular);
    SetUniform4(program, member("position"), position);
    SetUniform3(program, member("spotDirection"), direction);
    SetUniform1(program, member("spotExponent"), exponent);
    SetUniform1(program, member("spotCutoff"), cutoff);
    SetUniform1(program, member("spotCosCutoff"), GLfloat(std::cos(cutoff * std::numbers::pi / 180.0)));
}

}  // namespace

// The single table of driver entry points. Load must succeed before Create, Delete or any uniform
// call, since all of them call through these pointers.
kglLX_ShaderObjects kglLX_ARB;

namespace {

// Casts the generic address from eglGetProcAddress to the entry's own function-pointer type.
template <class F>
bool Lookup(F& entry, const char* name)
{
    entry = reinterpret_cast<F>(eglGetProcAddress(name));
    return entry != nullptr;
}

}  // namespace

bool kglLX_ShaderObjects::Load()
{
    // Bitwise & instead of && makes every lookup run after a failure too, so every entry the
    // driver has is filled. The result is true only if no entry came back null.
    return Lookup(CreateShaderObject, "glCreateShaderObjectARB") & Lookup(ShaderSource, "glShaderSourceARB") &
           Lookup(CompileShader, "glCompileShaderARB") &
           Lookup(CreateProgramObject, "glCreateProgramObjectARB") &
           Lookup(AttachObject, "glAttachObjectARB") & Lookup(LinkProgram, "glLinkProgramARB") &
           Lookup(UseProgramObject, "glUseProgramObjectARB") & Lookup(DetachObject, "glDetachObjectARB") &
           Lookup(DeleteObject, "glDeleteObjectARB") &
           Lookup(GetObjectParameteriv, "glGetObjectParameterivARB") &
           Lookup(GetInfoLog, "glGetInfoLogARB") & Lookup(GetUniformLocation, "glGetUniformLocationARB") &
           Lookup(Uniform1f, "glUniform1fARB") & Lookup(Uniform3fv, "glUniform3fvARB") &
           Lookup(Uniform4fv, "glUniform4fvARB");
}

// Each pass shifts the earlier codes left by 4, so light 0 ends in the top nibble. With only light
// 0 enabled as a point light (code 9), the result is 0x90000000. A cutoff of 180 is OpenGL's value
// for a light that is not a spotlight.
uint32_t kglLX_LightSignature()
{
    uint32_t signature = 0;
    for (unsigned light = 0; light < LightCount; ++light) {
        uint32_t code = 0;
        if (glIsEnabled(GL_LIGHT0 + light)) {
            GLfloat position[4], cutoff;
            glGetLightfv(GL_LIGHT0 + light, GL_POSITION, position);
            glGetLightfv(GL_LIGHT0 + light, GL_SPOT_CUTOFF, &cutoff);
            code = 8 | (position[3] == 0 ? Directional : cutoff == 180 ? Point : Spot);
        }
        signature = signature << 4 | code;
    }
    return signature;
}

bool GL_SC_Phong::Generate(std::string& vertexText, std::string& fragmentText)
{
    // This is recorded before the empty-signature exit, so a zero signature also counts as
    // generated for.
    generated = signature;
    vertexText.clear();
    fragmentText.clear();
    if (signature == 0)
        return false;

    vertexText = VertexText;
    fragmentText = FragmentHeader;
    for (unsigned light = 0; light < LightCount; ++light) {
        uint32_t code = LightCode(signature, light);
        if (code == 0)
            continue;
        // Removing the enabled bit leaves the kind. Any kind other than 0 or 1 gets the spot
        // block.
        uint32_t kind = code & 7;
        AppendBlock(fragmentText, kind == Directional ? DirectionalBlock : kind == Point ? PointBlock : SpotBlock,
                    light);
    }
    fragmentText += FragmentTail;
    return true;
}

// ShaderSource copies the strings, so the c_str pointers only need to live until those calls.
// Compile and link failures are only logged; the handles are stored either way, so Delete still
// releases them.
void kglLX_ShaderProgram::Create(const std::string& vertexText, const std::string& fragmentText)
{
    const GLcharARB* vertexSource = vertexText.c_str();
    const GLcharARB* fragmentSource = fragmentText.c_str();
    vertex = kglLX_ARB.CreateShaderObject(GL_VERTEX_SHADER_ARB);
    fragment = kglLX_ARB.CreateShaderObject(GL_FRAGMENT_SHADER_ARB);
    kglLX_ARB.ShaderSource(vertex, 1, &vertexSource, nullptr);
    kglLX_ARB.ShaderSource(fragment, 1, &fragmentSource, nullptr);
    kglLX_ARB.CompileShader(vertex);
    kglLX_ARB.CompileShader(fragment);
    LogBuildFailure(vertex, GL_OBJECT_COMPILE_STATUS_ARB, "vertex shader compile");
    LogBuildFailure(fragment, GL_OBJECT_COMPILE_STATUS_ARB, "fragment shader compile");
    program = kglLX_ARB.CreateProgramObject();
    kglLX_ARB.AttachObject(program, vertex);
    kglLX_ARB.AttachObject(program, fragment);
    kglLX_ARB.LinkProgram(program);
    LogBuildFailure(program, GL_OBJECT_LINK_STATUS_ARB, "program link");
}

// Detaching comes before deleting the shaders and the program. Zeroing the handles makes Exists
// false and makes a second Delete return at once.
void kglLX_ShaderProgram::Delete()
{
    if (program == 0)
        return;
    kglLX_ARB.DetachObject(program, vertex);
    kglLX_ARB.DetachObject(program, fragment);
    kglLX_ARB.DeleteObject(vertex);
    kglLX_ARB.DeleteObject(fragment);
    kglLX_ARB.DeleteObject(program);
    vertex = fragment = program = 0;
}

// Uniform calls act on the program in use, so the program must be current. Only lights enabled now
// are loaded, and the material is taken from the front face only.
void kglLX_LoadPhongUniforms(GLhandleARB program)
{
    for (unsigned light = 0; light < LightCount; ++light)
        if (glIsEnabled(GL_LIGHT0 + light))
            LoadLightUniforms(program, light);

    GLfloat emission[4], ambient[4], diffuse[4], specular[4], shininess;
    glGetMaterialfv(GL_FRONT, GL_EMISSION, emission);
    glGetMaterialfv(GL_FRONT, GL_AMBIENT, ambient);
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
    glGetMaterialfv(GL_FRONT, GL_SPECULAR, specular);
    glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
    SetUniform4(program, "FM_emission", emission);
    SetUniform4(program, "FM_ambient", ambient);
    SetUniform4(program, "FM_diffuse", diffuse);
    SetUniform4(program, "FM_specular", specular);
    SetUniform1(program, "FM_shininess", shininess);
    // The fog switch is passed as 1.0 or 0.0 so the vertex text can use it directly as a mix
    // weight.
    SetUniform1(program, "fFogEnable", glIsEnabled(GL_FOG) ? 1.0f : 0.0f);
}
