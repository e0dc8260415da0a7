// The default bodies of the modelling server, the work every server shares that needs no window
// (naming new objects, copying placements, unattended message-box answers), and the headless
// server.
#include "scene/history/kglModelingServer.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "scene/draw/kglHitRecord.h"
#include "scene/history/kglHotSpot.h"
#include "scene/kglGroup.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/history/kglModelingTool.h"
#include "scene/history/kglToolRegistry.h"
#include "scene/kglWorld.h"

// Room of the formatted name, terminator included.
constexpr size_t NAME_BUFFER = 258;

// The default frame has the x axis in out[0], the y axis in out[1] and the origin in out[2]; flags
// are ignored. kglPlaceInView takes out[2] as the position.
void kglModelingServer::GetViewFrame(kglVector4* out, int flags)
{
    out[0] = {1, 0, 0};
    out[1] = {0, 1, 0};
    out[2] = {0, 0, 0};
}

// A missing node stands for the world frame.
static kglMatrix44 GlobalMatrix(kglNode* node)
{
    kglMatrix44 global;
    if (node)
        node->GetGlobalMatrix(&global, 0);
    return global;
}

void kglModelingServer::GetRelativeTransform(kglNode* a, kglNode* b, kglMatrix44* out)
{
    kglMatrix44 inverseB;
    // The inverse of b is taken first, so that a's global matrix is combined with it and a is
    // expressed in b's frame.
    GlobalMatrix(b).Invert(inverseB);
    *out = GlobalMatrix(a);
    out->PreMultiply(inverseB);
}

void kglModelingServer::GetWorkPlaneInverse(kglMatrix44* out, int flags)
{
    kglMatrix44 plane;
    GetWorkPlane(&plane, flags);
    plane.Invert(*out);
}

kglVector4* kglModelingServer::ScreenToWorld(kglVector4* out, double depth)
{
    *out = {0, 0, 0};
    return out;
}

void kglNameNewObject(const char16_t* baseName, int toolId, kglNode* node)
{
    // The counter belongs to the tool's registry slot and is stored back before naming, so each
    // call takes the next number. At a counter of 4, "Box" becomes "Box #5".
    int index = kglToolRegistryIndexOf(toolId);
    int n = kglToolRegistryGetCounter(index) + 1;
    kglToolRegistrySetCounter(index, n);
    // A base name too long for the buffer is cut so that the number stays.
    std::u16string suffix = kglFormatWide(u" #%d", n);
    std::u16string name = baseName ? std::u16string(baseName) : std::u16string();
    // The base name is cut to 257 characters minus the suffix; with " #5" that leaves 254.
    name.resize(std::min(name.size(), NAME_BUFFER - 1 - suffix.size()));
    node->name.Set(name + suffix);
}

void kglNameNewObjectByTool(kglModelingTool* tool, kglNode* node)
{
    // The tool's answer to MT_MSG_NAME is taken as the address of its base name.
    kglNameNewObject(reinterpret_cast<const char16_t*>(tool->Send(MT_MSG_NAME)), int(tool->Send(MT_MSG_TOOL_ID)), node);
}

void kglAddNewNode(kglNode* group, kglNode* node)
{
    group->Send(NODE_MSG_ADD_CHILD, node);
    auto* leaf = dynamic_cast<kglLeaf*>(node);
    // A leaf gets its kernel's default name only when it is still unnamed after being added.
    if (leaf && leaf->name.IsEmpty())
        leaf->name.Set(reinterpret_cast<const char16_t*>(leaf->SendKernel(LK_MSG_DEFAULT_NAME)));
}

int kglUnattendedMessageBoxAnswer(int kind)
{
    // Only the low 16 bits give the button set. Yes/no kinds answer yes; every other kind answers
    // OK.
    int buttons = kind & 0xFFFF;
    return buttons == MS_BOX_YES_NO || buttons == MS_BOX_YES_NO_CANCEL ? MS_ANSWER_YES : MS_ANSWER_OK;
}

void kglPlaceAtGlobal(kglNode* node, const kglMatrix44& global)
{
    // The local matrix becomes the inverse of the parent's global matrix times the target global,
    // so the node lands at that global placement. A node without a parent uses the world frame.
    GlobalMatrix(node->GetParent()).Invert(node->matrix);
    node->matrix.PreMultiply(global);
}

int kglViewAxisOfNode(kglModelingServer& server, kglNode& node)
{
    // These defaults stay in place for any field the server does not fill.
    kglViewDirection view{0, 0, {0, 0, 0, 1}, {0, 0, 1, 0}};
    server.GetViewDirection(&view, 0);
    kglMatrix44 toNode;
    node.GetGlobalMatrix(&toNode, 0);
    toNode.InvertInPlace();
    toNode.TransformVectorsInPlace(&view.direction, 1);
    const double along[3] = {std::fabs(view.direction.x), std::fabs(view.direction.y), std::fabs(view.direction.z)};
    int axis = 0;
    // With the >= test, ties go to the later axis. A direction of (0.5, -0.7, 0.7) in node space
    // gives axis 2.
    for (int i = 1; i < 3; i++)
        if (along[i] >= along[axis])
            axis = i;
    return axis;
}

void kglPlaceInView(kglModelingServer& server, kglNode& node, bool atWorldOrigin)
{
    kglVector4 frame[3];
    server.GetViewFrame(frame, 0);
    // Replacing the position with the world origin keeps the view's axes.
    if (atWorldOrigin)
        frame[2] = {0, 0, 0, 1};
    node.matrix.SetIdentity();
    node.matrix.MultiplyFrame(frame[2], frame[0], frame[1]);
}

void kglCopyPlacement(kglNode* source, kglNode* target, kglMatrix44* matrix)
{
    // The output matrix is always identity, whether or not a placement is copied.
    matrix->SetIdentity();
    if (!source || !target)
        return;
    // Siblings share a frame, so copying the local matrix is enough. Otherwise the target is
    // placed at the source's global matrix.
    if (source->GetParent() == target->GetParent()) {
        target->matrix = source->matrix;
        return;
    }
    kglPlaceAtGlobal(target, GlobalMatrix(source));
}

void kglHeadlessModelingServer::GetWorkPlane(kglMatrix44* out, int flags)
{
    out->SetIdentity();
}

void kglHeadlessModelingServer::CopyPlacement(kglNode* source, kglNode* target, kglMatrix44* matrix)
{
    kglCopyPlacement(source, target, matrix);
}

void kglHeadlessModelingServer::AddNode(kglNode* node, int flags)
{
    kglNode* target = currentGroup;
    // The root is used when asked for or when there is no current group. Without a world, nothing
    // is added.
    if ((flags & MS_ADD_TO_ROOT) || !target)
        target = world ? world->GetRootGroup() : nullptr;
    if (!target)
        return;
    kglAddNewNode(target, node);
    if (!(flags & MS_ADD_KEEP_CURRENT))
        SetCurrentNode(node);
}

int kglHeadlessModelingServer::MessageBox(int toolId, const char16_t* text, int kind)
{
    return kglUnattendedMessageBoxAnswer(kind);
}

void kglHeadlessModelingServer::ClearCurrent()
{
    SetCurrentNode(nullptr);
}

void kglHeadlessModelingServer::NameNewObject(const char16_t* baseName, int toolId, kglNode* node)
{
    kglNameNewObject(baseName, toolId, node);
}

void kglHeadlessModelingServer::NameNewObjectByTool(kglModelingTool* tool, kglNode* node)
{
    kglNameNewObjectByTool(tool, node);
}

void kglHeadlessModelingServer::SetCurrentNode(kglNode* node)
{
    // The selection is emptied and then holds only the new current node, if any.
    selection.SetCount(0, 0);
    currentNode = node;
    currentGroup = nullptr;
    if (!node)
        return;
    selection.Append(node);
    // For a leaf, the current group becomes the group that holds it.
    currentGroup = node->IsGroup() ? node : node->GetParent();
}

void kglHotSpotFromHit(kglModelingServer* server, const kglHitRecord* hit)
{
    MTHotSpot* hotSpot = server ? server->GetHotSpot() : nullptr;
    if (!hotSpot)
        return;
    *hotSpot = {};
    // The hot spot is cleared first, so any early return leaves it empty.
    if (!hit || !hit->IsValid() || hit->HitType() != HIT_MT_HOTSPOT || hit->NameCount() < 3)
        return;
    // The first two hit names are skipped, and at most 64 entries are kept. With 5 names, the
    // count is 3: the tool node, then Name(3) and Name(4).
    const uint32_t n = std::min<uint32_t>(hit->NameCount() - 2, 64);
    hotSpot->count = int32_t(n);
    hotSpot->names[0] = reinterpret_cast<uintptr_t>(hit->GetToolNode());
    for (uint32_t i = 1; i < n; i++)
        hotSpot->names[i] = hit->Name(i + 2);
}
