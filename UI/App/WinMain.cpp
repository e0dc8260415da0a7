// The program's entry: builds the application object, reads the command line, starts the
// libraries, the resource module, the plug-ins and the main frame, then either converts the
// given files (batch) or serves the frame until the user closes it.
#include "UI/App/App.h"

#include <commctrl.h>
#include <ole2.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

#include "UI/WindowLib/wlAlphaBitmap.h"
#include "UI/WindowLib/wlControlClasses.h"
#include "core/kglDebug.h"
#include "core/kglFolders.h"
#include "core/kglVersion.h"
#include "core/winelib/kglCrashFilter.h"
#include "kits/img/kglImage.h"

namespace {

constexpr int kAccelFrame = 621, kAccelFrameExtra = 704, kAccelMain = 668, kAccelExtra = 698;

// Inside Wine /proc/self/exe is the loader: the foundation learns the program's folder here.
void TellProgramPath()
{
    WCHAR path[MAX_PATH] = {};
    if (!GetModuleFileNameW(nullptr, path, MAX_PATH))
        return;
    char* unix = wine_get_unix_file_name(path);
    if (!unix)
        return;
    kglEnvironment environment;
    environment.programPath.SetUtf8(unix);
    HeapFree(GetProcessHeap(), 0, unix);
    kglSetEnvironment(environment);
}

// Through the process's standard output handle, which the starting process may have given a
// pipe; the C library's stream would go to Wine's own terminal instead.
void PrintToConsole(const std::string& text)
{
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), DWORD(text.size()), &written, nullptr);
}

// The models library as the current folder; where it does not exist the folder stays.
void SetCurrentFolder(const char16_t* path)
{
    if (WCHAR* dos = wine_get_dos_file_name(kglString(path).ToUtf8().c_str())) {
        SetCurrentDirectoryW(dos);
        HeapFree(GetProcessHeap(), 0, dos);
    }
}

void DeleteLog(const char16_t* folder, const char* name)
{
    std::string path = kglString(folder).ToUtf8() + name;
    remove(path.c_str());
}

// A box with texts fixed in the program, for the failures that leave no resource module; batch
// runs only log them.
int FailWithBox(const App& app, const char* log, const WCHAR* text, const WCHAR* caption)
{
    kglDebugPrintf("%s\n", log);
    if (app.runMode != APP_RUN_BATCH)
        MessageBoxW(nullptr, text, caption, MB_ICONINFORMATION);
    return 1;
}

// The Japanese texts read better in Meiryo, a fifth larger.
void UseJapaneseFont(App& app)
{
    LOGFONTW font = {};
    if (!app.uiFont || !GetObjectW(app.uiFont, sizeof(font), &font))
        return;
    font.lfHeight = LONG(font.lfHeight * 1.2);
    lstrcpyW(font.lfFaceName, L"Meiryo");
    if (HFONT larger = CreateFontIndirectW(&font)) {
        DeleteObject(app.uiFont);
        app.uiFont = larger;
    }
}

// The time log of a batch run: one line per load and save.
class TimeLog {
public:
    explicit TimeLog(const kglString& path)
    {
        if (path.IsEmpty())
            return;
        if (char* unix = wine_get_unix_file_name(reinterpret_cast<const WCHAR*>(path.GetBuffer()))) {
            file = fopen(unix, "wb");
            HeapFree(GetProcessHeap(), 0, unix);
        }
    }
    ~TimeLog()
    {
        if (file)
            fclose(file);
    }
    void Line(const char16_t* path, const char* what, DWORD milliseconds)
    {
        if (!file)
            return;
        std::u16string_view name(path);
        name = name.substr(name.find_last_of(u'\\') + 1);
        fprintf(file, "%s %s:\t%.3fs\r\n", kglUtf16ToAnsi(name).c_str(), what, milliseconds / 1000.0);
    }

private:
    FILE* file = nullptr;
};

// Loads each input through the frame and saves the matching output; 1 when every conversion
// asked for succeeded.
int ConvertInputs(App& app)
{
    const bool fromList = app.inputList.GetCount() > 0;
    const uint32_t inputs = app.InputCount();
    TimeLog timeLog(app.timeLogFile);
    int ok = 1;
    for (uint32_t i = 0; i < inputs; ++i) {
        const char16_t* input = fromList ? app.inputList.GetAt(i) : app.inputFile.GetBuffer();
        ATOM atom = GlobalAddAtomW(reinterpret_cast<const WCHAR*>(input));
        app.loadFailed = 0;
        const DWORD start = GetTickCount();
        SendMessageW(app.frame.window, APP_MSG_LOAD_FILE, atom, fromList ? 0 : app.inputCollapsed);
        timeLog.Line(input, "Loaded", GetTickCount() - start);
        const char16_t* output = app.outputList.GetCount() ? app.outputList.GetAt(i)
                                 : (i == 0 && !app.outputFile.IsEmpty() ? app.outputFile.GetBuffer() : nullptr);
        if (!output)
            continue;
        // A failed load never saves its empty document over an output.
        if (app.loadFailed) {
            ok = 0;
            continue;
        }
        const DWORD saveStart = GetTickCount();
        if (!app.SaveOutput(AppSplitOutput(output)))
            ok = 0;
        else
            timeLog.Line(output, "Saved", GetTickCount() - saveStart);
    }
    return ok;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int)
{
    const DWORD startTick = GetTickCount();
    ULONG lowFragmentation = 2;
    HeapSetInformation(GetProcessHeap(), HeapCompatibilityInformation, &lowFragmentation, sizeof(lowFragmentation));
    TellProgramPath();
    kglCrashFilterInstall();
    auto app = std::make_unique<App>();
    app->startTick = startTick;
    app->ApplyEnvironmentFile();
    app->ParseCommandLine(commandLine);

    if (app->printVersion) {
        PrintToConsole("Version: " + kglString(kglFormatVersion(2, KGL_VERSION_WORD)).ToUtf8() + "\n");
        return 0;
    }

    OleInitialize(nullptr);
    DeleteLog(kglGetFolder(KGL_FOLDER_LOGS), "debug.log");
    app->SetInstance(instance);
    app->mode = app->runMode == APP_RUN_BATCH ? APP_MODE_BATCH : APP_MODE_INTERACTIVE;
    app->ReadSettings();
    if (app->perfLogging) {
        // The command line names the log the Windows way; the log is written natively.
        const kglString path = app->perfLogPath.IsEmpty() ? kglString(kglGetFolder(KGL_FOLDER_PERFLOG))
                                                          : AppNativePath(app->perfLogPath);
        remove(path.ToUtf8().c_str());
        kglSetPerfLogFile(path.GetBuffer());
        time_t now = time(nullptr);
        kglPerfLogPrintf(u"Performance logging started at %hs", ctime(&now));
    }
    if (!app->resourceModule && !app->LoadResourceModule())
        return FailWithBox(*app, "no resource module", L"Unable to load resources module", L"Ordalis");

    if (app->languages.GetLanguageCode().EqualsText(u"ja"))
        UseJapaneseFont(*app);
    app->AddAboutText(app->LoadStringCopy(1519));
    app->AddAboutText(kglUtf8ToUtf16(kglImagePNGNotice()).c_str());
    if (!app->StartLibraries())
        kglDebugPrintf("the solid-kernel bridge did not start\n");
    SetCurrentFolder(kglGetFolder(KGL_FOLDER_MODELS));
    HDC screen = GetDC(nullptr);
    wlCreateHalftonePalette(&app->frame.palette, screen);
    ReleaseDC(nullptr, screen);
    app->undoBudget = app->undo.GetBudget();
    if (app->runMode != APP_RUN_NORMAL)
        app->undo.SetBudget(0);
    app->LoadPlugins();

    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    wlRegisterControls(instance);
    wlRegisterControls(app->resourceModule);
    app->mouse3D.Load();

    if (!app->frame.CreateTopLevel(instance, L"Ordalis/NT"))
        return FailWithBox(*app, "no main window", L"Unable to create main window", L"Ordalis/NT");
    app->AddHotKey(wlHotKey(app->frame.window, VK_CONTROL, 0));
    for (int id : {kAccelFrame, kAccelFrameExtra})
        if (HACCEL table = LoadAcceleratorsW(app->resourceModule, MAKEINTRESOURCEW(id)))
            app->AddAccelerators(wlAccTable(app->frame.window, table));
    app->mainShortcuts = LoadAcceleratorsW(app->resourceModule, MAKEINTRESOURCEW(kAccelMain));
    app->extraShortcuts = LoadAcceleratorsW(app->resourceModule, MAKEINTRESOURCEW(kAccelExtra));
    app->EnableShortcuts(1);
    app->EnableExtraAccelerators(1);
    app->RestoreLayout();
    app->runFlag = 1;
    N_inurbs(&app->numerics);
    kglDebugPrintf("main frame after %u ms\n", unsigned(GetTickCount() - startTick));

    int exitCode = 0;
    if (app->runMode == APP_RUN_RENDER_SERVER) {
        app->currentRenderer = nullptr;
    } else {
        // A recovered model stands in for the start's new document.
        if (app->runMode != APP_RUN_NORMAL || !app->OfferRecovery())
            SendMessageW(app->frame.window, WM_COMMAND, kAppCommandNew, 1);
        if (app->loadMostRecent) {
            SendMessageW(app->frame.window, APP_MSG_LOAD_FILE, GlobalAddAtomW(L":LOADMRU"), 0);
        } else if (app->InputCount()) {
            app->unattended = app->runMode == APP_RUN_BATCH;
            exitCode = ConvertInputs(*app) ? 0 : 1;
            if (app->runMode == APP_RUN_BATCH) {
                SendMessageW(app->frame.window, WM_CLOSE, 0, 0);
                return exitCode;
            }
        }
    }
    // Interactive and render-server runs serve the frame until it is destroyed.
    while (app->Run(0, nullptr, 0, 0, -1, 0) == 0) {
    }
    return exitCode ? exitCode : app->GetQuitCode();
}
