// The application's document: the file operations with the windows around them, undo steps,
// recent files, the title and the New command's empty document with its standard cameras.
#include "UI/App/App.h"

#include "UI/App/document/AppFileFilters.h"
#include "UI/Views/WndView3D.h"
#include "core/kglDebug.h"
#include "core/kglFolders.h"
#include "core/kglSettings.h"
#include "core/kglVersion.h"
#include "scene/history/kglToolRegistry.h"
#include "scene/kglCameraData.h"
#include "scene/kglGroup.h"
#include "scene/kglLeaf.h"
#include "scene/kglLeafKernel.h"
#include "scene/kglMain.h"

namespace {

// Ids handed to LoadStringCopy for the message boxes' caption and texts and for the first layer's
// name.
constexpr uint32_t kTextCaption = 1322, kTextUndoFailed = 1337, kTextSaveChanges = 1352, kTextFirstLayer = 1427;
// Node kinds handed to NewLeaf: NewDocument makes the first six standard cameras parallel and the
// seventh perspective.
constexpr int kParallelCamera = 5, kPerspectiveCamera = 6;
// Command id that NewDocument sends to the frame as WM_COMMAND when the user answers Yes to saving
// the changes.
constexpr UINT kCommandSave = 40018;

// One camera of the New command: its node id, the string id of its name, and eye, target and up as
// homogeneous points with w 1.
struct StandardCamera {
    int32_t id;
    uint32_t name;
    kglVector4 eye, target, up;
};

// The first six eyes sit one unit from their target, along +x, -y, +z, -x, +y and -z in turn (the
// first's eye minus target is (1,0,0)). The seventh looks from (22,-36,42) at (0,0,5). Ids run
// from -1 to -7.
constexpr StandardCamera kStandardCameras[7] = {
    {-1, 1334, {1, 0, 8, 1}, {0, 0, 8, 1}, {0, 0, 1, 1}},   {-2, 1309, {0, -1, 8, 1}, {0, 0, 8, 1}, {0, 0, 1, 1}},
    {-3, 1308, {0, 0, 1, 1}, {0, 0, 0, 1}, {0, 1, 0, 1}},   {-4, 1310, {-1, 0, 8, 1}, {0, 0, 8, 1}, {0, 0, 1, 1}},
    {-5, 1333, {0, 1, 8, 1}, {0, 0, 8, 1}, {0, 0, 1, 1}},   {-6, 1332, {0, 0, -1, 1}, {0, 0, 0, 1}, {0, -1, 0, 1}},
    {-7, 1311, {22, -36, 42, 1}, {0, 0, 5, 1}, {0, 0, 1, 1}},
};
// Zoom set only on parallel cameras; the perspective camera keeps whatever zoom its new leaf has.
constexpr double kAxisViewSize = 20.0;

// Null when NewLeaf fails. The current and base eye, target and up both take the spec's values. If
// the kernel returns no data record, the camera still gets its id and name.
kglLeaf* NewCamera(const StandardCamera& spec, int kind)
{
    kglLeaf* camera = kglGetMain()->NewLeaf(kind);
    if (!camera)
        return nullptr;
    camera->nodeId = spec.id;
    camera->name = theApp->LoadStringCopy(spec.name);
    if (auto* data = reinterpret_cast<kglCameraData*>(camera->SendKernel(LK_MSG_GET_DATA))) {
        data->eye = data->baseEye = spec.eye;
        data->target = data->baseTarget = spec.target;
        data->up = data->baseUp = spec.up;
        if (kind == kParallelCamera)
            data->zoom = kAxisViewSize;
    }
    return camera;
}

}  // namespace

// The file set's lastError is copied whether or not the load succeeded. On success each 3D view
// gets WM_NCPAINT with wParam 1, and then every view is redrawn.
int App::LoadFile(const char16_t* path, int position, int mode)
{
    const int loaded = files.Load(AppNativePath(path).GetBuffer(), position, uint32_t(mode));
    lastError = files.lastError;
    if (!loaded)
        return 0;
    for (WndView3D* view : views3D)
        SendMessageW(view->window, WM_NCPAINT, 1, 0);
    RedrawViews(0, 0, 1);
    return 1;
}

intptr_t App::MergeFile(const char16_t* path, int position)
{
    // The material editor stays as it was while the merged nodes come and go.
    selectionState.merging = SEL_NO_MATERIAL;
    // The merging flag is cleared right after the call, whatever Merge returned.
    const intptr_t merged = files.Merge(AppNativePath(path).GetBuffer(), position);
    selectionState.merging = 0;
    lastError = files.lastError;
    return merged;
}

int App::SaveFile(const char16_t* path, int position)
{
    const int saved = files.Save(AppNativePath(path).GetBuffer(), position);
    lastError = files.lastError;
    return saved;
}

// Returns 0 when the output isn't writable or no export filter takes its extension; the export
// filter positions are rebuilt before the lookup.
int App::SaveOutput(const AppOutputSpec& output)
{
    if (!output.Writable())
        return 0;
    AppBuildFileFilterString(APP_FILTERS_EXPORT, false, files.filterPositions);
    const int position = AppFindFileFilterForSave(output.extension.GetBuffer(), output.filterId);
    if (position < 0) {
        kglDebugPrintf("no export filter writes %s\n", output.name.ToUtf8().c_str());
        return 0;
    }
    // Whatever SaveFile leaves in filterIndex is undone afterwards, so exporting does not change
    // the document's own filter.
    const int32_t documentFilter = files.filterIndex;
    const int saved = SaveFile(output.name.GetBuffer(), position);
    files.filterIndex = documentFilter;
    return saved;
}

// The document is marked modified before the snapshot, so a failed snapshot still leaves it
// modified; the failure shows an error box and gives 0.
int App::PushUndo()
{
    SetModified();
    if (undo.SaveSnapshot(&undoCallback))
        return 1;
    MessageBox(LoadStringCopy(kTextUndoFailed), LoadStringCopy(kTextCaption), MB_ICONERROR);
    return 0;
}

void App::AddRecentFile(const char16_t* path, int filterId)
{
    WCHAR folder[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, folder);
    // The process's current folder is passed along with the path.
    recentFiles.Add(path, filterId, reinterpret_cast<const char16_t*>(folder));
    HMENU menu = frame.window ? GetMenu(frame.window) : nullptr;
    HMENU files = menu ? GetSubMenu(menu, 0) : nullptr;
    if (!files)
        return;
    // Every recent-file item is deleted by command id before all of them are inserted again; an id
    // with no item simply fails to delete.
    for (uint32_t i = 0; i < recentFiles.GetCount(); ++i)
        DeleteMenu(files, kAppRecentFileCommand + i, MF_BYCOMMAND);
    for (uint32_t i = 0; i < recentFiles.GetCount(); ++i) {
        const std::u16string text = recentFiles.MenuText(i);
        // Each item goes two positions above the menu's end, so the last two items stay below the
        // list. Because the items are inserted in order, item 0 ends up at the top.
        InsertMenuW(files, UINT(GetMenuItemCount(files) - 2), MF_BYPOSITION | MF_STRING, kAppRecentFileCommand + i,
                    reinterpret_cast<const WCHAR*>(text.c_str()));
    }
}

void App::UpdateTitle()
{
    if (!frame.window)
        return;
    const char16_t* name = shortName.IsEmpty() ? LoadStringCopy(1314) : shortName.GetBuffer();
    const char16_t* unit = document.UnitName(document.unit);
    // The settings flag picks between two formats, and only the second also takes the program
    // version; a missing unit name becomes an empty string.
    std::u16string title = kglGetPrivateProfileInt(u"Misc", u"NoVersionInfoOnTitle", 0, kglGetFolder(KGL_FOLDER_SETTINGS))
                               ? kglFormatWide(LoadStringCopy(1480), name, unit ? unit : u"")
                               : kglFormatWide(LoadStringCopy(1313), name, unit ? unit : u"",
                                               kglFormatVersion(0, KGL_VERSION_WORD));
    // A macro being recorded or played replaces the whole title, but the undo note below is still
    // appended.
    if (macroRecording || macroPlaying)
        title = macroRecording ? u"Recording a macro..." : u"Playing a macro...";
    // A suspended undo is reported in preference to a zero budget; only one of the two notes is
    // ever added.
    if (undo.GetSuspendLevel() > 0)
        title += u" (" + std::u16string(LoadStringCopy(146)) + u")";
    else if (undo.GetBudget() == 0)
        title += u" (" + std::u16string(LoadStringCopy(130)) + u")";
    SetWindowTextW(frame.window, reinterpret_cast<const WCHAR*>(title.c_str()));
}

void App::DeleteCameras()
{
    // The views drop their pointers first, so none is left pointing at a deleted camera.
    for (kglAppView* view : views)
        view->viewObject = nullptr;
    for (kglLeaf* camera : cameras)
        camera->Delete();
    cameras.SetCount(0, 0);
}

// Returns 1 only when the user cancels the question, leaving the document untouched; otherwise it
// returns 0 with an empty document. The question is asked only when the program isn't unattended,
// the document is modified and the root group has children.
int App::NewDocument(int closing)
{
    saveAsFilterIndex = 1;
    if (!unattended && modified && document.GetRootGroup()->children.GetCount()) {
        const int answer = MessageBox(LoadStringCopy(kTextSaveChanges), LoadStringCopy(kTextCaption),
                                      MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL)
            return 1;
        // The Save command runs synchronously through the frame before anything is reset.
        if (answer == IDYES)
            SendMessageW(frame.window, WM_COMMAND, kCommandSave, 0);
    }
    EndActiveTool();
    ClearDisplayToggles();
    files.filterIndex = 0;
    // The selection lets go of its nodes while they still live: the reset deletes them.
    SetCurrentNode(nullptr, 0);
    undo.Clear();
    document.Reset();
    DeleteCameras();
    render = AppNewRenderOptions();
    kglToolRegistryResetCounters();
    files.texts.firstLayerName = LoadStringCopy(kTextFirstLayer);
    files.EnsureCurrentLayer();
    // A camera that NewLeaf fails to make is skipped, which shifts the later cameras' indices in
    // the list.
    for (int i = 0; i < 7; ++i)
        if (kglLeaf* camera = NewCamera(kStandardCameras[i], i < 6 ? kParallelCamera : kPerspectiveCamera)) {
            camera->SetWorld(&document);
            cameras.Append(camera);
        }
    // Views 0 to 3 show list entries 0, 1, 2 and 6, so view 3 gets the perspective camera when all
    // seven were made; an entry past the list's end gives null.
    const int shown[4] = {0, 1, 2, 6};
    for (uint32_t i = 0; i < views.GetCount() && i < 4; ++i)
        views[i]->viewObject = uint32_t(shown[i]) < cameras.GetCount() ? cameras[uint32_t(shown[i])] : nullptr;
    if (!keepPathOnNew) {
        currentPath.Empty();
        shortName.Empty();
    }
    // The empty document's first snapshot; PushUndo sets modified, so both flags are cleared right
    // after.
    PushUndo();
    modified = changed = 0;
    AppReadModelSettings(kglGetFolder(KGL_FOLDER_SETTINGS));
    for (WndView3D* view : views3D)
        SendMessageW(view->window, WM_NCPAINT, 1, 0);
    RedrawViews(0, 2, 1);
    UpdateTitle();
    return 0;
}

int App::DocumentState(int fact)
{
    switch (fact) {
    case APP_DOC_ROOT_CHILDREN:
        return int(document.GetRootGroup()->children.GetCount());
    case APP_DOC_MODIFIED:
        return modified;
    case APP_DOC_CAMERAS:
        return int(cameras.GetCount());
    }
    // Any other fact is read as APP_DOC_VIEW_CAMERA_ID plus a view index: that base plus 2 gives
    // the node id of view 2's camera. An index out of range, or a view without a camera, gives 0;
    // a fact below the base wraps to a huge index and also gives 0.
    const uint32_t view = uint32_t(fact - APP_DOC_VIEW_CAMERA_ID);
    return view < views.GetCount() && views[view]->viewObject ? views[view]->viewObject->nodeId : 0;
}
