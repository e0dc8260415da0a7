// The main frame's document commands: New, Open, Merge, Save, Save As, Export, Reload, the
// clipboard exchange file, help and the About box, with the id ranges of new objects, recent
// files and the pick filter.
#include "UI/App/WndFrame.h"

#include <commdlg.h>
#include <shellapi.h>

#include <cstring>
#include <vector>

#include "UI/App/App.h"
#include "UI/App/AppFileDialogs.h"
#include "UI/App/document/AppFileFilters.h"
#include "UI/Views/WndView3D.h"
#include "core/kglDebug.h"
#include "core/kglFileHelpers.h"
#include "core/kglFolders.h"
#include "scene/kglGroup.h"
#include "scene/kglLeaf.h"
#include "scene/kglMain.h"

namespace {

// Text ids for DocText; each is shown in a message box, a dialog title or the filter list.
constexpr uint32_t kTextSafeSave = 1451, kTextReload = 1376, kTextSaveAs = 1645, kTextExport = 1646, kTextAllFiles = 1650,
                   kTextAllSupported = 1651, kTextNoHelp = 1615, kTextRecentMissing = 1671;
// ForOpen and ForSave copy these into the dialog record's Flags unchanged.
constexpr UINT kOpenFlags = 0x881824, kSaveFlags = 0x880026;
constexpr int kFileBuffer = 512, kTitleBuffer = 80;
// Commands from 10000 up to 10999 create a leaf whose kind is the id minus 10000. For example, id
// 10005 asks NewLeaf for kind 5.
constexpr uint32_t kNewLeafFirst = 10000;
// Appended to the help file's path for CMD_WHATS_NEW, so HTML Help opens that topic inside the
// compiled file instead of its start page.
constexpr const char16_t* kWhatsNewTopic = u"::/whats_new_in_ordalis.htm";
// ClipboardFile joins this onto the temporary folder. Copy writes that one file and Paste reads
// it.
constexpr const char16_t* kClipboardFile = u"clip.ord";
constexpr const WCHAR* kSupportAddress = L"https://www.ordalis.example/support";

// Other commands send CMD_NEW with lParam 1 and give up when the reply is nonzero. This lets a
// refused New stop an Open or a recent-file load before the document is touched.
enum : UINT {
    CMD_NEW = 40020, CMD_OPEN = 40001, CMD_OPEN_PLAIN = 40254, CMD_MERGE = 40165, CMD_SAVE = 40018,
    CMD_SAVE_AS = 40019, CMD_EXPORT = 40178, CMD_RELOAD = 40091, CMD_COPY = 40026, CMD_CUT = 40025,
    CMD_PASTE = 40079, CMD_DELETE = 40007, CMD_ABOUT = 40048, CMD_CONTEXT_HELP = 40111, CMD_HELP = 40047,
    CMD_WHATS_NEW = 40303, CMD_SUPPORT = 40293, CMD_NOTHING = 40110,
    // The demo rotation and the update check start here too.
    CMD_DEMO = 40182, CMD_CHECK_UPDATES = 40302,
};

// Returns the app's copy of the string resource, so callers can pass it straight to message boxes
// and dialog titles.
const char16_t* DocText(uint32_t id) { return theApp->LoadStringCopy(id); }

// Shows the app's last error if one is set, else the fallback text. A lastError equal to the
// pointer value -1 suppresses the message entirely.
void Warn(const char16_t* fallback)
{
    App& app = *theApp;
    if (app.lastError == reinterpret_cast<const char16_t*>(-1))
        return;
    app.MessageBox(app.lastError ? app.lastError : fallback, DocText(kFrameTextCaption), MB_ICONEXCLAMATION);
}

// One use of the frame's file dialog record.
struct FileDialog {
    // The filter string is only borrowed through lpstrFilter. Each caller therefore declares its
    // filters before the FileDialog, so the text outlives GetOpenFileNameW or GetSaveFileNameW.
    FileDialog(HWND owner, const std::u16string& filters, int filterIndex)
    {
        dialog.lStructSize = sizeof(dialog);
        dialog.hwndOwner = owner;
        dialog.lpstrFilter = reinterpret_cast<const WCHAR*>(filters.c_str());
        dialog.nFilterIndex = DWORD(filterIndex);
        dialog.lpstrFile = file;
        dialog.nMaxFile = kFileBuffer;
        dialog.lpstrFileTitle = title;
        dialog.nMaxFileTitle = kTitleBuffer;
    }
    const char16_t* Path() const { return reinterpret_cast<const char16_t*>(file); }
    const char16_t* Title() const { return reinterpret_cast<const char16_t*>(title); }
    // lstrcpynW stops at kFileBuffer, so a longer name is cut to 511 characters plus the
    // terminator.
    void SetFile(const char16_t* text)
    {
        lstrcpynW(file, reinterpret_cast<const WCHAR*>(text), kFileBuffer);
    }
    // Open dialogs open centred on the frame.
    void ForOpen()
    {
        dialog.Flags = kOpenFlags;
        dialog.lpfnHook = AppCentringHook;
    }
    // Save dialogs also keep the name's extension following the chosen type of the filters at
    // the dialog's positions.
    void ForSave(const kglFastMesh<int32_t>& positions)
    {
        // The copy lives in the struct, so the address placed in lCustData stays valid for the
        // whole dialog call that hands it to AppSaveAsHook.
        types.assign(positions.begin(), positions.end());
        dialog.Flags = kSaveFlags;
        dialog.lpfnHook = AppSaveAsHook;
        dialog.lCustData = LPARAM(&types);
    }
    // The dialog's filter entries 1 and 2 (all supported, native) choose by extension.
    int LoadPosition() const { return dialog.nFilterIndex <= 2 ? 0 : int(dialog.nFilterIndex) - 2; }

    // Zero-initialised, so every field the constructor and ForOpen or ForSave leave unset is empty
    // or null.
    OPENFILENAMEW dialog = {};
    WCHAR file[kFileBuffer] = {};
    WCHAR title[kTitleBuffer] = {};
    std::vector<int> types;
};

// Building the list also fills app.files.filterPositions. Each command empties that list again
// with SetCount(0, 0) once it is done.
std::u16string ImportFilters(App& app)
{
    return AppBuildFileFilterString(APP_FILTERS_IMPORT, true, app.files.filterPositions,
                                    AppFilterListTexts{DocText(kTextAllFiles), DocText(kTextAllSupported)});
}

std::u16string ExportFilters(App& app)
{
    return AppBuildFileFilterString(APP_FILTERS_EXPORT, false, app.files.filterPositions);
}

void SetDocumentPath(App& app, const char16_t* path, const char16_t* title)
{
    app.currentPath = path;
    app.shortName = title;
}

// Clears modified and the path before CMD_NEW, so the replacement empty document is not offered
// for saving under the file that failed.
void AfterFailedLoad(App& app, HWND frame)
{
    app.modified = 0;
    SetDocumentPath(app, u"", u"");
    SendMessageW(frame, WM_COMMAND, CMD_NEW, 1);
    Warn(DocText(kFrameTextCannotRead));
    SendMessageW(frame, WM_COMMAND, CMD_NEW, 1);
}

// The pushed undo state becomes the loaded document's baseline. The recent list keeps the filter
// id so OpenRecent can choose the same filter later.
void AfterLoad(App& app, const char16_t* path, int filterId)
{
    app.PushUndo();
    app.modified = app.changed = 0;
    app.AddRecentFile(path, filterId);
}

// Seconds since a start on the millisecond clock.
double SecondsSince(double start)
{
    return (kglTimerNow() - start) / 1000.0;
}

// CMD_NEW runs first, so the current document is dealt with before the dialog opens; a nonzero
// reply aborts. Cancelling the dialog leaves a fresh empty document.
void Open(HWND frame, bool plain)
{
    App& app = *theApp;
    if (SendMessageW(frame, WM_COMMAND, CMD_NEW, 1))
        return;
    // The plain open is timed by no one.
    const bool timed = app.perfLogging && !plain;
    const double start = kglTimerNow();
    if (timed)
        kglPerfLogPrintf(u"CMD_Open start\n");
    app.document.Reset();
    const std::u16string filters = ImportFilters(app);
    FileDialog dialog(frame, filters, 1);
    dialog.ForOpen();
    if (!GetOpenFileNameW(&dialog.dialog)) {
        app.modified = 0;
        SendMessageW(frame, WM_COMMAND, CMD_NEW, 1);
    } else {
        SetDocumentPath(app, dialog.Path(), dialog.Title());
        app.undo.Clear();
        // The plain open passes the raw entry index. The normal open passes LoadPosition, where 0
        // lets the loader choose by extension.
        const int position = plain ? int(dialog.dialog.nFilterIndex) : dialog.LoadPosition();
        if (timed)
            kglPerfLogPrintf(u"Before LoadFile: %f\n", SecondsSince(start));
        if (app.LoadFile(dialog.Path(), position, plain ? 2 : 0)) {
            if (plain)
                app.undo.Clear();
            // The plain open records -1 as the recent file's filter id rather than the loaded
            // filter.
            AfterLoad(app, dialog.Path(), plain ? -1 : AppFilterId(app.files.filterIndex));
        } else
            AfterFailedLoad(app, frame);
    }
    // Emptied on both the cancelled and the loaded path, as every command that builds filters
    // does.
    app.files.filterPositions.SetCount(0, 0);
    app.UpdateTitle();
    app.RedrawViews(0, 0, 1);
    if (timed)
        kglPerfLogPrintf(u"CMD_OPEN total time: %f\n", SecondsSince(start));
}

// Merges a file into the open document. The dialog starts on the filter of the last successful
// merge.
void Merge(HWND frame)
{
    App& app = *theApp;
    app.ClearDisplayToggles();
    const std::u16string filters = ImportFilters(app);
    FileDialog dialog(frame, filters, app.mergeFilterIndex);
    dialog.ForOpen();
    if (GetOpenFileNameW(&dialog.dialog)) {
        // The document's own filter index is saved here and restored below. A merge therefore
        // never changes the format a later Save uses.
        const int32_t documentFilter = app.files.filterIndex;
        app.document.loadFlags = 0;
        if (app.MergeFile(dialog.Path(), dialog.LoadPosition())) {
            app.PushUndo();
            // Remembered only after a successful merge, so a failed file does not change the next
            // merge's default entry.
            app.mergeFilterIndex = int32_t(dialog.dialog.nFilterIndex);
        } else
            Warn(DocText(kFrameTextCannotRead));
        app.files.filterIndex = documentFilter;
    }
    app.files.filterPositions.SetCount(0, 0);
    app.RedrawViews(0, 0, 1);
}

// The dialog starts with the current path and the default extension "ord".
void SaveAs(HWND frame)
{
    App& app = *theApp;
    const std::u16string filters = ExportFilters(app);
    FileDialog dialog(frame, filters, app.saveAsFilterIndex);
    dialog.SetFile(app.currentPath.GetBuffer() ? app.currentPath.GetBuffer() : u"");
    dialog.ForSave(app.files.filterPositions);
    dialog.dialog.lpstrDefExt = L"ord";
    dialog.dialog.lpstrTitle = reinterpret_cast<const WCHAR*>(DocText(kTextSaveAs));
    if (GetSaveFileNameW(&dialog.dialog)) {
        app.saveAsFilterIndex = int32_t(dialog.dialog.nFilterIndex);
        if (app.SaveFile(dialog.Path(), int(dialog.dialog.nFilterIndex))) {
            SetDocumentPath(app, dialog.Path(), dialog.Title());
            app.UpdateTitle();
            // Only entry 1 makes the document clean and adds it to the recent files. Saving in any
            // other format still renames the document but leaves it marked modified.
            if (dialog.dialog.nFilterIndex == 1) {
                app.modified = app.changed = 0;
                app.AddRecentFile(dialog.Path(), AppFilterId(0));
            }
        } else
            Warn(DocText(kFrameTextCannotSave));
    }
    app.files.filterPositions.SetCount(0, 0);
}

// Saves in place only when the document has a path and was loaded with filter 0. Otherwise, for
// example a new document or an imported file, it becomes Save As.
void Save(HWND frame)
{
    App& app = *theApp;
    app.files.filterPositions.SetCount(0, 0);
    if (app.currentPath.IsEmpty() || app.files.filterIndex != 0)
        return SaveAs(frame);
    if (app.SaveFile(app.currentPath.GetBuffer(), 0))
        app.modified = app.changed = 0;
    else
        Warn(DocText(kFrameTextCannotSave));
}

// The name of an object as a file name: every character but letters, digits, '-' and '_'
// becomes '_'.
std::u16string FileNameOf(const kglString& name)
{
    std::u16string text(name.View());
    for (char16_t& c : text)
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u'_'))
            c = u'_';
    return text;
}

// Does nothing without a selection. The suggested name comes from the first selected object.
void Export(HWND frame)
{
    App& app = *theApp;
    if (!app.selection.GetCount())
        return;
    const std::u16string filters = ExportFilters(app);
    FileDialog dialog(frame, filters, 1);
    dialog.SetFile(FileNameOf(app.selection[0]->name).c_str());
    dialog.ForSave(app.files.filterPositions);
    dialog.dialog.lpstrTitle = reinterpret_cast<const WCHAR*>(DocText(kTextExport));
    if (GetSaveFileNameW(&dialog.dialog)) {
        const int32_t documentFilter = app.files.filterIndex;
        // The selected-only bit is set just for this SaveFile and cleared afterwards, whatever the
        // result, so later saves write the whole document.
        app.document.saveFlags |= WORLD_SAVE_SELECTED_ONLY;
        if (!app.SaveFile(dialog.Path(), int(dialog.dialog.nFilterIndex)))
            Warn(DocText(kFrameTextCannotSave));
        app.document.saveFlags &= ~WORLD_SAVE_SELECTED_ONLY;
        // Restored because Save checks filterIndex to decide between saving in place and Save As.
        app.files.filterIndex = documentFilter;
    }
    app.files.filterPositions.SetCount(0, 0);
}

// Asks first unless the app runs unattended. Only Yes reloads.
void Reload(HWND frame)
{
    App& app = *theApp;
    if (!app.unattended && app.MessageBox(DocText(kTextReload), DocText(kFrameTextCaption), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // Path, title and filter are copied before CMD_NEW, because the new document clears them.
    const kglString path = app.currentPath, title = app.shortName;
    const int32_t filter = app.files.filterIndex;
    app.modified = 0;
    // Set only around CMD_NEW and reset right after, so no other New keeps the path.
    app.keepPathOnNew = 1;
    SendMessageW(frame, WM_COMMAND, CMD_NEW, 1);
    app.keepPathOnNew = 0;
    app.document.Reset();
    app.undo.Clear();
    SetDocumentPath(app, path.GetBuffer(), title.GetBuffer());
    app.files.filterIndex = filter;
    AppBuildFileFilterString(APP_FILTERS_IMPORT, false, app.files.filterPositions);
    // IndexOf gives -1 for an unknown filter, so position + 1 becomes 0, the same value
    // LoadPosition gives when choosing by extension. A filter found at index 2 loads with 3.
    const int position = app.files.filterPositions.IndexOf(filter, 0);
    if (app.LoadFile(path.GetBuffer(), position + 1, 0)) {
        app.PushUndo();
        app.modified = app.changed = 0;
    } else {
        app.modified = 0;
        SetDocumentPath(app, u"", u"");
        SendMessageW(frame, WM_COMMAND, CMD_NEW, 1);
        Warn(DocText(kFrameTextCannotRead));
    }
}

// The clipboard exchange file in the temporary folder, as a Windows path.
kglString ClipboardFile()
{
    kglString path(kglGetEnvironment().tempFolder);
    path += kClipboardFile;
    return AppShellPath(path);
}

void Copy()
{
    App& app = *theApp;
    if (!app.selection.GetCount())
        return;
    const int32_t documentFilter = app.files.filterIndex;
    // Forced to 0 so the clipboard file is written in the native format. The document's own filter
    // is restored afterwards.
    app.files.filterIndex = 0;
    // Assigned rather than OR'd, and reset to 0 after the save, so no other save flag carries over
    // into or out of the copy.
    app.document.saveFlags = WORLD_SAVE_SELECTED_ONLY | WORLD_SAVE_CLIPBOARD;
    app.SaveFile(ClipboardFile().GetBuffer(), 0);
    app.document.saveFlags = 0;
    app.files.filterIndex = documentFilter;
}

void Paste()
{
    App& app = *theApp;
    const int32_t documentFilter = app.files.filterIndex;
    app.files.filterIndex = 0;
    // The load flags apply only to this merge and are reset to 0 afterwards.
    app.document.loadFlags = WORLD_LOAD_PASTE | WORLD_LOAD_IGNORE_LAYER_NAMES;
    if (app.MergeFile(ClipboardFile().GetBuffer(), -1))
        app.PushUndo();
    app.document.loadFlags = 0;
    app.files.filterIndex = documentFilter;
    app.RedrawViews(0, 0, 1);
}

// HTML Help's entry, found at the first use.
HWND WINAPI SystemHelp(HWND owner, const WCHAR* file, UINT command, DWORD_PTR data)
{
    static AppHelpCall call = [] {
        HMODULE module = LoadLibraryW(L"hhctrl.ocx");
        return module ? reinterpret_cast<AppHelpCall>(GetProcAddress(module, "HtmlHelpW")) : nullptr;
    }();
    return call ? call(owner, file, command, data) : nullptr;
}

// When the help file is missing, the message shows the path that was looked for.
void Help(HWND frame, UINT command)
{
    App& app = *theApp;
    kglString file;
    const bool found = app.languages.FileExists(u"Help/Ordalis.chm", false, file);
    const kglString path = AppShellPath(file);
    if (!found) {
        const std::u16string text = kglFormatWide(DocText(kTextNoHelp), path.GetBuffer());
        app.MessageBox(text.c_str(), DocText(kFrameTextCaption), MB_OK);
        return;
    }
    constexpr UINT kDisplay = 0, kContext = 15;
    // Context help opens the active tool's topic by passing its id plus one. Without an active
    // tool it falls back to the plain display.
    if (command == CMD_CONTEXT_HELP && app.server.activeTool) {
        AppHelp(frame, reinterpret_cast<const WCHAR*>(path.GetBuffer()), kContext, DWORD_PTR(app.server.activeToolId + 1));
        return;
    }
    kglString target = path;
    if (command == CMD_WHATS_NEW)
        target += kWhatsNewTopic;
    AppHelp(frame, reinterpret_cast<const WCHAR*>(target.GetBuffer()), kDisplay, 0);
}

// The new leaf goes into the current node when it is a group, into its parent when it is a leaf,
// and into the root group when nothing is current.
void NewLeaf(uint32_t kind)
{
    App& app = *theApp;
    kglNode* target = app.currentNode ? app.currentNode : app.document.GetRootGroup();
    if (!target->IsGroup())
        target = target->GetParent();
    kglLeaf* leaf = kglGetMain()->NewLeaf(int(kind));
    if (!leaf || !target)
        return;
    static_cast<kglGroup*>(target)->AddChild(leaf);
    app.InvalidateBrowser();
    app.PushUndo();
}

// n counts from 0 in the recent list, and an index past its end is ignored.
void OpenRecent(HWND frame, uint32_t n)
{
    App& app = *theApp;
    if (n >= app.recentFiles.GetCount())
        return;
    const kglString path(app.recentFiles.paths.GetAt(n));
    const int32_t storedId = app.recentFiles.filterIds[n];
    // The existence check comes before CMD_NEW, so a missing file leaves the open document
    // untouched.
    if (GetFileAttributesW(reinterpret_cast<const WCHAR*>(path.GetBuffer())) == INVALID_FILE_ATTRIBUTES) {
        app.MessageBox(DocText(kTextRecentMissing), DocText(kFrameTextCaption), MB_ICONEXCLAMATION);
        return;
    }
    if (SendMessageW(frame, WM_COMMAND, CMD_NEW, 1))
        return;
    app.document.Reset();
    app.undo.Clear();
    // The title is the text after the last backslash, capped at 79 characters. For "C:\a\b.ord"
    // the slash is at 4, giving "b.ord". With no backslash, -1 + 1 keeps the whole path.
    const int slash = path.ReverseFindChar(u'\\');
    kglString title;
    title.Set(path.View().substr(size_t(slash + 1)).substr(0, kTitleBuffer - 1));
    SetDocumentPath(app, path.GetBuffer(), title.GetBuffer());
    const kglString extension = AppPathExtension(path.GetBuffer());
    if (extension.IsEmpty())
        return;
    // A negative filter gives position -1, which becomes 0 in LoadFile's call.
    const int filter = AppFindFileFilter(extension.GetBuffer(), storedId);
    AppBuildFileFilterString(APP_FILTERS_IMPORT, false, app.files.filterPositions);
    const int position = filter < 0 ? -1 : app.files.filterPositions.IndexOf(filter, 0);
    if (app.LoadFile(path.GetBuffer(), position + 1, 0))
        AfterLoad(app, path.GetBuffer(), AppFilterId(app.files.filterIndex));
    else
        AfterFailedLoad(app, frame);
    app.files.filterPositions.SetCount(0, 0);
    app.UpdateTitle();
    app.RedrawViews(0, 0, 1);
}

}  // namespace

// A replaceable pointer; Help always calls through it rather than SystemHelp directly.
AppHelpCall AppHelp = SystemHelp;

// Returns 1 when the id is a document command, with result set to 0 except for CMD_NEW. Returns 0
// for an unknown id so the caller can pass it on.
int WndFrame::OnDocumentCommand(WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    App& app = *theApp;
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    result = 0;
    switch (id) {
    case CMD_NEW: {
        const double start = kglTimerNow();
        // lParam reaches NewDocument unchanged; the commands in this file send 1.
        result = app.NewDocument(int(lParam));
        if (app.perfLogging && !result)
            kglPerfLogPrintf(u"CMD_NEW: %f\n", SecondsSince(start));
        return 1;
    }
    case CMD_OPEN:
    case CMD_OPEN_PLAIN:
        Open(window, id == CMD_OPEN_PLAIN);
        break;
    case CMD_MERGE:
        Merge(window);
        break;
    case CMD_SAVE:
        // With safe saving the user confirms first; only then does a running input end.
        if (app.settings.safeSave &&
            app.MessageBox(DocText(kTextSafeSave), DocText(kFrameTextCaption), MB_YESNO | MB_ICONQUESTION) != IDYES)
            break;
        // Save runs only when PostAgainWhileBusy returns false. The handler reports the command as
        // handled either way.
        if (!PostAgainWhileBusy(wParam, lParam))
            Save(window);
        return 1;
    case CMD_SAVE_AS:
        SaveAs(window);
        break;
    case CMD_EXPORT:
        Export(window);
        break;
    case CMD_RELOAD:
        Reload(window);
        break;
    case CMD_COPY:
    case CMD_CUT:
        Copy();
        // Cut is Copy followed by the delete command, which has the same id as EDIT_DELETE in the
        // editing commands.
        if (id == CMD_CUT)
            SendMessageW(window, WM_COMMAND, CMD_DELETE, 1);
        break;
    case CMD_PASTE:
        Paste();
        break;
    case CMD_ABOUT:
        app.MessageBox(app.aboutText.GetBuffer() ? app.aboutText.GetBuffer() : u"", DocText(kFrameTextCaption), MB_OK);
        break;
    case CMD_CONTEXT_HELP:
    case CMD_HELP:
    case CMD_WHATS_NEW:
        Help(window, id);
        break;
    case CMD_SUPPORT:
        ShellExecuteW(window, L"open", kSupportAddress, nullptr, nullptr, SW_SHOWNORMAL);
        break;
    case CMD_DEMO:
        app.ToggleDemo();
        break;
    case CMD_CHECK_UPDATES:
        app.CheckForUpdates(window, 0);
        break;
    case CMD_NOTHING:
        break;
    default:
        // A new-leaf id counts only with notification code 101 or one below 100. For example, id
        // 10003 with code 0 creates kind 3, and the same id with code 100 is not handled here.
        if (id >= kNewLeafFirst && id < kNewLeafFirst + 1000 && (code == 101 || code < 100))
            NewLeaf(id - kNewLeafFirst);
        else if (id >= kAppRecentFileCommand && id < kAppRecentFileCommand + 1000)
            OpenRecent(window, id - kAppRecentFileCommand);
        else
            return 0;
    }
    return 1;
}
