// The modelling server of the user interface: it answers the tools and the world from the
// application's state and passes their requests on to the application's windows (parameter
// page, views, browser, console, material editor, time line) through the application interface.
#pragma once

#include "scene/history/kglModelingServer.h"

class kglApplication;
class kglParamPage;

class ModelingServer final : public kglModelingServer {
public:
    explicit ModelingServer(kglApplication& app) : app(app) {}

    kglFastMesh<kglNode*>* GetSelection() override;
    kglWorld* GetWorld() override;
    kglUndoStore* GetUndoStore() override;
    int IsMessageBoxOpen() override { return messageBoxOpen; }
    int IsComponentMode() override;
    int IsToolInteractive(kglModelingTool* tool) override;
    int GetAxisMask() override;
    void GetWorkPlane(kglMatrix44* out, int flags) override;
    void GetViewFrame(kglVector4* out, int flags) override;
    void CopyPlacement(kglNode* source, kglNode* target, kglMatrix44* matrix) override;
    int IsPointInputActive() override;
    int GetRendererId() override;
    void AddNode(kglNode* node, int flags) override;
    intptr_t RendererMessage(int rendererId, uint32_t message, intptr_t a, intptr_t b) override;
    void RefreshBrowser(intptr_t ignored) override;
    void RefreshParams(intptr_t ignored, intptr_t ignored2) override;
    void ViewObjectChanged(kglLeaf* viewObject) override;
    void SetParamState(kglModelingTool* tool, int index, int state) override;
    void RedrawViews() override;
    void ActivateParam(int index) override;
    void FinishTool(int post) override;
    void StartParamInput(int index) override;
    void EndParamInput(int post) override;
    void MaterialParamsChanged(intptr_t ignored) override;
    int MessageBox(int toolId, const char16_t* text, int kind) override;
    kglNode* GetCurrentGroup() override;
    kglNode* GetCurrentNode() override;
    void ToolDone() override;
    void RefreshParam(kglModelingTool* tool, int index, intptr_t b) override;
    void ClearCurrent() override;
    void AddToolOutput(kglModelingTool* tool, kglLeaf* leaf) override;
    int IsPointEditing() override;
    void MaterialChanged(intptr_t ignored) override;
    void GetViewDirection(kglViewDirection* out, int which) override;
    void SetInteractiveOverride(int flag) override { interactiveOverride = flag; }
    void EnableObjectPicking(int flag) override;
    void RefreshTimeLine() override;
    void ScrollTimeLineToFrame() override;
    void SetInputOrigin(const kglVector4* point) override;
    void RedrawBrowser() override;
    int IsControlKeyDown() override;
    int IsFilteredOut(int value) override;
    int GetInputParamIndex() override;
    int StepUndoLevel(int decrement) override;
    int IsInputLoopRunning() override;
    int GetCurrentInputParam() override;
    int GetPickMode() override;
    int SetPickMode(int mode) override;
    MTHotSpot* GetHotSpot() override { return &hotSpot; }
    void SetPrompt(const char16_t* text, int keep) override;
    void ShowParamPrompt(intptr_t ignored) override;
    void UpdateParamLayout(kglModelingTool* tool) override;
    void NameNewObject(const char16_t* baseName, int toolId, kglNode* node) override;
    void NameNewObjectByTool(kglModelingTool* tool, kglNode* node) override;
    kglMTParameter* GetInputParamRecord() override;
    kglHitRecord* ChooseHit() override;
    kglVector4* ScreenToWorld(kglVector4* out, double depth) override;
    int GetListSelected(int index, int item) override;
    void SetListSelected(int index, int item, int selected) override;
    int IsShiftKeyDown() override;
    void RegisterHiddenOriginal(kglModelingTool* tool, kglLeaf* leaf) override;
    void SetSnapOffset(const kglVector4& offset) override { snapOffset = offset; }
    int IsKeyDown(int virtualKey) override;
    int IsSnapSuppressed() override;
    int CanSnapLeavePlane() override;
    kglLeaf* PickObjectAt(int32_t x, int32_t y, kglNode* previous) override;
    // When the user cancels the tool: every leaf it hid is shown again (flag bits 0x1, 0x2 and
    // 0x200 cleared) and the list is emptied.
    void ShowHiddenOriginals();

    // Around a pick handed to the parameter page: the handle hit's names from its node on, or
    // (for null, an object hit or a short record) nothing.
    void SetHotSpot(const kglHitRecord* hit);

    // The main frame's pick-mode commands (modes 0 to 3), which the server's own mode requests
    // and finish requests end in: nothing while the page is busy; points (1) need a selection or
    // an active tool, control points (2) a selection. The active tool hears of the new mode.
    void RunPickModeCommand(int mode);
    // The main frame's finish-tool command: the page ends the waiting control's input; without
    // one (and while no new object waits for its place) an active tool that takes the finish as
    // the end of its input is done, else it leaves the point modes for objects and goes from
    // objects to points (to control points for the multi-object point editor). 1 when the tool
    // was done: the caller then starts the editing tool afresh.
    int RunFinishCommand();

    int32_t messageBoxOpen = 0;
    MTHotSpot hotSpot{};
    // Written by the parameter page when it starts and ends a tool.
    kglMTParameter* params = nullptr;
    int32_t paramCount = 0;
    kglModelingTool* activeTool = nullptr;
    kglParamPage* page = nullptr;
    int32_t activeToolId = -1;
    int32_t interactiveOverride = 0;
    // The main frame freezes the Control state while it repeats the last tool command.
    int32_t controlFrozen = 0;
    int32_t controlState = 0;
    uint8_t modeChangeInProgress = 0;
    // From a dragged point to the manipulator centre, for the snapping display.
    kglVector4 snapOffset{0, 0, 0, 1};

private:
    bool PageBusy() const;
    kglMTParameter* ParamRecord(int index) const;
    // The working plane's frame turned to the plane a perspective camera chooses.
    void ChooseViewPlane(kglLeaf& camera, kglVector4& x, kglVector4& y) const;

    kglApplication& app;
};
