// The "WL_Btn_Group" pop-up: all members of a button group side by side; picking one runs its
// command and makes it the member its place shows. One pop-up at a time for the whole library.
#include "UI/WindowLib/wlButtonInternal.h"
#include "UI/WindowLib/wlControlClasses.h"
#include "UI/WindowLib/wlWindow.h"

#include <algorithm>

namespace {

// The one pop-up's state is shared by all its messages and is reset to empty when that pop-up is
// destroyed.
struct GroupPopup {
    HWND window = nullptr;
    HWND head = nullptr;
    std::vector<HWND> buttons;  // the pop-up's own buttons, one per member in member order
    HWND forward = nullptr;     // gets the picked command
};
GroupPopup popup;

// Builds one button per member in a row and sizes the pop-up around them.
void Build(HWND hwnd, HWND head) {
    popup.window = hwnd;
    popup.head = head;
    const wlButtonRecord* headRec = wlButtonRecordOf(head);
    int x = 0, width = 0, height = 0;
    // A head that is not a "WL_Button" gives no members, and the pop-up shrinks to 1 x 1.
    for (HWND member : headRec ? headRec->members : std::vector<HWND>()) {
        const wlButtonRecord* m = wlButtonRecordOf(member);
        if (!m) continue;
        WCHAR text[256];
        GetWindowTextW(member, text, 256);
        RECT r;
        GetWindowRect(member, &r);
        // Each button copies its member's size and follows the previous one: members 24 x 24 and
        // 32 x 28 give buttons at x 0 and x 24 and a pop-up of 57 x 29.
        const int w = r.right - r.left, h = r.bottom - r.top;
        // Each button keeps its member's title, so it shows the same picture, and its member's
        // control id, so its command carries that id.
        HWND button = CreateWindowExW(
            0, L"WL_Button", text, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, x, 0, w, h,
            hwnd, reinterpret_cast<HMENU>(INT_PTR(GetDlgCtrlID(member))),
            reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(member, GWLP_HINSTANCE)), nullptr);
        if (!button) continue;
        wlButtonImage image;
        image.imageList = m->image.imageList;
        // The pop-up is made each button's notify window, so clicks come back to GroupProc.
        image.notify = hwnd;
        image.tooltipText = nullptr;
        image.tooltip = nullptr;
        SendMessageW(button, wlBtnSetImage, 0, reinterpret_cast<LPARAM>(&image));
        // Each member overwrites forward, so the last member with a record decides who gets the
        // picked command.
        popup.forward = m->image.notify;
        popup.buttons.push_back(button);
        if (m->image.tooltip) {
            TTTOOLINFOW tool = {sizeof tool};
            // The tool tip is registered on the member's tool tip control with a subclass, since
            // the pop-up's buttons relay nothing themselves.
            tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
            tool.hwnd = hwnd;
            tool.uId = reinterpret_cast<UINT_PTR>(button);
            tool.lpszText = const_cast<WCHAR*>(m->image.tooltipText);
            SendMessageW(m->image.tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
        }
        x += w;
        width = std::max(width, x);
        height = std::max(height, h);
    }
    // The pop-up is made one pixel wider and taller than the row of buttons.
    SetWindowPos(hwnd, nullptr, 0, 0, width + 1, height + 1, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Pick(HWND hwnd, WPARAM wParam, HWND picked) {
    const wlButtonRecord* headRec = wlButtonRecordOf(popup.head);
    if (headRec) {
        const std::vector<HWND>& members = headRec->members;
        // n keeps the index within both the member list and the button list.
        const size_t n = std::min(members.size(), popup.buttons.size());
        RECT place = {};
        bool found = false;
        for (size_t i = 0; i < n && !found; i++)
            if (wlButtonRecord* m = wlButtonRecordOf(members[i]); m && m->image.shown == 1) {
                m->image.shown = 0;
                GetWindowRect(members[i], &place);
                MapWindowPoints(nullptr, GetParent(members[i]), reinterpret_cast<POINT*>(&place), 2);
                found = true;
            }
        // Buttons and members pair up by index, so the picked button's member takes the old
        // member's place and becomes the shown one.
        for (size_t i = 0; i < n; i++)
            if (popup.buttons[i] == picked)
                if (wlButtonRecord* m = wlButtonRecordOf(members[i])) {
                    m->image.shown = 1;
                    if (found)
                        MoveWindow(members[i], place.left, place.top, place.right - place.left,
                                   place.bottom - place.top, TRUE);
                }
    }
    // The command is posted with the pop-up button's own wParam and handle, and the pop-up then
    // closes.
    PostMessageW(popup.forward, WM_COMMAND, wParam, reinterpret_cast<LPARAM>(picked));
    DestroyWindow(hwnd);
}

bool IsPopupChild(HWND hwnd) {
    return std::find(popup.buttons.begin(), popup.buttons.end(), hwnd) != popup.buttons.end();
}

LRESULT CALLBACK GroupProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CREATE:
        // The creation parameter is the group head that wlCreateButtonGroupPopup passed.
        Build(hwnd, static_cast<HWND>(reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams));
        return 0;
    case WM_COMMAND:
        // Commands from windows other than the pop-up's own buttons are ignored.
        if (IsPopupChild(reinterpret_cast<HWND>(lParam))) Pick(hwnd, wParam, reinterpret_cast<HWND>(lParam));
        return 0;
    case WM_KEYUP:
        if (wParam == VK_ESCAPE) DestroyWindow(hwnd);
        return 0;
    case WM_KILLFOCUS:
        // wParam is the window that gains the focus. The pop-up closes unless the focus moved to
        // itself or to one of its buttons; a null wParam, focus leaving the thread, closes it too.
        if (!IsPopupChild(reinterpret_cast<HWND>(wParam)) && reinterpret_cast<HWND>(wParam) != hwnd)
            DestroyWindow(hwnd);
        return 0;
    case WM_ERASEBKGND: {
        RECT r;
        GetClientRect(hwnd, &r);
        HDC dc = reinterpret_cast<HDC>(wParam);
        const wlButtonRecord* headRec = wlButtonRecordOf(popup.head);
        if (headRec && headRec->hasBackground) {
            HBRUSH brush = CreateSolidBrush(headRec->background);
            FillRect(dc, &r, brush);
            DeleteObject(brush);
        } else {
            wlFillGradient(hwnd, dc, &r);
        }
        // Answering 1 tells the system that the background has been erased.
        return 1;
    }
    case WM_DESTROY:
        // Only the pop-up the shared state belongs to resets it.
        if (popup.window == hwnd) popup = GroupPopup();
        return 0;
    default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

HWND wlCreateButtonGroupPopup(HWND owner, HWND head, HINSTANCE instance, bool visible) {
    // One pop-up at a time: a second closes the first.
    if (popup.window) DestroyWindow(popup.window);
    return CreateWindowExW(0, L"WL_Btn_Group", L"", WS_POPUP | WS_BORDER | (visible ? WS_VISIBLE : 0), 0, 0,
                           0, 0, owner, nullptr, instance, head);
}

BOOL wlRegisterButtonGroupClass(HINSTANCE hInstance) {
    // CS_SAVEBITS has the system save the screen under the pop-up, and COLOR_BTNFACE + 1 selects
    // the button-face system brush for the background.
    return wlRegisterControlClass(hInstance, L"WL_Btn_Group", CS_VREDRAW | CS_HREDRAW | CS_SAVEBITS,
                                  sizeof(LONG_PTR), IDC_ARROW, COLOR_BTNFACE + 1, GroupProc);
}
