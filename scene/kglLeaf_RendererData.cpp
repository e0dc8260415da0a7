// Renderer records: copies, the "rdat" chunk and the refresh from the materials library.
#include "scene/kglLeaf_RendererData.h"

#include "scene/kglApplication.h"
#include "scene/kglRenderer.h"

// Null until kglSetMaterialLoader runs, so every lookup before that answers 0.
static kglMaterialLoader materialLoader;

void kglSetMaterialLoader(kglMaterialLoader loader)
{
    materialLoader = loader;
}

int kglLoadMaterialFromLibrary(const kglString& library, const kglString& material, kglShaderList& out)
{
    return materialLoader ? materialLoader(library, material, out) : 0;
}

int kglLeaf_RendererData::ResolveShader()
{
    kglShaderList found;
    // When nothing is found, shaders is left exactly as it was.
    if (!kglLoadMaterialFromLibrary(libraryName, materialName, found))
        return 0;
    return shaders.Copy(found);
}

int kglLeaf_RendererData::Copy(const kglLeaf_RendererData& other)
{
    if (&other == this)
        return 1;
    rendererId = other.rendererId;
    // The answer reflects only this shader copy. ResolveShader may then replace the copied shaders
    // with the library's, and its own result is not used.
    int ok = shaders.Copy(other.shaders);
    materialName = other.materialName;
    libraryName = other.libraryName;
    ResolveShader();
    return ok;
}

int kglLeaf_RendererData::Write(kglStream* stream) const
{
    kglChunk chunk(GetTypeCode());
    // Writes the renderer id, the shader list in its own chunk, the material name and the library
    // name. Read must take them in the same order. The chain stops at the first failed step.
    return chunk.BeginWrite(stream) && kglStreamWriteInt32(stream, rendererId) && shaders.Write(stream) &&
           kglStreamWriteString(stream, materialName, 1, 4) && kglStreamWriteString(stream, libraryName, 1, 4) &&
           chunk.EndWrite(stream);
}

int kglLeaf_RendererData::Read(kglStream* stream, uint32_t payloadSize, uint32_t fileVersion)
{
    kglChunk list;
    // The shader list must come as a chunk carrying the shader list's type code; any other id
    // fails the whole read.
    if (!kglStreamReadInt32(stream, &rendererId) || !list.BeginRead(stream) || list.id != shaders.GetTypeCode() ||
        !shaders.Read(stream, list.size) || !list.EndRead(stream))
        return 0;
    if (!kglStreamReadString(stream, materialName, 1, 4) || !kglStreamReadString(stream, libraryName, 1, 4))
        return 0;
    // The shaders are refreshed from the library after reading. When the material is not found,
    // the shaders read from the stream stay.
    ResolveShader();
    return 1;
}

void kglConvertRendererRecord(kglLeaf_RendererData& record, int32_t listKind)
{
    // The record's address goes as the first argument and the list kind as the second, so the
    // renderer can rewrite the record in place.
    kglRendererDispatch(record.rendererId, RENDERER_MSG_CONVERT, reinterpret_cast<intptr_t>(&record), listKind);
}
