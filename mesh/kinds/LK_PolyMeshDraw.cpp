// The polygon-mesh kind's drawing: display blocks rebuilt when the mesh's cache bits ask, the
// renderer's texture, records for the world's batches, the picking pass, the highlight of a
// pick, and page output of the sharp edges, border edges and silhouettes, each edge a two-point
// polyline of the page record kept per page view.
#include "KGL_Lorix/kglLorix.h"
#include "mesh/kinds/LK_PolyMesh.h"
#include "mesh/kinds/kglMeshBatch.h"
#include "mesh/kinds/kglPolyMeshDraw.h"
#include "render/kglLeafTexture.h"
#include "render/kglRend_TexMapInfo.h"
#include "scene/draw/kglDisplayState.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/draw/kglHitRecord.h"
#include "scene/draw/kglLeafRecord.h"
#include "scene/kglApplication.h"
#include "scene/kglDrawGDIInfo.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafPageDraw.h"
#include "scene/kglWorld.h"

namespace {

// Relies on the render-mode constants from RENDER_SHADED to RENDER_MATERIALS being numbered in
// order, both ends counted.
bool Shaded(int32_t mode) { return mode >= RENDER_SHADED && mode <= RENDER_MATERIALS; }

void ExecuteUnnamed(kglLorix& display, const kglLX_DisplayBlock* block)
{
    // A missing block is skipped. An existing one runs between a null name pushed and popped.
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
    // The old block is deleted before the new one is opened. draw must issue only what belongs in
    // the block before EndDisplayBlock closes it.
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

// The device point of a vertex on the page, truncated.
void AppendDevicePoint(kglDrawGDIInfo& info, kglLKLD_PM_WVert* v, kglPagePolylines& lines)
{
    kglVector4 p;
    v->GetPos(&p);
    info.TransformPoints(&p, &p, 1);
    // Truncation goes toward zero, so 12.9 gives 12 and -3.7 gives -3.
    lines.push_back(int32_t(p.x));
    lines.push_back(int32_t(p.y));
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
    UpdateTexture(*world, d);
    // Picking runs the existing blocks as they are and rebuilds nothing. Faces run for shaded
    // modes; edges run in wire mode or when either of the low two cameraLines bits is set.
    if (world->displayFlags & DRAW_PICKING) {
        if (Shaded(mode))
            ExecuteUnnamed(d, data.pFaceBlock);
        if (mode == RENDER_WIRE || (overlay & 3))
            ExecuteUnnamed(d, data.pEdgeBlock);
        return 1;
    }
    const bool selected = pLeaf->flags & NODE_FLAG_SELECTED;
    const bool faces = Shaded(mode);
    // Edges show in wire mode, with cameraLines bit 0 set, or while the leaf is selected or
    // modified.
    const bool edges = mode == RENDER_WIRE || (overlay & 1) || selected || (pLeaf->leafFlags & LEAF_FLAG_MODIFIED);
    if (faces && (!data.pFaceBlock || (data.nDirty & PM_MESH_DIRTY_FACE_BLOCK))) {
        Rebuild(d, data.pFaceBlock, [&] {
            // A face hook set in data draws first. The built-in drawing is used when there is no
            // hook or it returns 0.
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
    // In the materials mode, a colour from UpdateTexture replaces the object colour.
    if (mode == RENDER_MATERIALS && mapColour)
        object = *mapColour;
    if (faces && data.pFaceBlock)
        if (kglAsyncDraw* r = Queue(*world, BATCH_SHADED, pLeaf, selected ? selectedColour : object, data.pFaceBlock))
            r->texture = data.pTexture;
    if (edges && data.pEdgeBlock)
        if (kglAsyncDraw* r = Queue(*world, BATCH_LINES, pLeaf, edge, data.pEdgeBlock)) {
            // GetMsg28 marks the edges selected in wire mode and gives them the selected edge
            // colour in the other modes.
            if (pLeaf->GetMsg28()) {
                if (mode == RENDER_WIRE)
                    r->selected = 1;
                else
                    r->color = selectedEdge;
            } else if (kglIsInputOfSelected(pLeaf)) {
                r->color = input;
            }
        }
    return 1;
}

void LK_PolyMesh::UpdateTexture(const kglWorld& world, kglLorix& display)
{
    // Runs only with a current renderer, in the materials mode, and while the texture bit is
    // dirty.
    if (!kglGetApplication()->currentRenderer || world.drawState.renderMode != RENDER_MATERIALS ||
        !(data.nDirty & PM_MESH_DIRTY_TEXTURE))
        return;
    // mapColour stays empty unless the renewal succeeds. A plain-colour map then gives its first
    // four factors; any other source gives white.
    mapColour.reset();
    kglRend_TexMapInfo info;
    if (kglRenewLeafTexture(*pLeaf, world, display, info, data.texMap, data.pTexture)) {
        const double* c = info.factors;
        mapColour = info.imageSource == kglTexMapPlainColour ? kglVector4{c[0], c[1], c[2], c[3]}
                                                             : kglVector4{1, 1, 1, 1};
    }
    // The bit is cleared even when renewal fails, so it is not tried again until the bit is set
    // anew.
    data.nDirty &= ~PM_MESH_DIRTY_TEXTURE;
}

int LK_PolyMesh::DrawHit(const kglHitRecord* hit)
{
    kglLorix* display = kglGetLorix();
    // Only hit type 0 with a built edge block is highlighted, and the block is run as it stands,
    // not rebuilt.
    if (!pLeaf || !pLeaf->GetWorld() || !hit || !display || !hit->IsValid() || hit->HitType() != 0 ||
        !data.pEdgeBlock)
        return 0;
    display->ExecuteDisplayBlock(data.pEdgeBlock);
    return 1;
}

int LK_PolyMesh::DrawPage(kglDrawGDIInfo* info)
{
    return int(kglDrawLeafOnPage(pLeaf, info, true, [&](kglPagePolylines& lines) {
        const kglWorld& world = *pLeaf->GetWorld();
        // A set pageOutlineSwitch picks direction 0, otherwise direction 1.
        const kglVector4& view = world.pageOutlineDirections[world.pageOutlineSwitch ? 0 : 1];
        kglRingForEach(data.pEdges, [&](kglLKLD_PM_WEdge* e) {
            // A smooth edge between two faces shows only where the surface turns away from the view.
            if (e->HasBothFaces() && (e->nFlags & PM_EDGE_SMOOTH)) {
                kglVector4 n1, n2;
                e->pLeftFace->GetNormal(&n1);
                e->pRightFace->GetNormal(&n2);
                // Dots of 0.5 and 0.3 multiply to 0.15 > 0, so the edge is skipped. Dots of 0.5
                // and -0.2 give -0.1, and a zero dot also fails the test, so in both cases the
                // edge is drawn.
                if (kglVec3Dot(n1, view) * kglVec3Dot(n2, view) > 0.0)
                    return;
            }
            // Each edge is written as the count 2 followed by the head's x and y, then the tail's.
            lines.push_back(2);
            AppendDevicePoint(*info, e->pHeadVert, lines);
            AppendDevicePoint(*info, e->pTailVert, lines);
        });
    }));
}
