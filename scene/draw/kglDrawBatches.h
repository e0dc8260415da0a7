// The draw batches: while the tree draws, leaf kinds collect one record per piece of geometry
// into five lists, which the world then draws each in one pass with one set of display
// states: shaded surfaces with their materials, deferred transparency and reflections; wires,
// lines and points with their selection glow; stipples for ghosted and consumed leaves and a
// second outline for modified ones.
#pragma once

#include <cstdint>

#include "KGL_Lorix/kglLorixTypes.h"
#include "core/kglFastMesh.h"
#include "core/kglMatrix44.h"
#include "core/kglString.h"
#include "core/kglVector.h"
#include "scene/draw/kglDisplayState.h"

class kglLeaf;
class kglLorix;

// The polygon and line stipples of ghosted leaves.
inline constexpr unsigned char kglGhostStipple[8] = {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00};
inline constexpr unsigned char kglGhostLineStipple = 17;

// One piece of leaf geometry (kglWorld::AsyncDraw), held by value in its list for one frame.
struct kglAsyncDraw {
    kglLeaf* leaf = nullptr;
    kglMatrix44 transform;  // the leaf's global matrix when the record was made
    kglVector4 color{1, 1, 1, 1};
    kglLX_Texture texture = nullptr;  // the leaf's own texture, bound in the materials pass
    uint8_t selected = 0;  // drawn in the selected style
    kglLX_DisplayBlock* block = nullptr;  // replayed when set,
    kglLX_DisplayList* list = nullptr;    // else this list, else the kind draws it (kernel message 97)
    int32_t kindData = 0;  // the kind's own; records with it and no block or list go back with 99
};

// The five lists in the world's order, and what fills them.
enum kglBatchList : uint32_t {
    BATCH_LINES = 0,          // curves, point meshes, lights
    BATCH_SHADED = 1,         // surfaces, shaded
    BATCH_SURFACE_WIRES = 2,  // surfaces, in outline polygon mode
    BATCH_SURFACE_LINES = 3,  // surfaces, lines by the camera's line setting
    BATCH_POINTS = 4,
};
inline constexpr uint32_t kglBatchListCount = 5;

// Leaf kernel messages of the batches.
enum kglBatchMessage : uint32_t {
    LK_MSG_DRAW_RECORD = 97,     // kglAsyncDraw*: draw a record without block or list
    LK_MSG_RELEASE_RECORD = 99,  // kglAsyncDraw*: free what the kind kept for it
};

// The option word of one line pass.
enum kglLinePassOption : uint32_t {
    LINE_PASS_WIDE = 0x1,
    LINE_PASS_GLOW = 0x2,
    LINE_PASS_SELECTED_ONLY = 0x4,
    LINE_PASS_UNSELECTED_ONLY = 0x8,
};

// What the passes of one frame take from the world and the camera.
struct kglBatchStyle {
    int32_t renderMode = RENDER_WIRE;
    int32_t cameraLines = 0;  // camera message 94
    int32_t cameraZebra = 0;  // camera message 96
    uint32_t displayFlags = 0;
    kglVector4 shadedColor{1, 1, 1, 1};  // the one material of render mode 1
    kglLX_Texture texture = nullptr;     // the world's texture of render mode 3
    uint32_t textureOptions = 0;         // 0x1 filtered, 0x4 perspective-corrected
    uint32_t textureSize = 256;          // largest side of a texture made from an image
    kglVector4 selectionColor{1, 1, 0, 1};
    kglVector4 modifiedColor{1, 0, 0, 1};  // the second outline of modified leaves
    kglGlowSettings glow;
    kglString reflectionImage;  // in the environment-maps folder
};

class kglDrawBatches
{
public:
    kglDrawBatches() = default;
    kglDrawBatches(const kglDrawBatches&) = delete;
    kglDrawBatches& operator=(const kglDrawBatches&) = delete;

    // A new record at the end of the list for the kind to fill (no leaf, identity transform,
    // white); null when the list cannot grow.
    kglAsyncDraw* Add(kglBatchList list);
    kglFastMesh<kglAsyncDraw>& List(kglBatchList list) { return lists[list]; }
    // Empties the five lists and the deferred transparent list.
    void Clear();
    // Hands every record that has kind data but neither block nor list back to its leaf
    // (kernel message 99), then empties the lists.
    void Release();

    // The frame's passes: the shaded list, the line lists in the order the display's
    // extension 4 and the selected-wireframe colour decide, then the transparent records
    // that the shaded pass deferred.
    void Draw(kglLorix& display, const kglBatchStyle& style);
    // One leaf's lines in one colour: surface wires in outline mode, surface lines at the
    // wide width, lines, then points.
    void DrawPlain(kglLorix& display, const kglVector4& lineColor, const kglGlowSettings& glow);

private:
    void DrawShaded(kglLorix& display, const kglBatchStyle& style);
    void DrawReflections(kglLorix& display, const kglBatchStyle& style, const kglFastMesh<kglAsyncDraw*>& records);
    void DrawLinePass(kglLorix& display, const kglBatchStyle& style, kglBatchList list, uint32_t options);
    void DrawLineLists(kglLorix& display, const kglBatchStyle& style);
    void DrawTransparent(kglLorix& display);
    // The texture of the reflection image, read once at its first use; null when it cannot
    // be read.
    kglLX_Texture ReflectionTexture(kglLorix& display, const kglBatchStyle& style);

    kglFastMesh<kglAsyncDraw> lists[kglBatchListCount];
    kglFastMesh<kglAsyncDraw*> transparent;  // into the shaded list, for one frame
    kglString reflectionName;  // the image last read, whether it was, and its texture
    bool reflectionRead = false;
    kglLX_Texture reflection = nullptr;
};

// Pushes the record's transform and draws it: its block, else its list, else through its kind.
// With useColor the record's colour becomes the vertex colour, blended when translucent.
void kglDrawAsyncRecord(kglLorix& display, kglAsyncDraw& record, bool useColor);
