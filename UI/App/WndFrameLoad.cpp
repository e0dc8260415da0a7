// The main frame's load message: a file named by another instance, the entry or a batch run,
// read into a new document through the import filter its extension and wanted kind choose.
#include "UI/App/WndFrame.h"

#include "UI/App/App.h"
#include "UI/App/WndFrameAtoms.h"
#include "UI/App/cmdline/AppCommandLine.h"
#include "UI/App/cmdline/AppFileNames.h"
#include "UI/App/document/AppFileFilters.h"
#include "UI/App/document/AppRecentFiles.h"
#include "core/kglDebug.h"

// Named rather than anonymous: the frame's files share one unity unit.
namespace frame_load {

constexpr uint32_t kTextCannotOpen = 1481;

double SecondsSince(double start)
{
    return (kglTimerNow() - start) / 1000.0;
}

}  // namespace frame_load

void WndFrame::OnLoadFile(ATOM atom, LPARAM plain)
{
    using namespace frame_load;
    App& app = *theApp;
    // A tool asking its inputs in a loop ends first; the load comes again after it.
    if (app.paramPage.IsBusy() && !app.paramPage.CancelInput()) {
        PostMessageW(window, APP_MSG_LOAD_FILE, atom, plain);
        return;
    }
    const kglString name = FrameAtomText(atom);
    GlobalDeleteAtom(atom);
    const double start = kglTimerNow();
    if (app.perfLogging)
        kglPerfLogPrintf(u"WM_LoadFile start\n");
    app.loadFailed = 1;
    if (name.CompareNoCase(kglString(u":LOADMRU")) == 0)
        SendMessageW(window, WM_COMMAND, kAppRecentFileCommand, 0);
    else
        LoadNamedFile(name, plain != 0, start);
    if (app.perfLogging)
        kglPerfLogPrintf(u"WM_LoadFile total time: %f\n", SecondsSince(start));
}

// A name of the form path.ext<n>: n, when given, is the kind of import filter wanted among
// those that read the extension. A failed load leaves the new document and loadFailed set,
// so that a batch run never saves an empty document over an output.
void WndFrame::LoadNamedFile(const kglString& name, bool plain, double start)
{
    using namespace frame_load;
    App& app = *theApp;
    const AppOutputSpec file = AppSplitOutput(name.GetBuffer());
    if (file.name.IsEmpty() || file.extension.IsEmpty() || !FrameCanRead(file.name)) {
        const std::u16string text = kglFormatWide(app.LoadStringCopy(kTextCannotOpen), name.GetBuffer());
        if (!app.unattended)
            MessageBeep(MB_ICONINFORMATION);
        app.MessageBox(text.c_str(), app.LoadStringCopy(kFrameTextCaption), MB_ICONINFORMATION);
        return;
    }
    kglString extension;
    extension.Set(file.extension.View().substr(1));
    if (extension.CompareNoCase(kglString(u"qmMac")) == 0) {
        app.loadFailed = 0;
        if (GetKeyState(VK_SHIFT) >= 0)
            app.PlayMacro(file.name.GetBuffer());
        return;
    }
    if (SendMessageW(window, WM_COMMAND, kAppCommandNew, 1))
        return;
    app.document.Reset();
    app.undo.Clear();
    app.currentPath = file.name;
    app.shortName = AppDocumentShortName(file.name);
    const int filter = AppFindFileFilter(extension.GetBuffer(), file.filterId);
    AppBuildFileFilterString(APP_FILTERS_IMPORT, false, app.files.filterPositions);
    const int position = filter < 0 ? -1 : app.files.filterPositions.IndexOf(filter, 0);
    if (app.perfLogging)
        kglPerfLogPrintf(u"Before LoadFile: %f\n", SecondsSince(start));
    if (app.LoadFile(file.name.GetBuffer(), position + 1, plain ? 2 : 0)) {
        app.loadFailed = 0;
        app.PushUndo();
        app.modified = app.changed = 0;
        app.AddRecentFile(file.name.GetBuffer(), AppFilterId(app.files.filterIndex));
    } else {
        kglDebugPrintf("cannot load %s\n", name.ToUtf8().c_str());
        const char16_t* error = app.lastError;
        app.currentPath.Empty();
        app.shortName.Empty();
        app.modified = app.changed = 0;
        SendMessageW(window, WM_COMMAND, kAppCommandNew, 1);
        if (app.runMode != APP_RUN_BATCH && error != reinterpret_cast<const char16_t*>(-1))
            app.MessageBox(error ? error : app.LoadStringCopy(kFrameTextCannotRead),
                           app.LoadStringCopy(kFrameTextCaption), MB_ICONWARNING);
    }
    app.files.filterPositions.SetCount(0, 0);
    app.UpdateTitle();
    app.RedrawViews(0, 0, 1);
}
