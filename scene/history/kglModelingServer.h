// The modelling server: the one interface through which tools and the world reach the user
// interface (new objects, work plane, view frame, prompts, message boxes, parameter controls,
// redraws, undo level, naming). Plug-ins and tools call its operations by position, so their
// order is fixed. Besides the interface: the server that accepts every call for documents
// without a user interface, and the headless server of batch runs and tests.
#pragma once

#include <cstdint>

#include "core/kglFastMesh.h"
#include "core/kglMatrix44.h"
#include "core/kglVector.h"

class kglNode;
class kglLeaf;
class kglWorld;
class kglModelingTool;
class kglMTParameter;
class kglUndoStore;
class kglHitRecord;

// The names of the tool handle under the cursor, starting at the handle's node: the node as a
// pointer, then its parameter index (low 16 bits), its item and any names the tool pushed.
struct MTHotSpot {
    int32_t count;
    uintptr_t names[64];
};

// Filled by GetViewDirection; the camera kinds give the fields their meaning.
struct kglViewDirection {
    int32_t kind;
    int32_t flag;
    kglVector4 point;
    kglVector4 direction;
};

// Flags of AddNode.
enum : int {
    MS_ADD_PLACE_INTERACTIVELY = 1,  // the object waits to be placed by a click in a view
    MS_ADD_KEEP_CURRENT = 2,         // the object does not become current
    MS_ADD_TO_ROOT = 8,
};

// MessageBox kinds: buttons in the low 16 bits, the icon in bits 16-30, a negative kind beeps.
enum : int {
    MS_BOX_OK = 0,
    MS_BOX_OK_CANCEL = 1,
    MS_BOX_YES_NO = 2,
    MS_BOX_YES_NO_CANCEL = 3,
    MS_BOX_QUESTION = 0x10000,
    MS_BOX_WARNING = 0x20000,
    MS_BOX_ERROR = 0x30000,
    MS_BOX_INFORMATION = 0x40000,
};
// MessageBox answers.
enum : int { MS_ANSWER_CANCEL = 0, MS_ANSWER_OK = 1, MS_ANSWER_NO = 2, MS_ANSWER_YES = 3 };

class kglModelingServer {
public:
    virtual kglFastMesh<kglNode*>* GetSelection() = 0;
    virtual kglWorld* GetWorld() = 0;
    virtual kglUndoStore* GetUndoStore() = 0;
    virtual int IsMessageBoxOpen() { return 0; }
    virtual int IsComponentMode() { return 0; }
    virtual int IsToolInteractive(kglModelingTool* tool) { return 0; }
    // Bit 0 X, bit 1 Y, bit 2 Z: movement allowed along that axis.
    virtual int GetAxisMask() { return 7; }
    // Flag 1 ignores the current object; flag 2 follows it only with the local frame on.
    virtual void GetWorkPlane(kglMatrix44* out, int flags) = 0;
    // The inverse of the work plane.
    virtual void GetWorkPlaneInverse(kglMatrix44* out, int flags);
    // out[0] x axis, out[1] y axis, out[2] origin, for placing new objects.
    virtual void GetViewFrame(kglVector4* out, int flags);
    virtual void CopyPlacement(kglNode* source, kglNode* target, kglMatrix44* matrix) = 0;
    // out = inverse(global(b)) x global(a): carries b's frame onto a's.
    virtual void GetRelativeTransform(kglNode* a, kglNode* b, kglMatrix44* out);
    virtual int IsPointInputActive() { return 0; }
    virtual int GetRendererId() { return -1; }
    virtual void AddNode(kglNode* node, int flags) = 0;
    virtual intptr_t RendererMessage(int rendererId, uint32_t message, intptr_t a, intptr_t b) { return 0; }
    virtual void RefreshBrowser(intptr_t ignored) {}
    virtual void RefreshParams(intptr_t ignored, intptr_t ignored2) {}
    virtual void ViewObjectChanged(kglLeaf* viewObject) {}
    virtual void SetParamState(kglModelingTool* tool, int index, int state) {}
    virtual void RedrawViews() {}
    virtual void ActivateParam(int index) {}
    virtual void FinishTool(int post) {}
    virtual void StartParamInput(int index) {}
    virtual void EndParamInput(int post) {}
    virtual void MaterialParamsChanged(intptr_t ignored) {}
    // Yes 3, No 2, OK 1, anything else 0.
    virtual int MessageBox(int toolId, const char16_t* text, int kind) { return 0; }
    virtual kglNode* GetCurrentGroup() { return nullptr; }
    // The object the user works on, which the edit tools start on; null when none.
    virtual kglNode* GetCurrentNode() { return nullptr; }
    virtual void ToolDone() {}
    virtual void RefreshParam(kglModelingTool* tool, int index, intptr_t b) {}
    virtual void ClearCurrent() {}
    virtual void AddToolOutput(kglModelingTool* tool, kglLeaf* leaf) {}
    virtual int IsPointEditing() = 0;
    virtual void MaterialChanged(intptr_t ignored) {}
    // which 0: the current view, else the second view.
    virtual void GetViewDirection(kglViewDirection* out, int which) {}
    virtual void SetInteractiveOverride(int flag) {}
    virtual void EnableObjectPicking(int flag) {}
    virtual void RefreshTimeLine() {}
    virtual void ScrollTimeLineToFrame() {}
    virtual void SetInputOrigin(const kglVector4* point) {}
    virtual void RedrawBrowser() = 0;
    virtual int IsControlKeyDown() = 0;
    virtual int IsFilteredOut(int value) = 0;
    virtual int GetInputParamIndex() { return -1; }
    virtual int StepUndoLevel(int decrement) { return 0; }
    virtual int IsInputLoopRunning() { return 0; }
    virtual int GetCurrentInputParam() { return -1; }
    virtual int GetPickMode() { return 0; }
    // Answers the previous mode.
    virtual int SetPickMode(int mode) { return 0; }
    virtual MTHotSpot* GetHotSpot() { return nullptr; }
    virtual void SetPrompt(const char16_t* text, int keep) {}
    virtual void ShowParamPrompt(intptr_t ignored) {}
    virtual void UpdateParamLayout(kglModelingTool* tool) {}
    // Names the node "<base> #<n>" with the next number of the tool's registry counter.
    virtual void NameNewObject(const char16_t* baseName, int toolId, kglNode* node) {}
    virtual void NameNewObjectByTool(kglModelingTool* tool, kglNode* node) {}
    virtual kglMTParameter* GetInputParamRecord() { return nullptr; }
    virtual kglHitRecord* ChooseHit() { return nullptr; }
    virtual kglVector4* ScreenToWorld(kglVector4* out, double depth);
    virtual int GetListSelected(int index, int item) { return 0; }
    virtual void SetListSelected(int index, int item, int selected) {}

    // --- Keys and hidden inputs: after the fixed operations, so that their places hold -------
    // Whether the Shift key is held; never while no user works the program.
    virtual int IsShiftKeyDown() { return 0; }
    // Keeps a leaf the tool hid while it is the page's tool and its input runs, so that
    // cancelling the tool shows the leaf again.
    virtual void RegisterHiddenOriginal(kglModelingTool* tool, kglLeaf* leaf) {}
    // Keeps the offset from a dragged point to the manipulator centre for the snapping display.
    virtual void SetSnapOffset(const kglVector4& offset) {}
    // Whether the virtual key (X 88, Y 89, Z 90 and the like) is held; never without a user.
    virtual int IsKeyDown(int virtualKey) { return 0; }
    // The frame's switch that keeps dragged handles from snapping; off without a user.
    virtual int IsSnapSuppressed() { return 0; }
    // The frame's switch ("3D" snapping) that lets an object snap move a dragged point off the
    // plane it is dragged in; on without a user, as the setting's default.
    virtual int CanSnapLeavePlane() { return 1; }
    // The leaf under a 32 x 32 pixel spot of the active view (y counted from the bottom), trying
    // previous first and never a selected object; null when there is none, while snapping is
    // suspended, when the world's snap flags ask for no object snap, and without views.
    virtual kglLeaf* PickObjectAt(int32_t x, int32_t y, kglNode* previous) { return nullptr; }

protected:
    // Servers are never deleted through the interface.
    ~kglModelingServer() = default;
};

// Accepts every call and does nothing: for documents without a user interface, such as the
// temporary world of a library preview.
class MyFakeModelingServer : public kglModelingServer {
public:
    kglFastMesh<kglNode*>* GetSelection() override { return nullptr; }
    kglWorld* GetWorld() override { return nullptr; }
    kglUndoStore* GetUndoStore() override { return nullptr; }
    void GetWorkPlane(kglMatrix44* out, int flags) override {}
    void GetWorkPlaneInverse(kglMatrix44* out, int flags) override {}
    void CopyPlacement(kglNode* source, kglNode* target, kglMatrix44* matrix) override {}
    void AddNode(kglNode* node, int flags) override {}
    int IsPointEditing() override { return 0; }
    void RedrawBrowser() override {}
    int IsControlKeyDown() override { return 1; }
    int IsFilteredOut(int value) override { return 1; }
};

// The server of a world without windows (batch runs, tests): new objects go into the world and
// are named, message boxes get the unattended answer, the work plane is the world frame and no
// key is ever down.
class kglHeadlessModelingServer : public kglModelingServer {
public:
    explicit kglHeadlessModelingServer(kglWorld* world) : world(world) {}

    kglFastMesh<kglNode*>* GetSelection() override { return &selection; }
    kglWorld* GetWorld() override { return world; }
    kglUndoStore* GetUndoStore() override { return nullptr; }
    void GetWorkPlane(kglMatrix44* out, int flags) override;
    void CopyPlacement(kglNode* source, kglNode* target, kglMatrix44* matrix) override;
    void AddNode(kglNode* node, int flags) override;
    int MessageBox(int toolId, const char16_t* text, int kind) override;
    kglNode* GetCurrentGroup() override { return currentGroup; }
    void ClearCurrent() override;
    int IsPointEditing() override { return 0; }
    void RedrawBrowser() override {}
    int IsControlKeyDown() override { return 0; }
    int IsFilteredOut(int value) override { return 0; }
    void NameNewObject(const char16_t* baseName, int toolId, kglNode* node) override;
    void NameNewObjectByTool(kglModelingTool* tool, kglNode* node) override;

    // Makes the node current and the only selected node; its group, or its parent, becomes the
    // group where new objects go.
    void SetCurrentNode(kglNode* node);
    kglNode* GetCurrentNode() override { return currentNode; }

private:
    kglWorld* world;
    kglFastMesh<kglNode*> selection;
    kglNode* currentNode = nullptr;
    kglNode* currentGroup = nullptr;
};

// The parts of the server's work that need no window, shared by every server.
// Names the node "<base> #<n>", n the tool's registry counter raised by one; an unregistered tool
// id counts from 0 every time.
void kglNameNewObject(const char16_t* baseName, int toolId, kglNode* node);
// kglNameNewObject with the tool's name and id.
void kglNameNewObjectByTool(kglModelingTool* tool, kglNode* node);
// Adds the node to the group; a leaf without a name gets its kind's default name.
void kglAddNewNode(kglNode* group, kglNode* node);
// The answer a message box of this kind gets when nobody can be asked: Yes where Yes is offered,
// else OK.
int kglUnattendedMessageBoxAnswer(int kind);
// Gives target the placement of source: the local matrix between siblings, else a local matrix
// that makes both global matrices equal. The matrix is set to the identity.
void kglCopyPlacement(kglNode* source, kglNode* target, kglMatrix44* matrix);
// Sets the node's local matrix so that its global matrix becomes global.
void kglPlaceAtGlobal(kglNode* node, const kglMatrix44& global);
// The axis (0 x, 1 y, 2 z) of the node's own frame that the server's current view looks most
// nearly along (the last of equals); a server that tells no view direction looks along the
// world's z.
int kglViewAxisOfNode(kglModelingServer& server, kglNode& node);
// Gives the node the current view's axes as its local matrix, about the view's origin or, with
// atWorldOrigin, the world's.
void kglPlaceInView(kglModelingServer& server, kglNode& node, bool atWorldOrigin = false);
