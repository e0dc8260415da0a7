// The tool-input layer's share of the application: which parameter control waits for what, the
// reference of a pending point input, whether input was aborted, and the few application actions
// the tool page needs beyond the scene's application interface (undo steps, the edit tool, the
// active view, the message pump, macro lines). The application object is one; the page and its
// controls find it through the scene's application.
#pragma once

#include <cstdint>

#include "core/kglVector.h"

class WndParam;
class WndView3D;
class wlApp;

// One macro line of the page or a parameter control: code 8 bare; 11 value; 12, 17, 18 item;
// 13, 14 text; 15, 16, 19 tool id and index only.
struct ParamMacroEvent {
    int32_t code = 0;
    int32_t toolId = 0;
    int32_t index = 0;
    double value = 0;
    int32_t item = 0;
    const char16_t* text = nullptr;
};

class ToolInputHost {
public:
    // The control of that kind whose input is pending, null when none; WaitingParam is the one
    // of any kind.
    WndParam* WaitingPointParam = nullptr;
    WndParam* WaitingObjectParam = nullptr;
    WndParam* WaitingEntityParam = nullptr;
    WndParam* WaitingListParam = nullptr;
    WndParam* WaitingParam = nullptr;
    kglVector4 PointInputReference{0, 0, 0, 1};
    // Raised when input is aborted; the object and entity list controls read it, the main frame
    // clears it.
    bool InputAborted = false;
    // Raised by whatever changes the document; a started tool records an undo step for it.
    int32_t changed = 0;

    // Marks the document modified and records an undo step; 0 when the snapshot failed.
    virtual int PushUndo() { return 1; }
    // The tool remembered from the construction history is forgotten; the edit tool of the
    // current selection starts.
    virtual void ForgetToolFromHistory() {}
    virtual void StartEditTool() {}
    virtual WndView3D* ActiveView() { return nullptr; }
    // The application's message pump; null where no loop can run.
    virtual wlApp* MessagePump() { return nullptr; }
    virtual void WriteMacro(const ParamMacroEvent& event) {}
    virtual void SuspendMacro(int flag) {}
    // The input loop has ended: what was held back until it had gone may run now.
    virtual void InputLoopEnded() {}
    // The window of the tool bar button that starts the tool of that id, 0 when none.
    virtual uintptr_t ToolButton(int32_t toolId) { return 0; }

protected:
    ~ToolInputHost() = default;
};

// The application's tool-input layer; while the application has none (the headless one), a spare
// that holds state and does nothing.
ToolInputHost& GetToolInputHost();
