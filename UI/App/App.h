// App: the program's one application object. It is the window library's application (the
// message pump and its registries), the scene model's application (the state the model reads
// and the window actions it asks for) and the command line's record; it embeds the document
// world, the display object's views and the main frame.
#pragma once

#include <memory>

#include "KGL_Lorix/kglLorix.h"
#include "UI/App/App3DMouse.h"
#include "UI/App/WndFrame.h"
#include "UI/App/shell/LanguageResources.h"
#include "UI/App/shell/kglAppSettings.h"
#include "UI/App/cmdline/AppCommandLine.h"
#include "UI/Views/WndPP_Params.h"
#include "UI/WindowLib/wlApp.h"
#include "core/kglPtrMesh.h"
#include "scene/history/ModelingServer.h"
#include "scene/kglApplication.h"
#include "scene/kglUndoStore.h"
#include "scene/kglWorld.h"
#include "scene/kglWorldServer.h"

class WndView3D;

// The shell's private messages to the main frame.
enum : UINT {
    APP_MSG_LOAD_FILE = 1025,
    APP_MSG_OWNS_UNDO_FOLDER = 1026,
    APP_MSG_RENDER_JOB = 1124,
    APP_MSG_JOB_FINISHED = 1126,  // to the render client: wparam 0 or an atom of the error
    APP_MSG_JOB_ACCEPTED = 1129,  // to the render client
    APP_MSG_VERSION = 1130,
    // The control program's question: the size of one registry (AppRegistry), read from the
    // running program.
    APP_MSG_REGISTRY_COUNT = WM_APP + 1,
    // And the active view's last 3D-mouse motion on axis wparam (0-5), in millionths.
    APP_MSG_VIEW_MOTION = WM_APP + 2,
};

enum AppRegistry : int { APP_REG_LEAF_KINDS, APP_REG_TOOLS, APP_REG_FILTERS, APP_REG_RENDERERS, APP_REG_PARTITION };

class App : public wlApp, public kglApplication, public AppCommandLine {
public:
    App();
    ~App() override;

    // --- The scene model's questions -----------------------------------------------------
    uintptr_t GetMainWindow() override { return uintptr_t(frame.window); }
    void EnableMainWindows(int enable) override;
    const char16_t* LoadStringCopy(uint32_t id) override;
    kglLorix* GetLorix() override { return &display; }
    kglModelingServer* GetModelingServer() override { return &server; }
    int PreTranslateMessage(MSG* msg) override;
    int MessageBox(const char16_t* text, const char16_t* caption, uint32_t type) override;
    void RedrawViews(uintptr_t skip, int level, int force) override;
    void SetPrompt(const char16_t* text) override {}
    // The modelling server's frame commands (tool finished, pick modes) reach the main frame.
    void OnCommand(uint32_t command) override;
    void PostCommand(uint32_t command) override;
    int IsControlKeyDown() override;

    void SetModified() { modified = 1; }
    void MarkParamEdited() { paramEdited = 1; }
    // The frame and those of its panels that float.
    void EnablePanels(HWND frameWindow, int enable);
    // The main shortcuts with the hot keys '1' and '2', and the extra shortcuts, on or off.
    void EnableShortcuts(int on);
    void EnableExtraAccelerators(int on);

    // --- The start ------------------------------------------------------------------------
    // Reads "Ordalis.env" of the program's folder into the environment.
    void ApplyEnvironmentFile();
    void ParseCommandLine(const WCHAR* commandLine);
    int ReadFileList(const WCHAR* path, kglStringList& list);
    // The libraries below the shell and the services the shell lends them; 1 when the
    // object factory holds the bridge.
    int StartLibraries();
    void ReadSettings();
    void RestoreLayout();
    void SaveSettings();
    int LoadResourceModule();
    void LoadPlugins();
    // Reads a model file into the document; 1 when it was read. Until documents load, every
    // load fails and leaves lastError unset.
    int LoadFile(const char16_t* path, int filterIndex, int mode);
    void AddAboutText(const char16_t* text);
    // The application's state as the control program asks for it: counts of the registries.
    int RegistryCount(int which);

    kglWorld document;  // the model; the scene model reaches it as world
    kglUndoStore undo;
    uint32_t undoBudget = 0;  // as the store started, before a batch run switches it off
    kglLorix display;
    ModelingServer server{*this};
    WndFrame frame;
    WndPP_Params paramPage;
    kglPtrMesh<WndView3D*> views3D;  // the four 3D views, owned
    WndView3D* activeView = nullptr;
    // Saves the world to an output of a batch run through the export filter it names; 1 when
    // the file was written.
    int SaveOutput(const AppOutputSpec& output);
    DWORD startTick = 0;
    int32_t loadFailed = 0;  // the last load through the frame failed
    // The last error text; null for none, (const char16_t*)-1 to show nothing.
    const char16_t* lastError = nullptr;
    kglString renderJobInput;  // the input of the render job being run
    kglAppSettings settings;
    LanguageResources languages;
    kglRenderSettings renderSettings;
    int rendererId = 0;
    kglString aboutText;
    App3DMouse mouse3D;
    int32_t paramEdited = 0;
    int32_t hotKeys12 = 0;  // '1' and '2' are registered as hot keys
    int32_t hotKeysBlocked[2] = {0, 0};
    // Snapping while Control or Alt is held: the bits the key set, their state before, whether
    // a rebuild of the candidates waits for the left button, the suspension by Alt and a drag.
    int32_t heldSnapBits = 0;
    int32_t savedSnapBits = 0;
    int32_t snapRebuildPending = 0;
    int32_t snapsSuspended = 0;
    int32_t suspendedSnapFlags = 0;
    HWND focusAfterClick = nullptr;
    int32_t modified = 0;
    int32_t changed = 0;
    HACCEL mainShortcuts = nullptr;
    HACCEL extraShortcuts = nullptr;
};

// Red, green and blue of the colour divided by 255, alpha 1.
void kglColorRefToVector4(COLORREF colour, kglVector4& out);

// The frame's "new model" command, which the program also sends itself at start.
inline constexpr UINT kAppCommandNew = 40020;

// A path given the Unix way (a leading '/') as the shell names it, a Windows path; any other
// path as it is.
kglString AppShellPath(const kglString& path);

// The one application object, made by the entry before anything else.
extern App* theApp;
