// The solid mirror's identity, reference placement, live moves and result built through
// kernel bodies.
#include "tools/transform/MT_PSMirror.h"

#include "kgl_ps/kglPSCopyEntity.h"
#include "kits/pk/pk.h"
#include "leaves/kglNurbsKernel.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglTextTable.h"
#include "tools/transform/kglMirrorCopies.h"
#include "tools/transform/kglMirrorRecords.h"

namespace {

constexpr uint32_t kPSMirrorName = 22250;
constexpr uint32_t kPSMirrorGroup = 8000;
constexpr uint32_t kPSMirrorSubgroup = 9085;
constexpr uint32_t kPSMirrorTexts[6] = {22251, 22252, 22253, 22254, 22255, 22256};
constexpr uint32_t kPSMirrorPresetTexts[4] = {22258, 22259, 22260, 22261};
// Plane tolerance handed to the mirror base together with the origin parameter.
constexpr double kPSMirrorPlaneTolerance = 1e-7;
// A live transform closer to the identity than this has not moved anything.
constexpr double kPSMirrorMovedTolerance = 1e-7;

// True when the matrix is not the identity: its translation length, or the squared length of any
// upper 3x3 row minus its identity row, reaches kPSMirrorMovedTolerance.
bool PSMirrorMoved(const kglMatrix44& m)
{
    if (kglLength3({m.m[12], m.m[13], m.m[14], 0}) >= kPSMirrorMovedTolerance)
        return true;
    for (int row = 0; row < 3; row++) {
        // Row r minus the r-th unit vector; an untouched row 1, {0,1,0}, becomes zero.
        kglVector4 axis{m.m[4 * row], m.m[4 * row + 1], m.m[4 * row + 2], 0};
        (&axis.x)[row] -= 1;
        if (kglVec3LengthSq(axis) >= kPSMirrorMovedTolerance)
            return true;
    }
    return false;
}

}  // namespace

MT_PSMirror::MT_PSMirror() : kglMirrorTool({ORIGIN, kPSMirrorPlaneTolerance})
{
    SetCommonParams(kPSMirrorTexts, kPSMirrorPresetTexts);
}

intptr_t MT_PSMirror::Answer(uint32_t message, intptr_t a, intptr_t b)
{
    switch (message) {
        case MT_MSG_NAME: return kglMsgArg(kglLoadString(kPSMirrorName));
        case MT_MSG_END:
            // Ending the tool also drops any drag in progress, so PlaceResult stops following it.
            liveActive = false;
            running = 0;
            return 1;
        case MT_MSG_GROUP: return kglMsgArg(kglLoadString(kPSMirrorGroup));
        case MT_MSG_SUBGROUP: return kglMsgArg(kglLoadString(kPSMirrorSubgroup));
        case MT_MSG_TOOL_ID: return kToolId;
        case MT_MSG_ICON: return intptr_t(kglLoadToolBitmap("icoObjMirror"));
        case MT_MSG_SKIP_SCENE_DRAW: return 1;
        // The reference plane, the last mirror and the reference placement travel in the tool's
        // own data stream.
        case MT_MSG_SAVE_DATA: return Save(reinterpret_cast<kglStream*>(a));
        case MT_MSG_LOAD_DATA: return Load(reinterpret_cast<kglStream*>(a));
        // A move or rotate tool dragging the result reports its start, each running matrix and its
        // end through these three messages.
        case MT_MSG_TRANSFORM_BEGIN: return BeginLiveMove();
        case MT_MSG_TRANSFORM_MATRIX: LiveMatrix(reinterpret_cast<const kglMatrix44*>(a)); return 0;
        case MT_MSG_TRANSFORM_END: EndLiveMove(); return 0;
        default: return DefaultProc(message, a, b);
    }
}

void MT_PSMirror::PlaneEdited()
{
    // Any plane change invalidates the cached world mirror, so Mirror recomputes it on the next
    // build.
    storedValid = false;
    // During a drag the reference plane stays as it was when the drag began.
    if (liveActive)
        return;
    referenceOrigin = plane.origin;
    referencePlanePoint = plane.planePoint;
    // Kept as a unit direction with w 0, so transforms treat it as a vector.
    referenceNormal = kglUnitVector(plane.normalPoint - plane.origin);
    referenceNormal.w = 0;
}

void MT_PSMirror::Attaching(bool existing)
{
    // An existing tool keeps its reference until a drag asks for an update.
    if (existing)
        referenceUpdate = false;
    liveActive = false;
}

intptr_t MT_PSMirror::BeginLiveMove()
{
    // With no inputs there is nothing to follow; answering 0 declines the move.
    if (!inputs.GetCount())
        return 0;
    liveActive = true;
    liveMoved = false;
    live.SetIdentity();
    referenceUpdate = true;
    // Each live matrix is composed onto this start reference, not onto the reference it already
    // moved.
    referenceAtStart = reference;
    return 1;
}

void MT_PSMirror::LiveMatrix(const kglMatrix44* matrix)
{
    if (!matrix)
        return;
    live = *matrix;
    // Recorded so EndLiveMove reports a change only when the drag moved something.
    liveMoved = PSMirrorMoved(live);
}

void MT_PSMirror::EndLiveMove()
{
    // Read before the reset below clears the flag.
    const bool moved = liveMoved;
    liveActive = false;
    referenceUpdate = false;
    if (moved)
        Send(MT_MSG_CHANGED, -1);
    liveMoved = false;
    live.SetIdentity();
}

void MT_PSMirror::SetReference(const kglMatrix44& matrix)
{
    reference = matrix;
    // A singular placement falls back to an identity inverse.
    if (!reference.Invert(referenceInverse))
        referenceInverse.SetIdentity();
    // The result leaf sits at the reference, so copies expressed through referenceInverse land
    // back in their world position.
    kglPlaceAtGlobal(resultLeaf, reference);
}

void MT_PSMirror::PlaceResult()
{
    // While dragging, every call updates the reference.
    if (liveActive)
        referenceUpdate = true;
    if (!referenceUpdate)
        return;
    kglLeaf* first = FirstInput();
    // With no first input, reference, inverse and result matrix all reset to identity.
    if (!first) {
        reference.SetIdentity();
        referenceInverse.SetIdentity();
        resultLeaf->matrix.SetIdentity();
    } else if (firstPlacement) {
        kglMatrix44 global;
        first->GetGlobalMatrix(&global, 0);
        SetReference(global);
        referenceUpdate = liveActive;
    } else if (liveActive && liveMoved) {
        SetReference(kglMatrixThen(referenceAtStart, live));
    }
}

kglMatrix44 MT_PSMirror::Mirror(uint32_t message, int index, const kglMatrix44& mirror)
{
    // The mirror taken into reference terms, applied there, and brought back to world.
    const kglMatrix44 inReference = kglMatrixThen(kglMatrixThen(referenceInverse, mirror), reference);
    // During a drag the mirror is always computed fresh and never stored, so the cached one
    // survives the drag.
    if (liveActive)
        return inReference;
    // A full rebuild while loading trusts the mirror Load read.
    if (index == -1 && Loading() && inputs.GetCount())
        storedValid = true;
    // A changed message reuses the stored mirror while loading or for a single parameter;
    // PlaneEdited clears storedValid, so plane edits still recompute.
    if (storedValid && message == MT_MSG_CHANGED && (Loading() || index != -1))
        return stored;
    stored = inReference;
    storedValid = true;
    return stored;
}

bool MT_PSMirror::CollectBodies(kglLeaf* input, const kglMatrix44& transform, kglFastMesh<int32_t>& tags)
{
    // A count-prefixed array: bodies[0] is the count and bodies[1..count] the tags; null when the
    // input gives none.
    auto* bodies = reinterpret_cast<int32_t*>(input->SendKernel(LK_MSG_GET_PK_BODIES, &transform));
    if (!bodies)
        return false;
    bool any = false;
    for (int32_t i = 1; i <= bodies[0]; i++)
        if (const int32_t copy = kglPSCopyEntity(&bodies[i])) {
            tags.Append(copy);
            any = true;
        }
    // The exported bodies are the caller's as well as the array.
    kglFreePKEntities(bodies);
    return any;
}

intptr_t MT_PSMirror::Build(uint32_t message, int index, const kglMatrix44& mirror)
{
    auto* const* leaves = reinterpret_cast<kglLeaf* const*>(inputs.GetItems());
    const kglMatrix44 world = Mirror(message, index, mirror);
    // The body copies and the import below work in this tool's partition.
    MakePartitionCurrent();
    const int kind = kglMirrorOutputKind(leaves, inputs.GetCount());
    // Failing to set the result's kind aborts with 0; a negative kind skips the loop and leaves
    // the result empty but notified.
    if (kind >= 0 && !kglSetResultKind(resultLeaf, kind))
        return 0;
    kglFastMesh<int32_t> tags;
    bool produced = false;
    for (uint32_t i = 0; kind >= 0 && i < inputs.GetCount(); i++) {
        if (!leaves[i] || leaves[i]->kindId != kind)
            continue;
        kglMatrix44 global;
        leaves[i]->GetGlobalMatrix(&global, 0);
        // Input to world, mirror in world, then into the reference frame the result leaf is placed
        // at.
        const kglMatrix44 transform = kglMatrixThen(kglMatrixThen(global, world), referenceInverse);
        // Kinds 0 and 1 go through kernel body copies; other kinds become transformed leaf copies.
        if (kind == 0 || kind == 1)
            produced |= CollectBodies(leaves[i], transform, tags);
        else
            produced |= kglAppendTransformedCopy(resultLeaf, leaves[i], transform);
    }
    if (tags.GetCount()) {
        resultLeaf->SendKernel(LK_MSG_IMPORT_PK, tags.GetItems(), intptr_t(tags.GetCount()));
        resultLeaf->SendKernel(LK_MSG_INVALIDATE, 0, LK_INVALIDATE_KEEP_BODIES);
        // Copies that still exist after the import are deleted; PK_ENTITY_is filters out tags that
        // are no longer entities so the delete gets only live ones.
        kglFastMesh<int32_t> live;
        for (int32_t tag : tags) {
            PK_LOGICAL_t is = PK_LOGICAL_false;
            if (PK_ENTITY_is(tag, &is) == PK_ERROR_no_errors && is)
                live.Append(tag);
        }
        if (live.GetCount())
            PK_ENTITY_delete(int(live.GetCount()), live.GetItems());
    } else {
        resultLeaf->SendKernel(LK_MSG_INVALIDATE, 0, 0);
    }
    // The modified flag differs by whether any input produced geometry.
    kglMarkLeafModified(resultLeaf, produced ? 0 : 1);
    NotifyChanged(resultLeaf, message);
    return 1;
}

intptr_t MT_PSMirror::Save(kglStream* stream) const
{
    // Written in the order Load reads them back: origin, plane point, normal.
    const kglVector4 points[3] = {referenceOrigin, referencePlanePoint, referenceNormal};
    return kglWriteMirrorRecords(stream, points, stored, reference);
}

intptr_t MT_PSMirror::Load(kglStream* stream)
{
    kglVector4 points[3];
    kglMatrix44 loadedMirror, loadedReference, inverse;
    // Records whose reference cannot be inverted are refused before any field changes.
    if (!kglReadMirrorRecords(stream, points, loadedMirror, loadedReference) || !loadedReference.Invert(inverse))
        return 0;
    referenceOrigin = points[0];
    referencePlanePoint = points[1];
    referenceNormal = points[2];
    stored = loadedMirror;
    reference = loadedReference;
    referenceInverse = inverse;
    return 1;
}
