// The records the host hands the renderers and the renderers fill in place: a material or model
// preview job, the scene's renderer data and a render job (the texture mapping record lives with
// the texture code in render/). Every field a renderer may leave alone starts at 0 or null.
#pragma once

#include <cstdint>

#include "core/kglFastMesh.h"
#include "core/kglString.h"
#include "core/kglVector.h"

class kglGroup;
class kglNode;
class kglShaderList;
class kglWndRendering;
class kglWorld;

// A material or model preview (renderer message 6).
class kglRend_PreviewInfo {
public:
    kglShaderList* objectShaders = nullptr;  // the material's class-0 shaders
    int32_t objectType = 0;                  // 1 for model previews
    int32_t object = 0;
    double objectScale = 1;
    kglNode* previewObject = nullptr;  // kept by Reset
    int32_t renderPreset = -4;         // negative values name symbolic presets
    int32_t hasWorldShaders = 0;
    int32_t width = 100, height = 100;
    kglWndRendering* output = nullptr;  // the window that receives the image
    const char16_t* outputPath = nullptr;  // the image to write, without extension
    int32_t mode = 0;                   // -3 for library previews
    kglVector4 cameraFrom{2, -3, 2, 1};
    kglVector4 cameraTo{0, 0, 0, 1};
    kglVector4 cameraUp{0, 0, 1, 1};
    double zoom = 2.5;
    kglVector4 lightFrom{-0.75, -1, 0.5, 1};
    kglShaderList* worldShaders = nullptr;   // the material's class-1 shaders
    kglShaderList* secondScene = nullptr;    // the list the material editor's third tab edits
    kglShaderList* globalShaders = nullptr;  // a copy of the current renderer's "rndg" list
    int32_t hasObject = 0;
    kglVector4 background{0, 0, 0, 1};

    // The defaults above; empties the object-shader list it points to and keeps the pointer,
    // and keeps the preview object.
    void Reset();
};

// The scene's renderer data for the material editor (renderer message 35): the world and the
// current renderer's lists of "rndi", "rndp" and "rndg", null where the world has none.
struct kglRend_SceneData {
    kglWorld* world = nullptr;
    kglShaderList* lists[3] = {nullptr, nullptr, nullptr};
};

// A render job (renderer messages 10 and 32); the sender fills what its command needs.
struct kglRend_JobInfo {
    int32_t flags = 1;
    int32_t mode = -2;  // the render preset index
    void* output = nullptr;  // the render window's call-back or a page view's target
    int32_t width = 200, height = 200;
    int32_t word1 = 0;
    double pixelAspect = 1;
    int32_t dpi = 72;
    kglGroup* scene = nullptr;
    kglNode* camera = nullptr;
    void* viewData = nullptr;
    kglFastMesh<uint32_t> leafKinds;  // the kinds of leaves to render
    const char16_t* outputFile = nullptr;
    int32_t word2 = 0;  // the render server sets -2
    kglShaderList* rendererData[4] = {nullptr, nullptr, nullptr, nullptr};  // "rndi", "rndp", "rndo", "rndg"
    kglWorld* world = nullptr;
};
