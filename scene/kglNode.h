// The scene node: what groups and leaves share, and the message procedure through which the whole
// program and the plug-ins drive them. A message is a code and up to four pointer-sized
// arguments; the answer is a value, a pointer or a success flag.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <type_traits>

#include "core/kglFastMesh.h"
#include "core/kglMatrix44.h"
#include "core/kglPropertyList.h"
#include "core/kglString.h"
#include "scene/kglAnimChannel.h"
#include "scene/kglNodeMemory.h"
#include "scene/kglMessageArg.h"

class kglWorld;
class kglGroup;
struct kglBBox;

// One numbering for nodes, groups (1000-1007) and leaves (2000-2030). Codes no class handles
// answer 0.
enum kglNodeMessage : uint32_t {
    NODE_MSG_GET_WORLD = 0,
    NODE_MSG_SET_WORLD = 1,             // world
    NODE_MSG_GET_PARENT = 2,
    NODE_MSG_SET_PARENT = 3,            // parent
    NODE_MSG_GET_GLOBAL_MATRIX = 4,     // out kglMatrix44*, animated flag
    NODE_MSG_DELETE = 5,
    NODE_MSG_CLONE = 6,
    NODE_MSG_RESET = 7,
    NODE_MSG_IS_GROUP = 8,
    NODE_MSG_DRAW = 9,                  // draw flags, drawn-leaves counter or null
    NODE_MSG_COLLECT = 10,              // kglFastMesh<kglNode*>*, flags
    NODE_MSG_GET_PROPERTIES = 11,
    NODE_MSG_GET_NAME = 12,
    NODE_MSG_GET_MATRIX = 13,
    NODE_MSG_GET_FLAGS = 14,
    NODE_MSG_BOUNDING_BOX = 15,         // out kglBBox*
    NODE_MSG_TYPE_CODE = 16,
    NODE_MSG_LOAD = 17,                 // stream, payload size
    NODE_MSG_SAVE = 18,                 // stream
    NODE_MSG_VALIDATE = 19,
    NODE_MSG_DRAW_GDI = 20,             // kglDrawGDIInfo*, drawn-leaves counter or null
    NODE_MSG_SET_CACHED = 21,           // kglNode_CachedData*
    NODE_MSG_FIND_CACHED = 22,          // id
    NODE_MSG_REMOVE_CACHED = 23,        // id
    NODE_MSG_CLEAR_CACHED = 24,
    NODE_MSG_GET_ANIM = 25,
    NODE_MSG_EVAL_ANIM = 26,
    NODE_MSG_GET_ANIM_MATRIX = 27,
    NODE_MSG_SELECTED_IN_PATH = 28,

    NODE_MSG_CHILD_COUNT = 1000,
    NODE_MSG_ADD_CHILD = 1001,          // node
    NODE_MSG_INSERT_CHILD = 1002,       // index, node
    NODE_MSG_CHILD_INDEX = 1003,        // node
    NODE_MSG_GET_CHILD = 1004,          // index
    NODE_MSG_REMOVE_CHILD = 1005,       // node, flags
    NODE_MSG_REMOVE_CHILD_AT = 1006,    // index, flags (bit 0: no scene event call-back)
    NODE_MSG_REPLACE_CHILD = 1007,      // index, node

    NODE_MSG_KERNEL = 2000,             // kernel message, a, b
    NODE_MSG_NOTIFY = 2001,             // code, object, second object, index
    NODE_MSG_COPY_FROM = 2002,          // source leaf, flags (1 geometry, 2 appearance)
    NODE_MSG_CLASS_PTR = 2003,
    NODE_MSG_KIND_PTR = 2004,
    NODE_MSG_LAYER_PTR = 2005,
    NODE_MSG_TOOL_PTR = 2006,
    NODE_MSG_CONSUMERS_PTR = 2007,
    NODE_MSG_EDIT_TOOL_PTR = 2008,
    NODE_MSG_LOCK_RENDER_DATA = 2009,
    NODE_MSG_FIND_RENDER_DATA = 2010,   // renderer id
    NODE_MSG_GET_RENDER_DATA = 2011,    // index
    NODE_MSG_UNLOCK_RENDER_DATA = 2012,
    NODE_MSG_COLLECT_INPUTS = 2015,     // kglFastMesh<kglLeaf*>*
    NODE_MSG_LEAF_FLAGS_PTR = 2016,
    NODE_MSG_DEPENDS_ON = 2017,         // node
    NODE_MSG_COLOR_PTR = 2018,
    NODE_MSG_LAYER_COLOR_FLAG_PTR = 2019,
    NODE_MSG_SET_MODIFIED = 2020,       // on
    NODE_MSG_GUID_PTR = 2030,
};

// Node flags (the word NODE_MSG_GET_FLAGS addresses); not saved.
enum kglNodeFlag : uint32_t {
    NODE_FLAG_DRAWN = 0x1,  // on the start node of a drawing and passed down to the children
    NODE_FLAG_SELECTED = 0x2,
    NODE_FLAG_HIGHLIGHTED = 0x4,
};

// A record another subsystem attaches to a node under an id. The node frees it with
// kglMemRelease (it is allocated with kglMemAlloc), so it must not own other memory.
struct kglNode_CachedData {
    int32_t id;
};

// A message's arguments as the procedure reads them, in order, each pointer-sized.
struct kglNodeArgs {
    va_list list;

    intptr_t Next() { return va_arg(list, intptr_t); }
    template <class T>
    T Next()
    {
        if constexpr (std::is_pointer_v<T>)
            return reinterpret_cast<T>(Next());
        else
            return static_cast<T>(Next());
    }
};

class kglNode {
public:
    kglNode();
    virtual ~kglNode();
    // Nodes live in the node memory, sized by their own class.
    static void* operator new(size_t size) { return kglNodeAlloc(size); }
    static void operator delete(void* node, size_t size) { kglNodeFree(node, size); }
    kglNode(const kglNode&) = delete;
    kglNode& operator=(const kglNode&) = delete;

    // Every argument must be pointer-sized (intptr_t or a pointer); Send widens them for you.
    virtual intptr_t Proc(uint32_t message, ...);

    template <class... A>
    intptr_t Send(uint32_t message, A... args)
    {
        static_assert(sizeof...(A) <= 4, "a node message takes at most four arguments");
        return Proc(message, kglMsgArg(args)...);
    }

    kglWorld* GetWorld() { return reinterpret_cast<kglWorld*>(Send(NODE_MSG_GET_WORLD)); }
    intptr_t SetWorld(kglWorld* w) { return Send(NODE_MSG_SET_WORLD, w); }
    kglNode* GetParent() { return reinterpret_cast<kglNode*>(Send(NODE_MSG_GET_PARENT)); }
    intptr_t GetGlobalMatrix(kglMatrix44* out, int animated) { return Send(NODE_MSG_GET_GLOBAL_MATRIX, out, animated); }
    intptr_t Delete() { return Send(NODE_MSG_DELETE); }
    kglNode* Clone() { return reinterpret_cast<kglNode*>(Send(NODE_MSG_CLONE)); }
    intptr_t IsGroup() { return Send(NODE_MSG_IS_GROUP); }
    intptr_t Draw(uint32_t flags, int32_t* counter) { return Send(NODE_MSG_DRAW, flags, counter); }
    intptr_t Collect(kglFastMesh<kglNode*>* list, uint32_t flags) { return Send(NODE_MSG_COLLECT, list, flags); }
    uint32_t* GetFlagsPtr() { return reinterpret_cast<uint32_t*>(Send(NODE_MSG_GET_FLAGS)); }
    intptr_t Validate() { return Send(NODE_MSG_VALIDATE); }
    intptr_t GetMsg28() { return Send(NODE_MSG_SELECTED_IN_PATH); }
    kglAnimChannel* GetAnimChannel() { return reinterpret_cast<kglAnimChannel*>(Send(NODE_MSG_GET_ANIM)); }
    intptr_t GetChildCount() { return Send(NODE_MSG_CHILD_COUNT); }
    intptr_t InsertChild(uint32_t index, kglNode* node) { return Send(NODE_MSG_INSERT_CHILD, index, node); }
    intptr_t GetChildIndex(kglNode* node) { return Send(NODE_MSG_CHILD_INDEX, node); }
    kglNode* GetChild(uint32_t index) { return reinterpret_cast<kglNode*>(Send(NODE_MSG_GET_CHILD, index)); }
    kglNode* RemoveChildAt(uint32_t index, uint32_t flags)
    {
        return reinterpret_cast<kglNode*>(Send(NODE_MSG_REMOVE_CHILD_AT, index, flags));
    }

    kglNode* parent = nullptr;  // the group holding the node; null for the root and detached nodes
    kglWorld* world = nullptr;
    kglPropertyList properties;
    uintptr_t browserItem = 0;  // the node's item in the scene browser's tree view
    kglString name;
    kglMatrix44 matrix;  // relative to the parent
    // Set by the animation evaluation. The pivot (the pivot point negated) and the angles of
    // its frame (degrees) are saved.
    kglVector4 animTranslation{0, 0, 0, 1};
    kglVector4 animRotation{0, 0, 0, 1};
    kglVector4 animScale{1, 1, 1, 1};
    kglVector4 pivot{0, 0, 0, 1};
    kglVector4 pivotAngles{0, 0, 0, 1};
    kglMatrix44 animMatrix;
    int32_t nodeId = 0;  // numbered by each save, read back by a load
    uint32_t flags = 0;  // kglNodeFlag
    kglFastMesh<kglNode_CachedData*> cached;
    kglAnimChannel anim;
};

// The messages every node shares; the class procedures end here.
intptr_t kglNodeBaseProc(kglNode* node, uint32_t message, kglNodeArgs& args);

// A field's address as the pointer messages answer it.
template <class T>
intptr_t kglFieldAddress(T* field)
{
    return reinterpret_cast<intptr_t>(field);
}
