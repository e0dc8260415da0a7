// The help protocol of dialogs: the help file, its owner and the stack of help contexts.
#include "UI/WindowLib/wlDialog.h"
#include "core/kglFastMesh.h"

namespace {

WCHAR gHelpFile[256];
HWND gHelpOwner = nullptr;
kglFastMesh<unsigned long> gContexts;
int gHelpOpened = 0;

BOOL CallWinHelp(HWND owner, const WCHAR* file, UINT command, ULONG_PTR data) {
    return WinHelpW(owner, file, command, data);
}

}  // namespace

BOOL (*wlHelpViewer)(HWND, const WCHAR*, UINT, ULONG_PTR) = CallWinHelp;

void wlHelpSetFile(const WCHAR* path) {
    // Cut to the buffer: a longer path names no help file.
    gHelpFile[0] = 0;
    if (path && lstrlenW(path) < 256) lstrcpynW(gHelpFile, path, 256);
}

void wlHelpSetOwner(HWND owner) {
    gHelpOwner = owner;
}

void wlHelpPushContext(int id) {
    gContexts.Append((unsigned long)(long)id);
}

int wlHelpPopContext() {
    uint32_t n = gContexts.GetCount();
    if (!n) return -1;
    int id = int(long(gContexts[n - 1]));
    gContexts.Remove(n - 1, 1);
    return id;
}

void wlHelpShow() {
    // Without a help file there is nothing to show.
    if (!gHelpFile[0]) return;
    uint32_t n = gContexts.GetCount();
    int top = n ? int(long(gContexts[n - 1])) : -1;
    if (top != -1)
        wlHelpViewer(gHelpOwner, gHelpFile, HELP_CONTEXT, ULONG_PTR(top));
    else
        wlHelpViewer(gHelpOwner, gHelpFile, HELP_INDEX, 0);
    gHelpOpened = 1;
}

void wlHelpQuit() {
    if (gHelpOpened && gHelpFile[0]) wlHelpViewer(gHelpOwner, gHelpFile, HELP_QUIT, 0);
    gHelpOpened = 0;
}
