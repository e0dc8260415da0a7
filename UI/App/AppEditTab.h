// An edit field of a dialog made to behave inside the program's own message pump: the focus
// selects its text and switches the frame's shortcuts off until it leaves, Tab and Shift+Tab move
// through the dialog, and Enter commits the value by taking the focus away and back.
#pragma once

#include "UI/WindowLib/wlWin32.h"

// Subclasses control id of the dialog; its previous procedure is kept in the property "WndProc".
void AppSubclassEditForTab(HWND dialog, int id);
