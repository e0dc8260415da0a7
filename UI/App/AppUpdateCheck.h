// The update check's windows: the dialog that offers a newer build and the check that fetches
// the list the settings name, offers its newest build of this version and notes the day.
#pragma once

#include "UI/WindowLib/wlDialog.h"
#include "core/kglString.h"

class kglApplication;

// The offer: the caption and the offer's two texts; OK accepts, Cancel (2) declines.
class Dlg_Update : public wlDialog {
public:
    enum : int { kTemplate = 719, kItemText = 1001, kItemNote = 1002 };
    int GetTemplate() override { return kTemplate; }
    INT_PTR DialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override;

    kglString caption, text, note;
};

// Opens an accepted update's address; tests replace it, since the shell would start a browser.
extern HINSTANCE(WINAPI* AppOpenAddress)(HWND owner, const WCHAR* verb, const WCHAR* file, const WCHAR* parameters,
                                   const WCHAR* folder, INT show);

// Downloads the list that "UpdatesHostURL" and "UpdatesFileURL" of the settings name into the
// temporary folder and offers its newest build of this version ("UpdatesVersionID", else the
// short version text) above this program's in Dlg_Update (template of resources), opening the
// address when accepted. Boxes go through the application unless quiet. A finished check
// writes the day as "UpdatesLastCheck"; a failed download leaves it.
void AppCheckForUpdates(kglApplication& app, HWND owner, HINSTANCE resources, int quiet);
