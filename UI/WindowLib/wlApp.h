// wlApp, the application object base: the program's one message pump with its three registries
// (hot keys, accelerator tables, message filters), the module handles and the resource texts.
#pragma once

#include "UI/WindowLib/calc/wlHotKeyCalc.h"
#include "UI/WindowLib/wlWin32.h"
#include "core/kglFastMesh.h"

// A key delivered to a fixed window whatever window has the focus. modifiers: bit 0 Shift,
// bit 1 Ctrl, bit 2 Alt.
struct wlHotKey {
    HWND window;
    int key;
    int modifiers;
    wlHotKey() : window(nullptr), key(0), modifiers(0) {}
    wlHotKey(HWND w, int k, int m) : window(w), key(k), modifiers(m) {}
};

// An accelerator table translated for a window. table stays the caller's: the list only refers
// to it. Once commands have been taken out of it, the list translates with a table of its own
// making (rebuilt), which it alone destroys.
struct wlAccTable {
    HWND window;
    HACCEL table;
    HACCEL rebuilt;
    int emptied;  // every entry was taken out: nothing is translated
    wlAccTable() : window(nullptr), table(nullptr), rebuilt(nullptr), emptied(0) {}
    wlAccTable(HWND w, HACCEL t) : window(w), table(t), rebuilt(nullptr), emptied(0) {}
};

// A message range: with pass 0 the messages first..last are dropped; otherwise only they pass.
struct wlMsgRange {
    int pass;
    unsigned first;
    unsigned last;
};

// A filter owns its copy of the ranges; the copy's address is the filter's handle.
struct wlMsgFilter {
    int count = 0;
    wlMsgRange* ranges = nullptr;

    wlMsgFilter() = default;
    wlMsgFilter(const wlMsgFilter& other);
    wlMsgFilter(wlMsgFilter&& other) noexcept;
    wlMsgFilter& operator=(const wlMsgFilter& other);
    wlMsgFilter& operator=(wlMsgFilter&& other) noexcept;
    ~wlMsgFilter();
};

class wlApp {
public:
    wlApp();
    virtual ~wlApp();
    // The first look at every message Run takes: zero drops it uncounted.
    virtual int PreTranslateMessage(MSG* msg);
    // Called by Run in peek mode whenever the queue is empty.
    virtual void OnIdle();

    int SetInstance(HINSTANCE module);

    // Processes count messages (-1: until WM_QUIT) of window and range. Answers 0 when they were
    // processed, 1 when it took WM_QUIT (its exit code is kept, GetQuitCode, so that a caller
    // unwinding a nested loop can post it again), -1 when GetMessageW failed.
    int Run(int peekMode, HWND window, unsigned messageMin, unsigned messageMax, int count,
            int noWait);
    int GetQuitCode() const { return quitCode; }
    void SetMessageRange(unsigned min, unsigned max);

    int AddHotKey(const wlHotKey& hotKey);
    int RemoveHotKey(int key, int modifiers);
    void ClearHotKeys();
    void EnableHotKeys(int on);
    int DispatchHotKeys(MSG* msg);

    int AddAccelerators(const wlAccTable& table);
    int RemoveAccelerators(HACCEL table);
    void ClearAccelerators();
    int RemoveAcceleratorCommand(int command);
    int TranslateAccelerators(MSG* msg);

    wlMsgRange* AddMessageFilter(const wlMsgRange* ranges, int count);
    void RemoveMessageFilter(const wlMsgRange* handle);
    int IsFiltered(const MSG* msg);

    // Resource texts into two static buffers, so that a message and its caption can be held at
    // once; each stays valid until the next call of the same loader.
    const WCHAR* LoadString(unsigned id, int fromResourceModule);
    const WCHAR* LoadString2(unsigned id, int fromResourceModule);
    HBITMAP LoadBitmap(int id);
    HCURSOR LoadCursor(int id);
    HMENU LoadMenu(int id);

    int hotKeysEnabled = 1;
    HINSTANCE instance = nullptr;
    HINSTANCE resourceModule = nullptr;
    kglFastMesh<wlHotKey> hotKeys;
    kglFastMesh<wlAccTable> accelerators;
    kglSafeMesh<wlMsgFilter> filters;
    unsigned messageMin = 0, messageMax = 0;

private:
    int ProcessMessage(MSG* msg);
    int quitCode = 0;
};

// The module that holds the window library's own code.
HMODULE wlGetLibraryModule();
