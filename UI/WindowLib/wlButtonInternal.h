// What the button, its painting and its group pop-up share inside the library.
#pragma once

#include "UI/WindowLib/wlButton.h"

// Wine's uxtheme.h declares its functions without C linkage for C++.
extern "C" {
#include <uxtheme.h>
}

#include <vector>

struct wlButtonRecord {
    wlButtonImage image;
    int tracking = 0;
    HTHEME theme = nullptr;
    std::vector<HWND> members;  // on the group head: the members in the order added
    int hasBackground = 0;
    COLORREF background = 0xC0C0C0;
};

// The record of a "WL_Button" window, NULL for any other window.
wlButtonRecord* wlButtonRecordOf(HWND hwnd);
// Moves hwnd onto the rectangle of place in place's parent.
void wlMoveToPlaceOf(HWND hwnd, HWND place);
void wlPaintButton(HWND hwnd, const wlButtonRecord* rec, HDC dc);
// Creates the pop-up of head's group at (0, 0), closing one that is open.
HWND wlCreateButtonGroupPopup(HWND owner, HWND head, HINSTANCE instance, bool visible);
