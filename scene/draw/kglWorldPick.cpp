// Picking: the tree and the active tool's handles drawn in the display's selection mode, the
// hit records left in the caller's buffer in the order the display wrote them.
#include "KGL_Lorix/kglLorix.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/kglGroup.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafFilter.h"
#include "scene/kglLeafKernel.h"
#include "scene/history/kglMTMessage.h"
#include "scene/history/kglMTParameter.h"
#include "scene/history/kglModelingServer.h"
#include "scene/history/kglModelingTool.h"
#include "scene/kglWorld.h"

namespace {

// The picking pass's flags are the world's only while the pass runs, however it ends.
class PickFlags
{
public:
    explicit PickFlags(uint32_t& flags) : flags(flags) {}
    ~PickFlags() { flags &= ~kglPickPassFlags; }
    PickFlags(const PickFlags&) = delete;
    PickFlags& operator=(const PickFlags&) = delete;

private:
    uint32_t& flags;
};

// An entity input that takes neither curves nor surfaces picks only what its kinds offer.
bool PicksEntitiesOnly(kglModelingServer* server)
{
    kglMTParameter* input = server ? server->GetInputParamRecord() : nullptr;
    if (!input || input->type != MTP_ENTITY)
        return false;
    for (int32_t i = 0; input->filters && i < input->filterCount; i++)
        if (input->filters[i].kind == 0 || input->filters[i].kind == 1)
            return false;
    return true;
}

}  // namespace

int32_t kglWorld::Pick(kglNode* node, kglNode* start, int32_t x, int32_t y, int32_t width, int32_t height,
                       uint32_t* buffer, uint32_t bufferSize, int32_t pickOption, kglModelingTool* tool,
                       kglLX_ViewXform* viewXform)
{
    PickFlags cleared(displayFlags);
    kglLorix* display = kglGetLorix();
    kglLeaf* camera = node && !node->IsGroup() ? static_cast<kglLeaf*>(node) : nullptr;
    if (!camera || camera->leafClass != LEAF_CLASS_CAMERA || !display)
        return 0;
    kglLorix& d = *display;
    kglDisplayState& s = drawState;
    if (!start)
        start = root;
    kglBBox box;
    GetBoundingBox(&box, 0);
    d.BeginScene();

    if (tool) {
        camera->SendKernel(LK_MSG_SETUP_CAMERA, CAMERA_SETUP_PROJECTION);
        d.EnterBBoxMode();
        tool->Send(MT_MSG_DRAW, 1);
        box.Union(d.ExitBBoxMode());
    }
    camera->SendKernel(LK_MSG_SET_CLIP_BOX, &box);

    d.MatrixMode(kglLX_Projection);
    d.LoadIdentity();
    d.PickMatrix(float(x), float(y), float(width), float(height));
    d.MatrixMode(kglLX_ModelView);
    s.renderMode = int32_t(camera->SendKernel(LK_MSG_GET_DISPLAY_MODE));
    s.cameraLines = int32_t(camera->SendKernel(LK_MSG_GET_DRAW_OPTION));
    camera->SendKernel(LK_MSG_SETUP_CAMERA, CAMERA_SETUP_PICKING | CAMERA_SETUP_PROJECTION);

    d.GetViewXform(s.viewXform);
    if (viewXform)
        *viewXform = s.viewXform;
    s.modelView = s.viewXform.modelView;
    s.viewVolume.SetFromMatrix(s.viewXform.combined);

    d.EnterSelectionMode(buffer, bufferSize);
    displayFlags |= DRAW_PICKING | DRAW_BATCHED;
    d.InitNames();
    if (tool) {
        d.PushMatrix();
        tool->Send(MT_MSG_DRAW, 1);
        d.PopMatrix();
    }

    kglMatrix44 startMatrix;
    start->GetGlobalMatrix(&startMatrix, 1);
    d.MultMatrix(startMatrix);
    if (pickOption)
        displayFlags |= DRAW_PICK_OPTION;
    if (PicksEntitiesOnly(modelingServer))
        displayFlags |= DRAW_ENTITY_PICK;

    d.EnableService(kglLX_PolygonOffset, 1);
    d.InitNames();
    s.StartFrameWithoutDeadline();
    start->Draw(displayFlags, nullptr);
    displayFlags &= ~kglPickPassFlags;
    d.EndScene();
    const int hits = d.ExitSelectionMode();
    // An overflowing buffer holds records up to its end, which the count cannot tell.
    return hits < 0 ? 0 : hits;
}
