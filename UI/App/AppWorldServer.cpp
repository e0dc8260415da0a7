// The world server and the undo callback of the application.
#include "UI/App/AppWorldServer.h"

#include "UI/App/App.h"
#include "UI/Views/WndView3D.h"
#include "core/kglStream.h"
#include "scene/kglLeaf.h"

namespace {

// Passed as SetCurrentNode's second argument: kSelectAdd for each collected node but the last,
// kSelectLast for the last.
constexpr int kSelectAdd = 0xa080, kSelectLast = 0x8000;

}  // namespace

int WorldServer::SelectListed()
{
    const uint32_t n = nodes.GetCount();
    if (!n)
        return 0;
    // The loop stops before the last node; with one node it does not run, and only the kSelectLast
    // call is made.
    for (uint32_t i = 0; i + 1 < n; ++i)
        theApp->SetCurrentNode(nodes[i], kSelectAdd);
    theApp->SetCurrentNode(nodes[n - 1], kSelectLast);
    return 1;
}

kglNode* WorldServer::GetCurrentViewObject()
{
    // Null when the application has no active view.
    return theApp->activeView ? theApp->activeView->appView.viewObject : nullptr;
}

kglRenderSettings* WorldServer::GetRenderSettings(kglRenderSettings* out)
{
    const AppRenderOptions& render = theApp->render;
    *out = {render.preset, render.width, render.height, render.scale};
    return out;
}

void WorldServer::GetBackgroundColours(uintptr_t deviceContext, kglVector4* top, kglVector4* bottom)
{
    HWND window = WindowFromDC(HDC(deviceContext));
    RECT client = {};
    GetClientRect(window, &client);
    // The client bottom is exclusive, so y2 is the last pixel row: a client 600 high gives y1 0
    // and y2 599.
    const int y1 = client.top, y2 = client.bottom - 1;
    double a[3] = {}, b[3] = {};
    // The gradient arrives as three doubles per end; both vectors get an alpha of 1.
    wlGetGradientColors(window, &y1, &y2, a, b);
    *top = kglVector4(a[0], a[1], a[2], 1.0);
    *bottom = kglVector4(b[0], b[1], b[2], 1.0);
}

int UndoCallback_World::BeforeRead(kglStream*)
{
    // The current node is cleared before the snapshot is read; AfterRead sets it again from the
    // stored id.
    theApp->SetCurrentNode(nullptr, 0);
    return 1;
}

int UndoCallback_World::AfterWrite(kglStream* stream)
{
    App& app = *theApp;
    // Any failed write returns 0 at once, leaving what was written so far in the stream.
    if (!kglStreamWriteInt32(stream, int32_t(app.views.GetCount())))
        return 0;
    for (uint32_t i = 0; i < app.views.GetCount(); ++i) {
        kglLeaf* camera = app.views[i]->viewObject;
        if (!kglStreamWriteInt32(stream, int32_t(i)) || !kglStreamWriteInt32(stream, camera ? camera->nodeId : 0))
            return 0;
    }
    // With no current layer the index written is 0.
    const int32_t layer = app.document.currentLayer ? app.document.layers.IndexOf(app.document.currentLayer, 0) : 0;
    return kglStreamWriteInt32(stream, app.currentNode ? app.currentNode->nodeId : 0) && kglStreamWriteInt32(stream, layer);
}

int UndoCallback_World::AfterRead(kglStream* stream)
{
    App& app = *theApp;
    int32_t count = 0;
    // A negative view count is taken as a failed read.
    if (!kglStreamReadInt32(stream, &count) || count < 0)
        return 0;
    for (int32_t i = 0; i < count; ++i) {
        int32_t view = 0, cameraId = 0;
        if (!kglStreamReadInt32(stream, &view) || !kglStreamReadInt32(stream, &cameraId))
            return 0;
        kglNode* camera = cameraId ? app.document.FindNodeById(cameraId) : nullptr;
        // An entry whose index is outside the present view list, whose id is 0 or unknown, or
        // whose node is a group is skipped, and that view keeps its camera.
        if (view >= 0 && uint32_t(view) < app.views.GetCount() && camera && !camera->IsGroup())
            app.views[uint32_t(view)]->viewObject = static_cast<kglLeaf*>(camera);
    }
    int32_t current = 0, layer = 0;
    if (!kglStreamReadInt32(stream, &current) || !kglStreamReadInt32(stream, &layer))
        return 0;
    // An id of 0, or one no longer found, leaves no current node.
    app.SetCurrentNode(current ? app.document.FindNodeById(current) : nullptr, 0);
    // A negative layer index leaves the current layer as it is.
    if (layer >= 0)
        app.document.SetCurrentLayerIndex(uint32_t(layer));
    return 1;
}
