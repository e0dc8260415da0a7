// "WL_NumEdit", a number shown as right-aligned bold text with a dotted underline. A sideways
// drag changes it (the cursor hides and stays put, so the drag is unlimited), so does the wheel,
// and a click opens an edit box in its place whose message loop runs until the box closes.
#pragma once

#include "UI/WindowLib/wlControlClasses.h"

// Messages of the control.
enum : UINT {
    wlNumEditSetMode = WM_USER + 1,       // wParam != 0: integer mode
    wlNumEditGetValue = WM_USER + 2,      // wParam -> int or double receives the value
    wlNumEditSetValue = WM_USER + 3,      // integer: wParam; float: lParam -> double
    wlNumEditReformat = WM_USER + 4,
    wlNumEditPreferredHeight = WM_USER + 5,
    wlNumEditPreferredWidth = WM_USER + 6,
    wlNumEditOpen = WM_USER + 7,          // opens the edit box later (posted)
    wlNumEditEndEdit = WM_USER + 101,     // wParam: left with Tab; lParam: atom of the new text
    wlNumEditRunEdit = WM_USER + 102,     // opens the edit box and runs its loop
    wlNumEditLeaveLoop = WM_USER + 103,
};

// Codes sent to the parent in WM_COMMAND's high word.
enum {
    wlNumEditDragBegun = 100,
    wlNumEditChanged = 101,
    wlNumEditDragEnded = 102,
    wlNumEditOpened = 103,
    wlNumEditClosed = 104,
    wlNumEditTabbed = 105,
};
