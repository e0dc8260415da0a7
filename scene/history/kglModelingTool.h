// The bases of every modelling tool: one message procedure, the links to its inputs and its
// result leaf, and the default answers every tool falls back on. A tool stays in the
// construction history and rebuilds its result when told that an input or parameter changed.
#pragma once

#include <cstdint>

#include "scene/history/kglMTMessage.h"
#include "scene/kglMessageArg.h"

class kglNode;
class kglLeaf;
class kglModelingServer;
struct kglVector4;

class kglModelingTool {
public:
    // The message's arguments are integers or pointers by message, and so is the answer.
    virtual intptr_t MessageProc(uint32_t message, intptr_t a, intptr_t b) = 0;
    // Destroys the tool and frees its memory.
    virtual void Release() = 0;

    // Widens integer and pointer arguments alike.
    template <class A = intptr_t, class B = intptr_t>
    intptr_t Send(uint32_t message, A a = 0, B b = 0)
    {
        return MessageProc(message, kglMsgArg(a), kglMsgArg(b));
    }

    // What a tool answers for every message it leaves alone.
    static intptr_t DefaultProc(uint32_t message, intptr_t a, intptr_t b);
    // Every tool calls it first in its MessageProc and ignores the answer.
    static intptr_t MessageHook(kglModelingTool* tool, uint32_t message, intptr_t a, intptr_t b);
    // The last step of attaching a tool that edits a leaf in place rather than reading inputs
    // into a result of its own: no inputs, no result, running, and a first computation. Answers
    // 1, what MT_MSG_ATTACH answers on success.
    intptr_t StartInPlace();

    // The nodes the tool reads; the array is the concrete tool's and may hold nulls.
    kglNode** inputNodes = nullptr;
    uint32_t inputCount = 0;
    // Null until the tool made its result; the leaf's producing tool then points back here.
    kglLeaf* resultLeaf = nullptr;
    // 1 from a successful MT_MSG_ATTACH until MT_MSG_END.
    int32_t running = 0;
    // The tool's 1-based place among the actions of the file last written.
    int32_t sequenceNumber = 0;

protected:
    // Tools end through Release, never through a pointer to this base.
    ~kglModelingTool() = default;
};

class kglMTAction : public kglModelingTool {
public:
    // Passes a change of node on to the history while the propagate flag is set.
    void NotifyChanged(kglNode* node, uint32_t message);
    // Marks the result leaf modified and, with propagate, passes the change on; answers 0.
    int ResultChanged(uint32_t message, int propagateChange);
    // Places the result leaf so that its global matrix equals the first input's; 0 without a
    // result leaf, else 1.
    int CopyInputPlacement();
    // Takes the leaf as the result, produced by this tool. A leaf the tool made, rather than one a
    // file reader handed in, goes into the scene with the AddNode flags, named after the tool
    // unless told otherwise.
    void AdoptResult(kglModelingServer& server, kglLeaf* leaf, bool made, bool named = true, int addFlags = 0);

    // The last step of a successful MT_MSG_ATTACH: running, and the tool's first computation with
    // propagate cleared, since nothing downstream has seen the tool yet. Answers 1.
    intptr_t StartRunning();

    // Cleared around the tool's own first computation so that starting it recomputes nothing
    // downstream.
    int32_t propagate = 1;

protected:
    ~kglMTAction() = default;
};

// The answer to MT_MSG_COPY_MATRIX: the world's auxiliary matrix becomes the leaf's global
// placement, the identity without a leaf; false when the server has no world.
bool kglCopyLeafMatrixToWorld(kglModelingServer* server, kglLeaf* leaf);

// Sets (on 1) or clears the leaf's modified mark.
void kglMarkLeafModified(kglLeaf* leaf, int on);

// Passed with MT_MSG_ICON_IMAGE: 24-bit rows as in a device-independent bitmap follow the
// header; a negative height stores the rows top-down.
struct kglMTIconImage {
    int32_t width;
    int32_t height;
    uint32_t transparentColor;
};

// Passed with MT_MSG_OBJECT_PICKED.
struct kglMTPickRecord {
    int32_t listIndex;  // where the node went in an object list, -1 for a single object
    kglVector4* point;  // the point under the cursor, model coordinates
    kglNode* node;
};

// Passed with MT_MSG_HANDLE_PICKED.
struct kglMTHandlePickRecord {
    int32_t item;       // the last name of the picking hit
    kglVector4* point;  // work-plane coordinates
};
