// The macro player's logic: the macro text in one buffer, one event replayed per step, and the
// window message each step leaves to be posted after its delay. Its host (the application)
// moves the pointer, clicks controls and finds views; the player itself touches no window. The
// buffer, the line position and the press without a release are shared between the player's
// thread and the user-interface thread, under one lock.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "UI/App/shell/MacroViewScale.h"

// Window messages the player leaves to be posted, with their Win32 values.
enum : uint32_t {
    MACRO_WM_COMMAND = 0x111, MACRO_WM_CHAR = 0x102, MACRO_WM_MOUSEMOVE = 0x200, MACRO_WM_LBUTTONDOWN = 0x201,
    MACRO_WM_LBUTTONUP = 0x202, MACRO_WM_RBUTTONDOWN = 0x204, MACRO_WM_RBUTTONUP = 0x205,
};

// A message to a window (null for none) and the wait before it is posted.
struct MacroMessage {
    uintptr_t window = 0;
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
    unsigned delayMs = 0;
};

// The value a parameter line sets: a double (11), an int (12) or a text (13, 14).
struct MacroParamValue {
    int code = 0;
    double number = 0;
    int integer = 0;
    std::u16string text;
};

// What the player asks of the user interface. Every call comes from the player's thread.
class MacroPlayerHost {
public:
    // Ends playback the way Escape does (App::StopMacro); the player calls it at the macro's end.
    virtual void StopPlayback() = 0;
    // Shows the tool page's docking view when it is hidden and tells whether it did; hides it
    // again when shown says so.
    virtual bool ShowToolPage() = 0;
    virtual void HideToolPage(bool shown) = 0;
    // View number index: its window and client frame; false when there is no such view.
    virtual bool View(int index, uintptr_t& window, MacroViewFrame& frame) = 0;
    // Moves the pointer smoothly to the client point of the window; returns when it is there
    // or playback was stopped.
    virtual void GlideTo(uintptr_t window, int x, int y) = 0;
    virtual void SetPointer(uintptr_t window, int x, int y) = 0;
    // Shows the tool's button being pressed; the command that starts the tool, 0 for a tool
    // id that nothing registered.
    virtual unsigned ShowToolButton(int toolId) = 0;
    // A tutorial message, shown until the user closes it.
    virtual void ShowMessage(const std::u16string& text) = 0;
    virtual void TypeChar(char16_t c) = 0;
    // Glides to the command's tool bar button when the player knows one; clears `modified`.
    virtual void ShowCommand(unsigned command) = 0;
    // Clicks the parameter control (item of a choice); false when the page's tool is another
    // or has no such parameter.
    virtual bool ClickParameter(int toolId, int index, int item) = 0;
    // Stores a clicked parameter's value, refreshes its control and tells the tool.
    virtual void SetParameter(int index, const MacroParamValue& value) = 0;
    // The kind of view index's camera object (5 parallel, 6 perspective), 0 for no view or
    // camera; the camera's three vectors and scalar; its display mode (camera message 34).
    virtual int CameraKind(int view) = 0;
    virtual void SetCamera(int view, const double values[10]) = 0;
    virtual void SetDisplayMode(int view, int mode) = 0;
    virtual uintptr_t FrameWindow() = 0;
    virtual uintptr_t ToolPageWindow() = 0;

protected:
    ~MacroPlayerHost() = default;
};

class MacroPlayer {
public:
    // The largest macro file the player takes, in bytes.
    static constexpr size_t kMaxBytes = 16u << 20;

    // Takes the file's bytes (16-bit little-endian characters) as the macro to play; false
    // when they are too many. Playback starts at the first line.
    bool Load(const std::string& bytes);
    bool Playing();
    // Replays one event; 0 when playback is over (the macro ended or was stopped).
    int Step(MacroPlayerHost& host);
    // The message the last step left, posted through post under the lock unless playback was
    // stopped meanwhile.
    const MacroMessage& Pending() const { return pending; }
    void PostPending(const std::function<void(const MacroMessage&)>& post);
    // Frees the buffer once; false when nothing was playing. release is then the release of a
    // replayed press that had none yet (window null when there is none).
    bool Stop(MacroMessage& release);

private:
    // The current line after skipped ones, copied under the lock; false once the buffer is gone.
    bool CurrentLine(std::u16string& line);
    // Past the current line and the empty and comment lines after it; false once stopped.
    bool Advance();
    // Replays the event of the line; false when playback stopped during it.
    bool Replay(MacroPlayerHost& host, int code, const std::u16string& line);
    bool ReplayMouse(MacroPlayerHost& host, int code, const std::u16string& line);
    void SkipIgnored();

    std::mutex lock;
    std::u16string text;  // the lines, each ended by a terminator, then "#"
    bool loaded = false;
    size_t position = 0;
    MacroMessage pending;
    MacroMessage pressed;  // a replayed press without its release
    int previousCode = -1;
    bool pageShown = false;
};
