// The construction plane: its data's three operations, its messages, its drawing with the
// snapping grid and its record.
#include "leaves/LK_CPlane.h"

#include "KGL_Lorix/kglLorix.h"
#include "core/kglBBox.h"
#include "core/kglFastMesh.h"
#include "core/kglStream.h"
#include "scene/draw/kglDisplayState.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/draw/kglHighlight.h"
#include "scene/kglLeaf.h"
#include "scene/kglWorld.h"
#include "scene/kglDefaultName.h"

namespace {

// World display flag: lights and planes draw nothing.
constexpr uint32_t kNoLightsOrPlanes = 0x4;

}  // namespace

void kglLKLD_CPlane::Init()
{
    width = height = 10.0;
}

int kglLKLD_CPlane::Copy(const kglLKLD_CPlane& other)
{
    Init();
    width = other.width;
    height = other.height;
    return 1;
}

kglLKLD_CPlane& kglLKLD_CPlane::operator=(const kglLKLD_CPlane& other)
{
    Copy(other);
    return *this;
}

// Messages not handled here go to DefaultProc. Release deletes the kernel before returning 0, so
// nothing of it may be used after that message.
intptr_t LK_CPlane::Proc(uint32_t message, intptr_t a, intptr_t b)
{
    switch (message) {
        case LK_MSG_RELEASE:
            data.Init();
            delete this;
            return 0;
        case LK_MSG_CLONE: return Clone();
        case LK_MSG_RESET: data.Init(); return 1;
        case LK_MSG_DRAW: return Draw(uint32_t(a));
        case LK_MSG_SAVE: return Save(reinterpret_cast<kglStream*>(a));
        case LK_MSG_LOAD: return Load(reinterpret_cast<kglStream*>(a));
        // A plane has no editable points: when a list is passed it is emptied, and the call
        // reports 1 either way.
        case LK_MSG_GET_SELECTED:
            if (a)
                reinterpret_cast<kglFastMesh<kglVector4*>*>(a)->Clear();
            return 1;
        case LK_MSG_GET_DATA: return kglMsgArg(&data);
        case LK_MSG_GET_CLASS: return LEAF_CLASS_CPLANE;
        case LK_MSG_GET_KIND: return kglCPlaneKind;
        case LK_MSG_DEFAULT_NAME: {
            // One buffer serves every plane, so a returned name holds only until the next plane is
            // asked for its name.
            static char16_t name[64];
            return kglMsgArg(kglFormatDefaultName(leaf, kglCPlaneKind, "CPlane #%d", name, 64));
        }
        case LK_MSG_SET_LEAF: leaf = reinterpret_cast<kglLeaf*>(a); return 0;
        case LK_MSG_BOUNDING_BOX:
            // Box empties the caller's box before adding the corners, so the caller gets the
            // plane's box alone and nothing it held before.
            Box(reinterpret_cast<kglBBox*>(a), reinterpret_cast<const kglMatrix44*>(b));
            return 0;
        case LK_MSG_COPY_FROM: return CopyFrom(reinterpret_cast<kglLeafKernel*>(a));
        default: return DefaultProc(message, a, b);
    }
}

intptr_t LK_CPlane::Clone() const
{
    auto* clone = new LK_CPlane;
    clone->data.Init();
    if (!clone->data.Copy(data)) {
        delete clone;
        return 0;
    }
    return kglMsgArg(clone);
}

intptr_t LK_CPlane::CopyFrom(kglLeafKernel* source)
{
    // Only another plane can be copied from; any other kernel gives 0 and leaves this plane's size
    // as it was.
    auto* plane = dynamic_cast<LK_CPlane*>(source);
    if (!plane)
        return 0;
    data.Init();
    data.Copy(plane->data);
    // The after-insert message goes out only when the copy was made.
    Send(LK_MSG_AFTER_INSERT);
    return 1;
}

void LK_CPlane::Box(kglBBox* box, const kglMatrix44* m) const
{
    if (!box)
        return;
    const double hw = data.width / 2, hh = data.height / 2;
    // The rectangle is centred on the plane's origin in its own z = 0 plane. For example, width 10
    // and height 4 give corners (±5, ±2, 0), each put through m by AddPointArray.
    const kglVector4 corners[4] = {{-hw, -hh, 0, 1}, {hw, -hh, 0, 1}, {hw, hh, 0, 1}, {-hw, hh, 0, 1}};
    box->Reset();
    box->AddPointArray(corners, 4, m);
}

intptr_t LK_CPlane::Draw(uint32_t flags)
{
    kglWorld* world = leaf ? leaf->GetWorld() : nullptr;
    kglLorix* display = kglGetLorix();
    // With no leaf, world or display the result is 0. When the world flag hides planes the result
    // is 1 and nothing is drawn.
    if (!world || !display)
        return 0;
    if (world->displayFlags & kNoLightsOrPlanes)
        return 1;
    kglLorix& d = *display;
    const double hw = data.width / 2, hh = data.height / 2;
    // Lighting stays off and a null name stays pushed for the whole drawing; both are popped at
    // the end in reverse order.
    d.PushAndEnableService(kglLX_Lighting, 0);
    d.PushNamePtr(nullptr);

    // The grid keeps its model spacing on a scaled plane: the scale is taken out of the
    // display matrix and put into the rectangle.
    if (world->viewInfo.bHasEye == 1 && world->currentCPlane == leaf && (flags & DRAW_CPLANE)) {
        kglMatrix44 m;
        leaf->GetGlobalMatrix(&m, 1);
        // sx and sy are the lengths of the global matrix's first two axes. For example, x scaled
        // by 2 and width 10 give sx = 2: the display scale of 0.5 undoes the stretch, and the grid
        // spans -10 to 10, the same 20 world units the stretched outline covers.
        const double sx = kglLength3({m.m[0], m.m[1], m.m[2], 1}), sy = kglLength3({m.m[4], m.m[5], m.m[6], 1});
        d.PushMatrix();
        d.Scale(float(1 / sx), float(1 / sy), 1);
        world->DrawPlaneGrid(d, {0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, -sx * hw, -sy * hh, sx * hw, sy * hh);
        d.PopMatrix();
    }

    bool highlighted = false;
    kglVector4 object, selected, highlight;
    // While picking no colour is set. Otherwise the object colour is used; a highlighted leaf that
    // is not under GetMsg28 gets its shaded colour instead.
    if (!(world->displayFlags & DRAW_PICKING)) {
        leaf->GetDrawColors(object, selected, highlight);
        d.VertexColor(object);
        if (leaf->GetMsg28()) {
            highlighted = true;
        } else if (leaf->flags & NODE_FLAG_HIGHLIGHTED) {
            kglVector4 shaded, b, c;
            leaf->GetShadedColors(0, object, shaded, b, c);
            d.VertexColor(shaded);
        }
    }
    d.SetLineWidth(1.0f);
    auto outline = [&] {
        d.BeginPrimitive(kglLX_LineLoop, 4);
        d.AddVertex2(float(-hw), float(-hh));
        d.AddVertex2(float(hw), float(-hh));
        d.AddVertex2(float(hw), float(hh));
        d.AddVertex2(float(-hw), float(hh));
        d.EndPrimitive();
    };
    // A plane under GetMsg28 has its outline drawn twice: first inside the highlight state with
    // the selected colour, then again normally.
    if (highlighted) {
        kglVector4 saved;
        kglBeginHighlightDraw(d, saved, selected);
        outline();
        kglEndHighlightDraw(d, saved);
    }
    outline();

    // Red line from the origin to the middle of the right edge, green line to the middle of the
    // top edge.
    d.BeginPrimitive(kglLX_Lines, 4);
    d.VertexColor3(1, 0, 0);
    d.AddVertex2(0, 0);
    d.AddVertex2(float(hw), 0);
    d.VertexColor3(0, 1, 0);
    d.AddVertex2(0, 0);
    d.AddVertex2(0, float(hh));
    d.EndPrimitive();

    d.PopName();
    d.PopService(kglLX_Lighting);
    return 1;
}

int LK_CPlane::Save(kglStream* s) const
{
    kglChunk chunk(kglChunkId("ldat"));
    // The && chain stops at the first failing write, so EndWrite is then skipped and 0 is
    // returned.
    return chunk.BeginWrite(s) && kglStreamWriteDouble(s, data.width) && kglStreamWriteDouble(s, data.height) &&
           chunk.EndWrite(s);
}

int LK_CPlane::Load(kglStream* s)
{
    kglChunk chunk;
    if (!chunk.BeginRead(s))
        return 0;
    // A chunk with another id is passed over by EndRead. A failed read of either double returns 0
    // before EndRead is reached.
    if (chunk.id == kglChunkId("ldat") &&
        (!kglStreamReadDouble(s, &data.width) || !kglStreamReadDouble(s, &data.height)))
        return 0;
    return chunk.EndRead(s);
}
