// A material as the scene stores it: a list of shader definitions, one per renderer id, each with
// the typed values of its parameters; written and read as the chunks "shdl", "shdi" and "shdp".
// Copies are always deep: a list owns its definitions, a definition its parameters, a parameter
// its sub-shader and binary data.
#pragma once

#include "core/kglPtrMesh.h"
#include "core/kglStream.h"
#include "core/kglString.h"
#include "core/kglVector.h"

#include <cstdint>

class kglBinaryData;
class kglRend_ShaderParam;
class kglShaderInfo;

enum kglShaderParamType : int32_t
{
    SHADER_PARAM_NONE = -1,  // a renderer record nobody has filled
    SHADER_PARAM_FLOAT = 0,
    SHADER_PARAM_INT = 1,
    SHADER_PARAM_COLOR = 2,
    SHADER_PARAM_POINT = 3,
    SHADER_PARAM_VECTOR = 4,
    SHADER_PARAM_STRING = 5,
    SHADER_PARAM_BOOLEAN = 6,
    SHADER_PARAM_SHADER = 7,  // a nested shader definition
    SHADER_PARAM_ENUM = 8,
    SHADER_PARAM_FILE = 9,
    SHADER_PARAM_TEXT = 10,
    SHADER_PARAM_EXTERN_APP = 11,  // binary data
    SHADER_PARAM_DIRECTORY = 12,
    SHADER_PARAM_BITFIELD = 13,
    SHADER_PARAM_SAVE_FILE = 14,
};

// One parameter value. Only the value field matching the type means anything; a type above 14
// (from a newer file) carries a name and no value.
class kglShaderParam
{
public:
    kglString name;
    int32_t type = SHADER_PARAM_FLOAT;
    double floatValue = 0;
    int32_t intValue = 0;
    kglVector4 color{0, 0, 0, 1};
    kglVector4 point{0, 0, 0, 1};
    kglVector4 vector{0, 0, 0, 1};
    kglString stringValue;
    int32_t boolValue = 0;
    kglShaderInfo* subShader = nullptr;  // owned, type 7
    int32_t enumValue = 0;               // types 8 and 13
    kglString fileValue;                 // types 9, 12 and 14
    kglString textValue;                 // type 10
    kglBinaryData* binaryData;           // owned, type 11; never null

    kglShaderParam();
    kglShaderParam(const kglShaderParam&) = delete;
    kglShaderParam& operator=(const kglShaderParam&) = delete;

    virtual void ClearSubShader();
    virtual ~kglShaderParam();
    virtual kglShaderParam& Assign(const kglShaderParam& other);
    virtual int SetFromRendParam(const kglRend_ShaderParam& r);
    virtual uint32_t GetTypeCode() const { return kglChunkId("shdp"); }
    // The caller has opened the "shdp" chunk.
    virtual int Read(kglStream* stream, uint32_t payloadSize);
    virtual int Write(kglStream* stream) const;
};

// One renderer's shader definition: the renderer id, the shader's name and its parameters.
class kglShaderInfo
{
public:
    int32_t id = 0;
    kglString name;
    kglPtrMesh2<kglShaderParam> params;

    kglShaderInfo() = default;
    kglShaderInfo(const kglShaderInfo&) = delete;
    kglShaderInfo& operator=(const kglShaderInfo&) = delete;
    virtual ~kglShaderInfo() = default;

    virtual void ClearParams() { params.Clear(); }
    virtual uint32_t GetParamCount() const { return params.GetCount(); }
    // The parameter named like r (case ignored) takes r's value; a new one is appended otherwise.
    virtual int SetParam(const kglRend_ShaderParam& r);
    virtual kglShaderParam* GetParam(uint32_t i) { return params[i]; }  // no range check
    virtual kglShaderParam* FindParam(const char16_t* paramName);
    virtual uint32_t GetTypeCode() const { return kglChunkId("shdi"); }
    virtual int Read(kglStream* stream, uint32_t payloadSize);
    virtual int Write(kglStream* stream) const;
    virtual int Copy(const kglShaderInfo& other);
    virtual kglShaderInfo& Assign(const kglShaderInfo& other)
    {
        Copy(other);
        return *this;
    }
    // The parameter of that name (case ignored), appended when missing; null for a null name.
    virtual kglShaderParam* GetOrAddParam(const char16_t* paramName, int withSubShader);
};

// A material: at most one definition per renderer id when built through Add and GetOrAdd.
class kglShaderList
{
public:
    kglPtrMesh2<kglShaderInfo> infos;

    kglShaderList() = default;
    kglShaderList(kglShaderList&&) noexcept = default;
    kglShaderList(const kglShaderList&) = delete;
    kglShaderList& operator=(const kglShaderList&) = delete;
    virtual ~kglShaderList() = default;

    virtual kglShaderInfo* Find(int32_t id);
    // The definition with d's id, appended when missing, becomes a copy of d.
    virtual int Add(const kglShaderInfo& d);
    virtual void Remove(int32_t id);
    virtual kglShaderInfo* GetOrAdd(int32_t id);
    virtual void Clear() { infos.Clear(); }
    virtual int AddAll(const kglShaderList& other);
    virtual uint32_t GetTypeCode() const { return kglChunkId("shdl"); }
    // Appends what it reads, without the one-per-id check.
    virtual int Read(kglStream* stream, uint32_t payloadSize);
    virtual int Write(kglStream* stream) const;
    virtual int Copy(const kglShaderList& other);
    virtual kglShaderList& Assign(const kglShaderList& other)
    {
        Copy(other);
        return *this;
    }
};
