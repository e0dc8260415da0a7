// The choice among a pick's candidates: the hit chooser over the main window, each candidate
// named as the hover tip names it; and the object under the active view's spot that a tool
// snaps a dragged point onto.
#include "UI/App/App.h"
#include "UI/App/WndFindHit.h"
#include "UI/App/selection/AppHitNames.h"
#include "UI/Views/WndView3D.h"
#include "scene/draw/kglHitRecord.h"
#include "scene/kglLeaf.h"
#include "scene/kglNode.h"

kglHitRecord* App::ChooseHit(kglHitRecord* hits, int count)
{
    if (!hits || count <= 0)
        return nullptr;
    WndFindHit chooser;
    for (int i = 0; i < count; i++) {
        const kglHitRecord& hit = hits[i];
        kglNode* node = hit.HitType() == HIT_OBJECT ? hit.GetNode() : nullptr;
        const kglString name = node ? node->name : AppHandleName(hit);
        chooser.candidates.push_back({hit.Words(), name.GetBuffer() ? std::u16string(name.GetBuffer()) : std::u16string()});
    }
    if (activeView && activeView->window) {
        GetClientRect(activeView->window, &chooser.allowed);
        MapWindowPoints(activeView->window, nullptr, reinterpret_cast<POINT*>(&chooser.allowed), 2);
        chooser.activeView = activeView->window;
    }
    chooser.font = uiFont;
    chooser.highlight = [this, hits, count](const uint32_t* hit) {
        const kglHitRecord* record = nullptr;
        for (int i = 0; hit && i < count && !record; i++)
            record = hits[i].Words() == hit ? &hits[i] : nullptr;
        ShowHighlightedHit(record);
    };
    const uint32_t* chosen = chooser.Choose(frame.window, frame.window);
    for (int i = 0; i < count; i++) {
        if (hits[i].Words() == chosen)
            return &hits[i];
    }
    return nullptr;
}

void App::ShowHighlightedHit(const kglHitRecord* hit)
{
    highlightedHit = hit;
    if (!hit)
        return;
    // Each view shows its saved frame again with the one hit over it, and its own bar on top.
    for (WndView3D* view : views3D) {
        if (!display.SetCurrentView(view))
            continue;
        display.BeginScene();
        display.RestoreBuffer(0);
        DrawOverlays(view);
        view->DrawToolbar();
        display.EndScene();
        display.SwapBuffers();
    }
}

kglLeaf* App::PickObjectAt(int32_t x, int32_t y, kglNode* previous)
{
    if (!activeView)
        return nullptr;
    activeView->hoverNode = previous;
    activeView->hoverNode = activeView->FindHoverNode({x, y}, 1);
    return dynamic_cast<kglLeaf*>(activeView->hoverNode);
}
