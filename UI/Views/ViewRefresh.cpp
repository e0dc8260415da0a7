// The 3D views kept up to date with their cameras: the views of a changed camera redrawn, linked
// parallel views following one another, perspective cameras after the render size changed.
#include "UI/Views/ViewHost.h"

#include "UI/Views/WndView3D.h"
#include "UI/Views/calc/ParallelViewSync.h"
#include "leaves/kglCameraKernel.h"
#include "scene/kglApplication.h"
#include "scene/kglCameraData.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"

namespace {

// The kinds a camera leaf's kernel reports for LK_MSG_GET_KIND; parallel cameras are synced with
// one another, perspective ones are re-zoomed after the render size changes.
constexpr intptr_t kParallelCamera = 5, kPerspectiveCamera = 6;

// The application's views; their windows lead to the views themselves.
template <class Each>
void ForEachView(Each each)
{
    const kglFastMesh<kglAppView*>& views = kglGetApplication()->views;
    for (uint32_t i = 0; i < views.GetCount(); ++i) {
        // A window that is not a WndView3D makes the cast yield null and is skipped, so each
        // callback sees only 3D views.
        if (auto* view = dynamic_cast<WndView3D*>(wlWindowFromHandle(HWND(views[i]->window))))
            each(*view);
    }
}

kglCameraData* DataOf(kglLeaf* camera)
{
    return reinterpret_cast<kglCameraData*>(camera->SendKernel(LK_MSG_GET_DATA));
}

}  // namespace

void ViewHost::InvalidateViewsOf(kglLeaf* camera, HWND except)
{
    // While the parallel views are linked, a parallel camera's change is handed to
    // SyncParallelViews, which reaches every parallel view, not only those showing this camera; a
    // null camera skips this.
    if (camera && ParallelViewsLinked() && camera->SendKernel(LK_MSG_GET_KIND) == kParallelCamera) {
        SyncParallelViews(camera, except);
        return;
    }
    ForEachView([&](WndView3D& view) {
        // Only the views showing this camera are redrawn, leaving out the window named by except.
        if (view.camera != camera || view.window == except)
            return;
        view.redrawLevel = 0;
        InvalidateRect(view.window, nullptr, FALSE);
    });
}

void ViewHost::SyncParallelViews(kglLeaf* changed, HWND except)
{
    const kglCameraData* data = DataOf(changed);
    // A camera without data counts as all axes, which makes the sync return before any view is
    // touched.
    const uint32_t axes = data ? ViewPlaneAxes(*data) : VIEW_AXES_ALL;
    if (axes == VIEW_AXES_ALL)
        return;
    ForEachView([&](WndView3D& view) {
        if (view.window == except || view.CameraKind() != kParallelCamera)
            return;
        // The changed camera keeps its own values and is only repainted; every other parallel
        // camera first takes its zoom and target along the axes and has its kernel invalidated.
        if (view.camera != changed) {
            FollowParallelCamera(*data, axes, *view.CameraData());
            view.camera->SendKernel(LK_MSG_INVALIDATE);
        }
        InvalidateRect(view.window, nullptr, FALSE);
    });
}

void ViewHost::UpdateCameraViews()
{
    ForEachView([](WndView3D& view) {
        if (view.CameraKind() != kPerspectiveCamera)
            return;
        kglCameraData& data = *view.CameraData();
        // The zoom is derived from the lens afresh, and the view is repainted with its background
        // erased.
        data.zoom = kglCameraZoomFromLens(data.lens);
        view.camera->SendKernel(LK_MSG_INVALIDATE);
        InvalidateRect(view.window, nullptr, TRUE);
    });
}
