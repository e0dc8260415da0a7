// WndFrame: the program's top-level window. Its creation builds the long-lived windows (the model
// and drawing inner frames, the docking views, the 3D views) and opens the display object; its
// procedure answers the private messages of other instances and of the control program.
#pragma once

#include "UI/App/WndFrameWindows.h"

class kglRenderer;
class kglString;
struct AppRenderJob;

// HTML Help's call; a test run replaces it.
using AppHelpCall = HWND(WINAPI*)(HWND owner, const WCHAR* file, UINT command, DWORD_PTR data);
extern AppHelpCall AppHelp;

// Texts of the boxes that both the frame's messages and its document commands show.
constexpr uint32_t kFrameTextCaption = 1322, kFrameTextCannotRead = 1353, kFrameTextCannotSave = 1375;

// The drawing frame's zoom commands and their percentages.
struct FrameZoomCommand {
    UINT id;
    int32_t percent;
};
inline constexpr FrameZoomCommand kFrameZoomCommands[] = {{40237, 25}, {40225, 50}, {40224, 100}, {40226, 200}, {40252, 400}};

class WndFrame : public wlWndFrame {
public:
    const WCHAR* GetClassName() override;
    HICON GetClassIcon() override;
    INT_PTR GetClassBrush() override { return COLOR_APPWORKSPACE + 1; }
    LRESULT DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;

    // The six docking views in their layout order: browser, material editor, tool page, main
    // tool bar and the two tool bars.
    enum { VIEW_BROWSER, VIEW_MATERIALS, VIEW_PARAMS, VIEW_MAIN_TOOLS, VIEW_TOOLS1, VIEW_TOOLS2, VIEW_COUNT };
    // The autosave timer's id.
    static constexpr UINT_PTR autosaveTimer = 1;
    WndDockingView* dockingViews[VIEW_COUNT] = {};
    uintptr_t mouseConnection = 0;  // the 3D mouse's, 0 none
    bool asking = false;            // the close's save question is open
    HWND tooltip = nullptr;           // the common tooltip control
    WndTooltipEx tooltipEx;
    HWND animationPanel = nullptr;

private:
    // The document's commands and id ranges (WndFrameCommands.cpp); 1 when the id was one of
    // them, with what the command answers.
    int OnDocumentCommand(WPARAM wParam, LPARAM lParam, LRESULT& result);
    // The editing and selection commands (WndFrameEditCommands.cpp); 1 when the id was one.
    int OnEditCommand(UINT id);
    // The layer commands (WndFrameLayerCommands.cpp); 1 when the id was one.
    int OnLayerCommand(UINT id);
    // The tool commands (WndFrameTools.cpp); 1 when the id was one. A command that must wait
    // for a running input ends the input and is posted again (true: this call is over); one
    // that may interrupt the running tool does so when the tool's result allows it.
    int OnToolCommand(WPARAM wParam, LPARAM lParam);
    // The view and snap commands (WndFrameViewCommands.cpp), the mode commands
    // (WndFrameModeCommands.cpp), the panel commands (WndFramePanelCommands.cpp), the render
    // commands (WndFrameRenderCommands.cpp) and the drawing frame's (WndFramePageCommands.cpp);
    // 1 when the id was one of them.
    int OnViewCommand(UINT id);
    int OnModeCommand(UINT id);
    int OnPanelCommand(WPARAM wParam, LPARAM lParam);
    int OnRenderCommand(WPARAM wParam, LPARAM lParam);
    int OnPageCommand(UINT id);
    // Inner frame 0 (the model frame) or 1 (the drawing frame) with its accelerators.
    void ShowInnerFrame(int n);
    void ApplyAnimationMode();
    void LeaveAnimationMode();
    bool WaitsForInput(UINT id) const;
    bool PostAgainWhileBusy(WPARAM wParam, LPARAM lParam);
    bool InterruptOrPostAgain(WPARAM wParam, LPARAM lParam);
    // Held until the running input loop has ended, else posted at once.
    void PostAgainAfterInput(WPARAM wParam, LPARAM lParam);
    void StartToolCommand(int index, WPARAM wParam, LPARAM lParam);
    void RunToolCommand(int index);
    void FinishToolInput();
    int OnCreate();
    void CreateDockingViews(wlWndInnerFrame* inner);
    void Create3DViews(HWND client);
    void OnClose(WPARAM wParam, LPARAM lParam);
    void CreateAnimationPanel();
    void OnLoadFile(ATOM atom, LPARAM collapsed);
    void LoadNamedFile(const kglString& name, bool plain, double start);  // WndFrameLoad.cpp
    // The library browsers follow the frame when it is minimised and restored.
    void OnSysCommand(WPARAM command);
    void OnRenderJob(ATOM atom, HWND client);
    // The job sent to the renderer (WndFrameRenderCommands.cpp); the error text for the client,
    // null when it was rendered.
    const char16_t* RenderClientJob(kglRenderer& renderer, const AppRenderJob& request);
    // The error of a render job to its client, as an atom it deletes.
    void AnswerJob(HWND client, const char16_t* error);
    int OnMouseEvent(UINT msg, WPARAM wParam, LPARAM lParam);
    void OnAutosave();
    void OnArmCommand();
    void OnArmUpdate();
    // Control, '1' and '2'; false for the keys the base handles.
    bool OnKey(WPARAM key, bool down);
    void OnDisplayChange();
    void OnMacroMenu();
    // The macro commands: record, play, stop recording, add a message (WndFrameMacroCommands.cpp);
    // 1 when the id was one of them.
    int OnMacroCommand(UINT id);
    void OnInitMenu(HMENU menu);
    void SetPickFilter(UINT id);
    // The switches of the snap and view-object commands; 1 when the id was one of them.
    int ToggleSwitch(UINT id);
    LRESULT MenuState(UINT id);
    LRESULT MenuTitle(UINT position);
};
