// WndPP_Params: the tool parameter page, a window in its docking view with one row per parameter
// of the active tool. The model sees it as a page that is never busy, until tools run in it.
// Its window side (class, background, scrolling, scroll indicator) is in WndPP_ParamsWindow.cpp,
// its rows in WndPP_ParamsBuild.cpp, starting and ending tools in WndPP_ParamsTool.cpp, the
// input loop, picks and the page's commands in WndPP_ParamsLoop.cpp.
#pragma once

#include <cstdint>

#include "UI/Views/WndPropPage.h"
#include "core/kglFastMesh.h"
#include "scene/kglApplication.h"

class ModelingServer;
class WndParam;

// The main frame's command that finishes the waiting input of a tool.
inline constexpr uint32_t kCommandToolFinished = 40121;

// Enables or disables the window with all its children and repaints them at once.
void EnableWindowTree(HWND window, bool enable);

class WndPP_Params : public WndPropPage, public kglParamPage {
public:
    // The page of the server's tool: the server learns of the page here.
    explicit WndPP_Params(ModelingServer* server = nullptr);
    ~WndPP_Params() override;

    HCURSOR GetClassCursor() override;
    const WCHAR* GetClassName() override { return L"NodeProps"; }
    DWORD GetStyle() override { return WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN; }
    DWORD GetExStyle() override { return 0; }
    void OnPaint(HDC dc, const RECT* rect) override;
    LRESULT DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

    // The name of the window property that marks the page, so that its fields' keyboard
    // procedures find it; empty without the resource texts.
    static const WCHAR* PageMark();

    // A flat colour for the page and its controls, or null for the application's gradient.
    void SetBackgroundColour(const COLORREF* colour);
    // Moves the content by d pixels (negative: up) in one repaint.
    void ScrollBy(int d);
    // The 3-pixel column at the right edge showing which part of the content is in view; with a
    // null DC the page paints through its own.
    void DrawScrollIndicator(HDC dc);

    // --- The rows of the active tool's parameters (WndPP_ParamsBuild.cpp) ---------------------
    // A caption box and a control per parameter in display order, the Done and Restart buttons
    // and the Alt+letter and Escape / Ctrl+Enter tables, for the client rectangle.
    void BuildControls(const RECT& client);
    // Re-measures and re-stacks the rows after the tool renamed, hid or showed parameters.
    void Relayout();
    void MeasureText() override { Relayout(); }
    // The Escape / Ctrl+Enter table in the application's list (1) or out of it (0).
    void InstallAccelerators(int on);
    // Destroys every caption box and control; refreshes are ignored meanwhile.
    void DestroyControls();

    ModelingServer* server;
    kglFastMesh<HWND> captionBoxes;       // in display order
    kglFastMesh<WndParam*> controls;      // in display order, owned
    const int32_t* displayOrder = nullptr;  // the tool's: display position -> parameter index
    HFONT font = nullptr;
    HFONT boldFont = nullptr;             // caption boxes and buttons
    HWND doneButton = nullptr;
    HWND restartButton = nullptr;
    HACCEL paramAccelerators = nullptr;   // Alt + the letters the names mark
    HACCEL keyAccelerators = nullptr;     // Escape and Ctrl+Enter
    bool destroyingControls = false;

    // 0 or negative: how far the content is scrolled up; its height in pixels.
    int scrollOffset = 0;
    int contentHeight = 0;
    POINT dragPress = {};
    bool dragging = false;
    int dragScrollAtPress = 0;
    // The field that gets the focus back when the page gets it.
    HWND focusReturn = nullptr;
    COLORREF backgroundColour = 0;
    bool hasBackgroundColour = false;

    // --- The active tool (WndPP_ParamsTool.cpp, WndPP_ParamsLoop.cpp) --------------------------
    // 1 when the tool became (or stayed) active; null re-enters the active tool.
    int StartTool(kglModelingTool* tool, int attachArg) override;
    void EndTool() override;
    // Asks the tool's inputs one after the other, pumping the program's messages meanwhile.
    bool RunInputLoop();
    // A picked or typed value for parameter index; 1 only when op 3 found the item selected.
    int SetPickedValue(int index, int value, int op, int flags, intptr_t extra) override;
    intptr_t SendToTool(uint32_t code, intptr_t a, intptr_t b);
    intptr_t NotifyTool7(intptr_t a);
    intptr_t SendToolVector(intptr_t a, intptr_t b);
    int IsBusy() override;
    bool IsInInputLoop() const { return inInputLoop; }
    bool HasTool() const;
    bool ToolHasResult() const;
    // Ends the input under way; true when no loop ran, so the caller may go on at once.
    bool CancelInput();
    void RefreshControls(int index, intptr_t arg) override;
    void SetControlState(int index, int enable) override;
    void ActivateParam(int index) override;
    void NotifyControls(int a);
    int IsInputLoopRunning() override { return inInputLoop; }
    int GetInputIndex() override { return currentInput; }
    // Ends the loop at its next check; a request made by a sent message, which leaves the loop
    // waiting for a posted one, wakes it.
    void RequestStop() override;
    kglModelingTool* GetTool() override;
    void Enable(int on) override;
    uintptr_t ControlWindow(int index) override;
    void SendControlMessage(int index, uint32_t message, int post) override;
    int GetWaitingIndex() override;
    int GetPointInputIndex() override;
    int FinishInput() override;
    int IsListControl(int index) override;
    int GetListSel(int index, int item) override;
    void SetListSel(int index, int item, int selected) override;

    bool reentering = false;
    bool starting = false;
    bool inInputLoop = false;
    int currentInput = -1;
    bool undoPending = false;
    bool cancelRequested = false;
    bool endRequested = false;

    // The control and the caption box showing parameter index, null when none.
    WndParam* ControlOf(int index) const;

private:
    HWND CaptionOf(int index) const;
    // Takes the tool's rows, buttons and key tables off the page.
    void ClearPage();
    // Ends the input of the control that waits, before a pick reaches the tool or when the
    // input is finished; a waiting list choice is ended only by finishing. False when none waits.
    bool EndWaitingInput(bool finishing);
    bool PumpOne();
    // Asks the parameter at the display position: 1 asked, -1 ask it again, 0 the tool is gone.
    int AskInput(int position);
    void HandleCommand(WPARAM wParam, LPARAM lParam);
    void Done();
    void Restart();
    void Escape();
    static void RedrawAllViews();
    int ClientHeight() const;
    // Every row and button follows the page's width; heights stay.
    void FitRowsToWidth(int width);
    // Scrolls to the offset, held inside the content.
    void ScrollTo(int offset);
};
