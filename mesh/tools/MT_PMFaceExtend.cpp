// The face-to-face weld tool: attach on the current mesh, face picks by their place in the face
// ring, the weld of the two faces and the centroid feedback of the faces that may be picked.
#include "mesh/tools/MT_PMFaceExtend.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "KGL_Lorix/kglLorix.h"
#include "core/kglString.h"
#include "mesh/kglLKLD_PolyMesh.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/draw/kglHitRecord.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglLeaf.h"
#include "scene/kglTextTable.h"
#include "scene/kglWorld.h"

int32_t MT_PMFaceExtend::drawOff = 0;

namespace {

constexpr uint32_t kTooFewFacesText = 19507;
// The weld could not be completed; the mesh is as it was.
constexpr uint32_t kWeldFailedText = 19508;
constexpr int32_t kDrawOffCode = 3;
// The removed mark of a stored centroid: far from any face.
constexpr double kRemovedMark = -3.40282347e38;

double Distance(const double* a, const double* b)
{
    return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

// The shortest side between consecutive corners, the closing side not measured.
double ShortestSide(const kglFastMesh<kglLKLD_PM_WVert*>& corners, double shortest)
{
    for (uint32_t i = 1; i < corners.GetCount(); i++)
        shortest = std::min(shortest, Distance(corners[i - 1]->vPos, corners[i]->vPos));
    return shortest;
}

// Each corner of a moves onto the nearest corner of b still free, the closest pair first.
void MoveOntoNearest(const kglFastMesh<kglLKLD_PM_WVert*>& a, const kglFastMesh<kglLKLD_PM_WVert*>& b)
{
    std::vector<bool> doneA(a.GetCount()), doneB(b.GetCount());
    for (uint32_t round = 0; round < b.GetCount(); round++) {
        double best = 3.4e38;
        int32_t bestA = -1, bestB = -1;
        for (uint32_t i = 0; i < a.GetCount(); i++) {
            if (doneA[i])
                continue;
            for (uint32_t j = 0; j < b.GetCount(); j++) {
                const double d = doneB[j] ? best : Distance(a[i]->vPos, b[j]->vPos);
                if (d < best) {
                    best = d;
                    bestA = int32_t(i);
                    bestB = int32_t(j);
                }
            }
        }
        if (bestA < 0)
            return;
        const double* to = b[uint32_t(bestB)]->vPos;
        a[uint32_t(bestA)]->SetPos(to[0], to[1], to[2]);
        doneA[uint32_t(bestA)] = doneB[uint32_t(bestB)] = true;
    }
}

// The vertices still in the mesh that carry the tag 1.
bool TaggedVerts(kglLKLD_PolyMesh& mesh, kglFastMesh<kglLKLD_PM_WVert*>& out)
{
    bool ok = out.SetCount(0, 0) != 0;
    kglRingForEach(mesh.pVerts, [&](kglLKLD_PM_WVert* v) {
        if (v->uTag == 1)
            ok = ok && out.Append(v);
    });
    return ok;
}

// Removes in pairs the faces round the vertices whose centroids coincide.
bool RemoveCoincidentFaces(kglLKLD_PolyMesh& mesh, kglFastMesh<kglLKLD_PM_WVert*>& verts)
{
    const std::vector<kglLKLD_PM_WFace*> around = kglPMFacesAround(verts);
    std::vector<kglVector4> centers(around.size());
    for (size_t i = 0; i < around.size(); i++) {
        around[i]->nDirty |= PM_DIRTY_CENTER;
        around[i]->GetCenter(&centers[i]);
    }
    kglFastMesh<kglLKLD_PM_WFace*> doomed;
    for (size_t i = 0; i < around.size(); i++)
        for (size_t j = 0; j < around.size(); j++) {
            if (i == j || centers[j].x == kRemovedMark)
                continue;
            if (Distance(&centers[i].x, &centers[j].x) <= MT_PMFaceExtend::kCoincidence) {
                if (!doomed.Append(around[j]) || !doomed.Append(around[i]))
                    return false;
                centers[j] = kglVector4{kRemovedMark, kRemovedMark, kRemovedMark, 1};
            }
        }
    // A face coincident with several others is listed once: a face is deleted only once.
    doomed.RemoveDuplicates();
    return doomed.GetCount() == 0 || mesh.DeleteFaces(&doomed, nullptr);
}

}  // namespace

MT_PMFaceExtend::MT_PMFaceExtend()
{
    const uint32_t prompts[PARAM_COUNT] = {19502, 19504};
    for (int i = 0; i < PARAM_COUNT; i++) {
        params[i].label = kglLoadString(19501);
        params[i].prompt = kglLoadString(prompts[i]);
        params[i].type = MTP_PICK;
        params[i].flags = MTP_FLAG_HIDDEN | MTP_FLAG_INPUT;
    }
}

intptr_t MT_PMFaceExtend::MessageProc(uint32_t message, intptr_t a, intptr_t b)
{
    MessageHook(this, message, a, b);
    switch (message) {
        case MT_MSG_KIND: return MT_KIND_POLYMESH;
        case MT_MSG_NAME: return kglMsgArg(kglLoadString(19500));
        case MT_MSG_GROUP: return kglMsgArg(kglLoadString(8004));
        case MT_MSG_START_MODE:
        case MT_MSG_CANCEL_INPUT: return 1;
        case MT_MSG_CODE_21:
        case MT_MSG_COMMAND_SELECTION_LIST: return 0;
        case MT_MSG_TOOL_ID: return kToolId;
        case MT_MSG_ICON: return intptr_t(kglLoadToolBitmap("icoFaceToFaceWeld"));
        case MT_MSG_CLONE: return kglMsgArg(static_cast<kglModelingTool*>(new MT_PMFaceExtend));
        // The tool keeps nothing in the history: a model file naming it with a result is refused.
        case MT_MSG_ATTACH: return b ? 0 : Attach(reinterpret_cast<kglModelingServer*>(a));
        case MT_MSG_END: End(); return 1;
        case MT_MSG_PARAMETERS: return kglAnswerParameters(a, params, PARAM_COUNT);
        case MT_MSG_SELECT_ITEM: return Picked();
        case MT_MSG_DESELECT_ALL_ITEMS:
            if (a == kDrawOffCode)
                drawOff = 1;
            return 0;
        case MT_MSG_HANDLE_TEXT: return kglMsgArg(HotSpotText(reinterpret_cast<const uint32_t*>(a), b));
        case MT_MSG_CHANGING:
        case MT_MSG_CHANGED: return Changed(a);
        case MT_MSG_DRAW: Draw(); return 0;
        default: return DefaultProc(message, a, b);
    }
}

bool MT_PMFaceExtend::Offered(kglLKLD_PM_WFace* face) const
{
    if (!face || face->nLinks < 3)
        return false;
    return !first || (face != first && face->nLinks == first->nLinks);
}

intptr_t MT_PMFaceExtend::Attach(kglModelingServer* attachServer)
{
    server = attachServer;
    if (!server || !target.Start(*server, *this, kglMeshEditCopyText))
        return 0;
    target.mesh->nSelMode = 2;
    for (kglMTParameter& p : params)
        p.currentIndex = 0;
    IndexFaces();
    drawOff = 0;
    return StartInPlace();
}

void MT_PMFaceExtend::End()
{
    running = 0;
    target = kglMeshEditTarget();
    IndexFaces();
}

// Also forgets the picked faces: the index is built again only when the records may be new.
void MT_PMFaceExtend::IndexFaces()
{
    first = second = nullptr;
    faces.clear();
    if (!target.mesh)
        return;
    uint32_t place = 0;
    kglRingForEach(target.mesh->pFaces, [&](kglLKLD_PM_WFace* f) {
        target.mesh->DeselectFace(f);
        faces.emplace(place++, f);
    });
}

intptr_t MT_PMFaceExtend::Picked()
{
    // The item of a face is its place in the face ring. The weld runs once: after it nothing is
    // offered.
    const kglHitRecord* hit = kglMeshFeedbackHit(server, this, target.leaf);
    if (!hit || second || drawOff)
        return 0;
    auto found = faces.find(uint32_t(hit->GetItem()));
    if (found == faces.end() || !Offered(found->second))
        return 0;
    (first ? second : first) = found->second;
    target.mesh->SelectFace(found->second);
    Send(MT_MSG_CHANGED, second ? SECOND : FIRST, 0);
    return 0;
}

intptr_t MT_PMFaceExtend::Changed(intptr_t index)
{
    if (!server)
        return 0;
    if (index != SECOND) {
        if (target.leaf)
            kglMeshEdited(*server, target.leaf);
        return 1;
    }
    if (!first || !second)
        return 0;
    Send(MT_MSG_DESELECT_ALL_ITEMS, kDrawOffCode);
    if (first->pNext == first->pPrev && second->pNext == second->pPrev) {
        // Nothing changes, the picks' selection included.
        IndexFaces();
        server->MessageBox(int(kToolId), kglLoadString(kTooFewFacesText), int(0x80040000));
        return 0;
    }
    const bool welded = Weld();
    // Whether welded or put back, the mesh holds new records: the picks go with the old ones.
    IndexFaces();
    kglMeshEdited(*server, target.leaf);
    if (!welded) {
        server->MessageBox(int(kToolId), kglLoadString(kWeldFailedText), int(0x80030000));
        return 0;
    }
    return 1;
}

bool MT_PMFaceExtend::Weld()
{
    kglLKLD_PolyMesh& mesh = *target.mesh;
    kglLKLD_PolyMesh before;
    kglFastMesh<kglLKLD_PM_WVert*> a, b;
    if (!before.Copy(&mesh, nullptr) || !first->GetVerts(&a, 1) || !second->GetVerts(&b, 1))
        return false;
    const double distance = std::max(ShortestSide(b, ShortestSide(a, 3.4e38)) / 100.0, 1e-9);
    MoveOntoNearest(a, b);

    mesh.NumberVerts(0, 0);
    for (kglFastMesh<kglLKLD_PM_WVert*>* corners : {&a, &b})
        for (kglLKLD_PM_WVert* v : *corners)
            v->uTag = 1;
    kglFastMesh<kglLKLD_PM_WFace*> pair;
    kglFastMesh<kglLKLD_PM_WVert*> seam;
    // A deletion may take corners with it: the seam is listed again from the tags after each.
    const bool ok = pair.Append(first) && pair.Append(second) && mesh.DeleteFaces(&pair, nullptr) &&
                    TaggedVerts(mesh, seam) && RemoveCoincidentFaces(mesh, seam) && TaggedVerts(mesh, seam) &&
                    mesh.WeldVerts(distance, 1, &seam);
    if (!ok) {
        mesh.Clear();
        mesh.Copy(&before, nullptr);
        return false;
    }
    kglRingForEach(mesh.pEdges, kglPMMakeSharp);
    return true;
}

const char16_t* MT_PMFaceExtend::HotSpotText(const uint32_t* names, intptr_t count)
{
    static std::u16string text;
    // The names 1, the tool, the leaf, the parameter and the item.
    if (!names || count < 5 || (names[3] & 0xFFFF) > SECOND)
        return nullptr;
    text = kglFormatWide(u"%s%d", kglLoadString(19506), int(names[4]));
    return text.c_str();
}

void MT_PMFaceExtend::Draw()
{
    kglLorix* d = kglGetLorix();
    kglWorld* world = server ? server->GetWorld() : nullptr;
    if (!d || !world || !target.mesh || drawOff || !server->IsToolInteractive(this))
        return;
    kglMeshFeedback feedback(*d, *world, this, target.leaf, 1, {FIRST});
    for (const auto& [place, face] : faces) {
        if (!Offered(face) && face != first)
            continue;
        kglVector4 color = (face->nFlags & PM_SELECTED) ? *world->GetColor10() : *world->GetColor11();
        color.w = 0.2;
        kglVector4 center;
        face->GetCenter(&center);
        d->PushName(place);
        d->VertexColor(color);
        d->BeginPrimitive(kglLX_Points, 1);
        d->AddVertex(center);
        d->EndPrimitive();
        d->PopName();
    }
}
