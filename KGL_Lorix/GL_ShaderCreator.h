// Per-pixel (Phong) lighting: the generator of the vertex and fragment text for the current
// light configuration, the program made from them and the loading of its uniforms from
// OpenGL's fixed-function light, material and fog state.
#pragma once

#include <cstdint>
#include <string>

#include "KGL_Lorix/kglGL.h"

// The entry points of GLSL shader objects, looked up from the driver when the display opens.
struct kglLX_ShaderObjects {
    PFNGLCREATESHADEROBJECTARBPROC CreateShaderObject = nullptr;
    PFNGLSHADERSOURCEARBPROC ShaderSource = nullptr;
    PFNGLCOMPILESHADERARBPROC CompileShader = nullptr;
    PFNGLCREATEPROGRAMOBJECTARBPROC CreateProgramObject = nullptr;
    PFNGLATTACHOBJECTARBPROC AttachObject = nullptr;
    PFNGLLINKPROGRAMARBPROC LinkProgram = nullptr;
    PFNGLUSEPROGRAMOBJECTARBPROC UseProgramObject = nullptr;
    PFNGLDETACHOBJECTARBPROC DetachObject = nullptr;
    PFNGLDELETEOBJECTARBPROC DeleteObject = nullptr;
    PFNGLGETOBJECTPARAMETERIVARBPROC GetObjectParameteriv = nullptr;
    PFNGLGETINFOLOGARBPROC GetInfoLog = nullptr;
    PFNGLGETUNIFORMLOCATIONARBPROC GetUniformLocation = nullptr;
    PFNGLUNIFORM1FARBPROC Uniform1f = nullptr;
    PFNGLUNIFORM3FVARBPROC Uniform3fv = nullptr;
    PFNGLUNIFORM4FVARBPROC Uniform4fv = nullptr;

    // True when every entry point was found.
    bool Load();
};

extern kglLX_ShaderObjects kglLX_ARB;

class GL_ShaderCreator
{
public:
    virtual bool Generate(std::string& vertexText, std::string& fragmentText) = 0;

protected:
    ~GL_ShaderCreator() = default;
};

// Light signature: for OpenGL lights 0 to 7 a 4-bit code shifted in from the right, so that
// light 0 ends in bits 28-31: 0 disabled, else 8 plus the kind (0 directional, 1 point,
// 2 spot).
uint32_t kglLX_LightSignature();

class GL_SC_Phong : public GL_ShaderCreator
{
public:
    uint32_t signature = 0;  // of the lights the next text is to serve
    uint32_t generated = 0;  // that the last text was generated for

    // Fails, leaving the texts empty, when no light is enabled.
    bool Generate(std::string& vertexText, std::string& fragmentText) override;
};

struct kglLX_ShaderProgram {
    GLhandleARB vertex = 0, fragment = 0, program = 0;

    bool Exists() const { return program != 0; }
    void Create(const std::string& vertexText, const std::string& fragmentText);
    void Delete();
};

// Loads the lights, the front material and the fog switch into the bound program. Each light's
// uniforms go to the entry of its own OpenGL light number, the entry its generated block reads.
void kglLX_LoadPhongUniforms(GLhandleARB program);
