// The second triangle-mesh kind's messages, its drawing and the renderer's texture.
#include "mesh/kinds/LK_TriMesh2.h"

#include "mesh/kinds/kglMeshBatch.h"
#include "mesh/kinds/kglMeshKernel.h"
#include "KGL_Lorix/kglLorix.h"
#include "render/kglLeafTexture.h"
#include "render/kglRend_TexMapInfo.h"
#include "scene/kglApplication.h"
#include "scene/draw/kglDisplayState.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/draw/kglLeafRecord.h"
#include "scene/kglLeaf.h"
#include "scene/kglWorld.h"

// Each message is answered in one switch case, and any message not listed falls through to
// DefaultProc. Release, reset, load, save and the draw record all work on the single data member.
intptr_t LK_TriMesh2::Proc(uint32_t message, intptr_t a, intptr_t b)
{
    switch (message) {
    case LK_MSG_RELEASE:
        // The reset clears the mesh data before the object is deleted. After delete this no member
        // may be touched, so the case returns at once.
        Send(LK_MSG_RESET);
        delete this;
        return 0;
    case LK_MSG_CLONE: return kglMeshClone(*this);
    case LK_MSG_RESET: data.Clear(); return 1;
    case LK_MSG_DRAW: return Draw();
    case LK_MSG_SAVE:
        return kglMeshSaveLdat(reinterpret_cast<kglStream*>(a), [&](kglStream* s) { return data.Write(s); });
    case LK_MSG_LOAD:
        return kglMeshLoadLdat(reinterpret_cast<kglStream*>(a),
                               [&](kglStream* s, uint32_t size) { return data.Read(s, size); });
    case LK_MSG_GET_SELECTED:
    case 46: return 1;  // no points to hand out
    case LK_MSG_GET_DATA: return kglMsgArg(&data);
    case LK_MSG_GET_KIND: return kglTriMesh2Kind;
    case LK_MSG_DEFAULT_NAME: return kglMsgArg(kglMeshDefaultName(pLeaf, kglTriMesh2Kind, "TriMesh2 #%d"));
    case 17:
    // Both messages forward to invalidate with b = 0, which sets every dirty bit.
    case 48: Send(LK_MSG_INVALIDATE, 0, 0); return 0;
    case LK_MSG_SET_LEAF: pLeaf = reinterpret_cast<kglLeaf*>(a); return 0;
    // This assigns nDirty rather than adding bits. For example, b = 1 gives exactly 2, and b = 0
    // gives 0xFFFFFFFF, so every cached part is marked stale.
    case LK_MSG_INVALIDATE: data.nDirty = (b & 1) ? 2 : 0xFFFFFFFF; return 0;
    case LK_MSG_BOUNDING_BOX:
        // With a null a, nothing is written. Otherwise b is passed as the matrix the cached box is
        // computed for.
        if (a)
            *reinterpret_cast<kglBBox*>(a) = data.GetBox(reinterpret_cast<const kglMatrix44*>(b));
        return 0;
    case LK_MSG_COPY_FROM: return kglMeshCopyFrom(*this, reinterpret_cast<kglLeafKernel*>(a));
    case LK_MSG_DRAW_RECORD:
        // A record is drawn only when there is a display and the leaf belongs to a world. Normals
        // are recomputed when their count differs from the coordinates, and they are used only if
        // the counts then match.
        if (kglLorix* display = kglGetLorix(); display && pLeaf && pLeaf->GetWorld()) {
            if (data.mshNormals.GetCount() != data.mshCoords.GetCount())
                data.ComputeNormals(nullptr);
            DrawTriangles(*display, data.mshNormals.GetCount() == data.mshCoords.GetCount());
        }
        return 0;
    default: return DefaultProc(message, a, b);
    }
}

void LK_TriMesh2::DrawTriangles(kglLorix& display, bool withNormals)
{
    // Indices are checked on reading; an edited list may still name a vertex that is gone.
    if (!data.IsValid())
        return;
    // When withNormals is false, a null normal pointer is passed, so the display gets positions
    // only.
    const float* normals = withNormals ? data.mshNormals.GetItems() : nullptr;
    // A non-empty index list draws indexed triangles. Otherwise the coordinates are taken three
    // vertices per triangle, in order.
    if (data.mshTriIndices.GetCount())
        display.DrawIA(kglLX_Triangles, data.mshCoords.GetItems(), normals, nullptr,
                       reinterpret_cast<const uint32_t*>(data.mshTriIndices.GetItems()), data.mshTriIndices.GetCount(),
                       0x20303);
    else
        display.DrawVA(kglLX_Triangles, data.mshCoords.GetItems(), normals, nullptr, data.VertexCount());
}

void LK_TriMesh2::UpdateTexture(const kglWorld& world, kglLorix& display)
{
    // The texture is renewed only when there is a current renderer, the world shows materials, and
    // the texture dirty bit is set.
    if (!kglGetApplication()->currentRenderer || world.drawState.renderMode != RENDER_MATERIALS ||
        !(data.nDirty & TRIMESH2_DIRTY_TEXTURE))
        return;
    kglRend_TexMapInfo info;
    kglRenewLeafTexture(*pLeaf, world, display, info, data.texMap, data.hTexture);
    // Clearing the bit means later draws reuse hTexture until an invalidate sets it again.
    data.nDirty &= ~TRIMESH2_DIRTY_TEXTURE;
}

int LK_TriMesh2::Draw()
{
    kglWorld* world;
    kglLorix* display;
    // When the helper returns a value, that value is the answer and world and display are not
    // used.
    if (const std::optional<int> answer = kglMeshSkipDraw(pLeaf, world, display))
        return *answer;
    // Drawn straight away only while picking; otherwise the world draws the record.
    display->PushNamePtr(nullptr);
    // The texture is updated before the record is made, so the record takes the current handle.
    UpdateTexture(*world, *display);
    if (world->displayFlags & DRAW_PICKING) {
        DrawTriangles(*display, false);
    } else {
        kglVector4 object, selected, highlighted;
        pLeaf->GetDrawColors(object, selected, highlighted);
        // A selected leaf takes the selected colour even if it is also highlighted.
        const kglVector4& colour = (pLeaf->flags & NODE_FLAG_SELECTED)      ? selected
                                   : (pLeaf->flags & NODE_FLAG_HIGHLIGHTED) ? highlighted
                                                                            : object;
        const kglBatchList list = world->drawState.renderMode == RENDER_WIRE ? BATCH_LINES : BATCH_SHADED;
        // The record can be null, in which case no texture is attached.
        if (kglAsyncDraw* record = kglAddLeafRecord(*world, list, pLeaf, colour))
            record->texture = data.hTexture;
    }
    display->PopName();
    return 1;
}
