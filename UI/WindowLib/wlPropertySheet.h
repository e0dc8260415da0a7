// Property pages from dialog templates: each page's controls are copied once, hidden, into the
// dialog at a placeholder window (the host), so that the dialog's own procedure drives them by
// control identifier. The caller shows one page at a time and uses each page's title for a tab.
#pragma once

#include "UI/WindowLib/wlWin32.h"
#include "core/kglFastMesh.h"

struct wlPropertyPage {
    int templateId = 0;                // the page's key
    WCHAR title[32] = {};              // the template's caption, at most 31 characters
    kglFastMesh<HWND> controls;        // the copies, in the template's child order
};

// Adds the page of a dialog template to the host, hidden; 1 when the page exists afterwards,
// also when it already did. A NULL instance takes the module of the host's parent.
int wlPropertySheet_SelectPage(int templateId, HWND host, HINSTANCE instance);
// Shows every control of the page for a non-zero show, hides them otherwise.
void wlPropertySheet_EnablePage(HWND host, int templateId, int show);
// Copies the page's title into destination (room for 32 characters); 0 when there is none.
int wlPropertySheet_GetPageTitle(HWND host, int templateId, WCHAR* destination);
// Destroys every page's controls and frees the host's page list.
void wlPropertySheet_Destroy(HWND host);
