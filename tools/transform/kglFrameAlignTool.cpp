// Gathering the objects of a frame alignment and moving and turning them onto the frame.
#include "tools/transform/kglFrameAlignTool.h"

#include "core/kglBBox.h"
#include "scene/history/kglHistory.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglLeaf.h"
#include "scene/kglTextTable.h"
#include "scene/kglWorld.h"
#include "tools/transform/kglLeafTightBox.h"
#include "tools/transform/kglTransformTool.h"
#include "tools/transform/kglTransformNodes.h"

namespace {

constexpr uint32_t kNothingToMoveText = 9501;
constexpr int kInformationBox = int(0x80040000u);

// The point of the object, in its own coordinates, that lands on the frame's origin.
kglVector4 ReferencePoint(kglNode* node, const kglMatrix44& global, bool boxCentre)
{
    // The reference is the object's origin unless the box centre is asked for and the node is a
    // leaf. The box is measured in the object's own coordinates.
    auto* leaf = dynamic_cast<kglLeaf*>(node);
    if (!boxCentre || !leaf)
        return {0, 0, 0, 1};
    kglBBox box, transformed;
    kglGetLeafTightBox(&box, &transformed, leaf, &global);
    return box.GetCenter();
}

// The frame is brought into the object's own coordinates through its inverted global matrix. For
// example, with c = (1,2,0) and the origin mapping to (5,2,0), the local matrix translates by
// (4,0,0).
void AlignOne(kglNode* node, const kglAlignFrame& frame, const kglAlignWhat& what)
{
    kglMatrix44 global, inverse;
    node->GetGlobalMatrix(&global, 1);
    // An object collapsed to no volume has no own coordinates to align in: it stays.
    if (!global.Invert(inverse))
        return;
    const kglVector4 c = ReferencePoint(node, global, what.boxCentre);
    kglMatrix44& local = node->matrix;
    if (what.move) {
        kglVector4 o = frame.origin;
        inverse.TransformPointsInPlace(&o, 1);
        local.Translate(o - c);
    }
    if (what.turn) {
        kglVector4 axes[2] = {frame.xDir, frame.yDir};
        inverse.TransformVectorsInPlace(axes, 2);
        // The turn is bracketed by translations by c and -c, so it pivots about the reference
        // point rather than the object's origin.
        local.Translate(c);
        local.PlaceFrame({0, 0, 0, 1}, axes[0], axes[1]);
        local.Translate(-c);
    }
}

}  // namespace

intptr_t kglFrameAlignTool::FrameAlignProc(uint32_t message, intptr_t a, intptr_t b)
{
    switch (message) {
        case MT_MSG_KIND: return MT_KIND_NONE;
        case MT_MSG_END:
            running = 0;
            return 1;
        // The same text id as kglCombineGroupText.
        case MT_MSG_GROUP: return kglMsgArg(kglLoadString(8000));
        case MT_MSG_START_MODE: return 1;
        case MT_MSG_SUBGROUP: return kglMsgArg(kglLoadString(9013));
        case MT_MSG_CODE_21: return 0;
        default: return DefaultProc(message, a, b);
    }
}

// Both lists are cleared before anything else, so a failed attach leaves them empty. Once one
// collection fails, the && stops calling kglCollectTransformLeaves for the rest of the selection.
intptr_t kglFrameAlignTool::AttachObjects(kglModelingServer* attachServer, int toolId)
{
    server = attachServer;
    objects.Clear();
    saved.Clear();
    if (!server)
        return 0;
    kglFastMesh<kglNode*>* selection = server->GetSelection();
    bool gathered = true;
    if (selection)
        for (kglNode* node : *selection)
            gathered = gathered && kglCollectTransformLeaves(node, objects);
    // Duplicates go before the matrices are saved, so each node gets one saved entry at the same
    // index as in objects.
    kglRemoveDuplicateNodes(objects);
    if (!gathered || !objects.GetCount() || !saved.SetCount(objects.GetCount(), 0)) {
        objects.Clear();
        saved.Clear();
        server->MessageBox(toolId, kglLoadString(kNothingToMoveText), kInformationBox);
        return 0;
    }
    for (uint32_t i = 0; i < objects.GetCount(); i++)
        saved[i] = objects[i]->matrix;
    // The world's auxiliary matrix is reset to identity.
    if (kglWorld* world = server->GetWorld())
        world->GetAuxMatrix()->SetIdentity();
    running = 1;
    return 1;
}

void kglFrameAlignTool::ForgetObject(kglNode* node)
{
    // Every occurrence is removed, and saved loses the same index each time, so the two lists stay
    // paired.
    for (int at; (at = objects.IndexOf(node, 0)) >= 0;) {
        objects.Remove(uint32_t(at), 1);
        saved.Remove(uint32_t(at), 1);
    }
}

void kglFrameAlignTool::Restore()
{
    for (uint32_t i = 0; i < objects.GetCount(); i++)
        objects[i]->matrix = saved[i];
}

// It moves from the current matrices, so calling Restore first is what keeps repeated alignments
// from stacking.
void kglFrameAlignTool::AlignTo(const kglAlignFrame& frame, const kglAlignWhat& what)
{
    for (kglNode* node : objects)
        AlignOne(node, frame, what);
}

// Only nodes that are leaves propagate; other gathered nodes are skipped.
void kglFrameAlignTool::Propagate(uint32_t message)
{
    for (kglNode* node : objects)
        if (auto* leaf = dynamic_cast<kglLeaf*>(node))
            kglPropagateUpdate(leaf, message);
}

// moveAndTurn is read at two entries: move, then turn.
kglAlignWhat kglAlignChoices(const int32_t* moveAndTurn, const int32_t* reference)
{
    // kglChoiceOption counts from 1: the second option is the box centre.
    return {moveAndTurn[0] != 0, moveAndTurn[1] != 0, kglChoiceOption(reference, 2) == 2};
}

void kglCarryFrame(kglAlignFrame& frame, const kglMatrix44& matrix)
{
    matrix.TransformPointsInPlace(&frame.origin, 1);
    kglVector4 axes[2] = {frame.xDir, frame.yDir};
    // The directions go through as vectors, so they take the matrix's rotation and scale but no
    // translation.
    matrix.TransformVectorsInPlace(axes, 2);
    frame.xDir = axes[0];
    frame.yDir = axes[1];
}
