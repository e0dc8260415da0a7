// The demo rotation: a thread turns the fourth view's camera about the world's vertical through
// its target and has the user-interface thread repaint the view, frame after frame, until the
// command stops it; with performance logging it runs the 300-frame benchmark and stops itself.
// The frame window stays disabled meanwhile, which keeps the user's input away from the camera.
#include "UI/App/App.h"
#include "UI/App/shell/kglDemoRotation.h"
#include "UI/App/shell/kglSettingsValues.h"
#include "UI/Views/WndView3D.h"
#include "core/kglDebug.h"
#include "core/kglFolders.h"
#include "scene/kglCameraData.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"

namespace {

constexpr uint32_t kDemoView = 3;
constexpr int32_t kDefaultDegreesPerSecond = 40;

// One frame: the camera turned, its derived values recomputed, the view painted by its own
// thread before the next turn.
void DrawFrame(App& app, WndView3D& view, kglCameraData& camera, double degrees)
{
    kglDemoTurnCamera(camera.eye, camera.up, camera.target, degrees);
    view.camera->SendKernel(LK_MSG_INVALIDATE);
    app.demoPainting = 1;
    InvalidateRect(view.window, nullptr, FALSE);
    UpdateWindow(view.window);
    app.demoPainting = 0;
}

DWORD WINAPI TurnView(void* data)
{
    App& app = *static_cast<App*>(data);
    kglDemoRotation run(
        kglReadSettingInt(u"Demo", u"DegsPerSec", kDefaultDegreesPerSecond, kglGetFolder(KGL_FOLDER_SETTINGS)),
        app.perfLogging != 0, kglTimerNow());
    WndView3D* view = app.views3D.GetCount() > kDemoView ? app.views3D[kDemoView] : nullptr;
    kglCameraData* camera = view ? view->CameraData() : nullptr;
    app.demoView = view ? view->window : nullptr;
    while (camera && app.demoRunning && run.MoreFrames()) {
        DrawFrame(app, *view, *camera, run.FrameAngle(kglTimerNow()));
        run.FrameDrawn();
        ++app.demoFrames;
    }
    if (run.Benchmark() && !run.MoreFrames())
        run.LogResult(kglTimerNow());
    // A finished benchmark, or a view without a camera, ends the rotation here.
    if (run.Benchmark() || !camera) {
        app.demoRunning = 0;
        EnableWindow(app.frame.window, TRUE);
    }
    return 0;
}

}  // namespace

void App::ToggleDemo()
{
    if (demoRunning) {
        demoRunning = 0;
        EnableWindow(frame.window, TRUE);
        EndDemoThread();
        return;
    }
    EndDemoThread();
    EnableWindow(frame.window, FALSE);
    demoFrames = 0;
    demoRunning = 1;
    demoThread = CreateThread(nullptr, 0, TurnView, this, 0, nullptr);
    if (!demoThread) {
        demoRunning = 0;
        EnableWindow(frame.window, TRUE);
        return;
    }
    SetThreadPriority(demoThread, THREAD_PRIORITY_TIME_CRITICAL);
}

void App::EndDemoThread()
{
    if (!demoThread)
        return;
    // The thread's last frame may be waiting for its paint, which this thread does.
    while (MsgWaitForMultipleObjects(1, &demoThread, FALSE, INFINITE, QS_SENDMESSAGE) == WAIT_OBJECT_0 + 1) {
        MSG message;
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
    CloseHandle(demoThread);
    demoThread = nullptr;
}
