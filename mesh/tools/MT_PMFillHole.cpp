// The fill-hole tool: attach on the current mesh, picks of border edges by their place in the
// border list, and the fill of the picked edge's hole.
#include "mesh/tools/MT_PMFillHole.h"

#include "KGL_Lorix/kglLorix.h"
#include "mesh/kglLKLD_PolyMesh.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/draw/kglHitRecord.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglLeaf.h"
#include "scene/kglTextTable.h"
#include "scene/kglWorld.h"

// Each call yields a new tool with no pick and an empty border list, and MT_MSG_CLONE uses it for
// each copy.
MT_PMFillHole::MT_PMFillHole()
{
    param.label = kglLoadString(15982);
    param.prompt = kglLoadString(15983);
    // The single parameter is a hidden pick input, and it receives the picks of the lines that
    // Draw names.
    param.flags = MTP_FLAG_HIDDEN | MTP_FLAG_INPUT;
    param.type = MTP_PICK;
}

intptr_t MT_PMFillHole::MessageProc(uint32_t message, intptr_t a, intptr_t b)
{
    MessageHook(this, message, a, b);
    switch (message) {
        case MT_MSG_KIND: return MT_KIND_POLYMESH;
        case MT_MSG_NAME: return kglMsgArg(kglLoadString(15984));
        case MT_MSG_GROUP: return kglMsgArg(kglLoadString(8004));
        case MT_MSG_START_MODE: return 2;
        case MT_MSG_CODE_21: return 0;
        case MT_MSG_TOOL_ID: return kToolId;
        case MT_MSG_ICON: return intptr_t(kglLoadToolBitmap("icoPMFillHole"));
        case MT_MSG_CLONE: return kglMsgArg(static_cast<kglModelingTool*>(new MT_PMFillHole));
        case MT_MSG_ATTACH: return Attach(reinterpret_cast<kglModelingServer*>(a));
        // Ending drops the edit target, so the tool keeps no mesh or leaf reference after it ends.
        case MT_MSG_END:
            running = 0;
            target = kglMeshEditTarget();
            return 1;
        case MT_MSG_PARAMETERS: return kglAnswerParameters(a, &param, 1);
        // Pick sends this change after each hit, so every pick reaches Fill through here.
        case MT_MSG_CHANGED: return Fill();
        case MT_MSG_SELECT_ITEM: return Pick();
        case MT_MSG_DRAW: Draw(); return 0;
        default: return DefaultProc(message, a, b);
    }
}

// Fills borders again from the current mesh. With no mesh or a failed listing it empties borders
// and returns false, so no caller indexes a list left over from earlier.
bool MT_PMFillHole::Relist()
{
    if (target.mesh && target.mesh->GetBorderEdges(&borders))
        return true;
    borders.Clear();
    return false;
}

intptr_t MT_PMFillHole::Attach(kglModelingServer* attachServer)
{
    server = attachServer;
    if (!server || !target.Start(*server, *this, 15985))
        return 0;
    // A mesh without border edges has no hole to fill, so the message is shown and what
    // target.Start began is undone before the attach fails.
    if (!Relist() || !borders.GetCount()) {
        server->MessageBox(int(kToolId), kglLoadString(15986), int(0x80020000));
        target.Undo();
        return 0;
    }
    picked = -1;
    return StartInPlace();
}

intptr_t MT_PMFillHole::Pick()
{
    // The item of a border edge is its place in the list.
    const kglHitRecord* hit = kglMeshFeedbackHit(server, this, target.leaf);
    if (!hit)
        return 0;
    // The item is the name Draw pushed for that line.
    picked = hit->GetItem();
    Send(MT_MSG_CHANGED, -1);
    return 0;
}

intptr_t MT_PMFillHole::Fill()
{
    if (!server || !target.mesh)
        return 0;
    // The pick is taken and cleared first, so a later change that comes without a new pick fills
    // nothing.
    const int32_t edge = picked;
    picked = -1;
    // The list is made again before the index is checked. For example, a pick of 4 against a fresh
    // list of 3 edges fills nothing, yet the edit is still reported.
    Relist();
    kglLKLD_PolyMesh& mesh = *target.mesh;
    if (edge >= 0 && uint32_t(edge) < borders.GetCount() && mesh.nFaces >= 1 && mesh.nEdges >= 3) {
        mesh.FillHole(borders[uint32_t(edge)]);
        // Listed again because the filled border no longer belongs in the list.
        Relist();
    }
    // Reported and answered with 1 whether or not a hole was filled.
    kglMeshEdited(*server, target.leaf);
    return 1;
}

void MT_PMFillHole::Draw()
{
    kglLorix* d = kglGetLorix();
    kglWorld* world = server ? server->GetWorld() : nullptr;
    // Relist runs on each draw so that the names pushed below match the list that Fill indexes.
    if (!d || !world || !target.mesh || !Relist())
        return;
    kglMeshFeedback feedback(*d, *world, this, target.leaf, 1, {0});
    for (uint32_t i = 0; i < borders.GetCount(); i++) {
        // The name i is the edge's place in borders, which Pick reads back as the hit's item.
        d->PushName(i);
        feedback.Line(borders[i]->pHeadVert->vPos, borders[i]->pTailVert->vPos, false);
        d->PopName();
    }
}
