// Class registration, window creation, the shared window procedure and the base handlers.
#include "UI/WindowLib/wlWindow.h"

#include "UI/WindowLib/calc/wlGradientCalc.h"

// Paint and print requests both end in OnPaint, so a subclass draws once for the screen and for
// WM_PRINTCLIENT; every other message goes through the virtual DefProc.
LRESULT wlWindow::WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        OnPaint(dc, &ps.rcPaint);
        EndPaint(hwnd, &ps);
        // OnPaintDone runs after EndPaint, when the paint DC has already been released, so it
        // can't draw with it.
        OnPaintDone();
        return 0;
    }
    if (msg == WM_PRINTCLIENT) {
        // A caller asking with PRF_CHECKVISIBLE gets nothing drawn for a hidden window.
        if ((lParam & PRF_CHECKVISIBLE) && !(GetWindowLongW(hwnd, GWL_STYLE) & WS_VISIBLE))
            return 0;
        if (lParam & PRF_CLIENT) {
            RECT r;
            GetClientRect(hwnd, &r);
            // A print has no update region, so the whole client rectangle is passed as the area to
            // paint.
            OnPaint(reinterpret_cast<HDC>(wParam), &r);
        }
        return 0;
    }
    return DefProc(hwnd, msg, wParam, lParam);
}

UINT wlWindow::GetClassStyle() {
    return CS_VREDRAW | CS_HREDRAW;
}
HICON wlWindow::GetClassIcon() {
    return LoadIconW(nullptr, IDI_APPLICATION);
}
HCURSOR wlWindow::GetClassCursor() {
    return LoadCursorW(nullptr, IDC_ARROW);
}
INT_PTR wlWindow::GetClassBrush() {
    return COLOR_WINDOW + 1;
}
const WCHAR* wlWindow::GetClassMenuName() {
    return nullptr;
}
const WCHAR* wlWindow::GetClassName() {
    return L"wlWindow";
}
DWORD wlWindow::GetStyle() {
    return 0;
}
DWORD wlWindow::GetExStyle() {
    return 0;
}
void wlWindow::OnPaint(HDC, const RECT*) {}
void wlWindow::OnReserved(LPARAM) {}
void wlWindow::OnPaintDone() {}

// wlSharedWndProc clears window at WM_NCDESTROY, so deleting an object whose window is already
// gone destroys nothing.
wlWindow::~wlWindow() {
    if (window && IsWindow(window)) DestroyWindow(window);
}

HWND wlWindow::Create(HWND parent, const WCHAR* title, int x, int y, int width, int height,
                      HMENU menu, HINSTANCE module) {
    // Without a module the parent's instance is used; with neither, creation fails before any
    // class is registered.
    if (!module && parent)
        module = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(parent, GWLP_HINSTANCE));
    if (!module) return nullptr;
    // Registration is tried before each creation and returns at once when the class already exists
    // in the module, so the first Create in a module registers it.
    RegisterClass(module);
    // this travels as the creation parameter; wlSharedWndProc binds it at WM_NCCREATE, so later
    // creation messages already reach this object's virtual handlers before CreateWindowExW
    // returns.
    window = CreateWindowExW(GetExStyle(), GetClassName(), title, GetStyle(), x, y, width, height,
                             parent, menu, module, this);
    return window;
}

LONG wlWindow::SetStyle(LONG style) {
    return SetWindowLongW(window, GWL_STYLE, style);
}
LONG wlWindow::SetExStyle(LONG exStyle) {
    return SetWindowLongW(window, GWL_EXSTYLE, exStyle);
}
LONG_PTR wlWindow::SetId(LONG_PTR id) {
    return SetWindowLongPtrW(window, GWLP_ID, id);
}
LONG_PTR wlWindow::SetInstance(LONG_PTR module) {
    return SetWindowLongPtrW(window, GWLP_HINSTANCE, module);
}

// For button and static colour messages only: the control's text is drawn transparently and a
// hollow brush is returned, so the background behind it shows through.
LRESULT wlWindow::DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg != WM_CTLCOLORBTN && msg != WM_CTLCOLORSTATIC)
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    HDC dc = reinterpret_cast<HDC>(wParam);
    HWND control = reinterpret_cast<HWND>(lParam);
    SetBkMode(dc, TRANSPARENT);
    // The low four bits of a button's style are its type; only plain and automatic check boxes get
    // the gradient, other buttons just the hollow brush.
    LONG type = GetWindowLongW(control, GWL_STYLE) & 0xF;
    WCHAR name[129] = {};
    GetClassNameW(control, name, 128);
    bool check =
        lstrcmpiW(name, L"button") == 0 && (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX);
    // Check boxes and edits get their own slice of the gradient painted into their DC first, so
    // they match what lies behind them.
    if (check || lstrcmpiW(name, L"edit") == 0) {
        wlFillGradient(control, dc, nullptr);
        return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
    }
    // Track bars keep the system colours.
    if (lstrcmpiW(name, L"msctls_trackbar32") == 0)
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
}

int wlWindow::RegisterClass(HINSTANCE module) {
    if (!module) return 0;
    WNDCLASSW wc = {};
    // An existing class of that name is reused as it is, with the style, brush and cursor of
    // whichever object registered it first.
    if (GetClassInfoW(module, GetClassName(), &wc)) return 1;
    wc.style = GetClassStyle();
    // Every class shares this procedure; wlWindowFromHandle relies on it to tell the library's
    // windows from others.
    wc.lpfnWndProc = wlSharedWndProc;
    wc.hInstance = module;
    wc.hIcon = GetClassIcon();
    wc.hCursor = GetClassCursor();
    // The value is a system colour index plus one, which the class takes in place of a brush
    // handle; 0 leaves erasing to the window.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(GetClassBrush());
    wc.lpszMenuName = GetClassMenuName();
    wc.lpszClassName = GetClassName();
    return RegisterClassW(&wc) ? 1 : 0;
}

HWND wlWindow::CreateTopLevel(HINSTANCE module, const WCHAR* title) {
    HWND w = Create(nullptr, title, CW_USEDEFAULT, 0, CW_USEDEFAULT, 0, nullptr, module);
    return IsWindow(w) ? w : nullptr;
}

HWND wlWindow::CreateChild(HWND parent) {
    // For a child, CW_USEDEFAULT gives position and size zero, so the caller places it afterwards.
    return Create(parent, nullptr, CW_USEDEFAULT, 0, CW_USEDEFAULT, 0, nullptr, nullptr);
}

HINSTANCE wlWindow::GetInstance() const {
    return reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(window, GWLP_HINSTANCE));
}

HWND wlWindow::GetOwner() const {
    return reinterpret_cast<HWND>(GetWindowLongPtrW(window, GWLP_HWNDPARENT));
}

HBITMAP wlWindow::LoadBitmap(int id) const {
    return LoadBitmapW(GetInstance(), MAKEINTRESOURCEW(id));
}

HCURSOR wlWindow::LoadCursor(int id) const {
    return LoadCursorW(GetInstance(), MAKEINTRESOURCEW(id));
}

LRESULT CALLBACK wlSharedWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NCCREATE) {
        auto* self =
            static_cast<wlWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        // A window made by class name alone, without an object, has a NULL creation parameter and
        // gets only default handling.
        if (self) {
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
            self->window = hwnd;
        }
    }
    wlWindow* self = wlWindowFromHandle(hwnd);
    if (!self) return DefWindowProcW(hwnd, msg, wParam, lParam);
    LRESULT result = self->WndProc(hwnd, msg, wParam, lParam);
    // Clearing window after the last message keeps the destructor from destroying a handle that
    // may since have been reused.
    if (msg == WM_NCDESTROY) self->window = nullptr;
    return result;
}

wlWindow* wlWindowFromHandle(HWND hwnd) {
    // Windows of other classes keep their own data in the user data; a subclassed window of ours
    // is still ours.
    if (!hwnd ||
        GetClassLongPtrW(hwnd, GCLP_WNDPROC) != reinterpret_cast<ULONG_PTR>(wlSharedWndProc))
        return nullptr;
    return reinterpret_cast<wlWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

void wlSetWindowRect(HWND hwnd, const wlRect& r) {
    SetWindowPos(hwnd, nullptr, r.left, r.top, r.Width(), r.Height(), SWP_NOZORDER);
}

wlRect wlGetWindowRect(HWND hwnd, HWND in) {
    wlRect r;
    GetWindowRect(hwnd, wlAsRect(&r));
    if (in) MapWindowPoints(nullptr, in, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

BOOL wlSetWindowPosLTRB(HWND hwnd, int left, int top, int right, int bottom) {
    return SetWindowPos(hwnd, nullptr, left, top, right - left, bottom - top, SWP_NOZORDER);
}

BOOL wlSetWindowOrigin(HWND hwnd, int x, int y) {
    return SetWindowPos(hwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

BOOL wlSetWindowExtent(HWND hwnd, int width, int height) {
    return SetWindowPos(hwnd, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
}

BOOL wlSetWindowAfter(HWND hwnd, HWND insertAfter) {
    return SetWindowPos(hwnd, insertAfter, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

HGDIOBJ wlSelectObject(HDC dc, HGDIOBJ object) {
    return SelectObject(dc, object);
}

void wlGetGradientColors(HWND hwnd, const int* y1, const int* y2, double colour1[3],
                         double colour2[3]) {
    // Climbing stops at the first popup, which hands over to its owner when it has one, or at a
    // window without a parent.
    HWND reference = hwnd;
    for (;;) {
        if (GetWindowLongW(reference, GWL_STYLE) & WS_POPUP) {
            HWND owner = GetWindow(reference, GW_OWNER);
            if (owner) reference = owner;
            break;
        }
        HWND parent = GetParent(reference);
        if (!parent) break;
        reference = parent;
    }
    // Both heights move into the reference's client area and the colours are taken against its
    // height; for a control 30 pixels down in the frame, y1 = 0 becomes 30.
    POINT p[2] = {{0, *y1}, {0, *y2}};
    MapWindowPoints(hwnd, reference, p, 2);
    RECT r;
    GetClientRect(reference, &r);
    int h = r.bottom - r.top;
    wlGradientColourAt(p[0].y, h, colour1);
    wlGradientColourAt(p[1].y, h, colour2);
}

void wlFillGradient(HWND hwnd, HDC dc, const RECT* rect) {
    RECT r;
    if (rect)
        r = *rect;
    else
        GetClientRect(hwnd, &r);
    double top[3], bottom[3];
    int y1 = r.top, y2 = r.bottom;
    wlGetGradientColors(hwnd, &y1, &y2, top, bottom);
    TRIVERTEX v[2] = {};
    v[0].x = r.left;
    v[0].y = r.top;
    v[1].x = r.right;
    v[1].y = r.bottom;
    const double* colours[2] = {top, bottom};
    for (int i = 0; i < 2; i++) {
        v[i].Red = wlGradientChannel(colours[i][0]);
        v[i].Green = wlGradientChannel(colours[i][1]);
        v[i].Blue = wlGradientChannel(colours[i][2]);
        v[i].Alpha = 0xFF00;
    }
    // Vertex 0 is the upper left and vertex 1 the lower right; the vertical fill runs from the top
    // colour to the bottom one across the whole width.
    GRADIENT_RECT gr = {0, 1};
    GradientFill(dc, v, 2, &gr, 1, GRADIENT_FILL_RECT_V);
}
