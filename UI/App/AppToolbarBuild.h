// The application's tool bars built as windows: the modelling-tool bar (a section per tool group,
// a button per tool, sub-groups sharing one place) with the Tools menu, and the mode and snap
// bars from their rows. A build replaces its bar whole: the old buttons' tool tips are taken back
// from the tooltip control, the old window goes with its buttons, and the image list they drew
// from is destroyed, so rebuilding keeps the handle counts flat.
#pragma once

#include "UI/WindowLib/wlWin32.h"

#include <commctrl.h>

#include <vector>

#include "UI/App/shell/kglToolbarLayout.h"
#include "UI/App/shell/kglToolbarPlan.h"

// What every bar is built with.
struct AppBarContext {
    HWND parent = nullptr;       // the docking view that holds the bar
    HINSTANCE module = nullptr;  // the program's own file: window classes, bitmaps, cursor
    HWND notify = nullptr;       // the main frame, which runs the buttons' commands
    HWND tooltip = nullptr;      // the shared tooltip control
    int imageSize = 0;
};

// A bar window and the image list its buttons draw from; the list is the bar's.
struct AppBar {
    HWND window = nullptr;
    HIMAGELIST images = nullptr;
};

// The mode or snap bar: one button per row, null for a gap.
struct AppCommandBar : AppBar {
    std::vector<HWND> buttons;
    // The button of a command, null when the bar has none.
    HWND Button(UINT command) const;
};

// A tool group's section of the modelling-tool bar and its sub-menu of the Tools menu.
struct AppToolGroupBar {
    HWND bar;
    HMENU menu;
};

struct AppToolBar : AppBar {
    kglToolbarPlan plan;                    // holds the tip texts the buttons show
    std::vector<AppToolGroupBar> toolbars;  // one per group of the plan
    std::vector<HWND> toolButtons;          // one per entry of the plan
    std::vector<int32_t> toolButtonTools;   // the registry index each button starts
};

struct AppToolBarOptions {
    int pinCursor = 1;              // a tab drag keeps the cursor in place
    HFONT font = nullptr;           // of the section titles; null keeps the bar's own
    HMENU frameMenu = nullptr;      // its item 4 is the Tools menu
    const WCHAR* menuTitle = L"";   // of the Tools menu
};

// The registry's tools on a new "WL_XToolbar" in place of bar.window, and a new Tools menu at
// position 4 of the frame menu in place of the one there.
void AppBuildToolBar(AppToolBar& bar, const AppBarContext& context, const AppToolBarOptions& options);
// The rows' buttons on a new "WL_Toolbar" in place of bar.window: the mode bar's pictures are
// its rows' bitmaps, the snap bar's the images of one strip bitmap.
void AppBuildModeBar(AppCommandBar& bar, const AppBarContext& context);
void AppBuildSnapBar(AppCommandBar& bar, const AppBarContext& context);
// Presses the snap buttons that show the state and releases the others.
void AppShowSnapState(const AppCommandBar& bar, const kglSnapButtonState& state);
// The images of a bar whose window has gone with its parent.
void AppFreeBarImages(AppBar& bar);
