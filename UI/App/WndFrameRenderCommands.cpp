// The main frame's render commands: the active view rendered by the current renderer into the
// images folder, under a name that keeps earlier images, in the mode each command asks for.
#include "UI/App/WndFrame.h"

#include <algorithm>

#include "UI/App/App.h"
#include "UI/App/cmdline/AppRenderJob.h"
#include "UI/App/shell/kglRenderOutput.h"
#include "UI/Views/WndView3D.h"
#include "core/kglFileHelpers.h"
#include "core/kglFolders.h"
#include "scene/kglLeaf_RendererData.h"
#include "scene/kglRendRecords.h"
#include "scene/kglRenderer.h"

// Named rather than anonymous: the frame's command files share one unity unit.
namespace frame_render {

constexpr uint32_t kTextTooLarge = 1408, kTextUntitled = 1314;
constexpr uint32_t kRendererMaxWidth = 1, kRendererMaxHeight = 2, kRendererRender = 10,
                   kRendererErrorText = 39;
constexpr int kErrorTextSize = 1204;
enum : UINT {
    RENDER_ANIMATION = 276, RENDER = 40116, RENDER_MODE_6 = 40267, RENDER_7 = 40288, RENDER_MODE_6_7 = 40289,
    RENDER_MODE_7 = 40290, RENDER_MODE_7_7 = 40291,
};
constexpr int32_t kModeSix = -6, kModeSeven = -7, kOutputFollows = -2, kClientJobFlags = 11;

bool IsRenderCommand(UINT id)
{
    return id == RENDER_ANIMATION || id == RENDER || id == RENDER_MODE_6 || (id >= RENDER_7 && id <= RENDER_MODE_7_7);
}

int32_t JobFlags(UINT id) { return id == RENDER_7 || id == RENDER_MODE_6_7 || id == RENDER_MODE_7_7 ? 7 : 3; }

int32_t JobMode(UINT id, int32_t preset)
{
    if (id == RENDER_MODE_6 || id == RENDER_MODE_6_7)
        return kModeSix;
    if (id == RENDER_MODE_7 || id == RENDER_MODE_7_7)
        return kModeSeven;
    return preset;
}

// Until the images folder's own dialog exists the user is shown the folder and may try again.
int AskImageFolder(App& app, const std::u16string& folder)
{
    const kglString shown = AppShellPath(kglString(folder.c_str()));
    const int answer = app.MessageBox(shown.GetBuffer(), app.LoadStringCopy(kFrameTextCaption), MB_RETRYCANCEL | MB_ICONEXCLAMATION);
    return answer == IDRETRY ? kglImageFolderRetry : answer;
}

kglShaderList* RecordData(kglSafeMesh<kglLeaf_RendererData>& list, uint32_t index)
{
    return index < list.GetCount() ? &list.ItemPtr(index)->shaders : nullptr;
}

void FillJob(App& app, UINT id, int key, kglRend_JobInfo& job)
{
    job.flags = JobFlags(id);
    job.scene = app.document.GetRootGroup();
    job.camera = app.activeView ? app.activeView->appView.viewObject : nullptr;
    job.width = app.render.width;
    job.height = app.render.height;
    job.pixelAspect = app.render.scale;
    job.dpi = app.render.dpi;
    job.mode = JobMode(id, app.render.preset);
    job.world = &app.document;
    kglWorld& world = app.document;
    job.rendererData[0] = RecordData(world.rndi, world.FindRndi(key));
    job.rendererData[1] = RecordData(world.rndp, world.FindRndp(key));
    job.rendererData[2] = RecordData(world.rndo, world.FindRndo(key));
    job.rendererData[3] = RecordData(world.rndg, world.FindRndg(key));
}

bool FitsRenderer(kglRenderer& renderer, const kglRend_JobInfo& job)
{
    const intptr_t maxWidth = renderer.MessageProc(kRendererMaxWidth, 0, 0);
    const intptr_t maxHeight = renderer.MessageProc(kRendererMaxHeight, 0, 0);
    return job.width > 0 && job.height > 0 && job.width <= maxWidth && job.height <= maxHeight;
}

void ShowRendererError(App& app, kglRenderer& renderer)
{
    char16_t text[kErrorTextSize] = {};
    renderer.MessageProc(kRendererErrorText, reinterpret_cast<intptr_t>(text), kErrorTextSize);
    text[kErrorTextSize - 1] = 0;
    app.MessageBox(text, app.LoadStringCopy(kFrameTextCaption), MB_ICONSTOP);
}

void Render(App& app, UINT id)
{
    kglRenderer* renderer = kglFindRenderer(app.rendererId);
    if (!renderer)
        return;
    const std::u16string folder(kglGetFolder(KGL_FOLDER_IMAGES));
    if (!kglEnsureImageFolder(folder, [&](int) { return AskImageFolder(app, folder); }))
        return;
    app.TrimImageFolder(std::max(app.settings.maxRenderings - 1, 0));

    kglRend_JobInfo job;
    FillJob(app, id, app.rendererId, job);
    if (!FitsRenderer(*renderer, job)) {
        app.MessageBox(app.LoadStringCopy(kTextTooLarge), app.LoadStringCopy(kFrameTextCaption), MB_ICONINFORMATION);
        return;
    }
    // A folder that cannot be made takes no image.
    if (!kglCreateFolders(folder.c_str(), false))
        return;
    const std::u16string name = app.shortName.IsEmpty() ? app.LoadStringCopy(kTextUntitled) : app.shortName.GetBuffer();
    const std::u16string output = kglRenderOutputName(folder, name, kglFileExistsAnyExtension);
    job.outputFile = output.c_str();
    job.word2 = kOutputFollows;

    // An animation needs the render window to take its frames; none takes them yet.
    if (id == RENDER_ANIMATION)
        return;
    if (renderer->MessageProc(kRendererRender, reinterpret_cast<intptr_t>(&job), 0) != 1)
        ShowRendererError(app, *renderer);
}

}  // namespace frame_render

const char16_t* WndFrame::RenderClientJob(kglRenderer& renderer, const AppRenderJob& request)
{
    using namespace frame_render;
    App& app = *theApp;
    kglRend_JobInfo job;
    // A client's job reads the renderer data stored under key 0.
    FillJob(app, RENDER, 0, job);
    job.flags = kClientJobFlags;
    job.camera = app.cameras[uint32_t(request.camera)];
    if (!FitsRenderer(renderer, job))
        return app.LoadStringCopy(kTextTooLarge);
    // An animation's frames are taken by the render window, which this program does not make:
    // the client is told rather than answered a success.
    if (request.anim)
        return u"Internal error.";
    const kglString output = AppRenderJobOutput(request, [](const kglString& base) {
        return kglFileExistsAnyExtension(AppNativePath(base).GetBuffer());
    });
    job.outputFile = output.GetBuffer();
    job.word2 = kOutputFollows;
    renderer.MessageProc(kRendererRender, reinterpret_cast<intptr_t>(&job), 0);
    return nullptr;
}

int WndFrame::OnRenderCommand(WPARAM wParam, LPARAM)
{
    using namespace frame_render;
    const UINT id = LOWORD(wParam);
    if (!IsRenderCommand(id))
        return 0;
    Render(*theApp, id);
    return 1;
}
