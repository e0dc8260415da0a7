// The library's own control classes, created by class name from code or dialog templates:
// wlRegisterControls registers them all for one module, one registration function per class.
#pragma once

#include "UI/WindowLib/wlWin32.h"

// Registers the ten control classes for hInstance in a fixed order; 0 as soon as one fails
// (the later ones stay unregistered) or for a NULL instance, else 1.
int wlRegisterControls(HINSTANCE hInstance);

// Registers one control class: no class extra bytes, icon or menu; extraBytes 0 or
// sizeof(LONG_PTR) for the control's state, the system cursor (NULL for none) and a system colour
// index + 1 for the background (0 for none). Nonzero on success.
BOOL wlRegisterControlClass(HINSTANCE hInstance, const WCHAR* name, UINT style, int extraBytes,
                            const WCHAR* cursor, int background, WNDPROC proc);

// Each registers one class for hInstance with RegisterClassW and answers nonzero on success.
BOOL wlRegisterListboxXTextClass(HINSTANCE hInstance); // "wlListboxXText"
BOOL wlRegisterButtonClass(HINSTANCE hInstance);       // "WL_Button"
BOOL wlRegisterToolbarClass(HINSTANCE hInstance);      // "WL_Toolbar"
BOOL wlRegisterXToolbarClass(HINSTANCE hInstance);     // "WL_XToolbar"
BOOL wlRegisterXToolbarTabClass(HINSTANCE hInstance);  // "WL_XTB_Tab"
BOOL wlRegisterButtonGroupClass(HINSTANCE hInstance);  // "WL_Btn_Group"
BOOL wlRegisterColorClass(HINSTANCE hInstance);        // "WL_Color"
BOOL wlRegisterCaptionBoxClass(HINSTANCE hInstance);   // "WL_CBox"
BOOL wlRegisterNumEditClass(HINSTANCE hInstance);      // "WL_NumEdit": class style 0, no window
                                                       // extra bytes, IDC_SIZEWE, no background
BOOL wlRegisterLabelEditClass(HINSTANCE hInstance);    // "WL_LabelEdit"
