// Hook procedures of the main frame's file dialogs (explorer style): the dialogs open centred on
// the frame, and the save dialogs keep the typed name's extension following the chosen type.
#pragma once

#include "UI/WindowLib/wlWin32.h"

#include <commdlg.h>

// Open, merge and macro dialogs: centred on the dialog owner's window at WM_INITDIALOG.
UINT_PTR CALLBACK AppCentringHook(HWND hook, UINT msg, WPARAM wParam, LPARAM lParam);
// Save As and export: centred likewise; on a change of type and on OK the name in the file name
// box ends in the chosen filter's first extension. The dialog record's lCustData points to the
// filter table positions of the dialog's types, in order (a std::vector<int>).
UINT_PTR CALLBACK AppSaveAsHook(HWND hook, UINT msg, WPARAM wParam, LPARAM lParam);
