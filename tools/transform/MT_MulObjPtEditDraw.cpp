// The point editor in the views: every gathered point as a pickable handle in its mark's
// colour, the surfaces' control nets as pickable rows and columns, and a click on such a line
// selecting or deselecting the whole line.
#include <vector>

#include "KGL_Lorix/kglLorix.h"
#include "leaves/kglNurbsKernel.h"
#include "nurbs/kglLKLD_NurbsSurf.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglWorld.h"
#include "tools/transform/MT_MulObjPtEdit.h"

namespace {

// The second name under each object: its points (low 16 bits: the point list's parameter) or
// its net lines.
constexpr unsigned kPointNames = 0x10000;
// ToggleNetLine reads the leaf at name 0, the first point index at 3, the entity at 4 and the line
// code at 5, so a shorter hit is not a net line.
constexpr int kMinNetNames = 6;

kglLKLD_NurbsSurf* SurfaceData(kglLeaf* leaf)
{
    // Only NURBS surface leaves give data; other kinds give null and are skipped by both net
    // methods.
    return leaf->kindId == kglNurbsSurfaceKind ? reinterpret_cast<kglLKLD_NurbsSurf*>(leaf->SendKernel(LK_MSG_GET_DATA))
                                        : nullptr;
}

// The entity's control points as drawn: its own plus the offsets stored for it.
std::vector<kglVector4> NetPoints(kglLeaf* leaf, const kglLKLD_NurbsSurfDesc& desc, uint32_t entity)
{
    // The net starts as a copy of the descriptor's points, so adding offsets leaves the surface
    // data untouched.
    std::vector<kglVector4> net(desc.mshPoints.begin(), desc.mshPoints.end());
    // Only x, y and z of each offset are added. Without an offset list the bare points are drawn;
    // a list that was handed out is released after use.
    if (auto* offsets = reinterpret_cast<kglFastMesh<kglVector4>*>(leaf->SendKernel(LK_MSG_GET_DESC_OFFSETS, entity))) {
        for (size_t k = 0; k < net.size() && k < offsets->GetCount(); k++) {
            net[k].x += (*offsets)[uint32_t(k)].x;
            net[k].y += (*offsets)[uint32_t(k)].y;
            net[k].z += (*offsets)[uint32_t(k)].z;
        }
        leaf->SendKernel(LK_MSG_RELEASE_DESC_OFFSETS, entity);
    }
    return net;
}

void LineStrip(kglLorix& display, const std::vector<kglVector4>& net, uint32_t first, uint32_t step, uint32_t count)
{
    display.BeginPrimitive(kglLX_LineStrip, count);
    for (uint32_t k = 0; k < count; k++)
        display.AddVertex(net[first + k * step]);
    display.EndPrimitive();
}

}  // namespace

void MT_MulObjPtEdit::Draw(intptr_t pass)
{
    kglLorix* display = kglGetLorix();
    kglWorld* world = server ? server->GetWorld() : nullptr;
    // Nothing is drawn unless the tool is running and the server treats it as the interactive
    // tool.
    if (!display || !world || !running || !server->IsToolInteractive(this))
        return;
    kglLorix& d = *display;
    // The lighting state and the matrix are pushed here and restored in reverse order at the end.
    d.PushAndEnableService(kglLX_Lighting, 0);
    d.PushMatrix();
    world->BeginHighlight(1);
    d.PushName(1);
    d.PushNamePtr(this);
    // g runs across all objects, so each handle's loaded name is its global index in points, the
    // same item index the page uses.
    uint32_t g = 0;
    for (uint32_t j = 0; j < objects.GetCount(); j++) {
        d.PushNamePtr(objects[j]);
        d.PushName(kPointNames);
        d.PushName(0);
        for (; g < ends[j]; g++) {
            d.LoadName(g);
            d.VertexColor(marks[g] ? *world->GetColor12() : *world->GetColor11());
            d.BeginPrimitive(kglLX_Points, 1);
            d.AddVertex(points[g]);
            d.EndPrimitive();
        }
        d.PopName();
        d.PopName();
        d.PopName();
    }
    // Pass 1 adds the pickable nets. In pass 0 each object's own control net is drawn in its
    // placement after the names are popped, so those lines carry no pick names.
    if (pass == 1)
        DrawSurfaceNets(d);
    d.PopName();
    d.PopName();
    world->EndHighlight();
    if (pass == 0)
        for (kglLeaf* leaf : objects) {
            kglMatrix44 global;
            leaf->GetGlobalMatrix(&global, 1);
            d.PushMatrix();
            d.MultMatrix(global);
            leaf->SendKernel(LK_MSG_DRAW_CONTROL_NET);
            d.PopMatrix();
        }
    d.PopMatrix();
    d.PopService(kglLX_Lighting);
}

void MT_MulObjPtEdit::DrawSurfaceNets(kglLorix& d)
{
    for (uint32_t j = 0; j < objects.GetCount(); j++) {
        kglLeaf* leaf = objects[j];
        kglLKLD_NurbsSurf* data = SurfaceData(leaf);
        if (!data || !data->mshpSurfs.GetCount())
            continue;
        kglMatrix44 global;
        leaf->GetGlobalMatrix(&global, 1);
        d.PushMatrix();
        d.MultMatrix(global);
        d.PushNamePtr(leaf);
        d.PushName(NET_LINES);
        d.PushNamePtr(data);
        // first is each entity's start in the global point list and advances by the entity's point
        // count.
        uint32_t first = j ? ends[j - 1] : 0;
        for (uint32_t e = 0; e < data->mshpSurfs.GetCount(); e++) {
            const kglLKLD_NurbsSurfDesc& desc = *data->mshpSurfs[e];
            const uint32_t nU = desc.nPointsU, nV = desc.nPointsV;
            const std::vector<kglVector4> net = NetPoints(leaf, desc, e);
            d.PushName(first);
            d.PushName(e);
            d.PushName(0);
            // Lines are drawn only when the net holds at least nU*nV points. The product is formed
            // in 64 bits so it cannot wrap.
            if (uint64_t(nU) * nV <= net.size()) {
                for (uint32_t u = 0; u < nU; u++) {
                    d.LoadName(u);
                    // Column u joins points u, u+nU, and so on, nV of them, under the name u.
                    LineStrip(d, net, u, nU, nV);
                }
                for (uint32_t v = 0; v < nV; v++) {
                    // Row v is named ~v, so rows carry negative codes and columns non-negative
                    // ones; row 0 becomes -1.
                    d.LoadName(~v);
                    LineStrip(d, net, v * nU, 1, nU);
                }
            }
            d.PopName();
            d.PopName();
            d.PopName();
            first += desc.mshPoints.GetCount();
        }
        d.PopName();
        d.PopName();
        d.PopName();
        d.PopMatrix();
    }
}

void MT_MulObjPtEdit::ToggleNetLine()
{
    const MTHotSpot* hot = server ? server->GetHotSpot() : nullptr;
    if (!hot || hot->count < kMinNetNames)
        return;
    auto* leaf = reinterpret_cast<kglLeaf*>(hot->names[0]);
    // The hit leaf must still be one of the gathered objects before its surface data is used.
    kglLKLD_NurbsSurf* data = objects.IndexOf(leaf, 0) >= 0 ? SurfaceData(leaf) : nullptr;
    const uint32_t first = uint32_t(hot->names[3]), entity = uint32_t(hot->names[4]);
    const int32_t code = int32_t(uint32_t(hot->names[5]));
    if (!data || entity >= data->mshpSurfs.GetCount())
        return;
    kglLKLD_NurbsSurfDesc& desc = *data->mshpSurfs[entity];
    const uint32_t nU = desc.nPointsU, nV = desc.nPointsV;
    const bool column = code >= 0;
    // Rows decode back from the bitwise complement: code -1 gives row 0 and code -3 gives row 2.
    const uint32_t line = column ? uint32_t(code) : uint32_t(-1 - code);
    const uint32_t length = column ? nV : nU;
    // The line number, the entity's flags and its span in marks are all checked, with 64-bit
    // products so the sums cannot wrap.
    if (line >= (column ? nU : nV) || uint64_t(nU) * nV > desc.mshPointFlags.GetCount() ||
        uint64_t(first) + uint64_t(nU) * nV > marks.GetCount())
        return;
    // Point k along the line: a column gives line + k*nU and a row gives k + line*nU. For example,
    // nU 4, row 2 and k 1 give 9.
    auto local = [&](uint32_t k) { return column ? line + k * nU : k + line * nU; };
    // The line's marks are counted before the others are cleared, or a line would only ever
    // be selected.
    uint32_t selected = 0;
    for (uint32_t k = 0; k < length; k++)
        selected += desc.mshPointFlags[local(k)] != 0;
    // The line is selected when fewer than half its points are. With 5 points, 1 selected gives 1
    // < 2 and selects all; 2 selected gives 2 < 2, false, so all are cleared.
    const unsigned char state = selected < length / 2;
    // Holding Control keeps the other selected points.
    if (!server->IsControlKeyDown())
        Send(MT_MSG_DESELECT_ALL_ITEMS, POINTS);
    for (uint32_t k = 0; k < length; k++) {
        // The surface's flags and the tool's marks are written directly and together; no kernel
        // message is sent.
        desc.mshPointFlags[local(k)] = state;
        marks[first + local(k)] = state;
    }
}
