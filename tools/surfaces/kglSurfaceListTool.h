// The surface tools that take a list of curve leaves (the skins' sections, the fills' outlines):
// the list the page edits and the copy the history follows, the surface leaf they fill, placed
// like the first leaf of the list, and the answers they share.
#pragma once

#include <cstdint>

#include "core/kglFastMesh.h"
#include "scene/history/kglMTParameter.h"
#include "scene/history/kglModelingTool.h"

class kglLKLD_NurbsSurf;
class kglLeaf;
class kglModelingServer;
class kglNode;

// Who a list tool is.
struct kglSurfaceListToolClass {
    uint32_t toolId;
    uint32_t nameText;
    const char* icon;
    bool outOfMenus;  // the MT_MSG_NO_MENU answer
    bool namesLeaf;   // attach names a leaf it makes after the tool
    uint32_t fewest;  // with fewer leaves at attach the input loop asks for the list
};

class kglSurfaceListTool : public kglMTAction {
public:
    intptr_t MessageProc(uint32_t message, intptr_t a, intptr_t b) override;
    void Release() override { delete this; }

    kglModelingServer* server = nullptr;
    kglLKLD_NurbsSurf* data = nullptr;
    // The leaves of parameter 0 in order, and the history's copy of them.
    kglFastMesh<kglNode*> list, inputs;

protected:
    // The tool's records, which it sets up itself (parameter 0 the list).
    kglSurfaceListTool(const kglSurfaceListToolClass& toolClass, kglMTParameter* params, int32_t paramCount);
    virtual ~kglSurfaceListTool();

    virtual intptr_t Recompute(uint32_t message, int index) = 0;
    virtual kglSurfaceListTool* Clone() const = 0;
    // The messages a tool answers beyond the shared ones.
    virtual intptr_t Answer(uint32_t message, intptr_t a, intptr_t b) { return DefaultProc(message, a, b); }
    // The per-entry lists a tool keeps beside the list follow its insertions and removals; an
    // insertion that fails leaves them as they were.
    virtual bool EntryInserted(uint32_t at) { return true; }
    virtual void EntryRemoved(uint32_t at) {}
    // The leaf followed beside the list (a loft's path) was deleted and is no longer followed.
    virtual void FollowedDeleted() {}

    // The first steps of every recompute: the inputs followed (false when parameter 0 is told
    // of an unchanged list, which ends the recompute) and the result placed like the list's
    // first leaf.
    bool TakeInputs(int index);
    // Follows the node beside the list, after it among the inputs; the tool's own result, or a
    // leaf made from it, is refused and nothing is followed.
    void TakeFollowed(kglNode* node);
    void PlaceLikeFirst();
    // The list's current entry, -1 when it has none.
    int Current() const;
    void Redraw();
    void EmptyLeaf();

    const kglSurfaceListToolClass& toolClass;
    kglMTParameter* params;
    const int32_t paramCount;
    kglNode* followed = nullptr;

private:
    bool Refused(kglNode* node) const;
    // The inputs are the list and the followed node.
    bool InputsCurrent() const;
    void FollowInputs();
    intptr_t Attach(kglModelingServer* attachServer, kglLeaf* given);
    intptr_t Insert();
    intptr_t Remove();
    void InputDeleted(kglNode* node);
};
