// Groups: the child list with its change notices, links passed down the tree, cloning, the
// bounding box, page drawing, and the "grp " chunk.
#include "scene/kglGroup.h"

#include <algorithm>
#include <vector>

#include "core/kglBBox.h"
#include "scene/kglDrawGDIInfo.h"
#include "scene/kglFFError.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglNodeChunks.h"
#include "scene/kglTreeWalker.h"
#include "scene/kglWorld.h"
#include "scene/kglWorldServer.h"

namespace {

// Each nested "grp " chunk is read one level deeper on the stack; a damaged file must not nest
// deeply enough to exhaust it.
int loadDepth = 0;

// Binding a node to a world (or none) clears a leaf's layer when the world changes; moving
// leaves between groups keeps it.
void SetWorldKeepingLayer(kglNode* node, kglWorld* world)
{
    auto** layer = reinterpret_cast<kglLayer**>(node->Send(NODE_MSG_LAYER_PTR));
    kglLayer* kept = layer ? *layer : nullptr;
    node->SetWorld(world);
    if (layer)
        *layer = kept;
}

void SendAfterInsert(kglNode* node)
{
    if (!node->IsGroup())
        node->Send(NODE_MSG_KERNEL, LK_MSG_AFTER_INSERT, 0, 0);
}

// Appends a leaf just read into the group's world: what AttachChild does for it, without the
// messages it needs for a node of any kind, place and world.
int AppendReadLeaf(kglGroup* group, kglLeaf* leaf)
{
    uint32_t at = group->children.GetCount();
    if (!group->children.Insert(at, leaf))
        return 0;
    leaf->parent = group;
    group->NotifyChildChange(WORLD_EVENT_NODE_ADDED, group, leaf, int32_t(at));
    if (group->world)
        group->world->Broadcast(WORLD_EVENT_NODE_ADDED, leaf);
    leaf->SendKernel(LK_MSG_AFTER_INSERT);
    return 1;
}

int Fail()
{
    kglFFErrorReport();
    return 0;
}

}  // namespace

kglGroup::~kglGroup()
{
    DeleteChildren();
    if (parent) {
        intptr_t index = parent->GetChildIndex(this);
        if (index >= 0)
            parent->RemoveChildAt(uint32_t(index), 0);
    }
}

intptr_t kglGroup::Proc(uint32_t message, ...)
{
    kglNodeArgs args;
    va_start(args.list, message);
    intptr_t result = GroupProc(message, args);
    va_end(args.list);
    return result;
}

intptr_t kglGroup::GroupProc(uint32_t message, kglNodeArgs& args)
{
    switch (message) {
        case NODE_MSG_SET_WORLD: return SetWorldMsg(args.Next<kglWorld*>());
        case NODE_MSG_SET_PARENT: return SetParentMsg(args.Next<kglNode*>());
        case NODE_MSG_CLONE: return kglMsgArg(CloneMsg());
        case NODE_MSG_RESET: return ResetMsg();
        case NODE_MSG_IS_GROUP: return 1;
        case NODE_MSG_COLLECT: {
            auto* list = args.Next<kglFastMesh<kglNode*>*>();
            uint32_t collectFlags = args.Next<uint32_t>();
            list->Append(this);
            for (uint32_t i = 0; i < children.GetCount(); i++)
                children[i]->Collect(list, collectFlags);
            return 0;
        }
        case NODE_MSG_DRAW: {
            uint32_t drawFlags = args.Next<uint32_t>();
            return DrawMsg(drawFlags, args.Next<int32_t*>());
        }
        case NODE_MSG_BOUNDING_BOX: return BoundingBoxMsg(args.Next<kglBBox*>());
        case NODE_MSG_TYPE_CODE: return kglChunkGroup;
        case NODE_MSG_LOAD: return LoadMsg(args.Next<kglStream*>());
        case NODE_MSG_SAVE: return SaveMsg(args.Next<kglStream*>());
        case NODE_MSG_VALIDATE:
            for (uint32_t i = 0; i < children.GetCount(); i++)
                children[i]->Validate();
            return 0;
        case NODE_MSG_DRAW_GDI: {
            auto* info = args.Next<kglDrawGDIInfo*>();
            return DrawGdiMsg(info, args.Next<int32_t*>());
        }
        case NODE_MSG_CHILD_COUNT: return children.GetCount();
        case NODE_MSG_ADD_CHILD: return AttachChild(args.Next<kglNode*>(), 0, true);
        case NODE_MSG_INSERT_CHILD: {
            uint32_t index = args.Next<uint32_t>();
            return AttachChild(args.Next<kglNode*>(), index, false);
        }
        case NODE_MSG_CHILD_INDEX: return children.IndexOf(args.Next<kglNode*>(), 0);
        case NODE_MSG_GET_CHILD: {
            uint32_t index = args.Next<uint32_t>();
            return index < children.GetCount() ? kglMsgArg(children[index]) : 0;
        }
        case NODE_MSG_REMOVE_CHILD: {
            int index = children.IndexOf(args.Next<kglNode*>(), 0);
            uint32_t removeFlags = args.Next<uint32_t>();
            return index >= 0 && RemoveChildAtMsg(uint32_t(index), removeFlags);
        }
        case NODE_MSG_REMOVE_CHILD_AT: {
            uint32_t index = args.Next<uint32_t>();
            return kglMsgArg(RemoveChildAtMsg(index, args.Next<uint32_t>()));
        }
        case NODE_MSG_REPLACE_CHILD: {
            uint32_t index = args.Next<uint32_t>();
            return kglMsgArg(ReplaceChildMsg(index, args.Next<kglNode*>()));
        }
        default:
            if (message >= NODE_MSG_KERNEL)
                return 0;  // leaf messages
            return kglNodeBaseProc(this, message, args);
    }
}

void kglGroup::NotifyChildChange(int32_t code, kglGroup* owner, kglNode* child, int32_t index)
{
    if (world)
        world->RaiseEvent(code, owner, child, index);
}

intptr_t kglGroup::SetWorldMsg(kglWorld* newWorld)
{
    world = newWorld;
    for (uint32_t i = 0; i < children.GetCount(); i++)
        SetWorldKeepingLayer(children[i], newWorld);
    return 0;
}

intptr_t kglGroup::SetParentMsg(kglNode* newParent)
{
    parent = newParent;
    for (uint32_t i = 0; i < children.GetCount(); i++)
        children[i]->Send(NODE_MSG_SET_PARENT, this);
    return 0;
}

kglNode* kglGroup::CloneMsg()
{
    kglGroup* copy = new kglGroup;
    if (!copy->properties.Copy(properties)) {
        delete copy;
        return nullptr;
    }
    copy->name = name;
    copy->matrix = matrix;
    for (uint32_t i = 0; i < children.GetCount(); i++) {
        kglNode* child = children[i]->Clone();
        if (!child || !copy->children.Append(child)) {
            delete child;
            delete copy;
            return nullptr;
        }
        // Linked at once, so that the copy's subtree is consistent before it is placed anywhere.
        child->Send(NODE_MSG_SET_PARENT, copy);
    }
    copy->anim.CopyFrom(&anim);
    return copy;
}

intptr_t kglGroup::ResetMsg()
{
    DeleteChildren();
    children.Clear();
    properties.Clear();
    flags = 0;
    return 1;
}

// Deletes the subtree from the bottom up, first children first, each removal reported as from
// index 0. Each group's children are reversed once when it is reached, so that its first child
// leaves from the array's end: removing from the front would move every later child each time.
// The groups on the way down are kept on a list rather than the stack, so depth costs neither
// recursion nor a second descent.
void kglGroup::DeleteChildren()
{
    std::reverse(children.begin(), children.end());
    std::vector<kglGroup*> path{this};
    while (!path.empty()) {
        kglGroup* holder = path.back();
        uint32_t count = holder->children.GetCount();
        if (count == 0) {
            path.pop_back();
            if (!path.empty())
                path.back()->DeleteLastChild();  // the emptied holder itself
            continue;
        }
        kglNode* first = holder->children[count - 1];
        if (first->GetChildCount() > 0) {
            auto* group = static_cast<kglGroup*>(first);
            std::reverse(group->children.begin(), group->children.end());
            path.push_back(group);
        } else {
            holder->DeleteLastChild();
        }
    }
}

// Taken out before it is deleted, so that the child need not look for itself in the array.
void kglGroup::DeleteLastChild()
{
    kglNode* child = children[children.GetCount() - 1];
    children.RemoveLast();
    Detach(child, 0, 0);
    delete child;
}

intptr_t kglGroup::BoundingBoxMsg(kglBBox* box)
{
    box->Reset();
    for (uint32_t i = 0; i < children.GetCount(); i++) {
        kglBBox childBox;
        children[i]->Send(NODE_MSG_BOUNDING_BOX, &childBox);
        box->Union(childBox);
    }
    return 0;
}

// Animated matrices are not applied on pages: a page shows the model as it stands.
intptr_t kglGroup::DrawGdiMsg(kglDrawGDIInfo* info, int32_t* counter)
{
    if (!world)
        return 0;
    info->PushMatrix();
    info->GetMatrix()->PreMultiply(matrix);
    for (uint32_t i = 0; i < children.GetCount(); i++) {
        kglNode* child = children[i];
        bool leaf = !child->IsGroup();
        if (leaf) {
            info->PushMatrix();
            info->GetMatrix()->PreMultiply(child->matrix);
        }
        child->Send(NODE_MSG_DRAW_GDI, info, counter);
        if (leaf)
            info->PopMatrix();
    }
    info->PopMatrix();
    return 0;
}

bool kglGroup::CanAdopt(const kglNode* node) const
{
    if (!node || node == this)
        return false;
    // Only a group with children can hold this group; the walk up is skipped for the rest, so
    // building deep trees stays linear.
    if (const_cast<kglNode*>(node)->GetChildCount() == 0)
        return true;
    for (const kglNode* n = parent; n; n = n->parent) {
        if (n == node)
            return false;
    }
    return true;
}

// Adding and inserting: a node with a parent moves here (its old group reports the removal).
// Adding appends and tells every leaf of the subtree; inserting tells only the node itself.
intptr_t kglGroup::AttachChild(kglNode* node, uint32_t index, bool append)
{
    if (!CanAdopt(node))
        return 0;
    if (node->parent)
        node->parent->Send(NODE_MSG_REMOVE_CHILD, node, 0);
    uint32_t at = append || index >= children.GetCount() ? children.GetCount() : index;
    if (!children.Insert(at, node)) {
        node->Send(NODE_MSG_SET_PARENT, nullptr);
        return 0;
    }
    node->Send(NODE_MSG_SET_PARENT, this);
    SetWorldKeepingLayer(node, world);
    NotifyChildChange(WORLD_EVENT_NODE_ADDED, this, node, int32_t(at));
    if (world)
        world->Broadcast(WORLD_EVENT_NODE_ADDED, node);
    // A leaf is the whole subtree: no walk over it.
    if (!append || !node->IsGroup()) {
        SendAfterInsert(node);
        return 1;
    }
    kglTreeWalker walker;
    walker.Start(node);
    for (kglNode* n = node; n; n = walker.Next())
        SendAfterInsert(n);
    return 1;
}

kglNode* kglGroup::RemoveChildAtMsg(uint32_t index, uint32_t removeFlags)
{
    if (index >= children.GetCount())
        return nullptr;
    kglNode* child = children[index];
    children.Remove(index, 1);
    Detach(child, int32_t(index), removeFlags);
    return child;
}

void kglGroup::Detach(kglNode* child, int32_t index, uint32_t removeFlags)
{
    if (!(removeFlags & 1))
        NotifyChildChange(WORLD_EVENT_NODE_REMOVED, this, child, index);
    if (world)
        world->Broadcast(WORLD_EVENT_NODE_REMOVED, child);
    child->Send(NODE_MSG_SET_PARENT, nullptr);
    SetWorldKeepingLayer(child, nullptr);
}

// The new node must be free: one that still sat in a group would be listed by two groups.
kglNode* kglGroup::ReplaceChildMsg(uint32_t index, kglNode* node)
{
    if (index >= children.GetCount() || !CanAdopt(node) || node->parent)
        return nullptr;
    kglNode* old = children[index];
    children[index] = node;
    old->Send(NODE_MSG_SET_PARENT, nullptr);
    SetWorldKeepingLayer(old, nullptr);
    node->Send(NODE_MSG_SET_PARENT, this);
    SetWorldKeepingLayer(node, world);
    NotifyChildChange(WORLD_EVENT_NODE_REMOVED, this, old, int32_t(index));
    if (world)
        world->Broadcast(WORLD_EVENT_NODE_REMOVED, old);
    NotifyChildChange(WORLD_EVENT_NODE_ADDED, this, node, int32_t(index));
    if (world)
        world->Broadcast(WORLD_EVENT_NODE_ADDED, node);
    return old;
}

// A selected-only save writes an unselected group's children in its place, so that only what
// is selected lands in the file, placed as it was.
bool kglGroup::WrappedOnSave() const
{
    uint32_t saveFlags = world ? world->saveFlags : 0;
    return !(saveFlags & WORLD_SAVE_SELECTED_ONLY) || (flags & NODE_FLAG_SELECTED) || !parent;
}

int kglGroup::SaveHead(kglStream* stream, kglChunk& group)
{
    uint32_t saveFlags = world ? world->saveFlags : 0;
    kglChunk info(kglChunkInfo);
    if (!group.BeginWrite(stream) || !info.BeginWrite(stream))
        return Fail();
    nodeId = kglNextNodeId(this);
    if (!kglStreamWriteInt32(stream, nodeId))
        return Fail();
    kglStreamWriteString(stream, name, 1, 4);
    kglMatrix44 m = kglSavedMatrix(this, saveFlags);
    if (!kglWriteDoubles(stream, m.m, 16))
        return Fail();
    if (!kglWritePivot(stream, this))
        return 0;
    if (!info.EndWrite(stream))
        return Fail();
    if ((saveFlags & WORLD_SAVE_CLIPBOARD) && !kglWriteClipChunk(stream))
        return Fail();
    properties.Write(stream);
    anim.Write(stream);
    return 1;
}

// The groups being written are kept on a list rather than the stack, so that depth costs no
// recursion; a tree nested deeper than the reader accepts is refused before it is written.
intptr_t kglGroup::SaveMsg(kglStream* stream)
{
    struct Level {
        kglGroup* group;
        bool wrapped;
        kglChunk chunk;
        uint32_t next;
    };
    std::vector<Level> levels;
    int depth = 0;
    auto enter = [&](kglGroup* group) {
        levels.push_back({group, group->WrappedOnSave(), kglChunk(kglChunkGroup), 0});
        Level& level = levels.back();
        if (!level.wrapped)
            return 1;
        if (++depth > kglMaxGroupDepth)
            return Fail();
        return group->SaveHead(stream, level.chunk);
    };
    if (!enter(this))
        return 0;
    while (!levels.empty()) {
        Level& level = levels.back();
        kglGroup* group = level.group;
        if (level.next == group->children.GetCount()) {
            if (level.wrapped) {
                depth--;
                if (!level.chunk.EndWrite(stream))
                    return Fail();
            }
            levels.pop_back();
            continue;
        }
        kglNode* child = group->children[level.next++];
        if (group->world)
            group->world->NotifyEvent(1, int32_t(kglStreamTell(stream)), 0);
        if (child->IsGroup()) {
            if (!enter(static_cast<kglGroup*>(child)))
                return 0;
        } else if (!child->Send(NODE_MSG_SAVE, stream)) {
            return Fail();
        }
    }
    return 1;
}

intptr_t kglGroup::LoadMsg(kglStream* stream)
{
    if (loadDepth >= kglMaxGroupDepth)
        return Fail();
    loadDepth++;
    uint32_t build = world ? world->fileVersion & 0xFFFF : 0;
    uint32_t loadFlags = world ? world->loadFlags : 0;
    int ok = 1;
    while (ok && !kglStreamAtLimit(stream)) {
        kglChunk chunk;
        if (!chunk.BeginRead(stream)) {
            ok = Fail();
            break;
        }
        switch (chunk.id) {
            case kglChunkInfo: ok = LoadInfo(stream, build); break;
            case kglChunkGroup: ok = LoadGroup(stream, chunk); break;
            case kglChunkLeaf: ok = LoadLeaf(stream, chunk); break;
            case kglChunkAnim: ok = anim.Read(stream, int(chunk.size)); break;
            case kglChunkClip:
                if (loadFlags & WORLD_LOAD_PASTE)
                    kglReadClipChunk(stream, chunk, this);
                break;
            case kglChunkPropertyList:
                if (!properties.Read(stream, chunk.size))
                    ok = Fail();
                break;
            default: break;
        }
        chunk.EndRead(stream);
    }
    loadDepth--;
    return ok;
}

int kglGroup::LoadInfo(kglStream* stream, uint32_t build)
{
    int32_t legacy[2];
    if (!kglStreamReadInt32(stream, &nodeId) || !kglStreamReadString(stream, name, 1, 4) ||
        !kglReadDoubles(stream, matrix.m, 16))
        return Fail();
    if (build < kglFirstBuildWithoutLegacyPairs &&
        !(kglStreamReadInt32(stream, &legacy[0]) && kglStreamReadInt32(stream, &legacy[1])))
        return Fail();
    return kglReadPivot(stream, this);
}

int kglGroup::LoadGroup(kglStream* stream, const kglChunk& chunk)
{
    kglGroup* group = new kglGroup;
    if (!AddChild(group)) {
        delete group;
        return Fail();
    }
    kglWorldServer* server = world ? world->worldServer : nullptr;
    bool select = server && (world->loadFlags & WORLD_LOAD_SELECT);
    if (select && !kglAnyAncestorSelected(this))
        group->flags |= NODE_FLAG_SELECTED;
    if (!group->Send(NODE_MSG_LOAD, stream, chunk.size))
        return Fail();
    if (select && (group->flags & NODE_FLAG_SELECTED))
        server->CollectNode(group);
    return 1;
}

int kglGroup::LoadLeaf(kglStream* stream, const kglChunk& chunk)
{
    if (world)
        world->NotifyEvent(1, int32_t(kglStreamTell(stream)), 0);
    kglLeaf* leaf = new kglLeaf(kglLeaf::ReadFromFile{});
    leaf->SetWorld(world);
    if (!leaf->Send(NODE_MSG_LOAD, stream, chunk.size)) {
        delete leaf;
        return Fail();
    }
    uint32_t loadFlags = world ? world->loadFlags : 0;
    if ((loadFlags & WORLD_LOAD_NO_CAMERAS) && leaf->leafClass == LEAF_CLASS_CAMERA) {
        delete leaf;
        return 1;
    }
    if (!AppendReadLeaf(this, leaf)) {
        delete leaf;
        return Fail();
    }
    kglWorldServer* server = world ? world->worldServer : nullptr;
    if (server && (loadFlags & WORLD_LOAD_SELECT) && !kglAnyAncestorSelected(this))
        server->CollectNode(leaf);
    leaf->leafFlags |= LEAF_FLAG_CHANGED;
    return 1;
}
