// Screen drawing of the NURBS leaves: the naming pass draws the display lists at once under the
// entities' names, the batched pass hands them to the world as records (curves with their
// direction arrows; surfaces bundled into display blocks where the whole leaf draws alike),
// control nets, hit highlights and the lists of solid-kernel entities named by feature id.
#include "leaves/kglNurbsLeafDraw.h"

#include <algorithm>

#include "KGL_Lorix/kglLorix.h"
#include "core/kglBBox.h"
#include "kgl_ps/kglFeatureID.h"
#include "kgl_ps/kglpsUtils.h"
#include "scene/history/kglModelingTool.h"
#include "leaves/LK_NurbsSurf.h"
#include "nurbs/kglLKLD_NurbsCurve.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "nurbs/kglNCurve.h"
#include "nurbs/tess/kglPSRenderLines.h"
#include "nurbs/tess/kglPSTess.h"
#include "scene/draw/kglDrawBatches.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/draw/kglHitRecord.h"
#include "scene/draw/kglLeafRecord.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglWorld.h"
#include "leaves/kglNurbsKernel.h"
#include "leaves/kglNurbsPageDraw.h"
#include "leaves/kglNurbsPointEditing.h"

namespace {

// When this bit is in the draw flags, DrawCurves and DrawSurfaces return 1 at once and draw
// nothing.
constexpr uint32_t kDrawNothing = DRAW_PICK_OPTION;  // 0x4
// Selects the naming pass: display lists run at once under pushed names instead of being queued as
// batched records.
constexpr uint32_t kNamingPass = DRAW_PICKING;        // 0x20
// In the surfaces' naming pass this bit skips the surface and face names, so only the edges are
// named.
constexpr uint32_t kNoFaceNames = DRAW_ENTITY_PICK;   // 0x10000
// The kind argument of LK_MSG_DRAW_FID: 1 asks for faces and 2 for edges. Curves answer only
// edges.
constexpr int32_t kFeatureFaces = 1;
constexpr int32_t kFeatureEdges = 2;

// The arrow: absent below this screen size of the leaf, fading in up to twice it.
constexpr double kArrowMinPixels = 40;
// Sizes in screen pixels. The tip lies 12 ahead of the curve's start, and the base reaches 3 to
// each side of the start, so the base is 6 wide.
constexpr double kArrowLength = 12, kArrowHalfWidth = 3;

// A null leaf gives a null world, so the world checks of the entry points also turn away a missing
// leaf.
kglWorld* WorldOf(kglLeaf* leaf) { return leaf ? leaf->GetWorld() : nullptr; }

// True when Find, searching from index 0, reports an index for the leaf.
bool InList(const kglFastMesh<kglLeaf*>& list, kglLeaf* leaf) { return list.Find(leaf, 0) >= 0; }

// Callers reach this only after the world check, so the leaf is never null here.
bool Selected(kglLeaf* leaf) { return (leaf->flags & NODE_FLAG_SELECTED) != 0; }

// The lists of one kind of entity of a solid-kernel part: tags and display lists side by side,
// only as far as both go and only where both are set.
template <class Visit>
void ForEachTagged(const kglFastMesh<int>& tags, const kglFastMesh<kglLX_DisplayList*>& lists, Visit visit)
{
    // The shorter count keeps both indices in range. For example, 5 tags and 3 lists visit only
    // indices 0 to 2.
    const uint32_t n = std::min(tags.GetCount(), lists.GetCount());
    for (uint32_t i = 0; i < n; i++)
        if (tags[i] && lists[i])
            visit(i, tags[i], lists[i]);
}

// Each hit carries two names, the entity pointer and then the tag. The two pops match the two
// pushes so the name stack stays balanced.
void ExecuteNamed(kglLorix& d, const void* entity, uint32_t tag, kglLX_DisplayList* list)
{
    d.PushNamePtr(entity);
    d.PushName(tag);
    d.ExecuteDisplayList(list);
    d.PopName();
    d.PopName();
}

// The solid-kernel entity of a feature id among the tags, or -1.
int FindByFeature(const kglFastMesh<int>& tags, const kglFeatureID& fid)
{
    // Reads the feature id of each nonzero tag from the kernel. The first match wins, so duplicate
    // ids give the lowest index.
    for (uint32_t i = 0; i < tags.GetCount(); i++) {
        kglFeatureID id;
        if (tags[i] && kglpsUtils::GetEntityFID(tags[i], id) && id == fid)
            return int(i);
    }
    return -1;
}

// ---- Curves -------------------------------------------------------------------------------

intptr_t DrawCurves(kglLeaf* leaf, kglLKLD_NurbsCurve& data, uint32_t flags)
{
    kglWorld* world = WorldOf(leaf);
    kglLorix* display = kglGetLorix();
    if (!world || !display)
        return 0;
    // Returns before the curvature combs as well, so this flag suppresses them too.
    if (flags & kDrawNothing)
        return 1;
    auto& curves = data.mshpCurves;
    // Combs are drawn only while the world's plot flag is on and this leaf is in its plot list,
    // and only for valid curves of order 3 or more.
    if (world->curvaturePlotFlag && InList(world->curvaturePlotLeaves, leaf))
        for (uint32_t i = 0; i < curves.GetCount(); i++)
            if (curves[i]->IsValid(0) && curves[i]->nOrder > 2)
                curves[i]->DrawComb(world, leaf, int(i));
    kglVector4 c0, c1, c2, s0, s1, s2;
    leaf->GetDrawColors(c0, c1, c2);
    // Shaded colours are asked for mode 0; the curve code passes no render mode.
    leaf->GetShadedColors(0, c0, s0, s1, s2);
    // Halves red, green and blue and keeps alpha. This dimmed s0 is the colour of leaves that are
    // not inputs of the selection.
    s0 = kglVector4(s0.x * 0.5, s0.y * 0.5, s0.z * 0.5, s0.w);
    // Validation runs before either pass, so both passes see display lists that match the current
    // tessellation.
    PS_ValidateTess(world, leaf, &data);
    kglLorix& d = *display;
    if (flags & kNamingPass) {
        // Draw lists and descriptors are paired by index, only as far as the shorter array goes.
        const uint32_t n = std::min(data.mshDrawLists.GetCount(), data.mshDrawDescs.GetCount());
        for (uint32_t i = 0; i < n; i++) {
            // A slot without a descriptor is skipped entirely, even when it has a list.
            if (!data.mshDrawDescs[i])
                continue;
            d.PushNamePtr(data.mshDrawDescs[i]);
            if (data.mshDrawLists[i]) {
                // Names the kernel edge at the same index when there is one, else 0. A hit record
                // thus carries both the descriptor and the edge tag.
                d.PushName(i < data.mshPKEdges.GetCount() ? uint32_t(data.mshPKEdges[i]) : 0);
                d.ExecuteDisplayList(data.mshDrawLists[i]);
                d.PopName();
            }
            d.PopName();
        }
        // The curves' own lists carry a single name, the curve pointer, and no tag.
        for (uint32_t i = 0; i < curves.GetCount(); i++)
            if (curves[i]->pDisplayList) {
                d.PushNamePtr(curves[i]);
                d.ExecuteDisplayList(curves[i]->pDisplayList);
                d.PopName();
            }
        return 1;
    }
    // Input leaves of the selection take s2; every other leaf takes the dimmed s0.
    const kglVector4 colour = kglIsInputOfSelected(leaf) ? s2 : s0;
    // An unselected leaf whose GetMsg28 is nonzero highlights all of its records.
    const bool sel = Selected(leaf), viaParent = !sel && leaf->GetMsg28() != 0;
    // Adds one lines record per list. An arrow is a second record whose kindData is the curve
    // index plus 1, so 0 means no arrow; DrawArrow reads that index back when the batched message
    // arrives.
    auto record = [&](kglLKLD_NurbsCurveDesc* curve, kglLX_DisplayList* list) {
        kglAsyncDraw* r = kglAddLeafRecord(*world, BATCH_LINES, leaf, colour);
        if (!r)
            return;
        r->list = list;
        // A record is selected only when both the leaf and this curve are selected, or through the
        // parent.
        r->selected = (sel && curve && curve->bSelected) || viaParent;
        const int index = curve ? data.IndexOf(curve) : -1;
        // An arrow needs the world's arrow flag, a curve that IndexOf finds and at least two
        // points.
        if (world->arrowsOnCurves && index >= 0 && curve->mshPoints.GetCount() >= 2)
            if (kglAsyncDraw* arrow = kglAddLeafRecord(*world, BATCH_LINES, leaf, colour))
                arrow->kindData = index + 1;
    };
    // Lists with a descriptor go first, then the curves' own lists, each as its own record.
    const uint32_t n = std::min(data.mshDrawLists.GetCount(), data.mshDrawDescs.GetCount());
    for (uint32_t i = 0; i < n; i++)
        if (data.mshDrawDescs[i] && data.mshDrawLists[i])
            record(data.mshDrawDescs[i], data.mshDrawLists[i]);
    for (uint32_t i = 0; i < curves.GetCount(); i++)
        if (curves[i]->pDisplayList)
            record(curves[i], curves[i]->pDisplayList);
    return 1;
}

// The first two control points of the curve as drawn: a periodic curve closed and cut to its
// domain first.
bool StartOfCurve(kglLKLD_NurbsCurve& data, int index, kglVector4 ends[2])
{
    // The points come through kglEffectivePoints for this index together with the data's offsets,
    // not straight from the descriptor.
    kglOffsetPoints effective{index};
    kglFastMesh<kglVector4>* points = kglEffectivePoints(data.mshpCurves, data.smshOffsets, &effective);
    kglLKLD_NurbsCurveDesc& curve = *data.mshpCurves[uint32_t(index)];
    // For a non-periodic curve the first two points give the direction; fewer than two means there
    // is no arrow.
    if (!(curve.nFlags & NURBS_DESC_PERIODIC)) {
        if (points->GetCount() < 2)
            return false;
        ends[0] = (*points)[0];
        ends[1] = (*points)[1];
        return true;
    }
    // For a periodic curve, the first two points of the rebuilt arrays are used. A failure of Set
    // or GetArrays, or fewer than two points, gives false.
    kglNCurve closed;
    kglFastMesh<kglVector4> cut;
    kglFastMesh<double> knots;
    int order = 0;
    if (!closed.Set(points->GetItems(), points->GetCount(), curve.mshKnots.GetItems(), uint32_t(curve.nOrder), 1) ||
        !closed.GetArrays(&cut, &knots, &order) || cut.GetCount() < 2)
        return false;
    ends[0] = cut[0];
    ends[1] = cut[1];
    return true;
}

intptr_t DrawArrow(kglLeaf* leaf, kglLKLD_NurbsCurve& data, const kglAsyncDraw* record)
{
    kglLorix* display = kglGetLorix();
    // kindData must lie in 1..curve count, matching the index + 1 that DrawCurves stored.
    if (!leaf || !display || !record || record->kindData < 1 ||
        uint32_t(record->kindData) > data.mshpCurves.GetCount())
        return 0;
    kglLorix& d = *display;
    kglLX_ViewXform xform;
    d.GetViewXform(xform);
    kglBBox box;
    // The leaf's box corners are projected to the screen. The arrow's size test uses the larger of
    // the box's screen width and height.
    leaf->Send(NODE_MSG_BOUNDING_BOX, &box);
    kglBBoxCorners corners;
    box.GetCorners(corners);
    d.Project(&xform, corners, corners, 8);
    kglBBox screen;
    for (const kglVector4& c : corners.p)
        screen.AddPoint(c);
    const double size = std::max(screen.vMax.x - screen.vMin.x, screen.vMax.y - screen.vMin.y);
    kglVector4 ends[2];
    // The negated test also rejects a NaN size. A leaf of 40 pixels or less gets no arrow.
    if (!(size > kArrowMinPixels) || !StartOfCurve(data, record->kindData - 1, ends))
        return 0;
    // Both points are projected to the screen, and the direction is taken in the screen plane with
    // depth dropped.
    d.Project(&xform, ends, ends, 2);
    kglVector4 dir(ends[1].x - ends[0].x, ends[1].y - ends[0].y, 0, 0);
    // If the start segment is 0.1 pixel or less along both axes, it gives no usable direction, so
    // nothing is drawn.
    if (std::fabs(dir.x) <= 0.1 && std::fabs(dir.y) <= 0.1)
        return 0;
    dir.Normalize();
    const kglVector4 side(dir.y, -dir.x, 0, 0);  // dir x (0, 0, 1)
    // For dir (1, 0), side is (0, -1): the tip lies at start + (12, 0) and the base corners at
    // start + (0, -3) and start + (0, 3).
    kglVector4 triangle[3] = {ends[0] + dir * kArrowLength, ends[0] + side * kArrowHalfWidth,
                              ends[0] - side * kArrowHalfWidth};
    // dir and side have w 0, so the vertices inherited the projected start's w. Resetting w to 1
    // makes them plain points before unprojecting.
    for (kglVector4& p : triangle)
        p.w = 1;
    // Maps the screen triangle back to the space the leaf draws in.
    d.UnProject(&xform, triangle, triangle, 3);
    kglVector4 colour = record->color;
    // Between 40 and 80 pixels, alpha rises linearly; at 60 pixels it is halved. Blending is
    // pushed only for the fade and popped after it.
    const bool fading = size < 2 * kArrowMinPixels;
    if (fading) {
        colour.w *= (size - kArrowMinPixels) / kArrowMinPixels;
        d.PushAndEnableService(kglLX_Blend, 1);
    }
    d.VertexColor(colour);
    d.BeginPrimitive(kglLX_Triangles, 3);
    for (const kglVector4& p : triangle)
        d.AddVertex(p);
    d.EndPrimitive();
    if (fading)
        d.PopService(kglLX_Blend);
    // Returns 0 on every path, whether or not an arrow was drawn.
    return 0;
}

intptr_t DrawCurveNets(kglLeaf* leaf, kglLKLD_NurbsCurve& data)
{
    kglWorld* world = WorldOf(leaf);
    kglLorix* display = kglGetLorix();
    if (!world || !display)
        return 0;
    // Highlight mode 2 brackets every control polygon and is closed by EndHighlight after the
    // loop.
    world->BeginHighlight(2);
    for (uint32_t i = 0; i < data.mshpCurves.GetCount(); i++) {
        kglOffsetPoints effective{int32_t(i)};
        kglFastMesh<kglVector4>* points = kglEffectivePoints(data.mshpCurves, data.smshOffsets, &effective);
        // The vertex count declared to BeginPrimitive equals the number of points added.
        display->BeginPrimitive(kglLX_LineStrip, points->GetCount());
        for (uint32_t j = 0; j < points->GetCount(); j++)
            display->AddVertex((*points)[j]);
        display->EndPrimitive();
    }
    world->EndHighlight();
    return 0;
}

intptr_t DrawCurveHit(kglLeaf* leaf, kglLKLD_NurbsCurve& data, const kglHitRecord* hit)
{
    kglLorix* display = kglGetLorix();
    if (!WorldOf(leaf) || !display || !hit || !hit->IsValid() || hit->HitType() != HIT_OBJECT)
        return 0;
    kglLorix& d = *display;
    const uint32_t n = std::min(data.mshDrawLists.GetCount(), data.mshDrawDescs.GetCount());
    // A kernel sub-entity draws the list at the same index as its tag among the edges. The call
    // returns 1 even when the tag is not found.
    if (hit->HasSubEntity() && hit->GetEntityPS()) {
        const int i = data.mshPKEdges.Find(int(hit->GetEntityPS()), 0);
        if (i >= 0 && uint32_t(i) < data.mshDrawLists.GetCount())
            d.ExecuteDisplayList(data.mshDrawLists[uint32_t(i)]);
        return 1;
    }
    if (auto* curve = dynamic_cast<kglLKLD_NurbsCurveDesc*>(hit->GetEntity())) {
        const int i = data.mshDrawDescs.Find(curve, 0);
        // The paired draw list is preferred when the descriptor's index is within the paired range
        // n; otherwise the curve's own list is drawn.
        d.ExecuteDisplayList(i >= 0 && uint32_t(i) < n ? data.mshDrawLists[uint32_t(i)] : curve->pDisplayList);
        return 1;
    }
    // A hit on neither sub-entity nor curve draws the whole leaf, both the draw lists and the
    // curves' own lists.
    for (uint32_t i = 0; i < data.mshDrawLists.GetCount(); i++)
        d.ExecuteDisplayList(data.mshDrawLists[i]);
    for (uint32_t i = 0; i < data.mshpCurves.GetCount(); i++)
        d.ExecuteDisplayList(data.mshpCurves[i]->pDisplayList);
    return 1;
}

intptr_t DrawCurveFeature(kglLKLD_NurbsCurve& data, intptr_t kind, const kglFeatureID* fid)
{
    kglLorix* display = kglGetLorix();
    // Only the edge kind is handled; other kinds return 0. Edges return 1 even without a display.
    if (kind != kFeatureEdges)
        return 0;
    if (!display)
        return 1;
    // Without a feature id, every draw list is drawn.
    if (!fid) {
        for (uint32_t i = 0; i < data.mshDrawLists.GetCount(); i++)
            display->ExecuteDisplayList(data.mshDrawLists[i]);
        return 1;
    }
    // The index found among the edge tags is used on the draw lists, so the two arrays are taken
    // to share indices.
    const int i = FindByFeature(data.mshPKEdges, *fid);
    if (i >= 0 && uint32_t(i) < data.mshDrawLists.GetCount())
        display->ExecuteDisplayList(data.mshDrawLists[uint32_t(i)]);
    return 1;
}

// ---- Surfaces -----------------------------------------------------------------------------

struct SurfaceColours {
    kglVector4 c0, c1, c2, s0, s1, s2;
};

// Surfaces are named by pointer with tag 0. Faces are named by descriptor and kernel face tag, up
// to the shortest of the three arrays and only where the tag and the list are set.
void NameSurfaceLists(kglLorix& d, kglLKLD_NurbsSurf& data, bool shaded)
{
    auto& surfs = data.mshpSurfs;
    for (uint32_t i = 0; i < surfs.GetCount(); i++)
        if (kglLX_DisplayList* list = shaded ? surfs[i]->pShadedList : surfs[i]->pWireList)
            ExecuteNamed(d, surfs[i], 0, list);
    const auto& lists = shaded ? data.mshFaceShadedLists : data.mshFaceWireLists;
    const uint32_t n = std::min({data.mshPKFaces.GetCount(), data.mshFaceDescs.GetCount(), lists.GetCount()});
    for (uint32_t i = 0; i < n; i++)
        if (data.mshPKFaces[i] && lists[i])
            ExecuteNamed(d, data.mshFaceDescs[i], uint32_t(data.mshPKFaces[i]), lists[i]);
}

// Shaded names are used from RENDER_SHADED up. Wire names are used in wire mode or when both low
// bits of cameraLines are set, and both can run in one pass.
intptr_t NameSurfaces(kglLorix& d, kglLKLD_NurbsSurf& data, uint32_t flags, int32_t mode, int32_t renderFlags)
{
    if (!(flags & kNoFaceNames)) {
        if (mode >= RENDER_SHADED)
            NameSurfaceLists(d, data, true);
        if (mode == RENDER_WIRE || (renderFlags & 3) == 3)
            NameSurfaceLists(d, data, false);
    }
    // A null pointer name and one tag slot cover all the edges. LoadName replaces the top name for
    // each edge, so one push and pop pair serves the whole loop.
    d.PushNamePtr(nullptr);
    d.PushName(0);
    ForEachTagged(data.mshPKEdges, data.mshEdgeLists, [&](uint32_t, int tag, kglLX_DisplayList* list) {
        d.LoadName(uint32_t(tag));
        d.ExecuteDisplayList(list);
    });
    d.PopName();
    d.PopName();
    return 1;
}

// Replays the lists into a new display block, replacing the old one.
template <class Fill>
void RebuildBlock(kglLorix& d, kglLX_DisplayBlock*& block, Fill fill)
{
    // The old block is deleted first. If creation then fails, the field stays null and the next
    // draw tries again.
    if (block)
        d.DeleteDisplayBlock(block);
    block = d.CreateDisplayBlock();
    if (!block)
        return;
    // fill runs only between a successful CreateDisplayBlock and EndDisplayBlock, so its lists are
    // recorded into the block.
    fill();
    d.EndDisplayBlock();
}

void ExecuteSurfaceLists(kglLorix& d, kglLKLD_NurbsSurf& data, bool shaded)
{
    // Surface lists come first and face lists after them; the same order is used for naming and
    // per-entity records.
    for (uint32_t i = 0; i < data.mshpSurfs.GetCount(); i++)
        d.ExecuteDisplayList(shaded ? data.mshpSurfs[i]->pShadedList : data.mshpSurfs[i]->pWireList);
    const auto& lists = shaded ? data.mshFaceShadedLists : data.mshFaceWireLists;
    for (uint32_t i = 0; i < lists.GetCount(); i++)
        d.ExecuteDisplayList(lists[i]);
}

// Captures the leaf's selection state, colours and render settings when constructed. DrawSurfaces
// then calls Shaded, Wires and Edges in turn, and each adds records or reuses the blocks cached in
// data.
class SurfaceBatcher {
public:
    SurfaceBatcher(kglLeaf* leaf, kglLKLD_NurbsSurf& data, kglWorld& world, kglLorix& d)
        : leaf(leaf), data(data), world(world), d(d), mode(world.drawState.renderMode),
          renderFlags(world.drawState.cameraLines), sel(Selected(leaf)), inp(kglIsInputOfSelected(leaf)),
          viaParent(!sel && leaf->GetMsg28() != 0), inChain(leaf->GetMsg28() != 0)
    {
        leaf->GetDrawColors(colours.c0, colours.c1, colours.c2);
        leaf->GetShadedColors(mode, colours.c0, colours.s0, colours.s1, colours.s2);
        // Only the surface descriptors are checked. One unselected surface is enough to switch a
        // selected leaf to per-entity records.
        for (uint32_t i = 0; i < data.mshpSurfs.GetCount(); i++)
            someUnselected |= !data.mshpSurfs[i]->bSelected;
    }

    void Shaded(bool analysis, LK_NurbsSurf* kernel)
    {
        if (mode < RENDER_SHADED)
            return;
        // Curvature analysis draws immediately and adds no record.
        if (analysis)
            return DrawAnalysis(kernel);
        // Per-entity records are used only in exactly RENDER_SHADED mode, for a selected leaf with
        // an unselected surface. Highlighted entities take c1.
        if (mode == RENDER_SHADED && sel && someUnselected) {
            ForEachEntityList(true, [&](const kglLKLD_NurbsSurfDesc* s, kglLX_DisplayList* list) {
                const bool h = Highlighted(s);
                Record(BATCH_SHADED, h ? colours.c1 : colours.c0, h, nullptr, list);
            });
            return;
        }
        // Otherwise a single record draws the whole leaf from the shaded block, which is built on
        // first need. The leaf colour is c1 when the leaf is selected.
        if (!data.pShadedBlock)
            RebuildBlock(d, data.pShadedBlock, [&] { ExecuteSurfaceLists(d, data, true); });
        Record(BATCH_SHADED, sel ? colours.c1 : colours.c0, false, data.pShadedBlock, nullptr);
    }

    void Wires()
    {
        // Wires are drawn in wire mode, for selected or input leaves, when both low bits of
        // cameraLines are set, or for a modified leaf.
        if (!(mode == RENDER_WIRE || sel || inp || (renderFlags & 3) == 3 || (leaf->leafFlags & LEAF_FLAG_MODIFIED)))
            return;
        // Per-entity records are used when a selected leaf has an unselected surface. Highlighted
        // entities take WireHighlight; the others take the input colour s2 or s0.
        if (sel && someUnselected) {
            ForEachEntityList(false, [&](const kglLKLD_NurbsSurfDesc* s, kglLX_DisplayList* list) {
                const bool h = Highlighted(s);
                Record(BATCH_SURFACE_WIRES, h ? WireHighlight() : inp ? colours.s2 : colours.s0, h, nullptr, list);
            });
            return;
        }
        if (!data.pWireBlock)
            RebuildBlock(d, data.pWireBlock, [&] { ExecuteSurfaceLists(d, data, false); });
        BlockRecord(BATCH_SURFACE_WIRES, data.pWireBlock);
    }

    void Edges()
    {
        // Edges are drawn in wire mode, in shaded mode for selected or input leaves, when bit 0 of
        // cameraLines is set, or for a modified leaf.
        if (!(mode == RENDER_WIRE || (mode == RENDER_SHADED && (sel || inp)) || (renderFlags & 1) ||
              (leaf->leafFlags & LEAF_FLAG_MODIFIED)))
            return;
        if (!data.pEdgeBlock)
            RebuildBlock(d, data.pEdgeBlock, [&] {
                // The point size is recorded into the block, so it applies each time the block
                // replays.
                d.SetPointSize(5);
                for (uint32_t i = 0; i < data.mshEdgeLists.GetCount(); i++)
                    d.ExecuteDisplayList(data.mshEdgeLists[i]);
            });
        BlockRecord(BATCH_SURFACE_LINES, data.pEdgeBlock);
    }

private:
    // With viaParent set, every entity counts as highlighted, whatever its own flag.
    bool Highlighted(const kglLKLD_NurbsSurfDesc* s) const { return (sel && s && s->bSelected) || viaParent; }
    // Outside wire mode the highlight is s1; in wire mode it is s0.
    kglVector4 WireHighlight() const { return mode != RENDER_WIRE ? colours.s1 : colours.s0; }

    // Each surface's list, then each face's, with the face's surface.
    template <class Visit>
    void ForEachEntityList(bool shaded, Visit visit)
    {
        // A face list beyond the descriptor array is visited with a null descriptor. Highlighted
        // treats that as unselected unless viaParent is set.
        for (uint32_t i = 0; i < data.mshpSurfs.GetCount(); i++)
            if (kglLX_DisplayList* list = shaded ? data.mshpSurfs[i]->pShadedList : data.mshpSurfs[i]->pWireList)
                visit(data.mshpSurfs[i], list);
        const auto& lists = shaded ? data.mshFaceShadedLists : data.mshFaceWireLists;
        for (uint32_t i = 0; i < lists.GetCount(); i++)
            if (lists[i])
                visit(i < data.mshFaceDescs.GetCount() ? data.mshFaceDescs[i] : nullptr, lists[i]);
    }

    void Record(kglBatchList list, const kglVector4& colour, bool highlight, kglLX_DisplayBlock* block,
                kglLX_DisplayList* displayList)
    {
        // When no record can be added, nothing is drawn for this list. Each record carries the
        // data's texture.
        if (kglAsyncDraw* r = kglAddLeafRecord(world, list, leaf, colour)) {
            r->texture = static_cast<kglLX_Texture>(data.pTexture);
            r->selected = highlight;
            r->block = block;
            r->list = displayList;
        }
    }

    // The wire and edge blocks: highlighted along the parent chain, else in the input colour.
    void BlockRecord(kglBatchList list, kglLX_DisplayBlock* block)
    {
        // inChain ignores the leaf's own selection. The record's highlight flag is set only in
        // wire mode.
        if (inChain)
            Record(list, WireHighlight(), mode == RENDER_WIRE, block, nullptr);
        else
            Record(list, inp ? colours.s2 : colours.s0, false, block, nullptr);
    }

    // Drawn at once with the curvature texture: the faces of the leaf's surfaces, then the
    // surfaces.
    void DrawAnalysis(LK_NurbsSurf* kernel)
    {
        if (!kernel)
            return;
        const uint32_t n = std::min(data.mshFaceShadedLists.GetCount(), data.mshFaceDescs.GetCount());
        for (uint32_t i = 0; i < n; i++) {
            // A face whose descriptor IndexOf does not find (-1) gets no curvature map.
            const int index = data.IndexOf(data.mshFaceDescs[i]);
            if (index >= 0 && data.mshFaceShadedLists[i])
                kernel->DrawCurvatureMap(world.curvatureType, index, data.mshFaceShadedLists[i], &world);
        }
        for (uint32_t i = 0; i < data.mshpSurfs.GetCount(); i++)
            if (data.mshpSurfs[i]->pShadedList)
                kernel->DrawCurvatureMap(world.curvatureType, int32_t(i), data.mshpSurfs[i]->pShadedList, &world);
    }

    // The references point to the caller's data and world; the batcher lives only within
    // DrawSurfaces.
    kglLeaf* leaf;
    kglLKLD_NurbsSurf& data;
    kglWorld& world;
    kglLorix& d;
    // Both values are copied from the world's draw state at construction.
    int32_t mode, renderFlags;
    bool sel, inp, viaParent, inChain;
    bool someUnselected = false;
    SurfaceColours colours;
};

}  // namespace

namespace {

intptr_t DrawSurfaces(kglLeaf* leaf, kglLKLD_NurbsSurf& data, uint32_t flags)
{
    kglWorld* world = WorldOf(leaf);
    kglLorix* display = kglGetLorix();
    if (!world || !display)
        return 0;
    if (flags & kDrawNothing)
        return 1;
    // Analysis needs a nonzero curvature type and this leaf in the world's curvature list.
    const bool analysis = world->curvatureType != 0 && InList(world->curvatureLeaves, leaf);
    // The mapping is built before validation and passed to it, so the tessellation uses it.
    kglTexInverseMap mapping = kglNurbsSurfDrawMapping(*leaf, data, *world, *display, analysis);
    PS_ValidateTess(world, leaf, &data, &mapping);
    // Naming happens after validation, so the named lists are current.
    if (flags & kNamingPass)
        return NameSurfaces(*display, data, flags, world->drawState.renderMode, world->drawState.cameraLines);
    SurfaceBatcher batcher(leaf, data, *world, *display);
    // A kernel of another type casts to null, and DrawAnalysis then draws nothing.
    batcher.Shaded(analysis, dynamic_cast<LK_NurbsSurf*>(leaf->kernel));
    batcher.Wires();
    batcher.Edges();
    return 1;
}

// Tools ask for this before they read the display data, outside any drawing pass, so the
// kernel's render lines are routed into the display here.
intptr_t Retessellate(kglLeaf* leaf, kglLKLD_NurbsSurf& data)
{
    kglBeginPSRenderLines();
    // Validation receives a copy of the stored map, not data's own map.
    kglTexInverseMap mapping = data.texInverseMap;
    PS_ValidateTess(WorldOf(leaf), leaf, &data, &mapping);
    kglEndPSRenderLines();
    return 1;
}

intptr_t DrawSurfaceNets(kglLeaf* leaf, kglLKLD_NurbsSurf& data)
{
    kglWorld* world = WorldOf(leaf);
    kglLorix* display = kglGetLorix();
    if (!world || !display)
        return 0;
    kglLorix& d = *display;
    world->BeginHighlight(2);
    // One colour is set for all the nets, before the loop.
    d.VertexColor(world->colors.color13);
    auto& surfs = data.mshpSurfs;
    for (uint32_t s = 0; s < surfs.GetCount(); s++) {
        const kglLKLD_NurbsSurfDesc& surface = *surfs[s];
        kglOffsetPoints effective{int32_t(s)};
        const kglFastMesh<kglVector4>& net = *kglEffectivePoints(surfs, data.smshOffsets, &effective);
        const uint32_t nu = surface.nPointsU, nv = surface.nPointsV;
        // Unselected surfaces are skipped, as are nets with fewer points than nu × nv. The product
        // is taken in 64 bits so large counts cannot wrap.
        if (!surface.bSelected || uint64_t(nu) * nv > net.GetCount())
            continue;
        auto strip = [&](uint32_t count, auto index) {
            d.BeginPrimitive(kglLX_LineStrip, count);
            for (uint32_t k = 0; k < count; k++)
                d.AddVertex(net[index(k)]);
            d.EndPrimitive();
        };
        // Point (u, v) sits at v × nu + u. For nu = 4 and nv = 3, the strip for u = 1 visits 1, 5,
        // 9, and the strip for v = 1 visits 4 to 7.
        for (uint32_t u = 0; u < nu; u++)
            strip(nv, [&](uint32_t v) { return v * nu + u; });
        for (uint32_t v = 0; v < nv; v++)
            strip(nu, [&](uint32_t u) { return u + nu * v; });
    }
    world->EndHighlight();
    return 1;
}

// The wire lists of the faces the edge bounds.
void DrawFacesAround(kglLorix& d, const kglLKLD_NurbsSurf& data, int edge)
{
    // A failing kernel query draws no faces.
    kglPKArray<PK_FACE_t> faces;
    if (PK_EDGE_ask_faces(edge, &faces.n, &faces.items) != PK_ERROR_no_errors)
        return;
    // A face found beyond either array is ignored.
    const int lists = int(std::min(data.mshPKFaces.GetCount(), data.mshFaceWireLists.GetCount()));
    for (int f = 0; f < faces.n; f++) {
        const int at = data.mshPKFaces.Find(faces.items[f], 0);
        if (at >= 0 && at < lists && data.mshFaceWireLists[uint32_t(at)])
            d.ExecuteDisplayList(data.mshFaceWireLists[uint32_t(at)]);
    }
}

intptr_t DrawSurfaceHit(kglLeaf* leaf, kglLKLD_NurbsSurf& data, const kglHitRecord* hit, bool allEdges)
{
    kglLorix* display = kglGetLorix();
    if (!WorldOf(leaf) || !display || !hit || !hit->IsValid() || hit->HitType() != HIT_OBJECT)
        return 0;
    kglLorix& d = *display;
    // Tag 0 means that no kernel entity was hit; every face wire list is then drawn.
    const uint32_t tag = hit->GetEntityPS();
    bool faceMatched = false;
    const uint32_t faces = std::min(data.mshPKFaces.GetCount(), data.mshFaceWireLists.GetCount());
    // A nonzero tag stops the loop at its first matching face.
    for (uint32_t i = 0; i < faces && !(tag && faceMatched); i++)
        if (!tag || uint32_t(data.mshPKFaces[i]) == tag) {
            d.ExecuteDisplayList(data.mshFaceWireLists[i]);
            faceMatched = true;
        }
    // Edges are tried only when no face matched. The first matching edge list is drawn, then the
    // wire lists of its neighbouring faces at line width 1.
    if (!faceMatched) {
        const uint32_t edges = std::min(data.mshPKEdges.GetCount(), data.mshEdgeLists.GetCount());
        for (uint32_t i = 0; i < edges; i++)
            if (data.mshPKEdges[i] && (!tag || uint32_t(data.mshPKEdges[i]) == tag)) {
                d.ExecuteDisplayList(data.mshEdgeLists[i]);
                d.SetLineWidth(1);
                DrawFacesAround(d, data, data.mshPKEdges[i]);
                break;
            }
    }
    // allEdges comes from b of the message and adds every tagged edge list.
    if (allEdges)
        ForEachTagged(data.mshPKEdges, data.mshEdgeLists,
                      [&](uint32_t, int, kglLX_DisplayList* list) { d.ExecuteDisplayList(list); });
    const kglEntity* entity = hit->GetEntity();
    // A null entity draws every surface's wire list; otherwise only the matching surface's list is
    // drawn.
    for (uint32_t i = 0; i < data.mshpSurfs.GetCount(); i++)
        if (!entity || entity == data.mshpSurfs[i]) {
            d.ExecuteDisplayList(data.mshpSurfs[i]->pWireList);
            if (entity)
                break;
        }
    return 1;
}

intptr_t DrawSurfaceFeature(kglLKLD_NurbsSurf& data, intptr_t kind, const kglFeatureID* fid)
{
    kglLorix* display = kglGetLorix();
    // Returns 1 for any kind, including ones it does not draw. Kind 1 uses the face wire lists,
    // kind 2 the edge lists.
    if (!display || (kind != kFeatureEdges && kind != kFeatureFaces))
        return 1;
    const auto& tags = kind == kFeatureEdges ? data.mshPKEdges : data.mshPKFaces;
    const auto& lists = kind == kFeatureEdges ? data.mshEdgeLists : data.mshFaceWireLists;
    if (!fid) {
        for (uint32_t i = 0; i < lists.GetCount(); i++)
            display->ExecuteDisplayList(lists[i]);
        return 1;
    }
    // The index among the tags is used on the lists, assuming both arrays share indices.
    const int i = FindByFeature(tags, *fid);
    if (i >= 0 && uint32_t(i) < lists.GetCount())
        display->ExecuteDisplayList(lists[uint32_t(i)]);
    return 1;
}

}  // namespace

// The messages the two draw procs handle. The batched message reaches only the curve proc, and
// retessellation only the surface proc; any other message falls to the default proc.
bool kglIsNurbsDrawMessage(uint32_t message)
{
    switch (message) {
        case LK_MSG_DRAW:
        case LK_MSG_DRAW_GDI:
        case LK_MSG_DRAW_BATCHED:
        case LK_MSG_RETESSELLATE:
        case LK_MSG_DRAW_CONTROL_NET:
        case LK_MSG_DRAW_HIT:
        case LK_MSG_DRAW_FID: return true;
        default: return false;
    }
}

// a carries the flags or a pointer, depending on the message; b carries the feature id for
// LK_MSG_DRAW_FID.
intptr_t kglNurbsCurveDrawProc(kglLeaf* leaf, kglLKLD_NurbsCurve& data, uint32_t message, intptr_t a, intptr_t b)
{
    switch (message) {
        case LK_MSG_DRAW: return DrawCurves(leaf, data, uint32_t(a));
        case LK_MSG_DRAW_GDI: return kglDrawCurvesOnPage(leaf, data, reinterpret_cast<kglDrawGDIInfo*>(a));
        case LK_MSG_DRAW_BATCHED: return DrawArrow(leaf, data, reinterpret_cast<const kglAsyncDraw*>(a));
        case LK_MSG_DRAW_CONTROL_NET: return DrawCurveNets(leaf, data);
        case LK_MSG_DRAW_HIT: return DrawCurveHit(leaf, data, reinterpret_cast<const kglHitRecord*>(a));
        case LK_MSG_DRAW_FID: return DrawCurveFeature(data, a, reinterpret_cast<const kglFeatureID*>(b));
        default: return kglLeafKernel::DefaultProc(message, a, b);
    }
}

// For LK_MSG_DRAW_HIT, a nonzero b asks for all edges as well.
intptr_t kglNurbsSurfDrawProc(kglLeaf* leaf, kglLKLD_NurbsSurf& data, uint32_t message, intptr_t a, intptr_t b)
{
    switch (message) {
        case LK_MSG_DRAW: return DrawSurfaces(leaf, data, uint32_t(a));
        case LK_MSG_DRAW_GDI: return kglDrawSurfacesOnPage(leaf, reinterpret_cast<kglDrawGDIInfo*>(a));
        case LK_MSG_RETESSELLATE: return Retessellate(leaf, data);
        case LK_MSG_DRAW_CONTROL_NET: return DrawSurfaceNets(leaf, data);
        case LK_MSG_DRAW_HIT: return DrawSurfaceHit(leaf, data, reinterpret_cast<const kglHitRecord*>(a), b != 0);
        case LK_MSG_DRAW_FID: return DrawSurfaceFeature(data, a, reinterpret_cast<const kglFeatureID*>(b));
        default: return kglLeafKernel::DefaultProc(message, a, b);
    }
}
