// Property pages: copying a template's controls into the host's dialog, and the page list kept
// as a property of the host.
#include "UI/WindowLib/wlPropertySheet.h"

#include <new>

namespace {

// Names the window property on the host that holds its PageList. SelectPage sets it and Destroy
// removes it.
const WCHAR kProperty[] = L"wlPropertySheet";

using PageList = kglSafeMesh<wlPropertyPage>;

PageList* Pages(HWND host) {
    return host ? static_cast<PageList*>(GetPropW(host, kProperty)) : nullptr;
}

// Searches the list linearly by template identifier. Returns null when the host has no list or no
// such page.
wlPropertyPage* FindPage(HWND host, int templateId) {
    PageList* pages = Pages(host);
    if (!pages) return nullptr;
    for (wlPropertyPage& page : *pages)
        if (page.templateId == templateId) return &page;
    return nullptr;
}

// The template's dialog serves only as a source to copy controls from, so it handles nothing
// itself.
INT_PTR CALLBACK InertDialogProc(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}

// A new hidden copy of a template's control at origin + its place in the template, in parent.
HWND CopyControl(HWND control, HWND dialog, POINT origin, HWND parent, HINSTANCE instance) {
    RECT r;
    GetWindowRect(control, &r);
    POINT corner = {r.left, r.top};
    // Turns the control's screen rectangle into a place in the template dialog's client area;
    // CopyControl then adds this to origin.
    ScreenToClient(dialog, &corner);
    int width = r.right - r.left, height = r.bottom - r.top;
    WCHAR className[256] = {}, text[256] = {};
    GetClassNameW(control, className, 256);
    GetWindowTextW(control, text, 256);
    // A combo box is as high as its field; its copy also takes the room of the dropped list.
    if (lstrcmpiW(className, L"combobox") == 0) {
        RECT dropped = {};
        SendMessageW(control, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
        height += dropped.bottom - dropped.top;
    }
    // Copies start hidden; wlPropertySheet_EnablePage shows them.
    DWORD style = DWORD(GetWindowLongW(control, GWL_STYLE)) & ~DWORD(WS_VISIBLE);
    DWORD exStyle = DWORD(GetWindowLongW(control, GWL_EXSTYLE));
    // The identifier is kept, so the copy's notifications reach the parent under the template's
    // control identifier.
    auto id = reinterpret_cast<HMENU>(GetWindowLongPtrW(control, GWLP_ID));
    HWND copy = CreateWindowExW(exStyle, className, text, style, origin.x + corner.x,
                                origin.y + corner.y, width, height, parent, id, instance, nullptr);
    // The copy gets the stock GUI font, not the template's font.
    if (copy) SendMessageW(copy, WM_SETFONT, WPARAM(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    return copy;
}

}  // namespace

int wlPropertySheet_SelectPage(int templateId, HWND host, HINSTANCE instance) {
    if (!host) return 0;
    // A page that already exists is left as it is and counts as success.
    if (FindPage(host, templateId)) return 1;
    HWND parent = GetParent(host);
    if (!instance) instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(parent, GWLP_HINSTANCE));
    PageList* pages = Pages(host);
    if (!pages) {
        pages = new (std::nothrow) PageList;
        if (!pages) return 0;
        // The list lives as a property of the host until wlPropertySheet_Destroy deletes it.
        SetPropW(host, kProperty, pages);
    }
    HWND dialog = CreateDialogParamW(instance, MAKEINTRESOURCEW(templateId), parent,
                                     InertDialogProc, 0);
    // No template, no page: a missing page must not pass for one.
    if (!dialog) return 0;
    wlPropertyPage page;
    page.templateId = templateId;
    // Room for 32 characters keeps at most 31 plus the terminating null.
    GetWindowTextW(dialog, page.title, 32);
    POINT origin = {0, 0};
    // origin becomes the host's client top-left in the parent's client coordinates; CopyControl
    // adds each control's template place to it.
    MapWindowPoints(host, parent, &origin, 1);
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        page.controls.Append(CopyControl(c, dialog, origin, parent, instance));
    // The template dialog is no longer needed once its children are copied.
    DestroyWindow(dialog);
    // When the list cannot take the page, the page's copies are destroyed so that no hidden
    // controls are left behind.
    if (!pages->Append(page)) {
        for (HWND c : page.controls)
            if (c) DestroyWindow(c);
        return 0;
    }
    return 1;
}

void wlPropertySheet_EnablePage(HWND host, int templateId, int show) {
    if (wlPropertyPage* page = FindPage(host, templateId))
        for (HWND c : page->controls) ShowWindow(c, show ? SW_SHOW : SW_HIDE);
}

int wlPropertySheet_GetPageTitle(HWND host, int templateId, WCHAR* destination) {
    wlPropertyPage* page = destination ? FindPage(host, templateId) : nullptr;
    if (!page) return 0;
    lstrcpynW(destination, page->title, 32);
    return 1;
}

void wlPropertySheet_Destroy(HWND host) {
    PageList* pages = Pages(host);
    if (!pages) return;
    for (wlPropertyPage& page : *pages)
        for (HWND c : page.controls)
            if (c && IsWindow(c)) DestroyWindow(c);
    // The property is removed before the list is freed, so Pages never returns a freed list.
    RemovePropW(host, kProperty);
    delete pages;
}
