// The node messages every group and leaf shares: links, global and animated matrices, field
// addresses, cached records and the animation channel.
#include "scene/kglNode.h"

#include "core/kglBBox.h"
#include "core/kglMem.h"
#include "scene/kglCameraData.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglWorld.h"

namespace {

// The kind code that NODE_MSG_KIND_PTR points at for a perspective camera; only such cameras
// follow eye and target tracks.
constexpr int32_t kPerspectiveCameraKind = 6;

bool IsAnimating(const kglNode* node)
{
    // A node outside a world never animates, whatever its channel holds.
    return node->world && node->world->animationMode;
}

// The node's matrix in world coordinates: its local matrix (then, when asked and the world
// animates, its animated matrix) in front of its parent's. Walked upwards without recursion,
// so deep trees cost no stack.
void GlobalMatrix(kglNode* node, int animated, kglMatrix44* out)
{
    kglMatrix44 global;
    // Each pass folds the product gathered from the nodes below into the ancestor's step, so the
    // result after the root covers the whole path from the node up.
    for (kglNode* n = node; n; n = n->parent) {
        kglMatrix44 step = n->matrix;
        // Checked per ancestor: an ancestor whose world does not animate adds only its local
        // matrix.
        if (animated && IsAnimating(n))
            step.PreMultiply(n->animMatrix);
        step.PreMultiply(global);
        global = step;
    }
    *out = global;
}

// The animated pivot transform: about the pivot, in the pivot's frame, scale then rotate, then
// move by the animated translation.
void BuildAnimMatrix(kglNode* node)
{
    kglMatrix44& m = node->animMatrix;
    const kglVector4& p = node->pivot;
    const kglVector4& a = node->pivotAngles;
    // The steps run in this order on a fresh identity, so animMatrix depends only on the five
    // vectors and never on its last value.
    m.SetIdentity();
    m.Translate(node->animTranslation);
    m.Translate(-p);
    m.RotateXYZDeg(kglVector4(0, 0, a.z));
    m.RotateXYZDeg(kglVector4(0, a.y, 0));
    m.RotateXYZDeg(kglVector4(a.x, 0, 0));
    m.RotateXYZDeg(node->animRotation);
    m.Scale(node->animScale);
    m.RotateXYZDeg(-a);
    m.Translate(p);
}

// A perspective camera follows its eye and target tracks; a coordinate without a track keeps the
// camera's own value.
void AnimateCamera(kglNode* node, int frame)
{
    // Groups and nodes without keys keep their camera data untouched.
    if (node->IsGroup() || !node->anim.HasKeys())
        return;
    // Classes that do not handle NODE_MSG_KIND_PTR answer 0, which ends here as null.
    auto* kind = reinterpret_cast<int32_t*>(node->Send(NODE_MSG_KIND_PTR));
    if (!kind || *kind != kPerspectiveCameraKind)
        return;
    // The camera data comes from the leaf's kernel through NODE_MSG_KERNEL with LK_MSG_GET_DATA.
    auto* data = reinterpret_cast<kglCameraData*>(node->Send(NODE_MSG_KERNEL, LK_MSG_GET_DATA, 0, 0));
    if (!data)
        return;
    auto track = [&](int index, double own) {
        return node->anim.GetTrackValue(kglAnimTrackNames[index], frame, own);
    };
    // The base eye and target are the fallbacks, so the stored values stay intact and each frame
    // starts from them; y and z are the two tracks after each x track.
    data->eye.x = track(ANIM_TRACK_CAM_FROM_X, data->baseEye.x);
    data->eye.y = track(ANIM_TRACK_CAM_FROM_X + 1, data->baseEye.y);
    data->eye.z = track(ANIM_TRACK_CAM_FROM_X + 2, data->baseEye.z);
    data->target.x = track(ANIM_TRACK_CAM_TO_X, data->baseTarget.x);
    data->target.y = track(ANIM_TRACK_CAM_TO_X + 1, data->baseTarget.y);
    data->target.z = track(ANIM_TRACK_CAM_TO_X + 2, data->baseTarget.z);
    // After every animated evaluation the up vector is +Z, whatever it held before.
    data->up = kglVector4(0, 0, 1, 1);
}

void EvaluateAnimation(kglNode* node)
{
    // Without a world there is no current frame, so the animated fields keep their last values.
    if (!node->world)
        return;
    int frame = node->world->currentFrame;
    // EvaluateTRS must run first: the matrix is built from the three vectors it fills, and the
    // camera is moved last.
    node->anim.EvaluateTRS(frame, &node->animTranslation, &node->animRotation, &node->animScale);
    BuildAnimMatrix(node);
    AnimateCamera(node, frame);
}

int FindCached(const kglNode* node, int32_t id)
{
    for (uint32_t i = 0; i < node->cached.GetCount(); i++) {
        if (node->cached[i]->id == id)
            return int(i);
    }
    return -1;
}

// A new id is appended and the answer is Append's. A record under a known id replaces and releases
// the old one. Sending the same record again leaves it in place and answers 1.
intptr_t SetCached(kglNode* node, kglNode_CachedData* record)
{
    int i = FindCached(node, record->id);
    if (i < 0)
        return node->cached.Append(record);
    if (node->cached[i] != record) {
        kglMemRelease(node->cached[i]);
        node->cached[i] = record;
    }
    return 1;
}

// Answers 0 and frees nothing when no record has the id.
intptr_t RemoveCached(kglNode* node, int32_t id)
{
    int i = FindCached(node, id);
    if (i < 0)
        return 0;
    kglMemRelease(node->cached[i]);
    node->cached.Remove(i, 1);
    return 1;
}

void ClearCached(kglNode* node)
{
    for (kglNode_CachedData* record : node->cached)
        kglMemRelease(record);
    node->cached.Clear();
}

// The node itself counts, so a selected node answers 1 even with no selected ancestor.
intptr_t SelectedInPath(const kglNode* node)
{
    for (const kglNode* n = node; n; n = n->parent) {
        if (n->flags & NODE_FLAG_SELECTED)
            return 1;
    }
    return 0;
}

}  // namespace

kglNode::kglNode() = default;

kglNode::~kglNode()
{
    // Cached records are released with their node.
    ClearCached(this);
}

// The variadic arguments are gathered into kglNodeArgs so the shared procedure can read them in
// order.
intptr_t kglNode::Proc(uint32_t message, ...)
{
    kglNodeArgs args;
    va_start(args.list, message);
    intptr_t result = kglNodeBaseProc(this, message, args);
    va_end(args.list);
    return result;
}

intptr_t kglNodeBaseProc(kglNode* node, uint32_t message, kglNodeArgs& args)
{
    switch (message) {
        // The world and parent messages answer the pointers themselves; the other pointer messages
        // answer the address of a field.
        case NODE_MSG_GET_WORLD: return kglFieldAddress(node->world);
        case NODE_MSG_SET_WORLD: node->world = args.Next<kglWorld*>(); return 0;
        case NODE_MSG_GET_PARENT: return kglFieldAddress(node->parent);
        case NODE_MSG_SET_PARENT: node->parent = args.Next<kglNode*>(); return 0;
        case NODE_MSG_GET_GLOBAL_MATRIX: {
            // The output pointer is read into a local first, because argument order inside one
            // call is unspecified and it must be read before the flag.
            auto* out = args.Next<kglMatrix44*>();
            GlobalMatrix(node, args.Next<int>(), out);
            return 0;
        }
        // The node goes back to node memory through its class's operator delete; nothing may touch
        // it after this message.
        case NODE_MSG_DELETE: delete node; return 0;
        case NODE_MSG_GET_PROPERTIES: return kglFieldAddress(&node->properties);
        case NODE_MSG_GET_NAME: return kglFieldAddress(&node->name);
        case NODE_MSG_GET_MATRIX: return kglFieldAddress(&node->matrix);
        case NODE_MSG_GET_FLAGS: return kglFieldAddress(&node->flags);
        // A bare node has no geometry, so its box is only reset.
        case NODE_MSG_BOUNDING_BOX: args.Next<kglBBox*>()->Reset(); return 0;
        case NODE_MSG_SET_CACHED: return SetCached(node, args.Next<kglNode_CachedData*>());
        case NODE_MSG_FIND_CACHED: {
            int i = FindCached(node, args.Next<int32_t>());
            // Answers the record itself, or 0 when the id is unknown.
            return i < 0 ? 0 : kglFieldAddress(node->cached[i]);
        }
        case NODE_MSG_REMOVE_CACHED: return RemoveCached(node, args.Next<int32_t>());
        case NODE_MSG_CLEAR_CACHED: ClearCached(node); return 1;
        case NODE_MSG_GET_ANIM: return kglFieldAddress(&node->anim);
        case NODE_MSG_EVAL_ANIM: EvaluateAnimation(node); return 0;
        case NODE_MSG_GET_ANIM_MATRIX: return kglFieldAddress(&node->animMatrix);
        case NODE_MSG_SELECTED_IN_PATH: return SelectedInPath(node);
        default: return 0;
    }
}
