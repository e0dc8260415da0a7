// The small own controls: the colour swatch "WL_Color", the caption box "WL_CBox" and the label
// edit "WL_LabelEdit", a system edit with a label drawn at its left.
#include "UI/WindowLib/calc/wlControlCalc.h"
#include "UI/WindowLib/wlControlClasses.h"
#include "UI/WindowLib/wlPaint.h"

#include <string>

namespace {

// Paints through BeginPaint, or into the DC of WM_PRINTCLIENT.
template <class Paint>
void PaintOrPrint(HWND hwnd, UINT msg, WPARAM wParam, Paint paint) {
    // WM_PRINTCLIENT hands its DC over in wParam and needs no BeginPaint. Only WM_PAINT validates
    // the update region, through BeginPaint and EndPaint.
    if (msg == WM_PRINTCLIENT) {
        paint(reinterpret_cast<HDC>(wParam));
        return;
    }
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    paint(dc);
    EndPaint(hwnd, &ps);
}

LRESULT CALLBACK ColorProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE:
        // Extra window slot 0 holds the swatch colour, which is black until set.
        SetWindowLongPtrW(hwnd, 0, 0);
        return 0;
    case WM_PAINT:
        PaintOrPrint(hwnd, msg, wParam, [hwnd](HDC dc) {
            RECT r;
            GetClientRect(hwnd, &r);
            // A brush is made from the stored colour for each paint and deleted afterwards.
            HBRUSH brush = CreateSolidBrush(COLORREF(GetWindowLongPtrW(hwnd, 0)));
            HGDIOBJ old = SelectObject(dc, brush);
            PatBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, PATCOPY);
            SelectObject(dc, old);
            DeleteObject(brush);
        });
        return 0;
    // WM_USER + 1 takes the colour from lParam and repaints with erasing.
    case WM_USER + 1:
        SetWindowLongPtrW(hwnd, 0, LONG_PTR(COLORREF(lParam)));
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

LRESULT CALLBACK CaptionBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE:
        // Slot 0 holds a value that WM_USER + 1 sets and WM_USER + 2 returns. GWLP_USERDATA holds
        // the font from WM_SETFONT, which the box uses but never deletes.
        SetWindowLongPtrW(hwnd, 0, 0);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        return 0;
    case WM_PAINT:
    case WM_PRINTCLIENT:
        PaintOrPrint(hwnd, msg, wParam, [hwnd](HDC dc) {
            // The box has no background of its own: the parent's background is painted first and
            // the text is drawn transparently over it.
            wlPaintParentBackground(hwnd, dc);
            HFONT font = reinterpret_cast<HFONT>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
            HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
            WCHAR text[257];
            // The text is cut to 256 characters.
            int n = GetWindowTextW(hwnd, text, 257);
            RECT r;
            GetClientRect(hwnd, &r);
            int oldMode = SetBkMode(dc, TRANSPARENT);
            DrawTextW(dc, text, n, &r, DT_SINGLELINE | DT_LEFT | DT_TOP);
            SetBkMode(dc, oldMode);
            if (old) SelectObject(dc, old);
        });
        return 0;
    case WM_ERASEBKGND:
        // Erasing is skipped because each paint covers the whole box with the parent's background.
        return 0;
    case WM_NCHITTEST:
        // HTTRANSPARENT passes mouse input to the window beneath, so the box never takes clicks.
        return HTTRANSPARENT;
    case WM_SETFONT:
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, LONG_PTR(wParam));
        return 0;
    case WM_USER + 1:
        SetWindowLongPtrW(hwnd, 0, LONG_PTR(wParam));
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_USER + 2:
        return GetWindowLongPtrW(hwnd, 0);
    default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

// The record of one label edit, kept in the outer window's GWLP_USERDATA from WM_CREATE until
// WM_DESTROY. hasLabel tells a missing label apart from an empty one.
struct LabelEdit {
    std::u16string label;
    bool hasLabel = false;
    HWND window = nullptr;
    HWND edit = nullptr;
    HFONT font = nullptr;
};

// char16_t and WCHAR are both 16-bit UTF-16 units on Windows, so the buffer is used as it is.
const WCHAR* Wide(const std::u16string& s) {
    return reinterpret_cast<const WCHAR*>(s.c_str());
}

LabelEdit* LabelRecord(HWND hwnd) {
    return reinterpret_cast<LabelEdit*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

void LayOut(LabelEdit* le) {
    if (!le->edit) return;
    RECT r;
    GetClientRect(le->window, &r);
    // -1 tells wlLabelEditPlace that there is no label, whereas an empty label measures 0.
    int labelWidth = -1;
    if (le->hasLabel) {
        HDC dc = GetDC(le->window);
        HGDIOBJ old = le->font ? SelectObject(dc, le->font) : nullptr;
        SIZE size = {};
        GetTextExtentPoint32W(dc, Wide(le->label), int(le->label.size()), &size);
        if (old) SelectObject(dc, old);
        ReleaseDC(le->window, dc);
        labelWidth = size.cx;
    }
    wlRect place = wlLabelEditPlace(r.right, r.bottom, labelWidth);
    // The right and bottom fields of place are passed as the edit's width and height.
    MoveWindow(le->edit, place.left, place.top, place.right, place.bottom, TRUE);
}

void PaintLabel(const LabelEdit* le, HDC dc) {
    // Without a label nothing is painted, not even the parent's background.
    if (!le->hasLabel) return;
    wlPaintParentBackground(le->window, dc);
    HGDIOBJ old = le->font ? SelectObject(dc, le->font) : nullptr;
    TEXTMETRICW tm = {};
    GetTextMetricsW(dc, &tm);
    RECT r;
    GetClientRect(le->window, &r);
    int oldMode = SetBkMode(dc, TRANSPARENT);
    // The label sits at x 2, with its cell ending one pixel above the bottom. Example: client
    // height 24 and tmHeight 16 give y 7.
    TextOutW(dc, 2, r.bottom - tm.tmHeight - 1, Wide(le->label), int(le->label.size()));
    SetBkMode(dc, oldMode);
    if (old) SelectObject(dc, old);
}

bool IsEditMessage(UINT msg) {
    // Covers WM_SETREDRAW through WM_GETTEXTLENGTH, which includes WM_SETTEXT and WM_GETTEXT, plus
    // the edit-message range starting at EM_GETSEL. The default case forwards all of these to the
    // inner edit.
    return (msg >= WM_SETREDRAW && msg <= WM_GETTEXTLENGTH) || (msg >= 0xB0 && msg <= 0xD9);
}

LRESULT CALLBACK LabelEditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Before WM_CREATE the record is null, so earlier messages such as WM_NCCREATE go to
    // DefWindowProcW.
    LabelEdit* le = LabelRecord(hwnd);
    if (msg == WM_CREATE) {
        auto cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        le = new LabelEdit;
        le->window = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(le));
        // The edit takes the label edit's control identifier for its notifications.
        le->edit = CreateWindowExW(0, L"edit", L"",
                                   (cs->style & 0x7F7FFFFF) | WS_CHILD | WS_VISIBLE, 0, 0, 0, 0,
                                   hwnd, cs->hMenu, cs->hInstance, nullptr);
        // The outer window's own text is cleared. The edit starts empty, and its text is reached
        // through the forwarded messages.
        SetWindowTextW(hwnd, L"");
        // The client size is already known at WM_CREATE, so the edit gets its place at once.
        LayOut(le);
        return 0;
    }
    if (!le) return DefWindowProcW(hwnd, msg, wParam, lParam);
    switch (msg) {
    case WM_SIZE:
        LayOut(le);
        return 0;
    case WM_PAINT:
    case WM_PRINTCLIENT:
        PaintOrPrint(hwnd, msg, wParam, [le](HDC dc) { PaintLabel(le, dc); });
        return 0;
    case WM_ERASEBKGND:
        return 0;
    case WM_NCHITTEST:
        return HTTRANSPARENT;
    case WM_SETFONT:
        // The font is stored, not owned, for measuring and painting the label, and is also passed
        // on to the edit.
        le->font = reinterpret_cast<HFONT>(wParam);
        LayOut(le);
        return le->edit ? SendMessageW(le->edit, msg, wParam, lParam) : 0;
    case WM_SETFOCUS:
        // wParam is the window losing focus, so focus that comes from the edit itself is not
        // pushed back to it.
        if (le->edit && reinterpret_cast<HWND>(wParam) != le->edit) SetFocus(le->edit);
        return 0;
    case WM_COMMAND:
        if (le->edit && reinterpret_cast<HWND>(lParam) == le->edit)
            return SendMessageW(GetParent(hwnd), WM_COMMAND, wParam, reinterpret_cast<LPARAM>(hwnd));
        return 0;
    case WM_APP + 1:
        // WM_APP + 1 takes a null-terminated UTF-16 label in wParam, or 0 for none, then lays out
        // and repaints at once.
        le->hasLabel = wParam != 0;
        le->label = wParam ? reinterpret_cast<const char16_t*>(wParam) : u"";
        LayOut(le);
        InvalidateRect(hwnd, nullptr, TRUE);
        UpdateWindow(hwnd);
        return 0;
    case WM_APP + 2:
        // WM_APP + 2 returns the inner edit's handle.
        return reinterpret_cast<LRESULT>(le->edit);
    case WM_DESTROY:
        // GWLP_USERDATA is cleared before the delete, so later messages such as WM_NCDESTROY find
        // no record and go to DefWindowProcW.
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        delete le;
        return 0;
    default:
        if (IsEditMessage(msg)) return le->edit ? SendMessageW(le->edit, msg, wParam, lParam) : 0;
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

BOOL wlRegisterColorClass(HINSTANCE hInstance) {
    // One LONG_PTR of extra window memory backs the swatch's slot 0.
    return wlRegisterControlClass(hInstance, L"WL_Color", CS_VREDRAW | CS_HREDRAW,
                                  sizeof(LONG_PTR), IDC_ARROW, 0, ColorProc);
}

BOOL wlRegisterCaptionBoxClass(HINSTANCE hInstance) {
    return wlRegisterControlClass(hInstance, L"WL_CBox", CS_VREDRAW | CS_HREDRAW,
                                  sizeof(LONG_PTR), IDC_ARROW, 0, CaptionBoxProc);
}

BOOL wlRegisterLabelEditClass(HINSTANCE hInstance) {
    // No extra window memory is needed, because the label edit keeps its record in GWLP_USERDATA.
    return wlRegisterControlClass(hInstance, L"WL_LabelEdit", 0, 0, IDC_ARROW, 0, LabelEditProc);
}
