// The triangle-mesh kind's drawing, made at once rather than through the world's batches:
// wires from the edge list (each triangle's outline without one), faces from one display list
// built again when the cache word asks, its texture coordinates mapped afresh on each build.
#include "KGL_Lorix/kglLorix.h"
#include "mesh/kinds/LK_TriMesh.h"
#include "mesh/kinds/kglMeshBatch.h"
#include "scene/draw/kglDisplayState.h"
#include "scene/draw/kglDrawBatches.h"
#include "scene/kglLayer.h"
#include "scene/kglLeaf.h"
#include "scene/kglWorld.h"

namespace {

constexpr uint32_t kListStale = 0x1;

// Indices are checked on reading; an edited mesh may still name a vertex that is gone.
bool Names(const kglLKLD_TriMesh& data, const int32_t* indices, int n)
{
    for (int i = 0; i < n; ++i)
        if (indices[i] < 0 || uint32_t(indices[i]) >= data.mshVertices.GetCount())
            return false;
    return true;
}

// The fourth word of a vertex is not a coordinate.
kglVector4 Position(const kglLKLD_TriMesh& data, int32_t i)
{
    const kglVector4& p = data.mshVertices[uint32_t(i)];
    return {p.x, p.y, p.z, 1.0};
}

// Selected, highlighted, else the world's object colour; the shaded views give a leaf coloured
// by its layer the layer's colour.
kglVector4 MeshColour(const kglLeaf& leaf, const kglWorld& world, bool shaded)
{
    if (leaf.flags & NODE_FLAG_SELECTED)
        return world.colors.color10;
    if (leaf.flags & NODE_FLAG_HIGHLIGHTED)
        return world.colors.color9;
    if (shaded && leaf.colorByLayer && leaf.layer)
        return leaf.layer->color;
    return world.colors.color5;
}

void DrawWires(kglLorix& display, const kglLKLD_TriMesh& data)
{
    if (data.mshEdges.GetCount()) {
        display.BeginPrimitive(kglLX_Lines, 0);
        for (const kglLKLD_TriMesh_Edge& e : data.mshEdges)
            if (!(e.nFlags & TRIMESH_EDGE_HIDDEN) && Names(data, e.nVertIdx, 2)) {
                display.AddVertex(Position(data, e.nVertIdx[0]));
                display.AddVertex(Position(data, e.nVertIdx[1]));
            }
        display.EndPrimitive();
        return;
    }
    for (const kglLKLD_TriMesh_Triangle& t : data.mshTriangles) {
        if (!Names(data, t.nVertIdx, 3))
            continue;
        display.BeginPrimitive(kglLX_LineLoop, 0);
        for (int32_t v : t.nVertIdx)
            display.AddVertex(Position(data, v));
        display.EndPrimitive();
    }
}

void BuildFaceList(kglLorix& display, kglLKLD_TriMesh& data)
{
    if (data.hDisplayList)
        display.DeleteDisplayList(data.hDisplayList);
    data.hDisplayList = display.CreateDisplayList(5);
    if (!data.hDisplayList)
        return;
    display.BeginPrimitive(kglLX_Triangles, 0);
    for (kglLKLD_TriMesh_Triangle& t : data.mshTriangles) {
        if (!Names(data, t.nVertIdx, 3))
            continue;
        const kglVector4 corners[3] = {Position(data, t.nVertIdx[0]), Position(data, t.nVertIdx[1]),
                                       Position(data, t.nVertIdx[2])};
        data.texMap.MapPoints(corners, t.vNormals, 3, &t.vTexCoords[0].x);
        for (int k = 0; k < 3; ++k) {
            display.VertexTexCoords(t.vTexCoords[k]);
            display.VertexNormal(t.vNormals[k]);
            display.AddVertex(corners[k]);
        }
    }
    display.EndPrimitive();
    display.EndDisplayList();
    data.nDirty &= ~kListStale;
}

}  // namespace

int LK_TriMesh::Draw()
{
    kglWorld* world;
    kglLorix* display;
    if (const std::optional<int> answer = kglMeshSkipDraw(pLeaf, world, display))
        return *answer;
    kglLorix& d = *display;
    const int32_t mode = world->drawState.renderMode;
    // Every service this drawing touches comes back with the pop.
    d.PushServicesDE(kglLX_Texture2D, 0);
    d.PushNamePtr(nullptr);
    if (mode == RENDER_WIRE) {
        d.VertexColor(MeshColour(*pLeaf, *world, false));
        d.EnableService(kglLX_Lighting, 0);
    } else if (mode == RENDER_SHADED) {
        kglVector4 colour = MeshColour(*pLeaf, *world, true);
        colour.w = 0.5;
        d.SetMaterial({colour, (pLeaf->flags & NODE_FLAG_SELECTED) ? 10.0 : 50.0});
        d.EnableService(kglLX_Lighting, 1);
    } else if (mode == RENDER_MATERIALS) {
        d.EnableService(kglLX_Lighting, 1);
    }
    if (pLeaf->leafFlags & LEAF_FLAG_GHOSTED) {
        if (mode == RENDER_WIRE) {
            d.SetLineStipple(kglGhostLineStipple);
            d.EnableService(kglLX_LineStipple, 1);
        } else {
            d.SetPolygonStipple(kglGhostStipple);
            d.EnableService(kglLX_PolygonStipple, 1);
        }
    }
    if (mode == RENDER_WIRE) {
        DrawWires(d, data);
    } else {
        if (!data.hDisplayList || (data.nDirty & kListStale))
            BuildFaceList(d, data);
        if (data.hDisplayList)
            d.ExecuteDisplayList(data.hDisplayList);
    }
    d.PopName();
    d.PopServices();
    return 1;
}
