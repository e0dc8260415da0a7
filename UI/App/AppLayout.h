// The window layout of the settings file applied to the main frame once it and its panels
// exist: floating panels placed and shown, docks built on the four sides, tool groups folded.
#pragma once

#include "UI/WindowLib/wlWin32.h"

#include <iterator>
#include <vector>

#include "UI/App/shell/kglLayoutSettings.h"
#include "UI/WindowLib/calc/wlGeometry.h"

class wlWndDockingView;
class wlWndInnerFrame;

struct AppLayoutWindows {
    HWND frame = nullptr;
    wlWndInnerFrame* innerFrame = nullptr;
    wlWndDockingView* panels[PANEL_COUNT] = {};  // in creation order, see kglPanel
    HWND toolsToolbar = nullptr;                 // holds one section bar per tool group
    // Moves a remembered rectangle onto the monitors.
    wlRect (*fitToMonitor)(const wlRect& r) = nullptr;
};

// What the frame does next: the commands to give its command handler in order, and where the
// dialogs that remember their place open.
struct AppLayoutResult {
    std::vector<int> commands;
    POINT dialogPositions[std::size(kglLayoutDialogs)] = {};
    bool dialogPlaced[std::size(kglLayoutDialogs)] = {};
    bool orthoAdjust = false;  // frame command 40143 is due after the restore
};

AppLayoutResult AppRestoreLayout(const AppLayoutWindows& windows, const char16_t* file);
