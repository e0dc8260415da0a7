// The model document and root of the scene: it owns the root group of the node tree and reports
// every change of its scene to one call-back and to its registered event handlers.
//
// The virtual operations are called by position by the plug-ins as well as by the core: their
// order is part of the plug-in interface, and each new one goes in its place in the table.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "core/kglFastMesh.h"
#include "core/kglPtrMesh.h"
#include "scene/kglLayer.h"

class kglGroup;
class kglNode;
class kglWorldServer;

// The record handed to the scene event call-back; it lives for the call only.
struct kglWorldEvent {
    int32_t code;    // kglWorldEventCode
    void* object;    // the group, leaf or layer concerned
    void* object2;   // the node or entity added, removed or changed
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
// The progress call-back behind kglWorld::NotifyEvent.
using kglWorldProgressProc = int32_t (*)(int32_t a, int32_t b, int32_t c);

// An observer of the world (the drawing pages register one). Groups broadcast
// WORLD_EVENT_NODE_ADDED and WORLD_EVENT_NODE_REMOVED with the node (kglNode*) as the argument.
class kglWorld_EventHandler {
public:
    intptr_t Notify(int32_t code, ...);
    virtual intptr_t Proc(int32_t code, va_list args) = 0;

protected:
    ~kglWorld_EventHandler() = default;  // handlers belong to whoever registered them
};

class kglWorld {
public:
    kglWorld();
    ~kglWorld();
    kglWorld(const kglWorld&) = delete;
    kglWorld& operator=(const kglWorld&) = delete;

    virtual kglGroup* GetRootGroup();
    // The progress call-back's answer for (a, b, c), 0 without one: a = 0 opens a report,
    // 1 reports a position, 2 closes it.
    virtual int32_t NotifyEvent(int32_t a, int32_t b, int32_t c);
    virtual uint32_t GetLoadFlags();
    virtual uint32_t GetSaveFlags();
    virtual kglWorldServer* GetWorldServer();
    // Null past the end.
    virtual kglLayer* GetLayer(uint32_t i);
    virtual int32_t GetLayerCount();
    // No duplicate check; 0 when the list cannot grow.
    virtual int32_t AddEventHandler(kglWorld_EventHandler* handler);
    // The handler's former index, -1 when it was not registered.
    virtual int32_t RemoveEventHandler(kglWorld_EventHandler* handler);
    // Every handler in list order gets the code and the further arguments.
    virtual void Broadcast(int32_t code, ...);
    virtual int32_t GetCurrentFrame();
    virtual int32_t GetAnimationMode();

    void SetEventCallback(kglWorldEventProc proc) { eventCallback = proc; }
    kglWorldEventProc GetEventCallback() const { return eventCallback; }
    void SetCallback(kglWorldProgressProc proc) { progressCallback = proc; }
    // Calls the scene event call-back, when there is one, with the record.
    void RaiseEvent(int32_t code, void* object, void* object2, int32_t index);

    kglWorldEventProc eventCallback = nullptr;
    kglWorldProgressProc progressCallback = nullptr;
    kglGroup* root = nullptr;  // owned
    kglWorldServer* worldServer = nullptr;  // the application's; not owned
    kglPtrMesh<kglLayer*> layers;
    kglLayer* currentLayer = nullptr;
    uint32_t fileVersion = 0;  // of the file last read or written
    uint32_t loadFlags = 0;    // kglWorldLoadFlag: options of the next read
    uint32_t saveFlags = 0;    // kglWorldSaveFlag: options of the next write
    int32_t saveCounter = 0;   // set to 0 when a save begins; saved nodes draw their ids from it
    // When not empty, only leaves of the listed kind ids are drawn and measured.
    kglFastMesh<uint32_t> kindFilter;
    kglFastMesh<kglWorld_EventHandler*> eventHandlers;  // not owned
    int32_t animationMode = 0;
    int32_t currentFrame = 1;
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
