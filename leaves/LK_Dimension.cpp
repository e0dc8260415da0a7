// The dimension kernels: messages, visibility by view kind, the screen and page passes, boxes,
// default names and records.
#include "leaves/LK_Dimension.h"

#include <new>

#include "KGL_Lorix/kglLorix.h"
#include "core/kglBBox.h"
#include "core/kglFastMesh.h"
#include "scene/draw/kglDisplayState.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/kglApplication.h"
#include "scene/kglDrawGDIInfo.h"
#include "scene/kglLeaf.h"
#include "scene/kglWorld.h"
#include "scene/kglDefaultName.h"
#include "leaves/kglDimensionDraw.h"
#include "leaves/kglDimensionLayout.h"
#include "leaves/kglDimensionStyle.h"

namespace {

char16_t dimensionName[128];  // the default name last handed out
// The default name of the last dimension named, shared by the four kinds.

constexpr uint32_t kLdat = kglChunkId("ldat");

// What tells the kinds apart: kind id, default name, the world that counts the names, the box.
int32_t KindOf(const kglLKLD_Dimension_PtPt&) { return 11; }
int32_t KindOf(const kglLKLD_Dimension_Angle&) { return 12; }
int32_t KindOf(const kglLKLD_Dimension_Radius&) { return 13; }
int32_t KindOf(const kglLKLD_Dimension_Leader&) { return 14; }

const char* NameFormat(const kglLKLD_Dimension_PtPt&) { return "Dimension #%d (Point-Point)"; }
const char* NameFormat(const kglLKLD_Dimension_Angle&) { return "Dimension #%d (Angular)"; }
const char* NameFormat(const kglLKLD_Dimension_Radius&) { return "Dimension #%d (Radius)"; }
const char* NameFormat(const kglLKLD_Dimension_Leader&) { return "Dimension #%d (Leader)"; }

// Point-to-point names count in the application's world, the others in their leaf's.
kglWorld* CountingWorld(const kglLKLD_Dimension_PtPt&, kglLeaf*)
{
    // With no application a null world goes on to kglFormatDefaultName.
    kglApplication* app = kglGetApplication();
    return app ? app->world : nullptr;
}
template <class Data>
kglWorld* CountingWorld(const Data&, kglLeaf* leaf)
{
    return leaf ? leaf->GetWorld() : nullptr;
}

void BoxOf(const kglFastMesh<kglVector4>& points, kglBBox* box, const kglMatrix44* m)
{
    // The points' own box is built through m first and then united, so the caller's box can only
    // grow.
    kglBBox own;
    own.SetFromPoints(points, m);
    box->Union(own);
}

// The line ends in the three axis views, then the measured points.
void AddBox(const kglLKLD_Dimension_PtPt& data, kglBBox* box, const kglMatrix44* m)
{
    kglFastMesh<kglVector4> points;
    // Each view gives a view kind (0, 1, 2) with an origin and a direction. A view for which
    // kglDimension_LinePoints returns false adds no line ends.
    const kglWorldViewInfo views[3] = {
        {0, 0, {0, 0, 0, 1}, {1, 0, 0, 1}}, {1, 0, {0, 0, 0, 1}, {0, 1, 0, 1}}, {2, 0, {0, 0, 0, 1}, {0, 0, -1, 1}}};
    for (const kglWorldViewInfo& view : views) {
        kglVector4 p1, p2;
        if (kglDimension_LinePoints(data, view, &p1, &p2)) {
            points.Append(p1);
            points.Append(p2);
        }
    }
    points.Append(data.vPoint1);
    points.Append(data.vPoint2);
    BoxOf(points, box, m);
}

// The two points only: a radius's centre stays out.
template <class Data>
void AddBox(const Data& data, kglBBox* box, const kglMatrix44* m)
{
    kglFastMesh<kglVector4> points;
    points.Append(data.vPoint1);
    points.Append(data.vPoint2);
    BoxOf(points, box, m);
}

void AddBox(const kglLKLD_Dimension_Angle& data, kglBBox* box, const kglMatrix44* m)
{
    // Each arm is reduced to a unit direction so that the arc ends sit dRadius from the vertex.
    // For example, vertex at the origin, vPoint1 (4,0,0) and dRadius 2 give u1 = (1,0,0) and an
    // arc end at (2,0,0). Both arc ends, both measured points and the vertex go into the box.
    kglVector4 u1 = data.vPoint1 - data.vVertex, u2 = data.vPoint2 - data.vVertex;
    u1.Normalize();
    u2.Normalize();
    kglFastMesh<kglVector4> points;
    for (const kglVector4& p : {data.vVertex + u1 * data.dRadius, data.vVertex + u2 * data.dRadius, data.vPoint1,
                                data.vPoint2, data.vVertex})
        points.Append(p);
    BoxOf(points, box, m);
}

}  // namespace

uint32_t kglDimensionViewMaskBits(int viewKind)
{
    // The mask is tested against these bits in Visibility. For example, mask 0x03 is drawn in kind
    // 2 (0x03 & 0x03) and hidden in kind 0 (0x03 & 0x0C is 0). An unknown kind returns all bits,
    // so any non-zero mask shows there; mask 0 hides everywhere.
    switch (viewKind) {
        case 0: return 0x0C;
        case 1: return 0x30;
        case 2: return 0x03;
        case 3: return 0xC0;
        default: return 0xFFFFFFFF;
    }
}

template <class Data>
intptr_t LK_Dimension<Data>::Proc(uint32_t message, intptr_t a, intptr_t b)
{
    switch (message) {
        // Release deletes the kernel after resetting its data and returns 0; the kernel must not
        // be used afterwards.
        case LK_MSG_RELEASE: return Release();
        case LK_MSG_CLONE: return Clone();
        case LK_MSG_RESET: lkldData.Reset(); return 1;
        case LK_MSG_DRAW: return DrawScreen();
        case LK_MSG_SAVE: return Save(reinterpret_cast<kglStream*>(a));
        case LK_MSG_LOAD: return Load(reinterpret_cast<kglStream*>(a), b);
        case LK_MSG_GET_DATA: return reinterpret_cast<intptr_t>(&lkldData);
        case LK_MSG_GET_CLASS: return LEAF_CLASS_DIMENSION;
        case LK_MSG_GET_KIND: return KindOf(lkldData);
        case LK_MSG_DEFAULT_NAME: return DefaultName();
        case LK_MSG_SET_LEAF: pLeaf = reinterpret_cast<kglLeaf*>(a); return 0;
        case LK_MSG_INVALIDATE: return Invalidate();
        case LK_MSG_BOUNDING_BOX:
            // A null box gives 0. LK_MSG_TIGHT_BOX below forwards here with the same arguments, so
            // both messages give the same box.
            if (!a)
                return 0;
            AddBox(lkldData, reinterpret_cast<kglBBox*>(a), reinterpret_cast<const kglMatrix44*>(b));
            return 1;
        case LK_MSG_COPY_FROM:
            // The copy message reports 1 even when a is null or the copy fails; the data is then
            // left reset.
            Proc(LK_MSG_RESET, 0, 0);
            CopyFrom(reinterpret_cast<const LK_Dimension*>(a));
            return 1;
        case LK_MSG_DRAW_GDI: return DrawPage(reinterpret_cast<kglDrawGDIInfo*>(a));
        case LK_MSG_TIGHT_BOX: return Proc(LK_MSG_BOUNDING_BOX, a, b);
        default: return DefaultProc(message, a, b);
    }
}

template <class Data>
int LK_Dimension<Data>::CopyFrom(const LK_Dimension* other)
{
    lkldData.Reset();
    // A null source leaves the data reset and returns 0. Clone relies on that 0 to throw its new
    // kernel away.
    return other && lkldData.Copy(other->lkldData) ? 1 : 0;
}

template <class Data>
intptr_t LK_Dimension<Data>::Release()
{
    Proc(LK_MSG_RESET, 0, 0);
    delete this;
    return 0;
}

template <class Data>
intptr_t LK_Dimension<Data>::Clone() const
{
    // Allocation failure gives null. A failed copy deletes the clone, so null is returned in that
    // case too.
    auto* clone = new (std::nothrow) LK_Dimension;
    if (clone && !clone->CopyFrom(this)) {
        delete clone;
        clone = nullptr;
    }
    return reinterpret_cast<intptr_t>(clone);
}

template <class Data>
intptr_t LK_Dimension<Data>::Save(kglStream* stream) const
{
    kglChunk chunk(kLdat);
    return chunk.BeginWrite(stream) && lkldData.Write(stream) && chunk.EndWrite(stream);
}

template <class Data>
intptr_t LK_Dimension<Data>::Load(kglStream* stream, intptr_t b)
{
    kglChunk chunk;
    if (!chunk.BeginRead(stream))
        return 0;
    // A chunk with another id counts as read. EndRead runs even after a failed read, so the stream
    // still moves past the chunk. The result is 1 only when both the read and EndRead succeed.
    int read = chunk.id != kLdat || lkldData.Read(stream, b);
    return chunk.EndRead(stream) && read;
}

template <class Data>
intptr_t LK_Dimension<Data>::DefaultName() const
{
    // The name is counted in the world CountingWorld picks for this kind. The pointer returned is
    // always the shared buffer, whatever the formatter returns.
    kglFormatDefaultName(CountingWorld(lkldData, pLeaf), KindOf(lkldData), NameFormat(lkldData), dimensionName,
                         std::size(dimensionName));
    return reinterpret_cast<intptr_t>(dimensionName);
}

template <class Data>
intptr_t LK_Dimension<Data>::Invalidate()
{
    if (pLeaf)
        kglLeafDisplayChanged(pLeaf);
    return 0;
}

template <class Data>
int LK_Dimension<Data>::Visibility() const
{
    kglWorld* world = pLeaf ? pLeaf->GetWorld() : nullptr;
    if (!world)
        return 0;
    // Without a leaf or a world the result is 0, so both drawing paths report failure.
    return uint32_t(lkldData.nViewMask) & kglDimensionViewMaskBits(world->viewInfo.nViewKind) ? -1 : 1;
}

template <class Data>
intptr_t LK_Dimension<Data>::DrawScreen()
{
    int visible = Visibility();
    kglLorix* display = kglGetLorix();
    // Only -1 goes on to draw. Hidden (1) returns 1 as done, no leaf (0) returns 0, and -1 without
    // a display also returns 0, since -1 > 0 is false.
    if (visible >= 0 || !display)
        return visible > 0;
    // The leaf and its world are non-null here, because Visibility returned -1.
    kglWorld& world = *pLeaf->GetWorld();
    display->PushNamePtr(nullptr);
    display->PushAndEnableService(kglLX_Lighting, 0);
    // Ghosted dimensions are stippled; the stipple goes with this drawing.
    const bool stippled = pLeaf->leafFlags & LEAF_FLAG_GHOSTED;
    if (stippled) {
        // The pattern is set before the stipple service is pushed. Its pop below is guarded by the
        // same flag, so pushes and pops stay paired.
        display->SetLineStipple(0x11);
        display->PushAndEnableService(kglLX_LineStipple, 1);
    }
    kglVector4 colour, unused, selected, highlighted;
    // unused takes colours this pass does not need. The object colour from GetDrawColors feeds
    // GetShadedColors, which yields the selected and highlighted colours.
    pLeaf->GetDrawColors(colour, unused, unused);
    pLeaf->GetShadedColors(0, colour, unused, selected, highlighted);
    const kglVector4* highlight = nullptr;
    if (!(world.displayFlags & DRAW_PICKING)) {
        display->VertexColor(kglDimStyle().vDimColor);
        // Under GetMsg28 the selected colour is handed to kglDimension_Draw as a highlight. A
        // highlighted leaf only changes the vertex colour. While picking neither is applied and no
        // colour is set.
        if (pLeaf->GetMsg28())
            highlight = &selected;
        else if (pLeaf->flags & NODE_FLAG_HIGHLIGHTED)
            display->VertexColor(highlighted);
    }
    // A null page selects the screen font; it is restored once the dimension is drawn.
    kglLX_Font* previous = kglDimension_SelectFont(nullptr);
    kglDimension_Draw(pLeaf, nullptr, highlight);
    kglDimension_RestoreFont(previous, nullptr);
    if (stippled)
        display->PopService(kglLX_LineStipple);
    display->PopService(kglLX_Lighting);
    display->PopName();
    return 1;
}

template <class Data>
intptr_t LK_Dimension<Data>::DrawPage(kglDrawGDIInfo* page)
{
    int visible = Visibility();
    // A page must carry a canvas. The result follows the same three-way rule as DrawScreen.
    if (visible >= 0 || !page || !page->canvas)
        return visible > 0;
    // The brush and the pen are selected before drawing and restored afterwards in the same order.
    kglGdiObject brush = kglDimension_SelectBrush(page);
    kglGdiObject pen = kglDimension_SelectPen(page);
    kglDimension_Draw(pLeaf, page, nullptr);
    kglDimension_RestoreGdiObject(brush, page);
    kglDimension_RestoreGdiObject(pen, page);
    return 1;
}

// The member definitions exist only in this file. These four instantiations are what the extern
// declarations in the header make other files link against.
template class LK_Dimension<kglLKLD_Dimension_PtPt>;
template class LK_Dimension<kglLKLD_Dimension_Angle>;
template class LK_Dimension<kglLKLD_Dimension_Radius>;
template class LK_Dimension<kglLKLD_Dimension_Leader>;
