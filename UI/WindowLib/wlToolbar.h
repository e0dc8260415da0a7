// "WL_Toolbar", a flow-layout container of buttons and separators, and "WL_XToolbar", the main
// tool bar: a scrolling stack of tool bars, each under a "WL_XTB_Tab" caption that folds it.
#pragma once

#include "UI/WindowLib/calc/wlGeometry.h"
#include "UI/WindowLib/wlWin32.h"

// One item of a tool bar; no window makes it a separator.
struct wlToolbarButton {
    HWND window = nullptr;
    wlRect rect;  // the caller gives the size as (0, 0, width, height); the layout the place
    int hidden = 0;
};

// Messages of "WL_Toolbar".
enum : UINT {
    wlTbSetFaceColour = WM_USER + 1,  // lParam -> two ints, the second the face colour
    wlTbGetInfo,                      // lParam -> two ints: count and face colour
    wlTbAddButton,                    // lParam -> wlToolbarButton; answers 1
    wlTbLayOut = WM_USER + 6,
    wlTbSetHidden,                    // wParam: the item's window, lParam: hidden
    wlTbSetBackground,                // lParam -> COLORREF or NULL
};
// Style bit: the bar sets its height to its rows ("open").
const DWORD wlTbOpen = 0x2;

// A section handed to the extended tool bar.
struct wlDockedBar {
    HWND bar = nullptr;
    int tag = 0;
    const WCHAR* title = nullptr;  // NULL takes the bar's window text
};

struct wlXToolbarColors {
    COLORREF face = 0xC0C0C0;
    COLORREF highlight = 0xFF8000;
    COLORREF face2 = 0xC0C0C0;
    COLORREF shadow = 0x808080;
    HCURSOR cursor = nullptr;  // the system arrow after creation
    HWND notify = nullptr;     // NULL: commands go to the parent
};

// Messages of "WL_XToolbar".
enum : UINT {
    wlXtbAddSection = WM_USER + 1,  // lParam -> wlDockedBar; answers 1
    wlXtbGetSection = WM_USER + 3,  // wParam: index, lParam -> wlDockedBar; answers 1
    wlXtbSetColors,                 // lParam -> wlXToolbarColors
    wlXtbGetColors,                 // lParam -> wlXToolbarColors
    wlXtbScroll,                    // wParam: signed pixels, positive moves the content down
    wlXtbPinCursor,                 // wParam: 1 keeps the cursor in place during tab drags
    wlXtbSetBackground,             // lParam -> COLORREF or NULL, for every bar
};

// Reads a key's state for the extended tool bar's modifiers; tests replace it.
extern SHORT(WINAPI* wlXToolbarKeyState)(int key);
