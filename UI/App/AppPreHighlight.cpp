// The pick behind every hover, click and band of a view: the world picked in a pixel box, its
// hits filtered for the input that waits and kept, best first, for the views; and the kept hits
// drawn highlighted over a view.
#include <algorithm>
#include <vector>

#include "UI/App/App.h"
#include "UI/Views/WndParam.h"
#include "UI/Views/WndView3D.h"
#include "scene/draw/kglDisplayState.h"
#include "scene/history/kglMTMessage.h"
#include "scene/history/kglMTParameter.h"
#include "scene/history/kglModelingTool.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafFilter.h"
#include "scene/kglNode.h"

namespace {

// The flags of a pick: 1 the active tool's handles take part, 4 the entities of node hits stay,
// 8 the tool's marked handles stand alone.
enum : int { kPickTool = 1, kPickItems = 4, kPickMarked = 8 };
constexpr uint32_t kPickBufferWords = 4194304;

// The node passes the control's filters (none: every node) and the tool does not refuse it.
bool ControlAccepts(const WndParam& control, kglNode* node)
{
    const kglMTParameter& param = *control.param;
    bool passes = !param.filters || param.filterCount <= 0;
    for (int32_t i = 0; !passes && i < param.filterCount; i++)
        passes = param.filters[i].Accept(node) != 0;
    return passes && !(control.tool && control.tool->Send(MT_MSG_REJECT_PICK, control.paramIndex, node));
}

// Swaps the pick-filter list for the keys' single kinds during the pick, whatever its result.
class HeldKeyFilter {
public:
    HeldKeyFilter(kglFastMesh<int32_t>& list, const int32_t (&keysHeld)[2]) : list(list), saved(list)
    {
        if (keysHeld[0] || keysHeld[1]) {
            list.Clear();
            list.Append(keysHeld[0] ? 0 : 1);
        }
    }
    ~HeldKeyFilter() { list = saved; }
    HeldKeyFilter(const HeldKeyFilter&) = delete;
    HeldKeyFilter& operator=(const HeldKeyFilter&) = delete;

private:
    kglFastMesh<int32_t>& list;
    kglFastMesh<int32_t> saved;
};

}  // namespace

AppHitFilter App::PickFilterFor(int flags)
{
    AppHitFilter filter;
    kglModelingTool* tool = server.activeTool;
    if (tool)
        filter.vetoes = [tool](const kglHitRecord& hit) { return tool->Send(MT_MSG_IGNORE_HIT, &hit) != 0; };
    if (WndParam* control = WaitingObjectParam; control && control->param) {
        filter.input = AppHitFilter::kObjects;
        filter.takesHandles = false;
        filter.acceptsNode = [control](kglNode* node) { return ControlAccepts(*control, node); };
    } else if (WndParam* entity = WaitingEntityParam; entity && entity->param) {
        filter.input = AppHitFilter::kEntities;
        filter.takesHandles = false;
        filter.keepItems = true;
        filter.acceptsNode = [entity](kglNode* node) { return ControlAccepts(*entity, node); };
    } else {
        const bool selects = !(flags & kPickTool) || pick.objectSelection || pick.groupSelection;
        filter.acceptsNode = [selects](kglNode*) { return selects; };
        filter.keepItems = (flags & kPickItems) != 0;
    }
    return filter;
}

void App::PreHighlight(WndView3D* view, const RECT& box, int flags, int shaded)
{
    static std::vector<uint32_t> pickBuffer;
    hitBuffer.Clear();
    lastHits = nullptr;
    lastHitCount = 0;
    if (box.left == box.right || box.top == box.bottom || !view || !view->camera)
        return;
    display.SetCurrentView(view);
    const int x0 = std::min(box.left, box.right), x1 = std::max(box.left, box.right);
    const int y0 = std::min(box.top, box.bottom), y1 = std::max(box.top, box.bottom);
    if (WaitingPointParam)
        flags &= ~kPickItems;
    pickCentre[0] = (x0 + x1) / 2;
    pickCentre[1] = (y0 + y1) / 2;
    if (pickBuffer.empty())
        pickBuffer.resize(kPickBufferWords);
    RECT client;
    GetClientRect(view->window, &client);
    int n;
    {
        HeldKeyFilter keys(pickFilter, keysHeld);
        // The pick finds what the views show: with the surfaces-only switch, unselected curves
        // and the like are left out.
        uint32_t& drawFlags = *document.GetDisplayFlags();
        const uint32_t keptFlags = drawFlags;
        if (surfacesOnly)
            drawFlags |= DRAW_SURFACES_ONLY;
        paintingView = view;
        kglModelingTool* tool = (flags & kPickTool) ? server.activeTool : nullptr;
        n = document.Pick(view->camera, nullptr, pickCentre[0], client.bottom - pickCentre[1], x1 - x0, y1 - y0,
                          pickBuffer.data(), uint32_t(pickBuffer.size()), 0, tool, &pickXform);
        paintingView = nullptr;
        drawFlags = keptFlags;
    }
    if (n <= 0)
        return;
    hitBuffer.Keep(pickBuffer.data(), uint32_t(pickBuffer.size()), n, display, PickFilterFor(flags));
    if ((flags & kPickTool) && (flags & kPickMarked))
        hitBuffer.KeepMarkedHandles();
    hitBuffer.Order(shaded != 0);
    lastHits = hitBuffer.Records();
    lastHitCount = hitBuffer.Count();
}

void App::DrawOverlays(WndView3D* view)
{
    paintingView = view;
    if (highlightedHit)
        document.DrawHitHighlight(view->viewXform, *highlightedHit);
    for (int i = 0; !highlightedHit && lastHits && i < lastHitCount; i++)
        document.DrawHitHighlight(view->viewXform, lastHits[i]);
    paintingView = nullptr;
}
