// A renderer for tests of the leaves' renderer textures: its texture map for a leaf's material is
// the record the test gave it, with the answer the test gave it, and it counts the questions.
#pragma once

#include <cstdint>

#include "render/kglRend_TexMapInfo.h"
#include "scene/kglLeaf.h"
#include "scene/kglRenderer.h"

class kglTestTextureRenderer final : public kglRenderer {
public:
    static constexpr int32_t kId = 42;

    intptr_t MessageProc(uint32_t message, intptr_t a, intptr_t b) override
    {
        if (message == RENDERER_MSG_ID)
            return kId;
        if (message != RENDERER_MSG_TEXTURE_MAP)
            return 0;
        asked++;
        shaders = reinterpret_cast<kglShaderList*>(a);
        auto* info = reinterpret_cast<kglRend_TexMapInfo*>(b);
        const int32_t size = info->word;
        *info = texture;
        info->word = size;
        return answer;
    }

    // Gives the leaf a material of this renderer.
    static void AddMaterial(kglLeaf& leaf)
    {
        kglLeaf_RendererData material;
        material.rendererId = kId;
        leaf.rendererData.Append(material);
    }

    kglRend_TexMapInfo texture;
    intptr_t answer = 1;
    int asked = 0;
    kglShaderList* shaders = nullptr;
};
