// The model document and root of the scene: the root group of the node tree, the layers, the
// construction history, the renderer data, the drawing pages, the snapping engine, the
// tessellation presets, the units, the animation settings and the display settings that views,
// leaf kinds and tools read. It reports every change of its scene to one call-back and to its
// registered event handlers.
//
// The virtual operations are called by position by the plug-ins as well as by the core: their
// order is part of the plug-in interface, and each new one goes in its place in the table.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <memory>
#include <mutex>

#include "core/kglBBox.h"
#include "core/kglFastMesh.h"
#include "core/kglMatrix44.h"
#include "core/kglPtrMesh.h"
#include "core/kglString.h"
#include "core/kglVector.h"
#include "KGL_Lorix/kglLorixTypes.h"
#include "scene/kglDrawing.h"
#include "scene/kglFontDesc.h"
#include "scene/kglLayer.h"
#include "scene/kglLeaf_RendererData.h"
#include "scene/draw/kglDisplayState.h"
#include "scene/draw/kglDrawBatches.h"
#include "scene/draw/kglLights.h"
#include "scene/draw/kglSnap.h"
#include "scene/kglTessInfo.h"
#include "scene/kglTexture.h"
#include "scene/kglUnits.h"
#include "scene/kglWorkerPool.h"
#include "scene/kglWorldViewInfo.h"
#include "scene/kglWorldColors.h"

class kglGroup;
class kglHitRecord;
class kglLeaf;
class kglLorix;
class kglModelingServer;
class kglModelingTool;
class kglNode;
class kglWorld;
class kglWorldServer;

// The record handed to the scene event call-back; it lives for the call only.
struct kglWorldEvent {
    int32_t code;    // kglWorldEventCode
    void* object;    // the group, leaf or layer concerned
    void* object2;   // the node or entity added, removed or changed; nothing for layer events
    int32_t index;   // its position
};

enum kglWorldEventCode : int32_t {
    WORLD_EVENT_NODE_ADDED = 0,
    WORLD_EVENT_NODE_REMOVED = 1,
    WORLD_EVENT_ENTITY_ADDED = 2,
    WORLD_EVENT_ENTITY_REMOVED = 3,
    WORLD_EVENT_ENTITY_CHANGED = 4,
    WORLD_EVENT_LAYER_ADDED = 5,
    WORLD_EVENT_LAYER_REMOVED = 6,
    WORLD_EVENT_CURRENT_LAYER = 7,
};

// The scene event call-back (the scene browser installs its own); its answer is not used.
using kglWorldEventProc = intptr_t (*)(kglWorldEvent* event);
// The progress call-back behind kglWorld::NotifyEvent. The two arguments are pointer-sized
// because opening a report hands over its text.
using kglWorldProgressProc = int32_t (*)(int32_t a, intptr_t b, intptr_t c);
// A whole-tree walk's call-back: 0 ends the walk.
using kglWorldNodeProc = int32_t (*)(kglNode* node, void* data);
// Asks the user how to treat the renderer data of a file being read: 0 skip, 1 merge,
// 2 replace, anything else leaves the question open. The user interface installs it.
using kglRendererDataChooser = int32_t (*)(kglWorld* world);

// An observer of the world (the drawing pages register one). Groups broadcast
// WORLD_EVENT_NODE_ADDED and WORLD_EVENT_NODE_REMOVED with the node (kglNode*) as the argument;
// leaf kinds broadcast WORLD_BROADCAST_LEAF_CHANGED with the leaf after they invalidate it.
inline constexpr int32_t WORLD_BROADCAST_LEAF_CHANGED = 2;
class kglWorld_EventHandler {
public:
    virtual intptr_t Notify(int32_t code, ...);
    virtual intptr_t Proc(int32_t code, va_list args) = 0;

protected:
    ~kglWorld_EventHandler() = default;  // handlers belong to whoever registered them
};

// How a read treats the renderer-data lists of a file.
enum kglRendererReadMode : int32_t {
    RENDERER_READ_ASK = 0,
    RENDERER_READ_SKIP = 1,
    RENDERER_READ_MERGE = 2,
    RENDERER_READ_REPLACE = 3,
};

// A plane of the document handed out by GetPlaneSettings.
struct kglPlaneSettings {
    int32_t mode = 2;
    int32_t flag = 0;
    kglVector4 origin{0, 0, 0, 1};
    kglVector4 direction{0, 0, 1, 1};
};

// What kglInvalidateLeaves tells the leaves to drop (leaf-kernel message 21).
enum kglInvalidateReason : intptr_t {
    LK_INVALIDATE_ALL = 0,                // the preferences changed
    LK_INVALIDATE_SETTINGS = 1,           // display settings of the preferences changed
    LK_INVALIDATE_PRESETS = 8,            // the tessellation presets changed
    LK_INVALIDATE_CURVATURE_DISPLAY = 10,
    LK_INVALIDATE_CURVATURE_PLOT = 12,
};

// Sends leaf-kernel message 21 with (0, reason) to every leaf of the subtree.
void kglInvalidateLeaves(kglNode* node, intptr_t reason);

// Box walks of GetNodeBoundingBox: what each leaf adds.
enum kglNodeBoxMode : int32_t {
    NODE_BOX_KERNEL = 0,  // the kernel's box under the matrix
    NODE_BOX_POINTS = 1,  // the kernel's point list, each point transformed
    NODE_BOX_TIGHT = 2,   // the kernel's tight box under the matrix
};

class kglWorld {
public:
    kglWorld();
    ~kglWorld();
    kglWorld(const kglWorld&) = delete;
    kglWorld& operator=(const kglWorld&) = delete;

    // --- The table of virtual operations, in plug-in order ---------------------------------
    virtual void BeginHighlight(int32_t kind);
    virtual int32_t EndHighlight();
    virtual kglGroup* GetRootGroup();
    virtual kglVector4* GetColor5() { return &colors.color5; }
    virtual kglVector4* GetColor6() { return &colors.color6; }
    virtual kglVector4* GetColor9() { return &colors.color9; }
    virtual kglVector4* GetColor10() { return &colors.color10; }
    virtual kglVector4* GetColor11() { return &colors.color11; }
    virtual kglVector4* GetColor12() { return &colors.color12; }
    virtual kglVector4* GetColor13() { return &colors.color13; }
    virtual kglVector4* GetColor19() { return &colors.color19; }
    virtual kglVector4* GetGreyColor() { return &colors.grey; }
    virtual kglMatrix44* GetAuxMatrix() { return &auxMatrix; }
    virtual kglTessInfo* GetWireframeTessInfo() { return &wireframeTess; }
    virtual kglTessInfo* GetShadedTessInfo() { return &shadedTess; }
    virtual kglTessInfo* GetLinesTessInfo() { return &linesTess; }
    virtual kglLeaf_RendererData* GetRndiItems() { return rndi.GetItems(); }
    // The index of the first record of the renderer id, 0xFFFFFFFF when none.
    virtual uint32_t FindRndi(int32_t key) { return FindRendererRecord(rndi, key); }
    virtual kglLeaf_RendererData* GetRndi(int32_t i) { return rndi.ItemPtr(uint32_t(i)); }  // unchecked
    virtual void RemoveRndi(kglLeaf_RendererData* record) {}
    virtual kglSnap* GetSnap() { return &snap; }
    // The grid levels on the plane rectangle [x0, x1] x [y0, y1] of the frame, through the
    // display's current view.
    void DrawPlaneGrid(kglLorix& display, const kglVector4& origin, const kglVector4& xAxis, const kglVector4& yAxis,
                       double x0, double y0, double x1, double y1);
    // The extent the scene drawing adds to the scene box: lights, curvature plots and the
    // origins of selected leaves; empty when there are none.
    kglBBox& GetSceneExtent(kglBBox& box);
    // The curvature plots' boxes united into box; 1 when any plot answered.
    int32_t UnionListBounds(kglBBox& box);
    // Rebuilds the snapping engine's candidates from the scene, as its flags ask; always 1.
    int32_t UpdateSnapCandidates();
    // Fills the snapping engine's screen lists for the view; 0 when a list cannot be sized.
    int32_t ProjectSnapCandidates(const kglLX_ViewXform& xform);
    virtual kglVector4* GetColor20() { return &colors.color20; }
    virtual uint32_t* GetDisplayFlags() { return &displayFlags; }
    // The progress call-back's answer for (a, b, c), 0 without one: a = 0 opens a report
    // (b its text, c the total), 1 reports a position, 2 closes it.
    virtual int32_t NotifyEvent(int32_t a, intptr_t b, intptr_t c);
    virtual kglBBox* GetBoundingBoxCache() { return &boundingBoxCache; }
    virtual uint32_t FindRndp(int32_t key) { return FindRendererRecord(rndp, key); }
    // The layer's index, -1 when it cannot be added or the world already holds it.
    virtual int32_t AddLayer(kglLayer* layer);
    virtual kglLayer* SetCurrentLayerIndex(uint32_t i);
    virtual int32_t SetCurrentLayer(kglLayer* layer);
    virtual uint32_t FindRndo(int32_t key) { return FindRendererRecord(rndo, key); }
    virtual uint32_t GetLoadFlags();
    virtual uint32_t GetSaveFlags();
    virtual kglWorldServer* GetWorldServer();
    virtual kglLeaf_RendererData* GetRndpItems() { return rndp.GetItems(); }
    virtual kglLeaf_RendererData* GetRndp(int32_t i) { return rndp.ItemPtr(uint32_t(i)); }
    virtual void RemoveRndp(kglLeaf_RendererData* record) {}
    virtual kglLeaf_RendererData* GetRndoItems() { return rndo.GetItems(); }
    virtual kglLeaf_RendererData* GetRndo(int32_t i) { return rndo.ItemPtr(uint32_t(i)); }
    virtual void RemoveRndo(kglLeaf_RendererData* record) {}
    virtual int32_t PushDepthOffset(int32_t a);
    // Null past the end.
    virtual kglLayer* GetLayer(uint32_t i);
    virtual int32_t GetLayerCount();
    virtual void GetNodeBoundingBoxDefault(kglNode* node, kglBBox* box) { GetNodeBoundingBox(node, NODE_BOX_KERNEL, box); }
    virtual void GetNodeBoundingBox(kglNode* node, int32_t mode, kglBBox* box);
    virtual int32_t* GetUnit() { return &unit; }
    virtual double* GetCustomUnitFactor() { return &customUnitFactor; }
    virtual kglString* GetCustomUnitName() { return &customUnitName; }
    virtual kglVector4* VectorToUnits(kglVector4* out, const kglVector4* in);
    // A length in the unit (UNIT_CURRENT for the document's) in metres.
    virtual double ToUnits(double x, int32_t unitIndex);
    virtual kglVector4* VectorFromUnits(kglVector4* out, const kglVector4* in);
    // A length in metres in the document's unit.
    virtual double FromUnits(double x);
    virtual const char16_t* UnitName(int32_t unitIndex);
    virtual uint32_t FindRndg(int32_t key) { return FindRendererRecord(rndg, key); }
    virtual kglLeaf_RendererData* GetRndgItems() { return rndg.GetItems(); }
    virtual kglLeaf_RendererData* GetRndg(int32_t i) { return rndg.ItemPtr(uint32_t(i)); }
    virtual void RemoveRndg(kglLeaf_RendererData* record) {}
    virtual kglPlaneSettings* GetPlaneSettings() { return &planeSettings; }
    // No duplicate check; 0 when the list cannot grow.
    virtual int32_t AddEventHandler(kglWorld_EventHandler* handler);
    // The handler's former index, -1 when it was not registered.
    virtual int32_t RemoveEventHandler(kglWorld_EventHandler* handler);
    // Every handler in list order gets the code and the further arguments.
    virtual void Broadcast(int32_t code, ...);
    // Tells every handler (tools that follow a leaf among them) that something of the leaf changed.
    void BroadcastToolEvent(int32_t event, kglLeaf* leaf);
    // Evaluates the animation of the whole tree and tells every animation tool.
    virtual void SetCurrentFrame(uint32_t frame);
    virtual int32_t GetCurrentFrame();
    // Moves the current frame back when it lies beyond the new last frame.
    virtual void SetLastFrame(uint32_t frame);
    virtual int32_t GetLastFrame() { return lastFrame; }
    virtual int32_t GetAnimationMode();
    virtual int32_t GetRenderFrameStart() { return renderFrameStart; }
    virtual int32_t GetRenderFrameEnd() { return renderFrameEnd; }
    virtual int32_t GetFrameRate() { return frameRate; }
    virtual int32_t GetKeepFrameImages() { return keepFrameImages; }
    // 1 also when the tool is registered already (its first item stays); 0 when a list
    // cannot grow, the lists then as before.
    virtual int32_t AddAnimationTool(kglModelingTool* tool, uint32_t item);
    virtual int32_t RemoveAnimationTool(kglModelingTool* tool);
    // Appends the points, each transformed by m when given, to the snapping candidates.
    virtual int32_t AppendPoints(const kglVector4* points, int32_t n, const kglMatrix44* m);
    virtual int32_t* GetLoadingFlag() { return &loading; }
    virtual int32_t DrawBatched(kglLeaf* leaf);

    // --- Plain operations ------------------------------------------------------------------
    static uint32_t ChunkId() { return kglChunkId("QMWD"); }
    // The model file's chunk: the writer and the reader of every part of the document
    // (kglWorldFile.cpp). Read takes the children of the chunk whose header was just read.
    int Write(kglStream* stream);
    int Read(kglStream* stream, uint32_t size);
    int ReadChunks(kglStream* stream);

    void SetEventCallback(kglWorldEventProc proc) { eventCallback = proc; }
    kglWorldEventProc GetEventCallback() const { return eventCallback; }
    void SetCallback(kglWorldProgressProc proc) { progressCallback = proc; }
    // Calls the scene event call-back, when there is one, with the record.
    void RaiseEvent(int32_t code, void* object, void* object2, int32_t index);

    // Empties the document: no history, layers, pages or children of the root; default
    // counters and palette.
    void Reset();

    // The layer, now the caller's, or null past the end; when it was the current layer, the
    // first layer left becomes current.
    kglLayer* RemoveLayer(uint32_t i);
    // The layer's former index, -1 when the world does not hold it.
    int32_t RemoveLayerByPointer(kglLayer* layer);

    // Before a merge: ".qmm" model files ask how to treat their renderer data, others skip it.
    void SetFileKind(const char16_t* path);
    // The read mode, first asking the installed chooser when it is RENDERER_READ_ASK.
    int32_t GetRendererReadMode();
    int32_t GetLastReadMode() const { return lastReadMode; }
    static void SetRendererDataChooser(kglRendererDataChooser chooser);

    // Pre-order over the subtree (the root for null): 0 as soon as the call-back answers 0,
    // else 1. A null call-back walks nothing and answers the start node.
    intptr_t ForEachNode(kglNode* start, kglWorldNodeProc proc, void* data);
    kglLeaf* FindFirstLeaf(kglNode* node);
    // Null for id 0, which unsaved nodes carry.
    kglNode* FindNodeById(int32_t id, kglNode* start = nullptr);
    void ClearNodeIds();
    void NotifyUnproducedLeaves();
    int32_t IsInWorld(kglNode* node);
    kglModelingTool* FindToolById(int32_t id);
    int32_t FindEditingToolIndexById(int32_t id);
    kglModelingTool* FindToolByIndex(int32_t n);
    kglModelingTool* FindEditingToolByIndex(int32_t n);

    void InvalidateAllLeaves();
    // After every view repainted whole, the incremental draw pass has nothing left to catch up.
    void ClearChangedMarks();
    void InvalidateSubtree(kglNode* node);
    void InvalidateLeaves(kglNode* node);
    void InvalidateForCurvatureDisplay(kglNode* node);
    void InvalidateForCurvaturePlot(kglNode* node);
    void InvalidateLeavesFrom(kglNode* node);
    void CountLeaves(kglNode* node, int32_t* count);

    // --- Drawing and picking through the display object (scene/draw/) ----------------------
    // One frame of the view of the camera leaf: camera, background, lights, grid, the tool's
    // feedback and the tree from the start node (the root for null); draw type 3 draws into
    // the front buffer, 4 sets up the camera without its grid. 0 when the first argument is
    // not a camera or there is no display object.
    int32_t DrawScene(kglNode* camera, kglModelingTool* tool, kglNode* start, int32_t drawType,
                      uintptr_t deviceContext, kglLX_ViewXform* viewXform);
    // The tree through the draw batches, with depth cueing when asked; always 1.
    int32_t DrawLeaves(kglNode* start, int32_t* drawnLeaves, int32_t depthCue);
    // The hit records of the region (x, y, width, height in window pixels) in the buffer, the
    // tool's handles among them; their number, 0 when the first argument is not a camera.
    // Whichever way it ends, the display flags lose kglPickPassFlags.
    int32_t Pick(kglNode* camera, kglNode* start, int32_t x, int32_t y, int32_t width, int32_t height,
                 uint32_t* buffer, uint32_t bufferSize, int32_t pickOption, kglModelingTool* tool,
                 kglLX_ViewXform* viewXform);
    // Sets up the camera's projection and stores the model-view matrix; 0 for other nodes.
    int32_t UpdateViewXform(kglNode* camera);
    // Appends the lights under the node, in world coordinates, and adds up the ambient ones.
    void CollectLights(kglNode* node, kglLightSet* set, int32_t animated);
    // Draws over the view what the pick hit: the leaf highlighted by its kind, or the one
    // handle of the tool.
    int32_t DrawHitHighlight(const kglLX_ViewXform& viewXform, const kglHitRecord& hit);

    // Copies each camera's placement into its stored copy while animating, back otherwise.
    void SyncCameraAnimation();
    // The box of the node's subtree under the matrix (a point at the origin beyond 1e6);
    // bit 0 of flags leaves out hidden and consumed leaves that are not selected.
    void ComputeNodeBox(kglNode* node, uint32_t flags, kglBBox* box, const kglMatrix44& m);
    // The scene box, (-10, -10, -10)-(10, 10, 10) for an empty scene; cached unless flags
    // hold 0x2.
    kglBBox* GetBoundingBox(kglBBox* box, uint32_t flags);

    // The draw batches: the frame's passes through the display, and the records' release.
    using AsyncDraw = kglAsyncDraw;
    void DrawBatches(kglLorix& display);
    void ReleaseBatches() { batches.Release(); }

    // The background workers, started when first asked for: a world made only to read a file
    // into starts no threads.
    void QueueJob(kglLeaf* leaf, intptr_t arg, kglWorldJobProc proc) { Workers().QueueJob(leaf, arg, proc); }
    void PostFinishedJob(kglLeaf* leaf, intptr_t arg) { Workers().PostFinishedJob(leaf, arg); }
    int NextFinishedJob(kglLeaf** leaf, intptr_t* arg) { return Workers().NextFinishedJob(leaf, arg); }
    unsigned WorkerCount() const { return Workers().ThreadCount(); }

    // --- Members ---------------------------------------------------------------------------
    kglWorldEventProc eventCallback = nullptr;
    kglWorldProgressProc progressCallback = nullptr;
    int32_t openOverlayKind = -1;  // the overlay BeginHighlight opened, -1 none
    int32_t saveCounter = 0;       // set to 0 when a save begins; saved nodes draw their ids from it
    int32_t rendererReadMode = RENDERER_READ_REPLACE;
    int32_t lastReadMode = RENDERER_READ_REPLACE;
    uint8_t fileKindSet = 0;
    kglGroup* root = nullptr;  // owned
    kglDrawing drawing;
    kglSnap snap;
    kglWorldColors colors;
    int32_t arrowsOnCurves = 1;
    int32_t isoparamsInCombinedMode = 1;
    int32_t preHighlighting = 1;
    kglModelingServer* modelingServer = nullptr;  // the application's
    kglMatrix44 lastViewMatrix;
    kglFastMesh<kglModelingTool*> history;       // the tools that made output, in order; owned
    kglFastMesh<kglModelingTool*> editingTools;  // the application's standing tools; not owned
    // The application's own list of them, which every reset gives the world again; null when the
    // world stands alone.
    const kglFastMesh<kglModelingTool*>* standingTools = nullptr;
    kglSafeMesh<kglTexture> textures;
    kglTessInfo wireframeTess{TESS_MODE_FIXED, 4, 1, 100, 0.01};
    kglTessInfo shadedTess{TESS_MODE_TOLERANCE, 4, 1, 50, 0.008};
    kglTessInfo linesTess{TESS_MODE_LINEAR, 4, 1, 75, 0.01};
    kglSafeMesh<kglLeaf_RendererData> rndi, rndp, rndo, rndg;
    kglBBox boundingBoxCache;
    void* currentRenderer = nullptr;  // the application's renderer object
    int32_t currentRendererId = 0;
    kglWorldServer* worldServer = nullptr;  // the application's; not owned
    kglPtrMesh<kglLayer*> layers;
    kglLayer* currentLayer = nullptr;
    int32_t loading = 0;       // non-zero while a read runs
    uint32_t fileVersion = 0;  // of the file last read or written
    uint32_t loadFlags = 0;    // kglWorldLoadFlag: options of the next read
    uint32_t saveFlags = 0;    // kglWorldSaveFlag: options of the next write
    int32_t minFramesPerSecond = 5;
    int32_t adaptiveRedraw = 0;
    int32_t textureSize = 256;
    uint32_t textureOptions = 0;  // 0x1 anti-aliasing, 0x2 mip-maps
    uint32_t displayFlags = 0;    // 0x80 transparency; other bits set by the views
    // When not empty, only leaves of the listed kind ids are drawn and measured.
    kglFastMesh<uint32_t> kindFilter;
    int32_t unit = UNIT_METRE;
    double customUnitFactor = 1.0;
    kglString customUnitName;
    int32_t fileUnit = UNIT_METRE;  // the unit of the file last read
    double fileUnitFactor = 1.0;
    kglString fileUnitName;
    kglLeaf* currentCPlane = nullptr;  // the construction plane serving as work plane
    int32_t pixelFormat = 2;
    int32_t droppedTools = 0;  // set when a read drops tools of an older file
    int32_t curvatureType = 0;
    kglFastMesh<kglLeaf*> curvatureLeaves;
    double curvatureMin = -0.1, curvatureMax = 0.1;
    int32_t curvatureAxis = 0;
    int32_t curvatureBands = 50;
    kglString curvatureEnvironment;
    kglString reflectionImage{u"Env-BlackLat.jpg"};
    int32_t curvaturePlotFlag = 0;
    kglFastMesh<kglLeaf*> curvaturePlotLeaves;
    double curvaturePlotScale = 5.0;
    int32_t curvaturePlotDensity = 10;
    int32_t curvaturePlotMode = 3;  // bit 0 the teeth, bit 1 the outline through their tips
    kglVector4 curvaturePlotColor{1, 1, 1, 1};
    kglPlaneSettings planeSettings;
    kglFontDesc font;
    kglFastMesh<kglWorld_EventHandler*> eventHandlers;  // not owned
    int32_t animationMode = 0;
    int32_t currentFrame = 1;
    int32_t lastFrame = 100;
    int32_t renderFrameStart = 0;
    int32_t renderFrameEnd = 0;
    int32_t frameRate = 25;
    int32_t keepFrameImages = 0;
    kglFastMesh<kglModelingTool*> animationTools;  // told of each frame change; not owned
    kglFastMesh<uint32_t> animationItems;          // the item each tool is told, in step
    int32_t workPlaneOn = 1;
    // New objects and the work plane follow the current object's frame (the main frame's
    // commands 50013 and 50014 set it to 1 and 0).
    int32_t localFrame = 1;
    kglMatrix44 auxMatrix;
    kglNameCounters nameCounters;
    kglVector4 layerPalette[kglLayerPaletteSize];
    kglDrawBatches batches;  // filled by the leaf kinds while the tree draws
    // The render mode, stored matrices, view volume, background and frame timing of drawing
    // and picking (scene/draw/).
    kglDisplayState drawState;
    // The view being drawn, as its camera set it up.
    kglWorldViewInfo viewInfo;
    // Surface outlines on pages: the view direction is the first vector when the switch is
    // non-zero, else the second.
    kglVector4 pageOutlineDirections[2] = {{0, 0, 1, 0}, {0, 0, 1, 0}};
    int32_t pageOutlineSwitch = 0;

    // Tells every animation tool that something it may drive changed (event 2: the node's
    // placement); each hears it as it hears a frame change, with its own item.
    void NotifyAnimatedTools(int32_t event, kglNode* node);

private:
    static uint32_t FindRendererRecord(const kglSafeMesh<kglLeaf_RendererData>& list, int32_t key);
    void ReleaseHistory();
    void RemoveLayers();
    double UnitFactor(int32_t unitIndex) const;
    void AddNodeBox(kglNode* node, int32_t mode, kglBBox* box, const kglMatrix44& m);
    // Parts of the frame (scene/draw/kglWorldDraw.cpp).
    void DrawBackgroundSphere(kglLorix& display, const kglVector4& eye);
    void DrawWorkPlane(kglLorix& display, bool groundGrid);
    void DrawGroundGrid(kglLorix& display);
    void DrawFinishedJobs(kglLorix& display);
    void SetDepthCue(kglLorix& display);

    // FromUnits keeps the reciprocal of the factor it last used.
    double fromUnitsFactor = 1.0;
    double fromUnitsReciprocal = 1.0;

    kglWorkerPool& Workers() const;
    // Started by Workers(), when the document is complete; stopped first by the destructor.
    mutable std::once_flag poolStarted;
    mutable std::unique_ptr<kglWorkerPool> pool;
};

// Options of a read (kglWorld::loadFlags) that the node readers act on.
enum kglWorldLoadFlag : uint32_t {
    WORLD_LOAD_NO_CAMERAS = 0x1,     // camera leaves are dropped
    WORLD_LOAD_SELECT = 0x4,         // nodes read become the selection (through the world server)
    WORLD_LOAD_MERGE = 0x20,         // leaves go to the current layer unless their layer is found by name
    WORLD_LOAD_PASTE = 0x40,         // clipboard file: copies are numbered by its "clip" counters
    WORLD_LOAD_IGNORE_LAYER_NAMES = 0x100,
};

// Options of a write (kglWorld::saveFlags) that the node writers act on.
enum kglWorldSaveFlag : uint32_t {
    WORLD_SAVE_SELECTED_ONLY = 0x1,
    WORLD_SAVE_NO_CAMERAS = 0x2,
    WORLD_SAVE_NO_LIGHTS = 0x4,
    WORLD_SAVE_NO_DIMENSIONS = 0x8,
    WORLD_SAVE_CLIPBOARD = 0x40,     // each node gets a "clip" counter chunk
};
