// wlDialog, the base of every dialog: a template from a resource module, messages handled by the
// object through one dialog procedure, the item helpers every dialog reads and writes its
// controls with, and a help protocol keyed by a help context per dialog.
#pragma once

#include "UI/WindowLib/wlWin32.h"

class wlWindow;

class wlDialog {
public:
    wlDialog() = default;
    wlDialog(const wlDialog&) = delete;
    wlDialog& operator=(const wlDialog&) = delete;

    // The operations in the order of the class's operation table.
    virtual UINT GetClassStyle();
    virtual HICON GetClassIcon();
    virtual HCURSOR GetClassCursor();
    virtual INT_PTR GetClassBrush();
    virtual const WCHAR* GetClassMenuName();
    // NULL: the system dialog class, nothing registered.
    virtual const WCHAR* GetClassName();
    virtual int GetTemplate();
    virtual ~wlDialog();
    virtual int GetHelpContext();
    virtual INT_PTR DialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    virtual LONG SetStyle(LONG style);
    virtual LONG SetExStyle(LONG exStyle);
    virtual LONG_PTR SetId(LONG_PTR id);
    virtual LONG_PTR SetInstance(LONG_PTR module);

    int RegisterClass(HINSTANCE module);
    // The end code, or -1 (no parent and no class module, a failed registration, a template
    // that does not load). Without a class module the parent's is used.
    INT_PTR DoModal(HWND parent, HINSTANCE templateModule, HINSTANCE classModule);
    INT_PTR DoModal(const wlWindow& parent, HINSTANCE templateModule, HINSTANCE classModule);
    // The dialog's window, or NULL.
    HWND CreateModeless(HWND parent, HINSTANCE templateModule, HINSTANCE classModule);
    HWND CreateModeless(const wlWindow& parent, HINSTANCE templateModule, HINSTANCE classModule);

    HWND GetItem(int id) const { return GetDlgItem(window, id); }
    BOOL SetItemText(int id, const WCHAR* text) const;
    UINT GetItemText(int id, WCHAR* buffer, int capacity) const;
    void FocusItem(int id) const;
    LRESULT SendItemMessage(int id, UINT msg, WPARAM wParam, LPARAM lParam) const;
    void CheckButton(int id, UINT state) const;
    UINT IsButtonChecked(int id) const;
    void EnableItem(int id, BOOL enable) const;
    // Numbers with a unit suffix (NULL for none); reading takes the number at the start of the
    // text and answers 0 (value 0) when there is none.
    void SetItemInt(int id, int value, const WCHAR* suffix) const;
    int GetItemInt(int id, int* value) const;
    void SetItemDouble(int id, double value, const WCHAR* suffix) const;
    int GetItemDouble(int id, double* value) const;
    // Edit-style focus handling for a control: its text selected on focus, Tab and Enter moving
    // the focus.
    void SubclassItem(int id) const;

    HWND window = nullptr;

private:
    bool ModuleFor(HWND parent, HINSTANCE* classModule);
};

INT_PTR CALLBACK wlDialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK wlDialogClassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK wlDialogItemProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Whether Shift is held while a subclassed item takes Tab. Tests replace it: under Wine the
// asynchronous key state does not follow SetKeyboardState.
extern bool (*wlIsShiftHeld)();

// Help: a file, an owner, a stack of help contexts (each shown dialog pushes its own) and the
// help viewer call.
void wlHelpSetFile(const WCHAR* path);
void wlHelpSetOwner(HWND owner);
void wlHelpPushContext(int id);
int wlHelpPopContext();
void wlHelpShow();
void wlHelpQuit();
// The viewer call; tests replace it, since WinHelpW starts a viewer program.
extern BOOL (*wlHelpViewer)(HWND owner, const WCHAR* file, UINT command, ULONG_PTR data);
