// "WL_Button", the library's picture button (push, radio or toggle; a bitmap, an image of an
// image list or a text, from its title tokens "~B", "~H", "~I", "~T"), and its groups: one place
// on a tool bar that shows one member and opens the "WL_Btn_Group" pop-up of all of them.
#pragma once

#include "UI/WindowLib/wlWin32.h"

#include <commctrl.h>

// The part of a button's state callers set and read as a whole.
struct wlButtonImage {
    int checked = 0;
    HIMAGELIST imageList = nullptr;  // not owned
    HWND notify = nullptr;           // gets the command notifications besides or instead of the parent
    HWND groupHead = nullptr;        // holds the member list of the button's group
    int shown = 1;                   // 0: a member its group does not show
    const WCHAR* tooltipText;        // not owned; left unset
    HWND tooltip;                    // left unset
    COLORREF transparent = 0xFF00FF;
};

// Messages of "WL_Button".
enum : UINT {
    wlBtnSetImage = WM_USER + 1,  // lParam -> wlButtonImage
    wlBtnGetImage,                // lParam -> wlButtonImage
    wlBtnAddMember,               // wParam: the member's window
    wlBtnSetChecked,              // wParam: the state, no notification
    wlBtnGetChecked,
    wlBtnShowMember,              // make this button its group's shown member
    wlBtnOpenGroup,               // answers the pop-up
    wlBtnGetShownMember,
    wlBtnSetBackground,           // lParam -> COLORREF or NULL
};

// Low style bits of a button.
enum : DWORD {
    wlBtnPush = 0,
    wlBtnRadio = 1,
    wlBtnToggle = 2,
    wlBtnStretch = 4,
    wlBtnInvertChecked = 8,
};

// Notification codes in the high word of WM_COMMAND.
enum : WORD {
    wlBtnNotifyChecked = 100,
    wlBtnNotifyClicked = 101,
    wlBtnNotifyRightDown = 103,
    wlBtnNotifyRightUp = 104,
};
