// The main frame's view and snap commands: the active view or every parallel view zoomed to the
// scene or to the selection, and the world's grid planes and snap switches.
#include "UI/App/WndFrame.h"

#include <cmath>

#include "UI/App/App.h"
#include "UI/App/shell/kglToolbarLayout.h"
#include "UI/Views/WndView3D.h"
#include "core/kglBBox.h"
#include "scene/draw/kglSnap.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"

// Named rather than anonymous: the frame's command files share one unity unit.
namespace frame_views {

constexpr int32_t kParallelCameraKind = 5;
constexpr uint32_t kSceneBoxFlags = 3;
enum : UINT {
    VIEW_ZOOM_SELECTION = 40100, VIEW_ZOOM = 40101, VIEW_ZOOM_SELECTION_PARALLEL = 40140, VIEW_ZOOM_ALL = 40141,
    VIEW_ZOOM_ALL_PARALLEL = 40142, SNAP_GRID_PLANE_0 = 40131, SNAP_GRID_PLANE_3 = 40134, SNAP_BUTTONS_FIRST = 40112,
    SNAP_BUTTONS_LAST = 40115,
};

// The selected nodes' boxes together; with points, the boxes of the points that are edited.
kglBBox SelectionBox(App& app, bool points)
{
    kglBBox box, node;
    for (kglNode* selected : app.selection) {
        app.document.GetNodeBoundingBox(selected, points ? NODE_BOX_POINTS : NODE_BOX_KERNEL, &node);
        box.Union(node);
    }
    return box;
}

kglBBox SceneBox(App& app)
{
    kglBBox box;
    app.document.GetBoundingBox(&box, kSceneBoxFlags);
    return box;
}

// Every view whose camera is a parallel one, perspective views left alone.
void ZoomParallelViews(App& app, const kglBBox& box)
{
    for (WndView3D* view : app.views3D) {
        const kglLeaf* camera = view->appView.viewObject;
        if (camera && camera->kindId == kParallelCameraKind)
            app.ZoomViewTo(view, box);
    }
}

void ZoomView(App& app, UINT id)
{
    // Points are what the point modes edit; the parallel views take mode 1's alone.
    const bool points = app.pickMode == 1 || (id == VIEW_ZOOM_SELECTION && app.pickMode == 2);
    switch (id) {
    case VIEW_ZOOM_ALL: app.ZoomViewTo(app.activeView, SceneBox(app)); break;
    case VIEW_ZOOM_ALL_PARALLEL: ZoomParallelViews(app, SceneBox(app)); break;
    case VIEW_ZOOM_SELECTION: app.ZoomViewTo(app.activeView, SelectionBox(app, points)); break;
    case VIEW_ZOOM_SELECTION_PARALLEL: ZoomParallelViews(app, SelectionBox(app, points)); break;
    }
}

void ToggleGridPlane(App& app, int plane)
{
    kglSnap& snap = app.document.snap;
    if ((snap.flags & SNAP_GRID) && snap.currentLevel == plane) {
        snap.flags &= ~SNAP_GRID;
    } else {
        snap.flags |= SNAP_GRID;
        snap.currentLevel = plane;
    }
}

void ToggleSnap(App& app, const kglSnapFlagCommand& command)
{
    app.document.snap.flags ^= command.bit;
    if (!command.rebuild)
        return;
    app.document.UpdateSnapCandidates();
    app.RedrawViews(0, 0, 0);
}

// 1 when the id is a snap command, which then ran.
int RunSnap(App& app, UINT id)
{
    if (id >= SNAP_GRID_PLANE_0 && id <= SNAP_GRID_PLANE_3) {
        ToggleGridPlane(app, int(id - SNAP_GRID_PLANE_0));
        return 1;
    }
    for (const kglSnapFlagCommand& command : kglSnapFlagCommands) {
        if (command.command == id) {
            ToggleSnap(app, command);
            return 1;
        }
    }
    return id >= SNAP_BUTTONS_FIRST && id <= SNAP_BUTTONS_LAST;
}

}  // namespace frame_views

int WndFrame::OnViewCommand(UINT id)
{
    using namespace frame_views;
    App& app = *theApp;
    switch (id) {
    case VIEW_ZOOM:
        return OnViewCommand(app.selection.GetCount() ? VIEW_ZOOM_SELECTION : VIEW_ZOOM_ALL);
    case VIEW_ZOOM_ALL:
    case VIEW_ZOOM_ALL_PARALLEL:
    case VIEW_ZOOM_SELECTION:
    case VIEW_ZOOM_SELECTION_PARALLEL:
        ZoomView(app, id);
        return 1;
    }
    if (!RunSnap(app, id))
        return 0;
    app.SyncToolbarButtons();
    return 1;
}

void App::ZoomViewTo(WndView3D* view, const kglBBox& box)
{
    kglLeaf* camera = view ? view->appView.viewObject : nullptr;
    if (!camera || box.IsEmpty())
        return;
    camera->SendKernel(LK_MSG_FIT_BOX, &box);
    InvalidateViewsOf(camera, nullptr);
}

LRESULT App::ViewPixel(uint32_t view, LPARAM point)
{
    if (view >= views3D.GetCount() || !views3D[view]->camera)
        return -1;
    WndView3D& v = *views3D[view];
    const kglVector4 world{double(int8_t(point)), double(int8_t(point >> 8)), double(int8_t(point >> 16)), 1};
    const kglLX_ViewXform xform = v.CameraXform();
    kglVector4 pixel;
    if (!display.Project(&xform, &world, &pixel, 1))
        return -1;
    RECT client;
    GetClientRect(v.window, &client);
    return MAKELRESULT(std::lround(pixel.x), client.bottom - std::lround(pixel.y));
}

LRESULT App::ViewColour(uint32_t view, LPARAM pixel)
{
    if (view >= views3D.GetCount())
        return -1;
    const HWND window = views3D[view]->window;
    const POINT at = {short(LOWORD(pixel)), short(HIWORD(pixel))};
    RECT client;
    if (!GetClientRect(window, &client) || !PtInRect(&client, at))
        return -1;
    // Read from the window as it shows the last presented frame and its overlays.
    HDC dc = GetDC(window);
    const COLORREF colour = GetPixel(dc, at.x, at.y);
    ReleaseDC(window, dc);
    return colour == CLR_INVALID ? -1 : LRESULT(colour);
}
