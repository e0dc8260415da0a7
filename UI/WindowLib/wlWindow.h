// wlWindow, the base of every window of the program that is not a dialog: the object describes
// its window class through virtual queries, is bound to its window at WM_NCCREATE, and gets its
// messages through one shared window procedure, painting in OnPaint and the rest in DefProc.
// Also the library's background gradient and window placement helpers.
#pragma once

#include "UI/WindowLib/calc/wlGeometry.h"
#include "UI/WindowLib/wlWin32.h"

static_assert(sizeof(wlRect) == sizeof(RECT) && sizeof(wlPoint) == sizeof(POINT));

inline RECT* wlAsRect(wlRect* r) {
    return reinterpret_cast<RECT*>(r);
}
inline const RECT* wlAsRect(const wlRect* r) {
    return reinterpret_cast<const RECT*>(r);
}

class wlWindow {
public:
    wlWindow() = default;
    wlWindow(const wlWindow&) = delete;
    wlWindow& operator=(const wlWindow&) = delete;

    // The operations in the order of the class's operation table.
    virtual LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    virtual UINT GetClassStyle();
    virtual HICON GetClassIcon();
    virtual HCURSOR GetClassCursor();
    // A system colour index + 1, or 0 for no background brush.
    virtual INT_PTR GetClassBrush();
    virtual const WCHAR* GetClassMenuName();
    virtual const WCHAR* GetClassName();
    virtual DWORD GetStyle();
    virtual DWORD GetExStyle();
    virtual void OnPaint(HDC dc, const RECT* rect);
    virtual void OnReserved(LPARAM);
    virtual void OnPaintDone();
    virtual ~wlWindow();
    // Creates the window (NULL on failure); menu is the child id for a child window. Without a
    // module the parent's is used.
    virtual HWND Create(HWND parent, const WCHAR* title, int x, int y, int width, int height,
                        HMENU menu, HINSTANCE module);
    virtual LONG SetStyle(LONG style);
    virtual LONG SetExStyle(LONG exStyle);
    virtual LONG_PTR SetId(LONG_PTR id);
    virtual LONG_PTR SetInstance(LONG_PTR module);
    virtual LRESULT DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

    // 1 when the class is registered in the module, already or now.
    int RegisterClass(HINSTANCE module);
    HWND CreateTopLevel(HINSTANCE module, const WCHAR* title);
    HWND CreateChild(HWND parent);
    HINSTANCE GetInstance() const;
    HWND GetOwner() const;
    HDC GetDC() const { return ::GetDC(window); }
    int ReleaseDC(HDC dc) const { return ::ReleaseDC(window, dc); }
    HBITMAP LoadBitmap(int id) const;
    HCURSOR LoadCursor(int id) const;

    HWND window = nullptr;
};

LRESULT CALLBACK wlSharedWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The object bound to a window of this family; NULL for other windows.
wlWindow* wlWindowFromHandle(HWND hwnd);

void wlSetWindowRect(HWND hwnd, const wlRect& r);
// A window's rectangle in the client coordinates of another window (the screen's for NULL).
wlRect wlGetWindowRect(HWND hwnd, HWND in);
BOOL wlSetWindowPosLTRB(HWND hwnd, int left, int top, int right, int bottom);
// Moves a window keeping its size, resizes it keeping its position, or changes only its z-order.
BOOL wlSetWindowOrigin(HWND hwnd, int x, int y);
BOOL wlSetWindowExtent(HWND hwnd, int width, int height);
BOOL wlSetWindowAfter(HWND hwnd, HWND insertAfter);
// Selects an object into a device context; the previously selected object.
HGDIOBJ wlSelectObject(HDC dc, HGDIOBJ object);

// The gradient's colours (0 to 1) at the heights y1 and y2 of a window's client area. The
// gradient runs over the client area of the window's top-level window (a popup's owner).
void wlGetGradientColors(HWND hwnd, const int* y1, const int* y2, double colour1[3],
                         double colour2[3]);
// Paints the window's slice of the gradient over rect (NULL: its client area).
void wlFillGradient(HWND hwnd, HDC dc, const RECT* rect);
