// The world's display state between frames: the render mode the camera asked for, the stored
// matrices and view volume, the background and the frame's time budget; the bits of the draw
// flags handed down the tree; and the selection-glow settings the draw batches use.
#pragma once

#include <cstdint>

#include "KGL_Lorix/kglLorixTypes.h"
#include "core/kglMatrix44.h"
#include "core/kglVector.h"
#include "scene/draw/kglFrustum.h"
#include "scene/draw/kglPlaneFrame.h"

class kglLeaf;

// Render modes a camera answers (camera message 35); -1 and 0 draw lines without lighting.
enum kglRenderMode : int32_t {
    RENDER_BOXES = -1,     // leaves as their bounding boxes
    RENDER_WIRE = 0,
    RENDER_SHADED = 1,     // one material
    RENDER_ZEBRA = 2,      // the display's zebra stripes
    RENDER_TEXTURED = 3,   // the world's texture; falls back to shaded without one
    RENDER_MATERIALS = 4,  // per-object materials and the background texture
};

inline bool kglIsLineMode(int32_t renderMode) { return renderMode <= RENDER_WIRE; }
// The mode after a frame overran its budget: 4 to 1, 1 to 0, 0 to -1; others stay.
int32_t kglLowerRenderMode(int32_t renderMode);

// The world's display flags and the draw flags of node message 9 share one word: the tree gets
// the display flags with DRAW_BATCHED added.
enum kglDrawFlag : uint32_t {
    DRAW_NO_NAMES = 0x1,           // no selection names around leaves
    DRAW_PICK_OPTION = 0x4,        // the caller's pick option
    DRAW_MARKED_ONLY = 0x8,        // only selected or highlighted leaves
    DRAW_UNMARKED_ONLY = 0x10,     // no selected or highlighted leaves
    DRAW_PICKING = 0x20,           // the picking pass: unpickable leaves are left out
    DRAW_NO_BOX_LEAVES = 0x40,     // leaves marked as boxes draw themselves
    DRAW_TRANSPARENCY = 0x80,      // shaded leaves drawn see-through
    DRAW_PLAIN_GROUPS = 0x100,     // in line modes, no selection or highlight marks
    DRAW_CHANGED_ONLY = 0x200,     // the incremental pass: only changed, unselected leaves
    DRAW_PARALLEL_FLAT = 0x400,    // parallel cameras without camera flag 0x2
    DRAW_NO_GROUND_GRID = 0x800,
    DRAW_CPLANE = 0x2000,          // the construction plane drawn as the grid
    DRAW_BATCHED = 0x4000,         // the tree pass: leaves go to the draw batches and are culled
    DRAW_SURFACES_ONLY = 0x8000,   // unselected leaves draw only when they are surfaces or meshes
    DRAW_ENTITY_PICK = 0x10000,    // picking for an entity list that takes no curves or surfaces
};

// The kinds DRAW_SURFACES_ONLY keeps drawing, in solid lines: surfaces (1), polygon meshes (8)
// and the mesh kinds 15 and 16.
inline bool kglIsSurfaceKind(int32_t kind) { return kind == 1 || kind == 8 || kind == 15 || kind == 16; }

// What every picking pass leaves behind it cleared, whichever way it ends.
inline constexpr uint32_t kglPickPassFlags = DRAW_PICK_OPTION | DRAW_PICKING | DRAW_BATCHED | DRAW_ENTITY_PICK;

struct kglDisplayState {
    int32_t renderMode = RENDER_WIRE;
    int32_t cameraLines = 0;  // camera message 94: bits 0x1 and 0x2 draw surface lines wide
    int32_t cameraZebra = 0;  // camera message 96: non-zero shows the column stripes
    kglVector4 backgroundColor{0, 0, 0, 1};
    kglLX_Texture backgroundTexture = nullptr;  // the camera background of render mode 4
    kglLX_Texture texture = nullptr;            // the world's texture of render mode 3
    // Set by the view before drawing: its client width over height, and the rendered image's
    // width over height (1 when the render height is 0).
    double viewAspect = 1.0;
    double imageAspect = 640.0 / 480.0;
    kglLeaf* currentCamera = nullptr;
    kglMatrix44 modelView;        // stored by each frame and pick
    kglLX_ViewXform viewXform;    // likewise
    kglFrustum viewVolume;        // of projection times model-view, for culling
    kglPlaneFrame groundGrid;     // the work plane's grid under perspective cameras
    // The frame's time budget in ticks; no tick count passes the deadline when there is none.
    uint32_t frameStart = 0;
    uint32_t frameDeadline = UINT32_MAX;
    uint32_t frameBudget = UINT32_MAX;  // the deadline's distance from the start
    // Milliseconds the budget keeps back for the work after the tree: the views store what
    // their last buffer swap took, and 0 when a camera drag starts.
    uint32_t reserve = 0;
    // A view's camera drag: the flag, the display mode drawn while it runs and the one taken
    // at its start, which its end puts back.
    int32_t navigating = 0;
    int32_t navigationDisplayMode = 0;
    int32_t savedDisplayMode = 0;
    int32_t drawnLeaves = 0;  // the frame statistics: leaves reported by the last frame

    // Starts the frame's clock: a deadline of 1000 / rate - reserve when adaptive with a rate.
    void StartFrame(int32_t adaptiveRedraw, int32_t minFramesPerSecond);
    void StartFrameWithoutDeadline();
    bool PastDeadline() const;
};

// The selection-glow settings of the draw batches: section "UIColors" of the settings file,
// read on every tree drawing, and the fixed sizes beside them.
struct kglGlowSettings {
    kglVector4 selectedWireColor{0, 0, 0, 1};
    bool hasSelectedWireColor = false;
    float glowAlpha = 0.7f;
    float glowWidth = 3.0f;
    float glowWidthThin = 2.0f;
    float wideLinesWidth = 2.0f;
    float pointSize = 3.0f;
    float glowPointGrowth = 4.0f;

    // From the settings file. Without extension 4 the batch passes put the selection colour
    // in place of the selected-wireframe colour.
    void Read();
};

// The settings the last tree drawing read, for the batch passes.
kglGlowSettings& kglCurrentGlowSettings();
