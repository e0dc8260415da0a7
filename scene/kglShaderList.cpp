// Deep copies, lookups and the "shdl" / "shdi" / "shdp" chunks of shader assignments.
#include "scene/kglShaderList.h"

#include "scene/kglBinaryData.h"
#include "scene/kglShaderValue.h"

namespace {

// Sub-shaders nest through parameters of type 7; a damaged file could nest them deep enough to
// exhaust the stack, so reading refuses nesting beyond any real material.
constexpr int kMaxSubShaderDepth = 64;
// Per thread, so each thread counts only its own nested type-7 reads.
thread_local int subShaderDepth = 0;

// The destructor undoes the increment, so every return out of the guarded scope restores the
// depth.
struct NestingGuard
{
    NestingGuard() { subShaderDepth++; }
    ~NestingGuard() { subShaderDepth--; }
    // The guard counts its own level, so the 65th nested sub-shader is refused.
    bool TooDeep() const { return subShaderDepth > kMaxSubShaderDepth; }
};

// Empty strings may hold no buffer; comparisons see them as "".
const char16_t* Text(const kglString& s)
{
    return s.GetBuffer() ? s.GetBuffer() : u"";
}

int WriteName(kglStream* stream, const kglString& text)
{
    // ReadName passes the same arguments, so every string written here reads back through it.
    return kglStreamWriteString(stream, text, 1, 4);
}

int ReadName(kglStream* stream, kglString& text)
{
    return kglStreamReadString(stream, text, 1, 4);
}

int WriteVector(kglStream* stream, const kglVector4& v)
{
    // Components go in x, y, z, w order; && stops at the first failed write, and on a failed read
    // the remaining components keep their old values.
    return kglStreamWriteDouble(stream, v.x) && kglStreamWriteDouble(stream, v.y) &&
           kglStreamWriteDouble(stream, v.z) && kglStreamWriteDouble(stream, v.w);
}

int ReadVector(kglStream* stream, kglVector4& v)
{
    return kglStreamReadDouble(stream, &v.x) && kglStreamReadDouble(stream, &v.y) &&
           kglStreamReadDouble(stream, &v.z) && kglStreamReadDouble(stream, &v.w);
}

// Opens the next chunk, which must carry the given id.
int BeginChild(kglStream* stream, kglChunk& chunk, uint32_t id)
{
    // The chunk is reset before each open. A wrong id answers 0 just as a failed open does, even
    // though the chunk has been opened.
    chunk = kglChunk();
    return chunk.BeginRead(stream) && chunk.id == id;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// kglShaderParam

kglShaderParam::kglShaderParam() : binaryData(new kglBinaryData) {}

kglShaderParam::~kglShaderParam()
{
    delete subShader;
    delete binaryData;
}

// The pointer is nulled so that Assign and Read can refill it and the destructor cannot free it
// twice.
void kglShaderParam::ClearSubShader()
{
    delete subShader;
    subShader = nullptr;
}

// Without this check, ClearSubShader would delete the very sub-shader about to be copied.
kglShaderParam& kglShaderParam::Assign(const kglShaderParam& other)
{
    if (&other == this)
        return *this;
    ClearSubShader();
    name = other.name;
    type = other.type;
    // The sub-shader is deep-copied, so two parameters never share one; a type-7 source without
    // one leaves this one without one.
    if (type == SHADER_PARAM_SHADER && other.subShader) {
        subShader = new kglShaderInfo;
        subShader->Copy(*other.subShader);
    }
    // Only the value field of the new type is copied; the other value fields keep what this
    // parameter held.
    kglCopyShaderValue(type, *this, other);
    return *this;
}

// Unlike Assign, any existing subShader is kept, and r's shaderRef is never read;
// kglCopyShaderValue copies nothing for type 7 or for an unfilled type -1.
int kglShaderParam::SetFromRendParam(const kglRend_ShaderParam& r)
{
    // A sub-shader is linked by the material editor, not copied.
    name = r.name;
    type = r.type;
    kglCopyShaderValue(type, *this, r);
    return 1;
}

int kglShaderParam::Write(kglStream* stream) const
{
    // Layout: an outer chunk with this type code, then the name, then an inner chunk whose id is
    // the type number and whose payload is the value.
    kglChunk chunk(GetTypeCode());
    kglChunk value{uint32_t(type)};
    if (!chunk.BeginWrite(stream) || !WriteName(stream, name) || !value.BeginWrite(stream))
        return 0;
    int ok = 1;
    switch (type) {
    case SHADER_PARAM_FLOAT: ok = kglStreamWriteDouble(stream, floatValue); break;
    case SHADER_PARAM_INT: ok = kglStreamWriteInt32(stream, intValue); break;
    case SHADER_PARAM_COLOR: ok = WriteVector(stream, color); break;
    case SHADER_PARAM_POINT: ok = WriteVector(stream, point); break;
    case SHADER_PARAM_VECTOR: ok = WriteVector(stream, vector); break;
    case SHADER_PARAM_STRING: ok = WriteName(stream, stringValue); break;
    case SHADER_PARAM_BOOLEAN: ok = kglStreamWriteInt32(stream, boolValue); break;
    // A type-7 parameter without a sub-shader writes an empty inner chunk, and Read takes that
    // zero size to mean none.
    case SHADER_PARAM_SHADER: ok = !subShader || subShader->Write(stream); break;
    case SHADER_PARAM_ENUM:
    case SHADER_PARAM_BITFIELD: ok = kglStreamWriteInt32(stream, enumValue); break;
    case SHADER_PARAM_FILE:
    case SHADER_PARAM_DIRECTORY:
    case SHADER_PARAM_SAVE_FILE: ok = WriteName(stream, fileValue); break;
    case SHADER_PARAM_TEXT: ok = WriteName(stream, textValue); break;
    case SHADER_PARAM_EXTERN_APP: ok = binaryData->Write(stream); break;
    // An unknown type writes an empty value chunk, so its name still survives.
    default: break;
    }
    return ok && value.EndWrite(stream) && chunk.EndWrite(stream);
}

// payloadSize goes unused; the caller closes the outer chunk.
int kglShaderParam::Read(kglStream* stream, uint32_t payloadSize)
{
    // The old sub-shader is freed first, so a type-7 value with an empty chunk reads back as none.
    ClearSubShader();
    kglChunk value;
    if (!ReadName(stream, name) || !value.BeginRead(stream))
        return 0;
    // The type comes from the inner chunk's id, where Write stores it.
    type = int32_t(value.id);
    int ok = 1;
    switch (type) {
    case SHADER_PARAM_FLOAT: ok = kglStreamReadDouble(stream, &floatValue); break;
    case SHADER_PARAM_INT: ok = kglStreamReadInt32(stream, &intValue); break;
    case SHADER_PARAM_COLOR: ok = ReadVector(stream, color); break;
    case SHADER_PARAM_POINT: ok = ReadVector(stream, point); break;
    case SHADER_PARAM_VECTOR: ok = ReadVector(stream, vector); break;
    case SHADER_PARAM_STRING: ok = ReadName(stream, stringValue); break;
    case SHADER_PARAM_BOOLEAN: ok = kglStreamReadInt32(stream, &boolValue); break;
    case SHADER_PARAM_SHADER:
        if (value.size != 0) {
            // The guard covers the recursive kglShaderInfo::Read below; past depth 64 the whole
            // read fails.
            NestingGuard nesting;
            kglChunk info;
            if (nesting.TooDeep() || !BeginChild(stream, info, kglChunkId("shdi")))
                return 0;
            // The sub-shader is attached before it is read, so after a failed read it is still
            // owned and freed with this parameter.
            subShader = new kglShaderInfo;
            ok = subShader->Read(stream, info.size) && info.EndRead(stream);
        }
        break;
    case SHADER_PARAM_ENUM:
    case SHADER_PARAM_BITFIELD: ok = kglStreamReadInt32(stream, &enumValue); break;
    case SHADER_PARAM_FILE:
    case SHADER_PARAM_DIRECTORY:
    case SHADER_PARAM_SAVE_FILE: ok = ReadName(stream, fileValue); break;
    case SHADER_PARAM_TEXT: ok = ReadName(stream, textValue); break;
    case SHADER_PARAM_EXTERN_APP: ok = binaryData->Read(stream); break;
    default: break;  // a newer type: its value is skipped with the chunk
    }
    return ok && value.EndRead(stream);
}

// ---------------------------------------------------------------------------------------------
// kglShaderInfo

kglShaderParam* kglShaderInfo::FindParam(const char16_t* paramName)
{
    // Linear search with case ignored; the first match wins, and a name without a buffer compares
    // as empty.
    for (kglShaderParam* p : params)
        if (kglWcsICmp(Text(p->name), paramName) == 0)
            return p;
    return nullptr;
}

int kglShaderInfo::SetParam(const kglRend_ShaderParam& r)
{
    if (kglShaderParam* p = FindParam(Text(r.name)))
        return p->SetFromRendParam(r);
    // When the append fails, the new parameter is freed and 0 is answered.
    auto* p = new kglShaderParam;
    if (!params.Append(p)) {
        delete p;
        return 0;
    }
    if (!p->SetFromRendParam(r)) {
        params.RemoveLast();
        return 0;
    }
    return 1;
}

// An existing parameter is returned as it is, even when withSubShader asks for a sub-shader it
// lacks.
kglShaderParam* kglShaderInfo::GetOrAddParam(const char16_t* paramName, int withSubShader)
{
    if (!paramName)
        return nullptr;
    if (kglShaderParam* p = FindParam(paramName))
        return p;
    auto* p = new kglShaderParam;
    p->name = paramName;
    // The type stays SHADER_PARAM_FLOAT, so Write skips this sub-shader until the type is set to
    // 7.
    if (withSubShader)
        p->subShader = new kglShaderInfo;
    if (!params.Append(p)) {
        delete p;
        return nullptr;
    }
    return p;
}

// Self-copy answers 1 at once; otherwise the old parameters are dropped before copying.
int kglShaderInfo::Copy(const kglShaderInfo& other)
{
    if (&other == this)
        return 1;
    id = other.id;
    name = other.name;
    params.Clear();
    for (const kglShaderParam* src : other.params) {
        auto* p = new kglShaderParam;
        p->Assign(*src);
        // On a failed append the partial copy is dropped and the list left empty, while id and
        // name already hold the source's values.
        if (!params.Append(p)) {
            delete p;
            params.Clear();
            return 0;
        }
    }
    return 1;
}

// Writes its own "shdi" chunk holding id, name and count, then one "shdp" chunk per parameter; a
// failed write answers 0 and leaves the chunk open.
int kglShaderInfo::Write(kglStream* stream) const
{
    kglChunk chunk(GetTypeCode());
    if (!chunk.BeginWrite(stream) || !kglStreamWriteInt32(stream, id) || !WriteName(stream, name) ||
        !kglStreamWriteInt32(stream, int32_t(params.GetCount())))
        return 0;
    for (const kglShaderParam* p : params)
        if (!p->Write(stream))
            return 0;
    return chunk.EndWrite(stream);
}

// Reads the body only, inside a chunk the caller opened and closes. Parameters are appended to
// those already held, without checking names.
int kglShaderInfo::Read(kglStream* stream, uint32_t payloadSize)
{
    int32_t count = 0;
    // A negative count reads no parameters and answers 1.
    if (!kglStreamReadInt32(stream, &id) || !ReadName(stream, name) || !kglStreamReadInt32(stream, &count))
        return 0;
    for (int32_t i = 0; i < count; i++) {
        kglChunk chunk;
        if (!BeginChild(stream, chunk, kglChunkId("shdp")))
            return 0;
        auto* p = new kglShaderParam;
        if (!p->Read(stream, chunk.size)) {
            delete p;
            return 0;
        }
        // A nameless parameter is dropped but still counted: a count of 3 with one nameless entry
        // leaves 2 parameters.
        if (p->name.IsEmpty())
            delete p;
        else if (!params.Append(p)) {
            delete p;
            return 0;
        }
        // Closing the "shdp" chunk moves the stream past any bytes after the value chunk.
        chunk.EndRead(stream);
    }
    return 1;
}

// ---------------------------------------------------------------------------------------------
// kglShaderList

kglShaderInfo* kglShaderList::Find(int32_t id)
{
    // The first definition with the id wins; a list read from a file may hold later duplicates
    // that are never found.
    for (kglShaderInfo* d : infos)
        if (d->id == id)
            return d;
    return nullptr;
}

kglShaderInfo* kglShaderList::GetOrAdd(int32_t id)
{
    if (kglShaderInfo* d = Find(id))
        return d;
    auto* d = new kglShaderInfo;
    d->id = id;
    if (!infos.Append(d)) {
        delete d;
        return nullptr;
    }
    return d;
}

// If d is already this list's own entry, Copy sees the same object and leaves it as it is.
int kglShaderList::Add(const kglShaderInfo& d)
{
    kglShaderInfo* target = GetOrAdd(d.id);
    if (!target)
        return 0;
    target->Assign(d);
    return 1;
}

// Only the first definition with the id is removed; a duplicate from a read file stays.
void kglShaderList::Remove(int32_t id)
{
    for (uint32_t i = 0; i < infos.GetCount(); i++)
        if (infos[i]->id == id) {
            infos.Remove(i, 1);
            return;
        }
}

// n is taken once, so definitions that Add appends are not visited; Add's failures are ignored and
// 1 is always answered.
int kglShaderList::AddAll(const kglShaderList& other)
{
    // Adding a list to itself must not walk the list it grows.
    for (uint32_t i = 0, n = other.infos.GetCount(); i < n; i++)
        Add(*other.infos[i]);
    return 1;
}

// Duplicate ids in the source are copied as they are, in order.
int kglShaderList::Copy(const kglShaderList& other)
{
    if (&other == this)
        return 1;
    infos.Clear();
    for (const kglShaderInfo* src : other.infos) {
        auto* d = new kglShaderInfo;
        // Either failure drops the new definition, empties the whole list and answers 0.
        if (!d->Copy(*src) || !infos.Append(d)) {
            delete d;
            infos.Clear();
            return 0;
        }
    }
    return 1;
}

int kglShaderList::Write(kglStream* stream) const
{
    kglChunk chunk(GetTypeCode());
    if (!chunk.BeginWrite(stream) || !kglStreamWriteInt32(stream, int32_t(infos.GetCount())))
        return 0;
    for (const kglShaderInfo* d : infos)
        if (!d->Write(stream))
            return 0;
    return chunk.EndWrite(stream);
}

// Appends to the definitions already held, so reading twice without Clear keeps both sets.
int kglShaderList::Read(kglStream* stream, uint32_t payloadSize)
{
    int32_t count = 0;
    if (!kglStreamReadInt32(stream, &count))
        return 0;
    for (int32_t i = 0; i < count; i++) {
        kglChunk chunk;
        // A chunk with any other id stops the read with 0; definitions already appended stay in
        // the list.
        if (!BeginChild(stream, chunk, kglChunkId("shdi")))
            return 0;
        auto* d = new kglShaderInfo;
        // A definition that fails to read or to append is freed; those read before it remain.
        if (!d->Read(stream, chunk.size) || !infos.Append(d)) {
            delete d;
            return 0;
        }
        chunk.EndRead(stream);
    }
    return 1;
}
