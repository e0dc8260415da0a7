// Leaf kinds: the kernel every kind of leaf derives from (NURBS curves and surfaces, meshes,
// lights, cameras, dimensions, and the kinds plug-ins add), the kernel message codes the scene
// itself sends, and the registry of one prototype per kind from which leaves get their kernels.
#pragma once

#include <cstdint>

#include "scene/kglMessageArg.h"

class kglLeaf;

// One numbering, 0 to 113, shared by every kind; these are the codes the scene model sends.
// A kind answers 0 to a code it does not handle.
enum kglLeafKernelMessage : uint32_t {
    LK_MSG_RELEASE = 0,         // the kernel deletes itself
    LK_MSG_CLONE = 1,           // a new kernel of the same kind with a copy of the data, or null
    LK_MSG_RESET = 2,
    LK_MSG_DRAW = 3,            // draw flags, the leaf
    LK_MSG_SAVE = 4,            // stream; writes inside the "krnl" chunk
    LK_MSG_LOAD = 5,            // stream, file version word
    LK_MSG_GET_SELECTED = 6,    // kglFastMesh<kglVector4*>* to fill with the addresses of the selected points
    LK_MSG_RELEASE_SELECTED = 7,  // the kind may forget the points LK_MSG_GET_SELECTED handed out
    LK_MSG_GET_DATA = 9,        // the kind's data object
    LK_MSG_GET_CLASS = 10,      // kglLeafClass
    LK_MSG_GET_KIND = 11,       // kind id
    LK_MSG_DEFAULT_NAME = 12,   // wide text valid until the next call
    LK_MSG_IS_EMPTY = 13,       // non-zero when the leaf holds no entity any more
    LK_MSG_REMOVE_DESC = 15,    // NURBS kinds: the description, taken out of the data and deleted
    LK_MSG_NEW_DESC = 16,       // NURBS kinds: description or null; a new empty one inserted before it
    LK_MSG_SET_LEAF = 18,       // the owning leaf
    LK_MSG_INVALIDATE = 21,     // 0, which display data to drop
    LK_MSG_COLLECT_ENTITIES = 23,  // kglFastMesh<intptr_t>* to fill with the selected entities
    LK_MSG_SELECT_ALL = 27,     // 1
    LK_MSG_AFTER_INSERT = 31,   // 0, 0: the leaf was added to a group
    LK_MSG_BOUNDING_BOX = 32,   // kglBBox* to extend, kglMatrix44* or null
    LK_MSG_COPY_FROM = 33,      // source kernel of the same kind
    LK_MSG_SET_DISPLAY_MODE = 34,  // camera: the view's render mode
    LK_MSG_GET_DISPLAY_MODE = 35,  // camera: the view's render mode, -1 to 4
    LK_MSG_CREATE_DESC = 36,    // NURBS surfaces: 0 a new curve description, 1 a surface one, in no list
    LK_MSG_ENUM_POINTS = 37,    // snapping point list
    LK_MSG_VALIDATE = 53,
    LK_MSG_LIGHT_BOX = 57,      // kglBBox* to fill with what a light reaches
    LK_MSG_GET_BKIMG = 45,      // camera: its background image (kglLKLD_CamBkImg*)
    LK_MSG_SET_CLIP_BOX = 58,   // camera: kglBBox* the depth range must cover
    LK_MSG_UNPRODUCED = 60,     // 0, 0: after a read, to leaves no tool produced
    LK_MSG_DRAW_GDI = 69,       // kglDrawGDIInfo*
    LK_MSG_TIGHT_BOX = 76,      // kglBBox* to extend, kglMatrix44*
    LK_MSG_GET_VIEWER = 77,     // camera: kglWorldViewInfo* to fill
    LK_MSG_PLOT_BOX = 78,       // kglBBox* to fill with the curvature plot's extent
    LK_MSG_SNAP_POINTS_2 = 80,  // further snapping point list (kinds 0x20, 0x40, 0x80)
    LK_MSG_SNAP_SPECIAL = 81,   // snapping list of special points
    LK_MSG_HOME_VIEW = 82,      // parallel camera: non-zero stores the current view as home first
    LK_MSG_FIT_BOX = 83,        // camera: const kglBBox* in world coordinates to fit
    LK_MSG_SNAP_SEGMENTS = 85,  // snapping segment list, world coordinates
    LK_MSG_DRAW_FINISHED_JOB = 90,  // draw flags, the job's argument: draw a background job's result
    LK_MSG_SET_PK_BODIES = 92,  // NURBS kinds: kernel body tags, count: copies kept on the leaf
    LK_MSG_SET_DRAW_OPTION = 93,  // camera: 0, 1 or 3
    LK_MSG_GET_DRAW_OPTION = 94,  // camera: bits 0x1 and 0x2 draw surface lines wide
    LK_MSG_SET_ZEBRA_DIR = 95,    // camera: 0 or 1
    LK_MSG_GET_ZEBRA_DIR = 96,    // camera: non-zero shows the column stripes
    LK_MSG_SETUP_CAMERA = 101,  // camera: flags (kglCameraSetupFlag); sets up the projection
    LK_MSG_DRAW_HIT = 111,      // const kglHitRecord*: draw the leaf highlighted for the hit
    // Kinds that keep their points in one list (the point mesh): its kglFastMesh<kglVector4>*,
    // for the point-cloud import and the kernel bridge, which sit below the kinds' data classes.
    LK_MSG_GET_POINT_LIST = 114,
};

enum kglLeafClass : int32_t {
    LEAF_CLASS_GEOMETRY = 0,
    LEAF_CLASS_LIGHT = 1,
    LEAF_CLASS_CAMERA = 2,
    LEAF_CLASS_DIMENSION = 3,
    LEAF_CLASS_CPLANE = 4,
};

// Flags of LK_MSG_INVALIDATE for the NURBS kinds.
enum kglLeafInvalidateFlag : intptr_t {
    LK_INVALIDATE_COMB_ONLY = 4,    // only the curvature comb is stale
    LK_INVALIDATE_KEEP_BODIES = 8,  // the kernel bodies still match the points
};

// Flags of LK_MSG_SETUP_CAMERA.
enum kglCameraSetupFlag : uint32_t {
    CAMERA_SETUP_PROJECTION = 0x1,
    CAMERA_SETUP_GROUND_GRID = 0x2,  // parallel cameras draw the snapping grid; for perspective ones the world draws its ground grid
    CAMERA_SETUP_PICKING = 0x20,
    CAMERA_SETUP_FRAME = 0x1000,     // a whole frame, not a pick or a measure
};

class kglLeafKernel {
public:
    virtual intptr_t Proc(uint32_t message, intptr_t a, intptr_t b) = 0;

    template <class A = intptr_t, class B = intptr_t>
    intptr_t Send(uint32_t message, A a = 0, B b = 0)
    {
        return Proc(message, kglMsgArg(a), kglMsgArg(b));
    }

    // The last step of every kind's procedure: answers 0 and changes nothing.
    static intptr_t DefaultProc(uint32_t message, intptr_t a, intptr_t b);

    // Many kernels told at once that all their control points moved, kernels[0] being this
    // one: a kind marks the leading kernels of its own kind exactly as the message each would
    // get marks it, and answers how many it took. The base takes none: the caller then sends
    // each kernel the message.
    virtual uint32_t MarkAllPointsMoved(kglLeafKernel* const* kernels, uint32_t count);

protected:
    // A kernel ends by deleting itself on LK_MSG_RELEASE, never through this base.
    ~kglLeafKernel() = default;
};

// 255 kinds in all; the first 14 places hold the built-in kinds, in this order of kind ids:
// 5, 6, 0, 1, 7, 2, 8, 9, 10, 11, 13, 12, 14, 15.
inline constexpr int kglMaxLeafKinds = 255;
inline constexpr int kglBuiltInLeafKinds = 14;

// Fills the built-in places and forgets every kind registered since; the program's entry calls
// it once before plug-ins load.
void kglInitLeafKernels(kglLeafKernel* const (&builtIns)[kglBuiltInLeafKinds]);
// The leaf library names the prototype of each built-in place it holds when the program starts;
// a place without one stays empty. kglBuiltInLeafKernels answers the places so named (null
// where no kind was built); the program's entry hands them to kglInitLeafKernels, which
// kglInitBuiltInLeafKernels does in one step.
void kglSetBuiltInLeafKernel(int place, kglLeafKernel* prototype);
kglLeafKernel* const (&kglBuiltInLeafKernels())[kglBuiltInLeafKinds];
void kglInitBuiltInLeafKernels();
// 1, or 0 when the table is full. Duplicate kind ids are not checked: the lower index wins.
int kglRegisterLeafKernel(kglLeafKernel* prototype);
int kglLeafKernelCount();
// A reset clone of the prototype at that place, or null.
kglLeafKernel* kglCreateKernelByIndex(int index);
// The first registered kind answering the kind id, or null.
kglLeafKernel* kglCreateKernelByKind(int kind);

// A new leaf bound to a new kernel and named by its kind, without world, parent or layer; null
// when no kernel could be made.
kglLeaf* kglNewLeafByKind(int kind);
kglLeaf* kglNewLeafByIndex(int index);

// How a plug-in hands over a list (of leaf kinds, tools, renderers, filters).
struct kglPluginList {
    int32_t count = 0;
    void** items = nullptr;

    void Clear()
    {
        count = 0;
        items = nullptr;
    }
};
