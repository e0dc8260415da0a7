// The polygon-mesh kind's drawing: display blocks rebuilt when the mesh's cache bits ask,
// records for the world's batches, the picking pass, the highlight of a pick, and page output
// of the sharp edges, border edges and silhouettes.
#include "KGL_Lorix/kglLorix.h"
#include "mesh/kinds/LK_PolyMesh.h"
#include "mesh/kinds/kglMeshBatch.h"
#include "mesh/kinds/kglPolyMeshDraw.h"
#include "scene/draw/kglDisplayState.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/draw/kglHitRecord.h"
#include "scene/draw/kglLeafRecord.h"
#include "scene/kglDrawGDIInfo.h"
#include "scene/kglLayer.h"
#include "scene/kglLeaf.h"
#include "scene/kglWorld.h"

namespace {

bool Shaded(int32_t mode) { return mode >= RENDER_SHADED && mode <= RENDER_MATERIALS; }

void ExecuteUnnamed(kglLorix& display, const kglLX_DisplayBlock* block)
{
    if (!block)
        return;
    display.PushNamePtr(nullptr);
    display.ExecuteDisplayBlock(block);
    display.PopName();
}

// A new block holding what draw puts into it, in place of the old one.
template <class Draw>
void Rebuild(kglLorix& display, kglLX_DisplayBlock*& block, Draw draw)
{
    if (block)
        display.DeleteDisplayBlock(block);
    block = display.CreateDisplayBlock();
    draw();
    display.EndDisplayBlock();
}

kglAsyncDraw* Queue(kglWorld& world, kglBatchList list, kglLeaf* leaf, const kglVector4& colour,
                    kglLX_DisplayBlock* block)
{
    kglAsyncDraw* record = kglAddLeafRecord(world, list, leaf, colour);
    if (record)
        record->block = block;
    return record;
}

uint32_t Colorref(const kglVector4& c)
{
    auto byte = [](double v) { return uint32_t(int(v * 255)) & 0xFF; };
    return byte(c.x) | byte(c.y) << 8 | byte(c.z) << 16;
}

// The device point of a vertex on the page, truncated.
void DevicePoint(kglDrawGDIInfo& info, kglLKLD_PM_WVert* v, int* x, int* y)
{
    kglVector4 p;
    v->GetPos(&p);
    info.TransformPoints(&p, &p, 1);
    *x = int(p.x);
    *y = int(p.y);
}

}  // namespace

int LK_PolyMesh::Draw()
{
    kglWorld* world;
    kglLorix* display;
    if (const std::optional<int> answer = kglMeshSkipDraw(pLeaf, world, display))
        return *answer;
    kglLorix& d = *display;
    const int32_t mode = world->drawState.renderMode;
    const int32_t overlay = world->drawState.cameraLines;
    if (world->displayFlags & DRAW_PICKING) {
        if (Shaded(mode))
            ExecuteUnnamed(d, data.pFaceBlock);
        if (mode == RENDER_WIRE || (overlay & 3))
            ExecuteUnnamed(d, data.pEdgeBlock);
        return 1;
    }
    const bool selected = pLeaf->flags & NODE_FLAG_SELECTED;
    const bool faces = Shaded(mode);
    const bool edges = mode == RENDER_WIRE || (overlay & 1) || selected || (pLeaf->leafFlags & LEAF_FLAG_MODIFIED);
    if (faces && (!data.pFaceBlock || (data.nDirty & PM_MESH_DIRTY_FACE_BLOCK))) {
        Rebuild(d, data.pFaceBlock, [&] {
            if (!data.pfnDrawFaces || !data.pfnDrawFaces(data.pHookData, mode))
                kglPolyMeshDrawFaces(d, data, mode);
        });
        data.nDirty &= ~PM_MESH_DIRTY_FACE_BLOCK;
    }
    if (edges && (!data.pEdgeBlock || (data.nDirty & PM_MESH_DIRTY_EDGE_BLOCK))) {
        Rebuild(d, data.pEdgeBlock, [&] { kglPolyMeshDrawEdges(d, data, mode); });
        data.nDirty &= ~PM_MESH_DIRTY_EDGE_BLOCK;
    }
    kglVector4 object, selectedColour, third, edge, selectedEdge, input;
    pLeaf->GetDrawColors(object, selectedColour, third);
    pLeaf->GetShadedColors(mode, object, edge, selectedEdge, input);
    if (faces && data.pFaceBlock)
        if (kglAsyncDraw* r = Queue(*world, BATCH_SHADED, pLeaf, selected ? selectedColour : object, data.pFaceBlock))
            r->texture = data.pTexture;
    if (edges && data.pEdgeBlock)
        if (kglAsyncDraw* r = Queue(*world, BATCH_LINES, pLeaf, edge, data.pEdgeBlock)) {
            if (pLeaf->GetMsg28()) {
                if (mode == RENDER_WIRE)
                    r->selected = 1;
                else
                    r->color = selectedEdge;
            } else if (pLeaf->flags & NODE_FLAG_HIGHLIGHTED) {
                r->color = input;
            }
        }
    return 1;
}

int LK_PolyMesh::DrawHit(const kglHitRecord* hit)
{
    kglLorix* display = kglGetLorix();
    if (!pLeaf || !pLeaf->GetWorld() || !hit || !display || !hit->IsValid() || hit->HitType() != 0 ||
        !data.pEdgeBlock)
        return 0;
    display->ExecuteDisplayBlock(data.pEdgeBlock);
    return 1;
}

int LK_PolyMesh::DrawPage(kglDrawGDIInfo* info)
{
    kglWorld* world = pLeaf ? pLeaf->GetWorld() : nullptr;
    if (!world || !info || !info->canvas)
        return 0;
    kglPageCanvas& canvas = *info->canvas;
    const bool byLayer = info->useObjectColor && pLeaf->colorByLayer && pLeaf->layer;
    const kglGdiObject pen = canvas.CreatePen(info->lineWidth, Colorref(byLayer ? pLeaf->layer->color : info->lineColor));
    const kglGdiObject previous = canvas.SelectObject(pen);
    const kglVector4& view = world->pageOutlineDirections[world->pageOutlineSwitch ? 0 : 1];
    kglRingForEach(data.pEdges, [&](kglLKLD_PM_WEdge* e) {
        // A smooth edge between two faces shows only where the surface turns away from the view.
        if (e->HasBothFaces() && (e->nFlags & PM_EDGE_SMOOTH)) {
            kglVector4 n1, n2;
            e->pLeftFace->GetNormal(&n1);
            e->pRightFace->GetNormal(&n2);
            if (kglVec3Dot(n1, view) * kglVec3Dot(n2, view) > 0.0)
                return;
        }
        int x0, y0, x1, y1;
        DevicePoint(*info, e->pHeadVert, &x0, &y0);
        DevicePoint(*info, e->pTailVert, &x1, &y1);
        canvas.MoveTo(x0, y0);
        canvas.LineTo(x1, y1);
    });
    canvas.SelectObject(previous);
    canvas.DeleteObject(pen);
    return 1;
}
