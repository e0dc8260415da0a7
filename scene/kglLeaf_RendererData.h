// One renderer's material assignment: the renderer id, its shader list and the library material
// the shaders came from. Leaves keep one per renderer, the world four lists of them; "rdat".
#pragma once

#include "scene/kglShaderList.h"

#include <cstdint>

class kglLeaf_RendererData
{
public:
    int32_t rendererId = 0;  // the key of every list of these records
    kglShaderList shaders;
    kglString materialName;
    kglString libraryName;

    kglLeaf_RendererData() = default;
    kglLeaf_RendererData(kglLeaf_RendererData&&) noexcept = default;
    kglLeaf_RendererData(const kglLeaf_RendererData& other) { Copy(other); }
    kglLeaf_RendererData& operator=(const kglLeaf_RendererData& other) { return Assign(other); }
    virtual ~kglLeaf_RendererData() = default;

    virtual kglShaderList* GetShaders() { return &shaders; }
    virtual kglShaderInfo* FindShader(int32_t id) { return shaders.Find(id); }
    virtual uint32_t GetTypeCode() const { return kglChunkId("rdat"); }
    // The caller has opened the "rdat" chunk.
    virtual int Read(kglStream* stream, uint32_t payloadSize, uint32_t fileVersion);
    virtual int Write(kglStream* stream) const;
    virtual int Copy(const kglLeaf_RendererData& other);
    virtual kglLeaf_RendererData& Assign(const kglLeaf_RendererData& other)
    {
        Copy(other);
        return *this;
    }

    // Refreshes the shaders from the library material they came from; 1 when it was found,
    // otherwise the shaders stay as they are.
    int ResolveShader();
};

// The materials library fills a shader list with a library's material and answers 1 when found.
// Until it installs itself, no material is ever found.
using kglMaterialLoader = int (*)(const kglString& library, const kglString& material, kglShaderList& out);
void kglSetMaterialLoader(kglMaterialLoader loader);
int kglLoadMaterialFromLibrary(const kglString& library, const kglString& material, kglShaderList& out);

// The kind of list a renderer record is converted in: a leaf's list, and the world's four.
enum : int32_t {
    RENDERER_LIST_WORLD_I = 1,
    RENDERER_LIST_LEAF = 2,
    RENDERER_LIST_WORLD_P = 3,
    RENDERER_LIST_WORLD_O = 4,
    RENDERER_LIST_WORLD_G = 5,
};

// Renderer records of files older than this build go once through their renderer, which
// converts them in place; one that drops a record sets its key to 0. The renderer gets the record
// and the kind of list that holds it; there is nothing to do when no renderer has its id.
void kglConvertRendererRecord(kglLeaf_RendererData& record, int32_t listKind);
