// Node message 9: groups pass their transform and marks down to their children, leaves decide
// whether they are drawn at all (flags, layers, kind filter, the frame's deadline, the view
// volume) and then draw through their kind, named for picking.
#include <initializer_list>

#include "KGL_Lorix/kglLorix.h"
#include "scene/draw/kglDisplayState.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/kglGroup.h"
#include "scene/kglLayer.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglWorld.h"

namespace {

constexpr uint32_t kMarked = NODE_FLAG_SELECTED | NODE_FLAG_HIGHLIGHTED;

// A layer hides its leaves from every pass (1) or from picking (2); cameras ignore it.
bool HiddenByLayer(const kglLeaf& leaf, uint32_t f)
{
    if (!leaf.layer || leaf.leafClass == LEAF_CLASS_CAMERA)
        return false;
    return leaf.layer->hidden == 1 || (leaf.layer->hidden == 2 && (f & DRAW_PICKING));
}

// The three unit axes in red, green and blue, unlit.
void DrawAxes(kglLorix& display, float length)
{
    display.PushAndEnableService(kglLX_Lighting, 0);
    display.BeginPrimitive(kglLX_Lines, 6);
    const float axes[3][3] = {{length, 0, 0}, {0, length, 0}, {0, 0, length}};
    for (const auto& a : axes) {
        display.VertexColor4(a[0] ? 1 : 0, a[1] ? 1 : 0, a[2] ? 1 : 0, 1);
        display.AddVertex3(0, 0, 0);
        display.AddVertex3(a[0], a[1], a[2]);
    }
    display.EndPrimitive();
    display.PopService(kglLX_Lighting);
}

// The twelve edges: the low and the high z face as closed loops, four segments between them.
void DrawBoxEdges(kglLorix& display, const kglBBox& box)
{
    const kglVector4& lo = box.vMin;
    const kglVector4& hi = box.vMax;
    for (double z : {lo.z, hi.z}) {
        display.BeginPrimitive(kglLX_LineLoop, 4);
        display.AddVertex3(float(lo.x), float(lo.y), float(z));
        display.AddVertex3(float(hi.x), float(lo.y), float(z));
        display.AddVertex3(float(hi.x), float(hi.y), float(z));
        display.AddVertex3(float(lo.x), float(hi.y), float(z));
        display.EndPrimitive();
    }
    display.BeginPrimitive(kglLX_Lines, 8);
    for (auto [x, y] : {std::pair{lo.x, lo.y}, {hi.x, lo.y}, {hi.x, hi.y}, {lo.x, hi.y}}) {
        display.AddVertex3(float(x), float(y), float(lo.z));
        display.AddVertex3(float(x), float(y), float(hi.z));
    }
    display.EndPrimitive();
}

// Selection, highlight or object colour of the world.
const kglVector4& BoxColor(const kglWorld& world, uint32_t nodeFlags)
{
    if (nodeFlags & NODE_FLAG_SELECTED)
        return world.colors.color10;
    if (nodeFlags & NODE_FLAG_HIGHLIGHTED)
        return world.colors.color9;
    return world.colors.color5;
}

// What the group and the leaf both leave out: marks against the marked or unmarked passes
// (marks are the flags the leaf draws with), unchanged or selected leaves in the incremental
// pass, hidden layers, and the construction plane when picking.
bool LeftOutOfPass(const kglWorld& world, const kglLeaf& leaf, uint32_t f, uint32_t marks)
{
    return ((f & DRAW_MARKED_ONLY) && !(marks & kMarked)) || ((f & DRAW_UNMARKED_ONLY) && (marks & kMarked)) ||
           ((f & DRAW_CHANGED_ONLY) && (!(leaf.leafFlags & LEAF_FLAG_CHANGED) || (leaf.flags & NODE_FLAG_SELECTED))) ||
           HiddenByLayer(leaf, f) || ((f & DRAW_PICKING) && &leaf == world.currentCPlane);
}

// A leaf child the group does not send the message to at all.
bool SkippedByGroup(const kglWorld& world, kglLeaf& leaf, uint32_t f, uint32_t e)
{
    return LeftOutOfPass(world, leaf, f, e) || ((f & DRAW_PICKING) && (leaf.leafFlags & LEAF_FLAG_NOT_PICKABLE));
}

void MultNodeMatrix(kglLorix& display, kglNode& node)
{
    display.MultMatrix(node.matrix);
    if (node.world && node.world->animationMode)
        display.MultMatrix(node.animMatrix);
}

}  // namespace

intptr_t kglGroup::DrawMsg(uint32_t f, int32_t* counter)
{
    kglLorix* display = kglGetLorix();
    if (!world || !display)
        return 0;
    display->PushMatrix();
    MultNodeMatrix(*display, *this);
    // In the line modes a plain drawing shows no marks.
    const bool plain = kglIsLineMode(world->drawState.renderMode) && (f & DRAW_PLAIN_GROUPS);
    if (!plain && (flags & NODE_FLAG_SELECTED))
        DrawAxes(*display, 2);

    const uint32_t drawn = flags & NODE_FLAG_DRAWN;
    for (uint32_t i = 0; i < children.GetCount(); i++) {
        kglNode* child = children[i];
        uint32_t e = child->flags | drawn;
        if (plain)
            e &= ~kMarked;
        const bool isLeaf = !child->IsGroup();
        if (isLeaf && SkippedByGroup(*world, *static_cast<kglLeaf*>(child), f, e))
            continue;
        if (isLeaf) {
            display->PushMatrix();
            MultNodeMatrix(*display, *child);
        }
        child->flags |= drawn;
        const uint32_t remembered = child->flags;
        if (plain)
            child->flags &= ~kMarked;
        child->Draw(f, counter);
        child->flags = remembered;
        if (isLeaf)
            display->PopMatrix();
    }
    display->PopMatrix();
    return 1;
}

bool kglLeaf::NotDrawn(uint32_t f) const
{
    kglModelingServer* server = world->modelingServer;
    return this == world->drawState.currentCamera ||
           ((f & DRAW_SURFACES_ONLY) && !(flags & NODE_FLAG_SELECTED) && !kglIsSurfaceKind(kindId)) ||
           LeftOutOfPass(*world, *this, f, flags) ||
           ((f & DRAW_PICKING) && !(f & DRAW_NO_NAMES) &&
            ((server && server->IsFilteredOut(kindId)) || (leafFlags & LEAF_FLAG_NOT_PICKABLE)));
}

// Hidden and consumed leaves are left out unless selected or shown; cameras never are.
bool kglLeaf::HiddenFromDrawing() const
{
    return (leafFlags & (LEAF_FLAG_HIDDEN | LEAF_FLAG_CONSUMED)) && !(flags & NODE_FLAG_SELECTED) &&
           !(leafFlags & LEAF_FLAG_SHOWN_CONSUMED) && leafClass != LEAF_CLASS_CAMERA;
}

kglBBox kglLeaf::WorldBox()
{
    kglMatrix44 global;
    GetGlobalMatrix(&global, 1);
    kglBBox box;
    SendKernel(LK_MSG_BOUNDING_BOX, &box, &global);
    return box;
}

// The sphere round the kernel's box, in the world, against the view volume.
bool kglLeaf::Culled()
{
    const kglBBox box = WorldBox();
    if (box.IsEmpty())
        return false;
    return world->drawState.viewVolume.ClassifySphere(box.GetCenter(), box.GetDiagonal() / 2) < 0;
}

// Render mode -1: the world box under the stored view, in place of the leaf.
void kglLeaf::DrawBoxInView(uint32_t f)
{
    kglLorix& display = *kglGetLorix();
    display.PushMatrix();
    display.LoadMatrix(world->drawState.modelView);
    display.PushAndEnableService(kglLX_Lighting, 0);
    const kglBBox box = WorldBox();
    display.VertexColor(BoxColor(*world, flags));
    if (!(f & DRAW_NO_NAMES)) {
        display.PushName(0);
        display.PushNamePtr(this);
    }
    if (!box.IsEmpty())
        DrawBoxEdges(display, box);
    if (!(f & DRAW_NO_NAMES)) {
        display.PopName();
        display.PopName();
    }
    display.PopService(kglLX_Lighting);
    display.PopMatrix();
}

void kglLeaf::DrawKernel(uint32_t f)
{
    kglLorix& display = *kglGetLorix();
    if ((leafFlags & LEAF_FLAG_BOX) && leafClass == LEAF_CLASS_GEOMETRY && !(f & DRAW_NO_BOX_LEAVES)) {
        kglBBox box;
        SendKernel(LK_MSG_BOUNDING_BOX, &box, static_cast<kglMatrix44*>(nullptr));
        if (box.IsEmpty())
            return;
        display.VertexColor(BoxColor(*world, flags));
        display.PushName(0);
        DrawBoxEdges(display, box);
        display.PopName();
        return;
    }
    const bool seeThrough = (world->displayFlags & DRAW_TRANSPARENCY) && leafClass == LEAF_CLASS_GEOMETRY;
    if (seeThrough) {
        display.PushAndEnableService(kglLX_DepthWrite, 0);
        display.PushAndEnableService(kglLX_Blend, 1);
    }
    KernelProc(LK_MSG_DRAW, f, kglMsgArg(this));
    // A kind may leave its stipples on.
    display.EnableService(kglLX_LineStipple | kglLX_PolygonStipple, 0);
    if (seeThrough) {
        display.PopService(kglLX_Blend);
        display.PopService(kglLX_DepthWrite);
    }
}

intptr_t kglLeaf::DrawMsg(uint32_t f, int32_t* counter)
{
    kglLorix* display = kglGetLorix();
    if (!world || !display)
        return 0;
    if (NotDrawn(f))
        return 0;
    // Left out by the kind filter, or out of time: counted as done.
    if (world->kindFilter.GetCount() && world->kindFilter.IndexOf(uint32_t(kindId), 0) < 0)
        return 1;
    if (counter) {
        world->NotifyEvent(1, *counter, 0);
        ++*counter;
    }
    if (leafClass != LEAF_CLASS_CAMERA && world->drawState.PastDeadline())
        return 1;
    if ((f & DRAW_BATCHED) && leafClass != LEAF_CLASS_DIMENSION && Culled())
        return 0;

    if (HiddenFromDrawing())
        return 1;
    const bool hasKernel = ShownKernel() != nullptr;
    if (world->drawState.renderMode == RENDER_BOXES && hasKernel && leafClass != LEAF_CLASS_CAMERA) {
        DrawBoxInView(f);
        return 0;
    }

    if (!(f & DRAW_NO_NAMES)) {
        display->PushName(0);
        display->PushNamePtr(this);
    }
    if (flags & NODE_FLAG_SELECTED)
        DrawAxes(*display, 1);
    if (hasKernel)
        DrawKernel(f);
    if (!(f & DRAW_NO_NAMES)) {
        display->PopName();
        display->PopName();
    }
    return 1;
}
