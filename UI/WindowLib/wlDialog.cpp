// Dialog creation, the dialog procedures, item helpers and the subclassed item procedure.
#include "UI/WindowLib/wlDialog.h"

#include "UI/WindowLib/calc/wlNumberText.h"
#include "UI/WindowLib/wlWindow.h"

namespace {

// Shared by the number helpers of all dialogs.
WCHAR gItemText[256];
// Texts are read with room for 253 characters and the terminator.
const int kItemReadCapacity = 254;
// A WM_COMMAND from this control id that DialogProc leaves at 0 opens the help viewer.
const int kHelpControl = 999;

// GetAsyncKeyState sets the top bit, making the SHORT negative, while the key is down.
bool ShiftHeld() {
    return GetAsyncKeyState(VK_SHIFT) < 0;
}

// NULL until wlDialogProc stores the object at WM_INITDIALOG.
wlDialog* DialogFromHandle(HWND hwnd) {
    return reinterpret_cast<wlDialog*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

bool IsEdit(HWND hwnd) {
    WCHAR name[64] = {};
    GetClassNameW(hwnd, name, 64);
    return lstrcmpiW(name, L"edit") == 0;
}

}  // namespace

bool (*wlIsShiftHeld)() = ShiftHeld;

UINT wlDialog::GetClassStyle() {
    return CS_VREDRAW | CS_HREDRAW;
}
HICON wlDialog::GetClassIcon() {
    return nullptr;
}
HCURSOR wlDialog::GetClassCursor() {
    return LoadCursorW(nullptr, IDC_ARROW);
}
INT_PTR wlDialog::GetClassBrush() {
    return 0;
}
const WCHAR* wlDialog::GetClassMenuName() {
    return nullptr;
}
const WCHAR* wlDialog::GetClassName() {
    return nullptr;
}
int wlDialog::GetTemplate() {
    return 0;
}

// The window is cleared at WM_NCDESTROY, so a dialog already closed is not destroyed twice.
wlDialog::~wlDialog() {
    if (window && IsWindow(window)) DestroyWindow(window);
}

int wlDialog::GetHelpContext() {
    return -1;
}

// The whole wParam is compared, so IDOK or IDCANCEL end the dialog only with notification code 0
// in the high word; the id becomes the end code.
INT_PTR wlDialog::DialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM) {
    if (msg == WM_INITDIALOG) return 1;
    if (msg == WM_COMMAND && (wParam == IDOK || wParam == IDCANCEL)) {
        EndDialog(hwnd, INT_PTR(wParam));
        return 1;
    }
    return 0;
}

// The registered class reserves DLGWINDOWEXTRA bytes, which a private dialog class needs when its
// procedure passes messages to DefDlgProcW.
LRESULT wlDialog::DefProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefDlgProcW(hwnd, msg, wParam, lParam);
}

LONG wlDialog::SetStyle(LONG style) {
    return SetWindowLongW(window, GWL_STYLE, style);
}
LONG wlDialog::SetExStyle(LONG exStyle) {
    return SetWindowLongW(window, GWL_EXSTYLE, exStyle);
}
LONG_PTR wlDialog::SetId(LONG_PTR id) {
    return SetWindowLongPtrW(window, GWLP_ID, id);
}
LONG_PTR wlDialog::SetInstance(LONG_PTR module) {
    return SetWindowLongPtrW(window, GWLP_HINSTANCE, module);
}

// Answers 1 without registering when there is no class name or the module already has the class,
// so each class is registered once per module; 0 for a NULL module or a failed registration.
int wlDialog::RegisterClass(HINSTANCE module) {
    if (!module) return 0;
    const WCHAR* name = GetClassName();
    if (!name) return 1;
    WNDCLASSW wc = {};
    if (GetClassInfoW(module, name, &wc)) return 1;
    wc.style = GetClassStyle();
    wc.lpfnWndProc = wlDialogClassProc;
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.hInstance = module;
    wc.hIcon = GetClassIcon();
    wc.hCursor = GetClassCursor();
    wc.hbrBackground = reinterpret_cast<HBRUSH>(GetClassBrush());
    wc.lpszMenuName = GetClassMenuName();
    wc.lpszClassName = name;
    return RegisterClassW(&wc) ? 1 : 0;
}

bool wlDialog::ModuleFor(HWND parent, HINSTANCE* classModule) {
    if (!*classModule && parent)
        *classModule = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(parent, GWLP_HINSTANCE));
    return *classModule != nullptr;
}

INT_PTR wlDialog::DoModal(HWND parent, HINSTANCE templateModule, HINSTANCE classModule) {
    // The object travels as the creation parameter to wlDialogProc's WM_INITDIALOG; the template
    // is GetTemplate's resource id.
    if (!ModuleFor(parent, &classModule) || !RegisterClass(classModule)) return -1;
    return DialogBoxParamW(templateModule, MAKEINTRESOURCEW(GetTemplate()), parent, wlDialogProc,
                           reinterpret_cast<LPARAM>(this));
}

INT_PTR wlDialog::DoModal(const wlWindow& parent, HINSTANCE templateModule, HINSTANCE classModule) {
    return DoModal(parent.window, templateModule, classModule);
}

HWND wlDialog::CreateModeless(HWND parent, HINSTANCE templateModule, HINSTANCE classModule) {
    if (!ModuleFor(parent, &classModule) || !RegisterClass(classModule)) return nullptr;
    return CreateDialogParamW(templateModule, MAKEINTRESOURCEW(GetTemplate()), parent, wlDialogProc,
                              reinterpret_cast<LPARAM>(this));
}

HWND wlDialog::CreateModeless(const wlWindow& parent, HINSTANCE templateModule,
                              HINSTANCE classModule) {
    return CreateModeless(parent.window, templateModule, classModule);
}

BOOL wlDialog::SetItemText(int id, const WCHAR* text) const {
    return SetDlgItemTextW(window, id, text);
}

UINT wlDialog::GetItemText(int id, WCHAR* buffer, int capacity) const {
    return GetDlgItemTextW(window, id, buffer, capacity);
}

void wlDialog::FocusItem(int id) const {
    SetFocus(GetItem(id));
}

LRESULT wlDialog::SendItemMessage(int id, UINT msg, WPARAM wParam, LPARAM lParam) const {
    return SendDlgItemMessageW(window, id, msg, wParam, lParam);
}

void wlDialog::CheckButton(int id, UINT state) const {
    CheckDlgButton(window, id, state);
}

UINT wlDialog::IsButtonChecked(int id) const {
    return IsDlgButtonChecked(window, id);
}

void wlDialog::EnableItem(int id, BOOL enable) const {
    EnableWindow(GetItem(id), enable);
}

void wlDialog::SetItemInt(int id, int value, const WCHAR* suffix) const {
    wlFormatInt(reinterpret_cast<char16_t*>(gItemText), 256, value,
                reinterpret_cast<const char16_t*>(suffix));
    SetItemText(id, gItemText);
}

int wlDialog::GetItemInt(int id, int* value) const {
    // Emptying the shared buffer first makes an unreadable item parse as empty text instead of
    // another dialog's number.
    gItemText[0] = 0;
    GetItemText(id, gItemText, kItemReadCapacity);
    return wlParseInt(reinterpret_cast<const char16_t*>(gItemText), value);
}

void wlDialog::SetItemDouble(int id, double value, const WCHAR* suffix) const {
    wlFormatDouble(reinterpret_cast<char16_t*>(gItemText), 256, value,
                   reinterpret_cast<const char16_t*>(suffix));
    SetItemText(id, gItemText);
}

int wlDialog::GetItemDouble(int id, double* value) const {
    gItemText[0] = 0;
    GetItemText(id, gItemText, kItemReadCapacity);
    return wlParseDouble(reinterpret_cast<const char16_t*>(gItemText), value);
}

void wlDialog::SubclassItem(int id) const {
    HWND item = GetItem(id);
    // The "WndProc" property marks the item and keeps its previous procedure; a second call
    // returns here, so wlDialogItemProc never calls itself.
    if (!item || GetPropW(item, L"WndProc")) return;
    LONG_PTR previous =
        SetWindowLongPtrW(item, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(wlDialogItemProc));
    SetPropW(item, L"WndProc", reinterpret_cast<HANDLE>(previous));
}

INT_PTR CALLBACK wlDialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Each dialog pushes its help context at WM_INITDIALOG and pops it here, keeping the stack in
    // step with the open dialogs.
    if (msg == WM_DESTROY) wlHelpPopContext();
    if (msg == WM_INITDIALOG) {
        auto* self = reinterpret_cast<wlDialog*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, lParam);
        SetWindowLongW(hwnd, GWL_STYLE, GetWindowLongW(hwnd, GWL_STYLE) | DS_3DLOOK);
        self->window = hwnd;
        wlHelpPushContext(self->GetHelpContext());
    }
    // Messages before WM_INITDIALOG find no object and answer 0, the default handling.
    wlDialog* self = DialogFromHandle(hwnd);
    if (!self) return 0;
    INT_PTR result = self->DialogProc(hwnd, msg, wParam, lParam);
    // The window is cleared only after the object's procedure has seen WM_NCDESTROY.
    if (msg == WM_NCDESTROY) self->window = nullptr;
    if (result == 0 && msg == WM_COMMAND && LOWORD(wParam) == kHelpControl) wlHelpShow();
    return result;
}

LRESULT CALLBACK wlDialogClassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    wlDialog* self = DialogFromHandle(hwnd);
    // Messages arriving before wlDialogProc stores the object, such as those of window creation,
    // get the system's dialog handling.
    if (!self) return DefDlgProcW(hwnd, msg, wParam, lParam);
    LRESULT result = self->DefProc(hwnd, msg, wParam, lParam);
    if (msg == WM_NCDESTROY) self->window = nullptr;
    return result;
}

LRESULT CALLBACK wlDialogItemProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto previous = reinterpret_cast<WNDPROC>(GetPropW(hwnd, L"WndProc"));
    switch (msg) {
        case WM_SETFOCUS:
            CallWindowProcW(previous, hwnd, msg, wParam, lParam);
            // The control takes the focus first; only then is all of an edit's text selected.
            if (IsEdit(hwnd)) CallWindowProcW(previous, hwnd, EM_SETSEL, 0, -1);
            return 0;
        case WM_MOUSEACTIVATE:
            if (GetFocus() == hwnd) return MA_ACTIVATE;
            SetFocus(hwnd);
            if (!IsEdit(hwnd)) return MA_ACTIVATE;
            // The click must not move the caret out of the selected text.
            CallWindowProcW(previous, hwnd, EM_SETSEL, 0, -1);
            return MA_ACTIVATEANDEAT;
        case WM_CHAR:
            if (wParam == VK_TAB) {
                // Tab goes to the next tab stop, or the previous one while Shift is held;
                // returning 0 keeps the character from the control.
                SetFocus(GetNextDlgTabItem(GetParent(hwnd), hwnd, wlIsShiftHeld()));
                return 0;
            }
            if (wParam == VK_RETURN) {
                // Losing and regaining the focus lets the owner take the edited value.
                SetFocus(nullptr);
                SetFocus(hwnd);
                return 0;
            }
            break;
        case WM_NCDESTROY:
            // Hand the control back to its own procedure before it goes.
            SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
            // previous was read on entry, so the call below still passes WM_NCDESTROY to the
            // control's own procedure.
            RemovePropW(hwnd, L"WndProc");
            break;
        default:
            break;
    }
    return CallWindowProcW(previous, hwnd, msg, wParam, lParam);
}
