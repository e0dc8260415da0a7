// The inner node of the scene tree: an ordered list of children that it owns, passes its
// transform, world and parent link down to, saves and loads, and reports every child it gains
// or loses to the world. The world's root is a group.
#pragma once

#include "scene/kglNode.h"

class kglDrawGDIInfo;
struct kglChunk;
struct kglStream;

// The deepest nesting of "grp " chunks a file may have, the saved group's own included: the
// reader refuses deeper files, so the writer refuses to write them.
inline constexpr int kglMaxGroupDepth = 2000;

class kglGroup : public kglNode {
public:
    kglGroup() = default;
    ~kglGroup() override;

    intptr_t Proc(uint32_t message, ...) override;

    intptr_t AddChild(kglNode* node) { return Send(NODE_MSG_ADD_CHILD, node); }

    // Tells the world's scene event call-back that the owner gained (code 0) or lost (code 1)
    // the child at the index; nothing without a world or a call-back.
    void NotifyChildChange(int32_t code, kglGroup* owner, kglNode* child, int32_t index);

    kglFastMesh<kglNode*> children;  // owned

private:
    intptr_t GroupProc(uint32_t message, kglNodeArgs& args);
    intptr_t SetWorldMsg(kglWorld* newWorld);
    intptr_t SetParentMsg(kglNode* newParent);
    kglNode* CloneMsg();
    intptr_t ResetMsg();
    intptr_t BoundingBoxMsg(kglBBox* box);
    // Node message 9 (scene/draw/kglNodeDraw.cpp).
    intptr_t DrawMsg(uint32_t drawFlags, int32_t* counter);
    intptr_t DrawGdiMsg(kglDrawGDIInfo* info, int32_t* counter);
    intptr_t AttachChild(kglNode* node, uint32_t index, bool append);
    kglNode* RemoveChildAtMsg(uint32_t index, uint32_t flags);
    // Reports the child's removal from the index and frees it from this group and the world.
    void Detach(kglNode* child, int32_t index, uint32_t flags);
    kglNode* ReplaceChildMsg(uint32_t index, kglNode* node);
    // Whether the node may become a child here without making the tree a cycle.
    bool CanAdopt(const kglNode* node) const;
    void DeleteChildren();
    void DeleteLastChild();
    intptr_t SaveMsg(kglStream* stream);
    // Whether a save writes this group as a "grp " chunk, or only its children in its place.
    bool WrappedOnSave() const;
    // Opens the group's "grp " chunk and writes everything before its children.
    int SaveHead(kglStream* stream, kglChunk& group);
    intptr_t LoadMsg(kglStream* stream);
    int LoadInfo(kglStream* stream, uint32_t build);
    int LoadGroup(kglStream* stream, const kglChunk& chunk);
    int LoadLeaf(kglStream* stream, const kglChunk& chunk);
};
