// The frame a modelling tool draws its overlay in: the leaf it works on, with lighting off.
// What the tool draws under the names (1, tool, leaf) is a handle, so that a hit on it names
// the tool and the leaf before the handle's own name; the point size goes back to 1 after, as
// the rest of the scene expects. Only a tool the page is running shows its overlay.
#pragma once

#include "KGL_Lorix/kglLorix.h"
#include "core/kglMatrix44.h"
#include "scene/draw/kglDrawHooks.h"
#include "scene/history/kglModelingServer.h"
#include "scene/kglLeaf.h"
#include "scene/kglWorld.h"

// Draws `feedback`, then `handles` under the hit names, each called with no arguments.
template <class Feedback, class Handles>
void kglDrawToolOverlay(kglLorix& d, const void* tool, kglLeaf& leaf, Feedback&& feedback,
                        Handles&& handles)
{
    kglMatrix44 global;
    leaf.GetGlobalMatrix(&global, 1);
    d.PushMatrix();
    d.MultMatrix(global);
    d.PushAndEnableService(kglLX_Lighting, 0);
    feedback();
    d.PushName(1);
    d.PushNamePtr(tool);
    d.PushNamePtr(&leaf);
    handles();
    d.PopName();
    d.PopName();
    d.PopName();
    d.SetPointSize(1.0f);
    d.PopService(kglLX_Lighting);
    d.PopMatrix();
}

// The overlay of a tool the page is running, on its result leaf: nothing without a display, a
// world or the leaf. `feedback` and `handles` are called with the display and the world.
template <class Feedback, class Handles>
void kglDrawRunningToolOverlay(kglModelingServer* server, kglModelingTool* tool, kglLeaf* leaf,
                               Feedback&& feedback, Handles&& handles)
{
    kglLorix* display = kglGetLorix();
    kglWorld* world = server ? server->GetWorld() : nullptr;
    if (!display || !world || !leaf || !server->IsToolInteractive(tool))
        return;
    kglDrawToolOverlay(
        *display, tool, *leaf, [&] { feedback(*display, *world); }, [&] { handles(*display, *world); });
}
